// gate-run: runs the real NetworkStackGate.efi in the firmware simulator with
// a chosen variable store and reports what the driver read, decided, installed
// and returned. Exit status 0 whenever the image ran, whatever it returned.
#include "host/FirmwareSimulator.h"
#include "host/ImageLoader.h"
#include "tools/gate-run/GateReport.h"
#include "tools/gate-run/VariableStore.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The image built next to this program.
std::string DefaultImagePath() {
  std::error_code Ec;
  const std::filesystem::path Self = std::filesystem::read_symlink("/proc/self/exe", Ec);
  if (Ec)
    return "NetworkStackGate.efi";
  return (Self.parent_path() / "NetworkStackGate.efi").string();
}

} // namespace

int main(int Argc, char **Argv) {
  CLI::App App{"Runs NetworkStackGate.efi in the firmware simulator and reports its decision.\n"
               "Without --efivarfs the store is the embedded default: SecureBoot = 00,\n"
               "Setup = 4800 bytes of 00 with byte 0xC44 = 01 and byte 0xC4B = 01,\n"
               "NetworkStackVar = 01 00 00 00 00 00 00 00. Edits apply in the order\n"
               "--var, --var-file, --no-var.",
               "gate-run"};
  std::string ImagePath = DefaultImagePath();
  std::string Efivarfs;
  gaterun::StoreEdits Edits;
  bool Json = false;

  App.add_option("--image", ImagePath,
                 "EFI image to run (default: the one built next to gate-run)");
  App.add_option("--var", Edits.Vars,
                 "NAME=HEX or NAME:GUID=HEX: set a variable to these bytes (repeatable)");
  App.add_option("--var-file", Edits.VarFiles,
                 "NAME=PATH or NAME:GUID=PATH: set a variable to a file's bytes (repeatable)");
  App.add_option("--no-var", Edits.NoVars, "NAME or NAME:GUID: remove a variable (repeatable)");
  App.add_option("--efivarfs", Efivarfs,
                 "take the variables from a Linux efivarfs directory (read only)");
  App.add_flag("--json", Json, "write one JSON object instead of the text report");
  CLI11_PARSE(App, Argc, Argv);

  try {
    std::vector<sim::Variable> Store =
        Efivarfs.empty() ? gaterun::DefaultStore() : gaterun::ReadEfivarfs(Efivarfs);
    Store = gaterun::ApplyEdits(std::move(Store), Edits);

    const sim::LoadedImage Image(sim::ReadImageFile(ImagePath));

    sim::Firmware Fw;
    for (sim::Variable &V : Store)
      Fw.SetVariable(V.Name, V.Guid, std::move(V.Data), V.Attributes);
    const EFI_STATUS Status = Image.Start(Fw.ImageHandle(), Fw.SystemTable());

    gaterun::RunReport Report = gaterun::DescribeRun(Fw, Status);
    Report.ImagePath = ImagePath;
    Report.LoadAddress = reinterpret_cast<std::uint64_t>(Image.Base());
    Report.Relocations = Image.RelocationsApplied();
    if (Json)
      std::cout << gaterun::RenderJson(Report).dump(2) << "\n";
    else
      std::cout << gaterun::RenderText(Report);
    return 0;
  } catch (const gaterun::InputError &E) {
    std::cerr << "gate-run: " << E.what() << "\n";
  } catch (const sim::ImageError &E) {
    std::cerr << "gate-run: " << ImagePath << ": " << E.what() << "\n";
  }
  return 1;
}
