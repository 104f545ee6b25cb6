// SPDX-License-Identifier: MIT
#include "tools/gate-run/ImageLocation.h"

#include <filesystem>

#include "loader/PeFormat.h"

#ifndef NSG_IMAGE_DIR_FROM_BIN
#error "the build defines NSG_IMAGE_DIR_FROM_BIN, the image folder relative to the program's"
#endif

namespace gaterun {

// Chooses the file name at compile time, then tries two places worked out from the target of
// /proc/self/exe.
std::string DefaultImagePath() {
  // The loader runs only images of this machine: the AArch64 build of the
  // driver on AArch64.
  constexpr const char *ImageName = loader::pe::HostMachine == loader::pe::MachineArm64
                                        ? "NetworkStackGate-aa64.efi"
                                        : "NetworkStackGate.efi";
  std::error_code Ec;
  const std::filesystem::path Self = std::filesystem::read_symlink("/proc/self/exe", Ec);
  // Without that link there is no directory to start from, so the bare name is left to the working
  // directory.
  if (Ec)
    return ImageName;
  const std::filesystem::path Installed =
      (Self.parent_path() / NSG_IMAGE_DIR_FROM_BIN / ImageName).lexically_normal();
  const std::filesystem::path Beside = Self.parent_path() / ImageName;
  // The installed image wins when both exist; an error in either check counts as absent.
  if (!std::filesystem::exists(Installed, Ec) && std::filesystem::exists(Beside, Ec))
    return Beside.string();
  return Installed.string();
}

} // namespace gaterun
