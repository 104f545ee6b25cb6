// SPDX-License-Identifier: MIT
// Test text held in a heap block of exactly its length plus the terminator, so
// AddressSanitizer reports any read past the terminator.
#pragma once

#include "platform/EfiTypes.h"

#include <cstddef>
#include <memory>
#include <string_view>

class ExactText {
public:
  explicit ExactText(std::u16string_view Text)
      : Units(new CHAR16[Text.size() + 1]), Length(Text.size()) {
    for (std::size_t I = 0; I < Text.size(); ++I)
      Units[I] = Text[I];
    Units[Text.size()] = 0;
  }
  // Count characters of Fill, the final one replaced by Last.
  ExactText(std::size_t Count, CHAR16 Fill, CHAR16 Last)
      : Units(new CHAR16[Count + 1]), Length(Count) {
    for (std::size_t I = 0; I < Count; ++I)
      Units[I] = Fill;
    if (Count != 0)
      Units[Count - 1] = Last;
    Units[Count] = 0;
  }

  const CHAR16 *Get() const { return Units.get(); }
  CHAR16 *At(std::size_t Index) const { return Units.get() + Index; }
  std::size_t Size() const { return Length; }

private:
  std::unique_ptr<CHAR16[]> Units;
  std::size_t Length;
};
