// SPDX-License-Identifier: MIT
// EFI_LOAD_OPTION Attributes bits, as the UEFI standard defines them.
#pragma once

#include <cstdint>

namespace devpath {

inline constexpr std::uint32_t LOAD_OPTION_ACTIVE = 0x00000001;
inline constexpr std::uint32_t LOAD_OPTION_FORCE_RECONNECT = 0x00000002;
inline constexpr std::uint32_t LOAD_OPTION_HIDDEN = 0x00000008;
inline constexpr std::uint32_t LOAD_OPTION_CATEGORY = 0x00001F00;
inline constexpr std::uint32_t LOAD_OPTION_CATEGORY_APP = 0x00000100;

} // namespace devpath
