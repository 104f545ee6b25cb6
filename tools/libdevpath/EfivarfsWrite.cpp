// SPDX-License-Identifier: MIT
// nsgdp_efivarfs_write: one variable file written with the devpath tool's
// efivarfs writer, then read back and compared.
#include "base/ByteOrder.h"
#include "tools/common/Efivarfs.h"
#include "tools/devpath/boot/VariableFiles.h"
#include "tools/libdevpath/ErrorReport.h"

#include <nsg/devpath.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t AttributeBytes = sizeof(std::uint32_t);

nsgdp_status IoFailed(nsgdp_error *Error, const devpath::FileError &Why) {
  nsgdp_status Status = nsgdp::Fail(Error, NSGDP_ERR_VARIABLE_IO, 0, "%s", Why.Text.c_str());
  errno = Why.Errno; // set last: formatting the reason may change it
  return Status;
}

} // namespace

extern "C" {

nsgdp_status nsgdp_efivarfs_write(const char *directory, const char *variable, uint32_t attributes,
                                  const void *data, size_t size, nsgdp_error *error) {
  if (directory == nullptr || variable == nullptr || (data == nullptr && size != 0))
    return nsgdp::Fail(error, NSGDP_ERR_NULL_ARGUMENT, 0, "a required pointer is NULL");
  if (std::strchr(variable, '/') != nullptr || !tool::ParseEfivarfsName(variable))
    return nsgdp::Fail(error, NSGDP_ERR_VARIABLE_NAME, 0,
                       "'%s' is not a Name-GUID variable file name", variable);

  std::vector<std::uint8_t> Bytes(AttributeBytes + size);
  WriteUnaligned32(Bytes.data(), attributes);
  if (size != 0)
    std::memcpy(Bytes.data() + AttributeBytes, data, size);

  devpath::EfivarfsDirectory Files(directory);
  std::vector<std::uint8_t> Before;
  devpath::FileError Why;
  bool Existed = Files.Read(variable, &Before, &Why) || Why.Errno != ENOENT;
  // The writer itself removes a new file whose write failed.
  if (!Files.Write(variable, Bytes, &Why))
    return IoFailed(error, Why);

  std::vector<std::uint8_t> After;
  bool ReadBack = Files.Read(variable, &After, &Why);
  if (ReadBack && After == Bytes)
    return nsgdp::Succeed(error);
  if (!Existed) {
    devpath::FileError Ignored; // the first failure is the one reported
    Files.Remove(variable, &Ignored);
  }
  if (!ReadBack)
    return IoFailed(error, Why);
  return nsgdp::Fail(error, NSGDP_ERR_VARIABLE_READ_BACK, 0,
                     "%s/%s: read back %zu bytes that differ from the %zu written", directory,
                     variable, After.size(), Bytes.size());
}

} // extern "C"
