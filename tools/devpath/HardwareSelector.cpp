// SPDX-License-Identifier: MIT
#include "tools/devpath/HardwareSelector.h"

#include "devicepath/DevicePathNodes.h"
#include "tools/devpath/PathConversion.h"
#include "tools/hwpath/HardwarePath.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace devpath {

namespace {

// DEV as MAJ:MIN, a device node or a name in <sys>/class/block.
std::optional<std::pair<unsigned, unsigned>>
DeviceNumbers(const HardwareSelector &S, const hwpath::Host &H, std::string *Error) {
  unsigned Major = 0, Minor = 0;
  char Tail = 0;
  // The final %c detects trailing text. "8:1" converts two fields and is accepted, "8:1x" converts
  // three and "sda" none, so both of those go on to the lookups below.
  if (std::sscanf(S.Block.c_str(), "%u:%u%c", &Major, &Minor, &Tail) == 2)
    return std::pair{Major, Minor};
  // A device node is this machine's: it is not looked at for another tree.
  struct stat St {};
  // stat follows symbolic links, so a link to a device node works too. A path that does not exist
  // falls through to the sysfs lookup.
  if (H.AskDevices && ::stat(S.Block.c_str(), &St) == 0) {
    if (!S_ISBLK(St.st_mode)) {
      *Error = S.Block + " is not a block device";
      return std::nullopt;
    }
    return std::pair{major(St.st_rdev), minor(St.st_rdev)};
  }
  // "/dev/sda1" becomes "sda1". Without a slash rfind gives npos, and npos + 1 wraps to 0, which
  // keeps the whole name.
  const std::string Name = S.Block.substr(S.Block.rfind('/') + 1);
  FILE *F = std::fopen((H.Sys + "/class/block/" + Name + "/dev").c_str(), "r");
  // The null test comes first, so fscanf never sees a file that did not open.
  const bool Read = F != nullptr && std::fscanf(F, "%u:%u", &Major, &Minor) == 2;
  if (F != nullptr)
    std::fclose(F);
  if (!Read) {
    *Error =
        "no block device " + S.Block + " (neither a device node nor in " + H.Sys + "/class/block)";
    return std::nullopt;
  }
  return std::pair{Major, Minor};
}

// For each tree the option wins, then the environment variable, then the system default. A
// variable set to an empty string counts as unset.
hwpath::Host HostOf(const HardwareSelector &S) {
  hwpath::Host H;
  const char *EnvSys = std::getenv("DEVPATH_SYSFS");
  const char *EnvProc = std::getenv("DEVPATH_PROCFS");
  H.Sys = !S.Sys.empty() ? S.Sys : EnvSys != nullptr && *EnvSys ? EnvSys : "/sys";
  H.Proc = !S.Proc.empty() ? S.Proc : EnvProc != nullptr && *EnvProc ? EnvProc : "/proc";
  // Compares the resulting path, so naming exactly "/sys" by option or environment still allows
  // device nodes to be asked. With any other tree their numbers could belong to a different
  // machine.
  H.AskDevices = H.Sys == "/sys";
  return H;
}

// Sets both outputs and returns nothing, so that DeriveHardwarePath can refuse in a single return
// statement.
std::optional<HardwarePathBytes> Refuse(bool *Usage, bool IsUsage, std::string *Error,
                                        const std::string &Why) {
  *Usage = IsUsage;
  *Error = Why;
  return std::nullopt;
}

} // namespace

// The options are bound to the fields of S by reference, so S must stay in place until parsing is
// done.
void AddHardwareSelector(CLI::App *Sub, HardwareSelector &S, bool Block) {
  if (Block) {
    Sub->add_option("--block", S.Block, "a disk or partition: /dev/NAME, NAME or MAJ:MIN");
    Sub->add_flag("--full", S.Full, "the whole path from the PCI root (what --block gives)");
  }
  Sub->add_option("--netdev", S.Netdev, "a network interface: MAC() and IPv4() or IPv6()");
  Sub->add_flag("--ipv4", S.V4, "an IPv4 node for DHCP (the default)");
  Sub->add_flag("--ipv6", S.V6, "an IPv6 node for DHCPv6");
  Sub->add_option("--uri", S.Uri, "a Uri() node after the IP node, for HTTP boot");
  Sub->add_option("--sysfs", S.Sys, "read this tree instead of /sys (also DEVPATH_SYSFS)");
  Sub->add_option("--procfs", S.Proc, "read this tree instead of /proc (also DEVPATH_PROCFS)");
}

// Settles usage errors before touching sysfs, then goes from selector to device numbers or
// interface, to path text, to bytes. On success *Usage is not written, so callers set it
// beforehand.
std::optional<HardwarePathBytes> DeriveHardwarePath(const HardwareSelector &S, bool *Usage,
                                                    std::string *Error) {
  const bool Block = !S.Block.empty(), Net = !S.Netdev.empty();
  // Equal means both or neither was given, and exactly one is needed.
  if (Block == Net)
    return Refuse(Usage, true, Error, "give one of --block DEV and --netdev IFACE");
  if (Block && !S.Full)
    return Refuse(Usage, true, Error, "--block gives the whole path from the PCI root: add --full");
  if (Block && (S.V4 || S.V6 || !S.Uri.empty()))
    return Refuse(Usage, true, Error, "--ipv4, --ipv6 and --uri go with --netdev");
  if (S.V4 && S.V6)
    return Refuse(Usage, true, Error, "give --ipv4 or --ipv6, not both");
  // Built before the hardware is looked up, so an overlong URI is refused early as a usage error.
  // The node is used only if a URI was given.
  const auto Uri = hwpath::UriNode(S.Uri);
  if (!Uri)
    return Refuse(Usage, true, Error, "the URI is longer than one node holds");

  const hwpath::Host H = HostOf(S);
  hwpath::Result<hwpath::HardwarePath> R;
  if (Block) {
    std::string Why;
    auto Numbers = DeviceNumbers(S, H, &Why);
    if (!Numbers)
      return Refuse(Usage, false, Error, Why);
    R = hwpath::BlockDevicePath(H, Numbers->first, Numbers->second);
  } else {
    // Without either flag V6 is false, which makes IPv4 the default.
    R = hwpath::NetworkPath(H, S.Netdev, S.V6 ? hwpath::IpVersion::V6 : hwpath::IpVersion::V4);
  }
  if (!R.Value)
    return Refuse(Usage, false, Error, R.Error);
  FromTextResult Bytes = TextToBytes(R.Value->Text(), Scope::Path);
  if (!Bytes.Bytes)
    return Refuse(Usage, false, Error,
                  "the path read from sysfs (" + R.Value->Text() +
                      ") does not convert: " + Bytes.Error);
  // The path ends with an end node that is just a header, and the URI node has to go in front of
  // it. In a 60-byte path with a 4-byte header it is inserted at offset 56.
  if (!S.Uri.empty())
    Bytes.Bytes->insert(Bytes.Bytes->end() - NodeHeaderSize, Uri->begin(), Uri->end());
  return HardwarePathBytes{std::move(*Bytes.Bytes), std::move(R.Value->Notes)};
}

// Reads the disk's numbers from its own sysfs directory and passes them on as MAJ:MIN, which
// DeviceNumbers accepts directly, without looking up a name or node.
std::optional<HardwarePathBytes> DiskPrefix(const HardwareSelector &S,
                                            const std::string &DiskSysDir, std::string *Error) {
  unsigned Major = 0, Minor = 0;
  FILE *F = std::fopen((DiskSysDir + "/dev").c_str(), "r");
  const bool Read = F != nullptr && std::fscanf(F, "%u:%u", &Major, &Minor) == 2;
  if (F != nullptr)
    std::fclose(F);
  if (!Read) {
    *Error = "--full: sysfs gives the disk (" + DiskSysDir + ") no device numbers";
    return std::nullopt;
  }
  // The copy keeps the chosen sysfs and procfs trees. It also keeps Netdev, the IP flags and the
  // URI, which must be unset in S, or DeriveHardwarePath refuses the combination.
  HardwareSelector Disk = S;
  Disk.Block = std::to_string(Major) + ":" + std::to_string(Minor);
  Disk.Full = true;
  // Not passed on: the caller gets only the result and the error text.
  bool Usage = false;
  auto P = DeriveHardwarePath(Disk, &Usage, Error);
  // Nodes appended after an end node would not belong to the path, so it is cut off to leave room
  // for the partition's own.
  if (P)
    P->Bytes.resize(P->Bytes.size() - NodeHeaderSize); // the end node
  return P;
}

} // namespace devpath
