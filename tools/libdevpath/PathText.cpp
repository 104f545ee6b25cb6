// SPDX-License-Identifier: MIT
// Device paths and nodes between binary and UTF-8 text: the library's face
// of devicepath/PathToText.h and devicepath/PathFromText.h.
#include "base/ByteOrder.h"
#include "devicepath/DevicePathNodes.h"
#include "devicepath/PathFromText.h"
#include "devicepath/PathToText.h"
#include "devicepath/TextFindings.h"
#include "platform/ServiceTables.h"
#include "tools/libdevpath/ErrorReport.h"
#include "tools/libdevpath/LibraryPool.h"
#include "tools/libdevpath/Utf8Text.h"

#include <nsg/devpath.h>

namespace nsgdp {

namespace {

// Converts device paths and single nodes to UTF-8 text and back for the C entry points. Each entry
// point passes its converter and its rules to ToText or FromText, which check the arguments, run
// the converter on 16-bit text and turn its fault into a library status. The caller's outputs are
// cleared before the checks and receive a result only on success. StartCall comes first, before
// anything is allocated.
constexpr unsigned NodeToTextFlags = NSGDP_DISPLAY_ONLY | NSGDP_SHORTCUTS;
// Only whole paths take NSGDP_END_OPTIONAL: in a node call 0x4 & ~0x3 leaves 0x4, and ToText
// refuses it.
constexpr unsigned PathToTextFlags = NodeToTextFlags | NSGDP_END_OPTIONAL;
constexpr unsigned FromTextFlags = NSGDP_LENIENT;

using Render = PathToTextResult (*)(const VOID *, UINTN, BOOLEAN, BOOLEAN);

nsgdp_status ToText(Render Convert, unsigned Known, const void *Bytes, size_t Size, unsigned Flags,
                    char **Text, nsgdp_error *Error) {
  StartCall();
  if (Text != nullptr)
    *Text = nullptr;
  if (Bytes == nullptr || Text == nullptr)
    return Fail(Error, NSGDP_ERR_NULL_ARGUMENT, 0, "bytes and text pointer are required");
  if ((Flags & ~Known) != 0)
    return Fail(Error, NSGDP_ERR_BAD_FLAGS, 0, "unknown flags 0x%X", Flags & ~Known);
  PathToTextResult R =
      Convert(Bytes, Size, (Flags & NSGDP_DISPLAY_ONLY) != 0, (Flags & NSGDP_SHORTCUTS) != 0);
  // Without an end node the walker still renders the nodes it walked.
  const bool Open = R.Fault == PathToTextMissingEnd;
  // A missing end is the one fault that may pass, and only with NSGDP_END_OPTIONAL. The text is
  // then converted as usual and the call ends with a warning.
  if (R.Fault != PathToTextOk && !(Open && (Flags & NSGDP_END_OPTIONAL) != 0)) {
    gBS->FreePool(R.Text);
    return FailToText(Error, R.Fault, Open ? R.Consumed : R.FaultOffset);
  }
  char *Utf8 = nullptr;
  const nsgdp_status S = Ucs2ToUtf8(R.Text, R.Length, &Utf8, Error);
  // The 16-bit text is freed before the status is looked at, so the early return below does not
  // leak it.
  gBS->FreePool(R.Text);
  if (S != NSGDP_OK)
    return S;
  *Text = Utf8;
  if (Open)
    return SucceedWithWarning(Error, NSGDP_ERR_MISSING_END, R.Consumed, "%s at byte offset %zu",
                              PathToTextFaultText(R.Fault), static_cast<size_t>(R.Consumed));
  return Succeed(Error);
}

using Lenient = PathFromTextResult (*)(const CHAR16 *);
using Checked = PathFromTextResult (*)(const CHAR16 *, TextFindingList *);

// The first finding of a strict reading as the caller's error.
nsgdp_status StrictFinding(const TextFinding &Finding, const CHAR16 *Wide, nsgdp_error *Error) {
  // sizeof does not evaluate its operand, so Error may be null here. The buffer gets 256 units,
  // one for each byte of reason.
  CHAR16 Reason[sizeof(Error->reason)];
  UINTN Length = TextFindingReason(&Finding, Wide, Reason, sizeof(Reason) / sizeof(Reason[0]));
  char *Utf8 = nullptr;
  if (nsgdp_status S = Ucs2ToUtf8(Reason, Length, &Utf8, Error); S != NSGDP_OK)
    return S;
  // Position counts from 0 and the sentence from 1: Position 4 reads as "at character 5". Utf8
  // must live until the reason is formatted.
  nsgdp_status S = Fail(Error, NSGDP_ERR_STRICT_FINDING, Finding.Position, "%s at character %zu",
                        Utf8, static_cast<size_t>(Finding.Position) + 1);
  Release(Utf8);
  return S;
}

// Whether a whole path holds end nodes alone: a text of no node ("", or
// only separators), which the lenient reading passes over.
bool NamesNoNode(const UINT8 *Path, UINTN Size) {
  // Steps by each node's own Length, which is not checked here: the bytes must be well formed,
  // since a Length of 0 would never advance.
  for (UINTN At = 0; At + NodeHeaderSize <= Size; At += ReadUnaligned16(Path + At + 2))
    if (Path[At] != END_DEVICE_PATH_TYPE)
      return false;
  return true;
}

nsgdp_status FromText(Lenient Convert, Checked ConvertChecked, bool WholePath, const char *Text,
                      unsigned Flags, void **Bytes, size_t *Size, nsgdp_error *Error) {
  StartCall();
  if (Bytes != nullptr)
    *Bytes = nullptr;
  if (Size != nullptr)
    *Size = 0;
  if (Text == nullptr || Bytes == nullptr || Size == nullptr)
    return Fail(Error, NSGDP_ERR_NULL_ARGUMENT, 0, "text, bytes and size pointers are required");
  if ((Flags & ~FromTextFlags) != 0)
    return Fail(Error, NSGDP_ERR_BAD_FLAGS, 0, "unknown flags 0x%X", Flags & ~FromTextFlags);
  CHAR16 *Wide = nullptr;
  std::size_t Units = 0;
  if (nsgdp_status S = Utf8ToUcs2(Text, "", &Wide, &Units, Error); S != NSGDP_OK)
    return S;
  const bool Strict = (Flags & NSGDP_LENIENT) == 0;
  TextFinding First{};
  // One slot is enough, since only the first finding is reported.
  TextFindingList Findings{&First, 1, 0};
  PathFromTextResult R = Strict ? ConvertChecked(Wide, &Findings) : Convert(Wide);
  nsgdp_status S = NSGDP_OK;
  // The order decides which error wins: a conversion fault, then a finding, then a path of no
  // node. StrictFinding still reads Wide, so Wide is released only after this chain.
  if (R.Fault != PathFromTextOk)
    S = FailFromText(Error, R.Fault, R.FaultPosition);
  else if (Strict && Findings.Count != 0)
    S = StrictFinding(First, Wide, Error);
  else if (Strict && WholePath && NamesNoNode(R.Path, R.Size))
    S = Fail(Error, NSGDP_ERR_STRICT_FINDING, 0,
             "the text names no device node (the lenient reading gives %s) at character 1",
             R.Size == NodeHeaderSize ? "the end node alone" : "end nodes alone");
  Release(Wide);
  // A strict refusal can follow a conversion that worked, so R.Path may hold a buffer that has to
  // be freed here.
  if (S != NSGDP_OK) {
    if (R.Path != nullptr)
      gBS->FreePool(R.Path);
    return S;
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
  return nsgdp::ToText(DevicePathToText, nsgdp::PathToTextFlags, path, size, flags, text, error);
}

nsgdp_status nsgdp_node_to_text(const void *node, size_t size, unsigned flags, char **text,
                                nsgdp_error *error) {
  return nsgdp::ToText(DeviceNodeToText, nsgdp::NodeToTextFlags, node, size, flags, text, error);
}

nsgdp_status nsgdp_path_from_text(const char *text, unsigned flags, void **path, size_t *size,
                                  nsgdp_error *error) {
  return nsgdp::FromText(TextToDevicePath, TextToDevicePathChecked, true, text, flags, path, size,
                         error);
}

// WholePath is false, so the test for a path of end nodes alone is skipped.
nsgdp_status nsgdp_node_from_text(const char *text, unsigned flags, void **node, size_t *size,
                                  nsgdp_error *error) {
  return nsgdp::FromText(TextToDeviceNode, TextToDeviceNodeChecked, false, text, flags, node, size,
                         error);
}

// Takes both kinds of result: the texts made by Ucs2ToUtf8 and the pool buffers FromText hands
// over.
void nsgdp_free(void *pointer) {
  nsgdp::Release(pointer);
}

} // extern "C"
