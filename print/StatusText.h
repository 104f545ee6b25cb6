// SPDX-License-Identifier: MIT
// The texts that "%r" prints: the rows of the status list that have one, in
// list order.
#pragma once

#include "platform/EfiStatus.h"

namespace status_text_detail {

constexpr UINTN CountTexts() {
  UINTN Count = 0;
  for (const EfiStatusRecord &Record : EfiStatusList)
    Count += Record.Text != nullptr ? 1 : 0;
  return Count;
}

constexpr UINTN CountSuccessAndWarningTexts() {
  UINTN Count = 0;
  for (const EfiStatusRecord &Record : EfiStatusList)
    Count += Record.Text != nullptr && !EFI_ERROR(Record.Status) ? 1 : 0;
  return Count;
}

} // namespace status_text_detail

// Entry S: success (0) or warning S. The entries after the last warning:
// the error codes from 1 (checked where the column is built).
inline constexpr UINTN StatusTextCount = status_text_detail::CountTexts();

// The highest warning and the highest error code with a text: warning S is
// entry S, error code C entry C + StatusTextLastWarning.
inline constexpr UINT64 StatusTextLastWarning =
    status_text_detail::CountSuccessAndWarningTexts() - 1;
inline constexpr UINT64 StatusTextLastErrorCode = StatusTextCount - 1 - StatusTextLastWarning;

struct StatusTextColumn {
  const CHAR8 *Texts[StatusTextCount];
};
extern const StatusTextColumn StatusTexts;

// The column itself, under the name and array type the engine indexes.
inline constexpr const CHAR8 *const (&StatusTextTable)[StatusTextCount] = StatusTexts.Texts;
