// SPDX-License-Identifier: MIT
// The format engine: entry checks, one pass over the format, directive
// parsing and the number, character and string conversions. One walk reads
// ASCII and CHAR16 formats alike through FormatReader; it is instantiated
// once per output kind (CHAR16, ASCII, count only), so the inner loops test
// no output width, and the host build inlines it once per format unit size,
// so they test no format width either.
#include "print/FormatEngine.h"

#include "base/NumericText.h"
#include "print/FormatOutput.h"
#include "print/GuidTimeStatusText.h"

using namespace format_detail;

VOID *FillChars(VOID *Cursor, const VOID *Limit, INTN RepeatCount, UINT16 FillValue,
                UINTN UnitSize) {
  return FillRun(Cursor, Limit, RepeatCount, FillValue, UnitSize);
}

namespace {

constexpr UINT8 NullStringText[] = "<null string>";
constexpr UINTN NullStringLength = sizeof(NullStringText) - 1;
constexpr UINT8 LineEndText[] = {0x0D, 0x0A};
// The longest string argument taken, as the bounded length routines report.
constexpr UINTN StringArgumentLimit = StringLengthLimit + 1;

// The caller's arguments; a directive finding none left takes 0.
struct ArgCursor {
  const UINT64 *Next;
  const UINT64 *End;

  NSG_FORMAT_INLINE UINT64 Take() { return Next != End ? *Next++ : 0; }
};

// Format characters that start no item of their own: the terminator, "%"
// and the two line-end characters. None lies above "%", so letters, digits
// and the punctuation of device path texts take one comparison.
constexpr UINT64 StopCharMask = (1ULL << 0) | (1ULL << 0x0A) | (1ULL << 0x0D) | (1ULL << '%');

NSG_FORMAT_INLINE bool IsPlain(UINTN Char) {
  return Char > '%' || ((StopCharMask >> Char) & 1) == 0;
}

// Digits of Value, most significant first, ending at End, in units of the
// output or of the scratch area.
template <typename UnitT>
NSG_FORMAT_INLINE UnitT *HexDigits(UINT64 Value, UnitT *End) {
  do {
    *--End = static_cast<UnitT>(DigitTable[Value & 0xF]);
    Value >>= 4;
  } while (Value != 0);
  return End;
}

// "00" to "99": two decimal digits per division.
constexpr struct DigitPairTable {
  CHAR8 Pair[100][2];
  constexpr DigitPairTable() : Pair() {
    for (UINTN Index = 0; Index < 100; ++Index) {
      Pair[Index][0] = static_cast<CHAR8>('0' + Index / 10);
      Pair[Index][1] = static_cast<CHAR8>('0' + Index % 10);
    }
  }
} DigitPairs;

template <typename UnitT>
NSG_FORMAT_INLINE UnitT *PutPair(UINT32 Pair, UnitT *End) {
  End -= 2;
  End[0] = static_cast<UnitT>(DigitPairs.Pair[Pair][0]);
  End[1] = static_cast<UnitT>(DigitPairs.Pair[Pair][1]);
  return End;
}

template <typename UnitT>
NSG_FORMAT_INLINE UnitT *DecimalDigits(UINT64 Value, UnitT *End) {
  while (Value > 0xFFFFFFFFULL) {
    const UINT64 Quotient = Value / 100;
    End = PutPair(static_cast<UINT32>(Value - Quotient * 100), End);
    Value = Quotient;
  }
  UINT32 Small = static_cast<UINT32>(Value);
  while (Small >= 100) {
    const UINT32 Quotient = Small / 100;
    End = PutPair(Small - Quotient * 100, End);
    Small = Quotient;
  }
  if (Small >= 10)
    return PutPair(Small, End);
  *--End = static_cast<UnitT>('0' + Small);
  return End;
}

// Digit counts for count-only mode and for digits written in place.
NSG_FORMAT_INLINE UINTN HexDigitCount(UINT64 Value) {
  return (67 - static_cast<UINTN>(__builtin_clzll(Value | 1))) / 4;
}

constexpr UINT64 PowersOfTen[] = {1ULL,
                                  10ULL,
                                  100ULL,
                                  1000ULL,
                                  10000ULL,
                                  100000ULL,
                                  1000000ULL,
                                  10000000ULL,
                                  100000000ULL,
                                  1000000000ULL,
                                  10000000000ULL,
                                  100000000000ULL,
                                  1000000000000ULL,
                                  10000000000000ULL,
                                  100000000000000ULL,
                                  1000000000000000ULL,
                                  10000000000000000ULL,
                                  100000000000000000ULL,
                                  1000000000000000000ULL,
                                  10000000000000000000ULL};
static_assert(sizeof(PowersOfTen) / sizeof(PowersOfTen[0]) == 20, "UINT64 has up to 20 digits");

// 1233 / 4096 is just above log10(2): (bits * 1233) >> 12 is the number of
// digits of 2^bits less one, and one comparison settles the rest. 0 counts
// as 1 (one digit); no other value changes its count by the low bit, as
// every power of ten from 10 up is even.
NSG_FORMAT_INLINE UINTN DecimalDigitCount(UINT64 Value) {
  const UINT64 Odd = Value | 1;
  const UINTN Bits = 64 - static_cast<UINTN>(__builtin_clzll(Odd));
  const UINTN Guess = (Bits * 1233) >> 12;
  return Guess + (Odd >= PowersOfTen[Guess] ? 1 : 0);
}

// Whether a format's terminator lies within StringLengthLimit units, which
// a write must know before it stores anything. Eight units a step with the
// bound checked once per step; nothing past the terminator is read.
template <typename UnitT>
NSG_FORMAT_INLINE bool FormatWithinLimit(const UnitT *Format) {
  // Left counts the units still allowed before the terminator's last
  // place, so no position past the string is formed.
  const UnitT *Unit = Format;
  UINTN Left = StringLengthLimit;
  for (; Left >= 8; Left -= 8, Unit += 8) {
    if (Unit[0] == 0 || Unit[1] == 0 || Unit[2] == 0 || Unit[3] == 0 || Unit[4] == 0 ||
        Unit[5] == 0 || Unit[6] == 0 || Unit[7] == 0)
      return true;
  }
  for (;; --Left, ++Unit) {
    if (*Unit == 0)
      return true;
    if (Left == 0)
      return false;
  }
}

// The state of one directive once its modifiers are read.
struct Directive {
  UINTN Flags;
  UINTN Width;
  UINTN Precision;
};

// The format's characters, read in the format's width: ASCII units as
// unsigned 8-bit values, CHAR16 units as unsigned 16-bit values. Step is
// the unit's size in bytes.
struct FormatReader {
  const UINT8 *Pos;
  UINTN Step;

  NSG_FORMAT_INLINE UINTN At(const UINT8 *Unit) const {
    return Step == 1 ? *Unit : *reinterpret_cast<const CHAR16 *>(Unit);
  }
  NSG_FORMAT_INLINE UINTN Peek() const { return At(Pos); }
  NSG_FORMAT_INLINE void Skip() { Pos += Step; }
  NSG_FORMAT_INLINE UINTN Take() {
    const UINTN Char = At(Pos);
    Pos += Step;
    return Char;
  }
};

class FormatWalk {
public:
  NSG_FORMAT_INLINE FormatWalk(FormatReader Format, const FormatArgList *ArgList, UINTN CallerFlags,
                               CHAR8 *Scratch)
      : Cursor(Format), CallerFlags(CallerFlags), Scratch(Scratch) {
    Args.Next = nullptr;
    Args.End = nullptr;
    if (ArgList != nullptr && ArgList->Slots != nullptr) {
      Args.Next = ArgList->Slots;
      Args.End = ArgList->Slots + ArgList->Count;
    }
  }

  // Characters of the format before its terminator, once a count-only walk
  // is done: it stops at the terminator.
  NSG_FORMAT_INLINE UINTN FormatLength(const UINT8 *Format) const {
    return Units(static_cast<UINTN>(Cursor.Pos - Format));
  }

  // Format characters in Bytes bytes of the format.
  NSG_FORMAT_INLINE UINTN Units(UINTN Bytes) const { return Bytes >> (Cursor.Step - 1); }

  // Each turn takes the run of plain characters at the cursor (perhaps
  // none), then the item that ended it. Writing stops once the output has
  // reached the reserved last slot, at the latest after that item: the
  // stores of every item stop there on their own.
  template <typename Sink>
  NSG_FORMAT_INLINE void Run(Sink &Out) {
    for (;;) {
      PlainRun(Out);
      if constexpr (!Sink::Measure) {
        if (Out.Full())
          return;
      }
      const UINTN Char = Cursor.Peek();
      if (Char == '%') {
        Cursor.Skip();
        if (!DirectiveItem(Out))
          return;
      } else if (Char == 0) {
        return;
      } else {
        LineEnd(Out, Directive{CallerFlags, 0, 1});
      }
    }
  }

private:
  // Plain characters are one-character items without width or precision,
  // so a run of them goes straight to the output. The unit size is settled
  // once per run, not per character: runs are where most format characters
  // are.
  template <typename Sink>
  NSG_FORMAT_INLINE void PlainRun(Sink &Out) {
    if (Cursor.Step == 1)
      PlainRunOf(Out, Cursor.Pos);
    else
      PlainRunOf(Out, reinterpret_cast<const CHAR16 *>(Cursor.Pos));
  }

  template <typename OutT, typename FmtT>
  NSG_FORMAT_INLINE void PlainRunOf(StoreSink<OutT> &Out, const FmtT *Format) {
    OutT *Pos = Out.Pos;
    OutT *const Limit = Out.Limit;
    NSG_SCALAR_LOOP
    for (; Pos != Limit; ++Pos, ++Format) {
      const UINTN Char = *Format;
      if (!IsPlain(Char))
        break;
      *Pos = static_cast<OutT>(Char);
    }
    Out.Pos = Pos;
    Cursor.Pos = reinterpret_cast<const UINT8 *>(Format);
  }

  template <typename FmtT>
  NSG_FORMAT_INLINE void PlainRunOf(CountSink &Out, const FmtT *Format) {
    const FmtT *End = Format;
    for (;;) {
      // Two at a time while both lie above "%", as most plain characters do.
      while (End[0] > '%' && End[1] > '%')
        End += 2;
      if (!IsPlain(*End))
        break;
      ++End;
    }
    Out.PlainBytes += static_cast<UINTN>(reinterpret_cast<const UINT8 *>(End) -
                                         reinterpret_cast<const UINT8 *>(Format));
    Cursor.Pos = reinterpret_cast<const UINT8 *>(End);
  }

  // Cursor is at a line feed or carriage return; consumes the pair.
  template <typename Sink>
  NSG_FORMAT_INLINE void LineEnd(Sink &Out, const Directive &Item) {
    UINTN Length = 2;
    if (Cursor.Take() == 0x0A) {
      if (Cursor.Peek() == 0x0D)
        Cursor.Skip();
    } else if (Cursor.Peek() == 0x0A) {
      Cursor.Skip();
    } else {
      Length = 1;
    }
    EmitText(Out, Item.Flags, Item.Width, Item.Precision, LineEndText, TextLength(Item, Length));
  }

  NSG_FORMAT_INLINE static UINTN TextLength(const Directive &Item, UINTN Length) {
    if ((Item.Flags & FMT_PRECISION_SET) != 0 && Length > Item.Precision)
      return Item.Precision;
    return Length;
  }

  // Reads the modifiers after "%" and emits the item. Returns false when the
  // format ended inside the directive.
  template <typename Sink>
  NSG_FORMAT_INLINE bool DirectiveItem(Sink &Out) {
    Directive Item{CallerFlags, 0, 1};
    UINTN Char = Cursor.Take();
    // "%x" without modifiers, the commonest directive of device path texts,
    // skips the tests below and the conversion dispatch.
    if (Char == 'x') {
      Item.Flags |= FMT_HEX_RADIX;
      Number(Out, Item, false);
      return true;
    }
    // Every modifier but "l" and "L" lies below "A": a conversion letter
    // straight after the "%" needs no look at the modifiers.
    if (Char >= 'A' && (Char | 0x20) != 'l')
      return Conversion(Out, Item, Char);
    for (;; Char = Cursor.Take()) {
      switch (Char) {
      case '-':
        Item.Flags |= FMT_ALIGN_LEFT;
        continue;
      case '+':
        Item.Flags |= FMT_SIGN_PLUS;
        continue;
      case ' ':
        Item.Flags |= FMT_SIGN_SPACE;
        continue;
      case ',':
        Item.Flags |= FMT_GROUP_THOUSANDS;
        continue;
      case 'l':
      case 'L':
        Item.Flags |= FMT_ARG_64BIT;
        continue;
      case '.':
        Item.Flags |= FMT_PRECISION_SET;
        continue;
      case '*':
        SetWidthOrPrecision(Item, Args.Take());
        continue;
      case '0':
        if ((Item.Flags & FMT_PRECISION_SET) == 0)
          Item.Flags |= FMT_PAD_ZEROS;
        [[fallthrough]];
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9': {
        UINTN Value = Char - '0';
        for (;;) {
          const UINTN Digit = Cursor.Peek() - '0';
          if (Digit > 9)
            break;
          Value = Value * 10 + Digit;
          Cursor.Skip();
        }
        SetWidthOrPrecision(Item, Value);
        continue;
      }
      default:
        break;
      }
      break;
    }
    return Conversion(Out, Item, Char);
  }

  NSG_FORMAT_INLINE static void SetWidthOrPrecision(Directive &Item, UINTN Value) {
    if ((Item.Flags & FMT_PRECISION_SET) != 0) {
      Item.Precision = Value;
    } else {
      Item.Width = Value;
      Item.Flags |= FMT_WIDTH_SET;
    }
  }

  template <typename Sink>
  NSG_FORMAT_INLINE bool Conversion(Sink &Out, Directive &Item, UINTN Char) {
    switch (Char) {
    case 'd':
      Number(Out, Item, true);
      return true;
    case 'u':
      Item.Flags = (Item.Flags & ~FMT_SIGN_PLUS) | FMT_UNSIGNED_ARG;
      Number(Out, Item, false);
      return true;
    case 'x':
      Item.Flags |= FMT_HEX_RADIX;
      Number(Out, Item, false);
      return true;
    case 'X':
      Item.Flags |= FMT_HEX_RADIX | FMT_PAD_ZEROS;
      Number(Out, Item, false);
      return true;
    case 'p':
      Item.Flags = (Item.Flags & ~(FMT_SIGN_PLUS | FMT_SIGN_SPACE)) | FMT_ARG_64BIT |
                   FMT_PAD_ZEROS | FMT_HEX_RADIX;
      Number(Out, Item, false);
      return true;
    case 'c': {
      const CHAR16 Unit = static_cast<CHAR16>(Args.Take());
      EmitText(Out, Item.Flags, Item.Width, Item.Precision, &Unit,
               TextLength(Item, Unit != 0 ? 1 : 0));
      return true;
    }
    case 'a':
      AsciiString(Out, Item, reinterpret_cast<const UINT8 *>(Args.Take()));
      return true;
    case 's':
    case 'S':
      WideString(Out, Item, reinterpret_cast<const CHAR16 *>(Args.Take()));
      return true;
    case 'g':
    case 't':
    case 'r': {
      const UINT64 Argument = Args.Take();
      if constexpr (Sink::Measure) {
        // A GUID's text always has the same length: counting needs no text.
        if (Char == 'g' && Argument != 0) {
          EmitText(Out, Item.Flags, Item.Width, Item.Precision, Scratch,
                   TextLength(Item, GuidTextLength));
          return true;
        }
      }
      UINTN Length;
      const CHAR8 *Text = UefiItemText(Char, Argument, Scratch, &Length);
      EmitText(Out, Item.Flags, Item.Width, Item.Precision, reinterpret_cast<const UINT8 *>(Text),
               TextLength(Item, Length));
      return true;
    }
    case 0x0A:
    case 0x0D:
      Cursor.Pos -= Cursor.Step;
      LineEnd(Out, Item);
      return true;
    case 0: {
      // The format ends inside the directive: an empty item, so only a
      // width still prints (blanks).
      const CHAR16 Empty = 0;
      EmitText(Out, Item.Flags, Item.Width, 0, &Empty, 0);
      Cursor.Pos -= Cursor.Step; // back on the terminator
      return false;
    }
    default: {
      // Unknown conversion characters print themselves.
      const CHAR16 Unit = static_cast<CHAR16>(Char);
      EmitText(Out, Item.Flags, Item.Width, Item.Precision, &Unit, TextLength(Item, 1));
      return true;
    }
    }
  }

  template <typename Sink>
  NSG_FORMAT_INLINE void Number(Sink &Out, Directive &Item, bool Signed) {
    UINT64 Value = Args.Take();
    if ((Item.Flags & FMT_ARG_64BIT) == 0) {
      Value = Signed ? static_cast<UINT64>(static_cast<INT64>(static_cast<INT32>(Value)))
                     : static_cast<UINT64>(static_cast<UINT32>(Value));
    }
    NumberItem Number;
    Number.Prefix = 0;
    if ((Item.Flags & FMT_SIGN_PLUS) != 0)
      Number.Prefix = '+';
    else if ((Item.Flags & FMT_SIGN_SPACE) != 0)
      Number.Prefix = ' ';
    Number.Grouped = false;

    UINT8 *const End = reinterpret_cast<UINT8 *>(Scratch) + ScratchSize;
    const bool Hex = (Item.Flags & FMT_HEX_RADIX) != 0;
    if (!Hex) {
      if ((Item.Flags & FMT_GROUP_THOUSANDS) != 0) {
        Item.Flags &= ~FMT_PAD_ZEROS;
        Item.Precision = 1;
        Number.Grouped = true;
      }
      if (Signed && static_cast<INT64>(Value) < 0) {
        Number.Prefix = '-';
        Value = 0 - Value;
      }
    }
    if constexpr (!Sink::Measure) {
      // No sign but "-", no grouping, no precision, and no field or one
      // that is zero-filled: the digits go straight to the output when the
      // whole item fits.
      constexpr UINTN Shaping = FMT_WIDTH_SET | FMT_PAD_ZEROS | FMT_PRECISION_SET | FMT_ALIGN_LEFT |
                                FMT_SIGN_PLUS | FMT_SIGN_SPACE | FMT_GROUP_THOUSANDS;
      const UINTN Shape = Item.Flags & Shaping;
      if ((Shape & ~(FMT_PAD_ZEROS | FMT_ALIGN_LEFT)) == 0 ||
          Shape == (FMT_WIDTH_SET | FMT_PAD_ZEROS)) {
        const UINTN Width = (Shape & FMT_WIDTH_SET) != 0 ? Item.Width : 0;
        if (NumberInPlace(Out, Value, Hex, Number.Prefix != 0, Width))
          return;
      }
    }
    if constexpr (Sink::Measure) {
      Number.Digits = nullptr;
      Number.Count = Hex ? HexDigitCount(Value) : DecimalDigitCount(Value);
    } else {
      const UINT8 *const Digits = Hex ? HexDigits(Value, End) : DecimalDigits(Value, End);
      Number.Digits = Digits;
      Number.Count = static_cast<UINTN>(End - Digits);
    }
    if (Value == 0 && Item.Precision == 0)
      Number.Count = 0;
    EmitNumber(Out, Item.Flags, Item.Width, Item.Precision, Number);
  }

  // The digits of Value (and a "-" before them when Negative), zero-filled
  // to Width characters, written in place; false, with nothing written,
  // when the item would not fit before the reserved last slot.
  template <typename OutT>
  NSG_FORMAT_INLINE static bool NumberInPlace(StoreSink<OutT> &Out, UINT64 Value, bool Hex,
                                              bool Negative, UINTN Width) {
    const UINTN Count = Hex ? HexDigitCount(Value) : DecimalDigitCount(Value);
    const UINTN Length = Count + (Negative ? 1 : 0);
    const UINTN Room = static_cast<UINTN>(Out.Limit - Out.Pos);
    const UINTN Zeros = Width > Length ? Width - Length : 0;
    if (Length > Room || Zeros > Room - Length)
      return false;
    OutT *Pos = Out.Pos;
    if (Negative)
      *Pos++ = static_cast<OutT>('-');
    NSG_SCALAR_LOOP
    for (UINTN Index = 0; Index < Zeros; ++Index)
      *Pos++ = static_cast<OutT>('0');
    OutT *const End = Pos + Count;
    if (Hex)
      HexDigits(Value, End);
    else
      DecimalDigits(Value, End);
    Out.Pos = End;
    return true;
  }

  // "a": an ASCII string; without a precision it is printed whole.
  template <typename Sink>
  NSG_FORMAT_INLINE void AsciiString(Sink &Out, Directive &Item, const UINT8 *String) {
    if ((Item.Flags & FMT_PRECISION_SET) == 0)
      Item.Precision = 0;
    if (String == nullptr) {
      EmitText(Out, Item.Flags, Item.Width, Item.Precision, NullStringText,
               TextLength(Item, NullStringLength));
      return;
    }
    if constexpr (!Sink::Measure) {
      if (Item.Width == 0 && (Item.Flags & FMT_PRECISION_SET) == 0) {
        Out.CopyString(String, StringArgumentLimit);
        return;
      }
    }
    UINTN Length;
    if ((Item.Flags & FMT_PRECISION_SET) != 0 && Item.Precision < StringArgumentLimit) {
      // Read no further than the precision allows.
      Length = 0;
      while (Length < Item.Precision && String[Length] != 0)
        ++Length;
    } else {
      Length = TextLength(Item, AsciiStrLenBounded(reinterpret_cast<const CHAR8 *>(String)));
    }
    EmitText(Out, Item.Flags, Item.Width, Item.Precision, String, Length);
  }

  // "s" and "S": a CHAR16 string, as "a".
  template <typename Sink>
  NSG_FORMAT_INLINE void WideString(Sink &Out, Directive &Item, const CHAR16 *String) {
    if ((Item.Flags & FMT_PRECISION_SET) == 0)
      Item.Precision = 0;
    if (String == nullptr) {
      EmitText(Out, Item.Flags, Item.Width, Item.Precision, NullStringText,
               TextLength(Item, NullStringLength));
      return;
    }
    if constexpr (!Sink::Measure) {
      if (Item.Width == 0 && (Item.Flags & FMT_PRECISION_SET) == 0) {
        Out.CopyString(String, StringArgumentLimit);
        return;
      }
    }
    UINTN Bound = StringArgumentLimit;
    if ((Item.Flags & FMT_PRECISION_SET) != 0 && Item.Precision < Bound)
      Bound = Item.Precision;
    const UINTN Length = Bound == 0 ? 0 : WideStrLenBounded(String, Bound);
    EmitText(Out, Item.Flags, Item.Width, Item.Precision, String, Length);
  }

  FormatReader Cursor;
  UINTN CallerFlags;
  ArgCursor Args;
  // The call's scratch area: digits of a number, or the text of a "g",
  // "t" or "r" item. Kept outside the walk so that passing it on does not
  // pin the walk's own state in memory.
  CHAR8 *Scratch;
};

NSG_FORMAT_INLINE UINTN FormatWithStep(VOID *Buffer, UINTN BufferSize, UINTN Flags,
                                       const VOID *Format, UINTN Step,
                                       const FormatArgList *ArgList) {
  CHAR8 Scratch[ScratchSize];
  const UINT8 *const Start = static_cast<const UINT8 *>(Format);
  FormatWalk Walk(FormatReader{Start, Step}, ArgList, Flags, Scratch);
  if ((Flags & FMT_MEASURE_ONLY) != 0) {
    // Counting reads the whole format, so the walk itself finds a format
    // over the limit.
    CountSink Out{0, 0};
    Walk.Run(Out);
    if (Walk.FormatLength(Start) > StringLengthLimit)
      return 0;
    return SaturatingAdd(Out.Count, Walk.Units(Out.PlainBytes));
  }
  if ((Flags & FMT_WIDE_OUTPUT) != 0) {
    CHAR16 *const First = static_cast<CHAR16 *>(Buffer);
    StoreSink<CHAR16> Out{First, First + BufferSize - 1};
    Walk.Run(Out);
    *Out.Pos = 0;
    return static_cast<UINTN>(Out.Pos - First);
  }
  CHAR8 *const First = static_cast<CHAR8 *>(Buffer);
  StoreSink<CHAR8> Out{First, First + BufferSize - 1};
  Walk.Run(Out);
  *Out.Pos = 0;
  return static_cast<UINTN>(Out.Pos - First);
}

// The walk with the format's unit size as a constant, so that the host
// build, which inlines each call, tests no format width in its loops.
NSG_FORMAT_INLINE UINTN FormatWith(VOID *Buffer, UINTN BufferSize, UINTN Flags, const VOID *Format,
                                   const FormatArgList *ArgList) {
  if ((Flags & FMT_WIDE_FORMAT) != 0)
    return FormatWithStep(Buffer, BufferSize, Flags, Format, 2, ArgList);
  return FormatWithStep(Buffer, BufferSize, Flags, Format, 1, ArgList);
}

} // namespace

UINTN FormatToBuffer(VOID *Buffer, UINTN BufferSize, UINTN Flags, const VOID *Format,
                     const FormatArgList *ArgList) {
  if (Format == nullptr)
    return 0;
  Flags &= FMT_CALLER_MASK;
  const bool Measure = (Flags & FMT_MEASURE_ONLY) != 0;
  if (!Measure && BufferSize != 0 && Buffer == nullptr)
    return 0;
  if (BufferSize > StringLengthLimit)
    return 0;
  const bool WideFormat = (Flags & FMT_WIDE_FORMAT) != 0;
  // A count-only call checks the format's length on its walk (FormatWith);
  // a write must know it before it stores anything.
  if (!Measure) {
    if (WideFormat ? !FormatWithinLimit(static_cast<const CHAR16 *>(Format))
                   : !FormatWithinLimit(static_cast<const UINT8 *>(Format)))
      return 0;
    if (BufferSize == 0)
      return 0;
  }
  return FormatWith(Buffer, BufferSize, Flags, Format, ArgList);
}

UINTN FormatToCheckedBuffer(VOID *Buffer, UINTN BufferSize, UINTN Flags, const VOID *Format,
                            const FormatArgList *ArgList) {
  return FormatWith(Buffer, BufferSize, Flags & (FMT_WIDE_OUTPUT | FMT_WIDE_FORMAT), Format,
                    ArgList);
}
