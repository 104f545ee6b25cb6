// SPDX-License-Identifier: MIT
// devpath: device paths between their binary and text forms, EFI_LOAD_OPTION
// decoding and encoding, and the boot entries of a Linux efivarfs directory
// listed and changed.
#include "tools/common/ToolMain.h"
#include "tools/devpath/Commands.h"

int main(int Argc, char **Argv) {
  using namespace devpath;
  return tool::RunTool(Tool, [&] {
    CLI::App App{"Device paths between binary and text, load options and boot entries", Tool};
    tool::DescribeTool(App, Tool);
    std::vector<Command> Commands = AddToTextCommands(App);
    for (Command &C : AddFromTextCommands(App))
      Commands.push_back(std::move(C));
    Commands.push_back(AddLoadOptionCommand(App));
    Commands.push_back(AddBootEntriesCommand(App));
    Commands.push_back(AddMakeLoadOptionCommand(App));
    Commands.push_back(AddBootCommand(App));
    for (Command &C : AddPathOfCommands(App))
      Commands.push_back(std::move(C));
    for (Command &C : Commands)
      C.Sub->footer(tool::ExitStatusHelp);

    if (const auto Status = tool::ParseCommandLine(App, Argc, Argv, Tool))
      return *Status;
    for (const Command &C : Commands)
      if (C.Sub->parsed())
        return C.Run();
    std::string Names;
    for (const Command &C : Commands)
      Names += (Names.empty() ? "" : ", ") + C.Sub->get_name();
    std::cerr << Tool << ": a subcommand is required: " << Names << " (see " << Tool
              << " --help)\n";
    return tool::ExitUsage;
  });
}
