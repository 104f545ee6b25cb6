#include "tools/libdevpath/Utf8Text.h"

#include "tools/libdevpath/LibraryPool.h"

#include <cstring>

namespace nsgdp {

namespace {

bool IsContinuation(unsigned char C) {
  return (C & 0xC0) == 0x80;
}

// Lead byte: sequence length and the smallest code point that length may
// encode (shorter encodings are overlong).
struct Lead {
  unsigned char Mask, Value;
  int Length;
  char32_t Minimum;
};

constexpr Lead Leads[] = {
    {0x80, 0x00, 1, 0},
    {0xE0, 0xC0, 2, 0x80},
    {0xF0, 0xE0, 3, 0x800},
    {0xF8, 0xF0, 4, 0x10000},
};

} // namespace

CHAR16 *Utf8ToUcs2(const char *Text, bool Pairs, std::size_t *Length, Utf8Fault *Fault) {
  const auto *In = reinterpret_cast<const unsigned char *>(Text);
  const std::size_t Bytes = std::strlen(Text);
  // At most one unit per byte (a 4-byte sequence gives two units).
  auto *Out = static_cast<CHAR16 *>(Allocate((Bytes + 1) * sizeof(CHAR16)));
  *Fault = {0, 0, nullptr};
  if (Out == nullptr)
    return nullptr;
  std::size_t At = 0, Units = 0, Characters = 0;
  auto Refuse = [&](const char *Reason) -> CHAR16 * {
    Release(Out);
    *Fault = {Characters, At, Reason};
    return nullptr;
  };
  while (At < Bytes) {
    const Lead *L = nullptr;
    for (const Lead &Candidate : Leads)
      if ((In[At] & Candidate.Mask) == Candidate.Value)
        L = &Candidate;
    if (L == nullptr)
      return Refuse("not a UTF-8 lead byte");
    char32_t Code = In[At] & static_cast<unsigned char>(~L->Mask);
    for (int I = 1; I < L->Length; ++I) {
      if (At + I >= Bytes || !IsContinuation(In[At + I]))
        return Refuse("UTF-8 sequence cut short");
      Code = (Code << 6) | (In[At + I] & 0x3F);
    }
    if (Code < L->Minimum)
      return Refuse("overlong UTF-8 sequence");
    if (Code >= 0xD800 && Code <= 0xDFFF)
      return Refuse("UTF-8 encoding of a surrogate");
    if (Code > 0x10FFFF)
      return Refuse("code point above U+10FFFF");
    if (Code > 0xFFFF) {
      if (!Pairs)
        return Refuse("character above U+FFFF");
      Code -= 0x10000;
      Out[Units++] = static_cast<CHAR16>(0xD800 + (Code >> 10));
      Out[Units++] = static_cast<CHAR16>(0xDC00 + (Code & 0x3FF));
    } else {
      Out[Units++] = static_cast<CHAR16>(Code);
    }
    At += L->Length;
    ++Characters;
  }
  Out[Units] = 0;
  *Length = Units;
  return Out;
}

char *Ucs2ToUtf8(const CHAR16 *Text, std::size_t Length) {
  // Three bytes a unit covers every case: a pair takes four bytes for two.
  auto *Out = static_cast<unsigned char *>(Allocate(Length * 3 + 1));
  if (Out == nullptr)
    return nullptr;
  std::size_t N = 0;
  for (std::size_t I = 0; I < Length; ++I) {
    char32_t Code = Text[I];
    if (Code >= 0xD800 && Code <= 0xDBFF && I + 1 < Length && Text[I + 1] >= 0xDC00 &&
        Text[I + 1] <= 0xDFFF) {
      Code = 0x10000 + ((Code - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
      ++I;
    } else if (Code >= 0xD800 && Code <= 0xDFFF) {
      Code = 0xFFFD;
    }
    if (Code < 0x80) {
      Out[N++] = static_cast<unsigned char>(Code);
    } else if (Code < 0x800) {
      Out[N++] = static_cast<unsigned char>(0xC0 | (Code >> 6));
      Out[N++] = static_cast<unsigned char>(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
      Out[N++] = static_cast<unsigned char>(0xE0 | (Code >> 12));
      Out[N++] = static_cast<unsigned char>(0x80 | ((Code >> 6) & 0x3F));
      Out[N++] = static_cast<unsigned char>(0x80 | (Code & 0x3F));
    } else {
      Out[N++] = static_cast<unsigned char>(0xF0 | (Code >> 18));
      Out[N++] = static_cast<unsigned char>(0x80 | ((Code >> 12) & 0x3F));
      Out[N++] = static_cast<unsigned char>(0x80 | ((Code >> 6) & 0x3F));
      Out[N++] = static_cast<unsigned char>(0x80 | (Code & 0x3F));
    }
  }
  Out[N] = 0;
  return reinterpret_cast<char *>(Out);
}

} // namespace nsgdp
