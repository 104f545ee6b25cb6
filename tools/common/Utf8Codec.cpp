// SPDX-License-Identifier: MIT
#include "tools/common/Utf8Codec.h"

namespace tool {

namespace {

// Converts between UTF-8 and 16-bit text in buffers that the callers supply. DecodeUtf8 walks the
// bytes, takes one sequence at a time from DecodeCodePoint and writes one or two units for it,
// stopping at the first fault. EncodeUtf8 goes the other way and has no failure result. Both treat
// D800 to DFFF apart: decoding refuses it, encoding joins a pair or writes U+FFFD.
bool IsSurrogate(std::uint32_t C) {
  return C >= 0xD800 && C <= 0xDFFF;
}

} // namespace

// The lead byte fixes the length and the smallest value the sequence may
// carry, which is what rules out overlong forms.
std::size_t DecodeCodePoint(std::string_view Text, std::size_t At, std::uint32_t *Code) {
  const auto Lead = static_cast<unsigned char>(Text[At]);
  if (Lead < 0x80) {
    *Code = Lead;
    return 1;
  }
  struct Form {
    unsigned char Mask, Pattern;
    std::size_t Length;
    std::uint32_t Smallest;
  };
  static constexpr Form Forms[] = {
      {0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};
  for (const Form &F : Forms) {
    if ((Lead & F.Mask) != F.Pattern)
      continue;
    // At is below Text.size(), so the subtraction cannot wrap; the test also keeps the reads at At
    // + K inside Text.
    if (Text.size() - At < F.Length)
      return 0;
    std::uint32_t Value = Lead & static_cast<unsigned char>(~F.Mask);
    for (std::size_t K = 1; K < F.Length; ++K) {
      const auto Next = static_cast<unsigned char>(Text[At + K]);
      if ((Next & 0xC0) != 0x80)
        return 0;
      Value = (Value << 6) | (Next & 0x3F);
    }
    // C1 81 gives 0x41, below the two-byte minimum of 0x80, so it is refused as overlong; F4 90 80
    // 80 gives 0x110000, past the last code point.
    if (Value < F.Smallest || Value > 0x10FFFF || IsSurrogate(Value))
      return 0;
    *Code = Value;
    return F.Length;
  }
  // Reached for a lead byte of 80..BF (a stray continuation) or F8..FF, which match no form.
  return 0;
}

bool DecodeUtf8(std::string_view Text, AboveFFFF Above, char16_t *Out, std::size_t *Units,
                Utf8Fault *Fault) {
  std::size_t N = 0, Characters = 0;
  auto Refuse = [&](std::size_t At, const char *Reason) {
    *Units = N;
    *Fault = {At, Characters, Reason};
    return false;
  };
  for (std::size_t At = 0; At < Text.size(); ++Characters) {
    std::uint32_t Code = 0;
    const std::size_t Length = DecodeCodePoint(Text, At, &Code);
    if (Length == 0)
      return Refuse(At, "not UTF-8 (or an overlong or surrogate form)");
    if (Code == 0)
      return Refuse(At, "NUL character");
    if (Code > 0xFFFF) {
      if (Above == AboveFFFF::Refuse)
        return Refuse(At, "character outside the basic multilingual plane");
      // U+1F600 gives V = 0xF600, hence the units D83D and DE00.
      const std::uint32_t V = Code - 0x10000;
      Out[N++] = static_cast<char16_t>(0xD800 + (V >> 10));
      Out[N++] = static_cast<char16_t>(0xDC00 + (V & 0x3FF));
    } else {
      Out[N++] = static_cast<char16_t>(Code);
    }
    At += Length;
  }
  *Units = N;
  return true;
}

std::size_t EncodeUtf8(const char16_t *Text, std::size_t Length, char *Out) {
  std::size_t N = 0;
  auto Put = [&](std::uint32_t Byte) { Out[N++] = static_cast<char>(Byte); };
  for (std::size_t I = 0; I < Length; ++I) {
    std::uint32_t C = Text[I];
    if (IsSurrogate(C)) {
      const bool Paired =
          C <= 0xDBFF && I + 1 < Length && Text[I + 1] >= 0xDC00 && Text[I + 1] <= 0xDFFF;
      if (Paired) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The low unit is skipped next,
        // or it would come out again as a lone surrogate.
        C = 0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00u);
        ++I;
      } else {
        C = 0xFFFD;
      }
    }
    if (C < 0x80) {
      Put(C);
    } else if (C < 0x800) {
      Put(0xC0 | (C >> 6));
      Put(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
      Put(0xE0 | (C >> 12));
      Put(0x80 | ((C >> 6) & 0x3F));
      Put(0x80 | (C & 0x3F));
    } else {
      Put(0xF0 | (C >> 18));
      Put(0x80 | ((C >> 12) & 0x3F));
      Put(0x80 | ((C >> 6) & 0x3F));
      Put(0x80 | (C & 0x3F));
    }
  }
  return N;
}

} // namespace tool
