// SPDX-License-Identifier: MIT
// Building device path nodes for renderer tests: fields as little-endian
// byte runs, a node with its Length worked out, and a placement of the node
// at an odd address at the very end of a heap block, so that a read past the
// node is reported by AddressSanitizer and an aligned load of a field by
// UndefinedBehaviorSanitizer.
#pragma once

#include "devicepath/DevicePathNodes.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nodetest {

using Bytes = std::vector<UINT8>;

inline Bytes LittleEndian(UINT64 Value, std::size_t Width) {
  Bytes Out(Width);
  for (std::size_t I = 0; I < Width; ++I)
    Out[I] = static_cast<UINT8>(Value >> (8 * I));
  return Out;
}

inline Bytes U8(UINT8 Value) {
  return {Value};
}
inline Bytes U16(UINT16 Value) {
  return LittleEndian(Value, 2);
}
inline Bytes U32(UINT32 Value) {
  return LittleEndian(Value, 4);
}
inline Bytes U64(UINT64 Value) {
  return LittleEndian(Value, 8);
}

inline Bytes GuidBytes(const EFI_GUID &Guid) {
  Bytes Out(16);
  WriteGuid(Out.data(), Guid);
  return Out;
}

// An 8-bit string, with its zero byte unless Terminated is false.
inline Bytes Ascii(std::string_view Text, bool Terminated = true) {
  Bytes Out(Text.begin(), Text.end());
  if (Terminated)
    Out.push_back(0);
  return Out;
}

// A CHAR16 string, little-endian, with its NUL unit.
inline Bytes Wide(std::u16string_view Text) {
  Bytes Out;
  for (char16_t Unit : Text) {
    Out.push_back(static_cast<UINT8>(Unit));
    Out.push_back(static_cast<UINT8>(Unit >> 8));
  }
  Out.push_back(0);
  Out.push_back(0);
  return Out;
}

inline Bytes Repeat(UINT8 Value, std::size_t Count) {
  return Bytes(Count, Value);
}

// Header plus fields, Length counting them all.
inline Bytes Node(UINT8 Type, UINT8 SubType, std::initializer_list<Bytes> Fields) {
  Bytes Out = {Type, SubType, 0, 0};
  for (const Bytes &Field : Fields)
    Out.insert(Out.end(), Field.begin(), Field.end());
  Out[2] = static_cast<UINT8>(Out.size());
  Out[3] = static_cast<UINT8>(Out.size() >> 8);
  return Out;
}

// The same bytes with a Length field that does not match their number.
inline Bytes WithLength(Bytes Node, UINT16 Length) {
  Node[2] = static_cast<UINT8>(Length);
  Node[3] = static_cast<UINT8>(Length >> 8);
  return Node;
}

// The node copied to Offset bytes past the start of a heap block (odd by
// default), its last byte the last byte of the block.
class PlacedNode {
public:
  explicit PlacedNode(const Bytes &Node, std::size_t Offset = 1)
      : Block(new UINT8[Node.size() + Offset]), Start(Block.get() + Offset), Size(Node.size()) {
    for (std::size_t I = 0; I < Node.size(); ++I)
      Start[I] = Node[I];
  }
  const EFI_DEVICE_PATH_PROTOCOL *Get() const {
    return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(Start);
  }
  Bytes Contents() const { return Bytes(Start, Start + Size); }

private:
  std::unique_ptr<UINT8[]> Block;
  UINT8 *Start;
  std::size_t Size;
};

// CHAR16 text as printable ASCII, other units as \uXXXX, for readable
// comparisons.
inline std::string Narrow(std::u16string_view Text) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string Out;
  for (char16_t Unit : Text) {
    if (Unit >= 0x20 && Unit < 0x7F) {
      Out.push_back(static_cast<char>(Unit));
    } else {
      Out += "\\u";
      for (int Shift = 12; Shift >= 0; Shift -= 4)
        Out.push_back(Hex[(Unit >> Shift) & 0xF]);
    }
  }
  return Out;
}

} // namespace nodetest
