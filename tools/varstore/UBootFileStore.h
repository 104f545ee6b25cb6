// SPDX-License-Identifier: MIT
// The variable store of U-Boot's own variable file (ubootefi.var on the EFI
// system partition), for boards whose firmware takes no variable writes
// while Linux runs: U-Boot reads the file at its next start.
//
// Every read and listing reads the whole file and checks it
// (UBootVariableFile.h); a damaged file is refused with the reason and is
// never written. A write or removal changes one variable and keeps every
// other one byte for byte, in its place in the file; the new file is
// written beside the old one, flushed and renamed over it, so the file is
// always the old one or the new one. A file that would grow past what
// U-Boot can load and still start its UEFI is refused. The lock is flock(2)
// on the file's directory, which stays the same inode while the file is
// replaced.
#pragma once

#include "tools/varstore/UBootVariableFile.h"
#include "tools/varstore/VariableStore.h"

namespace varstore {

class UBootFileStore : public Store {
public:
  explicit UBootFileStore(std::string Path);
  ~UBootFileStore() override;
  UBootFileStore(const UBootFileStore &) = delete;
  UBootFileStore &operator=(const UBootFileStore &) = delete;

  bool List(std::vector<VariableName> *Names, StoreError *Error) override;
  bool Read(const VariableName &Name, Variable *Out, StoreError *Error) override;
  bool Write(const VariableName &Name, const Variable &Value, StoreError *Error) override;
  bool Remove(const VariableName &Name, StoreError *Error) override;
  bool Lock(std::chrono::milliseconds Wait, StoreError *Error) override;
  std::string Describe(const VariableName &Name) const override;

private:
  bool Load(std::vector<UBootVariable> *Variables, StoreError *Error) const;
  bool Save(const std::vector<UBootVariable> &Variables, StoreError *Error);

  std::string Path;
  int DirFd = -1;
};

} // namespace varstore
