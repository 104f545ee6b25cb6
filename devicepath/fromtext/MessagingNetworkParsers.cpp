// SPDX-License-Identifier: MIT
// Messaging keywords (Type 0x03) for networks: MAC addresses, IPv4 and IPv6
// endpoints, iSCSI targets, DNS server lists and URIs; VLANs parse by their
// layout.
#include "base/AddressText.h"
#include "base/Memory.h"
#include "base/NumericText.h"
#include "base/Pool.h"
#include "devicepath/KeywordFamilies.h"
#include "devicepath/fromtext/NodeParsers.h"
#include "platform/ServiceTables.h"

namespace {

// The longest URI a node can hold: 65535 bytes less the header.
constexpr UINTN MaxUriLength = 0xFFFF - UriNode::MinSize;

// The words by their names in the word families (KeywordFamilies.h): only
// Static sets StaticIpAddress; an IPv6 origin past the words is stateful
// auto-configuration; a digest other than CRC32C is none, an authentication
// other than None or CHAP_UNI bidirectional CHAP, a protocol other than TCP
// the reserved value.

// Parameters in the list, as NextParam would hand them out: one more than
// the commas, a trailing comma adding none; empty ones between commas
// count. Counted in place: no copy for NextParam to write into.
UINTN CountParams(const CHAR16 *Text) {
  if (*Text == 0)
    return 0;
  UINTN Commas = 0;
  const CHAR16 *Scan = Text;
  for (; *Scan != 0; ++Scan)
    Commas += *Scan == u',';
  return Commas + (Scan[-1] == u',' ? 0 : 1);
}

// The address family of a whole DNS list: the first "." or ":" anywhere in
// the text decides, and IPv4 when there is neither.
BOOLEAN IsIpv6List(const CHAR16 *Text) {
  for (; *Text != 0; ++Text) {
    if (*Text == u'.')
      return 0;
    if (*Text == u':')
      return 1;
  }
  return 0;
}

} // namespace

UINTN TextToIpProtocol(const CHAR16 *Text) {
  for (const IpProtocolWord &Entry : IpProtocolWords)
    if (ParamEquals(Text, Entry.Word))
      return Entry.Protocol;
  return TextToUintn(Text);
}

namespace {

// The protocol of an IPv4 or IPv6 text for its Protocol field.
UINT16 IpProtocolFor(const CHAR16 *Text, Field<UINT16> Protocol) {
  const UINTN Value = TextToIpProtocol(Text);
  CheckNumberRange(Text, Value, Protocol.Range());
  return static_cast<UINT16>(Value);
}

// Gateway and mask (IPv4), prefix length and gateway (IPv6) are read as a
// pair or not at all: one given without the other is not read.
bool PairGiven(const CHAR16 *First, const CHAR16 *Second) {
  if (*First != 0 && *Second != 0)
    return true;
  NoteUnreadParam(First);
  NoteUnreadParam(Second);
  return false;
}

} // namespace

VOID FillMAC(UINT8 *Bytes, CHAR16 *const *Params) {
  const CHAR16 *AddressText = Params[0];
  const CHAR16 *IfTypeText = Params[1];
  const UINT8 IfType = NumberFor(IfTypeText, MacAddrNode::IfType);
  Bytes[MacAddrNode::IfType] = IfType;
  StoreHexText(Bytes + MacAddrNode::MacAddress, AddressText, MacAddrNode::AddressSize(IfType),
               TextFindingNotMacAddress);
}

VOID FillIPv4(UINT8 *Bytes, CHAR16 *const *Params) {
  StoreIpv4Text(Bytes + Ipv4Node::RemoteIpAddress, Params[Ipv4RemoteText]);
  StoreIpv4Text(Bytes + Ipv4Node::LocalIpAddress, Params[Ipv4LocalText]);
  WriteUnaligned16(Bytes + Ipv4Node::Protocol,
                   IpProtocolFor(Params[Ipv4ProtocolText], Ipv4Node::Protocol));
  Bytes[Ipv4Node::StaticIpAddress] =
      ParamWord(Params[Ipv4TypeText], Ipv4TypeWords) == Ipv4Static ? 1 : 0;
  if (PairGiven(Params[Ipv4GatewayText], Params[Ipv4MaskText])) {
    StoreIpv4Text(Bytes + Ipv4Node::GatewayIpAddress, Params[Ipv4GatewayText]);
    StoreIpv4Text(Bytes + Ipv4Node::SubnetMask, Params[Ipv4MaskText]);
  }
}

VOID FillIPv6(UINT8 *Bytes, CHAR16 *const *Params) {
  StoreIpv6Text(Bytes + Ipv6Node::RemoteIpAddress, Params[Ipv6RemoteText]);
  StoreIpv6Text(Bytes + Ipv6Node::LocalIpAddress, Params[Ipv6LocalText]);
  WriteUnaligned16(Bytes + Ipv6Node::Protocol,
                   IpProtocolFor(Params[Ipv6ProtocolText], Ipv6Node::Protocol));
  const UINTN Origin = ParamWord(Params[Ipv6OriginText], Ipv6OriginWords);
  Bytes[Ipv6Node::IpAddressOrigin] = Origin < Ipv6StatefulOrigin
                                         ? static_cast<UINT8>(Origin)
                                         : static_cast<UINT8>(Ipv6StatefulOrigin);
  // The text gives the prefix length before the gateway; both or neither.
  if (PairGiven(Params[Ipv6PrefixText], Params[Ipv6GatewayText])) {
    Bytes[Ipv6Node::PrefixLength] = NumberFor(Params[Ipv6PrefixText], Ipv6Node::PrefixLength);
    StoreIpv6Text(Bytes + Ipv6Node::GatewayIpAddress, Params[Ipv6GatewayText]);
  }
}

UINT16 SizeISCSI(CHAR16 *const *Params) {
  // The name and its zero byte follow the fixed fields.
  return VariableNodeLength(IscsiNode::MinSize, ParamLength(Params[IscsiNameText]));
}

VOID FillISCSI(UINT8 *Bytes, CHAR16 *const *Params) {
  const CHAR16 *NameText = Params[IscsiNameText];
  StoreNarrowText(Bytes + IscsiNode::iSCSITargetName, NameText, ParamLength(NameText));
  WriteUnaligned16(Bytes + IscsiNode::TargetPortalGroupTag,
                   NumberFor(Params[IscsiTagText], IscsiNode::TargetPortalGroupTag));
  UINT64 Lun = 0;
  TextToUint64(Params[IscsiLunText], &Lun);
  WriteBigEndian64(Bytes + IscsiNode::Lun, Lun);

  UINT16 Options = 0;
  if (ParamWord(Params[IscsiHeaderDigestText], IscsiDigestWords) == IscsiCrc32c)
    Options |= IscsiNode::HeaderDigestCrc32c;
  if (ParamWord(Params[IscsiDataDigestText], IscsiDigestWords) == IscsiCrc32c)
    Options |= IscsiNode::DataDigestCrc32c;
  const UINTN Authentication = ParamWord(Params[IscsiAuthenticationText], IscsiAuthenticationWords);
  if (Authentication == IscsiNoAuthentication)
    Options |= IscsiNode::AuthenticationNone;
  else if (Authentication == IscsiChapUni)
    Options |= IscsiNode::AuthenticationChapUni;
  WriteUnaligned16(Bytes + IscsiNode::LoginOption, Options);

  // TCP is 0 and the default; every other text is the reserved value 1.
  const CHAR16 *ProtocolText = Params[IscsiProtocolText];
  const BOOLEAN Tcp = *ProtocolText == 0 || ParamWord(ProtocolText, IscsiProtocolWords) == IscsiTcp;
  WriteUnaligned16(Bytes + IscsiNode::NetworkProtocol, Tcp ? 0 : 1);
}

EFI_DEVICE_PATH_PROTOCOL *ParseDns(CHAR16 *Text) {
  const UINTN Count = CountParams(Text);
  if (Count == 0)
    return nullptr;
  EFI_DEVICE_PATH_PROTOCOL *Node =
      CreateNode(MESSAGING_DEVICE_PATH, MSG_DNS_DP,
                 VariableNodeLength(DnsNode::MinSize, Count * DnsNode::EntrySize));
  if (Node == nullptr)
    return nullptr;
  UINT8 *Bytes = NodeBytes(Node);
  // Every address is read in the one family the whole text decides.
  const BOOLEAN Ipv6 = IsIpv6List(Text);
  Bytes[DnsNode::IsIPv6] = Ipv6;
  CHAR16 *Cursor = Text;
  for (UINTN Index = 0; Index < Count; ++Index) {
    UINT8 *Slot = Bytes + DnsNode::DnsServerIp + Index * DnsNode::EntrySize;
    const CHAR16 *Param = NextParam(&Cursor);
    if (Ipv6)
      StoreIpv6Text(Slot, Param);
    else
      StoreIpv4Text(Slot, Param);
  }
  return Node;
}

namespace {

// A longer URI is cut so that the node always fits its 16-bit Length.
UINTN UriLength(const CHAR16 *UriText) {
  return WideStrLenBounded(UriText, MaxUriLength);
}

} // namespace

UINT16 SizeUri(CHAR16 *const *Params) {
  return static_cast<UINT16>(UriNode::MinSize + UriLength(Params[0]));
}

VOID FillUri(UINT8 *Bytes, CHAR16 *const *Params) {
  StoreNarrowText(Bytes + UriNode::Uri, Params[0], UriLength(Params[0]));
}
