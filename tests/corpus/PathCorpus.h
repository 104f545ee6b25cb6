// SPDX-License-Identifier: MIT
// Generated device path texts in the renderer's own (canonical) form, for
// round-trip tests, benchmarks and fuzz seeds. Every node kind with a
// renderer has at least one template; each template, instantiated with
// random field values, is a text that parses to a node which renders back to
// exactly the same text.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace corpus {

struct NodeTemplate {
  const char *Kind;     // the node kind, as its keyword
  std::uint8_t Type;    // of the node the text parses to
  std::uint8_t SubType; //
  const char *Template; // text with {placeholders}, see Instantiate
  bool Shortcut;        // renders so only with AllowShortcuts set
};

// One or more templates per kind: every kind with a renderer (the end of
// instance appears as the "," between instances in paths). A template is
// the test row of its kind: its keyword is held by the keyword table, its
// texts parse to nodes of its Type and SubType and render back to
// themselves, and the kinds of the templates are those of the renderer
// table.
const std::vector<NodeTemplate> &NodeTemplates();

// Fills the placeholders of Template with random values:
// {h8} {h16} {h32} {h64}  0x and upper-case hex of a value of that width
// {d8} {d16} {d31}        decimal of that width (d31: below 2^31)
// {pcidev} {pcifn}        0x and hex of a PCI device (5 bits) and function (3 bits)
// {x:N}                   N random bytes as 2N upper-case hex digits
// {guid} {ip4} {ip6}      a GUID, a dotted IPv4 address, eight 4-digit groups
// {eui}                   eight bytes as XX-XX-...-XX
// {word}                  1 to 12 characters of [A-Za-z0-9_.-]
// {pnp}                   PNP and a product number without a short form
// {uclass}                a USB class code without a keyword of its own
std::string Instantiate(const std::string &Template, std::mt19937_64 &Rng);

// Count paths of one to six instantiated nodes (no shortcut templates),
// sometimes with two instances; every template appears when Count is at
// least the number of templates.
std::vector<std::string> GeneratePaths(std::size_t Count, std::uint64_t Seed);

// Boot-entry style paths in a realistic mix: PCI root and bridge, then SATA
// or NVMe or USB storage with a partition and a file, or network boot by
// MAC with IPv4, IPv6 or a URI; a tail of the remaining kinds.
std::vector<std::string> GenerateBootPaths(std::size_t Count, std::uint64_t Seed);

} // namespace corpus
