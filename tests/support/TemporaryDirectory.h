// SPDX-License-Identifier: MIT
// A fresh directory of a test's own under the system's temporary directory.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

// Makes PREFIX-XXXXXX in the temporary directory; an empty path when it
// cannot be made. The caller removes it.
inline std::filesystem::path MakeTemporaryDirectory(const std::string &Prefix) {
  std::string Template = (std::filesystem::temp_directory_path() / (Prefix + "-XXXXXX")).string();
  if (::mkdtemp(Template.data()) == nullptr)
    return {};
  return Template;
}

} // namespace testsupport
