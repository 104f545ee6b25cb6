// SPDX-License-Identifier: MIT
// A growing CHAR16 text held in one pool buffer, and the formatted append
// every node renderer builds its text with.
#pragma once

#include "platform/EfiTypes.h"
#include "print/FormatEngine.h"

// Str is a pool buffer (NULL before the first append) owned by whoever owns
// the TextBuffer and released with FreePool. Count is the number of
// characters held, terminator not counted; Capacity is the size of the
// allocation in bytes. Once Str is non-NULL, Str[Count] is a NUL character and
// Capacity is at least 2 * (Count + 1). Lost is set once any piece of text
// could not be appended (no memory, or longer than the engine accepts): the
// text then lacks that piece, and whoever hands the text on must not treat
// it as whole. A new buffer is {NULL, 0, 0, 0}.
struct TextBuffer {
  CHAR16 *Str;
  UINTN Count;
  UINTN Capacity;
  BOOLEAN Lost;
};

// Room for Characters more characters after the text and a terminator. A
// buffer short of it grows (PoolGrow: the text kept, nothing else copied or
// filled, the terminator written) to Capacity bytes, or to just that room
// when Capacity is less. True when the room is there; false, with the buffer
// as it was, when the pool refuses or the sizes would wrap.
BOOLEAN ReserveText(TextBuffer *Buffer, UINTN Characters, UINTN Capacity);

// The place to write Characters more characters (more than the engine's
// limit are refused), the buffer grown as an append of that many characters
// grows it; NULL, with Lost set and the text as it was, when the growth is
// refused. CommitText ends the append.
CHAR16 *ReserveAppend(TextBuffer *Buffer, UINTN Characters);

// Ends an append written from ReserveAppend's place up to End.
inline VOID CommitText(TextBuffer *Buffer, CHAR16 *End) {
  *End = 0;
  Buffer->Count = static_cast<UINTN>(End - Buffer->Str);
}

// Appends one character: stored straight after the text when there is room,
// else after a growth as an append of one character makes. Lost is set when
// the growth is refused.
VOID AppendTextChar(TextBuffer *Buffer, CHAR16 Char);

// Appends the Length 8-bit characters at Text, each as its CHAR16, growing
// as an append of that text would; Lost is set when the growth is refused.
VOID AppendNarrowText(TextBuffer *Buffer, const UINT8 *Text, UINTN Length);

// Appends the text of Format (CHAR16 format, format-engine directives) with
// the arguments in Args. A text that fits the room left is written in one
// pass; otherwise one count pass, one growth (ReserveText) to
// 2 * (Count + 2N + 2) bytes, one write pass. Either way the buffer ends as
// the count-grow-write append would leave it. An append that cannot be
// completed (no memory, or text longer than the engine accepts) appends
// nothing, leaves the text as it was and sets Lost; later appends go on.
// Returns Buffer->Str.
CHAR16 *AppendFormattedList(TextBuffer *Buffer, const CHAR16 *Format, const FormatArgList *Args);

// AppendFormattedList of a format known to be good: not NULL and far
// shorter than the engine's limit, as every renderer's constant format is.
// The engine's entry checks (the format's length among them) are not made
// again on each append.
CHAR16 *AppendConstantFormatList(TextBuffer *Buffer, const CHAR16 *Format,
                                 const FormatArgList *Args);

// Typed front end for a constant format (as AppendConstantFormatList): each
// argument becomes one 64-bit slot.
template <typename... Args>
CHAR16 *AppendFormatted(TextBuffer *Buffer, const CHAR16 *Format, Args... args) {
  const UINT64 Slots[sizeof...(Args) + 1] = {FormatSlot(args)..., 0};
  const FormatArgList List = {Slots, sizeof...(Args)};
  return AppendConstantFormatList(Buffer, Format, &List);
}

// Appends Count bytes as two upper-case hex digits each, in stored order,
// eight bytes to an append to keep the engine passes few.
VOID AppendHexBytes(TextBuffer *Buffer, const UINT8 *Bytes, UINTN Count);
