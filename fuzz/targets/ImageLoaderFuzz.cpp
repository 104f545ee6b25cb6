// SPDX-License-Identifier: MIT
// The PE32+ loader on any file bytes: header checks, section mapping and base
// relocations. The entry point is never called. A refusal is an ImageError;
// anything else escaping, or a sanitizer report, is a fault.
#include "loader/ImageLoader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size) {
  std::span<const std::uint8_t> File(Data, Size);
  bool Parsed = false;
  try {
    loader::ImageLayout Layout = loader::ParseImage(File);
    Parsed = true;
    for (const loader::ImageSection &Section : Layout.Sections)
      if (static_cast<std::uint64_t>(Section.FileOffset) + Section.RawSize > Size &&
          Section.RawSize != 0) {
        std::fprintf(stderr, "section raw data past the end of the file accepted\n");
        std::abort();
      }
  } catch (const loader::ImageError &) {
  }
  try {
    loader::LoadedImage Image(File);
    if (!Parsed) {
      std::fprintf(stderr, "image loaded whose headers were refused\n");
      std::abort();
    }
    if (Image.Layout().EntryPoint >= Image.Layout().SizeOfImage) {
      std::fprintf(stderr, "entry point outside the image accepted\n");
      std::abort();
    }
  } catch (const loader::ImageError &) {
  }
  return 0;
}
