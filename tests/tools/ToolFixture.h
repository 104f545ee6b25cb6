// SPDX-License-Identifier: MIT
// What the tool tests share: a scratch directory per test, efivarfs-style
// files, load options and the two programs.
#pragma once

#include "tests/support/ToolProcess.h"
#include "tools/common/HexText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace tooltest {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Each suffix starts with the dash that joins name and GUID, so a plain name plus a suffix is the
// whole efivarfs file name: "Setup" + SetupGuid.
inline const std::string GlobalGuid = "-8be4df61-93ca-11d2-aa0d-00e098032b8c";
inline const std::string SetupGuid = "-ec87d643-eba4-4bb5-a1e5-3f3e36b20da9";
inline const std::string StackGuid = "-d1405d16-7afc-4695-bb12-41459d3695a2";

inline void WriteBytes(const fs::path &P, const Bytes &B) {
  std::ofstream Out(P, std::ios::binary);
  Out.write(reinterpret_cast<const char *>(B.data()), static_cast<std::streamsize>(B.size()));
}

// An efivarfs file: 4 attribute bytes, then the data.
inline void WriteVariable(const fs::path &P, const Bytes &Data) {
  Bytes B{0x07, 0, 0, 0};
  B.insert(B.end(), Data.begin(), Data.end());
  WriteBytes(P, B);
}

inline Bytes HexBytes(const std::string &Text) {
  std::string Error;
  return tool::ParseHex(Text, &Error).value();
}

// PciRoot(0x0)/Pci(0x1F,0x2)
inline const std::string PciPathHex = "02010C00D041030A0000000001010600021F7FFF0400";

// Lays the option out as attributes (4 bytes), path length (2 bytes), description, path, with
// numbers low byte first. The default path is 22 bytes, so its length is stored as 16 00. The
// field holds 16 bits: a path past 65535 bytes would not fit it.
inline Bytes LoadOption(std::uint32_t Attributes, const std::u16string &Description,
                        const Bytes &Path = HexBytes(PciPathHex)) {
  Bytes Out;
  for (int I = 0; I < 4; ++I)
    Out.push_back(static_cast<std::uint8_t>(Attributes >> (8 * I)));
  Out.push_back(static_cast<std::uint8_t>(Path.size()));
  Out.push_back(static_cast<std::uint8_t>(Path.size() >> 8));
  // The appended NUL goes through the loop too and becomes the description's two-byte terminator.
  for (char16_t C : Description + u'\0') {
    Out.push_back(static_cast<std::uint8_t>(C));
    Out.push_back(static_cast<std::uint8_t>(C >> 8));
  }
  Out.insert(Out.end(), Path.begin(), Path.end());
  return Out;
}

class ScratchDirectory : public testing::Test {
protected:
  void SetUp() override {
    // A parameterized test's name holds a slash, as in ExitStatusAndMessages/EmptyFile, which
    // would otherwise add a directory level.
    std::string Name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char &C : Name)
      if (C == '/')
        C = '_';
    Dir = fs::temp_directory_path() / ("tool-test-" + std::to_string(::getpid()) + "-" + Name);
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override {
    std::error_code Ec;
    // Deleting entries needs rights on the directory, not on the files in it, so files of mode 0
    // need no such step.
    fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add, Ec);
    fs::remove_all(Dir, Ec);
  }
  std::string Expand(const std::string &Text) const {
    std::string Out = Text;
    // The search restarts at the beginning after each replacement, so it ends because Dir's own
    // path holds no "{DIR}".
    for (std::size_t At; (At = Out.find("{DIR}")) != std::string::npos;)
      Out.replace(At, 5, Dir.string());
    return Out;
  }
  fs::path Dir;
};

} // namespace tooltest
