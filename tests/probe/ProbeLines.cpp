// SPDX-License-Identifier: MIT
#include "tests/probe/ProbeLines.h"

#include "devicepath/PathFromText.h"
#include "devicepath/PathToText.h"
#include "devicepath/totext/TextBuffer.h"
#include "platform/ServiceTables.h"

namespace {

// Turns each built-in text into a binary path and back into text, handing the outcome of every
// step to the caller's sink as a line. RunDevicePathProbe keeps one Emitter on its stack and
// passes it to all helpers, so sink, context and line count are shared by the whole run. Line
// buffers, paths and texts are pool blocks, freed by the function that obtained them.
struct Emitter {
  ProbeLineSink Sink;
  VOID *Context;
  UINTN Lines;
};

// Builds one line in a TextBuffer and hands it to the sink.
template <typename... Args>
VOID Emit(Emitter *E, const CHAR16 *Format, Args... args) {
  TextBuffer Line = {nullptr, 0, 0, 0};
  AppendFormatted(&Line, Format, args...);
  // A line that got no buffer still reaches the sink and is still counted.
  E->Sink(Line.Str != nullptr ? Line.Str : u"<out of memory>", E->Context);
  if (Line.Str != nullptr)
    gBS->FreePool(Line.Str);
  ++E->Lines;
}

VOID EmitHex(Emitter *E, const UINT8 *Bytes, UINTN Size) {
  TextBuffer Line = {nullptr, 0, 0, 0};
  AppendFormatted(&Line, u"bytes: ");
  for (UINTN I = 0; I < Size; ++I)
    AppendFormatted(&Line, u"%02x", Bytes[I]);
  E->Sink(Line.Str != nullptr ? Line.Str : u"<out of memory>", E->Context);
  if (Line.Str != nullptr)
    gBS->FreePool(Line.Str);
  ++E->Lines;
}

// The strict reading's findings of Text, each as its reason and position.
VOID EmitFindings(Emitter *E, const CHAR16 *Text) {
  TextFinding Items[4] = {};
  TextFindingList List = {Items, sizeof(Items) / sizeof(Items[0]), 0};
  PathFromTextResult P = TextToDevicePathChecked(Text, &List);
  // Only the findings are wanted here, so the path is dropped at once.
  if (P.Path != nullptr)
    gBS->FreePool(P.Path);
  // Count is held against Capacity as well, so the loop stays within the four Items.
  for (UINTN I = 0; I < List.Count && I < List.Capacity; ++I) {
    CHAR16 Reason[160];
    TextFindingReason(&Items[I], Text, Reason, sizeof(Reason) / sizeof(Reason[0]));
    Emit(E, u"strict: %s at %d", Reason, Items[I].Position);
  }
}

VOID EmitRendering(Emitter *E, const CHAR16 *Label, const UINT8 *Path, UINTN Size, BOOLEAN Flags) {
  PathToTextResult R = DevicePathToText(Path, Size, Flags, Flags);
  // The null text decides, not the fault: a path without its end node gives both a text and a
  // fault.
  if (R.Text == nullptr) {
    Emit(E, u"%s: error: %a", Label, PathToTextFaultText(R.Fault));
    return;
  }
  Emit(E, u"%s: %s", Label, R.Text);
  gBS->FreePool(R.Text);
}

} // namespace

UINTN RunDevicePathProbe(ProbeLineSink Sink, VOID *Context) {
  Emitter E = {Sink, Context, 0};
  for (UINTN I = 0; I < ProbeTextCount; ++I) {
    Emit(&E, u"text: %s", ProbeTexts[I]);
    PathFromTextResult P = TextToDevicePath(ProbeTexts[I]);
    // A refused text ends after two lines, text and error, with no path to free.
    if (P.Path == nullptr) {
      Emit(&E, u"error: %a at %d", PathFromTextFaultText(P.Fault), P.FaultPosition);
      continue;
    }
    EmitHex(&E, P.Path, P.Size);
    EmitFindings(&E, ProbeTexts[I]);
    EmitRendering(&E, u"plain", P.Path, P.Size, false);
    EmitRendering(&E, u"short", P.Path, P.Size, true);
    gBS->FreePool(P.Path);
  }
  return E.Lines;
}
