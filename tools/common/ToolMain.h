// SPDX-License-Identifier: MIT
// What both tools do the same way around their own work: exit statuses,
// messages that start with the tool's name, command-line errors, --version,
// and the last write to standard output.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tool {

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1; // an error in the input or the system
inline constexpr int ExitUsage = 2;   // the command line could not be parsed

inline constexpr char ExitStatusHelp[] =
    "Exit status: 0 success; 1 an error in the input or the system (the message on\n"
    "standard error says what); 2 a usage error (unknown option or subcommand, a\n"
    "missing value).\n";

// Adds --version (the project's version) and the exit statuses to --help.
void DescribeTool(CLI::App &App, const char *Tool);

// Parses the command line. Returns the status to exit with when the run ends
// here: 0 after --help or --version, 2 after a usage error (reported), 1 when
// the help text could not be written; nothing when the tool goes on.
std::optional<int> ParseCommandLine(CLI::App &App, int Argc, char **Argv, const char *Tool);

// "TOOL: Message" on standard error; returns ExitFailure.
int Fail(const char *Tool, const std::string &Message);
void Warn(const char *Tool, const std::string &Message);

// Writes Out to standard output and returns Status, or ExitFailure (with a
// message) when the write did not go through.
int Finish(const char *Tool, std::string_view Out, int Status);

// Runs the tool's main body. SIGPIPE and SIGXFSZ are ignored (a closed pipe
// or a file size limit is a write error, not a signal), descriptors 0 to 2 are kept open so that no
// file the tool opens takes their place, and an exception that escapes is reported as an error
// instead of aborting.
int RunTool(const char *Tool, const std::function<int()> &Body);

} // namespace tool
