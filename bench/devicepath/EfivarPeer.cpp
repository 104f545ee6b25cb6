// SPDX-License-Identifier: MIT
#include "bench/devicepath/EfivarPeer.h"

#include <benchmark/benchmark.h>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>

#if NSG_HAVE_EFIVAR
// Declared here from the library's documented interface: the buffer, its
// size, the path and the number of path bytes readable. Returns the size of
// the text with its terminator, or a negative value on refusal.
extern "C" ssize_t efidp_format_device_path(char *Buffer, size_t Size, const void *Path,
                                            ssize_t Limit);
#endif

namespace benchdp {

bool EfivarLinked() {
  return NSG_HAVE_EFIVAR != 0;
}

bool EfivarText(const std::vector<std::uint8_t> &Path, std::string *Text) {
#if NSG_HAVE_EFIVAR
  const auto Limit = static_cast<ssize_t>(Path.size());
  const ssize_t Needed = efidp_format_device_path(nullptr, 0, Path.data(), Limit);
  if (Needed <= 0)
    return false;
  std::string Out(static_cast<std::size_t>(Needed), '\0');
  const ssize_t Made = efidp_format_device_path(Out.data(), Out.size(), Path.data(), Limit);
  if (Made <= 0)
    return false;
  Out.resize(Out.find('\0') == std::string::npos ? Out.size() : Out.find('\0'));
  *Text = Out;
  return true;
#else
  (void)Path;
  (void)Text;
  return false;
#endif
}

namespace {

// The reused buffer of the owned way. Where libefivar's buffer sits moves
// its time by up to 2x between runs, so it sits at one fixed place: 64
// bytes past a page start, the same offset in every run.
constexpr std::size_t FixedCapacity = 1 << 20;
alignas(4096) char FixedArea[FixedCapacity + 64];
char *const FixedBuffer = FixedArea + 64;

} // namespace

std::size_t EfivarRenderTwoCalls(const std::uint8_t *Path, std::size_t Size) {
#if NSG_HAVE_EFIVAR
  const auto Limit = static_cast<ssize_t>(Size);
  const ssize_t Needed = efidp_format_device_path(nullptr, 0, Path, Limit);
  if (Needed <= 0)
    return 0;
  char *Text = static_cast<char *>(std::malloc(static_cast<std::size_t>(Needed)));
  if (Text == nullptr)
    return 0;
  const ssize_t Made =
      efidp_format_device_path(Text, static_cast<std::size_t>(Needed), Path, Limit);
  std::free(Text);
  return Made > 0 ? static_cast<std::size_t>(Made) : 0;
#else
  (void)Path;
  (void)Size;
  return 0;
#endif
}

std::size_t EfivarTextSize(const std::uint8_t *Path, std::size_t Size) {
#if NSG_HAVE_EFIVAR
  const ssize_t Needed = efidp_format_device_path(nullptr, 0, Path, static_cast<ssize_t>(Size));
  return Needed > 0 ? static_cast<std::size_t>(Needed) : 0;
#else
  (void)Path;
  (void)Size;
  return 0;
#endif
}

std::size_t EfivarRenderOwned(const std::uint8_t *Path, std::size_t Size, std::size_t TextSize) {
#if NSG_HAVE_EFIVAR
  if (TextSize == 0 || TextSize > FixedCapacity)
    return EfivarRenderTwoCalls(Path, Size); // no such path in the sample sets
  const ssize_t Made =
      efidp_format_device_path(FixedBuffer, TextSize, Path, static_cast<ssize_t>(Size));
  if (Made <= 0)
    return 0;
  char *Text = static_cast<char *>(std::malloc(static_cast<std::size_t>(Made)));
  if (Text == nullptr)
    return 0;
  std::memcpy(Text, FixedBuffer, static_cast<std::size_t>(Made));
  // Kept, so that the copy and the allocation are not optimised away.
  benchmark::DoNotOptimize(Text);
  benchmark::ClobberMemory();
  std::free(Text);
  return static_cast<std::size_t>(Made);
#else
  (void)Path;
  (void)Size;
  (void)TextSize;
  return 0;
#endif
}

std::vector<std::string> NodeKeywords(const std::string &Text) {
  std::vector<std::string> Out;
  std::size_t Depth = 0;
  std::size_t Start = 0;
  auto Token = [&](std::size_t End) {
    if (End == Start)
      return;
    const std::string Node = Text.substr(Start, End - Start);
    const std::size_t Open = Node.find('(');
    std::string Keyword = Open == std::string::npos ? "<text>" : Node.substr(0, Open);
    for (char &C : Keyword)
      C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    Out.push_back(Keyword);
  };
  for (std::size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    if (C == '(') {
      ++Depth;
    } else if (C == ')') {
      if (Depth != 0)
        --Depth;
    } else if (Depth == 0 && (C == '/' || C == ',')) {
      Token(I);
      Out.push_back(std::string(1, C));
      Start = I + 1;
    }
  }
  Token(Text.size());
  return Out;
}

} // namespace benchdp
