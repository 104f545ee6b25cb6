// SPDX-License-Identifier: MIT
// The partition-table path of `devpath path-of --disk IMAGE --part N` on any
// disk image: the checks of the table's own bytes, libblkid's reading and
// the comparison of the two, then the HD() node. Input: a header, then the
// image's first bytes and its last bytes (so a backup GPT can be given
// without a whole disk):
//   byte 0: bit 0 set for 4096-byte blocks (else 512), bit 1 set to find the
//           partition by its start (block in bytes 1..) instead of by number;
//   byte 1: the partition number (or the start block, with bytes 2-5 unused);
//   bytes 2-5: the disk's length in blocks, little-endian, 1 to 65536;
//   bytes 6-7: how many of the remaining bytes go at the start; the rest end
//           the disk.
// A refusal is an error message; a partition accepted outside the disk, an
// empty message, or a sanitizer report is a fault.
#include "base/ByteOrder.h"
#include "tools/disk/DiskFile.h"
#include "tools/disk/PartitionTable.h"
#include "tools/disk/ShortFormPath.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fault(const char *What) {
  std::fprintf(stderr, "%s\n", What);
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size) {
  if (Size < 8)
    return 0;
  const std::uint32_t Block = (Data[0] & 1) ? 4096 : 512;
  const bool ByStart = (Data[0] & 2) != 0;
  std::uint32_t Blocks = ReadUnaligned32(Data + 2);
  if (Blocks == 0 || Blocks > 65536)
    Blocks = 1 + Blocks % 65536;
  const std::size_t Bytes = std::size_t{Blocks} * Block;
  const std::size_t Rest = Size - 8;
  std::size_t Head = ReadUnaligned16(Data + 6);
  if (Head > Rest)
    Head = Rest;
  std::size_t Tail = Rest - Head;
  if (Head > Bytes)
    Head = Bytes;
  if (Tail > Bytes - Head)
    Tail = Bytes - Head;

  const int Fd = ::memfd_create("disk", MFD_CLOEXEC);
  if (Fd < 0 || ::ftruncate(Fd, static_cast<off_t>(Bytes)) != 0 ||
      ::pwrite(Fd, Data + 8, Head, 0) != static_cast<ssize_t>(Head) ||
      ::pwrite(Fd, Data + 8 + (Rest - Tail), Tail, static_cast<off_t>(Bytes - Tail)) !=
          static_cast<ssize_t>(Tail))
    Fault("cannot make the image");
  const std::string Path = "/proc/self/fd/" + std::to_string(Fd);
  std::string Error;
  auto Disk = disk::DiskFile::Open(Path, Block, &Error);
  if (!Disk)
    Fault("the image does not open");
  const auto P = ByStart ? disk::PartitionStartingAt(*Disk, std::uint64_t{Data[1]} * Block, &Error)
                         : disk::ReadPartition(*Disk, Data[1], &Error);
  if (P) {
    if (P->Size == 0 || P->Start + P->Size > Blocks || P->Start == 0)
      Fault("a partition outside the disk accepted");
    if (P->Format == disk::TableFormat::Mbr && P->Number > 4)
      Fault("an MBR partition past the primary entries accepted");
    if (!ByStart && P->Number != Data[1])
      Fault("another partition than the one asked for");
    if (disk::HardDriveNode(*P).size() != 42)
      Fault("an HD() node of the wrong size");
  } else if (Error.empty()) {
    Fault("a refusal without a reason");
  }
  ::close(Fd);
  return 0;
}
