#include "tools/devpath/LoadOption.h"

#include "base/ByteOrder.h"
#include "tools/common/TextCodec.h"
#include "tools/devpath/LoadOptionAttributes.h"
#include "tools/devpath/PathConversion.h"

#include <cstdio>

namespace devpath {

namespace {

constexpr std::size_t FixedPart = 6; // Attributes, FilePathListLength

std::string Offset(std::size_t At) {
  return " at byte " + std::to_string(At);
}

} // namespace

std::vector<std::string> LoadOptionAttributeNames(std::uint32_t Attributes) {
  std::vector<std::string> Names;
  if (Attributes & LOAD_OPTION_ACTIVE)
    Names.push_back("ACTIVE");
  if (Attributes & LOAD_OPTION_FORCE_RECONNECT)
    Names.push_back("FORCE_RECONNECT");
  if (Attributes & LOAD_OPTION_HIDDEN)
    Names.push_back("HIDDEN");
  std::uint32_t Category = Attributes & LOAD_OPTION_CATEGORY;
  if (Category == 0)
    Names.push_back("CATEGORY_BOOT");
  else if (Category == LOAD_OPTION_CATEGORY_APP)
    Names.push_back("CATEGORY_APP");
  else {
    char Text[32];
    std::snprintf(Text, sizeof(Text), "CATEGORY_0x%04X", static_cast<unsigned>(Category));
    Names.push_back(Text);
  }
  std::uint32_t Unknown = Attributes & ~(LOAD_OPTION_ACTIVE | LOAD_OPTION_FORCE_RECONNECT |
                                         LOAD_OPTION_HIDDEN | LOAD_OPTION_CATEGORY);
  if (Unknown != 0) {
    char Text[32];
    std::snprintf(Text, sizeof(Text), "0x%08X", static_cast<unsigned>(Unknown));
    Names.push_back(Text);
  }
  return Names;
}

std::optional<LoadOption> DecodeLoadOption(const std::vector<std::uint8_t> &Data,
                                           std::string *Error) {
  if (Data.size() < FixedPart) {
    *Error = "load option of " + std::to_string(Data.size()) +
             " bytes is shorter than its 6-byte fixed part";
    return std::nullopt;
  }
  LoadOption Option;
  Option.Attributes = ReadUnaligned32(Data.data());
  const std::size_t PathLength = ReadUnaligned16(Data.data() + 4);
  Option.AttributeNames = LoadOptionAttributeNames(Option.Attributes);

  std::u16string Description;
  std::size_t At = FixedPart;
  bool Terminated = false;
  for (; At + 1 < Data.size(); At += 2) {
    const char16_t C = ReadUnaligned16(Data.data() + At);
    if (C == 0) {
      Terminated = true;
      At += 2;
      break;
    }
    Description += C;
  }
  if (!Terminated) {
    *Error = "description has no terminating NUL" + Offset(FixedPart);
    return std::nullopt;
  }
  Option.Description = tool::Ucs2ToUtf8(Description);

  if (PathLength > Data.size() - At) {
    *Error = "FilePathListLength " + std::to_string(PathLength) + " exceeds the " +
             std::to_string(Data.size() - At) + " bytes left" + Offset(At);
    return std::nullopt;
  }
  Option.FilePathList.assign(Data.begin() + At, Data.begin() + At + PathLength);
  Option.OptionalData.assign(Data.begin() + At + PathLength, Data.end());

  // The list holds one device path after another, each closed by its end node.
  std::size_t Walked = 0;
  while (Walked < PathLength) {
    const ToTextResult R = BytesToText(Option.FilePathList.data() + Walked, PathLength - Walked,
                                       Scope::Path, false, false);
    if (!R.Text) {
      *Error = "device path: " + R.Fault + Offset(At + Walked + R.FaultOffset);
      return std::nullopt;
    }
    DecodedPath Path;
    Path.Text = *R.Text;
    Path.Bytes.assign(Option.FilePathList.begin() + Walked,
                      Option.FilePathList.begin() + Walked + R.Consumed);
    Path.MissingEnd = R.MissingEnd;
    Option.Paths.push_back(std::move(Path));
    if (R.Consumed == 0)
      break;
    Walked += R.Consumed;
  }
  return Option;
}

} // namespace devpath
