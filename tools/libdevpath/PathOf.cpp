// SPDX-License-Identifier: MIT
// nsgdp_path_of_file, nsgdp_path_of_partition: the short-form device path
// derivation of tools/disk (the one devpath path-of runs) behind the C
// interface.
#include "tools/disk/ShortFormPath.h"
#include "tools/libdevpath/ErrorReport.h"
#include "tools/libdevpath/LibraryPool.h"

#include <nsg/devpath.h>

#include <cstring>

namespace {

// Finds a partition, or a file on one, and hands its short-form device path to a C caller in a
// buffer from the library pool. Both entry points start the call, refuse bad arguments and ask
// tools/disk for a location. Hand then turns the location into bytes, or reports the reason
// collected in Why. The caller's path and size are written only once the copy is made.
nsgdp_status Hand(const std::optional<disk::Location> &L, const std::string &Why, void **path,
                  size_t *size, nsgdp_error *error) {
  if (!L)
    return nsgdp::Fail(error, NSGDP_ERR_NO_PARTITION_PATH, 0, "%s", Why.c_str());
  std::string Error;
  auto Bytes = disk::DevicePath(*L, {}, &Error);
  if (!Bytes)
    return nsgdp::Fail(error, NSGDP_ERR_NO_PARTITION_PATH, 0, "%s", Error.c_str());
  void *Out = nsgdp::Allocate(Bytes->size());
  if (Out == nullptr)
    return nsgdp::Fail(error, NSGDP_ERR_NO_MEMORY, 0, "out of memory");
  std::memcpy(Out, Bytes->data(), Bytes->size());
  *path = Out;
  *size = Bytes->size();
  return nsgdp::Succeed(error);
}

} // namespace

extern "C" {

nsgdp_status nsgdp_path_of_file(const char *file, void **path, size_t *size, nsgdp_error *error) {
  // First: an earlier call's failed allocation must not make this call's
  // faults out of memory.
  nsgdp::StartCall();
  if (file == nullptr || path == nullptr || size == nullptr)
    return nsgdp::Fail(error, NSGDP_ERR_NULL_ARGUMENT, 0, "a required pointer is NULL");
  std::string Why;
  const auto L = disk::LocateFile(disk::HostPaths{}, file, &Why);
  return Hand(L, Why, path, size, error);
}

nsgdp_status nsgdp_path_of_partition(const char *disk, uint32_t partition, uint32_t block_size,
                                     const char *loader, void **path, size_t *size,
                                     nsgdp_error *error) {
  nsgdp::StartCall(); // first, as in nsgdp_path_of_file
  if (disk == nullptr || path == nullptr || size == nullptr)
    return nsgdp::Fail(error, NSGDP_ERR_NULL_ARGUMENT, 0, "a required pointer is NULL");
  // The size is checked even when partition is 0, where it is not used afterwards.
  if (block_size != 0 && block_size != 512 && block_size != 4096)
    return nsgdp::Fail(error, NSGDP_ERR_BAD_FLAGS, 0, "block size %u is not 0, 512 or 4096",
                       block_size);
  std::string Why;
  std::optional<disk::Location> L;
  const disk::HostPaths Paths;
  // Partition 0 means that disk is itself the partition device. A block size of 0 is passed on as
  // nullopt, so LocateDiskPartition never gets 0 as a size.
  if (partition == 0)
    L = disk::LocatePartitionDevice(Paths, disk, &Why);
  else
    L = disk::LocateDiskPartition(
        Paths, disk, partition,
        block_size == 0 ? std::nullopt : std::optional<std::uint32_t>(block_size), &Why);
  // Without a location the loader is skipped, so Why still holds the lookup's reason when Hand
  // reports it.
  if (L && loader != nullptr) {
    auto File = disk::LoaderPath(loader, &Why);
    if (!File)
      return nsgdp::Fail(error, NSGDP_ERR_NO_PARTITION_PATH, 0, "%s", Why.c_str());
    L->File = *File;
  }
  return Hand(L, Why, path, size, error);
}

} // extern "C"
