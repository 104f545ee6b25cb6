// SPDX-License-Identifier: MIT
// Efivarfs-style temporary directories for the boot-entry tests: writing a
// set of variables, reading every file back, and load options from text.
#pragma once

#include "tests/support/TemporaryDirectory.h"
#include "tools/common/TextCodec.h"
#include "tools/devpath/LoadOption.h"
#include "tools/devpath/PathConversion.h"
#include "tools/devpath/boot/VariableNames.h"
#include "tools/varstore/EfivarfsStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace devpath_test {

using Bytes = std::vector<std::uint8_t>;
// Variable name (global GUID) to the file's bytes: attributes, then data.
using Variables = std::map<std::string, Bytes>;
// File name to bytes: everything a directory holds.
using DirectoryBytes = std::map<std::string, Bytes>;

// The result is a whole file image, attributes before data, so it can be compared directly with an
// entry from Read.
inline Bytes Var(const Bytes &Data, std::uint32_t Attributes = 7) {
  return varstore::PrefixedBytes({Attributes, Data});
}

class BootDirectory : public testing::Test {
protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test writes through an empty
  // Dir, which would resolve against the working directory.
  void SetUp() override {
    Dir = testsupport::MakeTemporaryDirectory("bootvars");
    ASSERT_FALSE(Dir.empty());
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }

  // Opening truncates, so a named variable's old bytes are replaced, while files not in Vars stay;
  // a test that needs a fresh state must empty the directory first.
  void Write(const Variables &Vars) {
    for (const auto &[Name, File] : Vars) {
      std::ofstream Out(Dir / devpath::GlobalVariableFile(Name), std::ios::binary);
      Out.write(reinterpret_cast<const char *>(File.data()),
                static_cast<std::streamsize>(File.size()));
    }
  }

  // Keys are full file names, not variable names, and nothing is filtered, so comparing two
  // results also reveals stray files.
  DirectoryBytes Read() const {
    DirectoryBytes All;
    for (const auto &Entry : std::filesystem::directory_iterator(Dir)) {
      std::ifstream In(Entry.path(), std::ios::binary);
      All[Entry.path().filename().string()] =
          Bytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    }
    return All;
  }

  // Gives what Read would return after Write(Vars) into an empty directory, without touching the
  // disk.
  static DirectoryBytes AsFiles(const Variables &Vars) {
    DirectoryBytes All;
    for (const auto &[Name, File] : Vars)
      All[devpath::GlobalVariableFile(Name)] = File;
    return All;
  }

  // The device paths of one or more texts.
  static devpath::DevicePaths PathList(const std::vector<std::string> &Texts) {
    devpath::DevicePaths List;
    for (const auto &Text : Texts) {
      devpath::FromTextResult R =
          devpath::TextToBytes(Text, devpath::Scope::Path, devpath::Reading::Lenient);
      // ASSERT needs a void function, so a bad text is recorded as a failure and an empty path
      // keeps its place in the list.
      EXPECT_TRUE(R.Bytes) << Text << ": " << R.Error;
      List.push_back(R.Bytes.value_or(Bytes{}));
    }
    return List;
  }

  // Attributes here belong to the load option itself: Var(Option(1, ...)) encodes 1 inside the
  // data and puts Var's default 7 in the file's prefix.
  static Bytes Option(std::uint32_t Attributes, const std::u16string &Description,
                      const std::vector<std::string> &Paths, const Bytes &Optional = {}) {
    std::string Error;
    auto Encoded =
        devpath::EncodeLoadOption(Attributes, Description, PathList(Paths), Optional, &Error);
    EXPECT_TRUE(Encoded) << Error;
    return Encoded.value_or(Bytes{});
  }

  std::filesystem::path Dir;
};

} // namespace devpath_test
