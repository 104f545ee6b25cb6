// SPDX-License-Identifier: MIT
// The devpath tool's readers on any bytes. Byte 0 even: the rest is one
// EFI_LOAD_OPTION for the load-option decoder. Byte 0 odd: the rest is split
// into efivarfs files (each a length byte, then up to that many bytes) for
// BootOrder, BootCurrent, BootNext, Boot0000, Boot0001 and Boot00FF, written
// to a scratch directory and listed as the tool lists a real efivarfs.
// The tool decodes through libnsgdevpath, whose pool is malloc: a block left
// live is libFuzzer's leak report.
#include "fuzz/targets/FuzzSupport.h"
#include "fuzz/targets/ScratchDirectory.h"
#include "tools/devpath/BootEntries.h"
#include "tools/devpath/LoadOption.h"
#include "tools/varstore/EfivarfsStore.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char *const FileNames[] = {"BootOrder", "BootCurrent", "BootNext",
                                 "Boot0000",  "Boot0001",    "Boot00FF"};
const char GlobalGuidSuffix[] = "-8be4df61-93ca-11d2-aa0d-00e098032b8c";

const std::filesystem::path &ScratchDirectory() {
  static const std::filesystem::path Dir = fuzz::MakeScratchDirectory("nsg-fuzz-efivars");
  return Dir;
}

void CheckDecoded(const std::vector<std::uint8_t> &Data, const devpath::LoadOption &Option) {
  fuzz::Require(Data.size() >= 6, "option shorter than its fixed part decoded");
  const std::size_t PathLength = Data[4] | (Data[5] << 8);
  fuzz::Require(Option.FilePathList.size() == PathLength, "FilePathList of the wrong length");
  fuzz::Require(Option.FilePathList.size() + Option.OptionalData.size() <= Data.size() - 6,
                "decoded more bytes than the option holds");
  std::size_t Walked = 0;
  for (const devpath::DecodedPath &Path : Option.Paths)
    Walked += Path.Bytes.size();
  fuzz::Require(Walked <= PathLength, "paths longer than FilePathList");
}

void ListDirectory(const std::uint8_t *Data, std::size_t Size) {
  const std::filesystem::path &Dir = ScratchDirectory();
  std::size_t At = 0;
  for (const char *Name : FileNames) {
    const std::filesystem::path File = Dir / (std::string(Name) + GlobalGuidSuffix);
    if (At >= Size) {
      std::filesystem::remove(File);
      continue;
    }
    std::size_t Length = Data[At++];
    if (Length > Size - At)
      Length = Size - At;
    std::ofstream(File, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(Data + At), static_cast<std::streamsize>(Length));
    At += Length;
  }
  std::string Error;
  varstore::EfivarfsStore Store(Dir.string());
  std::optional<devpath::BootListing> Listing = devpath::ListBootEntries(Store, &Error);
  fuzz::Require(Listing.has_value(), "scratch directory not listed");
  for (const devpath::BootEntry &Entry : Listing->Entries)
    fuzz::Require(Entry.Option.has_value() || !Entry.Error.empty(),
                  "entry neither decoded nor explained");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size) {
  if (Size < 1)
    return 0;
  if ((Data[0] & 1) == 0) {
    std::vector<std::uint8_t> Option(Data + 1, Data + Size);
    std::string Error;
    std::optional<devpath::LoadOption> Decoded = devpath::DecodeLoadOption(Option, &Error);
    if (Decoded)
      CheckDecoded(Option, *Decoded);
    else
      fuzz::Require(!Error.empty(), "option refused without a reason");
  } else {
    ListDirectory(Data + 1, Size - 1);
  }
  return 0;
}
