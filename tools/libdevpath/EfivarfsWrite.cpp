// SPDX-License-Identifier: MIT
// nsgdp_efivarfs_write: one variable file written with the devpath tool's
// efivarfs writer, then read back and compared.
#include "base/ByteOrder.h"
#include "tools/common/Efivarfs.h"
#include "tools/devpath/boot/VariableFiles.h"
#include "tools/libdevpath/ErrorReport.h"
#include "tools/libdevpath/LibraryPool.h"

#include <nsg/devpath.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t AttributeBytes = sizeof(std::uint32_t);

nsgdp_status IoFailed(nsgdp_error *Error, const devpath::FileError &Why) {
  return nsgdp::FailSystemCall(Error, Why.Errno, Why.Text.c_str());
}

// The file's bytes (the attributes, then the data) are held whole: a size
// past what a buffer can hold is refused before any is made.
constexpr std::size_t LargestData = static_cast<std::size_t>(PTRDIFF_MAX) - AttributeBytes;

nsgdp_status Write(const char *directory, const char *variable, uint32_t attributes,
                   const void *data, size_t size, nsgdp_error *error) {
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

} // namespace

extern "C" {

nsgdp_status nsgdp_efivarfs_write(const char *directory, const char *variable, uint32_t attributes,
                                  const void *data, size_t size, nsgdp_error *error) {
  nsgdp::StartCall();
  if (directory == nullptr || variable == nullptr || (data == nullptr && size != 0))
    return nsgdp::Fail(error, NSGDP_ERR_NULL_ARGUMENT, 0, "a required pointer is NULL");
  if (std::strchr(variable, '/') != nullptr || !tool::ParseEfivarfsName(variable))
    return nsgdp::Fail(error, NSGDP_ERR_VARIABLE_NAME, 0,
                       "'%s' is not a Name-GUID variable file name", variable);
  if (size > LargestData)
    return nsgdp::FailTooLarge(error, "variable data");
  // No C++ exception leaves a C function: a buffer the system refuses is out
  // of memory.
  try {
    return Write(directory, variable, attributes, data, size, error);
  } catch (const std::bad_alloc &) {
    return nsgdp::Fail(error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
  }
}

} // extern "C"
