// SPDX-License-Identifier: MIT
#include "tools/devpath/LoadOptionEncoder.h"

#include "base/ByteOrder.h"

#include <algorithm>
#include <limits>

namespace devpath {

// Lays the parts out in one buffer sized up front, after refusing input the format cannot carry.
// Both checks come first: the list size is later narrowed to 16 bits, and a NUL inside the
// description would end it early for a reader.
std::optional<std::vector<std::uint8_t>>
EncodeLoadOption(std::uint32_t Attributes, const std::u16string &Description,
                 const std::vector<std::uint8_t> &FilePathList,
                 const std::vector<std::uint8_t> &OptionalData, std::string *Error) {
  if (FilePathList.size() > std::numeric_limits<std::uint16_t>::max()) {
    *Error = "the device paths take " + std::to_string(FilePathList.size()) +
             " bytes, more than a load option's 16-bit FilePathListLength holds";
    return std::nullopt;
  }
  if (Description.find(u'\0') != std::u16string::npos) {
    *Error = "the description holds a NUL character";
    return std::nullopt;
  }
  // The fixed fields take 4 + 2 bytes. A two-unit description puts the paths at 6 + 2 * 3 = 12;
  // its NUL at byte 10 is the vector's zero fill.
  const std::size_t PathsAt = 6 + 2 * (Description.size() + 1);
  std::vector<std::uint8_t> Bytes(PathsAt + FilePathList.size() + OptionalData.size());
  WriteUnaligned32(Bytes.data(), Attributes);
  WriteUnaligned16(Bytes.data() + 4, static_cast<std::uint16_t>(FilePathList.size()));
  for (std::size_t I = 0; I < Description.size(); ++I)
    WriteUnaligned16(Bytes.data() + 6 + 2 * I, Description[I]);
  std::copy(FilePathList.begin(), FilePathList.end(), Bytes.begin() + PathsAt);
  std::copy(OptionalData.begin(), OptionalData.end(),
            Bytes.begin() + PathsAt + FilePathList.size());
  return Bytes;
}

} // namespace devpath
