// SPDX-License-Identifier: MIT
// Boot commands killed at each of their system calls (strace's injection of
// SIGKILL at the Nth call of each system call the command makes): after any
// kill every variable holds its old bytes or its new bytes, never fewer or
// other ones, and the only file a kill may leave besides them is a hidden
// temporary, which no listing shows and the next changing command removes.
#include "tests/devpath/BootCliFixture.h"
#include "tests/devpath/TypicalEntries.h"
#include "tools/common/HexText.h"

#include <map>
#include <regex>
#include <sstream>

namespace {

using namespace devpath_test;

std::string FindStrace() {
  for (const char *Dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
    const std::string Path = std::string(Dir) + "/strace";
    if (::access(Path.c_str(), X_OK) == 0)
      return Path;
  }
  return "";
}

struct CallCounts {
  std::map<std::string, int> All;        // system call name to the number of calls
  std::map<std::string, int> BeforeLock; // of those, the calls before the first flock
};

// The calls of a strace -f output file.
CallCounts CountCalls(const std::string &TraceFile) {
  CallCounts Counts;
  std::istringstream Lines(toolrun::Slurp(TraceFile));
  const std::regex Call("^[0-9]+ +([a-z0-9_]+)\\(");
  std::smatch M;
  bool Locked = false;
  for (std::string Line; std::getline(Lines, Line);)
    if (std::regex_search(Line, M, Call)) {
      Locked = Locked || M[1].str() == "flock";
      ++Counts.All[M[1].str()];
      if (!Locked)
        ++Counts.BeforeLock[M[1].str()];
    }
  return Counts;
}

// The first call of each kind a kill goes at. In a plain build that is
// every call (but execve, which strace makes, starting the program). In a
// sanitizer build the runtime makes about a thousand calls of its own
// (mapping shadow memory), nearly all before the command takes its lock,
// and a command changes nothing before it holds the lock: there the kills
// start at the lock.
int FirstKilled(const CallCounts &Counts, const std::string &Call) {
  if (Call == "execve")
    return Counts.All.at(Call) + 1;
#ifdef NSG_SANITIZED_TOOL
  const auto Before = Counts.BeforeLock.find(Call);
  return Before == Counts.BeforeLock.end() ? 1 : Before->second + 1;
#else
  return 1;
#endif
}

// ".Name-GUID.tmp": the store's temporary file for a variable.
bool IsTemporary(const std::string &File) {
  static const std::regex Temporary("^\\..+-[0-9a-f-]{36}\\.tmp$");
  return std::regex_match(File, Temporary);
}

class BootCrash : public BootCli {
protected:
  void Reset(const Variables &Vars) {
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directory(Dir);
    Write(Vars);
  }

  // Each file now is a variable of Old or New with the bytes of one of
  // them, or a temporary; each variable missing now is missing in one of
  // them. Returns the temporaries.
  int CheckOldOrNew(const DirectoryBytes &Old, const DirectoryBytes &New) {
    const DirectoryBytes Now = Read();
    int Temporaries = 0;
    for (const auto &[File, Bytes] : Now) {
      if (IsTemporary(File)) {
        ++Temporaries;
        continue;
      }
      const auto O = Old.find(File), N = New.find(File);
      EXPECT_TRUE((O != Old.end() && O->second == Bytes) || (N != New.end() && N->second == Bytes))
          << File << " holds " << tool::ToHex(Bytes) << ", neither its old nor its new bytes";
    }
    for (const DirectoryBytes *Side : {&Old, &New})
      for (const auto &[File, Bytes] : *Side)
        if (!Now.count(File)) {
          EXPECT_TRUE(!Old.count(File) || !New.count(File)) << File << " is gone";
        }
    return Temporaries;
  }
};

TEST_F(BootCrash, KilledAtEverySystemCallLeavesOldOrNewBytes) {
  const std::string Strace = FindStrace();
  if (Strace.empty()) {
    if (std::getenv("CI") != nullptr)
      FAIL() << "strace is missing (CI installs it)";
    GTEST_SKIP() << "strace is not installed";
  }
#ifdef NSG_SANITIZED_TOOL
  ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1); // LeakSanitizer cannot run under ptrace
#endif
  const auto &T = TypicalEntries();
  const Variables Machine = {
      {"Boot0000", Var(Option(1, u"debian", {T[0].Path}))},
      {"Boot0001", Var(Option(1, u"PXE", {T[1].Path}))},
      {"Boot0003", Var(Option(1, u"Windows Boot Manager", {T[4].Path}, T[4].OptionalData))},
      {"BootOrder", Var(devpath::EncodeNumbers({1, 0, 3}))},
      {"BootNext", Var(devpath::EncodeNumbers({1}))},
      {"Timeout", Var(devpath::EncodeNumbers({5}))},
  };
  const std::vector<std::vector<std::string>> Commands = {
      {"boot", "create", "--label", "USB", "--path", T[3].Path, "--next"},
      {"boot", "set-path", "0003", "--path", T[3].Path},
      {"boot", "order", "0003,0000,0001"},
      {"boot", "delete", "0001"},
      {"boot", "deactivate", "0000"},
  };
  const std::string TraceFile = (Dir.parent_path() / (Dir.filename().string() + ".trace")).string();
  for (const auto &Command : Commands) {
    SCOPED_TRACE(Command[1]);
    std::vector<std::string> Args = Command;
    Args.insert(Args.end(), {"--efivarfs", Dir.string()});

    // One clean run under strace: the new bytes and the calls it makes.
    Reset(Machine);
    const DirectoryBytes Old = Read();
    std::vector<std::string> Traced = {"-f", "-qq", "-o", TraceFile, NSG_DEVPATH};
    Traced.insert(Traced.end(), Args.begin(), Args.end());
    const toolrun::Run Clean = toolrun::RunProgram(Strace, Traced);
    ASSERT_EQ(Clean.Exit, 0) << Clean.Err;
    const DirectoryBytes New = Read();
    ASSERT_NE(New, Old);
    const CallCounts Calls = CountCalls(TraceFile);
    std::filesystem::remove(TraceFile);

    std::string Missed; // injections that did not kill
    for (const auto &[Call, Count] : Calls.All)
      for (int N = FirstKilled(Calls, Call); N <= Count; ++N) {
        SCOPED_TRACE(Call + " #" + std::to_string(N));
        Reset(Machine);
        std::vector<std::string> Argv = {
            "-f",       "-qq",
            "-o",       "/dev/null",
            "-e",       "trace=" + Call,
            "-e",       "inject=" + Call + ":signal=SIGKILL:when=" + std::to_string(N),
            NSG_DEVPATH};
        Argv.insert(Argv.end(), Args.begin(), Args.end());
        const toolrun::Run R = toolrun::RunProgram(Strace, Argv);
        if (R.Exit != 128 + SIGKILL)
          Missed += " " + Call + "#" + std::to_string(N) + " (exit " + std::to_string(R.Exit) + ")";
        if (CheckOldOrNew(Old, New) == 0)
          continue;
        // The listing does not show the temporary; the next changing
        // command removes it.
        const toolrun::Run Listing = OnDir({"boot-entries"});
        EXPECT_EQ(Listing.Err.find(".tmp"), std::string::npos) << Listing.Err;
        EXPECT_EQ(Listing.Out.find(".tmp"), std::string::npos) << Listing.Out;
        EXPECT_EQ(OnDir({"boot", "timeout", "7"}).Exit, 0);
        for (const auto &[File, Bytes] : Read())
          EXPECT_FALSE(IsTemporary(File)) << File << " left after the next command";
      }
    // Every injection killed the command where it was aimed.
    EXPECT_EQ(Missed, "");
  }
}

} // namespace
