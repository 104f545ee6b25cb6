// SPDX-License-Identifier: MIT
// libefivar's device path formatter (efidp_format_device_path), the peer the
// renderer is raced against, called as a black box in two ways:
// - owned: one call into a fixed, reused buffer, then the text copied into
//   an allocation of its own and released, as DevicePathToText returns an
//   owned pool string (the like-for-like comparison). The buffer size given
//   is the text's own size, measured before timing: libefivar's time grows
//   with the size it is handed (a 1 MiB buffer took about 25 us a call), so
//   the exact size is its fastest single call;
// - two calls: the documented idiom, a size query, malloc, the real call
//   and free, which formats every path twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace benchdp {

// Whether this build links libefivar.
bool EfivarLinked();

// The size of libefivar's text of Path with its terminator (0 on refusal).
std::size_t EfivarTextSize(const std::uint8_t *Path, std::size_t Size);

// The text libefivar makes of Path; false when it refuses the path.
bool EfivarText(const std::vector<std::uint8_t> &Path, std::string *Text);

// One timed conversion each way; returns the text size with its terminator
// (0 on refusal).
std::size_t EfivarRenderOwned(const std::uint8_t *Path, std::size_t Size, std::size_t TextSize);
std::size_t EfivarRenderTwoCalls(const std::uint8_t *Path, std::size_t Size);

// The keyword of each node of a rendered path, in order, with the
// separators: "Pci(0x0,0x1)/HD(...)" gives {"pci", "/", "hd"}. Keywords are
// lower-cased; a node without parentheses (a file path) is "<text>".
std::vector<std::string> NodeKeywords(const std::string &Text);

} // namespace benchdp
