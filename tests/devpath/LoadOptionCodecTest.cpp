// SPDX-License-Identifier: MIT
// The one load option encoder (libnsgdevpath's, as devpath calls it) against
// bytes efibootmgr wrote, its two description forms side by side, and the
// decoder taking back what it made.
#include "tests/devpath/BootFixture.h"
#include "tests/devpath/TypicalEntries.h"
#include "tools/common/HexText.h"
#include "tools/devpath/LoadOption.h"

namespace {

using namespace devpath_test;

Bytes FromHex(const char *Text) {
  std::string Error;
  auto Parsed = tool::ParseHex(Text, &Error);
  EXPECT_TRUE(Parsed) << Error;
  return Parsed.value_or(Bytes{});
}

class LoadOptionCodec : public BootDirectory {};

TEST_F(LoadOptionCodec, MatchesWhatEfibootmgrWrote) {
  // efibootmgr 17: --create --disk (a GPT image) --part 1 --label test
  // --loader '\EFI\x.efi', without its 4 attribute bytes.
  Bytes Expected = FromHex("0100000048007400650073007400000004012a00010000000008000000000000"
                           "0000010000000000e004253f894fd3119a0c0305e82c3301020204041a005c00"
                           "4500460049005c0078002e0065006600690000007fff0400");
  EXPECT_EQ(Option(1, u"test",
                   {"HD(1,GPT,3F2504E0-4F89-11D3-9A0C-0305E82C3301,0x800,0x10000)/\\EFI\\x.efi"}),
            Expected);
}

TEST_F(LoadOptionCodec, Utf8AndUnitDescriptionsGiveTheSameBytesAndDecodeBack) {
  for (const auto &Entry : TypicalEntries()) {
    SCOPED_TRACE(Entry.Name);
    // Two paths, to show the list keeps each one.
    const devpath::DevicePaths Paths = PathList({Entry.Path, "PciRoot(0x0)"});
    std::string Error;
    auto FromUtf8 = devpath::EncodeLoadOption(0x109, std::string(Entry.Description), Paths,
                                              Entry.OptionalData, &Error);
    ASSERT_TRUE(FromUtf8) << Error;
    auto Units = tool::Utf8ToUcs2(Entry.Description, &Error);
    ASSERT_TRUE(Units) << Error;
    EXPECT_EQ(devpath::EncodeLoadOption(0x109, *Units, Paths, Entry.OptionalData, &Error),
              FromUtf8);

    auto Decoded = devpath::DecodeLoadOption(*FromUtf8, &Error);
    ASSERT_TRUE(Decoded) << Error;
    EXPECT_EQ(Decoded->Attributes, 0x109u);
    EXPECT_EQ(Decoded->Description, Entry.Description);
    EXPECT_EQ(Decoded->DescriptionUnits, *Units);
    ASSERT_EQ(Decoded->Paths.size(), 2u);
    EXPECT_EQ(Decoded->Paths[0].Text, Entry.Path);
    EXPECT_EQ(Decoded->Paths[1].Text, "PciRoot(0x0)");
    EXPECT_EQ(Decoded->OptionalData, Entry.OptionalData);
  }
}

// What the tool's own encoder used to take and the library's refused, or
// the reverse: one encoder now, so one answer.
TEST_F(LoadOptionCodec, DescriptionsBothFormsAgreeOn) {
  const devpath::DevicePaths Paths = PathList({"PciRoot(0x0)"});
  struct {
    const char *Name;
    std::string Utf8;
    std::u16string Units;
    const char *Refusal; // nullptr: encoded, description units as given
  } Cases[] = {
      {"character above U+FFFF", "\xF0\x9F\x98\x80", u"\xD83D\xDE00", nullptr},
      {"empty", "", u"", nullptr},
      {"NUL inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3), "NUL"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    std::string Utf8Error, UnitsError;
    auto A = devpath::EncodeLoadOption(1, C.Utf8, Paths, {}, &Utf8Error);
    auto B = devpath::EncodeLoadOption(1, C.Units, Paths, {}, &UnitsError);
    if (C.Refusal != nullptr) {
      EXPECT_FALSE(A);
      EXPECT_FALSE(B);
      EXPECT_NE(Utf8Error.find(C.Refusal), std::string::npos) << Utf8Error;
      EXPECT_NE(UnitsError.find(C.Refusal), std::string::npos) << UnitsError;
      continue;
    }
    ASSERT_TRUE(A) << Utf8Error;
    EXPECT_EQ(A, B) << UnitsError;
    std::string Error;
    auto Decoded = devpath::DecodeLoadOption(*A, &Error);
    ASSERT_TRUE(Decoded) << Error;
    EXPECT_EQ(Decoded->DescriptionUnits, C.Units);
  }
}

} // namespace
