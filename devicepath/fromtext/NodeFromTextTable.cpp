// SPDX-License-Identifier: MIT
// The keyword table: every node keyword and its parser, and the perfect hash
// the walker finds a keyword by. The keywords of the fixed layouts, of the
// catalogue records (NodeKinds.h) and of the keyword families
// (KeywordFamilies.h) come from those tables, so each keyword is written
// once, beside what it stands for; the generic keywords are listed here.
#include "base/IndexList.h"
#include "devicepath/KeywordFamilies.h"
#include "devicepath/NodeKinds.h"
#include "devicepath/fromtext/NodeParsers.h"

#include "devicepath/fromtext/KeywordHash.h"

namespace {

using KeywordOfFormat::Of;

template <UINTN I>
VOID FillPnpShortForm(UINT8 *Bytes, CHAR16 *const *Params) {
  StoreFixedHid(Bytes, PnpShortForms[I].Product, Params[0]);
}

template <UINTN I>
EFI_DEVICE_PATH_PROTOCOL *ParsePnpShortForm(CHAR16 *Text) {
  return ParseFilledNode(Text, ACPI_DEVICE_PATH, ACPI_DP, AcpiHidNode::Size, 1,
                         FillPnpShortForm<I>);
}

// A USB class keyword's node: the fields as Template says.
template <const UsbClassTemplate &Template>
VOID FillUsbClassOf(UINT8 *Bytes, CHAR16 *const *Params) {
  StoreUsbClassFields(Bytes, Params, Template);
}

template <const UsbClassTemplate &Template>
EFI_DEVICE_PATH_PROTOCOL *ParseUsbClassOf(CHAR16 *Text) {
  return ParseFilledNode(Text, MESSAGING_DEVICE_PATH, MSG_USB_CLASS_DP, UsbClassNode::Size,
                         UsbClassParamCount(Template), FillUsbClassOf<Template>);
}

template <UINTN I>
inline constexpr UsbClassTemplate ClassKeywordTemplate = {0, UsbClassKeywords[I].Code, 1, 0};

template <UINTN I>
inline constexpr UsbClassTemplate SubClassKeywordTemplate = {
    0, UsbClassCode::ApplicationSpecific, 0, ApplicationSubClassKeywords[I].Code};

template <UINTN I>
EFI_DEVICE_PATH_PROTOCOL *ParseRamDiskKind(CHAR16 *Text) {
  return ParseRamDiskOfType(Text, RamDiskKinds[I].Layout, *RamDiskKinds[I].TypeGuid);
}

template <UINTN I>
EFI_DEVICE_PATH_PROTOCOL *ParseVendorShortcut(CHAR16 *Text) {
  constexpr VendorShortcut Shortcut = VendorShortcuts[I];
  if constexpr (Shortcut.Kind == UartFlowControlText)
    return ParseUartFlowCtrl(Text);
  else if constexpr (Shortcut.Kind == SasText)
    return ParseSAS(Text);
  else
    return ParseTerminalNode(*Shortcut.Guid);
}

template <UINTN N>
struct Rows {
  NodeFromTextEntry Row[N];
};

template <UINTN... I>
constexpr Rows<sizeof...(I)> LayoutRows(IndexList<I...>) {
  return {{{Of<TextLayouts, I>::Keyword, ParseFixed<TextLayouts[I]>}...}};
}
template <UINTN... I>
constexpr Rows<sizeof...(I)> PnpRows(IndexList<I...>) {
  return {{{Of<PnpShortForms, I>::Keyword, ParsePnpShortForm<I>}...}};
}
template <UINTN... I>
constexpr Rows<sizeof...(I)> UsbClassRows(IndexList<I...>) {
  return {{{UsbClassKeywords[I].Keyword, ParseUsbClassOf<ClassKeywordTemplate<I>>}...}};
}
template <UINTN... I>
constexpr Rows<sizeof...(I)> UsbSubClassRows(IndexList<I...>) {
  return {
      {{ApplicationSubClassKeywords[I].Keyword, ParseUsbClassOf<SubClassKeywordTemplate<I>>}...}};
}
template <UINTN... I>
constexpr Rows<sizeof...(I)> RamDiskRows(IndexList<I...>) {
  return {{{Of<RamDiskKinds, I>::Keyword, ParseRamDiskKind<I>}...}};
}
template <UINTN... I>
constexpr Rows<sizeof...(I)> VendorShortcutRows(IndexList<I...>) {
  return {{{Of<VendorShortcuts, I>::Keyword, ParseVendorShortcut<I>}...}};
}

// The parser of catalogue record I: its own, or the framework's prologue
// around its fill body, with the record's Type, SubType and Size.
template <UINTN I>
EFI_DEVICE_PATH_PROTOCOL *ParseFilledKind(CHAR16 *Text) {
  // Values, not a reference to the record: the keyword table must not pull
  // the records (and their renderers) into an image without the to-text
  // direction.
  constexpr UINT8 Type = NodeKinds[I].Type;
  constexpr UINT8 SubType = NodeKinds[I].SubType;
  constexpr LengthRule Length = NodeKinds[I].Length;
  constexpr KindParser Parser = NodeKinds[I].Parser;
  static_assert(Parser.Params <= MaxFillParams, "more parameters than a fill body takes");
  // The node is made at Size: the fixed Length, the longer of IPv4's and
  // IPv6's two; or at what the size body makes of the text.
  constexpr bool Fixed = Length.Fit == FitExact || Length.Fit == FitExactOrLong;
  if constexpr (Parser.Sizes) {
    static_assert(!Fixed, "a size body is for a kind whose Length depends on its text");
    return ParseSizedNode(Text, Type, SubType, Parser.Size, Parser.Params, Parser.Fill);
  } else {
    static_assert(Fixed, "a fill body alone is for a kind of fixed Length");
    return ParseFilledNode(Text, Type, SubType, Length.Size, Parser.Params, Parser.Fill);
  }
}

template <UINTN I>
constexpr NodeParser KindParserOf() {
  if constexpr (NodeKinds[I].Parser.Fills)
    return ParseFilledKind<I>;
  else
    return NodeKinds[I].Parser.Own;
}

template <UINTN... I>
constexpr Rows<sizeof...(I)> KindParsers(IndexList<I...>) {
  return {{{NodeKinds[I].Keyword, KindParserOf<I>()}...}};
}

// The keywords of the catalogue records, each kind's own and its further
// one.
constexpr UINTN KindKeywordCount() {
  UINTN Count = 0;
  for (const NodeKind &Kind : NodeKinds)
    Count += (Kind.Keyword[0] != 0) + (Kind.Shortcut.Keyword[0] != 0);
  return Count;
}

constexpr Rows<KindKeywordCount()> KindRows() {
  constexpr auto Parsers = KindParsers(MakeIndexList<ArrayLength(NodeKinds)>());
  Rows<KindKeywordCount()> Out = {};
  UINTN At = 0;
  for (UINTN I = 0; I < ArrayLength(NodeKinds); ++I) {
    const NodeKind &Kind = NodeKinds[I];
    if (Kind.Keyword[0] != 0)
      Out.Row[At++] = Parsers.Row[I];
    if (Kind.Shortcut.Keyword[0] != 0)
      Out.Row[At++] = {Kind.Shortcut.Keyword, Kind.Shortcut.Parser};
  }
  return Out;
}

// The generic keywords: a node of any kind from its Type, SubType and bytes.
constexpr NodeFromTextEntry GenericKeywords[] = {
    {u"Path", ParsePath}, {u"HardwarePath", ParseHardwarePath}, {u"AcpiPath", ParseAcpiPath},
    {u"Msg", ParseMsg},   {u"MediaPath", ParseMediaPath},       {u"BbsPath", ParseBbsPath},
};

template <UINTN N>
constexpr Rows<N> Own(const NodeFromTextEntry (&Table)[N]) {
  Rows<N> Out = {};
  for (UINTN I = 0; I < N; ++I)
    Out.Row[I] = Table[I];
  return Out;
}

// The parts one after the other, then the entry whose Keyword is NULL.
template <UINTN... N>
constexpr Rows<(N + ...) + 1> Join(const Rows<N> &...Parts) {
  Rows<(N + ...) + 1> Out = {};
  UINTN At = 0;
  (([&] {
     for (UINTN I = 0; I < N; ++I)
       Out.Row[At++] = Parts.Row[I];
   }()),
   ...);
  return Out;
}

// Lookup goes from the top: the keywords of the most common nodes first.
constexpr auto Keywords =
    Join(LayoutRows(MakeIndexList<ArrayLength(TextLayouts)>()),
         PnpRows(MakeIndexList<ArrayLength(PnpShortForms)>()), KindRows(), Own(GenericKeywords),
         UsbClassRows(MakeIndexList<ArrayLength(UsbClassKeywords)>()),
         UsbSubClassRows(MakeIndexList<ArrayLength(ApplicationSubClassKeywords)>()),
         RamDiskRows(MakeIndexList<ArrayLength(RamDiskKinds)>()),
         VendorShortcutRows(MakeIndexList<ArrayLength(VendorShortcuts)>()));

constexpr UINTN KeywordCount = ArrayLength(Keywords.Row) - 1;

constexpr bool SameKeyword(const CHAR16 *A, const CHAR16 *B) {
  while (*A != 0 && *A == *B) {
    ++A;
    ++B;
  }
  return *A == *B;
}

// Every keyword is a word of its own: none empty, none twice (the lookup
// would never reach the second), none with a parenthesis.
constexpr bool EveryKeywordResolves() {
  for (UINTN I = 0; I < KeywordCount; ++I) {
    const CHAR16 *Keyword = Keywords.Row[I].Keyword;
    if (Keyword[0] == 0)
      return false;
    for (const CHAR16 *C = Keyword; *C != 0; ++C)
      if (*C == u'(' || *C == u')' || *C == u',' || *C == u'/')
        return false;
    for (UINTN J = I + 1; J < KeywordCount; ++J)
      if (SameKeyword(Keyword, Keywords.Row[J].Keyword))
        return false;
  }
  return Keywords.Row[KeywordCount].Keyword == nullptr;
}
static_assert(EveryKeywordResolves(), "every keyword found by the lookup, and only once");

} // namespace

extern const UINTN NodeFromTextEntryCount = KeywordCount;
extern const NodeFromTextEntry *const NodeFromTextTable = Keywords.Row;

namespace {

constexpr keyword_hash::Index KeywordIndex = keyword_hash::Build(Keywords.Row, KeywordCount);
static_assert(keyword_hash::FindsEveryRow(Keywords.Row, KeywordCount, KeywordIndex),
              "every keyword has a slot of its own");

} // namespace

const NodeFromTextEntry *FindNodeKeyword(const CHAR16 *Keyword, UINTN Length) {
  return keyword_hash::Find(Keywords.Row, KeywordIndex, Keyword, Length);
}
