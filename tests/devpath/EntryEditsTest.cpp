// SPDX-License-Identifier: MIT
// One field of a stored load option replaced, every other byte kept; the
// duplicates among entries.
#include "tools/devpath/boot/EntryEdits.h"
#include "base/ByteOrder.h"
#include "tools/devpath/PathConversion.h"

#include <gtest/gtest.h>

namespace {

using devpath::OptionBytes;

// attributes, FilePathListLength, description, paths, optional data
OptionBytes Raw(std::uint32_t Attributes, const std::u16string &Description,
                const OptionBytes &Paths, const OptionBytes &Optional) {
  OptionBytes B(6);
  WriteUnaligned32(B.data(), Attributes);
  WriteUnaligned16(B.data() + 4, static_cast<std::uint16_t>(Paths.size()));
  for (char16_t C : Description + u'\0') {
    B.push_back(static_cast<std::uint8_t>(C));
    B.push_back(static_cast<std::uint8_t>(C >> 8));
  }
  B.insert(B.end(), Paths.begin(), Paths.end());
  B.insert(B.end(), Optional.begin(), Optional.end());
  return B;
}

TEST(EntryEdits, OneFieldReplacedTheRestKept) {
  const OptionBytes Paths =
      devpath::TextToBytes(
          "HD(1,GPT,3F2504E0-4F89-11D3-9A0C-0305E82C3301,0x800,0x100000)/\\EFI\\x.efi",
          devpath::Scope::Path)
          .Bytes.value();
  // A FilePathList with a byte after its end node, and a lone surrogate in
  // the description: kept as stored.
  OptionBytes OddPaths = Paths;
  OddPaths.push_back(0xAB);
  const std::u16string Lone = u"a\xD800z";
  struct Case {
    const char *Name;
    OptionBytes Before;
    std::optional<std::u16string> Description; // else the optional data changes
    OptionBytes Optional;
    OptionBytes After;
  } Cases[] = {
      {"label",
       Raw(0x101, u"old", Paths, {1, 2}),
       u"new label",
       {},
       Raw(0x101, u"new label", Paths, {1, 2})},
      {"label to empty", Raw(1, u"old", Paths, {}), u"", {}, Raw(1, u"", Paths, {})},
      {"label, odd bytes kept", Raw(9, Lone, OddPaths, {7}), u"x", {}, Raw(9, u"x", OddPaths, {7})},
      {"optional data",
       Raw(1, Lone, Paths, {1, 2, 3}),
       std::nullopt,
       {9, 9},
       Raw(1, Lone, Paths, {9, 9})},
      {"optional data cleared",
       Raw(1, u"d", OddPaths, {1, 2, 3}),
       std::nullopt,
       {},
       Raw(1, u"d", OddPaths, {})},
      {"optional data added", Raw(1, u"d", Paths, {}), std::nullopt, {4}, Raw(1, u"d", Paths, {4})},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    std::string Error;
    auto After = C.Description ? devpath::WithDescription(C.Before, *C.Description, &Error)
                               : devpath::WithOptionalData(C.Before, C.Optional, &Error);
    ASSERT_TRUE(After) << Error;
    EXPECT_EQ(*After, C.After);
  }
  // What is not a load option.
  struct Bad {
    OptionBytes Bytes;
    const char *Reason;
  } Bads[] = {
      {{1, 0, 0, 0, 0}, "5 bytes"},
      {{1, 0, 0, 0, 0, 0, 'a', 0}, "no NUL"},
      {{1, 0, 0, 0, 9, 0, 0, 0, 1}, "FilePathListLength runs past"},
  };
  for (const Bad &B : Bads) {
    std::string Error;
    EXPECT_FALSE(devpath::WithDescription(B.Bytes, u"x", &Error));
    EXPECT_NE(Error.find(B.Reason), std::string::npos) << Error;
    EXPECT_FALSE(devpath::WithOptionalData(B.Bytes, {}, &Error));
  }
}

TEST(EntryEdits, DuplicatesRepeatAnEarlierEntryByteForByte) {
  const OptionBytes A = {1, 2, 3}, B = {1, 2, 4}, C = {1, 2};
  using List = std::vector<std::pair<std::uint16_t, OptionBytes>>;
  struct Case {
    List Entries;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> Found; // removed, kept
  } Cases[] = {
      {{{1, A}, {2, B}, {3, C}}, {}},
      {{{1, A}, {2, A}}, {{2, 1}}},
      // The earlier in the list is kept, whatever the numbers.
      {{{5, A}, {2, B}, {1, A}, {7, B}, {3, A}}, {{1, 5}, {7, 2}, {3, 5}}},
      // A number listed twice is one entry, not a duplicate of itself.
      {{{4, A}, {4, A}}, {}},
  };
  for (const Case &K : Cases) {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> Got;
    for (const devpath::Duplicate &D : devpath::FindDuplicates(K.Entries))
      Got.emplace_back(D.Number, D.Kept);
    EXPECT_EQ(Got, K.Found);
  }
}

} // namespace
