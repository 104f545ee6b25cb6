// SPDX-License-Identifier: MIT
#include "tools/common/FileOutput.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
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

// A temporary file beside Base is named ".Base.partial-PID-XXXXXX", so one
// that a killed run left can be told from every other file and removed.
std::string TemporaryPrefix(const std::string &Base) {
  return "." + Base + PartialMark;
}

// Removes what earlier runs left under Dir for Base: temporaries whose
// process is gone. One of a run still going is kept.
void RemoveStaleTemporaries(const std::string &Dir, const std::string &Base) {
  DIR *D = ::opendir(Dir.empty() ? "." : Dir.c_str());
  if (D == nullptr)
    return;
  const std::string Prefix = TemporaryPrefix(Base);
  while (const dirent *E = ::readdir(D)) {
    const std::string Name = E->d_name;
    if (Name.compare(0, Prefix.size(), Prefix) != 0)
      continue;
    char *End = nullptr;
    const long Pid = std::strtol(Name.c_str() + Prefix.size(), &End, 10);
    if (End == Name.c_str() + Prefix.size() || *End != '-' || Pid <= 0)
      continue;
    if (::kill(static_cast<pid_t>(Pid), 0) != 0 && errno == ESRCH)
      ::unlink((Dir + Name).c_str());
  }
  ::closedir(D);
}

// After the rename: the directory's new entry flushed to disk too.
bool SyncDirectory(const std::string &Dir, int *Errno) {
  const int Fd = ::open(Dir.empty() ? "." : Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) {
    *Errno = errno;
    return false;
  }
  // A filesystem that cannot flush a directory says EINVAL: nothing to wait for.
  const bool Ok = ::fsync(Fd) == 0 || errno == EINVAL;
  *Errno = errno;
  ::close(Fd);
  return Ok;
}

// The file's bytes in a file of no name in Dir (O_TMPFILE), so a run killed
// while writing leaves nothing behind; -1 where the filesystem has no such
// files.
int OpenUnnamed(const std::string &Dir, mode_t Mode) {
  return ::open(Dir.empty() ? "." : Dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, Mode);
}

bool Fill(int Fd, const std::uint8_t *Bytes, std::size_t Count, mode_t Mode, int *Errno) {
  if (!WriteAll(Fd, Bytes, Count, Errno))
    return false;
  if (::fchmod(Fd, Mode) != 0 || ::fsync(Fd) != 0) {
    *Errno = errno;
    return false;
  }
  return true;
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
  RemoveStaleTemporaries(Dir, Base);

  // The temporary gets its name only once it holds every byte (linkat of
  // the unnamed file), or, where there are no unnamed files, from the start.
  const std::string Mine =
      Dir + TemporaryPrefix(Base) + std::to_string(static_cast<long>(::getpid())) + "-";
  std::string Temp = Mine + "XXXXXX";
  int Errno = 0;
  bool Ok = true;
  bool Named = false;
  int Fd = OpenUnnamed(Dir, Mode);
  if (Fd >= 0) {
    Ok = Fill(Fd, Bytes, Count, Mode, &Errno);
    const std::string Self = "/proc/self/fd/" + std::to_string(Fd);
    // The process id keeps the name apart from other runs; the number from
    // a temporary this process left behind earlier.
    for (int N = 0; Ok && !Named && N < 100; ++N) {
      const std::string Name = Mine + std::to_string(N);
      if (::linkat(AT_FDCWD, Self.c_str(), AT_FDCWD, Name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        Temp = Name;
        Named = true;
      } else if (errno != EEXIST) {
        break;
      }
    }
    ::close(Fd);
  }
  if (Ok && !Named) {
    // No unnamed files here, or no /proc to name one through.
    Fd = ::mkostemp(Temp.data(), O_CLOEXEC);
    if (Fd < 0) {
      *Error = Failure(Path, errno);
      return false;
    }
    Named = true;
    Ok = Fill(Fd, Bytes, Count, Mode, &Errno);
    if (::close(Fd) != 0 && Ok) {
      Errno = errno;
      Ok = false;
    }
  }
  if (Ok && ::rename(Temp.c_str(), Target.c_str()) != 0) {
    Errno = errno;
    Ok = false;
  }
  if (!Ok) {
    if (Named)
      ::unlink(Temp.c_str());
    *Error = Failure(Path, Errno);
    return false;
  }
  if (!SyncDirectory(Dir, &Errno)) {
    *Error = Path +
             " is written, but its directory could not be flushed to disk: " + std::strerror(Errno);
    return false;
  }
  return true;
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
