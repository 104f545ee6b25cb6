// SPDX-License-Identifier: MIT
#include "tools/devpath/boot/VariableNames.h"

#include "base/ByteOrder.h"
#include "tools/varstore/EfivarfsStore.h"

#include <algorithm>

namespace devpath {

namespace {

// Returns -1 for a character that is no hex digit, which HexNumber turns into an empty result.
// UpperOnly rejects 'a' to 'f'.
int HexValue(char C, bool UpperOnly) {
  if (C >= '0' && C <= '9')
    return C - '0';
  if (C >= 'A' && C <= 'F')
    return C - 'A' + 10;
  if (!UpperOnly && C >= 'a' && C <= 'f')
    return C - 'a' + 10;
  return -1;
}

// Has no length check of its own: both callers pass one to four digits, so the value fits in 16
// bits. "1f" from 0 gives 1 * 16 + 15 = 31.
std::optional<std::uint16_t> HexNumber(const std::string &Text, std::size_t From, bool UpperOnly) {
  unsigned Value = 0;
  for (std::size_t I = From; I < Text.size(); ++I) {
    int V = HexValue(Text[I], UpperOnly);
    if (V < 0)
      return std::nullopt;
    Value = Value * 16 + static_cast<unsigned>(V);
  }
  return static_cast<std::uint16_t>(Value);
}

} // namespace

std::string LargeVariableWarning(const std::string &Variable, std::size_t DataBytes) {
  // The limit itself still passes: 32768 bytes give no warning, 32769 do.
  if (DataBytes <= LargeVariableBytes)
    return "";
  return Variable + " holds " + std::to_string(DataBytes) + " bytes, past " +
         std::to_string(LargeVariableBytes / 1024) +
         " KiB: many firmwares refuse a variable that large";
}

std::string GlobalVariableFile(const std::string &Variable) {
  return varstore::EfivarfsFileName(varstore::GlobalName(Variable));
}

std::string OptionVariable(const std::string &Kind, std::uint16_t Number) {
  return Kind + NumberText(Number);
}

std::optional<std::uint16_t> OptionNumber(const std::string &Kind, const std::string &Variable) {
  // Length and prefix alone are not enough: "BootNext" is also "Boot" plus four characters, and is
  // turned down by HexNumber at the 'N'.
  if (Variable.size() != Kind.size() + 4 || Variable.compare(0, Kind.size(), Kind) != 0)
    return std::nullopt;
  return HexNumber(Variable, Kind.size(), true);
}

std::string NumberText(std::uint16_t Number) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string Text(4, '0');
  // Fills from the right, taking the lowest four bits each time: 0x001F puts 'F' at index 3, '1'
  // at index 2, and leaves zeros before them.
  for (int I = 3; I >= 0; --I, Number >>= 4)
    Text[static_cast<std::size_t>(I)] = Digits[Number & 15];
  return Text;
}

std::optional<std::uint16_t> ParseNumber(const std::string &Text) {
  if (Text.empty() || Text.size() > 4)
    return std::nullopt;
  return HexNumber(Text, 0, false);
}

std::vector<std::uint16_t> DecodeNumbers(const std::uint8_t *Bytes, std::size_t Count) {
  std::vector<std::uint16_t> Numbers;
  // Comparing I + 1 with Count keeps the two-byte read inside the array, and avoids a wrap at
  // Count 0. With 5 bytes it reads at 0 and 2 and stops.
  for (std::size_t I = 0; I + 1 < Count; I += 2)
    Numbers.push_back(ReadUnaligned16(Bytes + I));
  return Numbers;
}

std::vector<std::uint8_t> EncodeNumbers(const std::vector<std::uint16_t> &Numbers) {
  std::vector<std::uint8_t> Bytes(Numbers.size() * 2);
  for (std::size_t I = 0; I < Numbers.size(); ++I)
    WriteUnaligned16(Bytes.data() + 2 * I, Numbers[I]);
  return Bytes;
}

std::string NumbersText(const std::vector<std::uint16_t> &Numbers) {
  std::string Text;
  for (std::uint16_t N : Numbers) {
    if (!Text.empty())
      Text += ',';
    Text += NumberText(N);
  }
  return Text;
}

} // namespace devpath
