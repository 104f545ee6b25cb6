// SPDX-License-Identifier: MIT
// path-of: the short-form device path of a file, a partition of a disk or
// image, or a partition device, with --full the disk's hardware path in
// front; the whole path of a disk (--block) or a network card (--netdev).
// esp: the mounted EFI system partition.
#include "tools/common/HexText.h"
#include "tools/common/JsonText.h"
#include "tools/common/ToolMain.h"
#include "tools/devpath/Commands.h"
#include "tools/devpath/HardwareSelector.h"
#include "tools/devpath/PartitionSelector.h"
#include "tools/devpath/PathConversion.h"
#include "tools/disk/EspSearch.h"

#include <memory>
#include <sstream>

namespace devpath {

namespace {

// One object serves both subcommands. path-of fills the two selectors and Json; esp uses Json, All
// and, of Select, only Paths.
struct PathOfState {
  PartitionSelector Select;
  HardwareSelector Hw;
  bool Json = false;
  bool All = false; // esp --all
};

int Usage(const std::string &Why) {
  tool::Fail(Tool, Why);
  return tool::ExitUsage;
}

// --block or --netdev: the text (or JSON with the bytes and notes), the
// notes as warnings.
int RunHardwarePathOf(const HardwareSelector &S, bool Json) {
  bool Usage = false;
  std::string Error;
  // Fills Usage as DerivePath does, so that wrong options and a device that cannot be resolved end
  // with different exit codes.
  const auto P = DeriveHardwarePath(S, &Usage, &Error);
  if (!P) {
    tool::Fail(Tool, Error);
    return Usage ? tool::ExitUsage : tool::ExitFailure;
  }
  const ToTextResult T = BytesToText(P->Bytes.data(), P->Bytes.size(), Scope::Path, false, false);
  if (!T.Text)
    return tool::Fail(Tool, "the path does not render: " + T.Fault);
  // The JSON form carries the notes in its own field and returns before the warnings below, so
  // they are not reported twice.
  if (Json) {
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

// --full: the disk's hardware path in front of HD(), the notes as warnings.
bool PutHardwarePrefix(const HardwareSelector &Hw, DerivedPath &D, std::string *Error) {
  // An empty DiskSysDir marks an image file: there is no sysfs directory from which a hardware
  // path could be read.
  if (D.Where.DiskSysDir.empty()) {
    *Error = "--full: " + D.Where.Disk + " is an image file, which has no hardware path";
    return false;
  }
  auto Prefix = DiskPrefix(Hw, D.Where.DiskSysDir, Error);
  if (!Prefix)
    return false;
  // The whole path is encoded again from the location with the prefix in front, rather than joined
  // to D.Bytes, whose end node would need no change but whose front would.
  auto Bytes = disk::DevicePath(D.Where, Prefix->Bytes, Error);
  if (!Bytes)
    return false;
  const ToTextResult T = BytesToText(Bytes->data(), Bytes->size(), Scope::Path, false, false);
  if (!T.Text) {
    *Error = "the path does not render: " + T.Fault;
    return false;
  }
  D.Bytes = std::move(*Bytes);
  D.Text = *T.Text;
  D.Warnings.insert(D.Warnings.end(), Prefix->Notes.begin(), Prefix->Notes.end());
  return true;
}

// Sorts out the combinations that the option parser lets through, then takes one of two ways: a
// hardware path alone, or a partition's path from DerivePath with the hardware prefix added on
// request.
int RunPathOf(const PathOfState &S) {
  if (S.Hw.Given()) {
    if (S.Select.Given())
      return Usage("give --block or --netdev, or a file or partition, not both");
    return RunHardwarePathOf(S.Hw, S.Json);
  }
  // Reached only when no hardware device was selected, so these options would have no effect; they
  // are refused rather than ignored.
  if (S.Hw.V4 || S.Hw.V6 || !S.Hw.Uri.empty())
    return Usage("--ipv4, --ipv6 and --uri go with --netdev");
  if (!S.Hw.Sys.empty() || !S.Hw.Proc.empty())
    return Usage("--sysfs and --procfs go with --block and --netdev");
  bool IsUsage = false;
  std::string Error;
  // With false for LoaderAlone, --loader by itself is a usage error here and does not fall back to
  // the mounted EFI system partition.
  auto D = DerivePath(S.Select, false, &IsUsage, &Error);
  // Dropping D sends a failed prefix through the same error branch as a failed derivation. IsUsage
  // is still false then, so the exit code is that of a failure.
  if (D && S.Hw.Full && !PutHardwarePrefix(S.Hw, *D, &Error))
    D.reset();
  if (!D) {
    tool::Fail(Tool, Error);
    return IsUsage ? tool::ExitUsage : tool::ExitFailure;
  }
  if (!S.Json) {
    for (const std::string &W : D->Warnings)
      tool::Warn(Tool, W);
    return tool::Finish(Tool, D->Text + "\n", tool::ExitSuccess);
  }
  // The location's fields come first and the derived values are added to the same object, so the
  // new keys must not clash with those of LocationJson.
  nlohmann::json J = LocationJson(D->Where);
  J["device_path"] = D->Text;
  J["device_path_hex"] = tool::ToHex(D->Bytes);
  J["loader_check"] = D->LoaderCheck;
  J["warnings"] = D->Warnings;
  return tool::Finish(Tool, tool::JsonText(J), tool::ExitSuccess);
}

// Never fails: an error takes the place of the path in angle brackets, so one partition that
// cannot be encoded does not hide the others in the listing.
std::string PathText(const disk::Location &L) {
  std::string Error;
  auto Bytes = disk::DevicePath(L, {}, &Error);
  if (!Bytes)
    return "<" + Error + ">";
  const ToTextResult T = BytesToText(Bytes->data(), Bytes->size(), Scope::Path, false, false);
  return T.Text ? *T.Text : "<" + T.Fault + ">";
}

int RunEsp(const PathOfState &S) {
  std::string Error;
  const disk::EspSearch Found = disk::FindEsps(S.Select.Paths, &Error);
  // The search returns a plain struct, so a failure shows only in Error; an empty list without an
  // error means that nothing was found.
  if (!Error.empty())
    return tool::Fail(Tool, Error);
  if (S.Json) {
    nlohmann::json J;
    // Set to an array at once, because an untouched field would be written as null when nothing is
    // found.
    J["esps"] = nlohmann::json::array();
    for (const disk::Location &L : Found.Found) {
      nlohmann::json E = LocationJson(L);
      E["device_path"] = PathText(L);
      J["esps"].push_back(E);
    }
    J["skipped"] = Found.Skipped;
    // With no partition found the document is still written, so that the caller can read the
    // skipped mounts, but the exit code says failure.
    return tool::Finish(Tool, tool::JsonText(J),
                        Found.Found.empty() ? tool::ExitFailure : tool::ExitSuccess);
  }
  if (Found.Found.empty()) {
    for (const std::string &Why : Found.Skipped)
      tool::Warn(Tool, "passed over " + Why);
    return tool::Fail(Tool, "no mounted EFI system partition (looked at /efi, /boot/efi, /boot "
                            "and every vfat mount)");
  }
  std::ostringstream Out;
  // Without --all the bound is 1 whatever the list holds; this relies on the return above for an
  // empty list.
  for (std::size_t I = 0; I < (S.All ? Found.Found.size() : 1); ++I) {
    const disk::Location &L = Found.Found[I];
    // The newline in front of every block but the first leaves a blank line between partitions.
    Out << (I == 0 ? "" : "\n") << "mount: " << L.MountPoint << "\ndevice: " << L.PartitionDevice
        << "\ndisk: " << L.Disk << "\npartition: " << L.Part.Number << "\npath: " << PathText(L)
        << "\n";
  }
  return tool::Finish(Tool, Out.str(), tool::ExitSuccess);
}

} // namespace

std::vector<Command> AddPathOfCommands(CLI::App &App) {
  // CLI11 keeps references to these fields and fills them while parsing, after this function has
  // returned. The copies of the pointer in the two lambdas keep the object alive until the
  // commands run.
  auto S = std::make_shared<PathOfState>();
  CLI::App *PathOf = App.add_subcommand(
      "path-of", "the short-form device path (HD() and file) of a file, a partition of a disk "
                 "or disk image, or a partition device; with --full from the PCI root; the "
                 "whole path of a disk (--block) or of a network card (--netdev)");
  AddPartitionSelector(PathOf, S->Select, "");
  AddHardwareSelector(PathOf, S->Hw, true);
  PathOf->add_flag("--json", S->Json, "the fields, the path text, its bytes (and notes) as JSON");

  CLI::App *Esp = App.add_subcommand(
      "esp", "the mounted EFI system partition: its mount, device, number and HD() path");
  Esp->add_flag("--all", S->All, "every mounted EFI system partition, not the first alone");
  Esp->add_flag("--json", S->Json, "as JSON: every one found, and the vfat mounts passed over");
  // esp takes no partition selector, so it gets the mount table option on its own.
  AddMountTableOption(Esp, S->Select.Paths);
  return {{PathOf, [S] { return RunPathOf(*S); }}, {Esp, [S] { return RunEsp(*S); }}};
}

} // namespace devpath
