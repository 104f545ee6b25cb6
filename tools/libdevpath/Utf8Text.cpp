// SPDX-License-Identifier: MIT
#include "tools/libdevpath/Utf8Text.h"

#include "tools/common/CheckedSize.h"
#include "tools/common/Utf8Codec.h"
#include "tools/libdevpath/ErrorReport.h"
#include "tools/libdevpath/LibraryPool.h"

#include <cstring>

namespace nsgdp {

// Converts text between UTF-8 and 16-bit units, into buffers from the library pool. Each direction
// sizes its buffer for the worst case with checked arithmetic, converts and adds the terminator.
// On success the caller owns the buffer; on failure *Out is not written.
nsgdp_status Utf8ToUcs2(const char *Text, const char *What, CHAR16 **Out, std::size_t *Length,
                        nsgdp_error *Error) {
  const std::size_t Bytes = std::strlen(Text);
  std::size_t Units, Size;
  // Decoding needs at most one unit per byte (4 bytes make 2), plus the terminator.
  if (!tool::AddSizes(Bytes, 1, &Units) || !tool::MultiplySizes(Units, sizeof(CHAR16), &Size))
    return FailTooLarge(Error, "text");
  auto *Wide = static_cast<CHAR16 *>(Allocate(Size));
  if (Wide == nullptr)
    return Fail(Error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
  tool::Utf8Fault Bad{};
  if (!tool::DecodeUtf8({Text, Bytes}, tool::AboveFFFF::Pairs, Wide, &Units, &Bad)) {
    Release(Wide);
    return Fail(Error, NSGDP_ERR_BAD_UTF8, Bad.Character, "%s%s at byte %zu", What, Bad.Reason,
                Bad.Byte);
  }
  Wide[Units] = 0;
  *Out = Wide;
  *Length = Units;
  return NSGDP_OK;
}

nsgdp_status Ucs2ToUtf8(const CHAR16 *Text, std::size_t Length, char **Out, nsgdp_error *Error) {
  std::size_t Size;
  // A unit takes at most 3 bytes, and a surrogate pair 4 for its two: Length 5 gives 5 * 3 + 1 =
  // 16.
  if (!tool::MultiplySizes(Length, 3, &Size) || !tool::AddSizes(Size, 1, &Size))
    return FailTooLarge(Error, "text");
  auto *Utf8 = static_cast<char *>(Allocate(Size));
  if (Utf8 == nullptr)
    return Fail(Error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
  Utf8[tool::EncodeUtf8(Text, Length, Utf8)] = '\0';
  *Out = Utf8;
  return NSGDP_OK;
}

} // namespace nsgdp
