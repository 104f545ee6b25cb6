// SPDX-License-Identifier: MIT
#include "tools/common/FileInput.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tool {

namespace {

// Reads a whole file or standard input into memory under a byte limit. ReadRegularFile opens the
// path, checks type and size, then hands the descriptor to ReadAll, which ReadStandardInput calls
// directly.
std::string Why(int Errno) {
  return std::strerror(Errno);
}

// Reads Fd to its end, refusing more than Limit bytes.
FileRead ReadAll(int Fd, const std::string &What, std::size_t Limit) {
  FileRead R;
  std::vector<std::uint8_t> Bytes;
  std::uint8_t Chunk[65536];
  for (;;) {
    const ssize_t Got = ::read(Fd, Chunk, sizeof(Chunk));
    if (Got < 0) {
      if (errno == EINTR)
        continue;
      R.Error = "cannot read " + What + ": " + Why(errno);
      return R;
    }
    if (Got == 0)
      break;
    // Bytes never outgrows Limit, so the subtraction cannot wrap. With Limit 4096 and 4000 bytes
    // held, a read of 96 is kept and one of 97 refused.
    if (static_cast<std::size_t>(Got) > Limit - Bytes.size()) {
      R.Error = "cannot read " + What + ": larger than " + std::to_string(Limit) + " bytes";
      return R;
    }
    Bytes.insert(Bytes.end(), Chunk, Chunk + Got);
  }
  R.Bytes = std::move(Bytes);
  return R;
}

} // namespace

FileRead ReadRegularFile(const std::string &Path, std::size_t Limit) {
  FileRead R;
  const int Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (Fd < 0) {
    R.Absent = errno == ENOENT;
    R.Error = "cannot open " + Path + ": " + Why(errno);
    return R;
  }
  struct stat St;
  // Asks about the open descriptor, not the path, so the answer holds for the very file read below
  // even if the path is replaced meanwhile.
  if (::fstat(Fd, &St) != 0) {
    R.Error = "cannot read " + Path + ": " + Why(errno);
  } else if (S_ISDIR(St.st_mode)) {
    R.Error = "cannot read " + Path + ": " + Why(EISDIR);
  } else if (!S_ISREG(St.st_mode)) {
    R.Error = "cannot read " + Path + ": not a regular file";
  } else if (static_cast<std::uint64_t>(St.st_size) > Limit) {
    R.Error = "cannot read " + Path + ": larger than " + std::to_string(Limit) + " bytes";
  } else {
    // The limit is passed on because the file may grow after fstat.
    R = ReadAll(Fd, Path, Limit);
  }
  ::close(Fd);
  return R;
}

FileRead ReadStandardInput(std::size_t Limit) {
  return ReadAll(STDIN_FILENO, "standard input", Limit);
}

} // namespace tool
