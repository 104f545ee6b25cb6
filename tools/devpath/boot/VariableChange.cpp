// SPDX-License-Identifier: MIT
#include "tools/devpath/boot/VariableChange.h"

#include "tools/common/HexText.h"
#include "tools/devpath/boot/VariableNames.h"
#include "tools/devpath/boot/VariableText.h"

#include <cerrno>

namespace devpath {

namespace {

std::string Decoded(const std::string &Variable, const std::vector<std::uint8_t> &File) {
  if (File.size() < 4) {
    std::string Text = "("; // in steps: "(" + a temporary trips GCC 12's -Wrestrict at -O3
    Text += std::to_string(File.size());
    return Text + " bytes, shorter than the attributes)";
  }
  return DescribeVariable(Variable, std::vector<std::uint8_t>(File.begin() + 4, File.end()));
}

// Writes Bytes and reads them back: the step is done only when the file
// holds exactly what was written.
bool WriteChecked(VariableFiles &Files, const std::string &File,
                  const std::vector<std::uint8_t> &Bytes, std::string *Error) {
  FileError E;
  if (!Files.Write(File, Bytes, &E)) {
    *Error = E.Text;
    return false;
  }
  std::vector<std::uint8_t> Back;
  if (!Files.Read(File, &Back, &E)) {
    *Error = "cannot read back what was written: " + E.Text;
    return false;
  }
  if (Back != Bytes) {
    *Error = "read back of " + File + " differs from what was written (" +
             std::to_string(Bytes.size()) + " bytes written, " + std::to_string(Back.size()) +
             " read)";
    return false;
  }
  return true;
}

bool Step(VariableFiles &Files, const VariableChange &C, std::string *Error) {
  std::string File = GlobalVariableFile(C.Variable);
  if (C.After)
    return WriteChecked(Files, File, *C.After, Error);
  FileError E;
  if (Files.Remove(File, &E))
    return true;
  *Error = E.Text;
  return false;
}

// Puts one variable back as it was before the command; a variable that
// already is (a step that failed before changing anything) is left alone.
bool Undo(VariableFiles &Files, const VariableChange &C, std::ostream &Log, std::string *Error) {
  std::string File = GlobalVariableFile(C.Variable);
  std::vector<std::uint8_t> Now;
  FileError E;
  bool Exists = Files.Read(File, &Now, &E);
  if (!Exists && E.Errno != ENOENT) {
    *Error = E.Text;
    return false;
  }
  if (Exists == C.Before.has_value() && (!Exists || Now == *C.Before))
    return true;
  if (C.Before) {
    if (!WriteChecked(Files, File, *C.Before, Error))
      return false;
    Log << "undone: " << C.Variable << " restored to " << Decoded(C.Variable, *C.Before) << "\n";
    return true;
  }
  if (!Files.Remove(File, &E)) {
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
      if (C.Before)
        Out << "  now:     " << Decoded(C.Variable, *C.Before) << "\n";
      continue;
    }
    Out << "would " << (C.Before ? "replace " : "create ") << File << " (" << C.After->size()
        << " bytes)\n";
    Out << "  hex:     " << tool::ToHex(*C.After) << "\n";
    Out << "  decoded: " << Decoded(C.Variable, *C.After) << "\n";
    if (C.Before)
      Out << "  was:     " << Decoded(C.Variable, *C.Before) << "\n";
  }
}

bool ApplyChanges(VariableFiles &Files, const ChangeList &Changes, std::ostream &Log,
                  std::string *Error) {
  for (std::size_t I = 0; I < Changes.size(); ++I) {
    const VariableChange &C = Changes[I];
    std::string Why;
    if (Step(Files, C, &Why)) {
      if (!C.After)
        Log << "removed " << C.Variable
            << (C.Before ? " (was " + Decoded(C.Variable, *C.Before) + ")" : "") << "\n";
      else if (C.Before)
        Log << "changed " << C.Variable << " to " << Decoded(C.Variable, *C.After) << " (was "
            << Decoded(C.Variable, *C.Before) << ")\n";
      else
        Log << "created " << C.Variable << ": " << Decoded(C.Variable, *C.After) << "\n";
      continue;
    }
    *Error = Why;
    std::string Left;
    for (std::size_t K = I + 1; K-- > 0;) {
      std::string UndoWhy;
      if (!Undo(Files, Changes[K], Log, &UndoWhy))
        Left += "; could not undo " + Changes[K].Variable + ": " + UndoWhy;
    }
    *Error += Left.empty() ? "; nothing changed (what was written is undone)" : Left;
    return false;
  }
  return true;
}

} // namespace devpath
