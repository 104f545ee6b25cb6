// SPDX-License-Identifier: MIT
// nsgdp_efivarfs_write: one variable written through the tools' variable
// store (under its lock, read back and compared), as devpath writes.
#include "tools/libdevpath/ErrorReport.h"
#include "tools/libdevpath/LibraryPool.h"
#include "tools/varstore/EfivarfsStore.h"

#include <nsg/devpath.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

nsgdp_status IoFailed(nsgdp_error *Error, const varstore::StoreError &Why) {
  if (Why.ReadBackDiffers)
    return nsgdp::Fail(Error, NSGDP_ERR_VARIABLE_READ_BACK, 0, "%s", Why.Text.c_str());
  return nsgdp::FailSystemCall(Error, Why.Errno, Why.Text.c_str());
}

// The file's bytes (the attributes, then the data) are held whole: a size
// past what a buffer can hold is refused before any is made.
constexpr std::size_t LargestData =
    static_cast<std::size_t>(PTRDIFF_MAX) - varstore::AttributePrefixBytes;

nsgdp_status Write(const char *directory, const varstore::VariableName &Name, uint32_t attributes,
                   const void *data, size_t size, nsgdp_error *error) {
  varstore::Variable Value;
  Value.Attributes = attributes;
  if (size != 0) {
    const auto *Bytes = static_cast<const std::uint8_t *>(data);
    Value.Data.assign(Bytes, Bytes + size);
  }

  varstore::EfivarfsStore Store(directory);
  varstore::StoreError Why;
  std::optional<varstore::Variable> Before;
  if (!Store.Lock(varstore::DefaultLockWait, &Why))
    return IoFailed(error, Why);
  const bool Existed = !varstore::ReadIfPresent(Store, Name, &Before, &Why) || Before.has_value();
  if (varstore::WriteChecked(Store, Name, Value, &Why))
    return nsgdp::Succeed(error);
  if (!Existed) {
    varstore::StoreError Ignored; // the first failure is the one reported
    Store.Remove(Name, &Ignored);
  }
  return IoFailed(error, Why);
}

} // namespace

extern "C" {

nsgdp_status nsgdp_efivarfs_write(const char *directory, const char *variable, uint32_t attributes,
                                  const void *data, size_t size, nsgdp_error *error) {
  nsgdp::StartCall();
  if (directory == nullptr || variable == nullptr || (data == nullptr && size != 0))
    return nsgdp::Fail(error, NSGDP_ERR_NULL_ARGUMENT, 0, "a required pointer is NULL");
  std::optional<varstore::VariableName> Name;
  if (std::strchr(variable, '/') == nullptr)
    Name = varstore::ParseEfivarfsName(variable);
  if (!Name)
    return nsgdp::Fail(error, NSGDP_ERR_VARIABLE_NAME, 0,
                       "'%s' is not a Name-GUID variable file name", variable);
  if (size > LargestData)
    return nsgdp::FailTooLarge(error, "variable data");
  // No C++ exception leaves a C function: a buffer the system refuses is out
  // of memory.
  try {
    return Write(directory, *Name, attributes, data, size, error);
  } catch (const std::bad_alloc &) {
    return nsgdp::Fail(error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
  }
}

} // extern "C"
