// SPDX-License-Identifier: MIT
// One-line texts of the global variables the boot commands change, for
// their dry runs and the lines that say what they did.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devpath {

// Data (without the attribute bytes) of Variable, decoded after its name:
// a load option as "* Description<TAB>path...", an order list as
// "0001,0003", BootNext as "0003", Timeout as "5 seconds", with what would
// act on a terminal escaped. Data that does not decode is said so.
std::string DescribeVariable(const std::string &Variable, const std::vector<std::uint8_t> &Data);

} // namespace devpath
