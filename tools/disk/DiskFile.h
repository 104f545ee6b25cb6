// SPDX-License-Identifier: MIT
// A disk to read a partition table from: a whole-disk block device or a disk
// image file, opened read-only, with its size and its logical block size
// (BLKSSZGET for a device; for an image the size given, else the block the
// GPT header sits in, else 512).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace disk {

class DiskFile {
public:
  DiskFile() = default;
  DiskFile(const DiskFile &) = delete;
  DiskFile &operator=(const DiskFile &) = delete;
  DiskFile(DiskFile &&Other) noexcept;
  DiskFile &operator=(DiskFile &&Other) noexcept;
  ~DiskFile();

  // Refuses anything but a regular file or a block device (a directory, a
  // FIFO, a character device), and a block size other than 512 or 4096, or
  // one given for a device that reports another.
  static std::optional<DiskFile> Open(const std::string &Path,
                                      std::optional<std::uint32_t> BlockSize, std::string *Error);

  // Size bytes at Offset; false (with the reason) past the end or on a
  // failed read.
  bool ReadAt(std::uint64_t Offset, std::size_t Size, std::vector<std::uint8_t> *Out,
              std::string *Error) const;

  int Descriptor() const { return Fd; }
  const std::string &Path() const { return Name; }
  std::uint64_t Bytes() const { return Length; }
  std::uint32_t BlockSize() const { return Block; }
  std::uint64_t Blocks() const { return Length / Block; }
  bool IsDevice() const { return Device; }

private:
  int Fd = -1;
  std::string Name;
  std::uint64_t Length = 0;
  std::uint32_t Block = 512;
  bool Device = false;
};

} // namespace disk
