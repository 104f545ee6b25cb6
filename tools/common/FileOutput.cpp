// SPDX-License-Identifier: MIT
#include "tools/common/FileOutput.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tool {

namespace {

bool WriteAll(int Fd, const std::uint8_t *Bytes, std::size_t Count, int *Errno) {
  while (Count > 0) {
    const ssize_t Put = ::write(Fd, Bytes, Count);
    if (Put < 0) {
      if (errno == EINTR)
        continue;
      *Errno = errno;
      return false;
    }
    Bytes += Put;
    Count -= static_cast<std::size_t>(Put);
  }
  return true;
}

std::string Failure(const std::string &Path, int Errno) {
  return "cannot write " + Path + ": " + std::strerror(Errno);
}

// A device or FIFO: opened without creating or truncating, and without
// waiting for a reader.
bool WriteInPlace(const std::string &Path, const std::uint8_t *Bytes, std::size_t Count,
                  std::string *Error) {
  const int Fd = ::open(Path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (Fd < 0) {
    *Error =
        errno == ENXIO ? "cannot write " + Path + ": a FIFO with no reader" : Failure(Path, errno);
    return false;
  }
  ::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
  int Errno = 0;
  bool Ok = WriteAll(Fd, Bytes, Count, &Errno);
  if (::close(Fd) != 0 && Ok) {
    Errno = errno;
    Ok = false;
  }
  if (!Ok)
    *Error = Failure(Path, Errno);
  return Ok;
}

mode_t NewFileMode() {
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  return 0666 & ~Mask;
}

} // namespace

bool WriteFileAtomically(const std::string &Path, const std::uint8_t *Bytes, std::size_t Count,
                         std::string *Error) {
  // The rename replaces what the name points at, not a symbolic link.
  std::string Target = Path;
  if (char *Resolved = ::realpath(Path.c_str(), nullptr)) {
    Target = Resolved;
    std::free(Resolved);
  }
  struct stat St;
  mode_t Mode = NewFileMode();
  if (::stat(Target.c_str(), &St) == 0) {
    if (!S_ISREG(St.st_mode))
      return WriteInPlace(Target, Bytes, Count, Error);
    Mode = St.st_mode & 07777;
  }

  const std::size_t Slash = Target.rfind('/');
  const std::string Dir = Slash == std::string::npos ? "" : Target.substr(0, Slash + 1);
  const std::string Base = Slash == std::string::npos ? Target : Target.substr(Slash + 1);
  std::string Temp = Dir + "." + Base + ".XXXXXX";
  const int Fd = ::mkostemp(Temp.data(), O_CLOEXEC);
  if (Fd < 0) {
    *Error = Failure(Path, errno);
    return false;
  }
  int Errno = 0;
  bool Ok = WriteAll(Fd, Bytes, Count, &Errno);
  if (Ok && (::fchmod(Fd, Mode) != 0 || ::fsync(Fd) != 0)) {
    Errno = errno;
    Ok = false;
  }
  if (::close(Fd) != 0 && Ok) {
    Errno = errno;
    Ok = false;
  }
  if (Ok && ::rename(Temp.c_str(), Target.c_str()) != 0) {
    Errno = errno;
    Ok = false;
  }
  if (!Ok) {
    ::unlink(Temp.c_str());
    *Error = Failure(Path, Errno);
  }
  return Ok;
}

bool WriteStandardOutput(std::string_view Text, std::string *Error) {
  int Errno = 0;
  if (!WriteAll(STDOUT_FILENO, reinterpret_cast<const std::uint8_t *>(Text.data()), Text.size(),
                &Errno)) {
    *Error = "cannot write standard output: " + std::string(std::strerror(Errno));
    return false;
  }
  return true;
}

} // namespace tool
