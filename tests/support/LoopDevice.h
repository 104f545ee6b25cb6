// SPDX-License-Identifier: MIT
// A disk image attached to a loop device (losetup -P, optionally with
// 4096-byte sectors) and a filesystem mounted in a temporary directory, each
// undone by its destructor, so a failing test leaves no device attached or
// mounted. Partition devices are made with partx where the kernel does not
// scan the table itself. Both need root.
#pragma once

#include "tests/support/ToolProcess.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace disk_test {

inline bool InCi() {
  const char *Ci = std::getenv("CI");
  return Ci != nullptr && std::string(Ci) == "true";
}

class LoopDevice {
public:
  LoopDevice() = default;
  LoopDevice(const LoopDevice &) = delete;
  LoopDevice &operator=(const LoopDevice &) = delete;
  ~LoopDevice() { Detach(); }

  // Attaches Image; false with the reason when losetup could not.
  bool Attach(const std::string &Image, unsigned SectorSize, bool Partitions, std::string *Why) {
    std::vector<std::string> Args = {"losetup", "-f", "--show"};
    if (Partitions)
      Args.push_back("-P");
    if (SectorSize != 512) {
      Args.push_back("-b");
      Args.push_back(std::to_string(SectorSize));
    }
    Args.push_back(Image);
    toolrun::Run R = toolrun::RunProgram("/usr/bin/env", Args);
    if (R.Exit != 0 || R.Out.empty()) {
      *Why = "losetup: " + R.Err;
      return false;
    }
    Device = R.Out.substr(0, R.Out.find('\n'));
    if (Partitions && !std::filesystem::exists(Partition(1))) {
      // A kernel without the table's parser: partx adds them (BLKPG).
      toolrun::RunProgram("/usr/bin/env", {"partx", "-a", Device});
    }
    for (int I = 0; Partitions && I < 100 && !std::filesystem::exists(Partition(1)); ++I)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (Partitions && !std::filesystem::exists(Partition(1))) {
      *Why = "no partition device " + Partition(1) + " after losetup -P and partx -a";
      return false;
    }
    return true;
  }

  void Detach() {
    if (!Device.empty())
      toolrun::RunProgram("/usr/bin/env", {"losetup", "-d", Device});
    Device.clear();
  }

  const std::string &Path() const { return Device; }
  std::string Partition(unsigned N) const { return Device + "p" + std::to_string(N); }

private:
  std::string Device;
};

class MountedDirectory {
public:
  MountedDirectory() = default;
  MountedDirectory(const MountedDirectory &) = delete;
  MountedDirectory &operator=(const MountedDirectory &) = delete;
  ~MountedDirectory() { Unmount(); }

  bool Mount(const std::string &Device, const std::string &Where, std::string *Why) {
    std::filesystem::create_directories(Where);
    toolrun::Run R = toolrun::RunProgram("/usr/bin/env", {"mount", Device, Where});
    if (R.Exit != 0) {
      *Why = "mount: " + R.Err;
      return false;
    }
    Point = Where;
    return true;
  }

  void Unmount() {
    if (!Point.empty())
      toolrun::RunProgram("/usr/bin/env", {"umount", Point});
    Point.clear();
  }

  const std::string &Path() const { return Point; }

private:
  std::string Point;
};

} // namespace disk_test
