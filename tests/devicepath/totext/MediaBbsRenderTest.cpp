// SPDX-License-Identifier: MIT
// Media, BBS and end-of-instance nodes to text.
#include "tests/support/FirmwareFixture.h"
#include "tests/devicepath/totext/RenderCase.h"

namespace {

using namespace nodetest;

constexpr UINT8 Media = MEDIA_DEVICE_PATH;

// Must stay equal to SAMPLE_GUID_TEXT, which the expected strings use. The first two bytes of
// Data4 form the fourth group of the text, AA0D, and the other six the last group.
constexpr EFI_GUID SampleGuid = {
    0x8BE4DF61, 0x93CA, 0x11D2, {0xAA, 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}};
// A macro rather than a constant, so that the compiler can join it to the neighbouring string
// literals.
#define SAMPLE_GUID_TEXT "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"

// Gives these tests their own suite name; setup and teardown come from FirmwareTest.
class MediaBbsRenderTest : public FirmwareTest {};

// Signature must be exactly 16 bytes. Nothing here checks it, and any other size would shift the
// two type bytes that follow it.
Bytes HardDrive(UINT32 Number, UINT64 Start, UINT64 Size, const Bytes &Signature, UINT8 MbrType,
                UINT8 SignatureType) {
  return Node(Media, MEDIA_HARDDRIVE_DP,
              {U32(Number), U64(Start), U64(Size), Signature, U8(MbrType), U8(SignatureType)});
}

// An MBR signature fills only the first four bytes of the 16-byte signature field; the other
// twelve stay zero.
Bytes MbrSignature(UINT32 Value) {
  // Sized up front: growing a four-byte vector trips GCC 12's -O3 array-bounds check.
  Bytes Out(16, 0);
  const Bytes Low = U32(Value);
  for (size_t I = 0; I < Low.size(); ++I)
    Out[I] = Low[I];
  return Out;
}

// SignatureType alone picks the form: 1 prints MBR and eight zero-filled hex digits, 2 prints GPT
// and the GUID, and other values print the type number with a 0 in the signature's place, so type
// 7 gives HD(4,7,0,...). MbrType varies between rows to show that it has no effect on the text.
TEST_F(MediaBbsRenderTest, HardDriveBySignatureType) {
  const RenderCase Cases[] = {
      {"mbr signature", HardDrive(1, 0x800, 0x100000, MbrSignature(0x12AB34CD), 1, 1), false, false,
       "HD(1,MBR,0x12AB34CD,0x800,0x100000)"},
      {"mbr signature zero-filled", HardDrive(2, 0x1, 0x2, MbrSignature(0xAB), 1, 1), true, true,
       "HD(2,MBR,0x000000AB,0x1,0x2)"},
      {"gpt signature", HardDrive(3, 0x22, 0xFFFFFFFFFF, GuidBytes(SampleGuid), 2, 2), false, false,
       "HD(3,GPT," SAMPLE_GUID_TEXT ",0x22,0xFFFFFFFFFF)"},
      {"no signature", HardDrive(1, 0x800, 0x100000, Repeat(0, 16), 1, 0), false, false,
       "HD(1,0,0,0x800,0x100000)"},
      {"unknown signature type", HardDrive(4, 0x0, 0x0, Repeat(0x5A, 16), 2, 7), false, false,
       "HD(4,7,0,0x0,0x0)"},
      {"mbr type is not shown", HardDrive(1, 0x800, 0x100000, MbrSignature(0x12AB34CD), 2, 1),
       false, false, "HD(1,MBR,0x12AB34CD,0x800,0x100000)"},
      // PartitionNumber is unsigned: no minus sign from bit 31 on.
      {"partition number with bit 31 set",
       HardDrive(0xDD7F4AEC, 0x1, 0x2, GuidBytes(SampleGuid), 2, 2), false, false,
       "HD(3716106988,GPT," SAMPLE_GUID_TEXT ",0x1,0x2)"},
      {"largest partition number", HardDrive(0xFFFFFFFF, 0x1, 0x2, MbrSignature(0xAB), 1, 1), false,
       false, "HD(4294967295,MBR,0x000000AB,0x1,0x2)"},
  };
  CheckRenderCases(Cases);
}

TEST_F(MediaBbsRenderTest, FixedMediaNodes) {
  const RenderCase Cases[] = {
      {"cdrom", Node(Media, MEDIA_CDROM_DP, {U32(0x1), U64(0x10), U64(0x100000000)}), false, true,
       "CDROM(0x1,0x10,0x100000000)"},
      {"cdrom display only", Node(Media, MEDIA_CDROM_DP, {U32(0x1), U64(0x10), U64(0x20)}), true,
       false, "CDROM(0x1)"},
      {"file path", Node(Media, MEDIA_FILEPATH_DP, {Wide(u"\\EFI\\BOOT")}), true, true,
       "\\EFI\\BOOT"},
      {"file path, empty", Node(Media, MEDIA_FILEPATH_DP, {Wide(u"")}), false, false, ""},
      {"file path, non-ascii unit", Node(Media, MEDIA_FILEPATH_DP, {Wide(u"a\u00E9\u263A")}), false,
       false, "a\\u00E9\\u263A"},
      {"media protocol", Node(Media, MEDIA_PROTOCOL_DP, {GuidBytes(SampleGuid)}), false, false,
       "Media(" SAMPLE_GUID_TEXT ")"},
      {"firmware file", Node(Media, MEDIA_PIWG_FW_FILE_DP, {GuidBytes(SampleGuid)}), false, false,
       "FvFile(" SAMPLE_GUID_TEXT ")"},
      {"firmware volume", Node(Media, MEDIA_PIWG_FW_VOL_DP, {GuidBytes(EFI_VIRTUAL_CD_GUID)}),
       false, false, "Fv(3D5ABD30-4175-87CE-6D64-D2ADE523C4BB)"},
      {"offset range",
       Node(Media, MEDIA_RELATIVE_OFFSET_RANGE_DP,
            {U32(0xFFFFFFFF), U64(0x0), U64(0xFFFFFFFFFFFFFFFF)}),
       false, false, "Offset(0x0,0xFFFFFFFFFFFFFFFF)"},
  };
  CheckRenderCases(Cases);
}

// Arguments follow the node's field order, with the type GUID before the instance. The RamDisk
// text turns these two around.
Bytes RamDisk(UINT64 Start, UINT64 End, const EFI_GUID &Type, UINT16 Instance) {
  return Node(Media, MEDIA_RAM_DISK_DP, {U64(Start), U64(End), GuidBytes(Type), U16(Instance)});
}

// Four known type GUIDs each have a word of their own and leave the GUID out of the text. Any
// other type falls back to RamDisk with the GUID last. The instance prints in decimal, so 0xFFFF
// shows as 65535.
TEST_F(MediaBbsRenderTest, RamDiskByTypeGuid) {
  EFI_GUID NearVirtualDisk = EFI_VIRTUAL_DISK_GUID;
  // Flips one bit in the ninth byte, turning 0x55 into 0x54, and leaves the first eight bytes
  // equal. A comparison that stopped after the first half would wrongly print VirtualDisk.
  NearVirtualDisk.Data4[0] ^= 0x01;
  const RenderCase Cases[] = {
      {"virtual disk", RamDisk(0x100000000, 0x1FFFFFFFF, EFI_VIRTUAL_DISK_GUID, 0), false, false,
       "VirtualDisk(0x100000000,0x1FFFFFFFF,0)"},
      {"virtual cd", RamDisk(0x1000, 0x2000, EFI_VIRTUAL_CD_GUID, 1), true, true,
       "VirtualCD(0x1000,0x2000,1)"},
      {"persistent virtual disk", RamDisk(0x1, 0x2, EFI_PERSISTENT_VIRTUAL_DISK_GUID, 0xFFFF),
       false, false, "PersistentVirtualDisk(0x1,0x2,65535)"},
      {"persistent virtual cd", RamDisk(0x1, 0x2, EFI_PERSISTENT_VIRTUAL_CD_GUID, 3), false, false,
       "PersistentVirtualCD(0x1,0x2,3)"},
      {"other type guid", RamDisk(0x1, 0x2, SampleGuid, 4), false, false,
       "RamDisk(0x1,0x2,4," SAMPLE_GUID_TEXT ")"},
      {"second half differs", RamDisk(0x1, 0x2, NearVirtualDisk, 0), false, false,
       "RamDisk(0x1,0x2,0,77AB535A-45FC-624B-5460-F7B281D1F96E)"},
  };
  CheckRenderCases(Cases);
}

// The status precedes the description in the node but comes last in the text.
Bytes Bbs(UINT16 DeviceType, UINT16 Status, std::string_view Description) {
  return Node(BBS_DEVICE_PATH, BBS_BBS_DP, {U16(DeviceType), U16(Status), Ascii(Description)});
}

// Device types 1 to 6 print as words and others as hex; 0 and 7 test both edges of that range.
// Display-only drops the status, whereas the second flag does not, as the hard disk row shows. An
// empty description still keeps its commas: BBS(CDROM,,0x0).
TEST_F(MediaBbsRenderTest, BbsWordsAndNumbers) {
  const RenderCase Cases[] = {
      {"number type", Bbs(0x80, 0, "X"), false, false, "BBS(0x80,X,0x0)"},
      {"number type, display only", Bbs(0x80, 0, "X"), true, false, "BBS(0x80,X)"},
      {"floppy", Bbs(1, 0x1, "A"), false, false, "BBS(Floppy,A,0x1)"},
      {"hard disk", Bbs(2, 0x100, "Disk 0"), false, true, "BBS(HD,Disk 0,0x100)"},
      {"cdrom", Bbs(3, 0, ""), false, false, "BBS(CDROM,,0x0)"},
      {"pcmcia", Bbs(4, 0, "P"), true, false, "BBS(PCMCIA,P)"},
      {"usb", Bbs(5, 0xFFFF, "U"), false, false, "BBS(USB,U,0xFFFF)"},
      {"network", Bbs(6, 0, "PXE"), false, false, "BBS(Network,PXE,0x0)"},
      {"zero type", Bbs(0, 0, "Z"), false, false, "BBS(0x0,Z,0x0)"},
      {"type after network", Bbs(7, 0, "Z"), false, false, "BBS(0x7,Z,0x0)"},
  };
  CheckRenderCases(Cases);
}

// The node has no payload, and its whole text is the comma that separates two instances of a path.
// Neither flag suppresses it.
TEST_F(MediaBbsRenderTest, EndOfInstanceAppendsOneComma) {
  const RenderCase Cases[] = {
      {"end of instance", Node(END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE, {}), true,
       true, ","},
  };
  CheckRenderCases(Cases);
}

} // namespace
