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

constexpr int RunsPerTool = 60;

const char *const DevpathWords[] = {
    "to-text",     "node-to-text", "from-text",      "node-from-text",
    "load-option", "boot-entries", "--display-only", "--shortcuts",
    "--file",      "--out",        "--json",         "--with-attributes",
    "--efivarfs",  "--help",       "--version",      "--bogus",
    "-",           "--",           "Pci(0,0)",       "PciRoot(0x0)/Pci(0x1F,0x2)",
    "7FFF0400",    "Boot0000"};
const char *const GateRunWords[] = {"--image",
                                    "--var",
                                    "--var-file",
                                    "--no-var",
                                    "--efivarfs",
                                    "--json",
                                    "--addresses",
                                    "--help",
                                    "--version",
                                    "--bogus",
                                    "SecureBoot=01",
                                    "Setup=",
                                    "NetworkStackVar=01 00",
                                    "SecureBoot",
                                    "Other:8be4df61-93ca-11d2-aa0d-00e098032b8c=00",
                                    "="};
const char *const Paths[] = {"reg",
                             "hex",
                             "vars",
                             "fifo",
                             "eio",
                             "missing",
                             "/dev/null",
                             "/dev/zero",
                             "/dev/full",
                             "vars/Boot0000"
                             "-8be4df61-93ca-11d2-aa0d-00e098032b8c"};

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

  template <std::size_t N>
  std::vector<std::string> RandomArgs(const char *const (&Words)[N]) {
    std::vector<std::string> Args;
    for (std::size_t Count = Rng() % 7; Count > 0; --Count) {
      switch (Rng() % 10) {
      case 0:
      case 1:
      case 2:
      case 3:
        Args.push_back(Words[Rng() % N]);
        break;
      case 4:
      case 5:
      case 6:
        Args.push_back(Paths[Rng() % std::size(Paths)]);
        break;
      case 7:
        Args.push_back(std::string(Words[Rng() % N]) + Paths[Rng() % std::size(Paths)]);
        break;
      default:
        Args.push_back(RandomWord());
      }
    }
    return Args;
  }

  void RunMany(const char *Program, bool Devpath) {
    MakeFiles();
    const char *const Inputs[] = {"/dev/null", "reg", "hex"};
    for (int I = 0; I < RunsPerTool; ++I) {
      const std::vector<std::string> Args =
          Devpath ? RandomArgs(DevpathWords) : RandomArgs(GateRunWords);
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
  RunMany(NSG_DEVPATH, true);
}

TEST_F(ToolProperty, GateRunEndsWithZeroOneOrTwo) {
  RunMany(NSG_GATE_RUN, false);
}

} // namespace
} // namespace tooltest
