// SPDX-License-Identifier: MIT
// The library's face of tools/hwpath: the derivation's node texts made into
// bytes by the library's own text conversion.
#include "devicepath/DevicePathNodes.h"
#include "tools/hwpath/HardwarePath.h"
#include "tools/libdevpath/ErrorReport.h"
#include "tools/libdevpath/LibraryPool.h"

#include <nsg/devpath_hardware.h>

#include <cstring>

namespace nsgdp {

namespace {

// Turns a block device or network interface into device path bytes for C callers. Each entry point
// resets the allocation flag, clears the outputs, checks its arguments, builds a Host and passes
// the derived result to Deliver. Deliver converts the text, inserts an optional URI node and joins
// the notes. Outputs are filled after the last step that can fail, so an error leaves them null
// and zero. A null root keeps the Host's default.
hwpath::Host HostOf(const char *Sysfs, const char *Procfs) {
  hwpath::Host H;
  if (Sysfs != nullptr)
    H.Sys = Sysfs;
  if (Procfs != nullptr)
    H.Proc = Procfs;
  // An exact comparison: "/sys/" or a copied tree elsewhere gives false.
  H.AskDevices = H.Sys == "/sys";
  return H;
}

// The path's bytes (with Uri before the end node when given) and the notes.
nsgdp_status Deliver(const hwpath::Result<hwpath::HardwarePath> &R, const char *Uri, void **Path,
                     size_t *Size, char **Notes, nsgdp_error *Error) {
  if (!R.Value)
    return Fail(Error, NSGDP_ERR_NO_HARDWARE_PATH, 0, "%s", R.Error.c_str());
  void *Bytes = nullptr;
  size_t Length = 0;
  nsgdp_status S = nsgdp_path_from_text(R.Value->Text().c_str(), 0, &Bytes, &Length, Error);
  if (S != NSGDP_OK)
    return S;
  if (Uri != nullptr) {
    const auto Node = hwpath::UriNode(Uri);
    // From here on Bytes is owned by this function, so each failing return frees it first.
    if (!Node) {
      nsgdp_free(Bytes);
      return Fail(Error, NSGDP_ERR_PARSER_FAILED, 0, "the URI is longer than one node holds");
    }
    void *Longer = Allocate(Length + Node->size());
    if (Longer == nullptr) {
      nsgdp_free(Bytes);
      return Fail(Error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
    }
    auto *Out = static_cast<unsigned char *>(Longer);
    // The end node must stay last, so the URI node goes in front of it. With a 30-byte path, a
    // 4-byte end node and a 20-byte URI node, 26 bytes are copied, the URI node lands at 26 and
    // the end node at 46, 50 in all.
    std::memcpy(Out, Bytes, Length - NodeHeaderSize);
    std::memcpy(Out + Length - NodeHeaderSize, Node->data(), Node->size());
    std::memcpy(Out + Length - NodeHeaderSize + Node->size(),
                static_cast<unsigned char *>(Bytes) + Length - NodeHeaderSize, NodeHeaderSize);
    nsgdp_free(Bytes);
    Bytes = Longer;
    Length += Node->size();
  }
  // Without notes *Notes stays null, as Clear left it. Notes "a" and "b" become "a\nb\n", 5 bytes
  // with the NUL.
  if (Notes != nullptr && !R.Value->Notes.empty()) {
    std::string All;
    for (const std::string &N : R.Value->Notes)
      All += N + "\n";
    char *Text = static_cast<char *>(Allocate(All.size() + 1));
    if (Text == nullptr) {
      nsgdp_free(Bytes);
      return Fail(Error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
    }
    std::memcpy(Text, All.c_str(), All.size() + 1);
    *Notes = Text;
  }
  *Path = Bytes;
  *Size = Length;
  return Succeed(Error);
}

// Runs before the null checks, so each pointer is tested here, and a call refused for one null
// pointer still clears the others.
void Clear(void **Path, size_t *Size, char **Notes) {
  if (Path != nullptr)
    *Path = nullptr;
  if (Size != nullptr)
    *Size = 0;
  if (Notes != nullptr)
    *Notes = nullptr;
}

} // namespace

} // namespace nsgdp

extern "C" {

nsgdp_status nsgdp_hardware_path_of_block(const char *sysfs, unsigned major, unsigned minor,
                                          void **path, size_t *size, char **notes,
                                          nsgdp_error *error) {
  // Without this, an allocation that failed in an earlier call on this thread would make Fail
  // report out of memory.
  nsgdp::StartCall();
  nsgdp::Clear(path, size, notes);
  if (path == nullptr || size == nullptr)
    return nsgdp::Fail(error, NSGDP_ERR_NULL_ARGUMENT, 0, "path and size pointers are required");
  return nsgdp::Deliver(hwpath::BlockDevicePath(nsgdp::HostOf(sysfs, nullptr), major, minor),
                        nullptr, path, size, notes, error);
}

nsgdp_status nsgdp_hardware_path_of_netdev(const char *sysfs, const char *procfs,
                                           const char *interface, unsigned flags, const char *uri,
                                           void **path, size_t *size, char **notes,
                                           nsgdp_error *error) {
  nsgdp::StartCall();
  nsgdp::Clear(path, size, notes);
  if (interface == nullptr || path == nullptr || size == nullptr)
    return nsgdp::Fail(error, NSGDP_ERR_NULL_ARGUMENT, 0,
                       "interface, path and size pointers are required");
  // Refused rather than ignored; the message shows just the unknown bits.
  if ((flags & ~NSGDP_NETDEV_IPV6) != 0)
    return nsgdp::Fail(error, NSGDP_ERR_BAD_FLAGS, 0, "unknown flags 0x%X",
                       flags & ~NSGDP_NETDEV_IPV6);
  const auto Ip = (flags & NSGDP_NETDEV_IPV6) != 0 ? hwpath::IpVersion::V6 : hwpath::IpVersion::V4;
  return nsgdp::Deliver(hwpath::NetworkPath(nsgdp::HostOf(sysfs, procfs), interface, Ip), uri, path,
                        size, notes, error);
}

} // extern "C"
