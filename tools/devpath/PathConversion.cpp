// SPDX-License-Identifier: MIT
#include "tools/devpath/PathConversion.h"

#include "tools/common/TextCodec.h"

#include <nsg/devpath.h>

#include <memory>

namespace devpath {

namespace {

struct FreeText {
  void operator()(void *P) const { nsgdp_free(P); }
};
using Owned = std::unique_ptr<void, FreeText>;

// The library's reason without the location it ends with (" at byte N",
// " at character N"): the tool states the location its own way.
std::string WithoutLocation(const nsgdp_error &E, const char *Where) {
  std::string Reason = E.reason;
  const std::string Suffix = std::string(" at ") + Where + " " + std::to_string(E.offset);
  if (Reason.size() >= Suffix.size() &&
      Reason.compare(Reason.size() - Suffix.size(), Suffix.size(), Suffix) == 0)
    Reason.resize(Reason.size() - Suffix.size());
  return Reason;
}

constexpr std::uint8_t EndOfPath[] = {0x7F, 0xFF, 0x04, 0x00};

} // namespace

ToTextResult BytesToText(const std::uint8_t *Bytes, std::size_t Size, Scope What, bool DisplayOnly,
                         bool Shortcuts) {
  const unsigned Flags =
      (DisplayOnly ? NSGDP_DISPLAY_ONLY : 0u) | (Shortcuts ? NSGDP_SHORTCUTS : 0u);
  auto Convert = What == Scope::Path ? nsgdp_path_to_text : nsgdp_node_to_text;
  char *Text = nullptr;
  nsgdp_error E{};
  ToTextResult Out;
  nsgdp_status S = Convert(Bytes, Size, Flags, &Text, &E);
  if (S == NSGDP_ERR_MISSING_END) {
    // Well-formed nodes that run out before an end node: shown as the path
    // they would be with one, and reported.
    std::vector<std::uint8_t> Closed(Bytes, Bytes + Size);
    Closed.insert(Closed.end(), std::begin(EndOfPath), std::end(EndOfPath));
    S = Convert(Closed.data(), Closed.size(), Flags, &Text, &E);
    Out.MissingEnd = S == NSGDP_OK;
  }
  if (S != NSGDP_OK) {
    Out.Fault = WithoutLocation(E, "byte");
    Out.FaultOffset = E.offset;
    return Out;
  }
  const Owned Keep(Text);
  Out.Text = std::string(Text);
  return Out;
}

FromTextResult TextToBytes(const std::string &Utf8, Scope What, Reading How) {
  FromTextResult Out;
  // The library reads NUL-terminated text: a NUL inside is refused here, as
  // the codec refuses it.
  if (const std::size_t Nul = Utf8.find('\0'); Nul != std::string::npos) {
    Out.Error = "text input: NUL character at byte " + std::to_string(Nul);
    return Out;
  }
  const unsigned Flags = How == Reading::Lenient ? NSGDP_LENIENT : 0u;
  void *Bytes = nullptr;
  std::size_t Size = 0;
  nsgdp_error E{};
  const nsgdp_status S = What == Scope::Path
                             ? nsgdp_path_from_text(Utf8.c_str(), Flags, &Bytes, &Size, &E)
                             : nsgdp_node_from_text(Utf8.c_str(), Flags, &Bytes, &Size, &E);
  const Owned Keep(Bytes);
  const std::string At = " at character " + std::to_string(E.offset + 1);
  switch (S) {
  case NSGDP_OK: {
    const auto *B = static_cast<const std::uint8_t *>(Bytes);
    Out.Bytes = std::vector<std::uint8_t>(B, B + Size);
    break;
  }
  case NSGDP_ERR_BAD_UTF8:
    Out.Error = std::string("text input: ") + E.reason;
    break;
  case NSGDP_ERR_STRICT_FINDING:
    Out.Error = E.reason + At + "; --lenient reads it as the libraries do";
    break;
  default:
    Out.Error = WithoutLocation(E, "character") + At;
  }
  return Out;
}

FromTextResult TextToBytes(const std::u16string &Text, Scope What, Reading How) {
  return TextToBytes(tool::Ucs2ToUtf8(Text), What, How);
}

} // namespace devpath
