// SPDX-License-Identifier: MIT
// The catalogue's byte-wise accessors and its constant data: standard GUIDs
// against their registry texts' stored bytes, the end-of-path template and
// the compressed EISA helpers.
#include "devicepath/DevicePathNodes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The leading pad byte puts the fields at odd offsets, 1 and 3, so a reader cannot rely on
// alignment relative to the array. Bytes 88 77 66 55 read low byte first give 0x55667788, and the
// last line reads the same eight bytes high byte first.
TEST(UnalignedAccess, ReadsLittleEndianAtAnyOffset) {
  const UINT8 Bytes[] = {0x00, 0x2A, 0x00, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
  EXPECT_EQ(ReadUnaligned16(Bytes + 1), 42);
  EXPECT_EQ(ReadUnaligned32(Bytes + 3), 0x55667788u);
  EXPECT_EQ(ReadUnaligned64(Bytes + 3), 0x1122334455667788ull);
  EXPECT_EQ(ReadBigEndian64(Bytes + 3), 0x8877665544332211ull);
}

// Each field is written one byte into a block filled with 0xEE, so a write that is too wide or
// starts too early changes a guard byte. The widest field covers bytes 1 to 8 and still leaves 9
// to 11 as guards.
TEST(UnalignedAccess, WritesOnlyTheFieldBytes) {
  struct WriteCase {
    const char *Name;
    // The lambdas capture nothing and so convert to this one pointer type, which lets writers of
    // different value widths share a table.
    void (*Write)(UINT8 *);
    std::vector<UINT8> Field;
  };
  const WriteCase Cases[] = {
      {"16", [](UINT8 *P) { WriteUnaligned16(P, 0xBEEF); }, {0xEF, 0xBE}},
      {"32", [](UINT8 *P) { WriteUnaligned32(P, 0x12345678); }, {0x78, 0x56, 0x34, 0x12}},
      {"64", [](UINT8 *P) { WriteUnaligned64(P, 0x0102030405060708); }, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"big-endian 64",
       [](UINT8 *P) { WriteBigEndian64(P, 0x0102030405060708); },
       {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const WriteCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    std::array<UINT8, 12> Buffer;
    Buffer.fill(0xEE);
    Case.Write(Buffer.data() + 1);
    EXPECT_EQ(Buffer[0], 0xEE);
    EXPECT_EQ(std::vector<UINT8>(Buffer.begin() + 1, Buffer.begin() + 1 + Case.Field.size()),
              Case.Field);
    // The guard starts right after the field: at byte 3 for the 16-bit case and byte 9 for the
    // 64-bit ones.
    for (std::size_t I = 1 + Case.Field.size(); I < Buffer.size(); ++I)
      EXPECT_EQ(Buffer[I], 0xEE) << "byte " << I;
  }
}

TEST(NodeHeader, LengthIsTwoBytesLowFirst) {
  // The braces fill type, subtype and then the two length bytes, so 0x2A, 0x00 stands for 42.
  EFI_DEVICE_PATH_PROTOCOL Node = {0x04, 0x01, {0x2A, 0x00}};
  EXPECT_EQ(NodeLength(&Node), 42);
  SetNodeLength(&Node, 0x1234);
  EXPECT_EQ(Node.Length[0], 0x34);
  EXPECT_EQ(Node.Length[1], 0x12);
  EXPECT_EQ(NodeLength(&Node), 0x1234);
}

TEST(NodeHeader, EndOfPathTemplate) {
  UINT8 Raw[4];
  // Copying the template out checks its bytes in memory rather than its members. The last two,
  // 0x04 and 0x00, are the length 4: the node is a bare header.
  std::memcpy(Raw, &EndDevicePathTemplate, 4);
  EXPECT_EQ(std::vector<UINT8>(Raw, Raw + 4), (std::vector<UINT8>{0x7F, 0xFF, 0x04, 0x00}));
}

// Stored bytes worked out by hand from each GUID's registry text.
struct GuidCase {
  const char *Name;
  const EFI_GUID *Guid;
  // The first three groups of a GUID's text are stored low byte first and the last eight bytes in
  // text order. The PcAnsi row starts 53 47 C1 E0 for the group E0C14753, while 9A 0C stays as
  // written.
  std::array<UINT8, 16> Stored;
};

const GuidCase GuidCases[] = {
    {"PcAnsi",
     &EFI_PC_ANSI_GUID,
     {0x53, 0x47, 0xC1, 0xE0, 0xBE, 0xF9, 0xD2, 0x11, 0x9A, 0x0C, 0x00, 0x90, 0x27, 0x3F, 0xC1,
      0x4D}},
    {"Vt100",
     &EFI_VT_100_GUID,
     {0x65, 0x60, 0xA6, 0xDF, 0x19, 0xB4, 0xD3, 0x11, 0x9A, 0x2D, 0x00, 0x90, 0x27, 0x3F, 0xC1,
      0x4D}},
    {"Vt100Plus",
     &EFI_VT_100_PLUS_GUID,
     {0x0B, 0xC7, 0xAE, 0x7B, 0xE0, 0x57, 0x76, 0x4C, 0x8E, 0x87, 0x2F, 0x9E, 0x28, 0x08, 0x83,
      0x43}},
    {"VtUtf8",
     &EFI_VT_UTF8_GUID,
     {0xD6, 0xA0, 0x15, 0xAD, 0xEC, 0x8B, 0xCF, 0x4A, 0xA0, 0x73, 0xD0, 0x1D, 0xE7, 0x7E, 0x2D,
      0x88}},
    {"UartFlowControl",
     &DEVICE_PATH_MESSAGING_UART_FLOW_CONTROL,
     {0x9D, 0x9A, 0x49, 0x37, 0x2F, 0x54, 0x89, 0x4C, 0xA0, 0x26, 0x35, 0xDA, 0x14, 0x20, 0x94,
      0xE4}},
    {"Sas",
     &DEVICE_PATH_MESSAGING_SAS,
     {0xB4, 0xDD, 0x87, 0xD4, 0x8B, 0x00, 0xD9, 0x11, 0xAF, 0xDC, 0x00, 0x10, 0x83, 0xFF, 0xCA,
      0x4D}},
    {"DebugPort",
     &EFI_DEBUGPORT_PROTOCOL_GUID,
     {0xD2, 0xE8, 0xA4, 0xEB, 0x58, 0x38, 0xEC, 0x41, 0xA2, 0x81, 0x26, 0x47, 0xBA, 0x96, 0x60,
      0xD0}},
    {"VirtualDisk",
     &EFI_VIRTUAL_DISK_GUID,
     {0x5A, 0x53, 0xAB, 0x77, 0xFC, 0x45, 0x4B, 0x62, 0x55, 0x60, 0xF7, 0xB2, 0x81, 0xD1, 0xF9,
      0x6E}},
    {"VirtualCd",
     &EFI_VIRTUAL_CD_GUID,
     {0x30, 0xBD, 0x5A, 0x3D, 0x75, 0x41, 0xCE, 0x87, 0x6D, 0x64, 0xD2, 0xAD, 0xE5, 0x23, 0xC4,
      0xBB}},
    {"PersistentVirtualDisk",
     &EFI_PERSISTENT_VIRTUAL_DISK_GUID,
     {0xC9, 0x02, 0xEA, 0x5C, 0x07, 0x4D, 0xD3, 0x69, 0x26, 0x9F, 0x44, 0x96, 0xFB, 0xE0, 0x96,
      0xF9}},
    {"PersistentVirtualCd",
     &EFI_PERSISTENT_VIRTUAL_CD_GUID,
     {0x88, 0x81, 0x01, 0x08, 0xCD, 0x42, 0x48, 0xBB, 0x10, 0x0F, 0x53, 0x87, 0xD5, 0x3D, 0xED,
      0x3D}},
};

TEST(StandardGuids, StoredFormAndHalvesMatchTheirTexts) {
  for (const GuidCase &Case : GuidCases) {
    SCOPED_TRACE(Case.Name);
    // One byte more than a GUID, so that byte 16 shows a write past the end.
    std::array<UINT8, 17> Field;
    Field.fill(0xEE);
    WriteGuid(Field.data(), *Case.Guid);
    EXPECT_EQ(std::vector<UINT8>(Field.begin(), Field.begin() + 16),
              std::vector<UINT8>(Case.Stored.begin(), Case.Stored.end()));
    EXPECT_EQ(Field[16], 0xEE);
    EXPECT_TRUE(GuidEquals(ReadGuid(Case.Stored.data()), *Case.Guid));
    // Each half is the little-endian value of eight stored bytes. For PcAnsi the low half is
    // 0x11D2F9BEE0C14753.
    EXPECT_EQ(GuidLowHalf(*Case.Guid), ReadUnaligned64(Case.Stored.data()));
    EXPECT_EQ(GuidHighHalf(*Case.Guid), ReadUnaligned64(Case.Stored.data() + 8));
    EXPECT_TRUE(GuidFieldEquals(Case.Stored.data(), *Case.Guid));
    // A difference in the last byte, or the first, is seen.
    for (std::size_t Flip : {std::size_t{0}, std::size_t{15}}) {
      // The change goes into a copy, so the table row stays intact for the second flip. Bytes 0
      // and 15 lie in different halves, so a comparison that ignored either half would fail here.
      std::array<UINT8, 16> Other = Case.Stored;
      Other[Flip] ^= 1;
      EXPECT_FALSE(GuidFieldEquals(Other.data(), *Case.Guid)) << "byte " << Flip;
    }
  }
}

// The product number fills the upper 16 bits and the vendor the lower 16, five bits per letter
// with A as 1 and the first letter highest. 0x0443 is 00001 00010 00011, which is A, B, C; 0x41D0
// is 10000 01110 10000, which is P, N, P.
TEST(EisaId, PnpIdentifiersAndLetters) {
  EXPECT_EQ(EisaPnpId(0x0A03), 0x0A0341D0u);
  EXPECT_EQ(EisaIdProduct(0x0A0341D0), 0x0A03);
  // 0x12340443 holds the letters A, B and C.
  EXPECT_EQ(EisaIdLetter(0x12340443, 0), u'A');
  EXPECT_EQ(EisaIdLetter(0x12340443, 1), u'B');
  EXPECT_EQ(EisaIdLetter(0x12340443, 2), u'C');
  EXPECT_EQ(EisaIdLetter(EisaPnpVendor, 0), u'P');
  EXPECT_EQ(EisaIdLetter(EisaPnpVendor, 1), u'N');
  EXPECT_EQ(EisaIdLetter(EisaPnpVendor, 2), u'P');
}

} // namespace
