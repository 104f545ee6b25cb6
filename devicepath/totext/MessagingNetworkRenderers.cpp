// SPDX-License-Identifier: MIT
// Renderers of the messaging nodes for networks, serial lines and wireless
// networks: MAC, IPv4, IPv6, UART, iSCSI, DNS, URI and Wi-Fi (the Bluetooth
// and Bluetooth LE nodes render from their layouts).
#include "devicepath/KeywordFamilies.h"
#include "devicepath/totext/NodeRenderers.h"

namespace {

VOID AppendIpv4Address(TextBuffer *Buffer, const UINT8 *Address) {
  AppendFormat<u"%d.%d.%d.%d">(Buffer, Address[0], Address[1], Address[2], Address[3]);
}

// Characters of the 8-bit text at Text before its first zero byte, or Size
// when none of its Size bytes is zero.
UINTN BoundedTextLength(const UINT8 *Text, UINTN Size) {
  UINTN Length = 0;
  while (Length < Size && Text[Length] != 0)
    ++Length;
  return Length;
}

// Widens the 8-bit text at Text, up to its first zero byte or its Size
// bytes, to Out; returns the end. Eight bytes a step while eight remain: a
// URI is some tens of characters.
CHAR16 *WidenBoundedText(CHAR16 *Out, const UINT8 *Text, UINTN Size) {
  constexpr UINT64 Ones = 0x0101010101010101ull;
  constexpr UINT64 Highs = 0x8080808080808080ull;
  UINTN I = 0;
  for (; I + 8 <= Size; I += 8) {
    const UINT64 Word = ReadUnaligned64(Text + I);
    // Non-zero exactly when one of the eight bytes is zero.
    if (((Word - Ones) & ~Word & Highs) != 0)
      break;
    for (UINTN B = 0; B < 8; ++B)
      Out[I + B] = Text[I + B];
  }
  for (; I < Size && Text[I] != 0; ++I)
    Out[I] = Text[I];
  return Out + I;
}

VOID AppendIpProtocol(TextBuffer *Buffer, UINT16 Protocol) {
  if (const CHAR16 *Word = IpProtocolName(Protocol)) {
    AppendFormatted(Buffer, Word);
  } else {
    AppendFormat<u"0x%x">(Buffer, Protocol);
  }
}

} // namespace

VOID RenderIpv6Address(TextBuffer *Buffer, const UINT8 *Address) {
  AppendFormat<u"%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x">(
      Buffer, Address[0], Address[1], Address[2], Address[3], Address[4], Address[5], Address[6],
      Address[7], Address[8], Address[9], Address[10], Address[11], Address[12], Address[13],
      Address[14], Address[15]);
}

VOID RenderMac(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  const UINT8 *Bytes = NodeBytes(Node);
  const UINT8 IfType = Bytes[MacAddrNode::IfType];

  AppendFormat<u"MAC(">(Buffer);
  AppendHexBytes(Buffer, Bytes + MacAddrNode::MacAddress, MacAddrNode::AddressSize(IfType));
  AppendFormat<u",0x%x)">(Buffer, IfType);
}

VOID RenderIpv4(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                BOOLEAN) {
  // At most three appends rather than one per field: every append costs a
  // count pass and a write pass of the engine.
  const UINT8 *Bytes = NodeBytes(Node);
  const UINT8 *Remote = Bytes + Ipv4Node::RemoteIpAddress;
  if (DisplayOnly) {
    AppendFormat<u"IPv4(%d.%d.%d.%d)">(Buffer, Remote[0], Remote[1], Remote[2], Remote[3]);
    return;
  }
  const UINT16 Protocol = ReadUnaligned16(Bytes + Ipv4Node::Protocol);
  const CHAR16 *Origin = Ipv4TypeWords[Bytes[Ipv4Node::StaticIpAddress] ? Ipv4Static : Ipv4Dhcp];
  const UINT8 *Local = Bytes + Ipv4Node::LocalIpAddress;
  if (const CHAR16 *Word = IpProtocolName(Protocol)) {
    AppendFormat<u"IPv4(%d.%d.%d.%d,%s,%s,%d.%d.%d.%d">(Buffer, Remote[0], Remote[1], Remote[2],
                                                        Remote[3], Word, Origin, Local[0], Local[1],
                                                        Local[2], Local[3]);
  } else {
    AppendFormat<u"IPv4(%d.%d.%d.%d,0x%x,%s,%d.%d.%d.%d">(Buffer, Remote[0], Remote[1], Remote[2],
                                                          Remote[3], Protocol, Origin, Local[0],
                                                          Local[1], Local[2], Local[3]);
  }
  // Nodes of the older, shorter layout carry no gateway or mask.
  if (NodeLength(Node) == Ipv4Node::Size) {
    const UINT8 *Gateway = Bytes + Ipv4Node::GatewayIpAddress;
    const UINT8 *Mask = Bytes + Ipv4Node::SubnetMask;
    AppendFormat<u",%d.%d.%d.%d,%d.%d.%d.%d)">(Buffer, Gateway[0], Gateway[1], Gateway[2],
                                               Gateway[3], Mask[0], Mask[1], Mask[2], Mask[3]);
  } else {
    AppendFormat<u")">(Buffer);
  }
}

VOID RenderIpv6(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN DisplayOnly,
                BOOLEAN) {
  const UINT8 *Bytes = NodeBytes(Node);
  AppendFormat<u"IPv6(">(Buffer);
  RenderIpv6Address(Buffer, Bytes + Ipv6Node::RemoteIpAddress);
  if (!DisplayOnly) {
    AppendFormat<u",">(Buffer);
    AppendIpProtocol(Buffer, ReadUnaligned16(Bytes + Ipv6Node::Protocol));
    const UINT8 Origin = Bytes[Ipv6Node::IpAddressOrigin];
    // Any origin past the words is stateful auto-configuration.
    AppendFormat<u",%s,">(
        Buffer, Ipv6OriginWords[Origin < Ipv6StatefulOrigin ? Origin : UINT8{Ipv6StatefulOrigin}]);
    RenderIpv6Address(Buffer, Bytes + Ipv6Node::LocalIpAddress);
    // Nodes of the older, shorter layout carry no prefix length or gateway.
    if (NodeLength(Node) == Ipv6Node::Size) {
      AppendFormat<u",0x%x,">(Buffer, Bytes[Ipv6Node::PrefixLength]);
      RenderIpv6Address(Buffer, Bytes + Ipv6Node::GatewayIpAddress);
    }
  }
  AppendFormat<u")">(Buffer);
}

VOID RenderUart(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  const UINT8 *Bytes = NodeBytes(Node);
  const UINT64 BaudRate = ReadUnaligned64(Bytes + UartNode::BaudRate);
  if (BaudRate != 0) {
    AppendFormat<u"Uart(%lu,">(Buffer, BaudRate);
  } else {
    AppendFormat<u"Uart(DEFAULT,">(Buffer);
  }

  const UINT8 DataBits = Bytes[UartNode::DataBits];
  if (DataBits != 0) {
    AppendFormat<u"%d,">(Buffer, DataBits);
  } else {
    AppendFormat<u"DEFAULT,">(Buffer);
  }

  // Codes past the letters and words print as "x".
  const UINT8 Parity = Bytes[UartNode::Parity];
  const UINT8 StopBits = Bytes[UartNode::StopBits];
  AppendFormat<u"%c,%s)">(Buffer, Parity < UartParityCount ? UartParityLetters[Parity] : u'x',
                          StopBits < UartStopBitsCount ? UartStopBitsWords[StopBits] : u"x");
}

// The 8-byte big-endian Lun, printed byte by byte in stored order, is the
// same text as its value read big-endian with sixteen zero-filled digits.
VOID RenderIscsi(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  const UINT8 *Bytes = NodeBytes(Node);
  const UINT16 LoginOption = ReadUnaligned16(Bytes + IscsiNode::LoginOption);
  const CHAR16 *Authentication =
      IscsiAuthenticationWords[(LoginOption & IscsiNode::AuthenticationNone) ? IscsiNoAuthentication
                               : (LoginOption & IscsiNode::AuthenticationChapUni) ? IscsiChapUni
                                                                                  : IscsiChapBi];
  AppendFormat<u"iSCSI(%a,0x%x,0x%016lx,%s,%s,%s,%s)">(
      Buffer, reinterpret_cast<const CHAR8 *>(Bytes + IscsiNode::iSCSITargetName),
      ReadUnaligned16(Bytes + IscsiNode::TargetPortalGroupTag),
      ReadBigEndian64(Bytes + IscsiNode::Lun),
      IscsiDigestWords[(LoginOption & IscsiNode::HeaderDigestCrc32c) ? IscsiCrc32c : IscsiNoDigest],
      IscsiDigestWords[(LoginOption & IscsiNode::DataDigestCrc32c) ? IscsiCrc32c : IscsiNoDigest],
      Authentication,
      IscsiProtocolWords[ReadUnaligned16(Bytes + IscsiNode::NetworkProtocol) == 0 ? IscsiTcp
                                                                                  : IscsiReserved]);
}

VOID RenderDns(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  const UINT8 *Bytes = NodeBytes(Node);
  const UINT16 Length = NodeLength(Node);
  // Whole entries that fit in the node; none when it is too short for IsIPv6.
  const UINTN EntryCount =
      Length < DnsNode::MinSize ? 0 : (Length - DnsNode::MinSize) / DnsNode::EntrySize;

  AppendFormat<u"Dns(">(Buffer);
  for (UINTN Index = 0; Index < EntryCount; ++Index) {
    const UINT8 *Entry = Bytes + DnsNode::DnsServerIp + Index * DnsNode::EntrySize;
    if (Index != 0) {
      AppendFormat<u",">(Buffer);
    }
    if (Bytes[DnsNode::IsIPv6] != 0) {
      RenderIpv6Address(Buffer, Entry);
    } else {
      AppendIpv4Address(Buffer, Entry);
    }
  }
  AppendFormat<u")">(Buffer);
}

VOID RenderUri(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  const UINT16 Length = NodeLength(Node);
  const UINTN UriLength = Length < UriNode::MinSize ? 0 : Length - UriNode::MinSize;

  // The node holds no terminator: the text ends at the node's end or at a
  // zero byte inside it, copied as it stands. Room for the longest text
  // first, so that it is appended whole or not at all, in one pass.
  static constexpr CHAR16 Open[] = u"Uri(";
  constexpr UINTN OpenLength = ArrayLength(Open) - 1;
  CHAR16 *Out = ReserveAppend(Buffer, OpenLength + UriLength + 1);
  if (Out == nullptr)
    return;
  for (UINTN I = 0; I < OpenLength; ++I)
    *Out++ = Open[I];
  Out = WidenBoundedText(Out, NodeBytes(Node) + UriNode::Uri, UriLength);
  *Out++ = u')';
  CommitText(Buffer, Out);
}

VOID RenderWiFi(TextBuffer *Buffer, const EFI_DEVICE_PATH_PROTOCOL *Node, BOOLEAN, BOOLEAN) {
  // A 32-character SSID fills its field without a terminator.
  const UINT8 *Ssid = NodeBytes(Node) + WiFiNode::SSId;
  AppendFormat<u"Wi-Fi(%.*a)">(Buffer, BoundedTextLength(Ssid, WiFiNode::SSIdSize), Ssid);
}
