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

} // namespace status_text_detail

// Entry S: success (0) or warning S. The entries after the last warning:
// the error codes from 1 (checked where the column is built).
inline constexpr UINTN StatusTextCount = status_text_detail::CountTexts();

struct StatusTextColumn {
  const CHAR8 *Texts[StatusTextCount];
};
extern const StatusTextColumn StatusTexts;

// The column itself, under the name and array type the engine indexes.
inline constexpr const CHAR8 *const (&StatusTextTable)[StatusTextCount] = StatusTexts.Texts;
