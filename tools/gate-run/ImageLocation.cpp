// SPDX-License-Identifier: MIT
#include "tools/gate-run/ImageLocation.h"

#include <filesystem>

#ifndef NSG_IMAGE_DIR_FROM_BIN
#error "the build defines NSG_IMAGE_DIR_FROM_BIN, the image folder relative to the program's"
#endif

namespace gaterun {

std::string DefaultImagePath() {
  constexpr const char *ImageName = "NetworkStackGate.efi";
  std::error_code Ec;
  const std::filesystem::path Self = std::filesystem::read_symlink("/proc/self/exe", Ec);
  if (Ec)
    return ImageName;
  const std::filesystem::path Installed =
      (Self.parent_path() / NSG_IMAGE_DIR_FROM_BIN / ImageName).lexically_normal();
  const std::filesystem::path Beside = Self.parent_path() / ImageName;
  if (!std::filesystem::exists(Installed, Ec) && std::filesystem::exists(Beside, Ec))
    return Beside.string();
  return Installed.string();
}

} // namespace gaterun
