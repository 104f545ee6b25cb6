// The format engine: entry checks, one pass over the format, directive
// parsing and the number, character and string conversions. The walk is
// instantiated once per (format width, output kind) pair, so the inner
// loops test no width flags.
#include "print/FormatEngine.h"

#include "base/NumericText.h"
#include "print/FormatOutput.h"
#include "print/GuidTimeStatusText.h"

using namespace format_detail;

VOID *FillChars(VOID *Cursor, const VOID *Limit, INTN RepeatCount, UINT16 FillValue,
                UINTN UnitSize) {
  const UINTN Start = reinterpret_cast<UINTN>(Cursor);
  const UINTN End = reinterpret_cast<UINTN>(Limit);
  if (RepeatCount <= 0 || Cursor == nullptr || Start >= End)
    return Cursor;
  // Only whole units that end at or before Limit are written.
  const UINTN Room = End - Start;
  UINTN Count = static_cast<UINTN>(RepeatCount);
  if (UnitSize == 2) {
    if (Count > Room / 2)
      Count = Room / 2;
    UINT8 *Unit = static_cast<UINT8 *>(Cursor);
    const UINT8 Low = static_cast<UINT8>(FillValue);
    const UINT8 High = static_cast<UINT8>(FillValue >> 8);
    NSG_SCALAR_LOOP
    for (UINTN Index = 0; Index < Count; ++Index) {
      Unit[2 * Index] = Low;
      Unit[2 * Index + 1] = High;
    }
    return Unit + 2 * Count;
  }
  if (UnitSize == 1) {
    if (Count > Room)
      Count = Room;
    UINT8 *Unit = static_cast<UINT8 *>(Cursor);
    const UINT8 Low = static_cast<UINT8>(FillValue);
    NSG_SCALAR_LOOP
    for (UINTN Index = 0; Index < Count; ++Index)
      Unit[Index] = Low;
    return Unit + Count;
  }
  return Cursor;
}

namespace {

constexpr CHAR8 DigitTable[] = "0123456789ABCDEF";
constexpr UINT8 NullStringText[] = "<null string>";
constexpr UINTN NullStringLength = sizeof(NullStringText) - 1;
constexpr UINT8 LineEndText[] = {0x0D, 0x0A};
// The longest string argument taken, as the bounded length routines report.
constexpr UINTN StringArgumentLimit = StringLengthLimit + 1;

// The caller's arguments; a directive finding none left takes 0.
struct ArgCursor {
  const UINT64 *Next;
  UINTN Left;

  NSG_FORMAT_INLINE UINT64 Take() {
    if (Left == 0)
      return 0;
    --Left;
    return *Next++;
  }
};

// Format characters that start no item of their own: the terminator, "%"
// and the two line-end characters. None lies above "%", so letters, digits
// and the punctuation of device path texts take one comparison.
constexpr UINT64 StopCharMask = (1ULL << 0) | (1ULL << 0x0A) | (1ULL << 0x0D) | (1ULL << '%');

NSG_FORMAT_INLINE bool IsPlain(UINTN Char) {
  return Char > '%' || ((StopCharMask >> Char) & 1) == 0;
}

// Digits of Value in the given radix, most significant first, ending at End.
NSG_FORMAT_INLINE UINT8 *HexDigits(UINT64 Value, UINT8 *End) {
  do {
    *--End = static_cast<UINT8>(DigitTable[Value & 0xF]);
    Value >>= 4;
  } while (Value != 0);
  return End;
}

NSG_FORMAT_INLINE UINT8 *DecimalDigits(UINT64 Value, UINT8 *End) {
  while (Value > 0xFFFFFFFFULL) {
    const UINT64 Quotient = Value / 100;
    const UINT32 Pair = static_cast<UINT32>(Value - Quotient * 100);
    *--End = static_cast<UINT8>(DigitTable[Pair % 10]);
    *--End = static_cast<UINT8>(DigitTable[Pair / 10]);
    Value = Quotient;
  }
  UINT32 Small = static_cast<UINT32>(Value);
  while (Small >= 100) {
    const UINT32 Quotient = Small / 100;
    const UINT32 Pair = Small - Quotient * 100;
    *--End = static_cast<UINT8>(DigitTable[Pair % 10]);
    *--End = static_cast<UINT8>(DigitTable[Pair / 10]);
    Small = Quotient;
  }
  if (Small >= 10) {
    *--End = static_cast<UINT8>(DigitTable[Small % 10]);
    *--End = static_cast<UINT8>(DigitTable[Small / 10]);
  } else {
    *--End = static_cast<UINT8>(DigitTable[Small]);
  }
  return End;
}

// Digit counts for count-only mode, which needs no digits.
NSG_FORMAT_INLINE UINTN HexDigitCount(UINT64 Value) {
  return Value == 0 ? 1 : (67 - static_cast<UINTN>(__builtin_clzll(Value))) / 4;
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
constexpr UINTN MostDecimalDigits = sizeof(PowersOfTen) / sizeof(PowersOfTen[0]);

NSG_FORMAT_INLINE UINTN DecimalDigitCount(UINT64 Value) {
  UINTN Count = 1;
  while (Count < MostDecimalDigits && Value >= PowersOfTen[Count])
    ++Count;
  return Count;
}

// The state of one directive once its modifiers are read.
struct Directive {
  UINTN Flags;
  UINTN Width;
  UINTN Precision;
};

template <typename FmtT>
class FormatWalk {
public:
  NSG_FORMAT_INLINE FormatWalk(const FmtT *Format, const FormatArgList *ArgList, UINTN CallerFlags,
                               CHAR8 *Scratch)
      : Cursor(Format), CallerFlags(CallerFlags), Scratch(Scratch) {
    Args.Next = nullptr;
    Args.Left = 0;
    if (ArgList != nullptr && ArgList->Slots != nullptr) {
      Args.Next = ArgList->Slots;
      Args.Left = ArgList->Count;
    }
  }

  // Characters of the format before its terminator, once a count-only walk
  // is done: it stops at the terminator, or just past it when the format
  // ends inside a directive.
  NSG_FORMAT_INLINE UINTN FormatLength(const FmtT *Format) const {
    if (Cursor != Format && Cursor[-1] == 0)
      return static_cast<UINTN>(Cursor - 1 - Format);
    return static_cast<UINTN>(Cursor - Format);
  }

  template <typename Sink>
  NSG_FORMAT_INLINE void Run(Sink &Out) {
    for (;;) {
      if constexpr (!Sink::Measure) {
        if (Out.Full())
          return;
      }
      const UINTN Char = *Cursor;
      if (IsPlain(Char)) {
        PlainRun(Out);
      } else if (Char == '%') {
        ++Cursor;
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
  // so a run of them goes straight to the output.
  template <typename OutT>
  NSG_FORMAT_INLINE void PlainRun(StoreSink<OutT> &Out) {
    OutT *Pos = Out.Pos;
    OutT *const Limit = Out.Limit;
    const FmtT *Format = Cursor;
    while (Pos != Limit) {
      const UINTN Char = *Format;
      if (!IsPlain(Char))
        break;
      *Pos++ = static_cast<OutT>(Char);
      ++Format;
    }
    Out.Pos = Pos;
    Cursor = Format;
  }

  NSG_FORMAT_INLINE void PlainRun(CountSink &Out) {
    const FmtT *Format = Cursor;
    while (IsPlain(*Format))
      ++Format;
    Out.Add(static_cast<UINTN>(Format - Cursor));
    Cursor = Format;
  }

  // Cursor is at a line feed or carriage return; consumes the pair.
  template <typename Sink>
  NSG_FORMAT_INLINE void LineEnd(Sink &Out, const Directive &Item) {
    UINTN Length = 2;
    if (*Cursor == 0x0A) {
      ++Cursor;
      if (*Cursor == 0x0D)
        ++Cursor;
    } else {
      ++Cursor;
      if (*Cursor == 0x0A)
        ++Cursor;
      else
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
    UINTN Char;
    for (;;) {
      Char = *Cursor++;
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
          const UINTN Digit = static_cast<UINTN>(*Cursor) - '0';
          if (Digit > 9)
            break;
          Value = Value * 10 + Digit;
          ++Cursor;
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
      --Cursor;
      LineEnd(Out, Item);
      return true;
    case 0: {
      // The format ends inside the directive: an empty item, so only a
      // width still prints (blanks).
      const CHAR16 Empty = 0;
      EmitText(Out, Item.Flags, Item.Width, 0, &Empty, 0);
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

  const FmtT *Cursor;
  UINTN CallerFlags;
  ArgCursor Args;
  // The call's scratch area: digits of a number, or the text of a "g",
  // "t" or "r" item. Kept outside the walk so that passing it on does not
  // pin the walk's own state in memory.
  CHAR8 *Scratch;
};

template <typename FmtT>
UINTN FormatWith(VOID *Buffer, UINTN BufferSize, UINTN Flags, const FmtT *Format,
                 const FormatArgList *ArgList) {
  CHAR8 Scratch[ScratchSize];
  FormatWalk<FmtT> Walk(Format, ArgList, Flags, Scratch);
  if ((Flags & FMT_MEASURE_ONLY) != 0) {
    // Counting reads the whole format, so the walk itself finds a format
    // over the limit.
    CountSink Out{0};
    Walk.Run(Out);
    return Walk.FormatLength(Format) > StringLengthLimit ? 0 : Out.Count;
  }
  if ((Flags & FMT_WIDE_OUTPUT) != 0) {
    CHAR16 *const Start = static_cast<CHAR16 *>(Buffer);
    StoreSink<CHAR16> Out{Start, Start + BufferSize - 1};
    Walk.Run(Out);
    *Out.Pos = 0;
    return static_cast<UINTN>(Out.Pos - Start);
  }
  CHAR8 *const Start = static_cast<CHAR8 *>(Buffer);
  StoreSink<CHAR8> Out{Start, Start + BufferSize - 1};
  Walk.Run(Out);
  *Out.Pos = 0;
  return static_cast<UINTN>(Out.Pos - Start);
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
    const UINTN FormatLength =
        WideFormat ? WideStrLenBounded(static_cast<const CHAR16 *>(Format), StringLengthLimit + 1)
                   : AsciiStrLenBounded(static_cast<const CHAR8 *>(Format));
    if (FormatLength > StringLengthLimit)
      return 0;
    if (BufferSize == 0)
      return 0;
  }
  if (WideFormat)
    return FormatWith(Buffer, BufferSize, Flags, static_cast<const CHAR16 *>(Format), ArgList);
  return FormatWith(Buffer, BufferSize, Flags, static_cast<const UINT8 *>(Format), ArgList);
}

UINTN FormatToCheckedBuffer(VOID *Buffer, UINTN BufferSize, UINTN Flags, const VOID *Format,
                            const FormatArgList *ArgList) {
  Flags &= FMT_WIDE_OUTPUT | FMT_WIDE_FORMAT;
  if ((Flags & FMT_WIDE_FORMAT) != 0)
    return FormatWith(Buffer, BufferSize, Flags, static_cast<const CHAR16 *>(Format), ArgList);
  return FormatWith(Buffer, BufferSize, Flags, static_cast<const UINT8 *>(Format), ArgList);
}
