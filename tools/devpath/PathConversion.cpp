// SPDX-License-Identifier: MIT
#include "tools/devpath/PathConversion.h"

#include <nsg/devpath.h>

#include <memory>

namespace devpath {

namespace {

// Deleter for what the library allocates, text and byte arrays alike; such memory has to go back
// through nsgdp_free and not through delete. unique_ptr does not call it for a null pointer.
struct FreeText {
  void operator()(void *P) const { nsgdp_free(P); }
};
using Owned = std::unique_ptr<void, FreeText>;

} // namespace

ToTextResult BytesToText(const std::uint8_t *Bytes, std::size_t Size, Scope What, bool DisplayOnly,
                         bool Shortcuts) {
  const unsigned Flags =
      (DisplayOnly ? NSGDP_DISPLAY_ONLY : 0u) | (Shortcuts ? NSGDP_SHORTCUTS : 0u);
  char *Text = nullptr;
  nsgdp_error E{};
  ToTextResult Out;
  // Well-formed nodes that run out before an end node are shown as the path
  // they make, with the library's warning.
  const nsgdp_status S =
      What == Scope::Path ? nsgdp_path_to_text(Bytes, Size, Flags | NSGDP_END_OPTIONAL, &Text, &E)
                          : nsgdp_node_to_text(Bytes, Size, Flags, &Text, &E);
  if (S != NSGDP_OK) {
    Out.Fault = E.reason;
    return Out;
  }
  // Ownership is taken before the copy, so the library's text is freed even if building the
  // std::string throws.
  const Owned Keep(Text);
  Out.Text = std::string(Text);
  // With NSGDP_END_OPTIONAL a missing end node leaves the call's result at NSGDP_OK and shows up
  // only in E.status, so it has to be tested apart from S.
  if (E.status == NSGDP_ERR_MISSING_END)
    Out.Warning = E.reason;
  return Out;
}

FromTextResult TextToBytes(const std::string &Utf8, Scope What, Reading How) {
  FromTextResult Out;
  // The library reads NUL-terminated text: a NUL inside is refused here, as
  // the codec refuses it.
  if (const std::size_t Nul = Utf8.find('\0'); Nul != std::string::npos) {
    // The position counts bytes from 0. Without this test c_str() would end the text at the NUL
    // and the rest would be dropped in silence.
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
  // Owned from here on, so each branch of the switch may return without freeing; on a fault Bytes
  // may still be null, which is harmless.
  const Owned Keep(Bytes);
  switch (S) {
  case NSGDP_OK: {
    const auto *B = static_cast<const std::uint8_t *>(Bytes);
    // A copy, since the library's array is freed when Keep goes out of scope.
    Out.Bytes = std::vector<std::uint8_t>(B, B + Size);
    break;
  }
  case NSGDP_ERR_BAD_UTF8:
    Out.Error = std::string("text input: ") + E.reason;
    break;
  // Strict findings are the one fault that the user can choose to pass over, so the message names
  // the option for it.
  case NSGDP_ERR_STRICT_FINDING:
    Out.Error = std::string(E.reason) + "; --lenient reads it as the libraries do";
    break;
  default:
    Out.Error = E.reason;
  }
  return Out;
}

} // namespace devpath
