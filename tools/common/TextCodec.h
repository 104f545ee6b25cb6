// SPDX-License-Identifier: MIT
// The UTF-8 / UCS-2 codec of the host tools with std types, on the one codec
// the tools and libnsgdevpath share (Utf8Codec.h states its behaviour).
// Firmware text (variable names, descriptions, device path texts) is UCS-2;
// what people type and read is UTF-8.
#pragma once

#include "tools/common/Utf8Codec.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tool {

// Strict UTF-8 to UCS-2. Refused, naming the byte offset: bytes that are not
// UTF-8, overlong forms (C0 93 for "S"), encoded surrogates (ED A0 80),
// truncated sequences and U+0000 (firmware strings end there). Characters
// above U+FFFF are refused (a variable name) or, with AboveFFFF::Pairs,
// become surrogate pairs (text stored in a variable).
std::optional<std::u16string> Utf8ToUcs2(std::string_view Text, std::string *Error,
                                         AboveFFFF Above = AboveFFFF::Refuse);

// UCS-2 (or UTF-16) to UTF-8. A high surrogate followed by a low one is read
// as the pair it is; a lone surrogate becomes U+FFFD, so the result is always
// valid UTF-8.
std::string Ucs2ToUtf8(const char16_t *Text, std::size_t Length);
std::string Ucs2ToUtf8(std::u16string_view Text);

// How EscapeControls writes a character it escapes.
enum class EscapeStyle {
  Terminal, // \xNN for U+0000..U+00FF and a byte that is not UTF-8, \u{202E} above
  Json,     // \u009b, \u202e: for text that is already JSON (whose controls below
            // U+0020 are escaped already, the raw ones its line ends), keeping the data
};

// Text that cannot act on a terminal: control characters (U+0000..U+001F,
// U+007F..U+009F), the bidirectional overrides, embeddings and isolates
// (U+202A..U+202E, U+2066..U+2069) and U+FEFF are escaped, so a description
// or a file name cannot move the cursor, start a line of its own or show
// its text in another order. In Terminal style a byte that is not UTF-8 is
// escaped too. Everything else is kept as it is.
std::string EscapeControls(std::string_view Utf8, EscapeStyle Style = EscapeStyle::Terminal);

} // namespace tool
