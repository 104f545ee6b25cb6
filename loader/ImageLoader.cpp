// SPDX-License-Identifier: MIT
// Mapping, relocation and start of a checked image. The image is mapped
// read-write, filled and relocated; then each section gets the protection its
// flags ask for (so a write into code faults as it would on firmware with
// memory protection), or the whole image becomes read-write-execute when its
// sections are not page aligned.
#include "loader/ImageLoader.h"
#include "base/ByteOrder.h"
#include "loader/HexNumber.h"
#include "loader/PeFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace loader {
namespace {

// Applies the base relocation blocks to the mapped image; returns the number
// of DIR64 fixups. Reads only within [Base, Base + SizeOfImage).
std::size_t Relocate(std::uint8_t *Base, const ImageLayout &L) {
  const std::uint64_t Delta = reinterpret_cast<std::uint64_t>(Base) - L.PreferredBase;
  std::size_t Fixups = 0;
  std::uint64_t Offset = L.RelocationRva;
  const std::uint64_t End = std::uint64_t{L.RelocationRva} + L.RelocationSize;
  while (Offset < End) {
    if (End - Offset < pe::RelocBlockHeaderSize)
      throw ImageError("base relocation block at RVA " + HexNumber(Offset) +
                       " is cut off by the end of the relocation directory");
    const std::uint32_t Page = ReadUnaligned32(Base + Offset);
    const std::uint32_t BlockSize = ReadUnaligned32(Base + Offset + 4);
    if (BlockSize < pe::RelocBlockHeaderSize || BlockSize % 2 != 0 || BlockSize > End - Offset)
      throw ImageError("base relocation block at RVA " + HexNumber(Offset) + " has bad size " +
                       std::to_string(BlockSize));
    for (std::uint64_t E = Offset + pe::RelocBlockHeaderSize; E < Offset + BlockSize; E += 2) {
      const std::uint16_t Entry = ReadUnaligned16(Base + E);
      const unsigned Type = Entry >> 12;
      const std::uint64_t Target = std::uint64_t{Page} + (Entry & 0xFFFu);
      if (Type == pe::RelocAbsolute)
        continue;
      if (Type != pe::RelocDir64)
        throw ImageError("unsupported base relocation type " + std::to_string(Type) + " at RVA " +
                         HexNumber(Target) + " (only DIR64 and ABSOLUTE are supported)");
      if (Target + 8 > L.SizeOfImage)
        throw ImageError("DIR64 relocation at RVA " + HexNumber(Target) +
                         " lies beyond SizeOfImage " + HexNumber(L.SizeOfImage));
      WriteUnaligned64(Base + Target, ReadUnaligned64(Base + Target) + Delta);
      ++Fixups;
    }
    Offset += BlockSize;
  }
  return Fixups;
}

int Protection(std::uint32_t Characteristics) {
  int Prot = 0;
  if (Characteristics & (pe::SectionRead | pe::SectionExecute | pe::SectionWrite))
    Prot |= PROT_READ;
  if (Characteristics & pe::SectionWrite)
    Prot |= PROT_WRITE;
  if (Characteristics & pe::SectionExecute)
    Prot |= PROT_EXEC;
  return Prot;
}

std::string SystemError(const char *What) {
  return std::string(What) + ": " + std::strerror(errno);
}

} // namespace

LoadedImage::LoadedImage(std::span<const std::uint8_t> File) : Info(ParseImage(File)) {
  const std::size_t Page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  MappingSize = (std::size_t{Info.SizeOfImage} + Page - 1) / Page * Page;
  void *Map =
      mmap(nullptr, MappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Map == MAP_FAILED)
    throw ImageError(SystemError("cannot map the image"));
  Mapping = static_cast<std::uint8_t *>(Map);

  try {
    // Bounds of all of these were checked by ParseImage.
    std::memcpy(Mapping, File.data(), Info.SizeOfHeaders);
    for (const ImageSection &S : Info.Sections) {
      const std::size_t Copy = std::min<std::size_t>(S.RawSize, S.VirtualSize);
      if (Copy != 0)
        std::memcpy(Mapping + S.VirtualAddress, File.data() + S.FileOffset, Copy);
    }
    if (Info.RelocationSize != 0)
      Fixups = Relocate(Mapping, Info);
    // AArch64 does not keep its instruction cache coherent with the data
    // just written; x86-64 does, and there this is nothing.
    __builtin___clear_cache(reinterpret_cast<char *>(Mapping),
                            reinterpret_cast<char *>(Mapping + MappingSize));

    if (Info.SectionAlignment % Page == 0) {
      if (mprotect(Mapping, Info.SectionAlignment, PROT_READ) != 0)
        throw ImageError(SystemError("cannot protect the image headers"));
      for (const ImageSection &S : Info.Sections) {
        const std::size_t Length = (std::size_t{S.VirtualSize} + Page - 1) / Page * Page;
        if (Length != 0 &&
            mprotect(Mapping + S.VirtualAddress, Length, Protection(S.Characteristics)) != 0)
          throw ImageError(SystemError("cannot protect a section"));
      }
    } else if (mprotect(Mapping, MappingSize, PROT_READ | PROT_WRITE | PROT_EXEC) != 0) {
      throw ImageError(SystemError("cannot make the image executable"));
    }
  } catch (...) {
    Release();
    throw;
  }
}

LoadedImage::~LoadedImage() {
  Release();
}

LoadedImage::LoadedImage(LoadedImage &&Other) noexcept
    : Info(std::move(Other.Info)), Mapping(Other.Mapping), MappingSize(Other.MappingSize),
      Fixups(Other.Fixups) {
  Other.Mapping = nullptr;
  Other.MappingSize = 0;
}

LoadedImage &LoadedImage::operator=(LoadedImage &&Other) noexcept {
  if (this != &Other) {
    Release();
    Info = std::move(Other.Info);
    Mapping = Other.Mapping;
    MappingSize = Other.MappingSize;
    Fixups = Other.Fixups;
    Other.Mapping = nullptr;
    Other.MappingSize = 0;
  }
  return *this;
}

void LoadedImage::Release() {
  if (Mapping != nullptr)
    munmap(Mapping, MappingSize);
  Mapping = nullptr;
  MappingSize = 0;
}

EFI_IMAGE_ENTRY_POINT LoadedImage::EntryPoint() const {
  return reinterpret_cast<EFI_IMAGE_ENTRY_POINT>(Mapping + Info.EntryPoint);
}

EFI_STATUS LoadedImage::Start(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) const {
  return EntryPoint()(ImageHandle, SystemTable);
}

} // namespace loader
