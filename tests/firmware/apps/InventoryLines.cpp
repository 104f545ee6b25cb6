// SPDX-License-Identifier: MIT
#include "tests/firmware/apps/InventoryLines.h"

#include "devicepath/DevicePathNodes.h"
#include "devicepath/PathToText.h"
#include "devicepath/totext/TextBuffer.h"
#include "platform/ServiceTables.h"

namespace {

// Builds the inventory's text lines in a growable TextBuffer and hands each finished line to the
// caller's sink. The three emitters follow one course: start with an empty buffer, append the
// fields in order with tabs between them, then let Hand deliver the line and free it. Origins,
// notes and rendered texts go through AppendEscaped, so a stray tab or line break in them can't
// split a field. For a path, DevicePathToText judges the bytes first, and its verdict decides
// whether the firmware's converter is called on them.
constexpr CHAR16 HexDigits[] = u"0123456789ABCDEF";

bool Plain(CHAR16 Unit) {
  return Unit >= 0x20 && Unit <= 0x7E && Unit != u'^';
}

// Appends Text with the escapes of the line layout, a chunk at a time.
VOID AppendEscaped(TextBuffer *Line, const CHAR16 *Text) {
  CHAR16 Chunk[64 + 1];
  UINTN Used = 0;
  for (; *Text != 0; ++Text) {
    // One unit can add five places, the caret and four digits, so the chunk is flushed once fewer
    // than five of its 64 are left. At Used 59 an escape still fits and fills it to 64; at 60 the
    // chunk goes out first. The 65th place is kept for the terminator.
    if (Used + 5 > 64) {
      Chunk[Used] = 0;
      AppendFormatted(Line, u"%s", Chunk);
      Used = 0;
    }
    if (Plain(*Text)) {
      Chunk[Used++] = *Text;
      continue;
    }
    Chunk[Used++] = u'^';
    // Digits are taken from the top nibble down, so a tab, 0x0009, becomes ^0009.
    for (int Shift = 12; Shift >= 0; Shift -= 4)
      Chunk[Used++] = HexDigits[(*Text >> Shift) & 0xF];
  }
  Chunk[Used] = 0;
  AppendFormatted(Line, u"%s", Chunk);
}

VOID AppendOurText(TextBuffer *Line, const UINT8 *Path, UINTN Size, BOOLEAN Flags) {
  PathToTextResult R = DevicePathToText(Path, Size, Flags, Flags);
  if (R.Text == nullptr) {
    AppendFormatted(Line, u"\t!%a", PathToTextFaultText(R.Fault));
    return;
  }
  AppendFormatted(Line, u"\t=");
  AppendEscaped(Line, R.Text);
  gBS->FreePool(R.Text);
}

VOID AppendFirmwareText(TextBuffer *Line, const UINT8 *Path, BOOLEAN Trusted,
                        const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL *Firmware, BOOLEAN Flags) {
  if (Firmware == nullptr) {
    AppendFormatted(Line, u"\t!no to-text protocol");
    return;
  }
  if (!Trusted) {
    AppendFormatted(Line, u"\t!not asked: malformed path");
    return;
  }
  CHAR16 *Text = Firmware->ConvertDevicePathToText(
      reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(Path), Flags, Flags);
  if (Text == nullptr) {
    AppendFormatted(Line, u"\t!NULL");
    return;
  }
  AppendFormatted(Line, u"\t=");
  AppendEscaped(Line, Text);
  gBS->FreePool(Text);
}

VOID Hand(TextBuffer *Line, InventoryLineSink Sink, VOID *Context) {
  // The sink must not keep the pointer, because the buffer is freed as soon as it returns. With no
  // buffer a fixed note line goes out instead.
  Sink(Line->Str != nullptr ? Line->Str : u"note\t-\tout of memory", Context);
  if (Line->Str != nullptr)
    gBS->FreePool(Line->Str);
}

} // namespace

UINTN MeasureFirmwarePath(const UINT8 *Path, UINTN Limit) {
  UINTN Offset = 0;
  // A Length is added only after it was checked against what is left, so Offset never passes Limit
  // and the subtraction can't wrap.
  while (Limit - Offset >= NodeHeaderSize) {
    const UINT8 *Node = Path + Offset;
    const UINT16 Length = ReadUnaligned16(Node + 2);
    // The end node is recognised before its Length is looked at, so it counts as four bytes
    // whatever Length it carries.
    if (Node[0] == END_DEVICE_PATH_TYPE && Node[1] == END_ENTIRE_DEVICE_PATH_SUBTYPE)
      return Offset + NodeHeaderSize;
    // Without the lower bound a Length of 0 would keep the loop on the same node for ever.
    if (Length < NodeHeaderSize || Length > Limit - Offset)
      return Offset + NodeHeaderSize;
    Offset += Length;
  }
  return Offset;
}

VOID EmitInventoryLine(const CHAR16 *Origin, const UINT8 *Path, UINTN Size,
                       const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL *Firmware, InventoryLineSink Sink,
                       VOID *Context) {
  TextBuffer Line = {nullptr, 0, 0, 0};
  AppendFormatted(&Line, u"path\t");
  AppendEscaped(&Line, Origin);
  AppendFormatted(&Line, u"\t");
  if (Size == 0)
    AppendFormatted(&Line, u"-");
  AppendHexBytes(&Line, Path, Size);
  // Our walker decides whether the path is well formed; only then is the
  // firmware asked to render it.
  PathToTextResult Walk = DevicePathToText(Path, Size, false, false);
  // Only the fault of this walk matters; its text is freed at once, and AppendOurText renders
  // again for each flag setting.
  const BOOLEAN Trusted = Walk.Fault == PathToTextOk;
  if (Walk.Text != nullptr)
    gBS->FreePool(Walk.Text);
  if (Trusted)
    AppendFormatted(&Line, u"\tok");
  else
    AppendFormatted(&Line, u"\t%a at %d", PathToTextFaultText(Walk.Fault),
                    Walk.Fault == PathToTextMissingEnd ? Walk.Consumed : Walk.FaultOffset);
  AppendOurText(&Line, Path, Size, false);
  AppendOurText(&Line, Path, Size, true);
  AppendFirmwareText(&Line, Path, Trusted, Firmware, false);
  AppendFirmwareText(&Line, Path, Trusted, Firmware, true);
  Hand(&Line, Sink, Context);
}

VOID EmitInventoryOptions(const VOID *Options, UINT32 Size, InventoryLineSink Sink, VOID *Context) {
  TextBuffer Line = {nullptr, 0, 0, 0};
  // Null options count as none even with a Size above 0. Longer ones are cut, so 0x5000 bytes show
  // their first 0x4000.
  const UINTN Shown = Options == nullptr          ? 0
                      : Size < InventoryPathLimit ? Size
                                                  : InventoryPathLimit;
  AppendFormatted(&Line, Shown == 0 ? u"options\t-" : u"options\t");
  AppendHexBytes(&Line, static_cast<const UINT8 *>(Options), Shown);
  Hand(&Line, Sink, Context);
}

VOID EmitInventoryNote(const CHAR16 *Origin, const CHAR16 *Text, InventoryLineSink Sink,
                       VOID *Context) {
  TextBuffer Line = {nullptr, 0, 0, 0};
  AppendFormatted(&Line, u"note\t");
  AppendEscaped(&Line, Origin);
  AppendFormatted(&Line, u"\t");
  AppendEscaped(&Line, Text);
  Hand(&Line, Sink, Context);
}
