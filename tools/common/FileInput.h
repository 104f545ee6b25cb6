// SPDX-License-Identifier: MIT
// Bounded reads of the files and standard input the tools are given. Only
// regular files are read: a directory, FIFO or device is refused before a
// byte is read, and no open can block (O_NONBLOCK), so /dev/zero or a FIFO
// without a writer cannot make a tool read forever or hang.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tool {

// Large enough for any image, device path or variable the tools handle.
inline constexpr std::size_t InputSizeLimit = 64u << 20;

struct FileRead {
  std::optional<std::vector<std::uint8_t>> Bytes; // empty when the read failed
  std::string Error;                              // "cannot read PATH: <why>" when it failed
  bool Absent = false;                            // the failure is ENOENT
};

// The whole of the regular file at Path, at most Limit bytes.
FileRead ReadRegularFile(const std::string &Path, std::size_t Limit = InputSizeLimit);

// All of standard input, at most Limit bytes. A pipe or FIFO is fine here
// (that is how input is piped in); a directory fails with its errno text.
FileRead ReadStandardInput(std::size_t Limit = InputSizeLimit);

} // namespace tool
