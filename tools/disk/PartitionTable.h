// SPDX-License-Identifier: MIT
// One partition of a disk's GPT or MBR, as firmware's HD() node describes
// it: the number the table gives it, start and size in the disk's logical
// blocks, and the table's signature (GPT: the partition's unique GUID; MBR:
// the 32-bit disk signature). libblkid reads the table; what it gives is
// checked against the table's own entry (the sector units above all), and a
// table firmware would not take as it stands is refused with the reason:
// a damaged primary GPT (even with a good backup), a GPT without its
// protective MBR, overlapping partitions, a table that runs past the end of
// the disk, an MBR logical partition (HD() numbers only the four primary
// entries).
#pragma once

#include "tools/disk/DiskFile.h"

#include "platform/EfiTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace disk {

enum class TableFormat { Mbr, Gpt };

// The EFI system partition's type: GPT type GUID and MBR type byte.
inline constexpr EFI_GUID EspTypeGuid = {
    0xC12A7328, 0xF81F, 0x11D2, {0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B}};
inline constexpr std::uint8_t EspMbrType = 0xEF;

struct Partition {
  std::uint32_t Number = 0;    // as the table numbers it, from 1
  std::uint64_t Start = 0;     // first logical block
  std::uint64_t Size = 0;      // logical blocks
  std::uint32_t BlockSize = 0; // bytes in a logical block of the disk
  TableFormat Format = TableFormat::Gpt;
  std::array<std::uint8_t, 16> Signature{}; // HD()'s Signature field as stored
  EFI_GUID TypeGuid{};                      // GPT
  std::uint8_t MbrType = 0;                 // MBR
  bool Esp = false;                         // of the EFI system partition's type
  std::uint64_t ByteOffset() const { return Start * BlockSize; }
};

// Partition Number of the disk's table.
std::optional<Partition> ReadPartition(const DiskFile &Disk, std::uint32_t Number,
                                       std::string *Error);

// The partition of the disk's table that starts at byte StartByte (how the
// kernel names a partition device: its start in sysfs).
std::optional<Partition> PartitionStartingAt(const DiskFile &Disk, std::uint64_t StartByte,
                                             std::string *Error);

} // namespace disk
