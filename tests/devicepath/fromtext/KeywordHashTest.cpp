// SPDX-License-Identifier: MIT
// The keyword lookup: every keyword of the table found by its whole text at
// its own row, and nothing for a part of one, a longer word, another case or
// a word that is no keyword; the hash builder on small tables, a table it
// cannot index included.
#include "devicepath/fromtext/KeywordHash.h"
#include "devicepath/fromtext/NodeParsers.h"
#include "tests/devicepath/totext/NodeBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using nodetest::Narrow;

TEST(KeywordHash, FindsEveryKeywordOfTheTableAtItsRow) {
  for (UINTN Row = 0; Row < NodeFromTextEntryCount; ++Row) {
    const std::u16string_view Keyword(NodeFromTextTable[Row].Keyword);
    SCOPED_TRACE(Narrow(Keyword));
    EXPECT_EQ(FindNodeKeyword(Keyword.data(), Keyword.size()), &NodeFromTextTable[Row]);
    // The keyword as the start of a longer text: only its own length counts.
    const std::u16string Longer = std::u16string(Keyword) + u"(0)";
    EXPECT_EQ(FindNodeKeyword(Longer.data(), Keyword.size()), &NodeFromTextTable[Row]);
  }
}

TEST(KeywordHash, FindsNothingForOtherWords) {
  for (std::u16string_view Other : {u"",           u"P",
                                    u"Pc",         u"PciR",
                                    u"Pcie",       u"FvFil",
                                    u"UsbC",       u"Usb",
                                    u"PciRoot2",   u"HDD",
                                    u"pci",        u"PCI",
                                    u"emmc",       u"WiFi",
                                    u"Wi-fi",      u"iscsi",
                                    u"Bbs",        u"1Pci",
                                    u"@Pci",       u"{",
                                    u"~",          u"\u00e9",
                                    u"Sata ",      u" Sata",
                                    u"AcpiExpx",   u"UsbWwidUsbWwid",
                                    u"BluetoothL", u"Media/"}) {
    SCOPED_TRACE(Narrow(Other));
    EXPECT_EQ(FindNodeKeyword(Other.data(), Other.size()), nullptr);
  }
  // A NUL inside the length is no keyword character.
  EXPECT_EQ(FindNodeKeyword(u"Pci\0", 4), nullptr);
}

struct Word {
  const CHAR16 *Keyword;
};

TEST(KeywordHash, BuildsForSmallTablesAndRefusesTooManyRows) {
  static constexpr Word Words[] = {{u"a"}, {u"ab"}, {u"abc"}, {u"b"}, {nullptr}};
  constexpr keyword_hash::Index Small = keyword_hash::Build(Words, 4);
  static_assert(keyword_hash::FindsEveryRow(Words, 4, Small));
  EXPECT_EQ(keyword_hash::Find(Words, Small, u"abc", 3), &Words[2]);
  EXPECT_EQ(keyword_hash::Find(Words, Small, u"abc", 2), &Words[1]);
  EXPECT_EQ(keyword_hash::Find(Words, Small, u"ba", 2), nullptr);

  // An empty table finds nothing; one of NoRow rows or more is no index.
  constexpr keyword_hash::Index Empty = keyword_hash::Build(Words, 0);
  EXPECT_TRUE(Empty.Complete);
  EXPECT_EQ(keyword_hash::Find(Words, Empty, u"a", 1), nullptr);
  constexpr keyword_hash::Index TooMany = keyword_hash::Build(Words, keyword_hash::NoRow);
  EXPECT_FALSE(TooMany.Complete);
  EXPECT_FALSE(keyword_hash::FindsEveryRow(Words, keyword_hash::NoRow, TooMany));
}

// A word that hashes to a keyword's slot is still compared whole: a
// one-keyword table and texts that begin with the keyword or that it begins
// with, searched until one lands in its slot.
TEST(KeywordHash, AWordInAKeywordsSlotIsComparedWhole) {
  for (const bool Longer : {false, true}) {
    SCOPED_TRACE(Longer ? "the word is longer than the keyword" : "the word is a prefix");
    bool Landed = false;
    for (int Suffix = 0; Suffix < 100000 && !Landed; ++Suffix) {
      const std::u16string Base = u"Key";
      std::u16string Long = Base;
      for (char C : std::to_string(Suffix))
        Long.push_back(static_cast<char16_t>(C));
      const std::u16string &Keyword = Longer ? Base : Long;
      const std::u16string &Other = Longer ? Long : Base;
      const Word Table[] = {{Keyword.c_str()}, {nullptr}};
      const keyword_hash::Index Hashed = keyword_hash::Build(Table, 1);
      const UINT64 KeywordValue = keyword_hash::Hash(Keyword.data(), Keyword.size());
      const UINT64 OtherValue = keyword_hash::Hash(Other.data(), Other.size());
      if (keyword_hash::SlotOf(OtherValue,
                               Hashed.Displacement[keyword_hash::BucketOf(OtherValue)]) !=
          keyword_hash::SlotOf(KeywordValue,
                               Hashed.Displacement[keyword_hash::BucketOf(KeywordValue)]))
        continue;
      Landed = true;
      EXPECT_EQ(keyword_hash::Find(Table, Hashed, Keyword.data(), Keyword.size()), &Table[0]);
      EXPECT_EQ(keyword_hash::Find(Table, Hashed, Other.data(), Other.size()), nullptr)
          << Narrow(Other) << " found as " << Narrow(Keyword);
    }
    EXPECT_TRUE(Landed);
  }
}

} // namespace
