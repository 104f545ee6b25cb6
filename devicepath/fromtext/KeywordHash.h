// SPDX-License-Identifier: MIT
// A keyword table's perfect hash, worked out by the compiler: a keyword is
// found with one hash of its length and four of its characters, one slot
// and one whole comparison, whatever its place in the table. Exact and
// case-sensitive.
//
// Hash-and-displace: each keyword's 64-bit hash picks one of BucketCount
// buckets; each bucket holds the displacement that sends all of its
// keywords to free slots of SlotCount, and each slot holds a table row (or
// NoRow). Build places the fullest buckets first.
#pragma once

#include "platform/EfiTypes.h"

namespace keyword_hash {

inline constexpr UINTN BucketBits = 6;
inline constexpr UINTN SlotBits = 7;
inline constexpr UINTN BucketCount = static_cast<UINTN>(1) << BucketBits;
inline constexpr UINTN SlotCount = static_cast<UINTN>(1) << SlotBits;
inline constexpr UINT8 NoRow = 0xFF;

// The length and four code units (the first, the middle one and the last
// two), mixed by one multiplication: they tell the keywords of the table
// apart (Build and FindsEveryRow check that), and Find compares the text
// whole anyway, so the other characters need not be read twice.
constexpr UINT64 Hash(const CHAR16 *Text, UINTN Length) {
  if (Length == 0)
    return 0;
  const UINT64 Ends = static_cast<UINT64>(Text[0]) | static_cast<UINT64>(Text[Length / 2]) << 16 |
                      static_cast<UINT64>(Text[Length - 2 + (Length < 2)]) << 32 |
                      static_cast<UINT64>(Text[Length - 1]) << 48;
  return (Ends ^ (Length * 0x9E3779B97F4A7C15ULL)) * 0xFF51AFD7ED558CCDULL;
}

constexpr UINTN BucketOf(UINT64 Value) {
  return static_cast<UINTN>(Value >> (64 - BucketBits));
}

constexpr UINTN SlotOf(UINT64 Value, UINT8 Displacement) {
  return static_cast<UINTN>(
      ((Value ^ (Displacement * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL) >>
      (64 - SlotBits));
}

// Four code units read as one word, at any alignment.
struct __attribute__((packed, may_alias)) FourUnits {
  UINT64 Value;
};

struct Index {
  UINT8 Displacement[BucketCount];
  UINT8 Row[SlotCount];
  UINT8 Length[SlotCount]; // the length of the slot's keyword: a text of another is none
  bool Complete;           // every keyword has a slot of its own
};

constexpr UINTN KeywordLength(const CHAR16 *Keyword) {
  UINTN Length = 0;
  while (Keyword[Length] != 0)
    ++Length;
  return Length;
}

// Table: Count rows with a Keyword member (a terminating row not counted).
// More than NoRow rows, or a keyword of more than 255 characters, leave the
// index incomplete.
template <typename Entry>
constexpr Index Build(const Entry *Table, UINTN Count) {
  Index Out = {};
  for (UINT8 &Row : Out.Row)
    Row = NoRow;
  if (Count >= NoRow)
    return Out;
  UINT64 Hashes[NoRow] = {};
  UINTN Sizes[BucketCount] = {};
  for (UINTN Row = 0; Row < Count; ++Row) {
    Hashes[Row] = Hash(Table[Row].Keyword, KeywordLength(Table[Row].Keyword));
    ++Sizes[BucketOf(Hashes[Row])];
  }
  Out.Complete = true;
  for (UINTN Size = Count; Size > 0; --Size) {
    for (UINTN Bucket = 0; Bucket < BucketCount; ++Bucket) {
      if (Sizes[Bucket] != Size)
        continue;
      bool Placed = false;
      for (UINTN Displacement = 0; Displacement < 256 && !Placed; ++Displacement) {
        const UINT8 D = static_cast<UINT8>(Displacement);
        bool Taken[SlotCount] = {};
        Placed = true;
        for (UINTN Row = 0; Row < Count && Placed; ++Row) {
          if (BucketOf(Hashes[Row]) != Bucket)
            continue;
          const UINTN Slot = SlotOf(Hashes[Row], D);
          if (Out.Row[Slot] != NoRow || Taken[Slot])
            Placed = false;
          Taken[Slot] = true;
        }
        if (!Placed)
          continue;
        Out.Displacement[Bucket] = D;
        for (UINTN Row = 0; Row < Count; ++Row) {
          if (BucketOf(Hashes[Row]) != Bucket)
            continue;
          const UINTN Slot = SlotOf(Hashes[Row], D);
          const UINTN Length = KeywordLength(Table[Row].Keyword);
          Out.Row[Slot] = static_cast<UINT8>(Row);
          Out.Length[Slot] = static_cast<UINT8>(Length);
          if (Length > 0xFF)
            Out.Complete = false;
        }
      }
      if (!Placed)
        Out.Complete = false;
    }
  }
  return Out;
}

// The row of Table whose keyword is Keyword[0 .. Length), or NULL.
template <typename Entry>
constexpr const Entry *Find(const Entry *Table, const Index &Hashed, const CHAR16 *Keyword,
                            UINTN Length) {
  const UINT64 Value = Hash(Keyword, Length);
  const UINTN Slot = SlotOf(Value, Hashed.Displacement[BucketOf(Value)]);
  const UINT8 Row = Hashed.Row[Slot];
  if (Row == NoRow || Hashed.Length[Slot] != Length)
    return nullptr;
  const CHAR16 *Candidate = Table[Row].Keyword;
  UINTN Index = 0;
  if (!__builtin_is_constant_evaluated()) {
    // Four code units a step while they last.
    for (; Index + 4 <= Length; Index += 4)
      if (reinterpret_cast<const FourUnits *>(Candidate + Index)->Value !=
          reinterpret_cast<const FourUnits *>(Keyword + Index)->Value)
        return nullptr;
  }
  for (; Index < Length; ++Index)
    if (Candidate[Index] != Keyword[Index])
      return nullptr;
  return &Table[Row];
}

// Every keyword of Table is found at its own row.
template <typename Entry>
constexpr bool FindsEveryRow(const Entry *Table, UINTN Count, const Index &Hashed) {
  if (!Hashed.Complete)
    return false;
  for (UINTN Row = 0; Row < Count; ++Row)
    if (Find(Table, Hashed, Table[Row].Keyword, KeywordLength(Table[Row].Keyword)) != &Table[Row])
      return false;
  return true;
}

} // namespace keyword_hash
