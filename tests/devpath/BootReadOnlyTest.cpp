// SPDX-License-Identifier: MIT
// Boot commands on a read-only directory (a read-only bind mount, as a
// read-only efivarfs refuses writes): exit status 1, the system's reason,
// and every variable as it was. Needs root for the mount; under CI it runs.
#include "tests/devpath/BootCliFixture.h"
#include "tests/devpath/TypicalEntries.h"

#include <sys/mount.h>
#include <unistd.h>

namespace {

using namespace devpath_test;

// Dir seen read-only at another path; unmounted in every outcome.
struct ReadOnlyView {
  explicit ReadOnlyView(const std::filesystem::path &Dir) : Path(Dir.string() + "-ro") {
    std::filesystem::create_directory(Path);
    Mounted = ::mount(Dir.c_str(), Path.c_str(), nullptr, MS_BIND, nullptr) == 0;
    ReadOnly = Mounted && ::mount(nullptr, Path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                                  nullptr) == 0;
  }
  ~ReadOnlyView() {
    if (Mounted)
      ::umount2(Path.c_str(), MNT_DETACH);
    std::filesystem::remove(Path);
  }
  std::string Path;
  bool Mounted = false, ReadOnly = false;
};

class BootReadOnly : public BootCli {};

TEST_F(BootReadOnly, EveryChangeFailsWithNothingChanged) {
  if (::geteuid() != 0) {
    if (std::getenv("CI") != nullptr)
      FAIL() << "CI runs the tests as root";
    GTEST_SKIP() << "a read-only bind mount needs root";
  }
  const auto &T = TypicalEntries();
  Write({{"Boot0000", Var(Option(1, u"debian", {T[0].Path}))},
         {"BootOrder", Var(devpath::EncodeNumbers({0}))},
         {"Timeout", Var(devpath::EncodeNumbers({5}))}});
  const DirectoryBytes Before = Read();
  ReadOnlyView View(Dir);
  ASSERT_TRUE(View.ReadOnly) << "cannot mount " << View.Path << " read-only";
  const std::vector<std::vector<std::string>> Changing = {
      {"boot", "create", "--label", "x", "--path", T[3].Path},
      {"boot", "delete", "0000"},
      {"boot", "order", "0000,0000", "--force"},
      {"boot", "timeout", "--clear"},
      {"boot", "deactivate", "0000"},
      {"boot", "set-path", "0000", "--path", T[3].Path},
  };
  for (std::vector<std::string> Args : Changing) {
    SCOPED_TRACE(Args[1]);
    Args.insert(Args.end(), {"--efivarfs", View.Path});
    const toolrun::Run R = Devpath(Args);
    EXPECT_EQ(R.Exit, 1) << R.Err;
    EXPECT_NE(R.Err.find("Read-only file system"), std::string::npos) << R.Err;
    EXPECT_EQ(R.Err.find("could not undo"), std::string::npos) << R.Err;
    EXPECT_EQ(Read(), Before);
  }
}

} // namespace
