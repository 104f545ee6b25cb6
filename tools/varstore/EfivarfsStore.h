// SPDX-License-Identifier: MIT
// The variable store of a Linux efivarfs directory, or of a plain directory
// laid out like one: files named "Name-GUID" holding 4 bytes of attributes,
// then the variable's data.
#pragma once

#include "tools/varstore/VariableStore.h"

#include <map>

namespace varstore {

inline constexpr char DefaultEfivarfsDirectory[] = "/sys/firmware/efi/efivars";

// The attribute bytes (little-endian UINT32) at the start of every file.
inline constexpr std::size_t AttributePrefixBytes = sizeof(std::uint32_t);

// A variable as an efivarfs file holds it, and back; a file shorter than
// the prefix is not a variable (Error says so, with Errno EBADMSG).
std::vector<std::uint8_t> PrefixedBytes(const Variable &Value);
bool FromPrefixedBytes(const std::vector<std::uint8_t> &Bytes, Variable *Out, std::string *Error);

// "Name-xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"; nothing for any other file name
// (a name that is not strict UTF-8 included).
std::optional<VariableName> ParseEfivarfsName(std::string_view FileName);

// The file name efivarfs gives a variable (lower-case GUID).
std::string EfivarfsFileName(const VariableName &Name);

// True when Path lies on an efivarfs mount (its files carry the prefix).
bool IsOnEfivarfs(const std::string &Path);

// One file read as a variable: regular files only, bounded, the errno text
// on failure (EIO is what efivarfs gives for a variable the firmware
// refuses to read).
bool ReadPrefixedFile(const std::string &Path, Variable *Out, StoreError *Error);

// On efivarfs one write(2) of the attributes and the data is the firmware's
// SetVariable, which replaces the variable whole; FS_IMMUTABLE_FL, which
// efivarfs sets on its files, is cleared before an existing file is changed
// or removed and set back after. On any other directory a write goes to a
// temporary file beside the target (a hidden name no listing takes for a
// variable), which is flushed and renamed over it, and the directory is
// flushed after. The lock is flock(2) on the directory itself, which works
// on efivarfs too (no lock file can be made there); taking it also removes
// the temporary files a killed writer left. Symbolic links and files that
// are not regular are refused, never followed or replaced.
class EfivarfsStore : public Store {
public:
  explicit EfivarfsStore(std::string Directory);
  ~EfivarfsStore() override;
  EfivarfsStore(const EfivarfsStore &) = delete;
  EfivarfsStore &operator=(const EfivarfsStore &) = delete;

  bool List(std::vector<VariableName> *Names, StoreError *Error) override;
  bool Read(const VariableName &Name, Variable *Out, StoreError *Error) override;
  bool Write(const VariableName &Name, const Variable &Value, StoreError *Error) override;
  bool Remove(const VariableName &Name, StoreError *Error) override;
  bool Lock(std::chrono::milliseconds Wait, StoreError *Error) override;
  std::string Describe(const VariableName &Name) const override;

  const std::string &Directory() const { return Dir; }

private:
  struct Target;
  bool Open(StoreError *Error);
  bool Prepare(const VariableName &Name, Target *T, StoreError *Error);
  std::string FileOf(const VariableName &Name) const;
  void RemoveLeftovers();

  std::string Dir;
  int DirFd = -1;
  bool Efivarfs = false;
  // File names as listed, by the name efivarfs would give them: a file whose
  // GUID is spelled in upper case is still the variable's file.
  std::map<std::string, std::string> Listed;
};

} // namespace varstore
