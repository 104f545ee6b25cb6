// SPDX-License-Identifier: MIT
#include "tools/devpath/boot/VariableFiles.h"

#include "tools/common/Efivarfs.h"
#include "tools/common/FileInput.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace devpath {

namespace {

// Copies errno first, because building the message can itself change errno. It returns false so
// that a caller can report and fail in one statement.
bool Failed(FileError *Error, const std::string &What, const std::string &Path) {
  int Code = errno;
  Error->Errno = Code;
  Error->Text = What + " " + Path + ": " + std::strerror(Code);
  return false;
}

// Filesystems without file flags answer the flag ioctls with one of these.
bool NoFileFlags(int Code) {
  return Code == ENOTTY || Code == EOPNOTSUPP || Code == EINVAL || Code == ENOSYS;
}

// An existing file's FS_IMMUTABLE_FL, cleared until Restore.
struct Immutable {
  int Fd = -1;
  // The whole flag word as read, so that Restore writes back the file's other flags along with the
  // immutable one.
  int Flags = 0;
  bool Cleared = false;
};

// Write and Remove both start here. A missing file is a success with Exists false and Fd still -1.
// On success or failure an opened Fd stays open, so the caller has to close it, through Restore or
// directly.
bool ClearImmutable(const std::string &Path, Immutable *State, bool *Exists, FileError *Error) {
  // Read-only access is enough for the flag ioctls, and an immutable file cannot be opened for
  // writing. O_NOFOLLOW makes a symbolic link fail instead of changing its target, and O_NONBLOCK
  // keeps a FIFO from blocking the open.
  State->Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (State->Fd < 0) {
    if (errno != ENOENT)
      return Failed(Error, "cannot open", Path);
    *Exists = false;
    return true;
  }
  *Exists = true;
  struct stat Info;
  if (::fstat(State->Fd, &Info) != 0)
    return Failed(Error, "cannot read", Path);
  if (!S_ISREG(Info.st_mode)) {
    Error->Errno = EINVAL;
    Error->Text = "cannot change " + Path + ": not a regular file";
    return false;
  }
  if (::ioctl(State->Fd, FS_IOC_GETFLAGS, &State->Flags) != 0) {
    if (NoFileFlags(errno))
      return true;
    return Failed(Error, "cannot read the file flags of", Path);
  }
  if ((State->Flags & FS_IMMUTABLE_FL) == 0)
    return true;
  // Drops one bit and keeps the rest: flags 0x30 become 0x20, while State->Flags still holds 0x30
  // for Restore.
  int Mutable = State->Flags & ~FS_IMMUTABLE_FL;
  if (::ioctl(State->Fd, FS_IOC_SETFLAGS, &Mutable) != 0)
    return Failed(Error, "cannot clear the immutable flag of", Path);
  State->Cleared = true;
  return true;
}

// Sets the flag back (when it was cleared) and closes the file.
bool Restore(Immutable *State, const std::string &Path, FileError *Error) {
  bool Ok = true;
  if (State->Cleared && ::ioctl(State->Fd, FS_IOC_SETFLAGS, &State->Flags) != 0)
    Ok = Failed(Error, "cannot set the immutable flag of", Path);
  if (State->Fd >= 0)
    ::close(State->Fd);
  State->Fd = -1;
  return Ok;
}

} // namespace

std::string EfivarfsDirectory::PathOf(const std::string &Name) const {
  return Dir + "/" + Name;
}

bool EfivarfsDirectory::List(std::vector<std::string> *Names, FileError *Error) {
  std::string Why;
  auto Entries = tool::ListEfivarfs(Dir, &Why);
  if (!Entries) {
    Error->Errno = EIO;
    Error->Text = Why;
    return false;
  }
  // Emptied only once the listing has succeeded, so a failure leaves the caller's list as it was.
  Names->clear();
  for (const auto &Entry : *Entries)
    Names->push_back(Entry.Path.substr(Entry.Path.rfind('/') + 1));
  return true;
}

bool EfivarfsDirectory::Read(const std::string &Name, std::vector<std::uint8_t> *Bytes,
                             FileError *Error) {
  tool::FileRead R = tool::ReadRegularFile(PathOf(Name));
  if (!R.Bytes) {
    Error->Errno = R.Absent ? ENOENT : EIO;
    Error->Text = R.Error;
    return false;
  }
  *Bytes = std::move(*R.Bytes);
  return true;
}

// The steps depend on their order: clear the flag, open for writing, write once, close, delete a
// new file if that failed, then set the flag back.
bool EfivarfsDirectory::Write(const std::string &Name, const std::vector<std::uint8_t> &Bytes,
                              FileError *Error) {
  std::string Path = PathOf(Name);
  Immutable State;
  bool Existed = false;
  if (!ClearImmutable(Path, &State, &Existed, Error)) {
    // The restore error goes to a throwaway so that the first failure stays the one reported.
    FileError Ignored;
    Restore(&State, Path, &Ignored);
    return false;
  }
  // efivarfs replaces the variable on each write; a plain file is emptied first.
  int Flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC |
              (tool::IsOnEfivarfs(Dir) ? 0 : O_TRUNC);
  bool Ok = true;
  int Fd = ::open(Path.c_str(), Flags, 0644);
  if (Fd < 0) {
    Ok = Failed(Error, "cannot open", Path);
  } else {
    ssize_t Put;
    // Only a call interrupted before it wrote anything is repeated. A short count is an error, not
    // continued, because efivarfs would take a second write as a whole new value.
    do
      Put = ::write(Fd, Bytes.data(), Bytes.size());
    while (Put < 0 && errno == EINTR);
    if (Put < 0) {
      Ok = Failed(Error, "cannot write", Path);
    } else if (static_cast<std::size_t>(Put) != Bytes.size()) {
      Error->Errno = EIO;
      Error->Text = "cannot write " + Path + ": " + std::to_string(Put) + " of " +
                    std::to_string(Bytes.size()) + " bytes written";
      Ok = false;
    }
    // A close can deliver a delayed write error, which counts only if nothing failed earlier.
    if (::close(Fd) != 0 && Ok)
      Ok = Failed(Error, "cannot write", Path);
  }
  if (!Ok && !Existed)
    ::unlink(Path.c_str()); // what a failed write created; its error is already reported
  FileError RestoreError;
  // Runs after failed writes too. If only the restore fails, the result is false although the new
  // bytes are in place.
  if (!Restore(&State, Path, &RestoreError) && Ok) {
    *Error = RestoreError;
    Ok = false;
  }
  return Ok;
}

bool EfivarfsDirectory::Remove(const std::string &Name, FileError *Error) {
  std::string Path = PathOf(Name);
  Immutable State;
  bool Existed = false;
  bool Ok = ClearImmutable(Path, &State, &Existed, Error);
  // ClearImmutable accepts a missing file, so it is unlink that fails here, and the caller gets
  // ENOENT.
  if (Ok && ::unlink(Path.c_str()) != 0) {
    Failed(Error, "cannot remove", Path);
    FileError Ignored;
    Restore(&State, Path, &Ignored);
    return false;
  }
  // Also reached when ClearImmutable failed; Cleared is false then, so closing the descriptor is
  // enough.
  if (State.Fd >= 0)
    ::close(State.Fd); // the file is gone: nothing to set back
  return Ok;
}

} // namespace devpath
