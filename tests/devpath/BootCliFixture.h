// SPDX-License-Identifier: MIT
// The built devpath run on efivarfs-style temporary directories.
#pragma once

#include "tests/devpath/BootFixture.h"
#include "tests/support/ToolProcess.h"

#include <string>
#include <vector>

namespace devpath_test {

class BootCli : public BootDirectory {
protected:
  static toolrun::Run Devpath(const std::vector<std::string> &Args) {
    return toolrun::RunProgram(NSG_DEVPATH, Args);
  }
  // Args with --efivarfs pointing at the test's directory.
  toolrun::Run OnDir(std::vector<std::string> Args) {
    Args.push_back("--efivarfs");
    Args.push_back(Dir.string());
    return Devpath(Args);
  }
};

} // namespace devpath_test
