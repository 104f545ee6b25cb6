// SPDX-License-Identifier: MIT
// gate-run: runs the real NetworkStackGate.efi in the firmware simulator with
// a chosen variable store and reports what the driver read, decided, installed
// and returned. Exit status 0 whenever the image ran, whatever it returned.
#include "loader/ImageLoader.h"
#include "sim/FirmwareSimulator.h"
#include "tools/common/FileInput.h"
#include "tools/common/JsonText.h"
#include "tools/common/ToolMain.h"
#include "tools/gate-run/GateReport.h"
#include "tools/gate-run/ImageLocation.h"
#include "tools/gate-run/VariableStore.h"

#include <string>
#include <vector>

namespace {

using gaterun::Tool;

// Filled by the command line parser in main() and only read by Run(). The initial values hold for
// options that are not given.
struct Options {
  std::string ImagePath = gaterun::DefaultImagePath();
  // Empty selects the embedded default store in Run().
  std::string Efivarfs;
  gaterun::StoreEdits Edits;
  bool Json = false;
  bool Addresses = false;
};

// Settles the store before it reads the image, so a bad edit or directory is reported without
// loading or starting anything.
int Run(const Options &O) {
  try {
    std::vector<sim::Variable> Store =
        O.Efivarfs.empty() ? gaterun::DefaultStore() : gaterun::ReadEfivarfs(O.Efivarfs);
    Store = gaterun::ApplyEdits(std::move(Store), O.Edits);

    tool::FileRead File = tool::ReadRegularFile(O.ImagePath);
    if (!File.Bytes)
      return tool::Fail(Tool, "image: " + File.Error);
    // Image must stay alive until the report is built, which reads its base address and relocation
    // count after the run.
    const loader::LoadedImage Image(*File.Bytes);

    // Declared after Image and so destroyed before it.
    sim::Firmware Fw;
    // Every variable must be in the firmware before Start(), since the driver reads them while it
    // runs. The data is moved out, so Store is not to be used after this loop.
    for (sim::Variable &V : Store)
      Fw.SetVariable(V.Name, V.Guid, std::move(V.Data), V.Attributes);
    // The driver's status goes into the report only. An error status still ends in ExitSuccess
    // below.
    const EFI_STATUS Status = Image.Start(Fw.ImageHandle(), Fw.SystemTable());

    gaterun::RunReport Report = gaterun::DescribeRun(Fw, Status);
    Report.ImagePath = O.ImagePath;
    Report.LoadAddress = reinterpret_cast<std::uint64_t>(Image.Base());
    Report.Relocations = Image.RelocationsApplied();
    return tool::Finish(Tool,
                        O.Json ? tool::JsonText(gaterun::RenderJson(Report, O.Addresses))
                               : gaterun::RenderText(Report, O.Addresses),
                        tool::ExitSuccess);
  } catch (const gaterun::InputError &E) {
    // Errors in the store and the edits end here. Their text already names the bad value, while
    // image errors get the path put in front.
    return tool::Fail(Tool, E.what());
  } catch (const loader::ImageError &E) {
    return tool::Fail(Tool, O.ImagePath + ": " + E.what());
  }
}

} // namespace

int main(int Argc, char **Argv) {
  return tool::RunTool(Tool, [&] {
    // The help text repeats the values of DefaultStore() and the order of ApplyEdits(), so a
    // change to either has to be made here too.
    CLI::App App{"Runs NetworkStackGate.efi in the firmware simulator and reports its decision.\n"
                 "Without --efivarfs the store is the embedded default: SecureBoot = 00,\n"
                 "Setup = 4800 bytes of 00 with byte 0xC44 = 01 and byte 0xC4B = 01,\n"
                 "NetworkStackVar = 01 00 00 00 00 00 00 00. Edits apply in the order\n"
                 "--var, --var-file, --no-var.",
                 Tool};
    tool::DescribeTool(App, Tool);
    Options O;
    // The options are bound to the fields of O by reference, so O has to outlive the parsing. An
    // option left out keeps the field's initial value.
    App.add_option("--image", O.ImagePath,
                   "EFI image to run (default: the installed one, or the one built next to "
                   "gate-run)");
    App.add_option("--var", O.Edits.Vars,
                   "NAME=HEX or NAME:GUID=HEX: set a variable to these bytes, white space "
                   "allowed in HEX (repeatable)");
    App.add_option("--var-file", O.Edits.VarFiles,
                   "NAME=PATH or NAME:GUID=PATH: set a variable to a file's bytes (repeatable)");
    App.add_option("--no-var", O.Edits.NoVars, "NAME or NAME:GUID: remove a variable (repeatable)");
    App.add_option("--efivarfs", O.Efivarfs,
                   "take the gate's three variables from a Linux efivarfs directory (only "
                   "those files are opened, only read)");
    App.add_flag("--json", O.Json, "write one JSON object instead of the text report");
    App.add_flag("--addresses", O.Addresses,
                 "also report the load and handle addresses (they differ from run to run)");
    // A status here means the command line already settled the outcome, and nothing is run.
    if (const auto Status = tool::ParseCommandLine(App, Argc, Argv, Tool))
      return *Status;
    return Run(O);
  });
}
