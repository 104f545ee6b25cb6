// SPDX-License-Identifier: MIT
#include "tools/disk/DiskFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace disk {

namespace {

constexpr char GptSignature[] = "EFI PART";

std::string SystemError(const std::string &What, const std::string &Path) {
  return What + " " + Path + ": " + std::strerror(errno);
}

// Called only after regular files and block devices are ruled out, so the last text covers what
// the tests above it leave.
const char *KindOf(mode_t Mode) {
  if (S_ISDIR(Mode))
    return "a directory";
  if (S_ISFIFO(Mode))
    return "a FIFO";
  if (S_ISCHR(Mode))
    return "a character device";
  if (S_ISSOCK(Mode))
    return "a socket";
  return "not a regular file";
}

} // namespace

// The members start at their defaults, so Fd is -1 and the assignment has nothing to close.
DiskFile::DiskFile(DiskFile &&Other) noexcept {
  *this = std::move(Other);
}

DiskFile &DiskFile::operator=(DiskFile &&Other) noexcept {
  // Without this test a self-move would close the descriptor the object goes on using.
  if (this != &Other) {
    if (Fd >= 0)
      ::close(Fd);
    // Leaves -1 in Other, so that its destructor does not close the descriptor now owned here.
    Fd = std::exchange(Other.Fd, -1);
    Name = std::move(Other.Name);
    Length = Other.Length;
    Block = Other.Block;
    Device = Other.Device;
  }
  return *this;
}

DiskFile::~DiskFile() {
  if (Fd >= 0)
    ::close(Fd);
}

// Checks the type by path first, so that a FIFO or a character device is not opened at all, then
// again on the descriptor. Once D holds the descriptor, each early return closes it through D's
// destructor.
std::optional<DiskFile> DiskFile::Open(const std::string &Path,
                                       std::optional<std::uint32_t> BlockSize, std::string *Error) {
  if (BlockSize && *BlockSize != 512 && *BlockSize != 4096) {
    *Error = "a sector size is 512 or 4096, not " + std::to_string(*BlockSize);
    return std::nullopt;
  }
  struct stat Before {};
  if (::stat(Path.c_str(), &Before) != 0) {
    *Error = SystemError("cannot read", Path);
    return std::nullopt;
  }
  if (!S_ISREG(Before.st_mode) && !S_ISBLK(Before.st_mode)) {
    *Error = Path + " is " + KindOf(Before.st_mode) + ", not a disk or a disk image";
    return std::nullopt;
  }
  DiskFile D;
  D.Name = Path;
  // O_NONBLOCK: the file may have been swapped for a FIFO since the stat.
  D.Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (D.Fd < 0) {
    *Error = SystemError("cannot read", Path) +
             (errno == EACCES && S_ISBLK(Before.st_mode) ? " (reading a disk needs root)" : "");
    return std::nullopt;
  }
  struct stat St {};
  // Compares the file type only: a regular file replaced by another regular file passes.
  if (::fstat(D.Fd, &St) != 0 || (St.st_mode & S_IFMT) != (Before.st_mode & S_IFMT)) {
    *Error = Path + " changed while it was opened";
    return std::nullopt;
  }
  D.Device = S_ISBLK(St.st_mode);
  if (D.Device) {
    int Logical = 0;
    std::uint64_t Size = 0;
    if (::ioctl(D.Fd, BLKSSZGET, &Logical) != 0 || ::ioctl(D.Fd, BLKGETSIZE64, &Size) != 0) {
      *Error = SystemError("cannot read the size of", Path);
      return std::nullopt;
    }
    D.Length = Size;
    D.Block = static_cast<std::uint32_t>(Logical);
    // For a device the caller's size can only confirm what the kernel reports, never override it.
    if (BlockSize && *BlockSize != D.Block) {
      *Error = Path + " has " + std::to_string(D.Block) + "-byte logical blocks, not " +
               std::to_string(*BlockSize) + " (--sector-size is for disk images)";
      return std::nullopt;
    }
    if (D.Block != 512 && D.Block != 4096) {
      *Error = Path + " has " + std::to_string(D.Block) + "-byte logical blocks (512 or 4096 only)";
      return std::nullopt;
    }
    return D;
  }
  // Has to be set before the probe below, since ReadAt checks its range against Length.
  D.Length = static_cast<std::uint64_t>(St.st_size);
  if (BlockSize) {
    D.Block = *BlockSize;
    return D;
  }
  // An image tells its block size by where its GPT header is: the second
  // logical block.
  for (std::uint32_t Size : {512u, 4096u}) {
    std::vector<std::uint8_t> Head;
    std::string Ignored;
    // ReadAt comes first in the condition: for an image too short it returns false and memcmp does
    // not touch the empty Head. If neither offset, 512 nor 4096, has the signature, Block keeps
    // its default of 512.
    if (D.ReadAt(Size, 8, &Head, &Ignored) && std::memcmp(Head.data(), GptSignature, 8) == 0) {
      D.Block = Size;
      break;
    }
  }
  return D;
}

bool DiskFile::ReadAt(std::uint64_t Offset, std::size_t Size, std::vector<std::uint8_t> *Out,
                      std::string *Error) const {
  // Written as a subtraction because Offset + Size could wrap; the first test keeps Length -
  // Offset from doing so. With Length 1000 and Offset 900, a Size of 200 fails against the 100
  // bytes left. Reading 0 bytes at the very end succeeds.
  if (Offset > Length || Size > Length - Offset) {
    *Error = Name + " ends at byte " + std::to_string(Length) + ", before byte " +
             std::to_string(Offset + Size);
    return false;
  }
  Out->assign(Size, 0);
  std::size_t Done = 0;
  // pread may return fewer bytes than asked, so it continues from Done. It leaves the descriptor's
  // file position alone.
  while (Done < Size) {
    const ssize_t N =
        ::pread(Fd, Out->data() + Done, Size - Done, static_cast<off_t>(Offset + Done));
    if (N < 0 && errno == EINTR)
      continue;
    // Zero bytes inside the checked range means the file is now shorter than Length. Out then
    // holds what was read, followed by zeros.
    if (N <= 0) {
      *Error = N == 0 ? Name + " ended early" : SystemError("cannot read", Name);
      return false;
    }
    Done += static_cast<std::size_t>(N);
  }
  return true;
}

} // namespace disk
