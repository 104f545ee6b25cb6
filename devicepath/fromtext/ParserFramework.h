// SPDX-License-Identifier: MIT
// What every keyword parser shares: the parser type, node allocation,
// parameter splitting, number reading, the generic-node parser and a
// table-driven parser for nodes of fixed layout.
//
// A parser receives the writable, NUL-terminated text between the keyword's
// parentheses, consumes it destructively and returns a new pool node, owned
// by the caller, or NULL when an allocation fails. It never rejects text.
#pragma once

#include "devicepath/DevicePathNodes.h"
#include "devicepath/TextFindings.h"
#include "platform/EfiTypes.h"

typedef EFI_DEVICE_PATH_PROTOCOL *NodeParserFunction(CHAR16 *TextDeviceNode);
typedef NodeParserFunction *NodeParser;

// A zero-filled node of Length bytes with its header written, or NULL when
// Length is below 4 or there is no room. A pool node, unless a whole-path
// walker has installed a NodeSink (below): then the node's bytes are the
// sink's.
EFI_DEVICE_PATH_PROTOCOL *CreateNode(UINT8 Type, UINT8 SubType, UINT16 Length);

// Nodes written straight into a path. A whole-path walker installs a sink
// around its walk, and CreateNode then reserves the node at the end
// of the walker's path buffer instead of allocating it, so that a parse of
// a whole path allocates no node of its own and copies none. The node the
// parser returns lies in that buffer: the walker commits it to the path or
// drops it, and nobody frees it. Without a sink (a parser called alone, the
// single-node contract) CreateNode allocates from the pool. As with the
// strict reading's check, the installed sink is found through one pointer
// per thread, and installing one keeps the one it hides to put back.
//
// The sink also carries where the walker's scan found the commas of the
// parameter text it handed the parser, so that NextParam, asked for the
// parameter that starts where the last one ended, takes its end from there
// instead of scanning for it. Parsers write terminators only inside
// parameters NextParam has handed them, so a parameter not yet handed out
// still ends at the comma the scan found.
struct NodeSink {
  // Room for Length bytes at the end of the path, or NULL when the buffer
  // cannot grow. A parser calls CreateNode at most once, so the room is
  // never asked for twice before the walker commits.
  UINT8 *(*Reserve)(NodeSink *Sink, UINTN Length);
  NodeSink *Hidden;
  CHAR16 *Params;          // the parameter text
  CHAR16 *ParamsEnd;       // its terminator
  CHAR16 *NextParam;       // where the next parameter starts; NULL: ends unknown
  const UINT32 *Comma;     // offset from Params of the comma that ends it
  const UINT32 *LastComma; // one past the offset of the text's last comma
};

VOID BeginNodeSink(NodeSink *Sink);
VOID EndNodeSink(NodeSink *Sink);

// The parameter at *Cursor, up to the next comma or the end. The comma is
// overwritten with NUL and the cursor moves past it; at the end the cursor
// stays on the terminator, so every further call yields the empty string.
// Never NULL.
CHAR16 *NextParam(CHAR16 **Cursor);

// The body of a parser for a kind of fixed Length: the framework reads the
// kind's parameters, creates its node and hands over the node's bytes and
// the parameters in text order, each writable and NUL-terminated; the body
// only converts them into fields.
typedef VOID NodeFillFunction(UINT8 *Bytes, CHAR16 *const *Params);

// The most parameters a fill body takes.
inline constexpr UINTN MaxFillParams = 8;

// The prologue the fill bodies share, done once: reads Count parameters of
// Text, creates the node of Type, SubType and Length, then calls Fill; NULL
// when the node cannot be created.
EFI_DEVICE_PATH_PROTOCOL *ParseFilledNode(CHAR16 *Text, UINT8 Type, UINT8 SubType, UINT16 Length,
                                          UINTN Count, NodeFillFunction *Fill);

// For a kind whose Length depends on its text: the node's Length from the
// parameters the framework read, as a fill body gets them; 0 (which
// CreateNode refuses) when the node would exceed 65535 bytes.
typedef UINT16 NodeSizeFunction(CHAR16 *const *Params);

// ParseFilledNode for such a kind: the node is created at Size(Params).
EFI_DEVICE_PATH_PROTOCOL *ParseSizedNode(CHAR16 *Text, UINT8 Type, UINT8 SubType,
                                         NodeSizeFunction *Size, UINTN Count,
                                         NodeFillFunction *Fill);

// Reads a parameter as a number: hexadecimal when, after spaces and zeros,
// an "x" or "X" follows, decimal otherwise. Unreadable text gives 0, an
// overflow all ones, a text longer than StringLengthLimit 0.
UINTN TextToUintn(const CHAR16 *Text);
VOID TextToUint64(const CHAR16 *Text, UINT64 *Value);

// A node of the given Type from the text "SubType,HexData": Length 4 plus
// one byte per two data digits (a final odd digit is dropped). Data that is
// not all hexadecimal stays zero. NULL when the node would exceed 65535 bytes.
EFI_DEVICE_PATH_PROTOCOL *ParseGenericNode(UINT8 Type, CHAR16 *Text);

// ---------------------------------------------------------------------------
// Helpers for the keyword parsers.

// True when Param is exactly Word, case included. A mismatch is no finding:
// callers try several words and then read a number.
BOOLEAN ParamEquals(const CHAR16 *Param, const CHAR16 *Word);

// The index in Words of the word Param equals, or Count when it is none of
// them. A parameter that is none of them (and not empty) is a finding: the
// table is every word the keyword knows for it, the ones that select nothing
// included.
UINTN ParamWord(const CHAR16 *Param, const CHAR16 *const *Words, UINTN Count);
template <UINTN Count>
UINTN ParamWord(const CHAR16 *Param, const CHAR16 *const (&Words)[Count]) {
  return ParamWord(Param, Words, Count);
}

// Characters of Param before its terminator, but at most MaxParamLength; no
// node can hold a parameter that long, so the cap never changes a result.
inline constexpr UINTN MaxParamLength = 0x20000;
UINTN ParamLength(const CHAR16 *Param);

// Fixed + Variable as a node Length, or 0 (which CreateNode refuses) when the
// sum would not fit the 16-bit Length field.
constexpr UINT16 VariableNodeLength(UINTN Fixed, UINTN Variable) {
  UINTN Total = Fixed + Variable;
  return Total > 0xFFFF ? 0 : static_cast<UINT16>(Total);
}

// Stores the low 8 bits of each of the first Count code units of Text.
VOID StoreNarrowText(UINT8 *Destination, const CHAR16 *Text, UINTN Count);

// Converts a registry-format GUID text into the 16-byte field at Field;
// leaves the field untouched when the text is not a GUID.
VOID StoreGuidText(UINT8 *Field, const CHAR16 *Text);

// IPv4 and IPv6 address texts into a field at any alignment, left untouched
// when the text is not an address.
VOID StoreIpv4Text(UINT8 *Field, const CHAR16 *Text);
VOID StoreIpv6Text(UINT8 *Field, const CHAR16 *Text);

// HexTextToBytes of the first 2 * Count characters of Text into Count bytes
// at Field, which stay untouched unless all are digits. Kind names what the
// strict reading calls a text that is not exactly those digits.
VOID StoreHexText(UINT8 *Field, const CHAR16 *Text, UINTN Count, TextFindingKind Kind);

// ---------------------------------------------------------------------------
// The strict reading (TextFindings.h). A caller that wants the findings of
// one node text installs a NodeTextCheck around the parser call; the
// conversions above then note every parameter they do not consume whole,
// and NextParam how far the parser read. Without one installed, each of
// them pays one test of a pointer.
//
// The installed check is found through one pointer per thread (a plain
// global in the image, which runs on one processor without threads). A
// check notes only parameters inside its own text, and installing one keeps
// the one it hides to put back, so a lenient or checked parse that runs in
// between (another thread has its own pointer; an event notification in
// the image runs to its end before the interrupted call goes on) neither
// adds to it nor loses it.

struct NodeTextCheck {
  const CHAR16 *Begin;   // the parser's text
  const CHAR16 *End;     // its terminator
  UINTN Offset;          // position of Begin in the whole text
  const CHAR16 *Keyword; // the keyword the text belongs to
  TextFindingList *List;
  const CHAR16 *Rest;  // where NextParam stopped
  UINT32 ParamsRead;   // parameters NextParam handed out
  const CHAR16 *Fault; // the first parameter, in text order, not consumed whole
  UINTN FaultLength;
  TextFindingKind FaultKind;
  NumberRange FaultRange;    // the field a number does not fit
  const CHAR16 *EmptyNumber; // the first empty parameter read as a number
  NodeTextCheck *Hidden;     // the check this one hides while installed
};

// Installs Check for Text[0 .. Length), whose first character is at
// Offset in the whole text.
VOID BeginNodeTextCheck(NodeTextCheck *Check, const CHAR16 *Text, UINTN Length, UINTN Offset,
                        const CHAR16 *Keyword, TextFindingList *List);

// Puts back the hidden check and adds the node's findings to its list.
VOID EndNodeTextCheck(NodeTextCheck *Check);

// For conversions outside the helpers above: notes that Param, the start of
// a parameter, was not consumed whole.
VOID NoteParamFault(const CHAR16 *Param, TextFindingKind Kind);

// Notes that Param, read as a number (or an identifier) for a field, is
// empty: a finding when a parameter that is not empty follows it.
VOID NoteEmptyNumber(const CHAR16 *Param);

// Notes Value, read from Param, when it is beyond Range.
VOID CheckNumberRange(const CHAR16 *Param, UINT64 Value, const NumberRange &Range);

// The number of Param for the field F: TextToUintn (TextToUint64 for a
// 64-bit field), cut to the field's width as the lenient reading stores it;
// the strict reading refuses a number beyond the field's range.
template <typename T>
T NumberFor(const CHAR16 *Param, Field<T> F) {
  UINT64 Value = 0;
  if constexpr (sizeof(T) == sizeof(UINT64))
    TextToUint64(Param, &Value);
  else
    Value = TextToUintn(Param);
  CheckNumberRange(Param, Value, F.Range());
  return static_cast<T>(Value);
}

// Notes Param, a parameter the parser leaves unread because of an earlier
// one (the drive bay after NoTopology), unless it is empty or "0", the
// renderer's text for it.
VOID NoteUnreadParam(const CHAR16 *Param);

// Whether a check is installed: lets a parser skip work that only the
// strict reading needs.
BOOLEAN StrictReading();

// ---------------------------------------------------------------------------
// Fixed-layout nodes as data (devicepath/FixedLayout.h).

// Creates the node of Layout and fills field i from parameter i + 1.
EFI_DEVICE_PATH_PROTOCOL *ParseFixedLayoutNode(CHAR16 *Text, const FixedLayout &Layout);

// The parser of a layout's keyword: {u"Pci", ParseFixed<&PciNode::Layout>}.
template <const FixedLayout *Layout>
EFI_DEVICE_PATH_PROTOCOL *ParseFixed(CHAR16 *Text) {
  return ParseFixedLayoutNode(Text, *Layout);
}
