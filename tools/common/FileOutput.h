// SPDX-License-Identifier: MIT
// Writing results: files replaced whole or not at all, and standard output
// checked to the last byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tool {

// Writes Bytes to Path. A regular file (or a new one) is written as a
// temporary file beside it, flushed to disk and renamed over it, so a failure
// at any step leaves the old file, or none, and no temporary behind. A path
// that exists and is not a regular file (a device, a FIFO with a reader) is
// written in place; a FIFO without a reader is refused rather than waited on.
bool WriteFileAtomically(const std::string &Path, const std::uint8_t *Bytes, std::size_t Count,
                         std::string *Error);

// Writes Text to standard output and reports whether every byte went out
// (a full disk, a closed descriptor or a closed pipe all fail).
bool WriteStandardOutput(std::string_view Text, std::string *Error);

} // namespace tool
