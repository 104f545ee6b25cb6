// SPDX-License-Identifier: MIT
// U-Boot's variable file: a file U-Boot 2023.01 wrote read and written back
// byte for byte, variables kept in order with their attributes and time
// stamps, and every kind of damage refused with its reason.
#include "tools/varstore/UBootVariableFile.h"
#include "base/Crc32.h"
#include "tools/common/HexText.h"

#include "base/ByteOrder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the reader and writer of U-Boot's variable file against a dump U-Boot made and against
// each other. The dump is parsed, compared with known values and serialised back to the same
// bytes; made-up variables then go the other way, from memory to a file and back. The damage rows
// each alter a fresh copy of the dump and name the reason the reader must give. Content is covered
// by a CRC-32, so a row aimed at a later check has to repair the checksum after its change.
constexpr EFI_GUID Global = {
    0x8be4df61, 0x93ca, 0x11d2, {0xaa, 0x0d, 0x00, 0xe0, 0x98, 0x03, 0x2b, 0x8c}};
constexpr EFI_GUID Vendor = {
    0x4e534731, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xaa}};

// Written by U-Boot (qemu_arm64, Debian's 2023.01) after PlatformLang,
// Boot0001, Boot0002, BootOrder, BootNext and Timeout were set at its prompt.
const char UBootWritten[] = "00000000000000005562456669566101B80200006B578D250600000007000000000000"
                            "000000000061DFE48BCA93D211"
                            "AA0D00E098032B8C50006C006100740066006F0072006D004C0061006E006700000065"
                            "6E2D555300A400000007000000"
                            "000000000000000061DFE48BCA93D211AA0D00E098032B8C42006F006F007400300030"
                            "00300031000000010000006800"
                            "47007500650073007400200065006E0074007200790020006F006E006500000004012A"
                            "00010000000008000000000000"
                            "00F00100000000003147534E0000004080000000000000E5020204043A005C00450046"
                            "0049005C004E00530047005C00"
                            "500061007400680049006E00760065006E0074006F00720079002E0065006600690000"
                            "007FFF040065006E0074007200"
                            "79002000300030003000310000000000AA00000007000000000000000000000061DFE4"
                            "8BCA93D211AA0D00E098032B8C"
                            "42006F006F007400300030003000320000000000000058004700750065007300740020"
                            "0065006E007400720079002000"
                            "740077006F002000280069006E006100630074006900760065002900000004012A0001"
                            "000000000800000000000000F0"
                            "0100000000003147534E0000004080000000000000E5020204042A005C004500460049"
                            "005C004E00530047005C004F00"
                            "74006800650072002E0065006600690000007FFF040065006E00740072007900200030"
                            "00300030003200000000000000"
                            "0400000007000000000000000000000061DFE48BCA93D211AA0D00E098032B8C42006F"
                            "006F0074004F00720064006500"
                            "72000000020001000200000007000000000000000000000061DFE48BCA93D211AA0D00"
                            "E098032B8C42006F006F007400"
                            "4E0065007800740000000100000000000200000007000000000000000000000061DFE4"
                            "8BCA93D211AA0D00E098032B8C"
                            "540069006D0065006F007500740000000700000000000000";

// Bad hex text is reported as a failure here and gives an empty result, so the missing value is
// never dereferenced.
Bytes FromHex(const std::string &Text) {
  std::string Error;
  auto B = tool::ParseHex(Text, &Error);
  EXPECT_TRUE(B) << Error;
  return B ? *B : Bytes{};
}

bool SameGuid(const EFI_GUID &A, const EFI_GUID &B) {
  return GuidEquals(A, B);
}

TEST(UBootVariableFile, FileUBootWroteReadAndWrittenBackByteForByte) {
  const Bytes File = FromHex(UBootWritten);
  std::vector<varstore::UBootVariable> Vars;
  std::string Error;
  ASSERT_TRUE(varstore::ParseUBootFile(File.data(), File.size(), &Vars, &Error)) << Error;
  const struct {
    std::u16string Name;
    std::size_t DataSize;
  } Expected[] = {{u"PlatformLang", 6}, {u"Boot0001", 164}, {u"Boot0002", 170},
                  {u"BootOrder", 4},    {u"BootNext", 2},   {u"Timeout", 2}};
  ASSERT_EQ(Vars.size(), std::size(Expected));
  for (std::size_t I = 0; I < Vars.size(); ++I) {
    EXPECT_EQ(Vars[I].Name, Expected[I].Name) << I;
    EXPECT_EQ(Vars[I].Data.size(), Expected[I].DataSize) << I;
    EXPECT_EQ(Vars[I].Attributes, 7u) << I;
    EXPECT_TRUE(SameGuid(Vars[I].Guid, Global)) << I;
  }
  // BootOrder is a list of 16-bit little-endian numbers: 02 00 01 00 means Boot0002, then
  // Boot0001.
  EXPECT_EQ(Vars[3].Data, (Bytes{0x02, 0x00, 0x01, 0x00}));
  // Byte equality covers what the checks above do not look at: header, padding, time stamps and
  // checksum.
  EXPECT_EQ(varstore::SerializeUBootFile(Vars), File);
  EXPECT_EQ(varstore::UBootFileSize(Vars), File.size());
}

TEST(UBootVariableFile, AttributesTimeStampsAndOrderKept) {
  // Names of odd and even lengths and data of every length modulo 8, so that
  // each record ends at a different place before its padding.
  std::vector<varstore::UBootVariable> Vars;
  for (std::uint32_t I = 0; I < 9; ++I) {
    varstore::UBootVariable V;
    V.Name = std::u16string(I + 1, static_cast<char16_t>(u'a' + I));
    V.Guid = I % 2 ? Global : Vendor;
    V.Attributes = 0x27 + I;
    // The bytes of the factor all differ, so a time stamp cut to 32 bits or with swapped halves
    // would show. The largest product, times 8, still fits in 64 bits.
    V.Time = 0x0102030405060708ull * I;
    V.Data.assign(I, static_cast<std::uint8_t>(0xA0 + I));
    Vars.push_back(V);
  }
  const Bytes File = varstore::SerializeUBootFile(Vars);
  // The 24-byte header is a multiple of 8 and each record is padded to one. Variable 0 takes 32
  // bytes of record header and 4 of name with its NUL, 36 in all, padded to 40; variable 1 takes
  // 32 + 6 + 1 = 39, also padded to 40.
  EXPECT_EQ(File.size() % 8, 0u);
  std::vector<varstore::UBootVariable> Back;
  std::string Error;
  ASSERT_TRUE(varstore::ParseUBootFile(File.data(), File.size(), &Back, &Error)) << Error;
  ASSERT_EQ(Back.size(), Vars.size());
  for (std::size_t I = 0; I < Vars.size(); ++I) {
    EXPECT_EQ(Back[I].Name, Vars[I].Name);
    EXPECT_TRUE(SameGuid(Back[I].Guid, Vars[I].Guid));
    EXPECT_EQ(Back[I].Attributes, Vars[I].Attributes);
    EXPECT_EQ(Back[I].Time, Vars[I].Time);
    EXPECT_EQ(Back[I].Data, Vars[I].Data);
  }
  // An empty store is the header alone.
  EXPECT_EQ(varstore::SerializeUBootFile({}).size(), varstore::UBootFileHeaderBytes);
  // Back still holds nine variables, so this also shows that a successful parse replaces the old
  // contents.
  EXPECT_TRUE(varstore::ParseUBootFile(varstore::SerializeUBootFile({}).data(),
                                       varstore::UBootFileHeaderBytes, &Back, &Error));
  EXPECT_TRUE(Back.empty());
}

// Puts the CRC-32 of the content back, so that the damage behind it is what
// the reader meets.
void FixCrc(Bytes &B) {
  // The checksum sits at byte 20 and covers everything from byte 24 to the end. Call this after
  // the last change to the content or size. Rows that alter only the header's first 16 bytes do
  // not need it.
  WriteUnaligned32(B.data() + 20, Crc32(B.data() + 24, B.size() - 24));
}

// The length at byte 16 counts the whole file, header included: 696 for the dump. A row that
// resizes the file sets it, or the length check would refuse the file before the intended one.
void SetLength(Bytes &B, std::size_t Length) {
  WriteUnaligned32(B.data() + 16, static_cast<std::uint32_t>(Length));
}

// One way to spoil the dump. Name also becomes part of the test's name, so it must be unique and
// hold only letters and digits; Says is a part of the expected message, not all of it.
struct Damage {
  const char *Name;
  std::function<void(Bytes &)> Apply; // on the file U-Boot wrote
  const char *Says;
};

// The first record (PlatformLang) starts at byte 24: data size at 24, its
// name at 56 (12 units and a NUL), its 6 data bytes at 82.
const Damage Damages[] = {
    {"BadCrc", [](Bytes &B) { B[90] ^= 0x01; }, "CRC-32 0x"},
    {"Truncated", [](Bytes &B) { B.resize(B.size() - 40); }, "(cut short)"},
    {"TruncatedInsideTheHeader", [](Bytes &B) { B.resize(20); }, "shorter than its 24-byte header"},
    {"TrailingBytes", [](Bytes &B) { B.insert(B.end(), 8, 0); }, "the file has 704"},
    {"RecordDataPastTheEnd",
     [](Bytes &B) {
       // 0x10000 is the 65536 in the message, far more than the 696-byte file holds.
       WriteUnaligned32(B.data() + 24, 0x10000);
       FixCrc(B);
     },
     "65536 data bytes run past the end (record at byte 24)"},
    {"LastRecordDataPastTheEnd",
     [](Bytes &B) {
       // Timeout's data size, the last record (at byte 640), its data at 688.
       WriteUnaligned32(B.data() + 640, 11);
       // From the data at 688 to the end at 696 there are 8 bytes, so a size of 11 runs over by 3.
       FixCrc(B);
     },
     "11 data bytes run past the end (record at byte 640)"},
    {"RecordHeaderPastTheEnd",
     [](Bytes &B) {
       // The 16 added bytes look like the start of a seventh record at 696, but a record's header
       // alone takes 32.
       B.resize(B.size() + 16);
       SetLength(B, B.size());
       FixCrc(B);
     },
     "header runs past the end (record at byte 696)"},
    {"NameWithoutNul",
     [](Bytes &B) {
       // Leaves the file header (24), one record header (32) and 8 bytes of name. These become
       // four units of 0x7878, so the search for a NUL reaches the end of the file.
       B.resize(24 + 32 + 8);
       for (std::size_t I = 56; I < B.size(); ++I)
         B[I] = 'x';
       SetLength(B, B.size());
       FixCrc(B);
     },
     "name has no NUL before the end"},
    {"EmptyName",
     [](Bytes &B) {
       // Two bytes make one UTF-16 unit: the name's first unit becomes its NUL.
       B[56] = 0;
       B[57] = 0;
       FixCrc(B);
     },
     "an empty name (record at byte 24)"},
    {"BadMagic", [](Bytes &B) { B[8] = 'u'; }, "no \"UbEfiVa\" magic"},
    {"MagicVersion2", [](Bytes &B) { B[15] = 0x02; }, "no \"UbEfiVa\" magic"},
    {"ReservedNotZero", [](Bytes &B) { B[0] = 1; }, "reserved first 8 bytes"},
    {"LargerThanUBootsBuffer",
     [](Bytes &B) {
       // 8 bytes over the limit, 16392 in all. Length and checksum are made to agree, so that only
       // the size is left to object to.
       B.resize(varstore::UBootBufferBytes + 8);
       SetLength(B, B.size());
       FixCrc(B);
     },
     "more than U-Boot's 16384-byte buffer takes"},
};

class UBootFileDamage : public testing::TestWithParam<Damage> {};

// Runs once for each row, on its own copy of the dump, so no row sees another's damage.
TEST_P(UBootFileDamage, RefusedWithItsReason) {
  Bytes File = FromHex(UBootWritten);
  GetParam().Apply(File);
  // One default element serves as a marker: a reader that cleared or filled the output before
  // failing would change the count.
  std::vector<varstore::UBootVariable> Vars(1); // must stay as it was
  std::string Error;
  EXPECT_FALSE(varstore::ParseUBootFile(File.data(), File.size(), &Vars, &Error));
  EXPECT_NE(Error.find(GetParam().Says), std::string::npos) << Error;
  // rfind with position 0 can match only at the very start, so this checks that the message begins
  // with the common prefix.
  EXPECT_EQ(Error.rfind("not a usable U-Boot variable file: ", 0), 0u) << Error;
  EXPECT_EQ(Vars.size(), 1u);
}

// Names each case after its row, so a failure shows BadCrc and not just an index.
INSTANTIATE_TEST_SUITE_P(Rows, UBootFileDamage, testing::ValuesIn(Damages),
                         [](const auto &Info) { return std::string(Info.param.Name); });

} // namespace
