// UTF-8 to and from the 16-bit text of the device path library, on the
// library's allocator. (tools/devpath has its own std::string codec; the two
// are to become one once the tools share a module.)
#pragma once

#include "platform/EfiTypes.h"

#include <cstddef>

namespace nsgdp {

struct Utf8Fault {
  std::size_t Character; // code points read before the fault
  std::size_t Byte;      // byte offset of the fault
  const char *Reason;
};

// The NUL-terminated UTF-8 Text as a NUL-terminated 16-bit text, or NULL
// (Fault->Reason NULL: out of memory; else malformed text). Characters above
// U+FFFF become surrogate pairs when Pairs is set and are refused otherwise.
// *Length receives the units before the terminator.
CHAR16 *Utf8ToUcs2(const char *Text, bool Pairs, std::size_t *Length, Utf8Fault *Fault);

// Text[0 .. Length) as NUL-terminated UTF-8, or NULL when out of memory.
// Surrogate pairs are combined; an unpaired surrogate becomes U+FFFD.
char *Ucs2ToUtf8(const CHAR16 *Text, std::size_t Length);

} // namespace nsgdp
