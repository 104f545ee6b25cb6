// SPDX-License-Identifier: MIT
#include "devicepath/totext/NodeFit.h"

#include "devicepath/KeywordFamilies.h"

namespace {

// Index just past the zero byte of the 8-bit string at Start, or 0 when the
// string runs to End without one.
UINTN PastAsciiString(const UINT8 *Node, UINTN Start, UINTN End) {
  for (UINTN I = Start; I < End; ++I)
    if (Node[I] == 0)
      return I + 1;
  // A found zero gives at least 1, so 0 can only mean that none was found.
  return 0;
}

BOOLEAN AcpiExStringsFit(const UINT8 *Node, UINT16 Length) {
  UINTN Next = AcpiExNode::HIDSTR;
  for (int I = 0; I < 3; ++I) {
    // Each string starts just past the previous one's zero; if that is already Length, nothing is
    // read and the missing string fails the node.
    Next = PastAsciiString(Node, Next, Length);
    if (Next == 0)
      return false;
  }
  return true;
}

BOOLEAN WidePathFits(const UINT8 *Node, UINT16 Length) {
  // Only pairs in step with PathName count: bytes 41 00 00 42 hold two adjacent zeros but no
  // terminator. I + 1 keeps the second byte inside the node.
  for (UINTN I = FilePathNode::PathName; I + 1 < Length; I += 2)
    if (Node[I] == 0 && Node[I + 1] == 0)
      return true;
  return false;
}

// A shortcut text reads the fields its kind's Length covers.
BOOLEAN VendorShortcutFits(const UINT8 *Node, UINT16 Length, BOOLEAN AllowShortcuts) {
  // Without a shortcut the vendor renderer prints the GUID and just the data bytes Length covers,
  // so the caller's minimum size is the only bound needed.
  if (!AllowShortcuts || Node[0] != MESSAGING_DEVICE_PATH)
    return true;
  const VendorShortcut *Shortcut = FindVendorShortcut(Node + VendorNode::Guid);
  return Shortcut == nullptr || Length >= Shortcut->Size;
}

} // namespace

BOOLEAN NodeFitsItsKind(const NodeToTextEntry &Entry, const UINT8 *Node, UINT16 Length,
                        BOOLEAN AllowShortcuts) {
  if (Length < NodeHeaderSize)
    return false;
  const LengthRule &Rule = Entry.Length;
  if (Rule.Fit == FitExact)
    return Length == Rule.Size;
  if (Rule.Fit == FitExactOrLong)
    return Length == Rule.Size || Length == Rule.ShortSize;
  // From here Size is a minimum: the exact rules have returned, and the cases below add their own
  // conditions.
  if (Length < Rule.Size)
    return false;
  switch (Rule.Fit) {
  case FitVendor:
    return VendorShortcutFits(Node, Length, AllowShortcuts);
  case FitAcpiEx:
    return AcpiExStringsFit(Node, Length);
  case FitAcpiAdr:
    return (Length - AcpiAdrNode::ADR) % AcpiAdrNode::AdrSize == 0;
  case FitUsbWwid:
    return Length % 2 == 0;
  case FitIscsi:
    return PastAsciiString(Node, IscsiNode::iSCSITargetName, Length) != 0;
  case FitDns:
    return (Length - DnsNode::DnsServerIp) % DnsNode::EntrySize == 0;
  case FitFilePath:
    return Length % 2 == 0 && WidePathFits(Node, Length);
  case FitBbs:
    return PastAsciiString(Node, BbsNode::Description, Length) != 0;
  default:
    return true;
  }
}
