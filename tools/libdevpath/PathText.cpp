// SPDX-License-Identifier: MIT
// Device paths and nodes between binary and UTF-8 text: the library's face
// of devicepath/PathToText.h and devicepath/PathFromText.h.
#include "devicepath/PathFromText.h"
#include "devicepath/PathToText.h"
#include "devicepath/TextFindings.h"
#include "platform/ServiceTables.h"
#include "tools/libdevpath/ErrorReport.h"
#include "tools/libdevpath/LibraryPool.h"
#include "tools/libdevpath/PathCheck.h"
#include "tools/libdevpath/Utf8Text.h"

#include <nsg/devpath.h>

namespace nsgdp {

namespace {

constexpr unsigned ToTextFlags = NSGDP_DISPLAY_ONLY | NSGDP_SHORTCUTS;
constexpr unsigned FromTextFlags = NSGDP_LENIENT;

struct FromTextFaultStatus {
  PathFromTextFault Fault;
  nsgdp_status Status;
};

constexpr FromTextFaultStatus FromTextStatuses[] = {
    {PathFromTextTooLong, NSGDP_ERR_TEXT_TOO_LONG},
    {PathFromTextUnknownKeyword, NSGDP_ERR_UNKNOWN_KEYWORD},
    {PathFromTextUnbalanced, NSGDP_ERR_UNBALANCED},
    {PathFromTextTrailingText, NSGDP_ERR_TRAILING_TEXT},
    {PathFromTextParserFailed, NSGDP_ERR_PARSER_FAILED},
    {PathFromTextNotOneNode, NSGDP_ERR_NOT_ONE_NODE},
    {PathFromTextOutOfResources, NSGDP_ERR_NO_MEMORY},
    {PathFromTextEndNode, NSGDP_ERR_END_NODE},
};

nsgdp_status ToText(PathToTextResult (*Convert)(const VOID *, UINTN, BOOLEAN, BOOLEAN),
                    const void *Bytes, size_t Size, unsigned Flags, char **Text,
                    nsgdp_error *Error) {
  StartCall();
  if (Text != nullptr)
    *Text = nullptr;
  if (Bytes == nullptr || Text == nullptr)
    return Fail(Error, NSGDP_ERR_NULL_ARGUMENT, 0, "bytes and text pointer are required");
  if ((Flags & ~ToTextFlags) != 0)
    return Fail(Error, NSGDP_ERR_BAD_FLAGS, 0, "unknown flags 0x%X", Flags & ~ToTextFlags);
  PathToTextResult R =
      Convert(Bytes, Size, (Flags & NSGDP_DISPLAY_ONLY) != 0, (Flags & NSGDP_SHORTCUTS) != 0);
  if (R.Fault == PathToTextMissingEnd) {
    gBS->FreePool(R.Text);
    return Fail(Error, NSGDP_ERR_MISSING_END, R.Consumed, "%s at byte %zu",
                PathToTextFaultText(R.Fault), static_cast<size_t>(R.Consumed));
  }
  if (R.Fault != PathToTextOk)
    return Fail(Error, StatusOf(R.Fault), R.FaultOffset, "%s at byte %zu",
                PathToTextFaultText(R.Fault), static_cast<size_t>(R.FaultOffset));
  char *Utf8 = Ucs2ToUtf8(R.Text, R.Length);
  gBS->FreePool(R.Text);
  if (Utf8 == nullptr)
    return Fail(Error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
  *Text = Utf8;
  return Succeed(Error);
}

using Lenient = PathFromTextResult (*)(const CHAR16 *);
using Checked = PathFromTextResult (*)(const CHAR16 *, TextFindingList *);

// The first finding of a strict reading as the caller's error.
nsgdp_status StrictFinding(const TextFinding &Finding, const CHAR16 *Wide, nsgdp_error *Error) {
  CHAR16 Reason[sizeof(Error->reason)];
  UINTN Length = TextFindingReason(&Finding, Wide, Reason, sizeof(Reason) / sizeof(Reason[0]));
  char *Utf8 = Ucs2ToUtf8(Reason, Length);
  if (Utf8 == nullptr)
    return Fail(Error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
  nsgdp_status S = Fail(Error, NSGDP_ERR_STRICT_FINDING, Finding.Position, "%s", Utf8);
  Release(Utf8);
  return S;
}

nsgdp_status FromText(Lenient Convert, Checked ConvertChecked, const char *Text, unsigned Flags,
                      void **Bytes, size_t *Size, nsgdp_error *Error) {
  StartCall();
  if (Bytes != nullptr)
    *Bytes = nullptr;
  if (Size != nullptr)
    *Size = 0;
  if (Text == nullptr || Bytes == nullptr || Size == nullptr)
    return Fail(Error, NSGDP_ERR_NULL_ARGUMENT, 0, "text, bytes and size pointers are required");
  if ((Flags & ~FromTextFlags) != 0)
    return Fail(Error, NSGDP_ERR_BAD_FLAGS, 0, "unknown flags 0x%X", Flags & ~FromTextFlags);
  std::size_t Units = 0;
  tool::Utf8Fault Bad;
  CHAR16 *Wide = Utf8ToUcs2(Text, tool::AboveFFFF::Refuse, &Units, &Bad);
  if (Wide == nullptr) {
    if (Bad.Reason == nullptr)
      return Fail(Error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
    return Fail(Error, NSGDP_ERR_BAD_UTF8, Bad.Character, "%s at byte %zu", Bad.Reason, Bad.Byte);
  }
  TextFinding First{};
  TextFindingList Findings{&First, 1, 0};
  PathFromTextResult R =
      (Flags & NSGDP_LENIENT) != 0 ? Convert(Wide) : ConvertChecked(Wide, &Findings);
  if (R.Fault == PathFromTextOk && Findings.Count != 0) {
    gBS->FreePool(R.Path);
    nsgdp_status S = StrictFinding(First, Wide, Error);
    Release(Wide);
    return S;
  }
  Release(Wide);
  if (R.Fault != PathFromTextOk) {
    nsgdp_status Status = NSGDP_ERR_PARSER_FAILED;
    for (const FromTextFaultStatus &S : FromTextStatuses)
      if (S.Fault == R.Fault)
        Status = S.Status;
    return Fail(Error, Status, R.FaultPosition, "%s at character %zu",
                PathFromTextFaultText(R.Fault), static_cast<size_t>(R.FaultPosition));
  }
  // The pool is malloc, so the pool buffer is handed over as it is.
  *Bytes = R.Path;
  *Size = R.Size;
  return Succeed(Error);
}

} // namespace

} // namespace nsgdp

extern "C" {

nsgdp_status nsgdp_path_to_text(const void *path, size_t size, unsigned flags, char **text,
                                nsgdp_error *error) {
  return nsgdp::ToText(DevicePathToText, path, size, flags, text, error);
}

nsgdp_status nsgdp_node_to_text(const void *node, size_t size, unsigned flags, char **text,
                                nsgdp_error *error) {
  return nsgdp::ToText(DeviceNodeToText, node, size, flags, text, error);
}

nsgdp_status nsgdp_path_from_text(const char *text, unsigned flags, void **path, size_t *size,
                                  nsgdp_error *error) {
  return nsgdp::FromText(TextToDevicePath, TextToDevicePathChecked, text, flags, path, size, error);
}

nsgdp_status nsgdp_node_from_text(const char *text, unsigned flags, void **node, size_t *size,
                                  nsgdp_error *error) {
  return nsgdp::FromText(TextToDeviceNode, TextToDeviceNodeChecked, text, flags, node, size, error);
}

void nsgdp_free(void *pointer) {
  nsgdp::Release(pointer);
}

} // extern "C"
