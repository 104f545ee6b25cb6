// SPDX-License-Identifier: MIT
// A store of UEFI variables as the tools see it: list, read, write, remove
// and an exclusive lock, behind one interface, so that each kind of store
// (a Linux efivarfs directory, a firmware's own variable file) is a backend
// and the commands on top work on any of them. A write replaces a variable
// whole or not at all.
#pragma once

#include "platform/EfiTypes.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varstore {

struct VariableName {
  std::u16string Name;  // as the firmware holds it
  std::string Utf8Name; // as text
  EFI_GUID Guid{};
};

// The name of Utf8Name under Guid; nothing when the text is not strict
// UTF-8 within UCS-2.
std::optional<VariableName> MakeName(std::string_view Utf8Name, const EFI_GUID &Guid);

// A variable under the EFI global variable GUID ("BootOrder", "Boot0003").
// A text that is not strict UTF-8 keeps its spelling and an empty Name.
VariableName GlobalName(std::string_view Utf8Name);

bool SameName(const VariableName &A, const VariableName &B);

struct Variable {
  std::uint32_t Attributes = 0;
  std::vector<std::uint8_t> Data;
  friend bool operator==(const Variable &, const Variable &) = default;
};

// Why an operation failed: an errno value and a message naming the variable
// (or the store). ENOENT from Read means the variable does not exist;
// EBADMSG that the store holds something under the name that is not a
// variable; EWOULDBLOCK from Lock that another writer kept the lock.
struct StoreError {
  int Errno = 0;
  std::string Text;
  bool ReadBackDiffers = false; // WriteChecked: the write went through, the bytes read differ
};

class Store {
public:
  virtual ~Store() = default;
  // The variables of the store, sorted, none of them read.
  virtual bool List(std::vector<VariableName> *Names, StoreError *Error) = 0;
  virtual bool Read(const VariableName &Name, Variable *Out, StoreError *Error) = 0;
  // Creates or replaces the variable whole: after a failure or a crash at
  // any point it holds its old value or the new one, never a part.
  virtual bool Write(const VariableName &Name, const Variable &Value, StoreError *Error) = 0;
  virtual bool Remove(const VariableName &Name, StoreError *Error) = 0;
  // Takes the store's exclusive lock, waiting at most Wait for another
  // holder to let go; held until the store is destroyed.
  virtual bool Lock(std::chrono::milliseconds Wait, StoreError *Error) = 0;
  // The variable as messages name it (an efivarfs file's path).
  virtual std::string Describe(const VariableName &Name) const = 0;
};

// How long a changing command waits for the lock by default.
inline constexpr std::chrono::milliseconds DefaultLockWait{10000};

// A backend's lock: flock(2) LOCK_EX on Fd, tried until Wait has passed.
// Name is the store as messages call it ("NAME is busy: ...", with
// EWOULDBLOCK, when another holder kept the lock).
bool LockExclusive(int Fd, const std::string &Name, std::chrono::milliseconds Wait,
                   StoreError *Error);

// The variable, or nothing when it does not exist; false on any other
// failure.
bool ReadIfPresent(Store &S, const VariableName &Name, std::optional<Variable> *Out,
                   StoreError *Error);

// Writes Value and reads it back: done only when the store holds exactly
// what was written.
bool WriteChecked(Store &S, const VariableName &Name, const Variable &Value, StoreError *Error);

} // namespace varstore
