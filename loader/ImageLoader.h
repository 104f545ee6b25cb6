// SPDX-License-Identifier: MIT
// Loads a PE32+ EFI image for x86-64 into host memory and calls its entry
// point, the way firmware would: headers and sections checked against the
// file and SizeOfImage, sections mapped, DIR64 base relocations applied.
// Anything malformed or unsupported is refused with an ImageError whose
// message says what is wrong; the loader never reads outside the file.
#pragma once

#include "platform/EfiSystemTable.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace loader {

class ImageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct ImageSection {
  std::string Name;
  std::uint32_t VirtualAddress = 0;
  std::uint32_t VirtualSize = 0; // bytes mapped
  std::uint32_t FileOffset = 0;
  std::uint32_t RawSize = 0; // bytes in the file
  std::uint32_t Characteristics = 0;
};

// What the headers of a valid image say.
struct ImageLayout {
  std::uint16_t Machine = 0;
  std::uint16_t Subsystem = 0;
  std::uint64_t PreferredBase = 0;
  std::uint32_t SizeOfImage = 0;
  std::uint32_t SizeOfHeaders = 0;
  std::uint32_t SectionAlignment = 0;
  std::uint32_t EntryPoint = 0; // RVA
  std::uint32_t RelocationRva = 0;
  std::uint32_t RelocationSize = 0;
  std::vector<ImageSection> Sections;
};

// Checks the headers of File and returns its layout; throws ImageError.
ImageLayout ParseImage(std::span<const std::uint8_t> File);

// The whole content of a file; throws ImageError when it cannot be read.
std::vector<std::uint8_t> ReadImageFile(const std::string &Path);

class LoadedImage {
public:
  // Checks, maps and relocates File; throws ImageError.
  explicit LoadedImage(std::span<const std::uint8_t> File);
  ~LoadedImage();
  LoadedImage(const LoadedImage &) = delete;
  LoadedImage &operator=(const LoadedImage &) = delete;
  LoadedImage(LoadedImage &&Other) noexcept;
  LoadedImage &operator=(LoadedImage &&Other) noexcept;

  const ImageLayout &Layout() const { return Info; }
  std::uint8_t *Base() const { return Mapping; }
  // DIR64 fixups applied (ABSOLUTE padding entries not counted).
  std::size_t RelocationsApplied() const { return Fixups; }
  EFI_IMAGE_ENTRY_POINT EntryPoint() const;

  // Calls the entry point with the EFI calling convention.
  EFI_STATUS Start(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) const;

private:
  void Release();

  ImageLayout Info;
  std::uint8_t *Mapping = nullptr;
  std::size_t MappingSize = 0;
  std::size_t Fixups = 0;
};

} // namespace loader
