// SPDX-License-Identifier: MIT
// UTF-8 to and from the 16-bit text of the device path library, on the
// library's allocator: tools/common/Utf8Codec.h (the codec the tools use
// too, with its behaviour) with buffers from LibraryPool.h.
#pragma once

#include "platform/EfiTypes.h"
#include "tools/common/Utf8Codec.h"

#include <cstddef>

namespace nsgdp {

// The NUL-terminated UTF-8 Text as a NUL-terminated 16-bit text, or NULL
// (Fault->Reason NULL: out of memory; else malformed text). Characters above
// U+FFFF become surrogate pairs when Above is Pairs and are refused
// otherwise. *Length receives the units before the terminator.
CHAR16 *Utf8ToUcs2(const char *Text, tool::AboveFFFF Above, std::size_t *Length,
                   tool::Utf8Fault *Fault);

// Text[0 .. Length) as NUL-terminated UTF-8, or NULL when out of memory.
char *Ucs2ToUtf8(const CHAR16 *Text, std::size_t Length);

} // namespace nsgdp
