#include "tools/common/TextCodec.h"

#include <cstdint>
#include <cstdio>

namespace tool {

namespace {

void AppendUtf8(std::string &Out, std::uint32_t C) {
  if (C < 0x80) {
    Out += static_cast<char>(C);
  } else if (C < 0x800) {
    Out += static_cast<char>(0xC0 | (C >> 6));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    Out += static_cast<char>(0xE0 | (C >> 12));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (C >> 18));
    Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  }
}

bool IsSurrogate(std::uint32_t C) {
  return C >= 0xD800 && C <= 0xDFFF;
}

// One well-formed sequence at Text[At]: its code point and length, or
// nothing. The lead byte fixes the length and the smallest value it may
// carry, which is what rules out overlong forms.
struct Decoded {
  std::uint32_t Code;
  std::size_t Length;
};

std::optional<Decoded> DecodeOne(std::string_view Text, std::size_t At) {
  const auto Lead = static_cast<unsigned char>(Text[At]);
  if (Lead < 0x80)
    return Decoded{Lead, 1};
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
    if (Text.size() - At < F.Length)
      return std::nullopt;
    std::uint32_t Code = Lead & static_cast<unsigned char>(~F.Mask);
    for (std::size_t K = 1; K < F.Length; ++K) {
      const auto Next = static_cast<unsigned char>(Text[At + K]);
      if ((Next & 0xC0) != 0x80)
        return std::nullopt;
      Code = (Code << 6) | (Next & 0x3F);
    }
    if (Code < F.Smallest || Code > 0x10FFFF || IsSurrogate(Code))
      return std::nullopt;
    return Decoded{Code, F.Length};
  }
  return std::nullopt;
}

} // namespace

std::optional<std::u16string> Utf8ToUcs2(std::string_view Text, std::string *Error) {
  std::u16string Out;
  Out.reserve(Text.size());
  for (std::size_t At = 0; At < Text.size();) {
    const std::optional<Decoded> D = DecodeOne(Text, At);
    if (!D) {
      *Error = "not UTF-8 (or an overlong or surrogate form) at byte " + std::to_string(At);
      return std::nullopt;
    }
    if (D->Code > 0xFFFF) {
      *Error = "character outside the basic multilingual plane at byte " + std::to_string(At);
      return std::nullopt;
    }
    if (D->Code == 0) {
      *Error = "NUL character at byte " + std::to_string(At);
      return std::nullopt;
    }
    Out += static_cast<char16_t>(D->Code);
    At += D->Length;
  }
  return Out;
}

std::string Ucs2ToUtf8(const char16_t *Text, std::size_t Length) {
  std::string Out;
  Out.reserve(Length);
  for (std::size_t I = 0; I < Length; ++I) {
    std::uint32_t C = Text[I];
    if (IsSurrogate(C)) {
      const bool Paired =
          C <= 0xDBFF && I + 1 < Length && Text[I + 1] >= 0xDC00 && Text[I + 1] <= 0xDFFF;
      if (Paired) {
        C = 0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00u);
        ++I;
      } else {
        C = 0xFFFD;
      }
    }
    AppendUtf8(Out, C);
  }
  return Out;
}

std::string Ucs2ToUtf8(std::u16string_view Text) {
  return Ucs2ToUtf8(Text.data(), Text.size());
}

std::string EscapeControls(std::string_view Utf8) {
  std::string Out;
  Out.reserve(Utf8.size());
  for (std::size_t At = 0; At < Utf8.size(); ++At) {
    const auto B = static_cast<unsigned char>(Utf8[At]);
    // U+0080..U+009F are C2 80..C2 9F in UTF-8.
    const bool C1 = B == 0xC2 && At + 1 < Utf8.size() &&
                    static_cast<unsigned char>(Utf8[At + 1]) < 0xA0 &&
                    static_cast<unsigned char>(Utf8[At + 1]) >= 0x80;
    if (B < 0x20 || B == 0x7F || C1) {
      const unsigned Code = C1 ? static_cast<unsigned char>(Utf8[++At]) : B;
      char Text[8];
      std::snprintf(Text, sizeof(Text), "\\x%02X", Code);
      Out += Text;
    } else {
      Out += static_cast<char>(B);
    }
  }
  return Out;
}

} // namespace tool
