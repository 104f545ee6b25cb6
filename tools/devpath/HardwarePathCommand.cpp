// SPDX-License-Identifier: MIT
// path-of --block DEV --full and path-of --netdev IFACE: the whole device
// path from the PCI root, read from sysfs (tools/hwpath), made into bytes by
// the device path library and shown as the library renders them.
#include "tools/common/HexText.h"
#include "tools/common/JsonText.h"
#include "tools/common/ToolMain.h"
#include "tools/devpath/Commands.h"
#include "tools/devpath/PathConversion.h"
#include "tools/hwpath/HardwarePath.h"

#include "devicepath/DevicePathNodes.h"

#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace devpath {

namespace {

struct HardwarePathState {
  std::string Block, Netdev, Uri, Sys, Proc;
  bool Full = false, V4 = false, V6 = false, Json = false;
};

// DEV as MAJ:MIN, a device node or a name in <sys>/class/block.
std::optional<std::pair<unsigned, unsigned>>
DeviceNumbers(const HardwarePathState &S, const hwpath::Host &H, std::string *Error) {
  unsigned Major = 0, Minor = 0;
  char Tail = 0;
  if (std::sscanf(S.Block.c_str(), "%u:%u%c", &Major, &Minor, &Tail) == 2)
    return std::pair{Major, Minor};
  // A device node is this machine's: it is not looked at for another tree.
  struct stat St {};
  if (H.AskDevices && ::stat(S.Block.c_str(), &St) == 0) {
    if (!S_ISBLK(St.st_mode)) {
      *Error = S.Block + " is not a block device";
      return std::nullopt;
    }
    return std::pair{major(St.st_rdev), minor(St.st_rdev)};
  }
  const std::string Name = S.Block.substr(S.Block.rfind('/') + 1);
  FILE *F = std::fopen((H.Sys + "/class/block/" + Name + "/dev").c_str(), "r");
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

int Run(const HardwarePathState &S) {
  const bool Block = !S.Block.empty(), Net = !S.Netdev.empty();
  if (Block == Net)
    return tool::Fail(Tool, "give one of --block DEV and --netdev IFACE"), tool::ExitUsage;
  if (Block && !S.Full)
    return tool::Fail(Tool, "--block gives the whole path from the PCI root: add --full"),
           tool::ExitUsage;
  if (Block && (S.V4 || S.V6 || !S.Uri.empty()))
    return tool::Fail(Tool, "--ipv4, --ipv6 and --uri go with --netdev"), tool::ExitUsage;
  if (S.V4 && S.V6)
    return tool::Fail(Tool, "give --ipv4 or --ipv6, not both"), tool::ExitUsage;
  const auto Uri = hwpath::UriNode(S.Uri);
  if (!Uri)
    return tool::Fail(Tool, "the URI is longer than one node holds"), tool::ExitUsage;

  hwpath::Host H;
  const char *EnvSys = std::getenv("DEVPATH_SYSFS");
  const char *EnvProc = std::getenv("DEVPATH_PROCFS");
  H.Sys = !S.Sys.empty() ? S.Sys : EnvSys != nullptr && *EnvSys ? EnvSys : "/sys";
  H.Proc = !S.Proc.empty() ? S.Proc : EnvProc != nullptr && *EnvProc ? EnvProc : "/proc";
  H.AskDevices = H.Sys == "/sys";

  hwpath::Result<hwpath::HardwarePath> R;
  if (Block) {
    std::string Error;
    auto Numbers = DeviceNumbers(S, H, &Error);
    if (!Numbers)
      return tool::Fail(Tool, Error);
    R = hwpath::BlockDevicePath(H, Numbers->first, Numbers->second);
  } else {
    R = hwpath::NetworkPath(H, S.Netdev, S.V6 ? hwpath::IpVersion::V6 : hwpath::IpVersion::V4);
  }
  if (!R.Value)
    return tool::Fail(Tool, R.Error);
  FromTextResult Bytes = TextToBytes(R.Value->Text(), Scope::Path);
  if (!Bytes.Bytes)
    return tool::Fail(Tool, "the path read from sysfs (" + R.Value->Text() +
                                ") does not convert: " + Bytes.Error);
  if (!S.Uri.empty())
    Bytes.Bytes->insert(Bytes.Bytes->end() - NodeHeaderSize, Uri->begin(), Uri->end());
  const ToTextResult T =
      BytesToText(Bytes.Bytes->data(), Bytes.Bytes->size(), Scope::Path, false, false);
  if (!T.Text)
    return tool::Fail(Tool, "the path does not render: " + T.Fault);
  const std::string Shown = tool::EscapeControls(*T.Text);
  if (S.Json) {
    nlohmann::json J;
    J["device_path"] = *T.Text;
    J["device_path_hex"] = tool::ToHex(*Bytes.Bytes);
    J["notes"] = R.Value->Notes;
    return tool::Finish(Tool, tool::JsonText(J), tool::ExitSuccess);
  }
  for (const std::string &N : R.Value->Notes)
    tool::Warn(Tool, N);
  return tool::Finish(Tool, Shown + "\n", tool::ExitSuccess);
}

} // namespace

Command AddHardwarePathCommand(CLI::App &App) {
  auto S = std::make_shared<HardwarePathState>();
  CLI::App *Sub = App.add_subcommand(
      "path-of", "the whole device path of a disk (--block DEV --full) or of a network card "
                 "for network boot (--netdev IFACE), from the PCI root, read from sysfs");
  Sub->add_option("--block", S->Block, "a disk or partition: /dev/NAME, NAME or MAJ:MIN");
  Sub->add_flag("--full", S->Full, "the whole path from the PCI root (what --block gives)");
  Sub->add_option("--netdev", S->Netdev, "a network interface: MAC() and IPv4() or IPv6()");
  Sub->add_flag("--ipv4", S->V4, "an IPv4 node for DHCP (the default)");
  Sub->add_flag("--ipv6", S->V6, "an IPv6 node for DHCPv6");
  Sub->add_option("--uri", S->Uri, "a Uri() node after the IP node, for HTTP boot");
  Sub->add_option("--sysfs", S->Sys, "read this tree instead of /sys (also DEVPATH_SYSFS)");
  Sub->add_option("--procfs", S->Proc, "read this tree instead of /proc (also DEVPATH_PROCFS)");
  Sub->add_flag("--json", S->Json, "the path text, its bytes and the notes as JSON");
  return {Sub, [S] { return Run(*S); }};
}

} // namespace devpath
