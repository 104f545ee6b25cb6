// SPDX-License-Identifier: MIT
// UTF-8 to and from the 16-bit text of the device path library, on the
// library's allocator: tools/common/Utf8Codec.h (the codec the tools use
// too, with its behaviour) with buffers from LibraryPool.h. Characters above
// U+FFFF become surrogate pairs, in every text the library stores.
#pragma once

#include "platform/EfiTypes.h"

#include <nsg/devpath.h>

#include <cstddef>

namespace nsgdp {

// The NUL-terminated UTF-8 Text as a NUL-terminated 16-bit text in *Out
// (*Length units before the terminator). Malformed text is
// NSGDP_ERR_BAD_UTF8, its reason led by What (such as "description: ").
nsgdp_status Utf8ToUcs2(const char *Text, const char *What, CHAR16 **Out, std::size_t *Length,
                        nsgdp_error *Error);

// Text[0 .. Length) as NUL-terminated UTF-8 in *Out.
nsgdp_status Ucs2ToUtf8(const CHAR16 *Text, std::size_t Length, char **Out, nsgdp_error *Error);

} // namespace nsgdp
