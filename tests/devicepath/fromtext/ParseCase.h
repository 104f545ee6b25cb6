// SPDX-License-Identifier: MIT
// Support for the parser tests: expected nodes built byte by byte at literal
// offsets (independent of the catalogue constants the parsers use), keyword
// lookup through the parser table, and one call of a parser on an exact-size
// writable copy of its parameter text, so a read past the terminator is
// reported under AddressSanitizer.
#pragma once

#include "devicepath/fromtext/NodeParsers.h"
#include "platform/ServiceTables.h"
#include "sim/FirmwareSimulator.h"
#include "tests/base/ExactText.h"
#include "tests/support/AllocationSweep.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// An expected node: a zero-filled buffer of Length bytes with its header.
class ExpectedNode {
public:
  ExpectedNode(std::uint8_t Type, std::uint8_t SubType, std::size_t Length) : Data(Length, 0) {
    Data[0] = Type;
    Data[1] = SubType;
    Data[2] = static_cast<std::uint8_t>(Length);
    Data[3] = static_cast<std::uint8_t>(Length >> 8);
  }
  ExpectedNode &U8(std::size_t Offset, std::uint8_t Value) { return Le(Offset, Value, 1); }
  ExpectedNode &U16(std::size_t Offset, std::uint16_t Value) { return Le(Offset, Value, 2); }
  ExpectedNode &U32(std::size_t Offset, std::uint32_t Value) { return Le(Offset, Value, 4); }
  ExpectedNode &U64(std::size_t Offset, std::uint64_t Value) { return Le(Offset, Value, 8); }
  ExpectedNode &Raw(std::size_t Offset, std::initializer_list<std::uint8_t> Values) {
    for (std::uint8_t V : Values)
      Data.at(Offset++) = V;
    return *this;
  }
  ExpectedNode &Raw(std::size_t Offset, const Bytes &Values) {
    for (std::uint8_t V : Values)
      Data.at(Offset++) = V;
    return *this;
  }
  ExpectedNode &Text(std::size_t Offset, std::string_view Chars) {
    for (char C : Chars)
      Data.at(Offset++) = static_cast<std::uint8_t>(C);
    return *this;
  }
  operator Bytes() const { return Data; }

private:
  ExpectedNode &Le(std::size_t Offset, std::uint64_t Value, int Width) {
    for (int I = 0; I < Width; ++I)
      Data.at(Offset + I) = static_cast<std::uint8_t>(Value >> (8 * I));
    return *this;
  }
  Bytes Data;
};

// Stored bytes of the GUID text 12345678-9ABC-DEF0-1122-334455667788 and of
// the standard RAM disk type GUIDs.
inline const Bytes SampleGuidBytes = {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE,
                                      0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
#define SAMPLE_GUID u"12345678-9ABC-DEF0-1122-334455667788"

inline std::string Narrow(std::u16string_view Text) {
  std::string Out;
  for (char16_t C : Text)
    Out += C < 0x80 ? static_cast<char>(C) : '?';
  return Out;
}

// Count copies of Unit, for parameter texts sized to a node's limits.
inline std::u16string Repeat(std::size_t Count, char16_t Unit) {
  return std::u16string(Count, Unit);
}

inline std::string HexDump(const Bytes &Data) {
  std::ostringstream Out;
  for (std::size_t I = 0; I < Data.size(); ++I)
    Out << (I ? " " : "") << std::hex << std::uppercase << std::setw(2) << std::setfill('0')
        << static_cast<int>(Data[I]);
  return Out.str();
}

// The parser the table names for Keyword, compared whole; NULL when absent.
inline NodeParser FindParser(std::u16string_view Keyword) {
  for (const NodeFromTextEntry *Entry = NodeFromTextTable; Entry->Keyword != nullptr; ++Entry)
    if (std::u16string_view(Entry->Keyword) == Keyword)
      return Entry->Parser;
  return nullptr;
}

// Result of one parser call: the node's bytes (taken from its Length), or
// nothing for NULL. The node is released. BlockSize is the pool block's size.
struct ParseOutcome {
  std::optional<Bytes> Node;
  std::size_t BlockSize = 0;
};

inline ParseOutcome RunParser(NodeParser Parser, std::u16string_view Params) {
  ParseOutcome Outcome;
  ExactText Text(Params);
  EFI_DEVICE_PATH_PROTOCOL *Node = Parser(Text.At(0));
  if (Node == nullptr)
    return Outcome;
  Outcome.BlockSize = sim::Active()->BlockSize(Node);
  const std::uint8_t *Raw = reinterpret_cast<const std::uint8_t *>(Node);
  const std::size_t Length = Raw[2] | (Raw[3] << 8);
  Outcome.Node = Bytes(Raw, Raw + Length);
  gBS->FreePool(Node);
  return Outcome;
}

// The allocation sweep of Keyword's parser on Params: the parse builds a
// node with every allocation granted, and gives NULL and leaves no block
// with each of them refused in turn. Returns the number of allocations.
inline std::size_t SweepParser(sim::Firmware &Fw, std::u16string_view Keyword,
                               std::u16string_view Params) {
  const NodeParser Parser = FindParser(Keyword);
  EXPECT_NE(Parser, nullptr) << "no parser for " << Narrow(Keyword);
  if (Parser == nullptr)
    return 0;
  return SweepAllocations(
      Fw, [&] { ASSERT_TRUE(RunParser(Parser, Params).Node.has_value()); },
      [&] { EXPECT_FALSE(RunParser(Parser, Params).Node.has_value()); });
}

// One row of a parser table: keyword, parameter text, expected node.
struct ParseCase {
  const char *Name;
  std::u16string_view Keyword;
  std::u16string_view Params;
  Bytes Expected;
};

inline std::string CaseName(const char *Name) {
  std::string Out;
  for (const char *P = Name; *P; ++P)
    Out += (std::isalnum(static_cast<unsigned char>(*P)) ? *P : '_');
  return Out;
}

// Parses the row's text through the table and checks every byte and that
// the pool block is exactly the node's Length.
inline void CheckParseCase(const ParseCase &Case) {
  NodeParser Parser = FindParser(Case.Keyword);
  ASSERT_NE(Parser, nullptr) << "keyword not in the table";
  ParseOutcome Outcome = RunParser(Parser, Case.Params);
  ASSERT_TRUE(Outcome.Node.has_value()) << "parser returned NULL";
  EXPECT_EQ(HexDump(*Outcome.Node), HexDump(Case.Expected));
  EXPECT_EQ(Outcome.BlockSize, Outcome.Node->size()) << "pool block differs from Length";
}
