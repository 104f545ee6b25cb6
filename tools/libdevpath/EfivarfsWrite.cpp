// SPDX-License-Identifier: MIT
// nsgdp_efivarfs_write: one variable written through the tools' variable
// store (under its lock, read back and compared), as devpath writes.
#include "tools/libdevpath/ErrorReport.h"
#include "tools/varstore/EfivarfsStore.h"

#include <nsg/devpath.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

nsgdp_status IoFailed(nsgdp_error *Error, const varstore::StoreError &Why) {
  nsgdp_status Status =
      nsgdp::Fail(Error, Why.ReadBackDiffers ? NSGDP_ERR_VARIABLE_READ_BACK : NSGDP_ERR_VARIABLE_IO,
                  0, "%s", Why.Text.c_str());
  errno = Why.Errno; // set last: formatting the reason may change it
  return Status;
}

} // namespace

extern "C" {

nsgdp_status nsgdp_efivarfs_write(const char *directory, const char *variable, uint32_t attributes,
                                  const void *data, size_t size, nsgdp_error *error) {
  if (directory == nullptr || variable == nullptr || (data == nullptr && size != 0))
    return nsgdp::Fail(error, NSGDP_ERR_NULL_ARGUMENT, 0, "a required pointer is NULL");
  std::optional<varstore::VariableName> Name;
  if (std::strchr(variable, '/') == nullptr)
    Name = varstore::ParseEfivarfsName(variable);
  if (!Name)
    return nsgdp::Fail(error, NSGDP_ERR_VARIABLE_NAME, 0,
                       "'%s' is not a Name-GUID variable file name", variable);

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
  const bool Existed = !varstore::ReadIfPresent(Store, *Name, &Before, &Why) || Before.has_value();
  if (varstore::WriteChecked(Store, *Name, Value, &Why))
    return nsgdp::Succeed(error);
  if (!Existed) {
    varstore::StoreError Ignored; // the first failure is the one reported
    Store.Remove(*Name, &Ignored);
  }
  return IoFailed(error, Why);
}

} // extern "C"
