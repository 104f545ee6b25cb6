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

// Text for a terminal or a listing line: control characters (U+0000..U+001F,
// U+007F..U+009F) become \xNN, so a description cannot move the cursor or
// start a line of its own. Everything else is kept as it is.
std::string EscapeControls(std::string_view Utf8);

} // namespace tool
