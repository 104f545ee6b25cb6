// SPDX-License-Identifier: MIT
// Version and status texts.
#include <nsg/devpath.h>

namespace {

struct StatusText {
  nsgdp_status Status;
  const char *Text;
};

constexpr StatusText StatusTexts[] = {
    {NSGDP_OK, "success"},
    {NSGDP_ERR_NULL_ARGUMENT, "a required pointer is NULL"},
    {NSGDP_ERR_BAD_FLAGS, "unknown flags"},
    {NSGDP_ERR_NO_MEMORY, "out of memory"},
    {NSGDP_ERR_SHORT_HEADER, "fewer than 4 bytes left where a node starts"},
    {NSGDP_ERR_LENGTH_TOO_SMALL, "a node Length below 4"},
    {NSGDP_ERR_LENGTH_PAST_END, "a node Length past the end of the buffer"},
    {NSGDP_ERR_MISSING_END, "no end-of-path node"},
    {NSGDP_ERR_TRAILING_BYTES, "bytes after the node"},
    {NSGDP_ERR_BAD_UTF8, "text is not UTF-8 of characters up to U+FFFF"},
    {NSGDP_ERR_TEXT_TOO_LONG, "text too long"},
    {NSGDP_ERR_UNKNOWN_KEYWORD, "unknown node keyword"},
    {NSGDP_ERR_UNBALANCED, "unbalanced parenthesis"},
    {NSGDP_ERR_TRAILING_TEXT, "text after a node's closing parenthesis"},
    {NSGDP_ERR_PARSER_FAILED, "the node's parameters make no node"},
    {NSGDP_ERR_NOT_ONE_NODE, "not exactly one node"},
    {NSGDP_ERR_END_NODE, "an end-of-path node inside the path"},
    {NSGDP_ERR_STRICT_FINDING, "a parameter that does not read as its kind"},
    {NSGDP_ERR_OPTION_TOO_SHORT, "load option shorter than its fixed part"},
    {NSGDP_ERR_OPTION_DESCRIPTION, "load option description without its NUL"},
    {NSGDP_ERR_OPTION_PATH_LENGTH, "FilePathListLength past the end of the load option"},
    {NSGDP_ERR_OPTION_NO_PATH, "load option without a device path"},
    {NSGDP_ERR_OPTION_TOO_LARGE, "device paths longer than FilePathListLength can hold"},
    {NSGDP_ERR_VARIABLE_NAME, "not an efivarfs variable file name"},
    {NSGDP_ERR_VARIABLE_IO, "an efivarfs file operation failed"},
    {NSGDP_ERR_VARIABLE_READ_BACK, "the variable read back differs from what was written"},
    {NSGDP_ERR_NO_PARTITION_PATH, "no partition device path for it"},
    {NSGDP_ERR_NO_HARDWARE_PATH, "the device has no path firmware would give it"},
};

} // namespace

extern "C" {

unsigned nsgdp_version_major(void) {
  return NSGDP_VERSION_MAJOR;
}

unsigned nsgdp_version_minor(void) {
  return NSGDP_VERSION_MINOR;
}

unsigned nsgdp_version_patch(void) {
  return NSGDP_VERSION_PATCH;
}

const char *nsgdp_version_string(void) {
  return NSGDP_VERSION_STRING;
}

const char *nsgdp_status_text(nsgdp_status status) {
  for (const StatusText &S : StatusTexts)
    if (S.Status == status)
      return S.Text;
  return "unknown status";
}

} // extern "C"
