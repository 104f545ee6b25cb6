// SPDX-License-Identifier: MIT
#include "tools/varstore/VariableStore.h"

#include "tools/common/TextCodec.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/file.h>
#include <thread>

namespace varstore {

// Builds and compares variable names, and adds checked reading, checked writing and timed locking
// on top of what a backend provides. The read and write helpers use just the Store interface, so
// they behave alike for each backend and rely on the errno values it reports. An empty name is
// refused like one that does not convert.
std::optional<VariableName> MakeName(std::string_view Utf8Name, const EFI_GUID &Guid) {
  std::string Ignored;
  std::optional<std::u16string> Name = tool::Utf8ToUcs2(Utf8Name, &Ignored);
  if (!Name || Name->empty())
    return std::nullopt;
  return VariableName{std::move(*Name), std::string(Utf8Name), Guid};
}

VariableName GlobalName(std::string_view Utf8Name) {
  // A text that does not convert keeps its spelling (the file it names
  // cannot be a variable's).
  return MakeName(Utf8Name, EfiGlobalVariableGuid)
      .value_or(VariableName{u"", std::string(Utf8Name), EfiGlobalVariableGuid});
}

bool SameName(const VariableName &A, const VariableName &B) {
  return A.Name == B.Name && GuidEquals(A.Guid, B.Guid);
}

// True with an empty Out means the variable does not exist; Error may then still hold the ENOENT
// from Read, so go by the return value. On other failures Out is left untouched.
bool ReadIfPresent(Store &S, const VariableName &Name, std::optional<Variable> *Out,
                   StoreError *Error) {
  Variable V;
  if (S.Read(Name, &V, Error)) {
    *Out = std::move(V);
    return true;
  }
  if (Error->Errno != ENOENT)
    return false;
  Out->reset();
  return true;
}

bool WriteChecked(Store &S, const VariableName &Name, const Variable &Value, StoreError *Error) {
  if (!S.Write(Name, Value, Error))
    return false;
  Variable Back;
  if (!S.Read(Name, &Back, Error)) {
    Error->Text = "cannot read back what was written: " + Error->Text;
    return false;
  }
  // Compares attributes as well as data, so the message below can show equal byte counts.
  if (Back == Value)
    return true;
  Error->Errno = EIO;
  // Tells this case from an EIO of the backend; the new value is not rolled back.
  Error->ReadBackDiffers = true;
  Error->Text = "read back of " + S.Describe(Name) + " differs from what was written (" +
                std::to_string(Value.Data.size()) + " bytes of data written, " +
                std::to_string(Back.Data.size()) + " read)";
  return false;
}

// Polls with a non-blocking flock because flock itself takes no timeout. The deadline is checked
// after a failed try, so a Wait of zero still makes one attempt.
bool LockExclusive(int Fd, const std::string &Name, std::chrono::milliseconds Wait,
                   StoreError *Error) {
  const auto Deadline = std::chrono::steady_clock::now() + Wait;
  while (::flock(Fd, LOCK_EX | LOCK_NB) != 0) {
    // A signal interrupted the call, which says nothing about the lock, so try again at once.
    if (errno == EINTR)
      continue;
    if (errno != EWOULDBLOCK) {
      Error->Errno = errno;
      Error->Text = "cannot lock " + Name + ": " + std::strerror(errno);
      return false;
    }
    if (std::chrono::steady_clock::now() >= Deadline) {
      char Seconds[32];
      std::snprintf(Seconds, sizeof(Seconds), "%.1f", static_cast<double>(Wait.count()) / 1000);
      Error->Errno = EWOULDBLOCK;
      Error->Text =
          Name + " is busy: another program is changing its variables (waited " + Seconds + " s)";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

} // namespace varstore
