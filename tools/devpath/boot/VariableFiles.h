// SPDX-License-Identifier: MIT
// The file operations the boot-entry commands make on an efivarfs-style
// directory, behind an interface so that tests can fail any one of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devpath {

// Why one file operation failed: the errno value and a message naming the file.
struct FileError {
  int Errno = 0;
  std::string Text;
};

class VariableFiles {
public:
  virtual ~VariableFiles() = default;
  // Names of the Name-GUID files in the directory.
  virtual bool List(std::vector<std::string> *Names, FileError *Error) = 0;
  // The whole file: 4 attribute bytes, then the data. A missing file fails
  // with Errno ENOENT, any other failure with a nonzero Errno.
  virtual bool Read(const std::string &Name, std::vector<std::uint8_t> *Bytes,
                    FileError *Error) = 0;
  // Creates or replaces the file with Bytes (attributes, then data).
  virtual bool Write(const std::string &Name, const std::vector<std::uint8_t> &Bytes,
                     FileError *Error) = 0;
  virtual bool Remove(const std::string &Name, FileError *Error) = 0;
};

// A real directory, efivarfs or plain. Writes follow the kernel's efivarfs
// rules: one write(2) holding the attributes and the data, the immutable
// flag cleared before an existing file is changed or removed and set back
// after, removal by unlink(2). On a plain directory the file is truncated
// first; there a failed write of a new file removes what it created.
class EfivarfsDirectory : public VariableFiles {
public:
  explicit EfivarfsDirectory(std::string Directory) : Dir(std::move(Directory)) {}
  bool List(std::vector<std::string> *Names, FileError *Error) override;
  bool Read(const std::string &Name, std::vector<std::uint8_t> *Bytes, FileError *Error) override;
  bool Write(const std::string &Name, const std::vector<std::uint8_t> &Bytes,
             FileError *Error) override;
  bool Remove(const std::string &Name, FileError *Error) override;

private:
  std::string PathOf(const std::string &Name) const;
  std::string Dir;
};

} // namespace devpath
