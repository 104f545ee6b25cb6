// SPDX-License-Identifier: MIT
// The one-pass append against the two-pass append it replaced (count, grow by
// the pending text, write), kept here as the reference: after every append
// both buffers must hold the same text, terminator, Count, Capacity and Lost
// flag, and grow on the same appends. Driven by generated device path texts
// turned into formats and arguments, from buffers of every size, with
// failed growth thrown in, and by a table of the edge cases.
#include "base/AddressText.h"
#include "base/NumericText.h"
#include "base/Pool.h"
#include "devicepath/totext/TextBuffer.h"
#include "platform/ServiceTables.h"
#include "tests/corpus/PathCorpus.h"
#include "tests/devicepath/totext/NodeBytes.h"
#include "tests/support/FirmwareFixture.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using nodetest::Narrow;

constexpr UINTN MaxUintn = ~static_cast<UINTN>(0);

// The two-pass append: count pass, growth to 2 * (Count + 2N + 2) bytes
// (the text and a terminator kept, nothing filled) when 2 * (Count + N) + 2 exceeds
// Capacity, write pass; texts of the engine's
// limit or more, and sizes that would wrap, append nothing and set Lost.
CHAR16 *TwoPassAppend(TextBuffer *Buffer, const CHAR16 *Format, const FormatArgList *Args) {
  const UINTN Needed = FormatToBuffer(
      nullptr, 0, FMT_WIDE_FORMAT | FMT_WIDE_OUTPUT | FMT_MEASURE_ONLY, Format, Args);
  if (Needed >= StringLengthLimit) {
    Buffer->Lost = 1;
    return Buffer->Str;
  }
  if (Buffer->Count > (MaxUintn / 2 - 2 * Needed - 2) / 2) {
    Buffer->Lost = 1;
    return Buffer->Str;
  }
  if (2 * (Buffer->Count + Needed) + 2 > Buffer->Capacity) {
    const UINTN NewCapacity = 2 * (Buffer->Count + 2 * Needed + 2);
    VOID *Grown =
        PoolGrow(Buffer->Str, Buffer->Str != nullptr ? 2 * Buffer->Count : 0, NewCapacity);
    if (Grown == nullptr) {
      Buffer->Lost = 1;
      return Buffer->Str;
    }
    Buffer->Str = static_cast<CHAR16 *>(Grown);
    Buffer->Str[Buffer->Count] = 0;
    Buffer->Capacity = NewCapacity;
  }
  UINTN Room = (Buffer->Capacity - 2 * Buffer->Count) / 2;
  if (Room > StringLengthLimit)
    Room = StringLengthLimit;
  Buffer->Count += FormatToBuffer(Buffer->Str + Buffer->Count, Room,
                                  FMT_WIDE_FORMAT | FMT_WIDE_OUTPUT, Format, Args);
  return Buffer->Str;
}

// One append: a format and its argument slots. The strings and GUIDs the
// slots point at belong to the AppendScript that holds the append.
struct Append {
  std::u16string Format;
  std::vector<UINT64> Slots;
};

struct AppendScript {
  std::vector<Append> Appends;
  std::deque<std::u16string> WideStrings;
  std::deque<std::string> AsciiStrings;
  std::deque<EFI_GUID> Guids;
};

bool IsHex(char C) {
  return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f');
}
bool IsDecimal(char C) {
  return C >= '0' && C <= '9';
}
bool IsWordChar(char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
}

bool IsGuidAt(const std::string &Text, std::size_t At) {
  static const char Shape[] = "hhhhhhhh-hhhh-hhhh-hhhh-hhhhhhhhhhhh";
  if (Text.size() - At < sizeof(Shape) - 1)
    return false;
  for (std::size_t I = 0; I + 1 < sizeof(Shape); ++I)
    if (Shape[I] == '-' ? Text[At + I] != '-' : !IsHex(Text[At + I]))
      return false;
  return true;
}

std::u16string Wide(std::string_view Text) {
  return std::u16string(Text.begin(), Text.end());
}

// Turns one node text into the appends a renderer could have made of it:
// GUIDs as %g, 0x numbers as %x, %0Nx or %lx, decimal numbers as %d, %u or
// %ld, words as plain characters, %s, %a or a padded %-*s, and now and then
// a cut between two appends. The texts need not come out as the node text:
// both appends only have to see the same calls.
void AddNodeAppends(const std::string &Text, std::mt19937_64 &Rng, AppendScript *Script) {
  Append Current;
  auto Flush = [&] {
    Script->Appends.push_back(Current);
    Current = Append{};
  };
  std::size_t At = 0;
  while (At < Text.size()) {
    if (!Current.Format.empty() && Rng() % 6 == 0)
      Flush();
    const char C = Text[At];
    if (IsGuidAt(Text, At)) {
      const std::u16string Guid = Wide(Text.substr(At, 36));
      EFI_GUID Value = {};
      TextToGuid(Guid.c_str(), &Value);
      Script->Guids.push_back(Value);
      Current.Format += u"%g";
      Current.Slots.push_back(reinterpret_cast<UINT64>(&Script->Guids.back()));
      At += 36;
    } else if (C == '0' && At + 2 < Text.size() && Text[At + 1] == 'x' && IsHex(Text[At + 2])) {
      std::size_t End = At + 2;
      while (End < Text.size() && IsHex(Text[End]))
        ++End;
      const std::string Digits = Text.substr(At + 2, End - At - 2);
      if (Digits.size() > 16) {
        Current.Format += Wide(Text.substr(At, End - At));
      } else {
        const UINT64 Value = std::stoull(Digits, nullptr, 16);
        if (Digits.size() > 8)
          Current.Format += u"0x%lx";
        else if (Digits[0] == '0' && Digits.size() > 1)
          Current.Format += u"0x%0" + Wide(std::to_string(Digits.size())) + u"x";
        else
          Current.Format += u"0x%x";
        Current.Slots.push_back(Value);
      }
      At = End;
    } else if (IsDecimal(C) && (At == 0 || !IsWordChar(Text[At - 1]))) {
      std::size_t End = At;
      while (End < Text.size() && IsDecimal(Text[End]))
        ++End;
      const std::string Digits = Text.substr(At, End - At);
      if (Digits.size() > 18) {
        Current.Format += Wide(Digits);
      } else {
        const UINT64 Value = std::stoull(Digits);
        Current.Format += Digits.size() > 9 ? u"%ld" : (Rng() % 2 == 0 ? u"%d" : u"%u");
        Current.Slots.push_back(Value);
      }
      At = End;
    } else if (IsWordChar(C)) {
      std::size_t End = At;
      while (End < Text.size() && IsWordChar(Text[End]))
        ++End;
      const std::string Word = Text.substr(At, End - At);
      switch (Rng() % 6) {
      case 0:
        Script->WideStrings.push_back(Wide(Word));
        Current.Format += u"%s";
        Current.Slots.push_back(reinterpret_cast<UINT64>(Script->WideStrings.back().c_str()));
        break;
      case 1:
        Script->AsciiStrings.push_back(Word);
        Current.Format += u"%a";
        Current.Slots.push_back(reinterpret_cast<UINT64>(Script->AsciiStrings.back().c_str()));
        break;
      case 2:
        Script->WideStrings.push_back(Wide(Word));
        Current.Format += u"%-*s";
        Current.Slots.push_back(Word.size() + Rng() % 4);
        Current.Slots.push_back(reinterpret_cast<UINT64>(Script->WideStrings.back().c_str()));
        break;
      default:
        Current.Format += Wide(Word);
        break;
      }
      At = End;
    } else {
      Current.Format += C == '%' ? u"%%" : std::u16string(1, static_cast<char16_t>(C));
      ++At;
    }
  }
  if (!Current.Format.empty())
    Flush();
}

// A path's appends: its nodes and the "/" and "," between them.
AppendScript PathScript(const std::string &Path, std::mt19937_64 &Rng) {
  AppendScript Script;
  std::size_t Start = 0;
  while (Start <= Path.size()) {
    std::size_t End = Start;
    int Depth = 0;
    while (End < Path.size() && (Depth > 0 || (Path[End] != '/' && Path[End] != ','))) {
      Depth += Path[End] == '(' ? 1 : Path[End] == ')' ? -1 : 0;
      ++End;
    }
    AddNodeAppends(Path.substr(Start, End - Start), Rng, &Script);
    if (End < Path.size())
      Script.Appends.push_back({std::u16string(1, static_cast<char16_t>(Path[End])), {}});
    Start = End + 1;
  }
  return Script;
}

// What the two-pass append will do with an append, from the buffer before it.
enum AppendClass { FitsWithRoomToSpare, FitsExactly, CutOff, NoRoom, GrowthRefused, ClassCount };

const char *ClassName(int Class) {
  static const char *const Names[] = {"fits with room to spare", "fits exactly", "cut off",
                                      "no room", "growth refused"};
  return Names[Class];
}

class AppendOnePassTest : public FirmwareTest {
protected:
  TextBuffer Ours = {nullptr, 0, 0, 0};
  TextBuffer Reference = {nullptr, 0, 0, 0};

  void TearDown() override {
    Release();
    FirmwareTest::TearDown();
  }

  void Release() {
    for (TextBuffer *Buffer : {&Ours, &Reference}) {
      if (Buffer->Str != nullptr)
        gBS->FreePool(Buffer->Str);
      *Buffer = {nullptr, 0, 0, 0};
    }
  }

  // Both buffers start alike: no buffer when Capacity is 0, else Capacity
  // bytes holding Prefix characters "p", the terminator and a pattern after.
  void Start(UINTN Capacity, UINTN Prefix) {
    Release();
    if (Capacity == 0)
      return;
    for (TextBuffer *Buffer : {&Ours, &Reference}) {
      auto *Str = static_cast<CHAR16 *>(PoolAllocate(Capacity));
      ASSERT_NE(Str, nullptr);
      std::memset(Str, 0xA5, Capacity);
      for (UINTN I = 0; I < Prefix; ++I)
        Str[I] = u'p';
      Str[Prefix] = 0;
      *Buffer = {Str, Prefix, Capacity, 0};
    }
  }

  // Runs one append on both buffers (the growth refused on both when
  // FailGrowth) and checks that they agree. Returns the append's class.
  // Exact says whether the two buffers still agree beyond the terminator:
  // a cut-off write whose growth is refused leaves characters there that the
  // two-pass append never wrote, until the next growth replaces the buffer.
  int RunAndCompare(const CHAR16 *Format, const FormatArgList *Args, bool FailGrowth, bool *Exact) {
    const UINTN Room = Reference.Str == nullptr || Reference.Capacity / 2 <= Reference.Count
                           ? 0
                           : Reference.Capacity / 2 - Reference.Count;
    const UINTN Needed = FormatToBuffer(
        nullptr, 0, FMT_WIDE_FORMAT | FMT_WIDE_OUTPUT | FMT_MEASURE_ONLY, Format, Args);
    int Class = Room < 2             ? NoRoom
                : Needed + 1 < Room  ? FitsWithRoomToSpare
                : Needed + 1 == Room ? FitsExactly
                                     : CutOff;

    const CHAR16 *OursBefore = Ours.Str;
    const CHAR16 *ReferenceBefore = Reference.Str;
    std::size_t Allocations = Fw.Pool().Allocations;
    if (FailGrowth)
      Fw.FailAllocationNumber(1);
    const CHAR16 *OursResult = AppendFormattedList(&Ours, Format, Args);
    Fw.ClearAllocationFaults();
    const std::size_t OursAllocations = Fw.Pool().Allocations - Allocations;
    Allocations = Fw.Pool().Allocations;
    const std::size_t Failed = Fw.Pool().FailedAllocations;
    if (FailGrowth)
      Fw.FailAllocationNumber(1);
    const bool LostBefore = Reference.Lost != 0;
    TwoPassAppend(&Reference, Format, Args);
    Fw.ClearAllocationFaults();
    const std::size_t ReferenceAllocations = Fw.Pool().Allocations - Allocations;
    if (Fw.Pool().FailedAllocations != Failed) {
      Class = GrowthRefused;
      *Exact = false;
    } else if (Reference.Str != ReferenceBefore) {
      *Exact = true;
    } else if (Reference.Lost != 0 && !LostBefore) {
      *Exact = false;
    }

    EXPECT_EQ(OursResult, Ours.Str);
    EXPECT_EQ(OursAllocations, ReferenceAllocations) << "grows on other appends";
    EXPECT_EQ(Ours.Str == OursBefore, Reference.Str == ReferenceBefore);
    EXPECT_EQ(Ours.Str == nullptr, Reference.Str == nullptr);
    EXPECT_EQ(Ours.Count, Reference.Count);
    EXPECT_EQ(Ours.Capacity, Reference.Capacity);
    EXPECT_EQ(Ours.Lost, Reference.Lost);
    if (Ours.Str == nullptr || Reference.Str == nullptr || Ours.Count != Reference.Count ||
        Ours.Capacity != Reference.Capacity)
      return Class;
    EXPECT_EQ(Narrow(std::u16string_view(Ours.Str, Ours.Count + 1)),
              Narrow(std::u16string_view(Reference.Str, Reference.Count + 1)))
        << "text and terminator";
    if (*Exact) {
      EXPECT_EQ(std::memcmp(Ours.Str, Reference.Str, Ours.Capacity), 0)
          << "the buffers differ beyond the terminator";
    }
    return Class;
  }
};

TEST_F(AppendOnePassTest, GeneratedPathsFromBuffersOfEverySize) {
  std::vector<std::string> Paths = corpus::GeneratePaths(600, 0x22B0);
  for (const std::string &Path : corpus::GenerateBootPaths(200, 0x22B1))
    Paths.push_back(Path);
  std::mt19937_64 Rng(0x22B2);
  std::size_t Classes[ClassCount] = {};
  std::size_t AppendCount = 0;
  for (const std::string &Path : Paths) {
    SCOPED_TRACE(Path);
    const AppendScript Script = PathScript(Path, Rng);
    // No buffer, or one from 2 bytes to a little over twice the text's
    // characters, with a prefix of up to half of it.
    const UINTN Capacity = Rng() % 4 == 0 ? 0 : 2 + Rng() % (2 * Path.size() + 8);
    const UINTN Prefix = Capacity == 0 ? 0 : Rng() % (Capacity / 4 + 1);
    Start(Capacity, Prefix);
    bool Exact = true;
    for (const Append &A : Script.Appends) {
      SCOPED_TRACE(Narrow(A.Format));
      const FormatArgList Args = {A.Slots.data(), A.Slots.size()};
      const bool FailGrowth = Rng() % 12 == 0;
      ++Classes[RunAndCompare(reinterpret_cast<const CHAR16 *>(A.Format.c_str()), &Args, FailGrowth,
                              &Exact)];
      ++AppendCount;
      if (HasFailure())
        return;
    }
  }
  // The corpus must reach every branch of the append.
  for (int Class = 0; Class < ClassCount; ++Class)
    EXPECT_GT(Classes[Class], 0u) << ClassName(Class) << " never happened in " << AppendCount
                                  << " appends";
}

TEST_F(AppendOnePassTest, EdgeCasesAgreeWithTheTwoPassAppend) {
  // A format longer than the engine accepts, and an empty CHAR16 string.
  static const std::u16string LongFormat(StringLengthLimit + 1, u'a');
  static const CHAR16 Empty[] = u"";
  struct Case {
    const char *Name;
    UINTN Capacity; // bytes; 0: no buffer yet
    UINTN Prefix;   // characters already held
    const CHAR16 *Format;
    std::vector<UINT64> Slots;
    bool FailGrowth;
    bool Grows;
    UINTN Count; // after the append
    bool Lost;
  };
  // "Pci(0x0,0x1F)" is 13 characters: it fits a room of 14 (13 and the
  // terminator), is cut off in a room of 13.
  const CHAR16 *const Pci = u"Pci(0x%x,0x%x)";
  const Case Cases[] = {
      {"exact fit", 28, 0, Pci, {0, 0x1F}, false, false, 13, false},
      {"exact fit after text", 2 * (5 + 14), 5, Pci, {0, 0x1F}, false, false, 18, false},
      {"exact fit, odd capacity", 29, 0, Pci, {0, 0x1F}, false, false, 13, false},
      {"one character to spare", 30, 0, Pci, {0, 0x1F}, false, false, 13, false},
      {"one character short", 26, 0, Pci, {0, 0x1F}, false, true, 13, false},
      {"one character short after text", 2 * (5 + 13), 5, Pci, {0, 0x1F}, false, true, 18, false},
      {"cut inside a number", 2 * 9, 0, Pci, {0, 0x1F}, false, true, 13, false},
      {"room for one character", 4, 0, Pci, {0, 0x1F}, false, true, 13, false},
      {"room for the terminator only", 2 * (3 + 1), 3, Pci, {0, 0x1F}, false, true, 16, false},
      {"no buffer", 0, 0, Pci, {0, 0x1F}, false, true, 13, false},
      {"exact fit, then a string with no text",
       28,
       0,
       u"Pci(0x%x,0x%x)%s",
       {0, 0x1F, reinterpret_cast<UINT64>(Empty)},
       false,
       false,
       13,
       false},
      {"empty text, no buffer", 0, 0, u"", {}, false, true, 0, false},
      {"empty text, room for the terminator only", 2 * (3 + 1), 3, u"", {}, false, false, 3, false},
      {"empty text, room to spare", 40, 3, u"", {}, false, false, 3, false},
      {"NULL format, room to spare", 40, 3, nullptr, {}, false, false, 3, false},
      {"NULL format, no buffer", 0, 0, nullptr, {}, false, true, 0, false},
      {"format over the limit, room to spare",
       40,
       3,
       reinterpret_cast<const CHAR16 *>(LongFormat.c_str()),
       {},
       false,
       false,
       3,
       false},
      {"format over the limit, no buffer",
       0,
       0,
       reinterpret_cast<const CHAR16 *>(LongFormat.c_str()),
       {},
       false,
       true,
       0,
       false},
      {"growth refused for a cut-off text", 26, 0, Pci, {0, 0x1F}, true, false, 0, true},
      {"growth refused after text", 2 * (5 + 8), 5, Pci, {0, 0x1F}, true, false, 5, true},
      {"growth refused, no buffer", 0, 0, Pci, {0, 0x1F}, true, false, 0, true},
      {"growth refused but the text fits", 28, 0, Pci, {0, 0x1F}, true, false, 13, false},
      {"text of the engine's limit", 64, 1, u"%*d", {StringLengthLimit, 7}, false, false, 1, true},
      {"text past the limit, no buffer",
       0,
       0,
       u"%*d",
       {StringLengthLimit + 1, 7},
       false,
       false,
       0,
       true},
      {"count saturates", 64, 1, u"%*d%*d", {~0ULL, 1, ~0ULL, 2}, false, false, 1, true},
      {"room past the limit, text one below it",
       2 * (StringLengthLimit + 10),
       1,
       u"%*d",
       {StringLengthLimit - 1, 7},
       false,
       false,
       StringLengthLimit,
       false},
      {"room past the limit, text at it",
       2 * (StringLengthLimit + 10),
       1,
       u"%*d",
       {StringLengthLimit, 7},
       false,
       false,
       1,
       true},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Start(C.Capacity, C.Prefix);
    const FormatArgList Args = {C.Slots.data(), C.Slots.size()};
    const CHAR16 *Before = Ours.Str;
    bool Exact = true;
    const std::size_t Allocations = Fw.Pool().Allocations;
    RunAndCompare(C.Format, &Args, C.FailGrowth, &Exact);
    EXPECT_EQ(Ours.Str != Before, C.Grows);
    EXPECT_EQ(Fw.Pool().Allocations - Allocations, C.Grows ? 2u : 0u);
    EXPECT_EQ(Ours.Count, C.Count);
    EXPECT_EQ(Ours.Lost != 0, C.Lost);
    if (Ours.Str != nullptr) {
      EXPECT_EQ(Ours.Str[Ours.Count], u'\0');
      if (C.Prefix != 0) {
        EXPECT_EQ(Ours.Str[C.Prefix - 1], u'p');
      }
    }
  }
}

} // namespace
