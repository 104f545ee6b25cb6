// SPDX-License-Identifier: MIT
#include "tools/varstore/EfivarfsStore.h"

#include "base/ByteOrder.h"
#include "tools/common/FileInput.h"
#include "tools/common/GuidText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace varstore {

namespace {

// Stores each variable as one file in a directory, its name and GUID in the file name and its
// attributes in front of the data. Each operation goes through Open, which opens the directory
// once and notes whether it is an efivarfs; that answer later picks between rewriting a file in
// place and renaming a new one over it. Write and Remove first call Prepare, which clears the
// immutable flag, and the flag goes back through Restore or, after a failure, the destructor of
// ExistingFile. They take no lock themselves, so a caller with rivals calls Lock first. List also
// records the spelling of file names that later calls look up.
constexpr std::size_t GuidLength = 36;
// A temporary file is "." + the variable's file name + this.
constexpr std::string_view TemporarySuffix = ".tmp";

// Returns false in every case, so a caller can fill Error and leave, or clear its Ok, in one
// statement.
bool Failed(StoreError *Error, int Code, const std::string &What, const std::string &Path) {
  Error->Errno = Code;
  Error->Text = What + " " + Path + ": " + std::strerror(Code);
  return false;
}

// Takes the reason from errno, so call it before another system call can overwrite that.
bool Failed(StoreError *Error, const std::string &What, const std::string &Path) {
  return Failed(Error, errno, What, Path);
}

// Filesystems without file flags answer the flag ioctls with one of these.
bool NoFileFlags(int Code) {
  return Code == ENOTTY || Code == EOPNOTSUPP || Code == EINVAL || Code == ENOSYS;
}

// The variable file a temporary file of ours stands for, if it is one.
std::optional<std::string> TemporaryOf(std::string_view FileName) {
  // The size test demands at least one character between the dot and the suffix. For Boot0000 the
  // variable's file name has 8 + 1 + 36 = 45 characters and the temporary one 50, so the substr
  // below takes 50 - 1 - 4 = 45 characters from index 1.
  if (FileName.size() <= 1 + TemporarySuffix.size() || FileName[0] != '.' ||
      FileName.substr(FileName.size() - TemporarySuffix.size()) != TemporarySuffix)
    return std::nullopt;
  std::string_view Variable = FileName.substr(1, FileName.size() - 1 - TemporarySuffix.size());
  // Another program's hidden .tmp file fails this test, which keeps RemoveLeftovers from deleting
  // it.
  if (!ParseEfivarfsName(Variable))
    return std::nullopt;
  return std::string(Variable);
}

// An existing file: opened without following a link, its FS_IMMUTABLE_FL
// cleared until Restore.
struct ExistingFile {
  int Fd = -1;
  bool Exists = false;
  // The mode a new file is created with; Open replaces it with that of an existing file.
  mode_t Mode = 0644;
  int Flags = 0;
  // True only while the flag is off on disk because of this object; Restore and the destructor act
  // on nothing else.
  bool Cleared = false;

  bool Open(int DirFd, const std::string &File, const std::string &Path, StoreError *Error) {
    // O_NOFOLLOW makes a symbolic link fail here, and O_NONBLOCK keeps the open from waiting on a
    // FIFO, which the S_ISREG test then refuses.
    Fd = ::openat(DirFd, File.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0) {
      if (errno != ENOENT)
        return Failed(Error, "cannot open", Path);
      // A missing file is a success with Exists false and Fd still -1: Write may create it, and
      // Remove reports it when its unlink fails.
      return true;
    }
    Exists = true;
    struct stat Info;
    if (::fstat(Fd, &Info) != 0)
      return Failed(Error, "cannot read", Path);
    if (!S_ISREG(Info.st_mode)) {
      Error->Errno = EINVAL;
      Error->Text = "cannot change " + Path + ": not a regular file";
      return false;
    }
    Mode = Info.st_mode & 07777;
    if (::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) != 0) {
      // Without file flags there is nothing to clear or to set back, so the file counts as an
      // ordinary one.
      Flags = 0;
      if (NoFileFlags(errno))
        return true;
      return Failed(Error, "cannot read the file flags of", Path);
    }
    if ((Flags & FS_IMMUTABLE_FL) == 0)
      return true;
    // Flags keeps the original value, because the ioctl sets the whole word and Restore needs the
    // other bits too. With FS_IMMUTABLE_FL being 0x10, Flags 0x80010 gives Mutable 0x80000.
    int Mutable = Flags & ~FS_IMMUTABLE_FL;
    if (::ioctl(Fd, FS_IOC_SETFLAGS, &Mutable) != 0)
      return Failed(Error, "cannot clear the immutable flag of", Path);
    Cleared = true;
    return true;
  }

  // Sets the flag back on Target (this file, or the one that replaced it).
  bool Restore(int Target, const std::string &Path, StoreError *Error) {
    // On failure Cleared stays true, so the destructor tries once more on the old descriptor.
    if (Cleared && ::ioctl(Target, FS_IOC_SETFLAGS, &Flags) != 0)
      return Failed(Error, "cannot set the immutable flag of", Path);
    Cleared = false;
    return true;
  }

  // Runs on every way out of Write and Remove. After a successful Restore or a removal Cleared is
  // false, and only the descriptor is closed.
  ~ExistingFile() {
    if (Fd >= 0) {
      if (Cleared)
        ::ioctl(Fd, FS_IOC_SETFLAGS, &Flags); // a failed change: the flag goes back
      ::close(Fd);
    }
  }
};

bool WriteAll(int Fd, const std::vector<std::uint8_t> &Bytes, const std::string &Path,
              StoreError *Error) {
  std::size_t Done = 0;
  while (Done < Bytes.size()) {
    // A write may take fewer bytes than asked, so the loop goes on from Done.
    ssize_t Put = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
    if (Put < 0 && errno == EINTR)
      continue;
    // A write of 0 bytes sets no errno and would loop forever if retried, so it is reported as
    // EIO.
    if (Put <= 0)
      return Put < 0 ? Failed(Error, "cannot write", Path)
                     : Failed(Error, EIO, "cannot write", Path);
    Done += static_cast<std::size_t>(Put);
  }
  return true;
}

// On efivarfs: the existing file Old (if any) rewritten in place.
bool WriteInPlace(int DirFd, const std::string &File, const std::string &Path, ExistingFile &Old,
                  const std::vector<std::uint8_t> &Bytes, StoreError *Error) {
  // One write(2): the kernel passes it to SetVariable, which replaces the
  // variable whole (a partial write is refused there).
  int Fd =
      ::openat(DirFd, File.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (Fd < 0)
    return Failed(Error, "cannot open", Path);
  bool Ok = true;
  ssize_t Put;
  do
    Put = ::write(Fd, Bytes.data(), Bytes.size());
  while (Put < 0 && errno == EINTR);
  if (Put < 0) {
    Ok = Failed(Error, "cannot write", Path);
  } else if (static_cast<std::size_t>(Put) != Bytes.size()) {
    // The rest is not sent with a second write, since that would be a separate SetVariable call
    // and not a continuation.
    Error->Errno = EIO;
    Error->Text = "cannot write " + Path + ": " + std::to_string(Put) + " of " +
                  std::to_string(Bytes.size()) + " bytes written";
    Ok = false;
  }
  if (::close(Fd) != 0 && Ok)
    Ok = Failed(Error, "cannot write", Path);
  // Exists is false only when Prepare found no file, so a variable that was there before is never
  // unlinked here.
  if (!Ok && !Old.Exists)
    ::unlinkat(DirFd, File.c_str(), 0); // what the failed write created
  // When the write failed this is skipped, and the destructor of Old sets the flag back.
  if (Ok && Old.Exists && !Old.Restore(Old.Fd, Path, Error))
    return false;
  return Ok;
}

// Elsewhere: a temporary file renamed over Old (or where it would be).
bool WriteReplacing(int DirFd, const std::string &File, const std::string &Path, ExistingFile &Old,
                    const std::vector<std::uint8_t> &Bytes, StoreError *Error) {
  // The name ends in .tmp and not in a GUID, so ParseEfivarfsName rejects it and List never shows
  // it. One left by an earlier writer is unlinked first, because O_EXCL would fail on it.
  const std::string Temporary = "." + File + std::string(TemporarySuffix);
  ::unlinkat(DirFd, Temporary.c_str(), 0);
  int Fd = ::openat(DirFd, Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    Old.Mode);
  if (Fd < 0)
    return Failed(Error, "cannot create a temporary file beside", Path);
  bool Ok = WriteAll(Fd, Bytes, Path, Error);
  // The umask may have cut the mode given to openat, so fchmod sets it exactly. The fsync has to
  // come before the rename, or a crash could leave the variable's name on a file whose data never
  // reached the disk.
  if (Ok && ((Old.Exists && ::fchmod(Fd, Old.Mode) != 0) || ::fsync(Fd) != 0))
    Ok = Failed(Error, "cannot write", Path);
  // The rename swaps the file in one step, so a reader sees the old content or the new, never a
  // mixture.
  if (Ok && ::renameat(DirFd, Temporary.c_str(), DirFd, File.c_str()) != 0)
    Ok = Failed(Error, "cannot replace", Path);
  if (!Ok) {
    ::close(Fd);
    ::unlinkat(DirFd, Temporary.c_str(), 0);
    return false; // the old file is left as it was, its flag set back
  }
  // Fd still refers to the new file under its final name. The flag must wait until now, since an
  // immutable file cannot be renamed.
  Ok = Old.Restore(Fd, Path, Error);
  if (::close(Fd) != 0 && Ok)
    Ok = Failed(Error, "cannot write", Path);
  // Flushing the file does not flush its directory entry; this makes the rename itself last
  // through a crash.
  if (::fsync(DirFd) != 0 && Ok)
    Ok = Failed(Error, "cannot flush the directory of", Path);
  return Ok;
}

} // namespace

std::vector<std::uint8_t> PrefixedBytes(const Variable &Value) {
  // Attributes 7 with the single data byte 01 become 07 00 00 00 01.
  std::vector<std::uint8_t> Bytes(AttributePrefixBytes + Value.Data.size());
  WriteUnaligned32(Bytes.data(), Value.Attributes);
  std::copy(Value.Data.begin(), Value.Data.end(), Bytes.begin() + AttributePrefixBytes);
  return Bytes;
}

bool FromPrefixedBytes(const std::vector<std::uint8_t> &Bytes, Variable *Out, std::string *Error) {
  // Exactly 4 bytes is accepted and gives a variable with empty data. On failure Out is not
  // touched.
  if (Bytes.size() < AttributePrefixBytes) {
    *Error = std::to_string(Bytes.size()) + " bytes, shorter than the " +
             std::to_string(AttributePrefixBytes) + "-byte attribute prefix";
    return false;
  }
  Out->Attributes = ReadUnaligned32(Bytes.data());
  Out->Data.assign(Bytes.begin() + AttributePrefixBytes, Bytes.end());
  return true;
}

std::optional<VariableName> ParseEfivarfsName(std::string_view FileName) {
  // The least is one name character, the dash and 36 GUID characters, 38 in all. The dash is found
  // by counting from the end, so the name may hold dashes itself: in a 45-character file name it
  // must be at index 45 - 36 - 1 = 8.
  if (FileName.size() < GuidLength + 2 || FileName[FileName.size() - GuidLength - 1] != '-')
    return std::nullopt;
  std::optional<EFI_GUID> Guid = tool::ParseGuid(FileName.substr(FileName.size() - GuidLength));
  if (!Guid)
    return std::nullopt;
  return MakeName(FileName.substr(0, FileName.size() - GuidLength - 1), *Guid);
}

std::string EfivarfsFileName(const VariableName &Name) {
  std::string Text = tool::GuidText(Name.Guid);
  // List uses this result as the key of Listed and FileOf looks it up, so both depend on one fixed
  // spelling. The lambda takes unsigned char because tolower is undefined for negative values.
  std::transform(Text.begin(), Text.end(), Text.begin(),
                 [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
  return Name.Utf8Name + "-" + Text;
}

bool IsOnEfivarfs(const std::string &Path) {
  struct statfs Fs;
  // The type of f_type differs between architectures; casting both sides keeps sign extension from
  // making equal values differ.
  return ::statfs(Path.c_str(), &Fs) == 0 &&
         static_cast<unsigned long>(Fs.f_type) == static_cast<unsigned long>(EFIVARFS_MAGIC);
}

bool ReadPrefixedFile(const std::string &Path, Variable *Out, StoreError *Error) {
  tool::FileRead R = tool::ReadRegularFile(Path);
  if (!R.Bytes) {
    // Every failure other than a missing file is given as EIO, with the details in the text.
    Error->Errno = R.Absent ? ENOENT : EIO;
    Error->Text = R.Error;
    return false;
  }
  std::string Why;
  if (!FromPrefixedBytes(*R.Bytes, Out, &Why)) {
    Error->Errno = EBADMSG;
    Error->Text = Path + ": " + Why;
    return false;
  }
  return true;
}

EfivarfsStore::EfivarfsStore(std::string Directory) : Dir(std::move(Directory)) {}

EfivarfsStore::~EfivarfsStore() {
  if (DirFd >= 0)
    ::close(DirFd); // lets go of the lock
}

bool EfivarfsStore::Open(StoreError *Error) {
  // One descriptor serves the whole life of the store, since the lock is held on it. After a
  // failure DirFd is -1 again, and the next call retries.
  if (DirFd >= 0)
    return true;
  DirFd = ::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (DirFd < 0) {
    Error->Errno = errno;
    if (errno == ENOENT && Dir == DefaultEfivarfsDirectory)
      Error->Text = "EFI variables are not available here: " + Dir +
                    " does not exist (not booted through UEFI, or efivarfs not mounted); "
                    "name a directory of Name-GUID files with --efivarfs DIR";
    else
      Error->Text = "cannot read directory " + Dir + ": " + std::strerror(errno);
    return false;
  }
  struct statfs Fs;
  // Asks the open descriptor, not the path, so the answer is about the directory the changes go
  // to. If the call fails, the directory is treated as a plain one.
  Efivarfs = ::fstatfs(DirFd, &Fs) == 0 &&
             static_cast<unsigned long>(Fs.f_type) == static_cast<unsigned long>(EFIVARFS_MAGIC);
  return true;
}

std::string EfivarfsStore::FileOf(const VariableName &Name) const {
  std::string File = EfivarfsFileName(Name);
  // Listed is empty until List has run, so before that a file with an upper-case GUID is not found
  // under its own spelling.
  auto It = Listed.find(File);
  return It == Listed.end() ? File : It->second;
}

std::string EfivarfsStore::Describe(const VariableName &Name) const {
  return Dir + "/" + FileOf(Name);
}

bool EfivarfsStore::List(std::vector<VariableName> *Names, StoreError *Error) {
  if (!Open(Error))
    return false;
  // closedir closes its descriptor, so it gets a duplicate and DirFd, with the lock, stays open.
  // The duplicate shares its read position with DirFd, hence the rewind: without it a second
  // listing would begin where the first ended.
  int Fd = ::dup(DirFd);
  DIR *D = Fd < 0 ? nullptr : ::fdopendir(Fd);
  if (D == nullptr) {
    if (Fd >= 0)
      ::close(Fd);
    return Failed(Error, "cannot read directory", Dir);
  }
  ::rewinddir(D);
  std::vector<std::pair<std::string, VariableName>> Found;
  // readdir returns NULL both at the end and on an error; only an errno cleared before each call
  // tells them apart.
  errno = 0;
  while (const dirent *E = ::readdir(D)) {
    if (std::optional<VariableName> Name = ParseEfivarfsName(E->d_name))
      Found.emplace_back(E->d_name, std::move(*Name));
    errno = 0;
  }
  // Saved now because closedir may change errno.
  const int ReadErrno = errno;
  ::closedir(D);
  if (ReadErrno != 0)
    return Failed(Error, ReadErrno, "cannot read directory", Dir);
  std::sort(Found.begin(), Found.end(),
            [](const auto &A, const auto &B) { return A.first < B.first; });
  // Cleared only after the whole directory was read, so a failed listing leaves Names and Listed
  // as they were.
  Names->clear();
  Listed.clear();
  for (auto &[File, Name] : Found) {
    Listed[EfivarfsFileName(Name)] = File;
    Names->push_back(std::move(Name));
  }
  return true;
}

bool EfivarfsStore::Read(const VariableName &Name, Variable *Out, StoreError *Error) {
  return Open(Error) && ReadPrefixedFile(Describe(Name), Out, Error);
}

// The file a change is about: its name, its path for messages, and what is
// there now.
struct EfivarfsStore::Target {
  std::string File, Path;
  // Being a member, it is destroyed when Write or Remove returns, after the change was made or
  // given up.
  ExistingFile Old;
};

// This already changes the disk when the file is immutable, so T must live until the change is
// done.
bool EfivarfsStore::Prepare(const VariableName &Name, Target *T, StoreError *Error) {
  if (!Open(Error))
    return false;
  T->File = FileOf(Name);
  T->Path = Dir + "/" + T->File;
  return T->Old.Open(DirFd, T->File, T->Path, Error);
}

bool EfivarfsStore::Write(const VariableName &Name, const Variable &Value, StoreError *Error) {
  Target T;
  if (!Prepare(Name, &T, Error))
    return false;
  const std::vector<std::uint8_t> Bytes = PrefixedBytes(Value);
  // A temporary file is not possible on efivarfs, which accepts only names of the Name-GUID form.
  return Efivarfs ? WriteInPlace(DirFd, T.File, T.Path, T.Old, Bytes, Error)
                  : WriteReplacing(DirFd, T.File, T.Path, T.Old, Bytes, Error);
}

bool EfivarfsStore::Remove(const VariableName &Name, StoreError *Error) {
  Target T;
  if (!Prepare(Name, &T, Error))
    return false;
  // On failure, Cleared is still true and the destructor of T.Old sets the flag back.
  if (::unlinkat(DirFd, T.File.c_str(), 0) != 0)
    return Failed(Error, "cannot remove", T.Path);
  T.Old.Cleared = false; // the file is gone: nothing to set back
  if (!Efivarfs && ::fsync(DirFd) != 0)
    return Failed(Error, "cannot flush the directory of", T.Path);
  return true;
}

bool EfivarfsStore::Lock(std::chrono::milliseconds Wait, StoreError *Error) {
  if (!Open(Error) || !LockExclusive(DirFd, Dir, Wait, Error))
    return false;
  // Must follow the lock, or it could delete the temporary file of a writer at work. On efivarfs
  // no temporary files are made.
  if (!Efivarfs)
    RemoveLeftovers();
  return true;
}

// Under the lock no other writer is at work: a temporary file is what a
// killed one left.
void EfivarfsStore::RemoveLeftovers() {
  int Fd = ::dup(DirFd);
  DIR *D = Fd < 0 ? nullptr : ::fdopendir(Fd);
  if (D == nullptr) {
    if (Fd >= 0)
      ::close(Fd);
    return;
  }
  ::rewinddir(D);
  // The names are gathered first and unlinked after the directory is closed, because readdir does
  // not define what it returns for entries removed during the walk.
  std::vector<std::string> Leftovers;
  while (const dirent *E = ::readdir(D))
    if (TemporaryOf(E->d_name))
      Leftovers.emplace_back(E->d_name);
  ::closedir(D);
  for (const std::string &File : Leftovers)
    ::unlinkat(DirFd, File.c_str(), 0);
}

} // namespace varstore
