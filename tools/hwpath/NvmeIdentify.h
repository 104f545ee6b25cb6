// SPDX-License-Identifier: MIT
// An NVMe namespace's EUI-64 asked of its controller: Identify Namespace
// through NVME_IOCTL_ADMIN_CMD on /dev/<controller> (read-only; needs root).
#pragma once

#include "tools/hwpath/HardwarePath.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace hwpath {

std::optional<std::array<std::uint8_t, 8>> IdentifyNamespaceEui(const Host &H,
                                                                const std::string &Controller,
                                                                std::uint32_t Nsid,
                                                                std::string *Why);

} // namespace hwpath
