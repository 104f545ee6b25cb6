// SPDX-License-Identifier: MIT
#include "tools/varstore/UBootFileStore.h"

#include "tools/common/FileInput.h"
#include "tools/common/FileOutput.h"
#include "tools/common/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace varstore {

namespace {

// EFI_VARIABLE_NON_VOLATILE: U-Boot's file holds these only.
constexpr std::uint32_t NonVolatile = 0x1;

// Keeps variables in a single U-Boot file that is read whole and replaced whole. Reading and
// listing go through Load; Write and Remove load all records, alter one in memory and hand the
// full list to Save, which checks the size and replaces the file. Nothing is cached between calls,
// so each sees the file as it is now. Write and Remove do not lock: a caller must hold Lock around
// them, or a change saved by another writer between Load and Save is lost.
bool SameRecord(const UBootVariable &V, const VariableName &Name) {
  return V.Name == Name.Name && GuidEquals(V.Guid, Name.Guid);
}

// The result is always false, so callers can return it directly.
bool Fail(StoreError *Error, int Errno, std::string Text) {
  Error->Errno = Errno;
  Error->Text = std::move(Text);
  return false;
}

// "ubootefi.var" gives ".", "/ubootefi.var" gives "/", and "/boot/efi/ubootefi.var" gives
// "/boot/efi".
std::string DirectoryOf(const std::string &Path) {
  const std::size_t Slash = Path.rfind('/');
  if (Slash == std::string::npos)
    return ".";
  return Slash == 0 ? "/" : Path.substr(0, Slash);
}

} // namespace

UBootFileStore::UBootFileStore(std::string FilePath) : Path(std::move(FilePath)) {}

UBootFileStore::~UBootFileStore() {
  if (DirFd >= 0)
    ::close(DirFd);
}

bool UBootFileStore::Load(std::vector<UBootVariable> *Variables, StoreError *Error) const {
  tool::FileRead Read = tool::ReadRegularFile(Path, UBootBufferBytes + 1);
  if (!Read.Bytes) {
    if (Read.Absent)
      return Fail(Error, ENOENT,
                  Path + " does not exist (U-Boot writes its variable file to the EFI system "
                         "partition the first time it sets a non-volatile variable)");
    return Fail(Error, EIO, Read.Error);
  }
  std::string Why;
  // Write and Remove stop when this fails, so a file that cannot be parsed is never replaced by a
  // partial list of its records.
  if (!ParseUBootFile(Read.Bytes->data(), Read.Bytes->size(), Variables, &Why))
    return Fail(Error, EBADMSG, Path + ": " + Why + "; the file is left as it is");
  return true;
}

bool UBootFileStore::Save(const std::vector<UBootVariable> &Variables, StoreError *Error) {
  // Checked before anything is written, so a refused change leaves the file as it was. A size
  // equal to the limit still passes.
  const std::size_t Size = UBootFileSize(Variables);
  if (Size > UBootWritableFileBytes)
    return Fail(Error, EFBIG,
                Path + " would grow to " + std::to_string(Size) + " bytes, more than the " +
                    std::to_string(UBootWritableFileBytes) +
                    " U-Boot can load and still have room for its own variables (its buffer "
                    "holds " +
                    std::to_string(UBootBufferBytes) + ")");
  const std::vector<std::uint8_t> Bytes = SerializeUBootFile(Variables);
  std::string Why;
  if (!tool::WriteFileAtomically(Path, Bytes.data(), Bytes.size(), &Why))
    return Fail(Error, EIO, Why);
  return true;
}

bool UBootFileStore::List(std::vector<VariableName> *Names, StoreError *Error) {
  std::vector<UBootVariable> Variables;
  if (!Load(&Variables, Error))
    return false;
  // Reached only after a successful Load; on failure the caller's list is unchanged.
  Names->clear();
  for (const UBootVariable &V : Variables) {
    std::string Utf8 = tool::Ucs2ToUtf8(V.Name);
    Names->push_back(VariableName{V.Name, std::move(Utf8), V.Guid});
  }
  // Only the name is compared, so variables that share a name under different GUIDs come in no
  // fixed order.
  std::sort(Names->begin(), Names->end(),
            [](const VariableName &A, const VariableName &B) { return A.Utf8Name < B.Utf8Name; });
  return true;
}

bool UBootFileStore::Read(const VariableName &Name, Variable *Out, StoreError *Error) {
  std::vector<UBootVariable> Variables;
  if (!Load(&Variables, Error))
    return false;
  for (const UBootVariable &V : Variables)
    if (SameRecord(V, Name)) {
      Out->Attributes = V.Attributes;
      Out->Data = V.Data;
      return true;
    }
  return Fail(Error, ENOENT, Describe(Name) + " does not exist");
}

bool UBootFileStore::Write(const VariableName &Name, const Variable &Value, StoreError *Error) {
  // Tested before the file is read. Attributes 0x7 pass, since 0x7 & 0x1 is 1; 0x6 is refused.
  if ((Value.Attributes & NonVolatile) == 0)
    return Fail(Error, EINVAL,
                Describe(Name) + ": U-Boot's variable file holds non-volatile variables only");
  std::vector<UBootVariable> Variables;
  if (!Load(&Variables, Error))
    return false;
  auto Found = std::find_if(Variables.begin(), Variables.end(),
                            [&](const UBootVariable &V) { return SameRecord(V, Name); });
  if (Found == Variables.end()) {
    // A new record goes to the end, so those already in the file keep their order.
    Variables.push_back(UBootVariable{Name.Name, Name.Guid, Value.Attributes, 0, Value.Data});
  } else {
    // The record keeps its place and its time stamp.
    Found->Attributes = Value.Attributes;
    // The data is replaced whole, never appended to.
    Found->Data = Value.Data;
  }
  // Only the local list has changed so far; if Save refuses, the file still holds the old value.
  return Save(Variables, Error);
}

bool UBootFileStore::Remove(const VariableName &Name, StoreError *Error) {
  std::vector<UBootVariable> Variables;
  if (!Load(&Variables, Error))
    return false;
  auto Found = std::find_if(Variables.begin(), Variables.end(),
                            [&](const UBootVariable &V) { return SameRecord(V, Name); });
  // Removing an absent variable is an error, and the file is not rewritten.
  if (Found == Variables.end())
    return Fail(Error, ENOENT, Describe(Name) + " does not exist");
  Variables.erase(Found);
  return Save(Variables, Error);
}

bool UBootFileStore::Lock(std::chrono::milliseconds Wait, StoreError *Error) {
  // The directory is opened once and stays open until the destructor, which ends the lock by
  // closing it. After a failed open DirFd is -1, so a later call tries again.
  if (DirFd < 0) {
    const std::string Dir = DirectoryOf(Path);
    DirFd = ::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DirFd < 0)
      return Fail(Error, errno, "cannot open " + Dir + ": " + std::strerror(errno));
  }
  return LockExclusive(DirFd, Path, Wait, Error);
}

std::string UBootFileStore::Describe(const VariableName &Name) const {
  return Path + ": " + Name.Utf8Name;
}

} // namespace varstore
