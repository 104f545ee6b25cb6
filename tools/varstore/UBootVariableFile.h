// SPDX-License-Identifier: MIT
// U-Boot's file of non-volatile UEFI variables (ubootefi.var on the EFI
// system partition), read whole and checked, and written back. All
// integers little-endian:
//
//   0   8  zero
//   8   8  magic "UbEfiVa" and 0x01
//   16  4  Length: the file's size, this header included
//   20  4  CRC-32 of the bytes from 24 to Length
//   24     the variables, each at a multiple of 8 from the file's start:
//          0   4  size of the data
//          4   4  attributes (EFI_VARIABLE_*)
//          8   8  time stamp (0 without time-based authentication)
//          16 16  vendor GUID, stored as EFI_GUID
//          32     name, UTF-16LE ending in a NUL unit, then the data
//
// U-Boot loads the file into a buffer of EFI_VAR_BUF_SIZE bytes (16384 in
// Debian's qemu_arm64 and qemu-x86_64 builds of 2023.01) that also holds the
// volatile variables it makes at its start. A larger file is refused by U-Boot
// ("Invalid EFI variables file", its variables lost); a file that fits
// but leaves no room for the firmware's own variables stops its UEFI from
// starting at all ("Cannot initialize UEFI sub-system, r = 9"): measured
// on AArch64, a file of 15,760 bytes starts and one of 15,768 does not, the
// difference being exactly the 624 bytes of records U-Boot adds
// (PlatformLang included); on x86-64 15,864 and 15,872 (520 bytes).
#pragma once

#include "platform/EfiTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace varstore {

inline constexpr std::size_t UBootFileHeaderBytes = 24;
inline constexpr std::size_t UBootRecordHeaderBytes = 32;
inline constexpr std::size_t UBootRecordAlignment = 8;
// U-Boot's buffer for the whole store; a file larger than it is damaged.
inline constexpr std::size_t UBootBufferBytes = 16384;
// Room left for the variables U-Boot makes at its start (624 bytes
// measured) and during a boot (BootCurrent), so that a file this code
// writes never stops U-Boot's UEFI from starting.
inline constexpr std::size_t UBootFirmwareReserveBytes = 1024;
inline constexpr std::size_t UBootWritableFileBytes = UBootBufferBytes - UBootFirmwareReserveBytes;

struct UBootVariable {
  std::u16string Name; // without its NUL
  EFI_GUID Guid{};
  std::uint32_t Attributes = 0;
  std::uint64_t Time = 0;
  std::vector<std::uint8_t> Data;
};

// The whole file is checked before anything is taken from it: magic,
// reserved field, Length against the file's size and U-Boot's buffer,
// CRC-32, then every record (a header, a name and data within Length, a
// non-empty name). On failure Error says what is wrong and where, and
// nothing is returned.
bool ParseUBootFile(const std::uint8_t *Bytes, std::size_t Size,
                    std::vector<UBootVariable> *Variables, std::string *Error);

// The size of the file holding Variables.
std::size_t UBootFileSize(const std::vector<UBootVariable> &Variables);

// The file's bytes: the variables in the order given, padding zero.
std::vector<std::uint8_t> SerializeUBootFile(const std::vector<UBootVariable> &Variables);

} // namespace varstore
