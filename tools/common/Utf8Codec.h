// SPDX-License-Identifier: MIT
// The one UTF-8 <-> 16-bit text codec of the host side, shared by the tools
// (through TextCodec.h) and by libnsgdevpath (which compiles this file into
// itself, hidden). It allocates nothing: callers give the output room, so
// each side keeps its own allocator.
//
// Behaviour, the same for every caller:
//  - UTF-8 in is strict: bytes that are not UTF-8, truncated sequences,
//    overlong forms (C0 93 for "S"), encoded surrogates (ED A0 80), code
//    points above U+10FFFF and U+0000 are refused, naming the byte offset
//    and the number of characters read before the fault;
//  - characters above U+FFFF are refused (variable names) unless the caller
//    asks for surrogate pairs (text stored in a variable: descriptions,
//    device path text, optional data text);
//  - 16-bit text out: a high surrogate followed by a low one is read as the
//    pair it is; a lone surrogate becomes U+FFFD, so the result is always
//    valid UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tool {

struct Utf8Fault {
  std::size_t Byte;      // offset of the sequence at fault
  std::size_t Character; // characters (code points) read before it
  const char *Reason;    // constant sentence, no location
};

enum class AboveFFFF { Refuse, Pairs };

// Text as 16-bit units in Out, which has room for Text.size() units (a
// sequence never gives more units than bytes). Returns false, with *Fault
// set, on the first fault; *Units receives the units written.
bool DecodeUtf8(std::string_view Text, AboveFFFF Above, char16_t *Out, std::size_t *Units,
                Utf8Fault *Fault);

// The well-formed sequence at Text[At] (At < Text.size()): its length, with
// the code point in *Code; 0 when the bytes there are not UTF-8 (truncated,
// overlong, a surrogate, past U+10FFFF or a stray byte).
std::size_t DecodeCodePoint(std::string_view Text, std::size_t At, std::uint32_t *Code);

// Text[0 .. Length) as UTF-8 in Out, which has room for 3 * Length bytes
// (a pair takes four bytes for two units); returns the bytes written.
std::size_t EncodeUtf8(const char16_t *Text, std::size_t Length, char *Out);

} // namespace tool
