// SPDX-License-Identifier: MIT
// The hardware part of a device path, read from Linux's view of the machine
// (sysfs): from the PCI root to a disk, or to a network card with its MAC
// node and the IP node of a network boot. One node text per hop, in the
// UEFI standard's text forms; the caller turns the text into bytes through
// the device path library. A device that cannot be named as firmware names
// it is refused with what was found, never guessed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hwpath {

// Where the machine is read: the sysfs and procfs trees (fixture trees in
// tests) and whether the devices themselves may be asked (an NVMe
// namespace's EUI-64 through an admin command; never for a fixture tree).
struct Host {
  std::string Sys = "/sys";
  std::string Proc = "/proc";
  bool AskDevices = true;
};

struct HardwarePath {
  std::vector<std::string> Nodes; // "PciRoot(0x0)", "Pci(0x1F,0x2)", ...
  std::vector<std::string> Notes; // what was written without being read
  std::string Text() const;       // the nodes joined by "/"
};

struct Refusal {
  std::string Reason;
};

template <typename T>
struct Result {
  std::optional<T> Value;
  std::string Error;
};

// A whole disk or a partition (its disk is used) by major and minor number.
Result<HardwarePath> BlockDevicePath(const Host &H, unsigned Major, unsigned Minor);

enum class IpVersion { V4, V6 };

// A network interface: the card's path, MAC(address,type), Vlan(id) for a
// VLAN interface, then IPv4 or IPv6 for an address from DHCP.
Result<HardwarePath> NetworkPath(const Host &H, const std::string &Interface, IpVersion Ip);

// The Uri node of an HTTP boot path, from its layout: the URL's bytes after
// the header, so that commas and parentheses in it stay as they are (the
// text form would end it at a comma). Nothing when it does not fit a node.
std::optional<std::vector<std::uint8_t>> UriNode(const std::string &Url);

} // namespace hwpath
