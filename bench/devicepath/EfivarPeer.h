// libefivar's device path formatter (efidp_format_device_path), the peer the
// renderer is raced against. It is called as a black box: measure, allocate,
// format, release, the same work DevicePathToText does for its caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace benchdp {

// Whether this build links libefivar.
bool EfivarLinked();

// The text libefivar makes of Path; false when it refuses the path.
bool EfivarText(const std::vector<std::uint8_t> &Path, std::string *Text);

// One timed conversion; returns the text length (0 on refusal).
std::size_t EfivarRenderOnce(const std::uint8_t *Path, std::size_t Size);

// The keyword of each node of a rendered path, in order, with the
// separators: "Pci(0x0,0x1)/HD(...)" gives {"pci", "/", "hd"}. Keywords are
// lower-cased; a node without parentheses (a file path) is "<text>".
std::vector<std::string> NodeKeywords(const std::string &Text);

} // namespace benchdp
