// SPDX-License-Identifier: MIT
// The subcommands of devpath. Each Add function puts its subcommands on the
// application, with options bound to state of its own, and says what to run
// when one of them is the one given.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace devpath {

inline constexpr char Tool[] = "devpath";

struct Command {
  CLI::App *Sub;
  std::function<int()> Run; // the exit status; output already written
};

std::vector<Command> AddToTextCommands(CLI::App &App);   // to-text, node-to-text
std::vector<Command> AddFromTextCommands(CLI::App &App); // from-text, node-from-text
Command AddLoadOptionCommand(CLI::App &App);
Command AddBootEntriesCommand(CLI::App &App);
Command AddMakeLoadOptionCommand(CLI::App &App);
Command AddBootCommand(CLI::App &App);                 // boot create, delete, order, ...
std::vector<Command> AddPathOfCommands(CLI::App &App); // path-of, esp

// The input of a conversion: the argument when one was given, else all of
// standard input (bounded), its line breaks taken off the end. Standard input
// of no bytes is refused. With Blank::Refused, so is input of white space
// alone (hex: nothing to convert); with Blank::Kept it is passed on (device
// path text, which the library reads: "" is the empty path).
enum class Blank { Refused, Kept };
std::optional<std::string> ArgumentOrStandardInput(const CLI::App &Sub, const char *Argument,
                                                   const std::string &Value, std::string *Error,
                                                   Blank Input = Blank::Refused);

} // namespace devpath
