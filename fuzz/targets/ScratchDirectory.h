// SPDX-License-Identifier: MIT
// A directory of the fuzz run's own for targets that write files: in
// /dev/shm when there is one (no disk writes), named by Stem and the process.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace fuzz {

inline std::filesystem::path MakeScratchDirectory(const char *Stem) {
  std::filesystem::path Base =
      std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
  std::filesystem::path Dir = Base / (std::string(Stem) + "-" + std::to_string(getpid()));
  std::filesystem::create_directories(Dir);
  return Dir;
}

} // namespace fuzz
