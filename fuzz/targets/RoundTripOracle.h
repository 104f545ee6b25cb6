// SPDX-License-Identifier: MIT
// The round-trip oracle of the path fuzz targets. With both flags clear, the
// text a path renders to must parse back to the same bytes, node for node,
// except where a node's text is known to leave something out: those kinds
// are the rows of LossyTexts, the one list of them. A path with such a node
// must still settle: the bytes its text parses to render to a text that
// parses back to exactly those bytes.
#pragma once

#include "devicepath/DevicePathNodes.h"
#include "devicepath/PathFromText.h"
#include "devicepath/PathToText.h"
#include "devicepath/totext/NodeFit.h"
#include "fuzz/targets/FuzzSupport.h"
#include "platform/ServiceTables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fuzz {

struct LossyText {
  const char *What;
  UINT8 Type;
  UINT8 SubType;
  bool (*Applies)(const UINT8 *Node, UINT16 Length);
  // The bytes the text parses to render to a text that parses back to them.
  bool Settles;
  // Applies to a node converted alone, not inside a whole path.
  bool AloneOnly = false;
};

inline UINT16 Read16(const UINT8 *P) {
  return static_cast<UINT16>(P[0] | (P[1] << 8));
}
inline UINT32 Read32(const UINT8 *P) {
  return static_cast<UINT32>(Read16(P)) | static_cast<UINT32>(Read16(P + 2)) << 16;
}
inline UINT64 Read64(const UINT8 *P) {
  return static_cast<UINT64>(Read32(P)) | static_cast<UINT64>(Read32(P + 4)) << 32;
}

// Whether a string of Count units of Width bytes holds a character the text
// form cannot carry inside a node's parentheses: a NUL (the text ends there),
// a comma (it ends the parameter) or a parenthesis. InPath adds the "/" and
// the comma that split a path, for the file path text, which has no
// parentheses around it.
inline bool BreaksText(const UINT8 *S, UINTN Count, UINTN Width, bool InPath = false) {
  for (UINTN I = 0; I < Count; ++I) {
    const UINT32 C = Width == 1 ? S[I] : Read16(S + 2 * I);
    if (C == 0 || C == u',' || C == u'(' || C == u')' || (InPath && C == u'/'))
      return true;
  }
  return false;
}

// Units of an 8-bit string at S before its zero byte, which is in the node.
inline UINTN NarrowLength(const UINT8 *S) {
  UINTN N = 0;
  while (S[N] != 0)
    ++N;
  return N;
}

// Whether any byte of N[From .. To) is not zero.
inline bool AnyByte(const UINT8 *N, UINTN From, UINTN To) {
  for (UINTN I = From; I < To; ++I)
    if (N[I] != 0)
      return true;
  return false;
}

inline const LossyText LossyTexts[] = {
    {"Acpi HID not of the PNP form: rendered in hexadecimal, which the parser reads as letters",
     ACPI_DEVICE_PATH, ACPI_DP,
     [](const UINT8 *N, UINT16) {
       return (Read32(N + AcpiHidNode::HID) & 0xFFFF) != EisaPnpVendor;
     },
     false},
    {"Uart DEFAULT baud rate or data bits (parse back as 115200 and 8), unknown parity or stop "
     "bits (x, parse back as 0), Reserved not rendered",
     MESSAGING_DEVICE_PATH, MSG_UART_DP,
     [](const UINT8 *N, UINT16) {
       return Read64(N + UartNode::BaudRate) == 0 || N[UartNode::DataBits] == 0 ||
              N[UartNode::Parity] > 5 || N[UartNode::StopBits] > 3 ||
              Read32(N + UartNode::Reserved) != 0;
     },
     true},
    {"HD MBRType not rendered; no signature rendered for other signature types", MEDIA_DEVICE_PATH,
     MEDIA_HARDDRIVE_DP,
     [](const UINT8 *N, UINT16) {
       const UINT8 SignatureType = N[HardDriveNode::SignatureType];
       const UINT8 Implied = SignatureType == 1 || SignatureType == 2 ? SignatureType : 0;
       bool SignatureLost = SignatureType != 2;
       for (UINTN I = SignatureType == 1 ? 4 : 0; SignatureLost && I < 16; ++I)
         if (N[HardDriveNode::Signature + I] != 0)
           return true;
       return N[HardDriveNode::MBRType] != Implied;
     },
     true},
    {"IPv4 ports not rendered; short layout parses back to the long one; StaticIpAddress other "
     "than 0 and 1",
     MESSAGING_DEVICE_PATH, MSG_IPv4_DP,
     [](const UINT8 *N, UINT16 Length) {
       return Length != Ipv4Node::Size || Read16(N + Ipv4Node::LocalPort) != 0 ||
              Read16(N + Ipv4Node::RemotePort) != 0 || N[Ipv4Node::StaticIpAddress] > 1;
     },
     true},
    {"IPv6 ports not rendered; short layout parses back to the long one; IpAddressOrigin above 2",
     MESSAGING_DEVICE_PATH, MSG_IPv6_DP,
     [](const UINT8 *N, UINT16 Length) {
       return Length != Ipv6Node::Size || Read16(N + Ipv6Node::LocalPort) != 0 ||
              Read16(N + Ipv6Node::RemotePort) != 0 || N[Ipv6Node::IpAddressOrigin] > 2;
     },
     true},
    {"MAC address bytes past the interface type's address size", MESSAGING_DEVICE_PATH,
     MSG_MAC_ADDR_DP,
     [](const UINT8 *N, UINT16) {
       return AnyByte(N, MacAddrNode::MacAddress + MacAddrNode::AddressSize(N[MacAddrNode::IfType]),
                      MacAddrNode::MacAddress + MacAddrNode::MacAddressSize);
     },
     true},
    {"Dns IsIPv6 other than 0 and 1, or IPv4 entries with bytes past their four",
     MESSAGING_DEVICE_PATH, MSG_DNS_DP,
     [](const UINT8 *N, UINT16 Length) {
       if (N[DnsNode::IsIPv6] > 1)
         return true;
       for (UINTN At = DnsNode::DnsServerIp; N[DnsNode::IsIPv6] == 0 && At < Length;
            At += DnsNode::EntrySize)
         if (AnyByte(N, At + 4, At + DnsNode::EntrySize))
           return true;
       return false;
     },
     true},
    {"Uri holding a NUL, a comma or a parenthesis", MESSAGING_DEVICE_PATH, MSG_URI_DP,
     [](const UINT8 *N, UINT16 Length) {
       return BreaksText(N + UriNode::Uri, Length - UriNode::Uri, 1);
     },
     true},
    {"Wi-Fi SSID holding a comma or a parenthesis, or bytes after a NUL", MESSAGING_DEVICE_PATH,
     MSG_WIFI_DP,
     [](const UINT8 *N, UINT16) {
       UINTN Used = 0;
       while (Used < WiFiNode::SSIdSize && N[WiFiNode::SSId + Used] != 0)
         ++Used;
       return BreaksText(N + WiFiNode::SSId, Used, 1) ||
              AnyByte(N, WiFiNode::SSId + Used, WiFiNode::SSId + WiFiNode::SSIdSize);
     },
     true},
    {"UsbWwid serial number holding a NUL, a comma or a parenthesis", MESSAGING_DEVICE_PATH,
     MSG_USB_WWID_DP,
     [](const UINT8 *N, UINT16 Length) {
       return BreaksText(N + UsbWwidNode::SerialNumber, (Length - UsbWwidNode::SerialNumber) / 2,
                         2);
     },
     true},
    {"iSCSI name holding a comma or a parenthesis, bytes after it, login options or a protocol "
     "the text does not name",
     MESSAGING_DEVICE_PATH, MSG_ISCSI_DP,
     [](const UINT8 *N, UINT16 Length) {
       const UINT8 *Name = N + IscsiNode::iSCSITargetName;
       const UINTN Used = NarrowLength(Name);
       const UINT16 Options = Read16(N + IscsiNode::LoginOption);
       const UINT16 Named = IscsiNode::HeaderDigestCrc32c | IscsiNode::DataDigestCrc32c |
                            IscsiNode::AuthenticationNone | IscsiNode::AuthenticationChapUni;
       return BreaksText(Name, Used, 1) || IscsiNode::iSCSITargetName + Used + 1 != Length ||
              (Options & ~Named) != 0 ||
              (Options & IscsiNode::AuthenticationNone &&
               Options & IscsiNode::AuthenticationChapUni) ||
              Read16(N + IscsiNode::NetworkProtocol) > 1;
     },
     true},
    {"AcpiEx strings holding a comma or a parenthesis, or bytes after the third; the AcpiExp "
     "form (only a UID string) leaves out the UID number; bit 15 of HID or CID",
     ACPI_DEVICE_PATH, ACPI_EXTENDED_DP,
     [](const UINT8 *N, UINT16 Length) {
       UINTN At = AcpiExNode::HIDSTR;
       UINTN Used[3];
       for (UINTN &U : Used) {
         U = NarrowLength(N + At);
         if (BreaksText(N + At, U, 1))
           return true;
         At += U + 1;
       }
       // In the node: HIDSTR, UIDSTR, CIDSTR.
       const bool ShortForm = Used[0] == 0 && Used[2] == 0 && Used[1] != 0;
       // The three five-bit letters of an EISA identifier leave out bit 15.
       const bool EisaBit15 =
           ((Read32(N + AcpiExNode::HID) | Read32(N + AcpiExNode::CID)) & 0x8000) != 0;
       return At != Length || (ShortForm && Read32(N + AcpiExNode::UID) != 0) || EisaBit15;
     },
     true},
    {"file path holding a comma, a slash or a parenthesis, empty, or with bytes after its NUL",
     MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP,
     [](const UINT8 *N, UINT16 Length) {
       UINTN Used = 0;
       while (Read16(N + FilePathNode::PathName + 2 * Used) != 0)
         ++Used;
       return Used == 0 || BreaksText(N + FilePathNode::PathName, Used, 2, true) ||
              FilePathNode::PathName + 2 * Used + 2 != Length;
     },
     true},
    {"BBS description holding a comma or a parenthesis, or bytes after it", BBS_DEVICE_PATH,
     BBS_BBS_DP,
     [](const UINT8 *N, UINT16 Length) {
       const UINTN Used = NarrowLength(N + BbsNode::Description);
       return BreaksText(N + BbsNode::Description, Used, 1) ||
              BbsNode::Description + Used + 1 != Length;
     },
     true},
    {"Fibre Reserved not rendered", MESSAGING_DEVICE_PATH, MSG_FIBRECHANNEL_DP,
     [](const UINT8 *N, UINT16) { return Read32(N + FibreNode::Reserved) != 0; }, true},
    {"FibreEx Reserved not rendered", MESSAGING_DEVICE_PATH, MSG_FIBRECHANNELEX_DP,
     [](const UINT8 *N, UINT16) { return Read32(N + FibreExNode::Reserved) != 0; }, true},
    {"I1394 Reserved not rendered", MESSAGING_DEVICE_PATH, MSG_1394_DP,
     [](const UINT8 *N, UINT16) { return Read32(N + I1394Node::Reserved) != 0; }, true},
    {"Dns without entries renders Dns(), which the parser refuses", MESSAGING_DEVICE_PATH,
     MSG_DNS_DP, [](const UINT8 *, UINT16 Length) { return Length == DnsNode::MinSize; }, true},
    {"end of instance alone renders the instance separator, which is no node text",
     END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE,
     [](const UINT8 *, UINT16) { return true; }, true, true},
    {"Offset Reserved not rendered", MEDIA_DEVICE_PATH, MEDIA_RELATIVE_OFFSET_RANGE_DP,
     [](const UINT8 *N, UINT16) { return Read32(N + OffsetNode::Reserved) != 0; }, true},
    {"Ata channel or drive other than 0 and 1 (rendered Primary, Master)", MESSAGING_DEVICE_PATH,
     MSG_ATAPI_DP,
     [](const UINT8 *N, UINT16) {
       return N[AtaNode::PrimarySecondary] > 1 || N[AtaNode::SlaveMaster] > 1;
     },
     true},
    {"SasEx topology bits that NoTopology or a drive bay of 0 does not name", MESSAGING_DEVICE_PATH,
     MSG_SASEX_DP,
     [](const UINT8 *N, UINT16) {
       const UINT16 T = Read16(N + SasExNode::DeviceTopology);
       if ((T & SasTopology::Undefined) != 0)
         return false; // printed as a number
       const UINT16 Info = T & SasTopology::InfoMask;
       return (Info == SasTopology::NoTopology && T != 0) ||
              (Info == SasTopology::DriveBayZero && (T >> SasTopology::DriveBayShift) != 0);
     },
     true},
};

// The first row that says Node's text does not parse back to Node, or NULL.
// A node that does not fit its kind has the lossless generic text, and the
// rows read fields only of nodes that fit.
inline const LossyText *FindLossyText(const UINT8 *Node, UINT16 Length, bool Alone) {
  const NodeToTextEntry *Kind = FindNodeKind(Node[0], Node[1]);
  if (Kind == nullptr || !NodeFitsItsKind(*Kind, Node, Length, false))
    return nullptr;
  for (const LossyText &Row : LossyTexts)
    if (Node[0] == Row.Type && Node[1] == Row.SubType && (Alone || !Row.AloneOnly) &&
        Row.Applies(Node, Length))
      return &Row;
  return nullptr;
}

// Whether a node's text stays one node text in a path: not empty (an empty
// text is no node), its parentheses balance with none closing before it
// opens, and outside them it holds no "/" or "," (which split a path). A
// lossy text that does not (a file path holding a comma, a string holding a
// parenthesis) changes which text is which node, so the nodes of the path it
// parses back to no longer pair up with the path's by position.
inline bool KeepsItsPlace(const CHAR16 *Text) {
  UINTN Depth = 0;
  for (const CHAR16 *C = Text; *C != 0; ++C) {
    if (*C == u'(') {
      ++Depth;
    } else if (*C == u')') {
      if (Depth == 0)
        return false;
      --Depth;
    } else if (Depth == 0 && (*C == u'/' || *C == u',')) {
      return false;
    }
  }
  return Text[0] != 0 && Depth == 0;
}

// Whether the flags-clear text of Node alone stays one node text in a path.
inline bool TextKeepsItsPlace(const UINT8 *Node, UINT16 Length) {
  PathToTextResult R = DeviceNodeToText(Node, Length, false, false);
  Require(R.Text != nullptr, "a node of a rendered path does not render alone");
  const bool Keeps = KeepsItsPlace(R.Text);
  gBS->FreePool(R.Text);
  return Keeps;
}

struct NodeSpan {
  const UINT8 *Bytes;
  UINT16 Length;
};

// The nodes of a well-formed path up to, not including, its end-of-path node
// (or to the end of the bytes).
inline std::vector<NodeSpan> SplitNodes(const UINT8 *Path, UINTN Size) {
  std::vector<NodeSpan> Nodes;
  for (UINTN At = 0; At + NodeHeaderSize <= Size;) {
    const UINT16 Length = Read16(Path + At + 2);
    if (Length < NodeHeaderSize || Length > Size - At)
      break;
    if (Path[At] == END_DEVICE_PATH_TYPE && Path[At + 1] == END_ENTIRE_DEVICE_PATH_SUBTYPE)
      break;
    Nodes.push_back({Path + At, Length});
    At += Length;
  }
  return Nodes;
}

inline bool SameNode(const NodeSpan &A, const NodeSpan &B) {
  return A.Length == B.Length && std::memcmp(A.Bytes, B.Bytes, A.Length) == 0;
}

// The latest oracle failure's description, for a survey or a test of the
// oracle.
inline const char *LastOracleFailure = nullptr;

// Set NSG_FUZZ_ORACLE_SURVEY to print every oracle failure and go on, to
// survey what a run finds before fixing it.
[[gnu::noinline]] inline void OracleFailure(const char *What, const UINT8 *Node, UINT16 Length,
                                            const CHAR16 *Text) {
  LastOracleFailure = What;
  std::fprintf(stderr, "round trip: %s\n  node:", What);
  for (UINT16 I = 0; Node != nullptr && I < Length && I < 96; ++I)
    std::fprintf(stderr, " %02X", Node[I]);
  std::fprintf(stderr, "\n  text: ");
  for (UINTN I = 0; Text != nullptr && Text[I] != 0 && I < 400; ++I)
    std::fputc(Text[I] < 0x80 ? static_cast<char>(Text[I]) : '?', stderr);
  std::fputc('\n', stderr);
  if (std::getenv("NSG_FUZZ_ORACLE_SURVEY") == nullptr)
    Fail("round trip");
}

struct Reparsed {
  PathFromTextResult Parsed;
  ~Reparsed() {
    if (Parsed.Path != nullptr)
      gBS->FreePool(Parsed.Path);
  }
};

// Checks that Text, the flags-clear rendering of Path[0 .. Size), parses back
// to Path (SingleNode: to its one node), or that every difference is a
// LossyTexts row and the result settles.
inline void CheckRoundTrip(const UINT8 *Path, UINTN Size, const CHAR16 *Text, bool SingleNode,
                           bool Settling = false) {
  const std::vector<NodeSpan> Before =
      SingleNode ? std::vector<NodeSpan>{{Path, Read16(Path + 2)}} : SplitNodes(Path, Size);
  const LossyText *Lossy = nullptr;
  bool Unsettled = false;
  bool Moved = false; // a lossy text that shifts the nodes after it
  for (const NodeSpan &Node : Before)
    if (const LossyText *Row = FindLossyText(Node.Bytes, Node.Length, SingleNode)) {
      Lossy = Row;
      Unsettled = Unsettled || !Row->Settles;
      Moved = Moved || (!SingleNode && !TextKeepsItsPlace(Node.Bytes, Node.Length));
    }
  Reparsed Again{SingleNode ? TextToDeviceNode(Text) : TextToDevicePath(Text)};
  if (Again.Parsed.Path == nullptr) {
    if (Lossy == nullptr)
      OracleFailure(Settling ? "settled text does not parse" : "rendered text does not parse",
                    Before.empty() ? nullptr : Before[0].Bytes,
                    Before.empty() ? 0 : Before[0].Length, Text);
    return;
  }
  const std::vector<NodeSpan> After =
      SingleNode
          ? std::vector<NodeSpan>{{Again.Parsed.Path, static_cast<UINT16>(Again.Parsed.Size)}}
          : SplitNodes(Again.Parsed.Path, Again.Parsed.Size);
  // Nodes pair up only when the counts agree and no lossy text has split,
  // merged or dropped node texts (a file path with a "/", an empty file
  // path, a string with a parenthesis).
  bool Differs = Moved || Before.size() != After.size();
  if (Differs && Lossy == nullptr) {
    OracleFailure(Settling ? "settled text parses back to another number of nodes"
                           : "text parses back to another number of nodes",
                  nullptr, 0, Text);
    return;
  }
  for (UINTN I = 0; !Differs && I < Before.size(); ++I) {
    if (SameNode(Before[I], After[I]))
      continue;
    if (FindLossyText(Before[I].Bytes, Before[I].Length, SingleNode) == nullptr) {
      OracleFailure(Settling ? "settled node parses back different" : "node parses back different",
                    Before[I].Bytes, Before[I].Length, Text);
      return;
    }
  }
  for (UINTN I = 0; !Differs && I < Before.size(); ++I)
    Differs = !SameNode(Before[I], After[I]);
  if (!Differs || Unsettled || Settling)
    return;
  // The lossy nodes are now in the form their text gives; one more round
  // must change nothing.
  PathToTextResult Next =
      SingleNode ? DeviceNodeToText(Again.Parsed.Path, Again.Parsed.Size, false, false)
                 : DevicePathToText(Again.Parsed.Path, Again.Parsed.Size, false, false);
  Require(Next.Text != nullptr, "re-parsed path does not render");
  CheckRoundTrip(Again.Parsed.Path, Again.Parsed.Size, Next.Text, SingleNode, true);
  gBS->FreePool(Next.Text);
}

} // namespace fuzz
