// SPDX-License-Identifier: MIT
// A FAT filesystem made inside a partition of a disk image file, with
// directories and files put in by mtools: what an ESP holds, without root
// (mkfs.vfat --offset, mmd and mcopy -i IMAGE@@OFFSET).
#pragma once

#include "tests/support/ToolProcess.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace disk_test {

struct FatFile {
  std::string Path; // "/EFI/test/x.efi"; its directories are made first
  std::string Contents;
};

// The filesystem from block First (of Block bytes) on, Kib KiB long.
// Returns false with the reason (a missing program's name among it).
inline bool MakeFatPartition(const std::string &Image, std::uint64_t First, std::uint32_t Block,
                             std::uint64_t Kib, const std::vector<FatFile> &Files,
                             std::string *Why) {
  auto Run = [Why](const std::vector<std::string> &Args) {
    std::vector<std::string> Full = {"MTOOLS_SKIP_CHECK=1"};
    Full.insert(Full.end(), Args.begin(), Args.end());
    const toolrun::Run R = toolrun::RunProgram("/usr/bin/env", Full);
    if (R.Exit != 0)
      *Why = Args[0] + " (dosfstools, mtools): " + (R.Exit == 127 ? "not installed" : R.Err);
    return R.Exit == 0;
  };
  if (!Run({"mkfs.vfat", "-S", std::to_string(Block), "--offset", std::to_string(First), Image,
            std::to_string(Kib)}))
    return false;
  const std::string At = Image + "@@" + std::to_string(First * Block);
  std::vector<std::string> Made;
  for (const FatFile &F : Files) {
    for (std::size_t Slash = F.Path.find('/', 1); Slash != std::string::npos;
         Slash = F.Path.find('/', Slash + 1)) {
      const std::string Dir = F.Path.substr(0, Slash);
      if (std::find(Made.begin(), Made.end(), Dir) == Made.end()) {
        if (!Run({"mmd", "-i", At, "::" + Dir}))
          return false;
        Made.push_back(Dir);
      }
    }
    const std::string Local = Image + ".file";
    std::ofstream(Local, std::ios::binary) << F.Contents;
    const bool Copied = Run({"mcopy", "-i", At, Local, "::" + F.Path});
    std::remove(Local.c_str());
    if (!Copied)
      return false;
  }
  return true;
}

} // namespace disk_test
