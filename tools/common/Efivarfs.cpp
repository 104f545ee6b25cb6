// SPDX-License-Identifier: MIT
#include "tools/common/Efivarfs.h"

#include "base/ByteOrder.h"
#include "tools/common/FileInput.h"
#include "tools/common/GuidText.h"
#include "tools/common/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/vfs.h>

namespace tool {

namespace {

// Splits variable file names into name and GUID, joins them again, and lists or reads the files
// themselves. ListEfivarfs keeps the directory entries that ParseEfivarfsName accepts;
// ReadEfivarfsFile then takes one path and divides its bytes into attributes and data. Both report
// a failure as text beside an empty optional, while ParseEfivarfsName just returns nothing.
constexpr std::size_t GuidLength = 36;
constexpr std::size_t AttributeBytes = 4;
constexpr unsigned long EfivarfsMagic = 0xDE5E81E4;

} // namespace

std::optional<EfivarfsName> ParseEfivarfsName(std::string_view FileName) {
  // The size test comes first because the index below would wrap on a short name. The dash is
  // sought at a fixed distance from the end, since names and GUIDs may hold dashes themselves:
  // "BootOrder" plus dash and GUID is 46 characters, so the dash must be at index 9.
  if (FileName.size() < GuidLength + 2 || FileName[FileName.size() - GuidLength - 1] != '-')
    return std::nullopt;
  std::optional<EFI_GUID> Guid = ParseGuid(FileName.substr(FileName.size() - GuidLength));
  if (!Guid)
    return std::nullopt;
  EfivarfsName Out;
  Out.Utf8Name = std::string(FileName.substr(0, FileName.size() - GuidLength - 1));
  std::string Ignored;
  std::optional<std::u16string> Name = Utf8ToUcs2(Out.Utf8Name, &Ignored);
  if (!Name)
    return std::nullopt;
  Out.Name = std::move(*Name);
  Out.Guid = *Guid;
  return Out;
}

std::string EfivarfsFileName(std::string_view Utf8Name, const EFI_GUID &Guid) {
  std::string Text = GuidText(Guid);
  std::transform(Text.begin(), Text.end(), Text.begin(),
                 [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
  return std::string(Utf8Name) + "-" + Text;
}

EfivarfsRead ReadEfivarfsFile(const std::string &Path) {
  EfivarfsRead Out;
  FileRead File = ReadRegularFile(Path);
  if (!File.Bytes) {
    Out.Error = File.Error;
    Out.Absent = File.Absent;
    return Out;
  }
  // Keeps the 4-byte read below inside the buffer. A file of exactly 4 bytes passes and gives
  // empty Data.
  if (File.Bytes->size() < AttributeBytes) {
    Out.Error = Path + ": " + std::to_string(File.Bytes->size()) +
                " bytes, shorter than the 4-byte attribute prefix";
    return Out;
  }
  EfivarfsVariable V;
  V.Attributes = ReadUnaligned32(File.Bytes->data());
  V.Data.assign(File.Bytes->begin() + AttributeBytes, File.Bytes->end());
  Out.Variable = std::move(V);
  return Out;
}

std::optional<std::vector<EfivarfsEntry>> ListEfivarfs(const std::string &Directory,
                                                       std::string *Error) {
  DIR *D = ::opendir(Directory.c_str());
  if (D == nullptr) {
    if (errno == ENOENT && Directory == DefaultEfivarfsDirectory)
      *Error = "EFI variables are not available here: " + Directory +
               " does not exist (not booted through UEFI, or efivarfs not mounted); "
               "name a directory of Name-GUID files with --efivarfs DIR";
    else
      *Error = "cannot read directory " + Directory + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::vector<EfivarfsEntry> Entries;
  // readdir returns null both at the end and on failure, and only errno tells them apart, so it is
  // cleared before every call; the work in the loop body may set it too.
  errno = 0;
  while (const dirent *E = ::readdir(D)) {
    if (std::optional<EfivarfsName> Name = ParseEfivarfsName(E->d_name))
      Entries.push_back({Directory + "/" + E->d_name, std::move(*Name)});
    errno = 0;
  }
  // Saved at once, because closedir may change errno.
  const int ReadErrno = errno;
  ::closedir(D);
  if (ReadErrno != 0) {
    *Error = "cannot read directory " + Directory + ": " + std::strerror(ReadErrno);
    return std::nullopt;
  }
  std::sort(Entries.begin(), Entries.end(),
            [](const EfivarfsEntry &A, const EfivarfsEntry &B) { return A.Path < B.Path; });
  return Entries;
}

bool IsOnEfivarfs(const std::string &Path) {
  struct statfs Fs;
  // A path that statfs cannot examine counts as not on efivarfs.
  return ::statfs(Path.c_str(), &Fs) == 0 && static_cast<unsigned long>(Fs.f_type) == EfivarfsMagic;
}

} // namespace tool
