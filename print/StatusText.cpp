// SPDX-License-Identifier: MIT
// The "%r" texts, taken from the status list when the image is compiled.
#include "print/StatusText.h"

namespace {

constexpr StatusTextColumn TextColumn() {
  StatusTextColumn Column{};
  UINTN Entry = 0;
  for (const EfiStatusRecord &Record : EfiStatusList)
    if (Record.Text != nullptr)
      Column.Texts[Entry++] = Record.Text;
  return Column;
}

// The engine finds success and warning S at entry S and error code C at
// entry C + (last warning), so the rows with a text must be the values 0, 1,
// 2, ... followed by the error codes 1, 2, 3, ..., each run without a gap.
constexpr bool TextsIndexedByValue() {
  UINTN Entry = 0;
  UINTN Warnings = 0;
  for (const EfiStatusRecord &Record : EfiStatusList) {
    if (Record.Text == nullptr)
      continue;
    if (EFI_ERROR(Record.Status) ? Record.Status != EfiErrorCode(Entry - Warnings + 1)
                                 : Warnings != Entry || Record.Status != Entry)
      return false;
    if (!EFI_ERROR(Record.Status))
      ++Warnings;
    ++Entry;
  }
  return true;
}
static_assert(TextsIndexedByValue(), "the %r texts are success, the warnings, then the errors");

} // namespace

constinit const StatusTextColumn StatusTexts = TextColumn();
