// SPDX-License-Identifier: MIT
#include "tools/varstore/UBootVariableFile.h"

#include "base/ByteOrder.h"
#include "base/Crc32.h"
#include "base/GuidField.h"

#include <cstdio>
#include <cstring>

namespace varstore {

namespace {

// Converts between the bytes of a variable file and a list of records. Parsing checks the fixed
// header, the length and the CRC before it walks the records, and hands the list over only once
// the last record has passed. Writing first computes the final size, fills a zeroed buffer of that
// size, and puts the CRC in last. Both directions step from record to record with the same
// rounding, so a change to the layout has to be made in the parser, the size computation and the
// writer together.
constexpr std::uint8_t Magic[8] = {'U', 'b', 'E', 'f', 'i', 'V', 'a', 0x01};

// Rounds up to the next multiple of 8: 84 becomes 88, and 88 stays 88.
std::size_t AlignUp(std::size_t Offset) {
  return (Offset + UBootRecordAlignment - 1) / UBootRecordAlignment * UBootRecordAlignment;
}

// The size without padding; the + 1 is the name's NUL unit. A name of 8 units with 10 bytes of
// data takes 32 + 18 + 10 = 60.
std::size_t RecordBytes(const UBootVariable &V) {
  return UBootRecordHeaderBytes + 2 * (V.Name.size() + 1) + V.Data.size();
}

// Returns false so that a check can report and leave in one statement; Error must not be null.
bool Refuse(std::string *Error, const std::string &Why) {
  *Error = "not a usable U-Boot variable file: " + Why;
  return false;
}

std::string At(std::size_t Offset) {
  return " (record at byte " + std::to_string(Offset) + ")";
}

} // namespace

bool ParseUBootFile(const std::uint8_t *Bytes, std::size_t Size,
                    std::vector<UBootVariable> *Variables, std::string *Error) {
  if (Size < UBootFileHeaderBytes)
    return Refuse(Error, std::to_string(Size) + " bytes, shorter than its " +
                             std::to_string(UBootFileHeaderBytes) + "-byte header");
  if (std::memcmp(Bytes + 8, Magic, sizeof Magic) != 0)
    return Refuse(Error, "no \"UbEfiVa\" magic at byte 8");
  if (ReadUnaligned64(Bytes) != 0)
    return Refuse(Error, "the header's reserved first 8 bytes are not zero");
  const std::size_t Length = ReadUnaligned32(Bytes + 16);
  // Once the two are equal, bounds taken from Length also hold for the buffer.
  if (Length != Size)
    return Refuse(Error, "the header gives its length as " + std::to_string(Length) +
                             " bytes, the file has " + std::to_string(Size) +
                             (Length > Size ? " (cut short)" : ""));
  if (Length > UBootBufferBytes)
    return Refuse(Error, std::to_string(Length) + " bytes, more than U-Boot's " +
                             std::to_string(UBootBufferBytes) + "-byte buffer takes");
  const std::uint32_t Stored = ReadUnaligned32(Bytes + 20);
  // A file of just the header has a CRC over zero bytes and parses to an empty list.
  const std::uint32_t Computed = Crc32(Bytes + UBootFileHeaderBytes, Length - UBootFileHeaderBytes);
  if (Stored != Computed) {
    char Text[64];
    std::snprintf(Text, sizeof Text, "CRC-32 0x%08X in the header, 0x%08X over the content",
                  static_cast<unsigned>(Stored), static_cast<unsigned>(Computed));
    return Refuse(Error, Text);
  }
  std::vector<UBootVariable> Out;
  std::size_t Offset = UBootFileHeaderBytes;
  while (Offset < Length) {
    // Offset is below Length here, so the subtraction cannot wrap.
    if (Length - Offset < UBootRecordHeaderBytes)
      return Refuse(Error, "a record's header runs past the end" + At(Offset));
    UBootVariable V;
    const std::size_t DataSize = ReadUnaligned32(Bytes + Offset);
    V.Attributes = ReadUnaligned32(Bytes + Offset + 4);
    V.Time = ReadUnaligned64(Bytes + Offset + 8);
    V.Guid = ReadGuid(Bytes + Offset + 16);
    std::size_t At16 = Offset + UBootRecordHeaderBytes;
    bool Ended = false;
    // Stops with At16 on the NUL unit; a single leftover byte is never read as half a unit.
    for (; Length - At16 >= 2; At16 += 2) {
      const char16_t Unit = ReadUnaligned16(Bytes + At16);
      if (Unit == 0) {
        Ended = true;
        break;
      }
      V.Name.push_back(Unit);
    }
    if (!Ended)
      return Refuse(Error, "a record's name has no NUL before the end" + At(Offset));
    if (V.Name.empty())
      return Refuse(Error, "a record with an empty name" + At(Offset));
    const std::size_t DataStart = At16 + 2;
    // DataSize comes from the file, so it is compared with the bytes remaining rather than added
    // to an offset first.
    if (Length - DataStart < DataSize)
      return Refuse(Error, "a record's " + std::to_string(DataSize) +
                               " data bytes run past the end" + At(Offset));
    V.Data.assign(Bytes + DataStart, Bytes + DataStart + DataSize);
    Out.push_back(std::move(V));
    // This may pass Length when the last record lacks padding; the loop then simply ends.
    Offset = AlignUp(DataStart + DataSize);
  }
  *Variables = std::move(Out);
  return true;
}

// One 60-byte record gives 24 + 60 = 84, rounded to 88; an empty list gives 24.
std::size_t UBootFileSize(const std::vector<UBootVariable> &Variables) {
  std::size_t Size = UBootFileHeaderBytes;
  for (const UBootVariable &V : Variables)
    Size = AlignUp(Size) + RecordBytes(V);
  return AlignUp(Size);
}

std::vector<std::uint8_t> SerializeUBootFile(const std::vector<UBootVariable> &Variables) {
  // The zero fill supplies the reserved field, each name's NUL and the padding, none of which is
  // written below.
  std::vector<std::uint8_t> Out(UBootFileSize(Variables), 0);
  std::memcpy(Out.data() + 8, Magic, sizeof Magic);
  WriteUnaligned32(Out.data() + 16, static_cast<std::uint32_t>(Out.size()));
  std::size_t Offset = UBootFileHeaderBytes;
  for (const UBootVariable &V : Variables) {
    std::uint8_t *R = Out.data() + Offset;
    WriteUnaligned32(R, static_cast<std::uint32_t>(V.Data.size()));
    WriteUnaligned32(R + 4, V.Attributes);
    WriteUnaligned64(R + 8, V.Time);
    WriteGuid(R + 16, V.Guid);
    std::size_t At16 = UBootRecordHeaderBytes;
    for (char16_t Unit : V.Name) {
      WriteUnaligned16(R + At16, Unit);
      At16 += 2;
    }
    // An empty vector's data() may be null, which memcpy does not allow even for zero bytes.
    if (!V.Data.empty())
      std::memcpy(R + At16 + 2, V.Data.data(), V.Data.size());
    Offset = AlignUp(Offset + RecordBytes(V));
  }
  // Has to follow the records, since the CRC covers them and their padding.
  WriteUnaligned32(Out.data() + 20,
                   Crc32(Out.data() + UBootFileHeaderBytes, Out.size() - UBootFileHeaderBytes));
  return Out;
}

} // namespace varstore
