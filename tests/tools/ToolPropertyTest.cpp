// SPDX-License-Identifier: MIT
// Both tools on random command lines over random files of every kind
// (regular, directory, FIFO, device, a read that fails with EIO, efivarfs
// directories of random entries): whatever the input, each run ends by
// itself within the time bound with exit status 0, 1 or 2, never a signal.
// The seed is fixed so a failure can be replayed; the printed command line
// says which run failed.
#include "tests/tools/ToolFixture.h"

#include <random>
#include <sys/stat.h>

namespace tooltest {
namespace {

constexpr int RunsPerTool = 40;

// The words a command line is made of: subcommands, then options, some of
// which take a value. A few unknown ones keep the usage errors in the mix.
struct Word {
  const char *Text;
  bool TakesValue;
};
const char *const DevpathSubcommands[] = {"to-text",          "node-to-text", "from-text",
                                          "node-from-text",   "load-option",  "boot-entries",
                                          "make-load-option", "frobnicate"};
const Word DevpathOptions[] = {{"--display-only", false},
                               {"--shortcuts", false},
                               {"--file", true},
                               {"--out", true},
                               {"--json", false},
                               {"--with-attributes", false},
                               {"--efivarfs", true},
                               {"--help", false},
                               {"--bogus", false},
                               {"Pci(0,0)", false},
                               {"PciRoot(0x0)/Pci(0x1F,0x2)", false},
                               {"7FFF0400", false},
                               {"Boot0000", false},
                               {"--description", true},
                               {"--path", true},
                               {"--optional-data", true},
                               {"--optional-data-text", true},
                               {"--kind", true}};
// The boot subcommands change the directory they are given: every run names
// the scratch efivarfs directory last (a second --efivarfs is a usage error),
// so none can reach the machine's own variables.
const char *const BootSubcommands[] = {"create",   "delete",     "order",    "next", "timeout",
                                       "activate", "deactivate", "set-path", "bogus"};
// Boot0000 to Boot0005 of the scratch directory: random bytes, a good
// option, a directory, a FIFO and a link to a file whose read fails.
const char *const BootNumbers[] = {"0000", "0001", "0002", "0003", "0004", "0005", "0009"};
const Word BootOptions[] = {{"--label", true},  {"--path", true},        {"--first", false},
                            {"--last", false},  {"--before", true},      {"--next", false},
                            {"--clear", false}, {"--force", false},      {"--dry-run", false},
                            {"0000", false},    {"0002", false},         {"0,2,1", false},
                            {"5", false},       {"PciRoot(0x0)", false}, {"--optional-data", true}};
const Word GateRunOptions[] = {{"--image", true},      {"--var", true},      {"--var-file", true},
                               {"--no-var", true},     {"--efivarfs", true}, {"--json", false},
                               {"--addresses", false}, {"--bogus", false}};
const char *const GateValues[] = {"SecureBoot=01",
                                  "Setup=",
                                  "NetworkStackVar=01 00",
                                  "SecureBoot",
                                  "Other:8be4df61-93ca-11d2-aa0d-00e098032b8c=00",
                                  "=",
                                  "Setup"};
const char *const Paths[] = {"reg",       "hex",
                             "vars",      "fifo",
                             "eio",       "missing",
                             "/dev/null", "/dev/zero",
                             "/dev/full", "vars/Boot0000-8be4df61-93ca-11d2-aa0d-00e098032b8c"};

class ToolProperty : public ScratchDirectory {
protected:
  std::mt19937 Rng{20261223};

  Bytes RandomBytes(std::size_t Max) {
    Bytes B(Rng() % (Max + 1));
    for (auto &Byte : B)
      Byte = static_cast<std::uint8_t>(Rng());
    return B;
  }

  // Argument bytes: anything but NUL (argv cannot carry it) and '/' (so a
  // random --out stays inside the scratch directory, the working directory).
  std::string RandomWord() {
    std::string W;
    for (std::size_t N = 1 + Rng() % 12; N > 0; --N) {
      char C = static_cast<char>(Rng());
      W += C == 0 || C == '/' ? 'x' : C;
    }
    return W;
  }

  void MakeFiles() {
    WriteBytes(Dir / "reg", RandomBytes(300));
    std::string Hex = tool::ToHex(RandomBytes(40)) + " 7FFF0400\n";
    WriteBytes(Dir / "hex", Bytes(Hex.begin(), Hex.end()));
    ASSERT_EQ(::mkfifo((Dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/proc/self/mem", Dir / "eio");
    const fs::path V = Dir / "vars";
    fs::create_directory(V);
    for (const char *Name :
         {"Boot0000", "Boot0001", "BootOrder", "BootNext", "BootCurrent", "SecureBoot"})
      WriteBytes(V / (Name + GlobalGuid), RandomBytes(Rng() % 2 ? 8 : 80));
    WriteVariable(V / ("Boot0002" + GlobalGuid), LoadOption(1, u"ok"));
    WriteBytes(V / ("Setup" + SetupGuid), RandomBytes(4900));
    WriteBytes(V / ("NetworkStackVar" + StackGuid), RandomBytes(12));
    fs::create_directory(V / ("Boot0003" + GlobalGuid));
    ASSERT_EQ(::mkfifo((V / ("Boot0004" + GlobalGuid)).c_str(), 0600), 0);
    fs::create_symlink("/proc/self/mem", V / ("Boot0005" + GlobalGuid));
    WriteBytes(V / ("\xC1\x93"
                    "ecureBoot" +
                    GlobalGuid),
               {7, 0, 0, 0, 1});
  }

  std::string RandomValue(bool Gate) {
    switch (Rng() % 4) {
    case 0:
    case 1:
      return Paths[Rng() % std::size(Paths)];
    case 2:
      if (Gate)
        return std::string(GateValues[Rng() % std::size(GateValues)]) +
               (Rng() % 2 ? Paths[Rng() % std::size(Paths)] : "");
      [[fallthrough]];
    default:
      return RandomWord();
    }
  }

  template <std::size_t N>
  std::vector<std::string> RandomArgs(const Word (&Options)[N], bool Gate) {
    std::vector<std::string> Args;
    if (!Gate && Rng() % 10 != 0)
      Args.push_back(DevpathSubcommands[Rng() % std::size(DevpathSubcommands)]);
    for (std::size_t Count = Rng() % 5; Count > 0; --Count) {
      const unsigned Pick = Rng() % 10;
      if (Pick < 7) {
        const Word &W = Options[Rng() % N];
        Args.push_back(W.Text);
        if (W.TakesValue && Rng() % 10 != 0)
          Args.push_back(RandomValue(Gate));
      } else {
        Args.push_back(RandomValue(Gate));
      }
    }
    return Args;
  }

  // Half the runs start from a well-formed request, so that they reach the
  // variables (random, a directory, a FIFO, an unreadable one) and not just
  // the parser.
  std::vector<std::string> RandomBootArgs() {
    const std::size_t Sub = Rng() % std::size(BootSubcommands);
    std::vector<std::string> Args = {"boot", BootSubcommands[Sub]};
    if (Rng() % 2) {
      const char *Number = BootNumbers[Rng() % std::size(BootNumbers)];
      const std::string Name = BootSubcommands[Sub];
      if (Name == "create")
        Args.insert(Args.end(), {"--label", RandomWord(), "--path", "PciRoot(0x0)"});
      else if (Name == "order")
        Args.push_back(std::string(Number) + ",0002");
      else if (Name == "timeout")
        Args.push_back("5");
      else if (Name != "bogus")
        Args.push_back(Number);
      if (Name == "set-path")
        Args.insert(Args.end(), {"--path", "PciRoot(0x0)/Pci(0x1F,0x2)"});
    }
    for (std::size_t Count = Rng() % 4; Count > 0; --Count) {
      const Word &W = BootOptions[Rng() % std::size(BootOptions)];
      Args.push_back(W.Text);
      if (W.TakesValue)
        Args.push_back(Rng() % 2 ? "PciRoot(0x0)/Pci(0x1F,0x2)" : RandomValue(false));
    }
    Args.push_back("--efivarfs");
    Args.push_back("vars");
    return Args;
  }

  enum class Tool { Devpath, DevpathBoot, GateRun };

  void RunMany(const char *Program, Tool Which) {
    MakeFiles();
    const char *const Inputs[] = {"/dev/null", "reg", "hex"};
    for (int I = 0; I < RunsPerTool; ++I) {
      const std::vector<std::string> Args =
          Which == Tool::Devpath   ? RandomArgs(DevpathOptions, false)
          : Which == Tool::GateRun ? RandomArgs(GateRunOptions, true)
                                   : RandomBootArgs();
      toolrun::Io With;
      With.Cwd = Dir.string();
      With.Stdin = (Dir / Inputs[Rng() % std::size(Inputs)]).string();
      if (With.Stdin == (Dir / "/dev/null").string())
        With.Stdin = "/dev/null";
      With.Stdout = Rng() % 8 == 0 ? "/dev/full" : "";
      With.TimeoutSeconds = 10;
      const toolrun::Run R = toolrun::RunProgram(Program, Args, With);
      std::string Line = Program;
      for (const std::string &A : Args)
        Line += " '" + A + "'";
      ASSERT_FALSE(R.TimedOut) << "hang: " << Line;
      EXPECT_TRUE(R.Exit == 0 || R.Exit == 1 || R.Exit == 2)
          << "exit " << R.Exit << ": " << Line << "\n"
          << R.Err;
    }
  }
};

TEST_F(ToolProperty, DevpathEndsWithZeroOneOrTwo) {
  RunMany(NSG_DEVPATH, Tool::Devpath);
}

TEST_F(ToolProperty, DevpathBootEndsWithZeroOneOrTwo) {
  RunMany(NSG_DEVPATH, Tool::DevpathBoot);
}

TEST_F(ToolProperty, GateRunEndsWithZeroOneOrTwo) {
  RunMany(NSG_GATE_RUN, Tool::GateRun);
}

} // namespace
} // namespace tooltest
