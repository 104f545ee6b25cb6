// SPDX-License-Identifier: MIT
// libnsgdevpath (nsg/devpath.h) as the tool calls it, with std types: every
// conversion between binary and text goes through here, once, and every
// message is the library's own reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devpath {

enum class Scope { Path, Node }; // a whole path with its end node, or one node

struct ToTextResult {
  std::optional<std::string> Text; // UTF-8; empty on a structural fault
  std::string Fault;               // what is wrong and where, when Text is empty
  // A path whose bytes ran out after whole nodes without an end node: Text
  // holds those nodes, and Warning says so and where.
  std::optional<std::string> Warning;
};

ToTextResult BytesToText(const std::uint8_t *Bytes, std::size_t Size, Scope What, bool DisplayOnly,
                         bool Shortcuts);

struct FromTextResult {
  std::optional<std::vector<std::uint8_t>> Bytes; // empty on a fault
  std::string Error;                              // what and at which character (from 1)
};

// Strict: a parameter that the lenient reading would pass over (a number
// followed by other characters, a GUID or address that does not convert, an
// unknown word, parameters the keyword does not read) and a path text that
// names no node are errors naming the character. Lenient: the libraries' own
// reading.
enum class Reading { Strict, Lenient };

// The one way from text to bytes. Text is UTF-8 as the user gave it; a fault
// in it is "text input: " and the codec's reason.
FromTextResult TextToBytes(const std::string &Utf8, Scope What, Reading How = Reading::Strict);

} // namespace devpath
