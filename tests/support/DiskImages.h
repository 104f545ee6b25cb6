// SPDX-License-Identifier: MIT
// Disk images with a GPT (protective MBR, primary and backup headers and
// entry arrays with their CRCs) or an MBR, written sparse to a file, and the
// small damages the partition-table tests put into them. The layout is the
// UEFI standard's; the image is made here byte by byte so that each test
// says exactly what the table holds.
#pragma once

#include "base/ByteOrder.h"
#include "base/Crc32.h"
#include "base/GuidField.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace disk_test {

using Bytes = std::vector<std::uint8_t>;

inline constexpr EFI_GUID EspType = {
    0xC12A7328, 0xF81F, 0x11D2, {0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B}};
inline constexpr EFI_GUID LinuxDataType = {
    0x0FC63DAF, 0x8483, 0x4772, {0x8E, 0x79, 0x3D, 0x69, 0xD8, 0x47, 0x7D, 0xE4}};

struct ImagePartition {
  std::uint32_t Slot = 1;             // the entry's number (GPT entry index + 1, MBR entry 1-4)
  std::uint64_t First = 0, Count = 0; // logical blocks
  EFI_GUID Type = EspType;            // GPT
  EFI_GUID Unique{};                  // GPT
  std::uint8_t MbrType = 0xEF;        // MBR
};

struct ImageContents {
  bool Gpt = true;
  std::uint32_t Block = 512;
  std::uint64_t Blocks = 131072; // 64 MiB of 512-byte blocks
  std::uint32_t MbrSignature = 0x12AB34CD;
  EFI_GUID DiskGuid = {
      0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
  std::vector<ImagePartition> Partitions;
};

// Where the GPT's parts are, for the damages.
struct GptLayout {
  std::uint64_t EntryBlocks;   // blocks of the 128-entry array
  std::uint64_t BackupEntries; // first block of the backup array
  std::uint64_t BackupHeader;  // the last block
};

inline GptLayout LayoutOf(const ImageContents &S) {
  const std::uint64_t EntryBlocks = (128 * 128 + S.Block - 1) / S.Block;
  return {EntryBlocks, S.Blocks - 1 - EntryBlocks, S.Blocks - 1};
}

inline void WriteAt(int Fd, std::uint64_t Offset, const Bytes &B) {
  if (::pwrite(Fd, B.data(), B.size(), static_cast<off_t>(Offset)) !=
      static_cast<ssize_t>(B.size()))
    throw std::runtime_error("cannot write the test image");
}

inline void WriteImage(const std::string &Path, const ImageContents &S) {
  const int Fd = ::open(Path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (Fd < 0 || ::ftruncate(Fd, static_cast<off_t>(S.Blocks * S.Block)) != 0)
    throw std::runtime_error("cannot create the test image " + Path);
  Bytes Mbr(512, 0);
  WriteUnaligned32(&Mbr[440], S.MbrSignature);
  Mbr[510] = 0x55;
  Mbr[511] = 0xAA;
  auto MbrEntry = [&](std::uint32_t Slot, std::uint8_t Type, std::uint64_t First,
                      std::uint64_t Count) {
    std::uint8_t *E = &Mbr[446 + 16 * (Slot - 1)];
    E[4] = Type;
    WriteUnaligned32(E + 8, static_cast<std::uint32_t>(First));
    WriteUnaligned32(E + 12, static_cast<std::uint32_t>(Count > 0xFFFFFFFFu ? 0xFFFFFFFFu : Count));
  };
  if (!S.Gpt) {
    for (const ImagePartition &P : S.Partitions)
      MbrEntry(P.Slot, P.MbrType, P.First, P.Count);
    WriteAt(Fd, 0, Mbr);
    ::close(Fd);
    return;
  }
  MbrEntry(1, 0xEE, 1, S.Blocks - 1);
  WriteAt(Fd, 0, Mbr);
  const GptLayout L = LayoutOf(S);
  Bytes Entries(128 * 128, 0);
  for (const ImagePartition &P : S.Partitions) {
    std::uint8_t *E = &Entries[128 * (P.Slot - 1)];
    WriteGuid(E, P.Type);
    WriteGuid(E + 16, P.Unique);
    WriteUnaligned64(E + 32, P.First);
    WriteUnaligned64(E + 40, P.First + P.Count - 1);
  }
  auto Header = [&](std::uint64_t Self, std::uint64_t Other, std::uint64_t EntriesAt) {
    Bytes H(92, 0);
    std::copy_n("EFI PART", 8, H.begin());
    WriteUnaligned32(&H[8], 0x00010000);
    WriteUnaligned32(&H[12], 92);
    WriteUnaligned64(&H[24], Self);
    WriteUnaligned64(&H[32], Other);
    WriteUnaligned64(&H[40], 2 + L.EntryBlocks);
    WriteUnaligned64(&H[48], L.BackupEntries - 1);
    WriteGuid(&H[56], S.DiskGuid);
    WriteUnaligned64(&H[72], EntriesAt);
    WriteUnaligned32(&H[80], 128);
    WriteUnaligned32(&H[84], 128);
    WriteUnaligned32(&H[88], Crc32(Entries.data(), Entries.size()));
    WriteUnaligned32(&H[16], Crc32(H.data(), H.size()));
    return H;
  };
  WriteAt(Fd, S.Block, Header(1, L.BackupHeader, 2));
  WriteAt(Fd, 2 * std::uint64_t{S.Block}, Entries);
  WriteAt(Fd, L.BackupEntries * S.Block, Entries);
  WriteAt(Fd, L.BackupHeader * S.Block, Header(L.BackupHeader, 1, L.BackupEntries));
  ::close(Fd);
}

// Overwrites Size bytes at Offset of the file with Value.
inline void Poke(const std::string &Path, std::uint64_t Offset, std::uint8_t Value,
                 std::size_t Size = 1) {
  const int Fd = ::open(Path.c_str(), O_WRONLY | O_CLOEXEC);
  if (Fd < 0)
    throw std::runtime_error("cannot open the test image " + Path);
  WriteAt(Fd, Offset, Bytes(Size, Value));
  ::close(Fd);
}

} // namespace disk_test
