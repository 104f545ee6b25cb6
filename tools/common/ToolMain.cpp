// SPDX-License-Identifier: MIT
#include "tools/common/ToolMain.h"

#include "nsg/Version.h"
#include "tools/common/FileOutput.h"
#include "tools/common/TextCodec.h"

#include <csignal>
#include <exception>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace tool {

namespace {

// A closed standard output is reopened read-only on /dev/null, so writing to
// it still fails (EBADF) as the closed descriptor would.
void KeepStandardDescriptors() {
  const int Modes[] = {O_RDONLY, O_RDONLY, O_WRONLY};
  for (int Fd = 0; Fd < 3; ++Fd)
    if (::fcntl(Fd, F_GETFD) < 0) {
      const int Opened = ::open("/dev/null", Modes[Fd]);
      if (Opened >= 0 && Opened != Fd) {
        ::dup2(Opened, Fd);
        ::close(Opened);
      }
    }
}

// Messages quote file names, arguments and variable contents: escaped, so
// none of them can act on the terminal or forge a line of its own.
void Say(const char *Tool, const std::string &Message) {
  std::cerr << Tool << ": " << EscapeControls(Message) << "\n";
}

std::string UnexpectedText(CLI::App &App, const CLI::ExtrasError &E) {
  const std::vector<std::string> Rest = App.remaining(true);
  if (Rest.empty())
    return E.what();
  const std::string &First = Rest.front();
  if (!First.empty() && First[0] == '-')
    return "unknown option " + First;
  const bool AnySubcommand = !App.get_subcommands().empty();
  const std::function<bool(CLI::App *)> All = [](CLI::App *) { return true; };
  if (!App.get_subcommands(All).empty() && !AnySubcommand)
    return "unknown subcommand " + First;
  return "unexpected argument " + First;
}

} // namespace

void DescribeTool(CLI::App &App, const char *Tool) {
  App.set_version_flag("--version", std::string(Tool) + " " + NSG_VERSION_STRING,
                       "print the version and exit");
  App.footer(ExitStatusHelp);
}

std::optional<int> ParseCommandLine(CLI::App &App, int Argc, char **Argv, const char *Tool) {
  try {
    App.parse(Argc, Argv);
    return std::nullopt;
  } catch (const CLI::CallForHelp &E) {
    App.exit(E);
  } catch (const CLI::CallForAllHelp &E) {
    App.exit(E);
  } catch (const CLI::CallForVersion &E) {
    App.exit(E);
  } catch (const CLI::ExtrasError &E) {
    Say(Tool, UnexpectedText(App, E) + " (see " + Tool + " --help)");
    return ExitUsage;
  } catch (const CLI::ParseError &E) {
    Say(Tool, E.what() + std::string(" (see ") + Tool + " --help)");
    return ExitUsage;
  }
  std::cout.flush();
  if (!std::cout)
    return Fail(Tool, "cannot write standard output");
  return ExitSuccess;
}

int Fail(const char *Tool, const std::string &Message) {
  Say(Tool, Message);
  return ExitFailure;
}

void Warn(const char *Tool, const std::string &Message) {
  Say(Tool, "warning: " + Message);
}

int Finish(const char *Tool, std::string_view Out, int Status) {
  std::string Error;
  if (!WriteStandardOutput(Out, &Error))
    return Fail(Tool, Error);
  return Status;
}

int RunTool(const char *Tool, const std::function<int()> &Body) {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN); // past a file size limit, write fails with EFBIG
  KeepStandardDescriptors();
  try {
    return Body();
  } catch (const std::exception &E) {
    return Fail(Tool, std::string("unexpected failure: ") + E.what());
  }
}

} // namespace tool
