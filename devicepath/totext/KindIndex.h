// SPDX-License-Identifier: MIT
// A constant-time (Type, SubType) lookup into a table of node kinds, built
// from the table when it is compiled. Entry is any record with UINT8 Type
// and SubType members; where the table names one kind twice, the first
// entry wins, as a linear search from the top would find it. The lookup is
// forced inline: at -Oz the image would otherwise call out for a few loads.
#pragma once

#include "devicepath/DevicePathNodes.h"

class KindIndex {
public:
  template <typename Entry>
  static constexpr KindIndex Build(const Entry *Table, UINTN Count) {
    KindIndex Index = {};
    // Backwards, so that the first of two entries for one kind is kept.
    for (UINTN I = Count; I-- > 0;) {
      const UINTN R = Row(Table[I].Type);
      if (R < Rows && Table[I].SubType < Columns)
        Index.Slot[R][Table[I].SubType] = static_cast<UINT8>(I + 1);
    }
    return Index;
  }

  // Whether every entry of the table it was built from is reached: by
  // itself, or by an earlier entry of the same kind.
  template <typename Entry>
  constexpr bool Reaches(const Entry *Table, UINTN Count) const {
    if (Count >= 0xFF)
      return false;
    for (UINTN I = 0; I < Count; ++I) {
      const Entry *Found = Find(Table, Table[I].Type, Table[I].SubType);
      if (Found == nullptr || Found > &Table[I] || Found->Type != Table[I].Type ||
          Found->SubType != Table[I].SubType)
        return false;
    }
    return true;
  }

  // The kind's first entry in Table (the table the index was built from),
  // or NULL.
  template <typename Entry>
  [[gnu::always_inline]] constexpr const Entry *Find(const Entry *Table, UINT8 Type,
                                                     UINT8 SubType) const {
    const UINTN R = Row(Type);
    if (R >= Rows || SubType >= Columns)
      return nullptr;
    const UINT8 Position = Slot[R][SubType];
    return Position == 0 ? nullptr : &Table[Position - 1];
  }

private:
  // Rows for node Types 1 to 5, then the end Type 0x7F; every SubType the
  // tables name is below 32.
  static constexpr UINTN Rows = 6;
  static constexpr UINTN Columns = 32;

  [[gnu::always_inline]] static constexpr UINTN Row(UINT8 Type) {
    if (Type >= HARDWARE_DEVICE_PATH && Type <= BBS_DEVICE_PATH)
      return Type - HARDWARE_DEVICE_PATH;
    return Type == END_DEVICE_PATH_TYPE ? Rows - 1 : Rows;
  }

  UINT8 Slot[Rows][Columns]; // table position + 1; 0: no entry
};
