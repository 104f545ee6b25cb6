// SPDX-License-Identifier: MIT
#include "tools/libdevpath/StatusTable.h"

#include <cstddef>

namespace nsgdp {

namespace {

// A row's walker fault when no fault of that walker gives its status.
constexpr auto NoToTextFault = static_cast<PathToTextFault>(~0u);
// All bits set lies outside the range EachFaultOnce counts, so many rows can share this mark.
constexpr auto NoFromTextFault = static_cast<PathFromTextFault>(~0u);

// Ties a status to its sentence and to at most one fault of each walker. StatusText reaches a row
// by index, StatusOf by searching a fault column.
struct StatusRow {
  nsgdp_status Status;
  const char *Text;
  PathToTextFault ToText;
  PathFromTextFault FromText;
};

// One row per status, in the order of nsgdp_status.
constexpr StatusRow Rows[] = {
    {NSGDP_OK, "success", PathToTextOk, PathFromTextOk},
    {NSGDP_ERR_NULL_ARGUMENT, "a required pointer is NULL", NoToTextFault, NoFromTextFault},
    {NSGDP_ERR_BAD_FLAGS, "unknown flags", NoToTextFault, NoFromTextFault},
    {NSGDP_ERR_NO_MEMORY, "out of memory", PathToTextOutOfResources, PathFromTextOutOfResources},
    {NSGDP_ERR_SHORT_HEADER, "fewer than 4 bytes left where a node starts", PathToTextShortHeader,
     NoFromTextFault},
    {NSGDP_ERR_LENGTH_TOO_SMALL, "a node Length below 4", PathToTextLengthTooSmall,
     NoFromTextFault},
    {NSGDP_ERR_LENGTH_PAST_END, "a node Length past the end of the buffer", PathToTextLengthPastEnd,
     NoFromTextFault},
    {NSGDP_ERR_MISSING_END, "no end-of-path node", PathToTextMissingEnd, NoFromTextFault},
    {NSGDP_ERR_TRAILING_BYTES, "bytes after the node", PathToTextTrailingBytes, NoFromTextFault},
    {NSGDP_ERR_BAD_UTF8, "text is not UTF-8", NoToTextFault, NoFromTextFault},
    {NSGDP_ERR_TEXT_TOO_LONG, "text too long", NoToTextFault, PathFromTextTooLong},
    {NSGDP_ERR_UNKNOWN_KEYWORD, "unknown node keyword", NoToTextFault, PathFromTextUnknownKeyword},
    {NSGDP_ERR_UNBALANCED, "unbalanced parenthesis", NoToTextFault, PathFromTextUnbalanced},
    {NSGDP_ERR_TRAILING_TEXT, "text after a node's closing parenthesis", NoToTextFault,
     PathFromTextTrailingText},
    {NSGDP_ERR_PARSER_FAILED, "the node's parameters make no node", NoToTextFault,
     PathFromTextParserFailed},
    {NSGDP_ERR_NOT_ONE_NODE, "not exactly one node", NoToTextFault, PathFromTextNotOneNode},
    {NSGDP_ERR_END_NODE, "an end-of-path node inside the path", NoToTextFault, PathFromTextEndNode},
    {NSGDP_ERR_STRICT_FINDING, "text the lenient reading passes over", NoToTextFault,
     NoFromTextFault},
    {NSGDP_ERR_OPTION_TOO_SHORT, "load option shorter than its fixed part", NoToTextFault,
     NoFromTextFault},
    {NSGDP_ERR_OPTION_DESCRIPTION, "load option description without its NUL, or with one inside",
     NoToTextFault, NoFromTextFault},
    {NSGDP_ERR_OPTION_PATH_LENGTH, "FilePathListLength past the end of the load option",
     NoToTextFault, NoFromTextFault},
    {NSGDP_ERR_OPTION_NO_PATH, "load option without a device path", NoToTextFault, NoFromTextFault},
    {NSGDP_ERR_OPTION_TOO_LARGE, "device paths longer than FilePathListLength can hold",
     NoToTextFault, NoFromTextFault},
    {NSGDP_ERR_VARIABLE_NAME, "not an efivarfs variable file name", NoToTextFault, NoFromTextFault},
    {NSGDP_ERR_VARIABLE_IO, "an efivarfs file operation failed", NoToTextFault, NoFromTextFault},
    {NSGDP_ERR_VARIABLE_READ_BACK, "the variable read back differs from what was written",
     NoToTextFault, NoFromTextFault},
    {NSGDP_ERR_NO_PARTITION_PATH, "no partition device path for it", NoToTextFault,
     NoFromTextFault},
    {NSGDP_ERR_TOO_LARGE, "a size too large for the result", NoToTextFault, NoFromTextFault},
    {NSGDP_ERR_NO_HARDWARE_PATH, "the device has no path firmware would give it", NoToTextFault,
     NoFromTextFault},
};

// Taken from the table itself, so a new row also widens the range StatusText accepts.
constexpr std::size_t RowCount = sizeof(Rows) / sizeof(Rows[0]);

// Each status has its row at its own index, the last status included; each
// walker fault up to the last one named is in exactly one row.
constexpr bool RowsInOrder() {
  for (std::size_t I = 0; I < RowCount; ++I)
    if (static_cast<std::size_t>(Rows[I].Status) != I)
      return false;
  // The loop alone would accept a table that stops early, so the last row is checked by name. A
  // status added at the end of the enum needs its row and its name here.
  return Rows[RowCount - 1].Status == NSGDP_ERR_NO_HARDWARE_PATH;
}
static_assert(RowsInOrder(), "one row per status, in the order of nsgdp_status");

// Counts the rows whose column Member holds F. The member pointer lets one function serve both
// fault columns, and constexpr lets the assertion below run it at compile time.
template <typename Fault>
constexpr std::size_t RowsOf(Fault StatusRow::*Member, Fault F) {
  std::size_t N = 0;
  for (const StatusRow &R : Rows)
    N += R.*Member == F ? 1 : 0;
  return N;
}

// A count of 0 would send a fault to the fallback of Lookup, and a count of 2 would leave its
// status to the order of the rows.
constexpr bool EachFaultOnce() {
  // PathToTextOutOfResources is taken as the last fault: one added after it is not counted until
  // this bound moves.
  for (unsigned F = PathToTextOk; F <= PathToTextOutOfResources; ++F)
    if (RowsOf(&StatusRow::ToText, static_cast<PathToTextFault>(F)) != 1)
      return false;
  // Here PathFromTextEndNode is the bound, under the same rule.
  for (unsigned F = PathFromTextOk; F <= PathFromTextEndNode; ++F)
    if (RowsOf(&StatusRow::FromText, static_cast<PathFromTextFault>(F)) != 1)
      return false;
  return true;
}
static_assert(EachFaultOnce(), "every walker fault gives exactly one status");

// Returns the status of the first row whose column matches: PathToTextMissingEnd gives
// NSGDP_ERR_MISSING_END. Otherwise is the answer when no row holds F.
template <typename Fault>
nsgdp_status Lookup(Fault StatusRow::*Member, Fault F, nsgdp_status Otherwise) {
  for (const StatusRow &R : Rows)
    if (R.*Member == F)
      return R.Status;
  return Otherwise;
}

} // namespace

const char *StatusText(nsgdp_status Status) {
  // As a size_t a negative value becomes a very large one, so the single upper bound refuses it
  // too and the result is nullptr.
  const auto I = static_cast<std::size_t>(Status);
  return I < RowCount ? Rows[I].Text : nullptr;
}

// A fault the walkers do not name (none exists) is read as the structural or
// the parameter fault: the safe reading of each direction.
nsgdp_status StatusOf(PathToTextFault Fault) {
  return Lookup(&StatusRow::ToText, Fault, NSGDP_ERR_SHORT_HEADER);
}

// Differs from the other overload only in its column and its fallback. PathFromTextTooLong, for
// instance, gives NSGDP_ERR_TEXT_TOO_LONG.
nsgdp_status StatusOf(PathFromTextFault Fault) {
  return Lookup(&StatusRow::FromText, Fault, NSGDP_ERR_PARSER_FAILED);
}

} // namespace nsgdp
