// SPDX-License-Identifier: MIT
// The load option encoder against bytes efibootmgr wrote, and the decoder
// taking back what the encoder made.
#include "tests/devpath/BootFixture.h"
#include "tests/devpath/TypicalEntries.h"
#include "tools/common/HexText.h"
#include "tools/devpath/LoadOption.h"

namespace {

using namespace devpath_test;

// Tests load option encoding from three sides: a fixed byte string, decoding what was just
// encoded, and input at and past the format's limits. The first two build their bytes with the
// fixture's Option, the last calls EncodeLoadOption itself to see the error text. The fixed bytes
// matter because a mistake shared by encoder and decoder would pass the round trip. FromHex
// reports a mistyped digit as a test failure and gives back empty bytes, so the comparison after
// it still runs.
Bytes FromHex(const char *Text) {
  std::string Error;
  auto Parsed = tool::ParseHex(Text, &Error);
  EXPECT_TRUE(Parsed) << Error;
  return Parsed.value_or(Bytes{});
}

class LoadOptionEncoder : public BootDirectory {};

TEST_F(LoadOptionEncoder, MatchesWhatEfibootmgrWrote) {
  // efibootmgr 17: --create --disk (a GPT image) --part 1 --label test
  // --loader '\EFI\x.efi', without its 4 attribute bytes.
  Bytes Expected = FromHex("0100000048007400650073007400000004012a00010000000008000000000000"
                           "0000010000000000e004253f894fd3119a0c0305e82c3301020204041a005c00"
                           "4500460049005c0078002e0065006600690000007fff0400");
  // The length field after the attributes, 48 00, is 72 and counts the path list alone, not the
  // description before it: a 42-byte HD node, a 26-byte file node and the 4-byte end node.
  EXPECT_EQ(Option(1, u"test",
                   {"HD(1,GPT,3F2504E0-4F89-11D3-9A0C-0305E82C3301,0x800,0x10000)/\\EFI\\x.efi"}),
            Expected);
}

TEST_F(LoadOptionEncoder, DecoderReadsBackEveryPart) {
  for (const auto &Entry : TypicalEntries()) {
    SCOPED_TRACE(Entry.Name);
    std::string Error;
    auto Description = tool::Utf8ToUcs2(Entry.Description, &Error);
    ASSERT_TRUE(Description) << Error;
    // Two paths, to show the list keeps each one.
    Bytes Data = Option(0x109, *Description, {Entry.Path, "PciRoot(0x0)"}, Entry.OptionalData);
    auto Decoded = devpath::DecodeLoadOption(Data, &Error);
    ASSERT_TRUE(Decoded) << Error;
    EXPECT_EQ(Decoded->Attributes, 0x109u);
    EXPECT_EQ(Decoded->Description, Entry.Description);
    ASSERT_EQ(Decoded->Paths.size(), 2u);
    EXPECT_EQ(Decoded->Paths[0].Text, Entry.Path);
    EXPECT_EQ(Decoded->Paths[1].Text, "PciRoot(0x0)");
    EXPECT_EQ(Decoded->OptionalData, Entry.OptionalData);
  }
}

TEST_F(LoadOptionEncoder, RefusesWhatTheFormatCannotHold) {
  // The description with a NUL needs its explicit length of 3; built from the literal alone it
  // would stop at "a" and be accepted.
  struct {
    const char *Name;
    std::u16string Description;
    std::size_t PathBytes;
    const char *Message;
  } Cases[] = {
      {"largest list", u"x", 0xFFFF, nullptr},
      {"list past 16 bits", u"x", 0x10000, "more than a load option's 16-bit FilePathListLength"},
      {"NUL in description", std::u16string(u"a\0b", 3), 4, "holds a NUL"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    std::string Error;
    auto Encoded =
        devpath::EncodeLoadOption(1, C.Description, Bytes(C.PathBytes, 0x7F), {}, &Error);
    if (C.Message == nullptr) {
      ASSERT_TRUE(Encoded) << Error;
      // The length is stored low byte first in bytes 4 and 5, so 0xFFFF reads back as 0xFF | 0xFF
      // << 8 = 65535. One byte more, 0x10000, would leave 0 in those 16 bits.
      EXPECT_EQ((*Encoded)[4] | ((*Encoded)[5] << 8), static_cast<int>(C.PathBytes));
    } else {
      EXPECT_FALSE(Encoded);
      EXPECT_NE(Error.find(C.Message), std::string::npos) << Error;
    }
  }
}

} // namespace
