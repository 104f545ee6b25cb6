// SPDX-License-Identifier: MIT
// Writing results: files replaced whole or not at all, and standard output
// checked to the last byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tool {

// Marks the temporary files of WriteFileAtomically: ".NAME.partial-PID-XXXXXX".
inline constexpr char PartialMark[] = ".partial-";

// Writes Bytes to Path. A regular file (or a new one) is written as a
// temporary file beside it, flushed to disk and renamed over it, and the
// directory flushed after the rename, so a failure at any step leaves the
// old file, or none, and no temporary behind. The temporary has no name
// until it is whole (O_TMPFILE, where the filesystem has it); one that a
// killed run left under its recognisable name is removed by the next write
// to the same path. A path that exists and is not a regular file (a device,
// a FIFO with a reader) is written in place; a FIFO without a reader is
// refused rather than waited on.
bool WriteFileAtomically(const std::string &Path, const std::uint8_t *Bytes, std::size_t Count,
                         std::string *Error);

// Writes Text to standard output and reports whether every byte went out
// (a full disk, a closed descriptor or a closed pipe all fail).
bool WriteStandardOutput(std::string_view Text, std::string *Error);

} // namespace tool
