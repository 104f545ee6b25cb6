// SPDX-License-Identifier: MIT
// The format cases the timed run and the instruction counts share. Each
// case makes one output three ways: the engine through FormatVariadic (or
// FormatToWideBuffer), the C library (snprintf, or swprintf on wchar_t) and
// {fmt}'s format_to_n with a runtime format string (fmt::runtime for char;
// the wchar_t overloads take theirs at run time as it is), so the format is
// parsed on every call as the engine's is. Every side writes
// into a caller's 128-character buffer and terminates its text: {fmt} does
// not, so its call stores the terminator after the text it wrote.
// CheckCase compares the three outputs once before anything is timed.
#pragma once

#include "print/FormatEngine.h"

#include <cstdio>
#include <cwchar>
#include <fmt/format.h>
#include <fmt/xchar.h>
#include <string>

namespace benchprint {

inline constexpr UINTN BufferChars = 128;

inline const UINT8 GuidBytes[16] = {0x61, 0xDF, 0xE4, 0x8B, 0xCA, 0x93, 0xD2, 0x11,
                                    0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C};

// Opaque values, so no side formats a constant.
inline volatile INT32 SignedValue = -1234567;
inline volatile UINT64 LongValue = 0x123456789ABCULL;
inline volatile UINT32 HexValue = 0xBEEF;
inline const char *volatile AsciiText = "PciRoot";
inline const char16_t *volatile WideText = u"PciRoot";
inline const wchar_t *volatile WideLibText = L"PciRoot";
inline volatile UINT32 PciDevice = 0x1F;
inline volatile UINT32 PciFunction = 0x3;

// No {fmt} side: the GUID texts, which {fmt} has no directive for.
struct NoPeer {};

template <typename CharT, typename... Args>
std::size_t FmtTo(CharT *Out, fmt::basic_string_view<CharT> Format, const Args &...args) {
  // The wide overloads take the format at run time as it is.
  const auto Result = [&] {
    if constexpr (__is_same(CharT, char))
      return fmt::format_to_n(Out, BufferChars - 1, fmt::runtime(Format), args...);
    else
      return fmt::format_to_n(Out, BufferChars - 1, Format, args...);
  }();
  *Result.out = 0;
  return Result.size;
}

inline int GuidText(char *Out) {
  const UINT8 *G = GuidBytes;
  return std::snprintf(Out, BufferChars, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                       G[0] | (G[1] << 8) | (G[2] << 16) | (static_cast<UINT32>(G[3]) << 24),
                       G[4] | (G[5] << 8), G[6] | (G[7] << 8), G[8], G[9], G[10], G[11], G[12],
                       G[13], G[14], G[15]);
}

inline int WideGuidText(wchar_t *Out) {
  const UINT8 *G = GuidBytes;
  return std::swprintf(Out, BufferChars, L"%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                       G[0] | (G[1] << 8) | (G[2] << 16) | (static_cast<UINT32>(G[3]) << 24),
                       G[4] | (G[5] << 8), G[6] | (G[7] << 8), G[8], G[9], G[10], G[11], G[12],
                       G[13], G[14], G[15]);
}

// Calls V.Ascii(Name, Engine, Libc, Fmt) and V.Wide(...) once per case, in
// table order. The engine's "x" prints upper-case digits, so the peers use
// "X"; "%a" is the C library's "%s".
template <typename Visitor>
void VisitCases(Visitor &V) {
  V.Ascii(
      "%d", [](CHAR8 *Out) { return FormatVariadic(Out, BufferChars, 0, "%d", SignedValue); },
      [](char *Out) { return std::snprintf(Out, BufferChars, "%d", SignedValue); },
      [](char *Out) { return FmtTo<char>(Out, "{}", static_cast<INT32>(SignedValue)); });
  V.Ascii(
      "%x", [](CHAR8 *Out) { return FormatVariadic(Out, BufferChars, 0, "%x", HexValue); },
      [](char *Out) { return std::snprintf(Out, BufferChars, "%X", HexValue); },
      [](char *Out) { return FmtTo<char>(Out, "{:X}", static_cast<UINT32>(HexValue)); });
  V.Ascii(
      "%lx", [](CHAR8 *Out) { return FormatVariadic(Out, BufferChars, 0, "%lx", LongValue); },
      [](char *Out) {
        return std::snprintf(Out, BufferChars, "%llX", static_cast<unsigned long long>(LongValue));
      },
      [](char *Out) { return FmtTo<char>(Out, "{:X}", static_cast<UINT64>(LongValue)); });
  V.Ascii(
      "%08X", [](CHAR8 *Out) { return FormatVariadic(Out, BufferChars, 0, "%08X", HexValue); },
      [](char *Out) { return std::snprintf(Out, BufferChars, "%08X", HexValue); },
      [](char *Out) { return FmtTo<char>(Out, "{:08X}", static_cast<UINT32>(HexValue)); });
  V.Ascii(
      "%a", [](CHAR8 *Out) { return FormatVariadic(Out, BufferChars, 0, "%a", AsciiText); },
      [](char *Out) { return std::snprintf(Out, BufferChars, "%s", AsciiText); },
      [](char *Out) { return FmtTo<char>(Out, "{}", static_cast<const char *>(AsciiText)); });
  V.Ascii(
      "%-20a|", [](CHAR8 *Out) { return FormatVariadic(Out, BufferChars, 0, "%-20a|", AsciiText); },
      [](char *Out) { return std::snprintf(Out, BufferChars, "%-20s|", AsciiText); },
      [](char *Out) { return FmtTo<char>(Out, "{:<20}|", static_cast<const char *>(AsciiText)); });
  V.Ascii(
      "Pci(0x%x,0x%x)",
      [](CHAR8 *Out) {
        return FormatVariadic(Out, BufferChars, 0, "Pci(0x%x,0x%x)", PciDevice, PciFunction);
      },
      [](char *Out) {
        return std::snprintf(Out, BufferChars, "Pci(0x%X,0x%X)", PciDevice, PciFunction);
      },
      [](char *Out) {
        return FmtTo<char>(Out, "Pci(0x{:X},0x{:X})", static_cast<UINT32>(PciDevice),
                           static_cast<UINT32>(PciFunction));
      });
  V.Ascii(
      "%g", [](CHAR8 *Out) { return FormatVariadic(Out, BufferChars, 0, "%g", GuidBytes); },
      GuidText, NoPeer{});

  V.Wide(
      "wide %d",
      [](CHAR16 *Out) { return FormatToWideBuffer(Out, 2 * BufferChars, u"%d", SignedValue); },
      [](wchar_t *Out) { return std::swprintf(Out, BufferChars, L"%d", SignedValue); },
      [](wchar_t *Out) { return FmtTo<wchar_t>(Out, L"{}", static_cast<INT32>(SignedValue)); });
  V.Wide(
      "wide %-20s|",
      [](CHAR16 *Out) { return FormatToWideBuffer(Out, 2 * BufferChars, u"%-20s|", WideText); },
      [](wchar_t *Out) { return std::swprintf(Out, BufferChars, L"%-20ls|", WideLibText); },
      [](wchar_t *Out) {
        return FmtTo<wchar_t>(Out, L"{:<20}|", static_cast<const wchar_t *>(WideLibText));
      });
  V.Wide(
      "wide Pci(0x%x,0x%x)",
      [](CHAR16 *Out) {
        return FormatToWideBuffer(Out, 2 * BufferChars, u"Pci(0x%x,0x%x)", PciDevice, PciFunction);
      },
      [](wchar_t *Out) {
        return std::swprintf(Out, BufferChars, L"Pci(0x%X,0x%X)", PciDevice, PciFunction);
      },
      [](wchar_t *Out) {
        return FmtTo<wchar_t>(Out, L"Pci(0x{:X},0x{:X})", static_cast<UINT32>(PciDevice),
                              static_cast<UINT32>(PciFunction));
      });
  // What a renderer's append costs today: a count pass, then the write
  // pass, against one call of each peer.
  V.Wide(
      "wide Pci count+write",
      [](CHAR16 *Out) {
        const UINT64 Slots[] = {PciDevice, PciFunction};
        const FormatArgList List = {Slots, 2};
        const UINTN Needed =
            FormatToBuffer(nullptr, 0, FMT_WIDE_FORMAT | FMT_WIDE_OUTPUT | FMT_MEASURE_ONLY,
                           u"Pci(0x%x,0x%x)", &List);
        return FormatToBuffer(Out, Needed + 1, FMT_WIDE_FORMAT | FMT_WIDE_OUTPUT, u"Pci(0x%x,0x%x)",
                              &List);
      },
      [](wchar_t *Out) {
        return std::swprintf(Out, BufferChars, L"Pci(0x%X,0x%X)", PciDevice, PciFunction);
      },
      [](wchar_t *Out) {
        return FmtTo<wchar_t>(Out, L"Pci(0x{:X},0x{:X})", static_cast<UINT32>(PciDevice),
                              static_cast<UINT32>(PciFunction));
      });
  V.Wide(
      "wide %g",
      [](CHAR16 *Out) { return FormatToWideBuffer(Out, 2 * BufferChars, u"%g", GuidBytes); },
      WideGuidText, NoPeer{});
}

template <typename Unit>
std::string Narrow(const Unit *Text) {
  std::string Out;
  for (; *Text != 0; ++Text)
    Out += static_cast<char>(*Text < 0x80 ? *Text : '?');
  return Out;
}

// Runs the engine and each peer once and compares their texts; prints the
// difference and returns false when one differs.
template <typename EngineUnit, typename PeerUnit, typename Engine, typename Libc, typename Fmt>
bool CheckCase(const char *Name, Engine EngineCall, Libc LibcCall, Fmt FmtCall) {
  EngineUnit Ours[BufferChars];
  PeerUnit Theirs[BufferChars];
  EngineCall(Ours);
  LibcCall(Theirs);
  bool Same = Narrow(Ours) == Narrow(Theirs);
  if (!Same)
    std::fprintf(stderr, "%s: engine \"%s\", C library \"%s\"\n", Name, Narrow(Ours).c_str(),
                 Narrow(Theirs).c_str());
  if constexpr (!__is_same(Fmt, NoPeer)) {
    FmtCall(Theirs);
    if (Narrow(Ours) != Narrow(Theirs)) {
      std::fprintf(stderr, "%s: engine \"%s\", {fmt} \"%s\"\n", Name, Narrow(Ours).c_str(),
                   Narrow(Theirs).c_str());
      Same = false;
    }
  }
  return Same;
}

// What both drivers of the cases share: each case is checked once, then each
// of its sides (engine, C library, {fmt} where it has one) is handed to
// Driver::Side<Unit>(Name, SideName, Call), which times or counts it.
template <typename Driver>
struct CaseSides {
  bool Failed = false;

  template <typename Unit, typename PeerUnit, typename Engine, typename Libc, typename Fmt>
  void Add(const char *Name, Engine E, Libc L, Fmt F) {
    Failed |= !CheckCase<Unit, PeerUnit>(Name, E, L, F);
    Driver &Self = static_cast<Driver &>(*this);
    Self.template Side<Unit>(Name, "engine", E);
    Self.template Side<PeerUnit>(Name, "libc", L);
    if constexpr (!__is_same(Fmt, NoPeer))
      Self.template Side<PeerUnit>(Name, "fmt", F);
  }
  template <typename Engine, typename Libc, typename Fmt>
  void Ascii(const char *Name, Engine E, Libc L, Fmt F) {
    Add<CHAR8, char>(Name, E, L, F);
  }
  template <typename Engine, typename Libc, typename Fmt>
  void Wide(const char *Name, Engine E, Libc L, Fmt F) {
    Add<CHAR16, wchar_t>(Name, E, L, F);
  }
};

} // namespace benchprint
