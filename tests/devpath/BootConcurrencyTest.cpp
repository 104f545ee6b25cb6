// SPDX-License-Identifier: MIT
// Several boot commands at once on one directory: one writer at a time
// (the directory's lock), each planning from what the one before wrote, so
// every command that reports success has its entry in the directory and in
// BootOrder; and a command that cannot get the lock in time says the
// directory is busy and changes nothing.
#include "tests/devpath/BootCliFixture.h"
#include "tests/devpath/TypicalEntries.h"

#include <fcntl.h>
#include <regex>
#include <set>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace devpath_test;

class BootConcurrency : public BootCli {
protected:
  // The test holds the directory's lock, as another devpath would.
  struct HeldLock {
    explicit HeldLock(const std::filesystem::path &Dir)
        : Fd(::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
      EXPECT_GE(Fd, 0);
      EXPECT_EQ(::flock(Fd, LOCK_EX), 0);
    }
    ~HeldLock() { ::close(Fd); }
    int Fd;
  };
};

TEST_F(BootConcurrency, SixteenCreatesAtOnceAllLand) {
  const auto &T = TypicalEntries();
  constexpr int Commands = 16, Rounds = 4;
  const Bytes Debian = Option(1, u"debian", {T[0].Path});
  for (int Round = 0; Round < Rounds; ++Round) {
    SCOPED_TRACE("round " + std::to_string(Round));
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directory(Dir);
    Write({{"Boot0000", Var(Debian)}, {"BootOrder", Var(devpath::EncodeNumbers({0}))}});

    std::vector<toolrun::Run> Runs(Commands);
    std::vector<std::thread> Threads;
    for (int I = 0; I < Commands; ++I)
      Threads.emplace_back([&, I] {
        Runs[I] = OnDir({"boot", "create", "--label", "entry " + std::to_string(I), "--path",
                         T[3].Path, I % 2 ? "--first" : "--last"});
      });
    for (std::thread &Thread : Threads)
      Thread.join();

    // Each command that succeeded names the entry it made; the entry holds
    // its label.
    const std::regex Created("created (Boot[0-9A-F]{4}): ");
    std::set<std::uint16_t> Made;
    const DirectoryBytes Files = Read();
    for (int I = 0; I < Commands; ++I) {
      SCOPED_TRACE("command " + std::to_string(I));
      const toolrun::Run &R = Runs[I];
      ASSERT_EQ(R.Exit, 0) << R.Err; // the default wait is long enough for all of them
      std::smatch M;
      ASSERT_TRUE(std::regex_search(R.Out, M, Created)) << R.Out;
      const std::uint16_t Number = *devpath::OptionNumber("Boot", M[1].str());
      EXPECT_TRUE(Made.insert(Number).second) << M[1].str() << " reported twice";
      std::string Error;
      const auto Label = tool::Utf8ToUcs2("entry " + std::to_string(I), &Error);
      const auto File = Files.find(devpath::GlobalVariableFile(M[1].str()));
      ASSERT_NE(File, Files.end()) << M[1].str() << " is gone";
      EXPECT_EQ(File->second, Var(Option(1, *Label, {T[3].Path})));
    }
    // BootOrder holds every entry once: the old one and the 16 new ones.
    const Bytes Order = Files.at(devpath::GlobalVariableFile("BootOrder"));
    const std::vector<std::uint16_t> Numbers =
        devpath::DecodeNumbers(Order.data() + varstore::AttributePrefixBytes,
                               Order.size() - varstore::AttributePrefixBytes);
    std::multiset<std::uint16_t> InOrder(Numbers.begin(), Numbers.end());
    Made.insert(0);
    EXPECT_EQ(InOrder, std::multiset<std::uint16_t>(Made.begin(), Made.end()));
    EXPECT_EQ(Files.size(), Made.size() + 1) << "an entry, BootOrder and nothing else";
  }
}

TEST_F(BootConcurrency, BusyDirectoryFailsAfterItsWaitAndChangesNothing) {
  const auto &T = TypicalEntries();
  Write({{"Boot0000", Var(Option(1, u"debian", {T[0].Path}))},
         {"BootOrder", Var(devpath::EncodeNumbers({0}))}});
  const DirectoryBytes Before = Read();
  HeldLock Lock(Dir);
  ::setenv("DEVPATH_LOCK_WAIT", "0.3", 1);
  const std::vector<std::vector<std::string>> Changing = {
      {"boot", "create", "--label", "x", "--path", T[3].Path},
      {"boot", "delete", "0000"},
      {"boot", "order", "0000"},
      {"boot", "timeout", "5"},
      {"boot", "deactivate", "0000"},
      {"boot", "set-path", "0000", "--path", T[3].Path},
  };
  for (const auto &Args : Changing) {
    SCOPED_TRACE(Args[1]);
    const auto Start = std::chrono::steady_clock::now();
    const toolrun::Run R = OnDir(Args);
    const auto Waited = std::chrono::steady_clock::now() - Start;
    EXPECT_EQ(R.Exit, 1) << R.Err;
    EXPECT_NE(R.Err.find("devpath: " + Dir.string() +
                         " is busy: another program is changing its variables (waited 0.3 s); "
                         "nothing changed"),
              std::string::npos)
        << R.Err;
    EXPECT_EQ(R.Out, "");
    EXPECT_GE(Waited, std::chrono::milliseconds(300));
    EXPECT_EQ(Read(), Before);
  }
  // A dry run changes nothing and takes no lock.
  const toolrun::Run Dry = OnDir({"boot", "timeout", "5", "--dry-run"});
  EXPECT_EQ(Dry.Exit, 0) << Dry.Err;
  EXPECT_NE(Dry.Out.find("would create Timeout"), std::string::npos) << Dry.Out;
  ::unsetenv("DEVPATH_LOCK_WAIT");
}

} // namespace
