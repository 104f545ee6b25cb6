// SPDX-License-Identifier: MIT
// path-of --block DEV --full and path-of --netdev IFACE: the whole device
// path from the PCI root, read from sysfs (tools/hwpath), made into bytes by
// the device path library and shown as the library renders them.
#include "tools/common/HexText.h"
#include "tools/common/JsonText.h"
#include "tools/common/ToolMain.h"
#include "tools/devpath/Commands.h"
#include "tools/devpath/HardwareSelector.h"
#include "tools/devpath/PathConversion.h"

#include <memory>

namespace devpath {

namespace {

struct HardwarePathState {
  HardwareSelector Select;
  bool Json = false;
};

int Run(const HardwarePathState &S) {
  bool Usage = false;
  std::string Error;
  const auto P = DeriveHardwarePath(S.Select, &Usage, &Error);
  if (!P) {
    tool::Fail(Tool, Error);
    return Usage ? tool::ExitUsage : tool::ExitFailure;
  }
  const ToTextResult T = BytesToText(P->Bytes.data(), P->Bytes.size(), Scope::Path, false, false);
  if (!T.Text)
    return tool::Fail(Tool, "the path does not render: " + T.Fault);
  if (S.Json) {
    nlohmann::json J;
    J["device_path"] = *T.Text;
    J["device_path_hex"] = tool::ToHex(P->Bytes);
    J["notes"] = P->Notes;
    return tool::Finish(Tool, tool::JsonText(J), tool::ExitSuccess);
  }
  for (const std::string &N : P->Notes)
    tool::Warn(Tool, N);
  return tool::Finish(Tool, tool::EscapeControls(*T.Text) + "\n", tool::ExitSuccess);
}

} // namespace

Command AddHardwarePathCommand(CLI::App &App) {
  auto S = std::make_shared<HardwarePathState>();
  CLI::App *Sub = App.add_subcommand(
      "path-of", "the whole device path of a disk (--block DEV --full) or of a network card "
                 "for network boot (--netdev IFACE), from the PCI root, read from sysfs");
  AddHardwareSelector(Sub, S->Select, true);
  Sub->add_flag("--json", S->Json, "the path text, its bytes and the notes as JSON");
  return {Sub, [S] { return Run(*S); }};
}

} // namespace devpath
