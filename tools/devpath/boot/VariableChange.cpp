// SPDX-License-Identifier: MIT
#include "tools/devpath/boot/VariableChange.h"

#include "tools/common/HexText.h"
#include "tools/devpath/boot/VariableNames.h"
#include "tools/devpath/boot/VariableText.h"
#include "tools/varstore/EfivarfsStore.h"

#include <cerrno>

namespace devpath {

namespace {

using varstore::StoreError;
using varstore::Variable;

std::string Decoded(const std::string &Name, const Variable &V) {
  return DescribeVariable(Name, V.Data);
}

// Shows the decoded old value, or the reason it was unreadable in parentheses. With neither set
// the result is "()".
std::string BeforeText(const VariableChange &C) {
  if (C.Before)
    return Decoded(C.Variable, *C.Before);
  std::string Text = "("; // in steps: "(" + a temporary trips GCC 12's -Wrestrict at -O3
  Text += C.Unreadable;
  return Text + ")";
}

// Carries out one change: After present is written, After empty means remove. Error is set only on
// failure, and the undoing is left to ApplyChanges.
bool Step(varstore::Store &Store, const VariableChange &C, std::string *Error) {
  const varstore::VariableName Name = varstore::GlobalName(C.Variable);
  StoreError E;
  bool Ok = C.After ? varstore::WriteChecked(Store, Name, *C.After, &E) : Store.Remove(Name, &E);
  if (!Ok)
    *Error = E.Text;
  return Ok;
}

// Puts one variable back as it was before the command, if it still holds
// what the command wrote; one that already is as it was (a step that failed
// before changing anything) is left alone, and so is one another program
// changed since (Error says so).
bool Undo(varstore::Store &Store, const VariableChange &C, std::ostream &Log, std::string *Error) {
  const varstore::VariableName Name = varstore::GlobalName(C.Variable);
  std::optional<Variable> Now;
  StoreError E;
  if (!varstore::ReadIfPresent(Store, Name, &Now, &E)) {
    if (E.Errno == EBADMSG && !C.Unreadable.empty())
      return true; // still the unreadable file it was
    *Error = E.Text;
    return false;
  }
  // Unreadable has to be empty here: such a change has an empty Before as well, so a missing
  // variable would pass for the old state although the unreadable file is gone.
  if (C.Unreadable.empty() && Now == C.Before)
    return true;
  // For a removal After is empty, so this passes only while the variable is still absent; one
  // created again in the meantime is kept.
  if (Now != C.After) {
    *Error = "changed by another program since, left as it is";
    return false;
  }
  if (C.Before) {
    if (!varstore::WriteChecked(Store, Name, *C.Before, &E)) {
      *Error = E.Text;
      return false;
    }
    Log << "undone: " << C.Variable << " restored to " << Decoded(C.Variable, *C.Before) << "\n";
    return true;
  }
  // Only the reason was recorded, not the bytes, so a removed unreadable file cannot be written
  // back.
  if (!C.Unreadable.empty() && !C.After) {
    *Error = "what it held before was not a variable (" + C.Unreadable + ") and is gone";
    return false;
  }
  // Before is empty and After was written, so taking the change back means removing the variable.
  if (!Store.Remove(Name, &E)) {
    *Error = E.Text;
    return false;
  }
  Log << "undone: " << C.Variable << " removed\n";
  return true;
}

} // namespace

void PrintChanges(const ChangeList &Changes, std::ostream &Out) {
  for (const auto &C : Changes) {
    std::string File = GlobalVariableFile(C.Variable);
    if (!C.After) {
      Out << "would remove " << File << "\n";
      Out << "  now:     " << BeforeText(C) << "\n";
      continue;
    }
    // The size and the hex line cover the prefixed bytes, while the decoded line is made from the
    // data alone.
    const std::vector<std::uint8_t> Bytes = varstore::PrefixedBytes(*C.After);
    // An unreadable file counts as existing, so the output says "replace" and gives the reason
    // under "was".
    const bool Exists = C.Before || !C.Unreadable.empty();
    Out << "would " << (Exists ? "replace " : "create ") << File << " (" << Bytes.size()
        << " bytes)\n";
    Out << "  hex:     " << tool::ToHex(Bytes) << "\n";
    Out << "  decoded: " << Decoded(C.Variable, *C.After) << "\n";
    if (Exists)
      Out << "  was:     " << BeforeText(C) << "\n";
  }
}

// Stops at the first step that fails; later changes are never tried. An empty list succeeds
// without touching the store.
bool ApplyChanges(varstore::Store &Store, const ChangeList &Changes, std::ostream &Log,
                  std::string *Error) {
  for (std::size_t I = 0; I < Changes.size(); ++I) {
    const VariableChange &C = Changes[I];
    const bool Existed = C.Before || !C.Unreadable.empty();
    std::string Why;
    if (Step(Store, C, &Why)) {
      if (!C.After)
        Log << "removed " << C.Variable << " (was " << BeforeText(C) << ")\n";
      else if (Existed)
        Log << "changed " << C.Variable << " to " << Decoded(C.Variable, *C.After) << " (was "
            << BeforeText(C) << ")\n";
      else
        Log << "created " << C.Variable << ": " << Decoded(C.Variable, *C.After) << "\n";
      continue;
    }
    *Error = Why;
    std::string Left;
    for (std::size_t K = I + 1; K-- > 0;) {
      std::string UndoWhy;
      // One failed undo does not end the loop; the remaining variables are still tried, and each
      // reason is added to Left.
      if (!Undo(Store, Changes[K], Log, &UndoWhy))
        Left += "; could not undo " + Changes[K].Variable + ": " + UndoWhy;
    }
    *Error += Left.empty() ? "; nothing changed (what was written is undone)" : Left;
    return false;
  }
  return true;
}

} // namespace devpath
