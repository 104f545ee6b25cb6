// SPDX-License-Identifier: MIT
// What a strict reading of device path text finds that the lenient reading
// passes over. The parsers read every text leniently ("12ab" gives 12, a bad
// GUID gives zeros); the checked entry points of PathFromText.h produce the
// same bytes and, besides, list for each node text the first parameter whose
// conversion did not consume it whole or whose number does not fit the field
// it fills, and the parameters beyond those its keyword reads. Missing
// parameters, and empty ones with nothing but empty ones after them, stand
// for the defaults and are no findings; an empty parameter read as a number
// before a parameter that is not empty is one. Plain records, so that a C
// interface can hand them out as they are.
#pragma once

#include "platform/EfiTypes.h"

enum TextFindingKind : UINT32 {
  TextFindingNotNumber,       // no number, or a number followed by other characters
  TextFindingNumberTooLarge,  // more than 64 bits
  TextFindingNotGuid,         // not 8-4-4-4-12 hexadecimal digits and nothing else
  TextFindingNotIpv4Address,  // not a dotted IPv4 address (optional /prefix)
  TextFindingNotIpv6Address,  // not an IPv6 address (optional /prefix)
  TextFindingNotHexBytes,     // not an even run of hexadecimal digits of the right count
  TextFindingNotMacAddress,   // not the hexadecimal digits of the interface type's address
  TextFindingNotEisaId,       // not three letters and a 16-bit product number (PNP0A03)
  TextFindingUnknownWord,     // a word the keyword does not know
  TextFindingExtraParameters, // parameters beyond those the keyword reads
  TextFindingOutOfRange,      // a number beyond what its field holds (Field, FieldMax)
  TextFindingEmptyNumber,     // empty where a number is read, before a parameter that is not
  TextFindingNotRead,         // given where an earlier parameter leaves it unread
};

struct TextFinding {
  TextFindingKind Kind;
  UINTN Position;        // index of the parameter's first character in the whole text
  UINTN Length;          // characters of the parameter (of all extra ones, for those)
  UINT32 Parameter;      // 1-based, in the node's text
  const CHAR16 *Keyword; // the node's keyword, a constant of the keyword table
  const CHAR16 *Field;   // out of range: the field's name, a constant of the catalogue
  UINT64 FieldMax;       // out of range: the largest number the field takes
};

// Filled by the checked entry points: Count is every finding of the text,
// of which the first Capacity are stored in Items (which may be NULL when
// Capacity is 0). The caller sets Items and Capacity and owns the array.
struct TextFindingList {
  TextFinding *Items;
  UINTN Capacity;
  UINTN Count;
};

// Writes the finding's reason, such as "parameter 1 of Pci: 'zz' is not a
// number" or "parameter 1 of Pci: 0x100 does not fit in Device (0 to 0x1F)",
// to Buffer (BufferSize characters, terminator included; the text is
// cut to fit). Text is the whole text the finding came from; the parameter is
// quoted from it, a long one shortened. Returns the characters written before
// the terminator; 0 and nothing written when Buffer is NULL or BufferSize 0.
UINTN TextFindingReason(const TextFinding *Finding, const CHAR16 *Text, CHAR16 *Buffer,
                        UINTN BufferSize);
