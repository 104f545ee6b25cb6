// SPDX-License-Identifier: MIT
#include "tools/hwpath/NvmeIdentify.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/nvme_ioctl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace hwpath {

namespace {
// Reads a namespace's 8-byte EUI-64 from its NVMe controller. The device node is first matched
// against the numbers sysfs gives, then opened, sent one admin command and closed before the
// result is judged. Every failure returns nullopt with the reason in *Why, which must not be null;
// success leaves *Why untouched.
constexpr std::uint8_t IdentifyOpcode = 0x06;
constexpr std::uint32_t CnsNamespace = 0x00;
constexpr std::size_t IdentifySize = 4096;
constexpr std::size_t EuiOffset = 120; // EUI64 in the Identify Namespace data
} // namespace

std::optional<std::array<std::uint8_t, 8>> IdentifyNamespaceEui(const Host &H,
                                                                const std::string &Controller,
                                                                std::uint32_t Nsid,
                                                                std::string *Why) {
  const std::string Node = "/dev/" + Controller;
  // The node must be the controller sysfs names.
  FILE *Dev = std::fopen((H.Sys + "/class/nvme/" + Controller + "/dev").c_str(), "r");
  unsigned Major = 0, Minor = 0;
  const bool Numbers = Dev != nullptr && std::fscanf(Dev, "%u:%u", &Major, &Minor) == 2;
  if (Dev != nullptr)
    std::fclose(Dev);
  struct stat St {};
  // Must be a character device with the same numbers: if sysfs reads "241:0", a node with 241:1 is
  // refused, so the command cannot go to a different device.
  if (!Numbers || ::stat(Node.c_str(), &St) != 0 || !S_ISCHR(St.st_mode) ||
      major(St.st_rdev) != Major || minor(St.st_rdev) != Minor) {
    *Why = "sysfs has no eui and " + Node + " is not the controller's device node";
    return std::nullopt;
  }
  const int Fd = ::open(Node.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) {
    *Why = "sysfs has no eui and " + Node + " cannot be opened: " + std::strerror(errno);
    return std::nullopt;
  }
  std::vector<std::uint8_t> Data(IdentifySize);
  nvme_admin_cmd Cmd{};
  Cmd.opcode = IdentifyOpcode;
  Cmd.nsid = Nsid;
  Cmd.addr = reinterpret_cast<std::uintptr_t>(Data.data());
  Cmd.data_len = IdentifySize;
  Cmd.cdw10 = CnsNamespace;
  const int Rc = ::ioctl(Fd, NVME_IOCTL_ADMIN_CMD, &Cmd);
  // Saved before close, which may overwrite errno.
  const int Err = errno;
  ::close(Fd);
  // Negative means the call failed and errno says why; positive is the status the controller
  // returned.
  if (Rc != 0) {
    *Why = "sysfs has no eui and Identify Namespace on " + Node +
           " failed: " + (Rc < 0 ? std::strerror(Err) : "NVMe status " + std::to_string(Rc));
    return std::nullopt;
  }
  std::array<std::uint8_t, 8> Eui{};
  // Copies bytes 120 to 127 in the order the controller gave them.
  std::memcpy(Eui.data(), Data.data() + EuiOffset, Eui.size());
  return Eui;
}

} // namespace hwpath
