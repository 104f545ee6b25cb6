/*
 * Converts between UTF-8 and 16-bit text and between bytes and hex digits, without keeping any
 * state between calls. The two directions of the text conversion are not symmetric: going to UTF-8
 * accepts everything, joins surrogate pairs and replaces broken ones, while coming from UTF-8
 * refuses whatever does not fit in one 16-bit unit. The parsers return nothing and set the error
 * text at the first fault, so no partial result gets out.
 */
#include "tools/devpath/TextCodec.h"

namespace devpath {

namespace {

// Writes one to three bytes, so C must be below 0x10000; ToUtf8 writes pairs itself. U+00E9 takes
// the middle branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void AppendCodePoint(std::string &Out, std::uint32_t C) {
  if (C < 0x80) {
    Out += static_cast<char>(C);
  } else if (C < 0x800) {
    Out += static_cast<char>(0xC0 | (C >> 6));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else {
    Out += static_cast<char>(0xE0 | (C >> 12));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  }
}

} // namespace

std::string ToUtf8(const char16_t *Text, std::size_t Length) {
  std::string Out;
  Out.reserve(Length);
  for (std::size_t I = 0; I < Length; ++I) {
    std::uint32_t C = Text[I];
    if (C >= 0xD800 && C <= 0xDFFF) {
      // A valid surrogate pair is one character; anything else is replaced.
      if (C <= 0xDBFF && I + 1 < Length && Text[I + 1] >= 0xDC00 && Text[I + 1] <= 0xDFFF) {
        // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
        // written below as F0 9F 98 80.
        std::uint32_t Full = 0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
        Out += static_cast<char>(0xF0 | (Full >> 18));
        Out += static_cast<char>(0x80 | ((Full >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((Full >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Full & 0x3F));
        // Steps over the low half, which would otherwise be met again as an unpaired surrogate.
        ++I;
        continue;
      }
      C = 0xFFFD;
    }
    AppendCodePoint(Out, C);
  }
  return Out;
}

std::string ToUtf8(const std::u16string &Text) {
  return ToUtf8(Text.data(), Text.size());
}

std::optional<std::u16string> FromUtf8(const std::string &Text, std::string *Error) {
  std::u16string Out;
  Out.reserve(Text.size());
  for (std::size_t I = 0; I < Text.size();) {
    auto B = static_cast<unsigned char>(Text[I]);
    // The lead byte tells how many bytes follow. A stray continuation byte also lands on 3 here,
    // but the next test refuses it.
    std::size_t Extra = B < 0x80 ? 0 : (B & 0xE0) == 0xC0 ? 1 : (B & 0xF0) == 0xE0 ? 2 : 3;
    bool Truncated = Extra > 0 && I + Extra >= Text.size();
    // C0 and C1 could only begin overlong forms of ASCII, so valid two-byte leads start at C2.
    // Bytes from F0 on are refused too, F0 to F4 with their own message because they begin real
    // characters beyond the basic plane.
    if ((B >= 0x80 && B < 0xC2) || B >= 0xF0 || Truncated) {
      if (B >= 0xF0 && B <= 0xF4)
        *Error = "character outside the basic multilingual plane at byte " + std::to_string(I);
      else
        *Error = "malformed UTF-8 at byte " + std::to_string(I);
      return std::nullopt;
    }
    std::uint32_t C = Extra == 0 ? B : Extra == 1 ? (B & 0x1F) : (B & 0x0F);
    for (std::size_t K = 1; K <= Extra; ++K) {
      auto N = static_cast<unsigned char>(Text[I + K]);
      if ((N & 0xC0) != 0x80) {
        *Error = "malformed UTF-8 at byte " + std::to_string(I);
        return std::nullopt;
      }
      C = (C << 6) | (N & 0x3F);
    }
    // Refuses three-byte forms of values that fit in two, such as E0 80 80, and encoded
    // surrogates. Two-byte forms need no such test, since a lead of C2 or more gives at least
    // 0x80.
    if ((Extra == 2 && C < 0x800) || (C >= 0xD800 && C <= 0xDFFF)) {
      *Error = "malformed UTF-8 at byte " + std::to_string(I);
      return std::nullopt;
    }
    Out += static_cast<char16_t>(C);
    I += Extra + 1;
  }
  return Out;
}

std::optional<std::vector<std::uint8_t>> ParseHex(const std::string &Text, std::string *Error) {
  std::vector<std::uint8_t> Bytes;
  // The first digit of a pair, or -1 when none is waiting. It outlives white space, so "4 A" is
  // read as one byte.
  int High = -1;
  for (std::size_t I = 0; I < Text.size(); ++I) {
    char C = Text[I];
    if (C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\f' || C == '\v')
      continue;
    int V = C >= '0' && C <= '9'   ? C - '0'
            : C >= 'a' && C <= 'f' ? C - 'a' + 10
            : C >= 'A' && C <= 'F' ? C - 'A' + 10
                                   : -1;
    if (V < 0) {
      *Error = "not a hex digit at character " + std::to_string(I + 1);
      return std::nullopt;
    }
    if (High < 0) {
      High = V;
    } else {
      // "4A" arrives as High 4 and V 10, which makes 4 * 16 + 10 = 74.
      Bytes.push_back(static_cast<std::uint8_t>(High * 16 + V));
      High = -1;
    }
  }
  // A digit still waiting at the end has no partner; it is refused rather than taken as a half
  // byte.
  if (High >= 0) {
    *Error = "odd number of hex digits";
    return std::nullopt;
  }
  return Bytes;
}

// Upper case and without separators, two digits for each byte, high half first; ParseHex reads the
// result back to the same bytes.
std::string ToHex(const std::uint8_t *Bytes, std::size_t Count) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string Out;
  Out.reserve(Count * 2);
  for (std::size_t I = 0; I < Count; ++I) {
    Out += Digits[Bytes[I] >> 4];
    Out += Digits[Bytes[I] & 15];
  }
  return Out;
}

} // namespace devpath
