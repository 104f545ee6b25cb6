// SPDX-License-Identifier: MIT
// The walker hands each parser the commas its scan found and lets the number
// readers skip the length checks of a bounded text. A node text parsed by
// the walker must give the bytes and the strict findings of its keyword's
// parser called alone on a writable copy of the parameters, where NextParam
// scans for every comma and the numbers go through the checked converters.
#include "devicepath/fromtext/NodeParsers.h"
#include "tests/devicepath/PathTextSupport.h"
#include "tests/support/FirmwareFixture.h"

namespace {

struct Reading {
  std::optional<Bytes> Node;
  std::vector<TextFinding> Items;
  UINTN Count = 0;
};

// The keyword's parser alone, under a strict check of its text as the
// walker installs one, without the walker's node sink.
Reading ParseAlone(const std::u16string &Text) {
  const std::size_t Open = Text.find(u'(');
  const NodeFromTextEntry *Entry = FindNodeKeyword(Text.c_str(), Open);
  EXPECT_NE(Entry, nullptr);
  if (Entry == nullptr)
    return {};
  std::u16string Params = Text.substr(Open + 1, Text.size() - Open - 2);
  TextFinding Storage[8] = {};
  TextFindingList List = {Storage, 8, 0};
  NodeTextCheck Check;
  BeginNodeTextCheck(&Check, Params.data(), Params.size(), Open + 1, Entry->Keyword, &List);
  EFI_DEVICE_PATH_PROTOCOL *Node = Entry->Parser(Params.data());
  EndNodeTextCheck(&Check);
  Reading Out;
  if (Node != nullptr) {
    const auto *Raw = reinterpret_cast<const std::uint8_t *>(Node);
    Out.Node = Bytes(Raw, Raw + NodeLength(Node));
    gBS->FreePool(Node);
  }
  Out.Count = List.Count;
  Out.Items.assign(Storage, Storage + (List.Count < 8 ? List.Count : 8));
  return Out;
}

std::u16string Commas(const char *Keyword, const char *Param, int Count) {
  std::string Text = std::string(Keyword) + "(" + Param;
  for (int I = 0; I < Count; ++I)
    Text += std::string(",") + Param;
  return Wide(Text + ")");
}

class WalkerParserAgreement : public FirmwareTestWithParam<std::u16string> {};

TEST_P(WalkerParserAgreement, BytesAndFindings) {
  const std::u16string &Text = GetParam();
  const Reading Alone = ParseAlone(Text);
  const Findings Walked = ParseChecked(Text, false);
  ASSERT_EQ(Walked.Path.has_value(), Alone.Node.has_value());
  if (Alone.Node) {
    EXPECT_EQ(*Walked.Path, *Alone.Node);
  }
  ASSERT_EQ(Walked.Count, Alone.Count);
  for (std::size_t I = 0; I < Alone.Items.size(); ++I) {
    EXPECT_EQ(Walked.Items[I].Kind, Alone.Items[I].Kind) << I;
    EXPECT_EQ(Walked.Items[I].Position, Alone.Items[I].Position) << I;
    EXPECT_EQ(Walked.Items[I].Length, Alone.Items[I].Length) << I;
    EXPECT_EQ(Walked.Items[I].Parameter, Alone.Items[I].Parameter) << I;
  }
  // The lenient walk builds the same node.
  const PathFromTextResult Lenient = TextToDeviceNode(Text.c_str());
  ASSERT_EQ(Lenient.Path != nullptr, Alone.Node.has_value());
  if (Lenient.Path != nullptr) {
    EXPECT_EQ(Bytes(Lenient.Path, Lenient.Path + Lenient.Size), *Alone.Node);
    gBS->FreePool(Lenient.Path);
  }
}

const std::u16string AgreementCases[] = {
    // Number texts: the base decision's spaces, zeros and "x", tabs,
    // overflow, a 64-bit field and fields too narrow for the number.
    u"Offset(0x1f,  0x1f)",
    u"Offset(0X1F,010)",
    u"Offset(00x10,12ab)",
    u"Offset(0x,x10)",
    u"Offset(\t0x10, \t5)",
    u"Offset(  0\t5,0 x1)",
    u"Offset(18446744073709551615,18446744073709551616)",
    u"Offset(0x10000000000000000,0xFFFFFFFFFFFFFFFF)",
    u"Offset( ,  )",
    u"Offset(0x0g,00)",
    u"Pci(0x1FF,256)",
    u"Pci(,)",
    u"Pci(1,2,)",
    u"Pci(,,,)",
    u"Vlan(65536)",
    // Commas: up to and past those the scan notes, nested parentheses.
    Commas("Dns", "1.2.3.4", 31),
    Commas("Dns", "1.2.3.4", 32),
    Commas("Dns", "1.2.3.4", 33),
    Commas("Dns", "", 40),
    u"Path(3,1,(0,1))",
    u"Path(0x3,0x5,0102,03)",
    u"Uri(http://a/(b,c)/d)",
    u"AcpiAdr(1,2,,3)",
    // Parsers that write terminators into the parameters they were given.
    u"NVMe(0x1,01-02-03-04-05-06-07-08)",
    u"NVMe(0x1,01-02,3)",
    u"UsbWwid(0x1,0x2,0x3,\"serial\")",
    u"Wi-Fi(averyveryveryverylongssidthatgoesonandonfortoolong)",
    u"IPv6(fe80::1,UDP,StatelessAutoConfigure,::,0x40,2001:db8::1)",
    u"IPv4(1.2.3.4,TCP,DHCP,5.6.7.8,9.10.11.12,13.14.15.16)",
    u"HD(1,GPT,12345678-1234-1234-1234-123456789ABC,0x800,0x1000)",
    u"Sata(0x1,0xFFFF,0x0,extra,more)",
};

INSTANTIATE_TEST_SUITE_P(Texts, WalkerParserAgreement, testing::ValuesIn(AgreementCases));

} // namespace
