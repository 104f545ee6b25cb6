// SPDX-License-Identifier: MIT
/* Table tests of the libnsgdevpath C interface, compiled as C99 against the
 * shared library: each entry point with good input, NULL and short buffers,
 * bad flags, malformed input, the strict reading's findings, efivarfs writes
 * on a temporary directory, and a sweep of failed allocations through the
 * library's failure hook. Exit status 0 only when every check held; each
 * failed check prints its case and line. */
#define _POSIX_C_SOURCE 200809L /* mkdtemp, symlink, lstat */

#include <nsg/devpath-testing.h>

#include <errno.h>
#include <pthread.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CCheck.h"

/* Hex text to bytes in Out (at most Capacity); returns the byte count. */
static size_t FromHex(const char *Hex, unsigned char *Out, size_t Capacity) {
  size_t N = 0;
  // Two digits make one byte, so a single digit left at the end is ignored. Text longer than
  // Capacity allows is cut without a sign to the caller; buffers therefore have to be sized for
  // the longest table entry.
  for (; Hex[0] != '\0' && Hex[1] != '\0' && N < Capacity; Hex += 2) {
    unsigned Byte;
    // A pair that does not start with a hex digit ends the conversion, and the bytes read so far
    // are kept.
    if (sscanf(Hex, "%2x", &Byte) != 1)
      break;
    Out[N++] = (unsigned char)Byte;
  }
  return N;
}

// Out needs 2 * Size + 1 characters; nothing here checks that, so callers bound Size or use data
// of known length. Each sprintf also writes a NUL that the next pair overwrites, and the last
// assignment makes Size 0 give an empty string.
static void ToHex(const void *Bytes, size_t Size, char *Out) {
  const unsigned char *B = (const unsigned char *)Bytes;
  size_t I;
  for (I = 0; I < Size; ++I)
    sprintf(Out + 2 * I, "%02X", B[I]);
  Out[2 * Size] = '\0';
}

/* An efivarfs variable file name. */
#define VARIABLE "Boot0001-8be4df61-93ca-11d2-aa0d-00e098032b8c"

/* PciRoot(0x0)/Pci(0x1F,0x2) and its end node. */
static const char PciPath[] = "02010C00D041030A0000000001010600021F7FFF0400";

/* ---- binary to text ---- */

typedef struct {
  const char *Name;
  int Node;        /* nsgdp_node_to_text instead of nsgdp_path_to_text */
  const char *Hex; /* the input bytes */
  // Used to cut the input in mid-node: 14 of the 22 bytes of PciPath end two bytes into the second
  // node's header. As 0 means all of Hex, an empty buffer is given by an empty Hex.
  size_t Size;     /* bytes passed; 0: all of Hex */
  unsigned Flags;
  nsgdp_status Status;
  const char *Text; /* on success */
  // Byte offset of the node at fault, from the start of the buffer.
  size_t Offset;    /* on failure */
} ToTextCase;

// Many faults are at offset 12 because the leading PciRoot node has Length 0x0C, so the next
// header starts there. The trailing byte after the single Ata node is at 8 for the same reason:
// that node's Length is 8.
static const ToTextCase ToTextCases[] = {
    {"whole path", 0, PciPath, 0, 0, NSGDP_OK, "PciRoot(0x0)/Pci(0x1F,0x2)", 0},
    {"bytes after the end node ignored", 0, "7FFF0400AABBCC", 0, 0, NSGDP_OK, "", 0},
    {"two instances", 0, "01010600021F7F0104000101060000027FFF0400", 0, 0, NSGDP_OK,
     "Pci(0x1F,0x2),Pci(0x2,0x0)", 0},
    {"node in full", 1, "0301080000000000", 0, 0, NSGDP_OK, "Ata(Primary,Master,0x0)", 0},
    {"node display-only", 1, "0301080000000000", 0, NSGDP_DISPLAY_ONLY, NSGDP_OK, "Ata(0x0)", 0},
    {"vendor GUID in full", 1, "030A14005347C1E0BEF9D2119A0C0090273FC14D", 0, 0, NSGDP_OK,
     "VenMsg(E0C14753-F9BE-11D2-9A0C-0090273FC14D)", 0},
    {"vendor GUID as shortcut", 1, "030A14005347C1E0BEF9D2119A0C0090273FC14D", 0, NSGDP_SHORTCUTS,
     NSGDP_OK, "VenPcAnsi()", 0},
    {"file path as UTF-8", 0,
     "040420005C004500460049005C00630061006600E9002E0065006600690000007FFF0400", 0, 0, NSGDP_OK,
     "\\EFI\\caf\xC3\xA9.efi", 0},
    {"empty buffer", 0, "", 0, 0, NSGDP_ERR_MISSING_END, NULL, 0},
    {"three bytes", 0, "7FFF04", 0, 0, NSGDP_ERR_SHORT_HEADER, NULL, 0},
    {"buffer cut inside a header", 0, PciPath, 14, 0, NSGDP_ERR_SHORT_HEADER, NULL, 12},
    {"node Length below 4", 0, "02010C00D041030A00000000010103007FFF0400", 0, 0,
     NSGDP_ERR_LENGTH_TOO_SMALL, NULL, 12},
    {"node Length past the end", 0, "02010C00D041030A000000000101FF00021F", 0, 0,
     NSGDP_ERR_LENGTH_PAST_END, NULL, 12},
    {"no end node", 0, "02010C00D041030A00000000", 0, 0, NSGDP_ERR_MISSING_END, NULL, 12},
    {"node with bytes after it", 1, "0301080000000000AA", 0, 0, NSGDP_ERR_TRAILING_BYTES, NULL, 8},
    {"node buffer too short", 1, "0301", 0, 0, NSGDP_ERR_SHORT_HEADER, NULL, 0},
    {"unknown flag", 0, PciPath, 0, 0x8, NSGDP_ERR_BAD_FLAGS, NULL, 0},
    {"end-optional is no node flag", 1, "0301080000000000", 0, NSGDP_END_OPTIONAL,
     NSGDP_ERR_BAD_FLAGS, NULL, 0},
    {"no end node, end optional: the nodes' text", 0, "02010C00D041030A00000000", 0,
     NSGDP_END_OPTIONAL, NSGDP_OK, "PciRoot(0x0)", 0},
    {"end optional, end node there", 0, PciPath, 0, NSGDP_END_OPTIONAL, NSGDP_OK,
     "PciRoot(0x0)/Pci(0x1F,0x2)", 0},
    {"end optional, broken header still a fault", 0, "02010C00D041030A000000000101", 0,
     NSGDP_END_OPTIONAL, NSGDP_ERR_SHORT_HEADER, NULL, 12},
};

// Runs each row through the path or node function and checks the text, the status and the error
// record together, since a success and a failure leave different things set.
static void TestToText(void) {
  size_t I;
  for (I = 0; I < sizeof(ToTextCases) / sizeof(ToTextCases[0]); ++I) {
    const ToTextCase *C = &ToTextCases[I];
    unsigned char Bytes[256];
    size_t Size = FromHex(C->Hex, Bytes, sizeof(Bytes));
    // Starts as a pointer that is not NULL, so the NULL check after a failure proves that the
    // library cleared it. It must not reach nsgdp_free, which is called only in the branch of an
    // expected success.
    char *Text = (char *)"untouched";
    nsgdp_error Error;
    nsgdp_status S;
    // Replaces the converted length with a shorter one, so the library sees a truncated buffer
    // although the remaining bytes are in memory.
    if (C->Size != 0)
      Size = C->Size;
    S = C->Node ? nsgdp_node_to_text(Bytes, Size, C->Flags, &Text, &Error)
                : nsgdp_path_to_text(Bytes, Size, C->Flags, &Text, &Error);
    CHECK(S == C->Status, "%s: status %d (%s), expected %d", C->Name, S, Error.reason, C->Status);
    if (C->Status == NSGDP_OK) {
      /* A path the end-optional flag let through without its end node is
       * a warning in the record; any other success leaves it clear. */
      const int Open = (C->Flags & NSGDP_END_OPTIONAL) != 0 && strstr(C->Hex, "7FFF0400") == NULL;
      // Text is tested for NULL before strcmp, and again in the message arguments, so a missing
      // text is reported as a failed check and does not crash the test.
      CHECK(Text != NULL && strcmp(Text, C->Text) == 0, "%s: text '%s', expected '%s'", C->Name,
            Text ? Text : "(null)", C->Text);
      if (Open)
        CHECK(Error.status == NSGDP_ERR_MISSING_END && Error.offset == Size &&
                  strcmp(Error.reason, "the path has no end-of-path node at byte offset 12") == 0,
              "%s: warning %d at %zu '%s'", C->Name, Error.status, Error.offset, Error.reason);
      else
        CHECK(Error.status == NSGDP_OK && Error.reason[0] == '\0', "%s: %d '%s' after success",
              C->Name, Error.status, Error.reason);
      nsgdp_free(Text);
    } else {
      // The record has to repeat the returned status, so that a caller who keeps only the record
      // still knows the fault.
      CHECK(Error.status == S, "%s: error.status %d", C->Name, Error.status);
      CHECK(Text == NULL, "%s: text left set after failure", C->Name);
      CHECK(Error.offset == C->Offset, "%s: offset %zu, expected %zu", C->Name, Error.offset,
            C->Offset);
      CHECK(Error.reason[0] != '\0', "%s: no reason", C->Name);
    }
  }
}

/* ---- text to binary ---- */

typedef struct {
  const char *Name;
  int Node;
  const char *Text;
  unsigned Flags;
  nsgdp_status Status;
  const char *Hex;    /* on success */
  // Counts characters from 0, while most reason texts count from 1: position 13 goes with "at
  // character 14". For bad UTF-8 the reason gives a byte from 0 instead.
  size_t Position;    /* on failure */
  const char *Reason; /* on failure, when not NULL: the reason given */
} FromTextCase;

// In "Pci(0x1,0x0)/Foo(1)" the first node takes characters 0 to 11 and the separator is 12, so the
// unknown keyword is at 13. With two-byte characters the counts part: two of them before the bad
// byte give position 2 but byte 4. Flags 0 is the strict reading, which turns what the lenient one
// accepts, such as "Pci(zz)", into a finding.
static const FromTextCase FromTextCases[] = {
    {"whole path", 0, "PciRoot(0x0)/Pci(0x1F,0x2)", NSGDP_LENIENT, NSGDP_OK, PciPath, 0, NULL},
    {"two instances", 0, "Pci(0x1F,0x2),Pci(0x2,0x0)", NSGDP_LENIENT, NSGDP_OK,
     "01010600021F7F0104000101060000027FFF0400", 0, NULL},
    {"empty text is the end node alone", 0, "", NSGDP_LENIENT, NSGDP_OK, "7FFF0400", 0, NULL},
    {"lenient: a separator alone is no node", 0, "/", NSGDP_LENIENT, NSGDP_OK, "7FFF0400", 0, NULL},
    {"lenient: a comma alone is two empty instances", 0, ",", NSGDP_LENIENT, NSGDP_OK,
     "7F0104007FFF0400", 0, NULL},
    {"strict: empty text names no node", 0, "", 0, NSGDP_ERR_STRICT_FINDING, NULL, 0,
     "the text names no device node (the lenient reading gives the end node alone) at "
     "character 1"},
    {"strict: a separator alone", 0, "/", 0, NSGDP_ERR_STRICT_FINDING, NULL, 0, NULL},
    {"strict: a comma alone", 0, ",/,", 0, NSGDP_ERR_STRICT_FINDING, NULL, 0,
     "the text names no device node (the lenient reading gives end nodes alone) at character 1"},
    {"strict: an end-instance node with nodes is kept", 0, "Pci(0x1F,0x2),", 0, NSGDP_OK,
     "01010600021F7F0104007FFF0400", 0, NULL},
    {"UTF-8 file path", 0, "\\EFI\\caf\xC3\xA9.efi", NSGDP_LENIENT, NSGDP_OK,
     "040420005C004500460049005C00630061006600E9002E0065006600690000007FFF0400", 0, NULL},
    {"one node", 1, "Ata(Primary,Master,0x0)", NSGDP_LENIENT, NSGDP_OK, "0301080000000000", 0,
     NULL},
    {"lenient number", 1, "Pci(zz)", NSGDP_LENIENT, NSGDP_OK, "010106000000", 0, NULL},
    {"unknown keyword", 0, "Pci(0x1,0x0)/Foo(1)", NSGDP_LENIENT, NSGDP_ERR_UNKNOWN_KEYWORD, NULL,
     13, "unknown node keyword at character 14"},
    {"unbalanced", 0, "Pci(0x1,0x2", NSGDP_LENIENT, NSGDP_ERR_UNBALANCED, NULL, 3, NULL},
    {"two nodes for one", 1, "Pci(0x1,0x0)/Pci(0x2,0x0)", NSGDP_LENIENT, NSGDP_ERR_NOT_ONE_NODE,
     NULL, 12, "not exactly one node at character 13"},
    {"two instances for one node", 1, "Pci(0x1,0x0),Pci(0x2,0x0)", 0, NSGDP_ERR_NOT_ONE_NODE, NULL,
     12, NULL},
    {"one node and other text", 1, "Pci(0x1,0x0)x", NSGDP_LENIENT, NSGDP_ERR_TRAILING_TEXT, NULL,
     12, "text after the closing parenthesis at character 13"},
    {"a separator alone is no node", 1, "/", 0, NSGDP_ERR_NOT_ONE_NODE, NULL, 0,
     "not exactly one node at character 1"},
    {"no node", 1, "", NSGDP_LENIENT, NSGDP_ERR_NOT_ONE_NODE, NULL, 0, NULL},
    {"position counts characters, not bytes", 0, "\xC3\xA9/Foo(1)", NSGDP_LENIENT,
     NSGDP_ERR_UNKNOWN_KEYWORD, NULL, 2, NULL},
    {"invalid UTF-8 byte", 0, "Pci(0x1,\xFF)", NSGDP_LENIENT, NSGDP_ERR_BAD_UTF8, NULL, 8,
     "not UTF-8 (or an overlong or surrogate form) at byte 8"},
    {"UTF-8 cut short", 0, "ab\xC3", NSGDP_LENIENT, NSGDP_ERR_BAD_UTF8, NULL, 2, NULL},
    {"overlong UTF-8", 0, "\xC0\xAF", NSGDP_LENIENT, NSGDP_ERR_BAD_UTF8, NULL, 0, NULL},
    {"encoded surrogate", 0, "a\xED\xA0\x80", NSGDP_LENIENT, NSGDP_ERR_BAD_UTF8, NULL, 1, NULL},
    {"character above U+FFFF: a surrogate pair", 0, "\xF0\x9F\x98\x80", 0, NSGDP_OK,
     "04040A003DD800DE00007FFF0400", 0, NULL},
    {"code point above U+10FFFF", 0, "\xF4\x90\x80\x80", NSGDP_LENIENT, NSGDP_ERR_BAD_UTF8, NULL, 0,
     "not UTF-8 (or an overlong or surrogate form) at byte 0"},
    {"character index and byte differ", 0, "\xC3\xA9\xC3\xA9\xC0\xAF", NSGDP_LENIENT,
     NSGDP_ERR_BAD_UTF8, NULL, 2, "not UTF-8 (or an overlong or surrogate form) at byte 4"},
    {"unknown flag", 0, "Pci(0x1,0x0)", NSGDP_LENIENT | 0x2, NSGDP_ERR_BAD_FLAGS, NULL, 0, NULL},
    {"strict: clean text", 0, "PciRoot(0x0)/Pci(0x1F,0x2)", 0, NSGDP_OK, PciPath, 0, NULL},
    {"strict: not a number", 0, "Pci(zz)", 0, NSGDP_ERR_STRICT_FINDING, NULL, 4,
     "parameter 1 of Pci: 'zz' is not a number at character 5"},
    {"strict: parameter past those read", 0, "Pci(0x1,0x0,0x5)", 0, NSGDP_ERR_STRICT_FINDING, NULL,
     12, "parameter 3 of Pci: '0x5' is more than Pci reads (2) at character 13"},
    {"strict: not a GUID", 0, "HD(1,GPT,1234,0x800,0x100000)", 0, NSGDP_ERR_STRICT_FINDING, NULL, 9,
     "parameter 3 of HD: '1234' is not a GUID at character 10"},
    {"strict: position counts characters", 0, "\xC3\xA9/Pci(0x1,zz)", 0, NSGDP_ERR_STRICT_FINDING,
     NULL, 10, NULL},
    {"strict: one node", 1, "Pci(0x1,q)", 0, NSGDP_ERR_STRICT_FINDING, NULL, 8,
     "parameter 2 of Pci: 'q' is not a number at character 9"},
    {"strict: a fault outranks a finding", 0, "Pci(zz)/Foo(1)", 0, NSGDP_ERR_UNKNOWN_KEYWORD, NULL,
     8, NULL},
};

// The counterpart of TestToText: the bytes are compared as hex, so a mismatch can be printed and
// read against the table.
static void TestFromText(void) {
  size_t I;
  for (I = 0; I < sizeof(FromTextCases) / sizeof(FromTextCases[0]); ++I) {
    const FromTextCase *C = &FromTextCases[I];
    // Both outputs start with values no failure may leave behind, so the failure branch can tell a
    // cleared output from one that was not touched.
    void *Bytes = (void *)"untouched";
    size_t Size = 99;
    nsgdp_error Error;
    nsgdp_status S = C->Node ? nsgdp_node_from_text(C->Text, C->Flags, &Bytes, &Size, &Error)
                             : nsgdp_path_from_text(C->Text, C->Flags, &Bytes, &Size, &Error);
    CHECK(S == C->Status, "%s: status %d (%s), expected %d", C->Name, S, Error.reason, C->Status);
    // Unlike TestToText, no row here succeeds with a warning in the record, so the record's status
    // has to equal the returned one in every case.
    CHECK(Error.status == S, "%s: error.status %d", C->Name, Error.status);
    if (C->Status == NSGDP_OK) {
      char Hex[512] = "";
      // 200 bytes would need 401 characters, which fits the 512 of Hex. A missing or larger result
      // leaves Hex empty, and the comparison below then fails, as no successful row expects empty
      // bytes.
      if (Bytes != NULL && Size < 200)
        ToHex(Bytes, Size, Hex);
      CHECK(strcmp(Hex, C->Hex) == 0, "%s: bytes %s, expected %s", C->Name, Hex, C->Hex);
      nsgdp_free(Bytes);
    } else {
      CHECK(Bytes == NULL && Size == 0, "%s: output left set after failure", C->Name);
      CHECK(Error.offset == C->Position, "%s: position %zu, expected %zu", C->Name, Error.offset,
            C->Position);
      CHECK(Error.reason[0] != '\0', "%s: no reason", C->Name);
      // Rows without a Reason are still held to a reason that is not empty, by the check above.
      CHECK(C->Reason == NULL || strcmp(Error.reason, C->Reason) == 0, "%s: reason '%s'", C->Name,
            Error.reason);
    }
  }
}

/* ---- NULL arguments: every entry point, each required pointer ---- */

static void TestNullArguments(void) {
  unsigned char Path[64];
  size_t PathSize = FromHex(PciPath, Path, sizeof(Path));
  // A valid path, so that in the encode calls the one argument under test is the only thing to
  // refuse.
  nsgdp_path One = {Path, PathSize, NULL};
  // Claims 4 bytes but has no pointer: the array of paths is there, and the fault is inside one of
  // its elements.
  nsgdp_path NoBytes = {NULL, 4, NULL};
  char *Text = NULL;
  void *Bytes = NULL;
  size_t Size = 0;
  nsgdp_load_option *Option = NULL;
  nsgdp_error Error;
  // The calls run while the array is initialized and share one Error and one set of outputs. Their
  // order is not fixed by C, so only the returned statuses are kept and judged. Where a node is
  // needed, 12 bytes of Path are passed, which is exactly its first node.
  struct {
    const char *Name;
    nsgdp_status Status;
  } Cases[] = {
      {"path_to_text path", nsgdp_path_to_text(NULL, 4, 0, &Text, &Error)},
      {"path_to_text text", nsgdp_path_to_text(Path, PathSize, 0, NULL, &Error)},
      {"node_to_text node", nsgdp_node_to_text(NULL, 4, 0, &Text, &Error)},
      {"node_to_text text", nsgdp_node_to_text(Path, 12, 0, NULL, &Error)},
      {"path_from_text text", nsgdp_path_from_text(NULL, NSGDP_LENIENT, &Bytes, &Size, &Error)},
      {"path_from_text path",
       nsgdp_path_from_text("Pci(0x0,0x0)", NSGDP_LENIENT, NULL, &Size, &Error)},
      {"path_from_text size",
       nsgdp_path_from_text("Pci(0x0,0x0)", NSGDP_LENIENT, &Bytes, NULL, &Error)},
      {"node_from_text text", nsgdp_node_from_text(NULL, NSGDP_LENIENT, &Bytes, &Size, &Error)},
      {"node_from_text size",
       nsgdp_node_from_text("Pci(0x0,0x0)", NSGDP_LENIENT, &Bytes, NULL, &Error)},
      {"decode data", nsgdp_load_option_decode(NULL, 10, &Option, &Error)},
      {"decode option", nsgdp_load_option_decode(Path, PathSize, NULL, &Error)},
      {"encode description",
       nsgdp_load_option_encode(1, NULL, &One, 1, NULL, 0, &Bytes, &Size, &Error)},
      {"encode paths", nsgdp_load_option_encode(1, "x", NULL, 1, NULL, 0, &Bytes, &Size, &Error)},
      {"encode path bytes",
       nsgdp_load_option_encode(1, "x", &NoBytes, 1, NULL, 0, &Bytes, &Size, &Error)},
      {"encode optional data",
       nsgdp_load_option_encode(1, "x", &One, 1, NULL, 3, &Bytes, &Size, &Error)},
      {"encode data", nsgdp_load_option_encode(1, "x", &One, 1, NULL, 0, NULL, &Size, &Error)},
      {"encode size", nsgdp_load_option_encode(1, "x", &One, 1, NULL, 0, &Bytes, NULL, &Error)},
  };
  size_t I;
  for (I = 0; I < sizeof(Cases) / sizeof(Cases[0]); ++I)
    CHECK(Cases[I].Status == NSGDP_ERR_NULL_ARGUMENT, "%s: status %d", Cases[I].Name,
          Cases[I].Status);
  // All three started as NULL, and every call was refused, so a value here means that some call
  // stored a result in spite of a missing argument.
  CHECK(Text == NULL && Bytes == NULL && Option == NULL, "an output was set");
  /* The error record is optional. */
  CHECK(nsgdp_path_to_text(NULL, 0, 0, &Text, NULL) == NSGDP_ERR_NULL_ARGUMENT, "no error record");
  // The same without a record on the success path, where the library would otherwise clear the
  // record.
  CHECK(nsgdp_path_to_text(Path, PathSize, 0, &Text, NULL) == NSGDP_OK, "no error record");
  nsgdp_free(Text);
  // Releasing NULL has to be accepted by both functions. There is no result to check; the test
  // only has to get past the calls.
  nsgdp_free(NULL);
  nsgdp_load_option_free(NULL);
}

/* ---- load options ---- */

/* Attributes ACTIVE, FilePathListLength 0x1A (the PCI path and an end node
 * alone), description "Boot é", the two paths, optional data AB CD. */
static const char OptionHex[] = "01000000"
                                "1A00"
                                "42006F006F0074002000E9000000"
                                "02010C00D041030A0000000001010600021F7FFF0400"
                                "7FFF0400"
                                "ABCD";

typedef struct {
  const char *Name;
  const char *Hex;
  // Lets a row pass fewer bytes than its Hex holds, as in ToTextCase.
  size_t Size; /* 0: all of Hex */
  nsgdp_status Status;
  // Counted from the start of the whole record, also for a fault inside a path.
  size_t Offset;
} DecodeFault;

// The fixed part is 6 bytes, 4 of attributes and 2 of FilePathListLength, so the description
// starts at 6 and a wrong list length is reported at 4. The description "A" with its NUL takes 4
// bytes, which puts the first path at 10. In "path without end node" one 6-byte node follows, and
// the missing end node is reported at 10 + 6 = 16.
static const DecodeFault DecodeFaults[] = {
    {"shorter than the fixed part", "0100000000", 0, NSGDP_ERR_OPTION_TOO_SHORT, 5},
    {"empty", "", 0, NSGDP_ERR_OPTION_TOO_SHORT, 0},
    {"description without NUL", "010000000400410042", 0, NSGDP_ERR_OPTION_DESCRIPTION, 6},
    {"path list past the end",
     "010000001A0041000000"
     "7FFF0400",
     0, NSGDP_ERR_OPTION_PATH_LENGTH, 4},
    {"no path", "0100000000004100000000", 0, NSGDP_ERR_OPTION_NO_PATH, 10},
    {"malformed node inside",
     "01000000080041000000"
     "010103007FFF0400",
     0, NSGDP_ERR_LENGTH_TOO_SMALL, 10},
    {"path without end node", "01000000060041000000010106000000", 0, NSGDP_ERR_MISSING_END, 16},
    /* The walker stops at the end node; its Length 13 would, in the record,
     * reach past the 4-byte list into the optional data. */
    {"end node Length past its path",
     "01000000040041000000"
     "7FFF0D00"
     "AABBCCDDEEFF001122",
     0, NSGDP_ERR_LENGTH_PAST_END, 10},
};

// Decodes a good record field by field, then descriptions with surrogates, then the faults. Data,
// Option and Error are used again in each part, so an option is freed before the next decode
// writes over the pointer.
static void TestLoadOptionDecode(void) {
  unsigned char Data[256];
  size_t Size = FromHex(OptionHex, Data, sizeof(Data));
  nsgdp_load_option *Option = NULL;
  nsgdp_error Error;
  size_t I;
  nsgdp_status S = nsgdp_load_option_decode(Data, Size, &Option, &Error);
  CHECK(S == NSGDP_OK, "decode: status %d (%s)", S, Error.reason);
  if (S == NSGDP_OK) {
    char Hex[128];
    CHECK(Option->attributes == 1, "attributes %u", (unsigned)Option->attributes);
    CHECK(strcmp(Option->description, "Boot \xC3\xA9") == 0, "description '%s'",
          Option->description);
    CHECK(Option->path_count == 2, "%zu paths", Option->path_count);
    // The count is checked on its own first; this guard keeps the element checks from reading past
    // a list that came out too short.
    if (Option->path_count == 2) {
      CHECK(strcmp(Option->paths[0].text, "PciRoot(0x0)/Pci(0x1F,0x2)") == 0, "path 0 '%s'",
            Option->paths[0].text);
      ToHex(Option->paths[0].bytes, Option->paths[0].size, Hex);
      CHECK(strcmp(Hex, PciPath) == 0, "path 0 bytes %s", Hex);
      // An end node alone is a path of its own: no text, but 4 bytes.
      CHECK(strcmp(Option->paths[1].text, "") == 0 && Option->paths[1].size == 4, "path 1 '%s'",
            Option->paths[1].text);
    }
    ToHex(Option->optional_data, Option->optional_data_size, Hex);
    CHECK(strcmp(Hex, "ABCD") == 0, "optional data %s", Hex);
    /* The record is a copy: the input may go. */
    memset(Data, 0, sizeof(Data));
    // The path began with 0x02 and the input is now all zero, so a record that only pointed into
    // Data would show 0 here.
    CHECK(Option->paths[0].bytes[0] == 0x02, "record points into the caller's buffer");
  }
  // Also reached after a failed decode; Option started as NULL, and freeing NULL is allowed.
  nsgdp_load_option_free(Option);

  /* A lone surrogate in a description comes out as U+FFFD, a pair as the
   * character it makes. */
  {
    // The pair D83D DE00 stands for 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600. In the last row the
    // low half comes before the high half, so they make no pair and each becomes a U+FFFD of its
    // own.
    static const struct {
      const char *Hex;
      const char *Description;
    } Descriptions[] = {
        {"00000000040000D8410000007FFF0400", "\xEF\xBF\xBD"
                                             "A"},
        {"0000000004003DD800DE00007FFF0400", "\xF0\x9F\x98\x80"},
        {"00000000040000DC00D800007FFF0400", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (I = 0; I < sizeof(Descriptions) / sizeof(Descriptions[0]); ++I) {
      Size = FromHex(Descriptions[I].Hex, Data, sizeof(Data));
      S = nsgdp_load_option_decode(Data, Size, &Option, &Error);
      // The description is read only after a good status, both in the condition and in the
      // message, because a failed decode gives no option to read from.
      CHECK(S == NSGDP_OK && strcmp(Option->description, Descriptions[I].Description) == 0,
            "description %s: status %d, '%s'", Descriptions[I].Hex, S,
            S == NSGDP_OK ? Option->description : Error.reason);
      nsgdp_load_option_free(Option);
    }
  }

  for (I = 0; I < sizeof(DecodeFaults) / sizeof(DecodeFaults[0]); ++I) {
    const DecodeFault *C = &DecodeFaults[I];
    Size = FromHex(C->Hex, Data, sizeof(Data));
    if (C->Size != 0)
      Size = C->Size;
    // A pointer that is not NULL and is no option either: the check for NULL below then proves
    // that the failed decode cleared it. It is never passed to nsgdp_load_option_free.
    Option = (nsgdp_load_option *)Data;
    S = nsgdp_load_option_decode(Data, Size, &Option, &Error);
    CHECK(S == C->Status, "%s: status %d (%s), expected %d", C->Name, S, Error.reason, C->Status);
    CHECK(Option == NULL, "%s: option left set", C->Name);
    CHECK(Error.offset == C->Offset, "%s: offset %zu, expected %zu", C->Name, Error.offset,
          C->Offset);
  }
}

// Builds the record of OptionHex from its parts, then goes through a surrogate pair, the faults
// and the size limit. Paths is changed between the steps, so the order matters: a size altered for
// one fault has to be put back before a later step depends on it.
static void TestLoadOptionEncode(void) {
  unsigned char Pci[64], End[4];
  size_t PciSize = FromHex(PciPath, Pci, sizeof(Pci));
  nsgdp_path Paths[2];
  void *Data = NULL;
  size_t Size = 0;
  nsgdp_error Error;
  nsgdp_status S;
  char Hex[512];
  unsigned char *Big;
  nsgdp_path BigPath;
  FromHex("7FFF0400", End, sizeof(End));
  Paths[0].bytes = Pci;
  Paths[0].size = PciSize + 3; /* bytes after the end node are not copied */
  Paths[0].text = NULL;
  Paths[1].bytes = End;
  Paths[1].size = 4;
  Paths[1].text = NULL;
  {
    unsigned char Optional[2] = {0xAB, 0xCD};
    // Fills the three bytes past the end node with a value that OptionHex does not contain, so
    // copying them would show in the comparison. Pci has 64 bytes and the path takes 22, so they
    // fit.
    memset(Pci + PciSize, 0xEE, 3);
    S = nsgdp_load_option_encode(1, "Boot \xC3\xA9", Paths, 2, Optional, 2, &Data, &Size, &Error);
  }
  CHECK(S == NSGDP_OK, "encode: status %d (%s)", S, Error.reason);
  // Keeps the hex within the 512 characters of Hex, should the library return a record far longer
  // than expected.
  if (S == NSGDP_OK && Size < 200) {
    ToHex(Data, Size, Hex);
    CHECK(strcmp(Hex, OptionHex) == 0, "encoded %s", Hex);
  }
  nsgdp_free(Data);

  /* A character above U+FFFF goes in as a surrogate pair and comes back. */
  S = nsgdp_load_option_encode(0, "\xF0\x9F\x98\x80", Paths + 1, 1, NULL, 0, &Data, &Size, &Error);
  CHECK(S == NSGDP_OK, "encode pair: status %d (%s)", S, Error.reason);
  if (S == NSGDP_OK) {
    nsgdp_load_option *Option = NULL;
    ToHex(Data, Size, Hex);
    CHECK(strcmp(Hex, "0000000004003DD800DE00007FFF0400") == 0, "encoded %s", Hex);
    // Size is still that of the encoded record, so the decode reads exactly what the encode wrote.
    // Data must stay allocated until after this call.
    S = nsgdp_load_option_decode(Data, Size, &Option, &Error);
    CHECK(S == NSGDP_OK && strcmp(Option->description, "\xF0\x9F\x98\x80") == 0,
          "pair round trip: %d", S);
    nsgdp_load_option_free(Option);
  }
  nsgdp_free(Data);

  /* Faults: no path, a malformed path (named by index), bad UTF-8. */
  Paths[1].size = 3;
  S = nsgdp_load_option_encode(1, "x", Paths, 2, NULL, 0, &Data, &Size, &Error);
  CHECK(S == NSGDP_ERR_SHORT_HEADER && Data == NULL && strncmp(Error.reason, "path 1: ", 8) == 0,
        "short second path: %d '%s'", S, Error.reason);
  Paths[1].size = 4;
  // The array is given but the count is 0, which is a fault of its own and not a NULL argument.
  S = nsgdp_load_option_encode(1, "x", Paths, 0, NULL, 0, &Data, &Size, &Error);
  CHECK(S == NSGDP_ERR_OPTION_NO_PATH && Data == NULL, "no path: %d", S);
  // Byte 0 is the good 'x', so the offset 1 names the first byte that is not UTF-8.
  S = nsgdp_load_option_encode(1, "x\xFF", Paths, 1, NULL, 0, &Data, &Size, &Error);
  CHECK(S == NSGDP_ERR_BAD_UTF8 && Error.offset == 1, "bad description: %d at %zu", S,
        Error.offset);
  {
    /* An end node whose Length reaches past the path given: in the record
     * it would take in the next path. */
    unsigned char LongEnd[4] = {0x7F, 0xFF, 0x0D, 0x00};
    nsgdp_path Two[2];
    Two[0].bytes = LongEnd;
    Two[0].size = 4;
    Two[0].text = NULL;
    // Taken from Paths[0], which is well formed, so the refusal can only come from the first path.
    // It also gives the overlong end node something that it would swallow.
    Two[1] = Paths[0];
    S = nsgdp_load_option_encode(1, "x", Two, 2, NULL, 0, &Data, &Size, &Error);
    CHECK(S == NSGDP_ERR_LENGTH_PAST_END && Data == NULL && Error.offset == 0,
          "end node Length past its path: %d at %zu '%s'", S, Error.offset, Error.reason);
  }
  Paths[0].size = 12; /* PciRoot alone: no end node */
  S = nsgdp_load_option_encode(1, "x", Paths, 1, NULL, 0, &Data, &Size, &Error);
  CHECK(S == NSGDP_ERR_MISSING_END && Error.offset == 12, "no end node: %d at %zu", S,
        Error.offset);

  /* One vendor node of 65532 bytes and the end node: 65536 bytes do not fit
   * the 16-bit FilePathListLength; 4 bytes fewer do. */
  Big = (unsigned char *)calloc(65536, 1);
  // Without this memory the size limit cannot be tried; the checks made so far still count.
  if (Big == NULL)
    return;
  // Type 0x01, subtype 0x04, and Length 0xFFFC = 65532, low byte first. The end node is then
  // copied to offset 65532, right behind the vendor node.
  Big[0] = 0x01;
  Big[1] = 0x04;
  Big[2] = 0xFC;
  Big[3] = 0xFF;
  memcpy(Big + 65532, End, 4);
  BigPath.bytes = Big;
  BigPath.size = 65536;
  BigPath.text = NULL;
  S = nsgdp_load_option_encode(1, "x", &BigPath, 1, NULL, 0, &Data, &Size, &Error);
  CHECK(S == NSGDP_ERR_OPTION_TOO_LARGE && Data == NULL, "65536-byte path: %d", S);
  // Changes the Length to 0xFFF8 = 65528, so the end node has to move to 65528. BigPath.size may
  // stay at 65536, because what follows the end node is not copied.
  Big[2] = 0xF8;
  memcpy(Big + 65528, End, 4);
  S = nsgdp_load_option_encode(1, "x", &BigPath, 1, NULL, 0, &Data, &Size, &Error);
  // 6 bytes of fixed part, 4 for "x" and its NUL as 16-bit units, and 65532 of path, the largest
  // multiple of 4 that the list length can hold.
  CHECK(S == NSGDP_OK && Size == 6 + 4 + 65532, "65532-byte path: %d, %zu bytes", S, Size);
  nsgdp_free(Data);
  free(Big);
}

/* nsgdp_load_option_encode_units: the units stored as they are, a decoded
 * option's units written back to the same bytes. */
static void TestLoadOptionEncodeUnits(void) {
  // 0xD800 with no low half after it cannot come from UTF-8 text, so only the interface taking
  // units can be asked to store it.
  static const uint16_t Lone[] = {0x61, 0xD800, 0x62};
  // The length passed is 3, so the NUL in the middle is one of the units and not the end of the
  // description.
  static const uint16_t WithNul[] = {0x61, 0, 0x62};
  unsigned char End[4], Original[256];
  nsgdp_path Path;
  // Preset to something other than NULL, like Size to 99, so that neither can pass for a result of
  // the first call.
  void *Data = (void *)"untouched";
  size_t Size = 99, OriginalSize;
  nsgdp_error Error;
  nsgdp_status S;
  char Hex[512];
  FromHex("7FFF0400", End, sizeof(End));
  Path.bytes = End;
  Path.size = 4;
  Path.text = NULL;

  S = nsgdp_load_option_encode_units(1, Lone, 3, &Path, 1, NULL, 0, &Data, &Size, &Error);
  CHECK(S == NSGDP_OK, "lone surrogate: %d (%s)", S, Error.reason);
  if (S == NSGDP_OK) {
    ToHex(Data, Size, Hex);
    // 6 bytes of fixed part, then the units 0061 D800 0062 with the low byte first, then the NUL
    // that the library adds and the path. The surrogate is neither refused nor replaced.
    CHECK(strcmp(Hex, "010000000400610000D862000000"
                      "7FFF0400") == 0,
          "lone surrogate: %s", Hex);
  }
  nsgdp_free(Data);

  // No units at all may be given as NULL. The record is then 6 bytes, 2 for the NUL and 4 for the
  // end node, which makes 12.
  S = nsgdp_load_option_encode_units(1, NULL, 0, &Path, 1, NULL, 0, &Data, &Size, &Error);
  CHECK(S == NSGDP_OK && Size == 12, "empty description: %d, %zu bytes", S, Size);
  nsgdp_free(Data);
  // With a count of 1 the same NULL is a fault, as there would be a unit to read.
  S = nsgdp_load_option_encode_units(1, NULL, 1, &Path, 1, NULL, 0, &Data, &Size, &Error);
  CHECK(S == NSGDP_ERR_NULL_ARGUMENT && Data == NULL, "NULL description with units: %d", S);
  // Stored as given, this NUL would end the description when the record is read and the rest would
  // be taken for path data. The offset is the index of the unit, here 1, not a byte offset.
  S = nsgdp_load_option_encode_units(1, WithNul, 3, &Path, 1, NULL, 0, &Data, &Size, &Error);
  CHECK(S == NSGDP_ERR_OPTION_DESCRIPTION && Error.offset == 1 && Data == NULL,
        "NUL among the units: %d at %zu", S, Error.offset);

  /* Decoded, then written back from its units: the same bytes. */
  OriginalSize = FromHex("0100000004003DD800DC41000000"
                         "7FFF0400"
                         "AB",
                         Original, sizeof(Original));
  {
    nsgdp_load_option *Option = NULL;
    S = nsgdp_load_option_decode(Original, OriginalSize, &Option, &Error);
    CHECK(S == NSGDP_OK, "decode: %d (%s)", S, Error.reason);
    if (S == NSGDP_OK) {
      // The length leaves out the NUL, but the array still has it at index 3. The units are those
      // of the record, so a surrogate pair counts as two.
      CHECK(Option->description_length == 3 && Option->description_units[0] == 0xD83D &&
                Option->description_units[1] == 0xDC00 && Option->description_units[3] == 0,
            "units as stored: %zu", Option->description_length);
      // The decoded record's own fields are passed straight back, paths included. Option must
      // therefore stay alive until the call returns, and is freed only after it.
      S = nsgdp_load_option_encode_units(Option->attributes, Option->description_units,
                                         Option->description_length, Option->paths,
                                         Option->path_count, Option->optional_data,
                                         Option->optional_data_size, &Data, &Size, &Error);
      // The sizes are compared first, so memcmp never reads beyond either buffer when the lengths
      // differ.
      CHECK(S == NSGDP_OK && Size == OriginalSize && memcmp(Data, Original, Size) == 0,
            "written back: %d, %zu bytes", S, Size);
      nsgdp_free(Data);
    }
    nsgdp_load_option_free(Option);
  }
}

/* Sizes whose sum or product does not fit: NSGDP_ERR_TOO_LARGE before any
 * byte is read or written, never a smaller buffer. Each call gets real
 * buffers of a few bytes, so an entry point that used a wrapped size would
 * read or write past them (AddressSanitizer) or make a short record. */
static void TestSizesTooLarge(void) {
  // Only 8 bytes are behind this pointer, however large the sizes claimed for it below.
  static const unsigned char Byte[8] = {0};
  static const uint16_t Units[4] = {0x41, 0x42, 0x43, 0x44};
  unsigned char End[4];
  nsgdp_path Path;
  void *Data = NULL;
  size_t Size = 0;
  nsgdp_error Error;
  // Holds exactly the eight uses of TOO_LARGE_CASE below; a further case needs a larger array, as
  // the macro writes at N without a bound check.
  struct {
    const char *Name;
    nsgdp_status Status;
  } Cases[8];
  size_t I, N = 0;
  FromHex("7FFF0400", End, sizeof(End));
  Path.bytes = End;
  Path.size = 4;
  Path.text = NULL;
#define TOO_LARGE_CASE(name, call)                                                                 \
  do {                                                                                             \
    Data = NULL;                                                                                   \
    Cases[N].Name = name;                                                                          \
    Cases[N].Status = call;                                                                        \
    CHECK(Data == NULL, "%s: data set", name);                                                     \
    ++N;                                                                                           \
  } while (0)
  // The optional size alone is already the largest value, so adding anything to it wraps.
  TOO_LARGE_CASE("encode: optional data of SIZE_MAX bytes",
                 nsgdp_load_option_encode(1, "x", &Path, 1, Byte, SIZE_MAX, &Data, &Size, &Error));
  // The rest of this record is 6 + 4 + 4 = 14 bytes: fixed part, "x" with its NUL, and the end
  // node. Together with SIZE_MAX - 13 that is SIZE_MAX + 1, which wraps to 0. One byte less comes
  // to exactly SIZE_MAX, the case tried at the end.
  TOO_LARGE_CASE(
      "encode: the total one past SIZE_MAX",
      nsgdp_load_option_encode(1, "x", &Path, 1, Byte, SIZE_MAX - 13, &Data, &Size, &Error));
  // At 4 bytes a path, SIZE_MAX / 4 + 1 paths need SIZE_MAX + 1 bytes, which wraps to 0. Only one
  // path is really there, so the library must refuse before it walks the array.
  TOO_LARGE_CASE(
      "encode: a path count whose lengths do not fit",
      nsgdp_load_option_encode(1, "x", &Path, SIZE_MAX / 4 + 1, NULL, 0, &Data, &Size, &Error));
  // Doubling the count to get bytes, or adding one for the NUL, would each wrap.
  TOO_LARGE_CASE(
      "encode units: SIZE_MAX units",
      nsgdp_load_option_encode_units(1, Units, SIZE_MAX, &Path, 1, NULL, 0, &Data, &Size, &Error));
  // The units alone take SIZE_MAX - 1 bytes, which still fits; the two bytes of the NUL bring the
  // sum to SIZE_MAX + 1. This catches a check that forgets the terminator.
  TOO_LARGE_CASE("encode units: units whose bytes wrap",
                 nsgdp_load_option_encode_units(1, Units, SIZE_MAX / 2, &Path, 1, NULL, 0, &Data,
                                                &Size, &Error));
  // The rest is 6 + 10 + 4 = 20 bytes, the 10 being four units and the NUL. With SIZE_MAX - 15 the
  // sum wraps to 4, a size that an allocation would easily grant.
  TOO_LARGE_CASE("encode units: optional data",
                 nsgdp_load_option_encode_units(1, Units, 4, &Path, 1, Byte, SIZE_MAX - 15, &Data,
                                                &Size, &Error));
  // The directory does not exist, so the expected status also shows that the size is judged before
  // the directory is opened. Data is not an output of this call, and the macro's check of it has
  // no bearing here.
  TOO_LARGE_CASE("efivarfs write: SIZE_MAX bytes",
                 nsgdp_efivarfs_write("/nonexistent", VARIABLE, 7, Byte, SIZE_MAX, &Error));
  // The file holds 4 bytes of attributes before the data, and 4 + SIZE_MAX - 3 wraps to 0.
  TOO_LARGE_CASE("efivarfs write: 4 + size wraps to 0",
                 nsgdp_efivarfs_write("/nonexistent", VARIABLE, 7, Byte, SIZE_MAX - 3, &Error));
#undef TOO_LARGE_CASE
  // The statuses are compared after all calls have run, so each row needs only its name and status
  // kept.
  for (I = 0; I < N; ++I)
    CHECK(Cases[I].Status == NSGDP_ERR_TOO_LARGE, "%s: status %d", Cases[I].Name, Cases[I].Status);
  /* The largest total that fits is no fault of size: the allocation fails. */
  CHECK(nsgdp_load_option_encode(1, "x", &Path, 1, Byte, SIZE_MAX - 14, &Data, &Size, &Error) ==
            NSGDP_ERR_NO_MEMORY,
        "largest total: %d (%s)", Error.status, Error.reason);
}

/* ---- failed allocations: each call fails cleanly at every allocation it
 * makes, then succeeds once the hook lets it. ---- */

typedef nsgdp_status (*Call)(void);

// At file scope because a Call takes no argument: TestAllocationFailures fills the bytes and the
// size, and CallDecode reads them. CallDecode is of no use before that.
static unsigned char SweepOption[256];
static size_t SweepOptionSize;

// One complete use of the function for the sweep, which also frees its result. An output left set
// after a failure is reported as status -1, which matches neither NSGDP_ERR_NO_MEMORY nor any
// expected end, so the sweep stops and its check fails. TestAllocationFailures and
// FailingAllocations both rely on this.
static nsgdp_status CallPathToText(void) {
  unsigned char B[64];
  size_t N = FromHex(PciPath, B, sizeof(B));
  char *Text = NULL;
  nsgdp_status S = nsgdp_path_to_text(B, N, 0, &Text, NULL);
  if (S != NSGDP_OK && Text != NULL)
    return (nsgdp_status)-1;
  nsgdp_free(Text);
  return S;
}

// Uses a node with a GUID and several parameters. The output is checked after a failure in the
// same way as in CallPathToText.
static nsgdp_status CallNodeFromText(void) {
  void *B = NULL;
  size_t N = 0;
  nsgdp_status S = nsgdp_node_from_text(
      "HD(1,GPT,12345678-1234-1234-1234-123456789ABC,0x800,0x100000)", NSGDP_LENIENT, &B, &N, NULL);
  if (S != NSGDP_OK && B != NULL)
    return (nsgdp_status)-1;
  nsgdp_free(B);
  return S;
}

// Several nodes and a file path in one text, so the sweep goes through the building of a longer
// result than one node gives.
static nsgdp_status CallPathFromText(void) {
  void *B = NULL;
  size_t N = 0;
  nsgdp_status S = nsgdp_path_from_text(
      "PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)/\\EFI\\BOOT\\BOOTX64.EFI", NSGDP_LENIENT, &B,
      &N, NULL);
  if (S != NSGDP_OK && B != NULL)
    return (nsgdp_status)-1;
  nsgdp_free(B);
  return S;
}

// Flags 0 selects the strict reading, so the sweep also covers whatever that reading allocates
// beyond the lenient one.
static nsgdp_status CallStrict(void) {
  void *B = NULL;
  size_t N = 0;
  nsgdp_status S =
      nsgdp_path_from_text("PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)", 0, &B, &N, NULL);
  if (S != NSGDP_OK && B != NULL)
    return (nsgdp_status)-1;
  nsgdp_free(B);
  return S;
}

// The text has a bad number, so the sweep must end in NSGDP_ERR_STRICT_FINDING. No outcome may
// hand out bytes, and any pointer at all is turned into -1.
static nsgdp_status CallStrictFinding(void) {
  void *B = NULL;
  size_t N = 0;
  nsgdp_status S = nsgdp_path_from_text("PciRoot(0x0)/Pci(0x1F,zz)", 0, &B, &N, NULL);
  // Nothing is freed here, as every accepted outcome leaves B at NULL.
  return B != NULL ? (nsgdp_status)-1 : S;
}

// Reads the record prepared in SweepOption and passes no error record, so only the status and the
// option pointer are judged.
static nsgdp_status CallDecode(void) {
  nsgdp_load_option *O = NULL;
  nsgdp_status S = nsgdp_load_option_decode(SweepOption, SweepOptionSize, &O, NULL);
  if (S != NSGDP_OK && O != NULL)
    return (nsgdp_status)-1;
  nsgdp_load_option_free(O);
  return S;
}

/* One encode of the PCI path, with a UTF-8 description or as 16-bit units
 * (a lone surrogate among them). */
static nsgdp_status EncodeOnce(int Units) {
  // 0xD800 stands alone at the end, which only the function taking units can store.
  static const uint16_t Wide[] = {0x42, 0xD800};
  unsigned char B[64];
  nsgdp_path P;
  void *D = NULL;
  size_t N = 0;
  nsgdp_status S;
  P.bytes = B;
  P.size = FromHex(PciPath, B, sizeof(B));
  P.text = NULL;
  // Both variants share the path and the output check, so the two wrappers below differ only in
  // the description's form.
  S = Units ? nsgdp_load_option_encode_units(1, Wide, 2, &P, 1, NULL, 0, &D, &N, NULL)
            : nsgdp_load_option_encode(1, "Boot", &P, 1, NULL, 0, &D, &N, NULL);
  if (S != NSGDP_OK && D != NULL)
    return (nsgdp_status)-1;
  nsgdp_free(D);
  return S;
}

// Gives EncodeOnce the signature without arguments that the sweep's table needs.
static nsgdp_status CallEncode(void) {
  return EncodeOnce(0);
}

static nsgdp_status CallEncodeUnits(void) {
  return EncodeOnce(1);
}

static void TestAllocationFailures(void) {
  static const struct {
    const char *Name;
    // Must clean up after itself, because it is called once for each step of the sweep.
    Call Run;
    // The sweep ends at the first status other than NSGDP_ERR_NO_MEMORY, and that one has to be
    // this. A failure reported under another status is caught as well, as it ends the sweep too
    // early.
    nsgdp_status Final; /* once no allocation fails */
  } Calls[] = {
      {"path_to_text", CallPathToText, NSGDP_OK},
      {"path_from_text", CallPathFromText, NSGDP_OK},
      {"node_from_text", CallNodeFromText, NSGDP_OK},
      {"strict path_from_text", CallStrict, NSGDP_OK},
      {"strict finding", CallStrictFinding, NSGDP_ERR_STRICT_FINDING},
      {"load_option_decode", CallDecode, NSGDP_OK},
      {"load_option_encode", CallEncode, NSGDP_OK},
      {"load_option_encode_units", CallEncodeUnits, NSGDP_OK},
  };
  size_t I;
  /* Two paths, so that the decode also grows its path list. */
  SweepOptionSize = FromHex(OptionHex, SweepOption, sizeof(SweepOption));
  for (I = 0; I < sizeof(Calls) / sizeof(Calls[0]); ++I) {
    long N;
    int Failed = 0;
    nsgdp_status S = NSGDP_ERR_NO_MEMORY;
    // N is the number of allocations let through before one fails. A call that makes three fails
    // with N at 0, 1 and 2 and reaches its final status at 3. S starts as NSGDP_ERR_NO_MEMORY so
    // that the loop is entered, and the bound of 1000 ends it should a call never get through.
    for (N = 0; N < 1000 && S == NSGDP_ERR_NO_MEMORY; ++N) {
      nsgdp_fail_allocation_after(N);
      S = Calls[I].Run();
      if (S == NSGDP_ERR_NO_MEMORY)
        ++Failed;
    }
    // Turns the hook off before the checks and the next row; a hook left on could fail an
    // allocation of an unrelated call.
    nsgdp_fail_allocation_after(-1);
    CHECK(S == Calls[I].Final, "%s: status %d after %ld allocations", Calls[I].Name, S, N);
    // Guards the sweep itself: with a hook that does nothing, the first run would reach the final
    // status and the row would prove nothing.
    CHECK(Failed >= 1, "%s: no allocation failed", Calls[I].Name);
  }
  /* Off again: the next call is not affected. */
  CHECK(CallEncode() == NSGDP_OK, "hook still on");
  /* An earlier call's failed allocation leaves a later call's argument
   * faults as they are, in every entry point. */
  {
    nsgdp_error Error;
    void *Path = NULL;
    size_t Size = 0;
    struct {
      const char *Name;
      nsgdp_status Expected;
    } After[3];
    // Kept apart from After so that a failed check can print the status that came back.
    nsgdp_status Got[3];
    size_t K;
    After[0].Name = "path_of_partition, block size 1024";
    After[0].Expected = NSGDP_ERR_BAD_FLAGS;
    After[1].Name = "path_of_file, no file";
    After[1].Expected = NSGDP_ERR_NULL_ARGUMENT;
    After[2].Name = "efivarfs_write, no directory";
    After[2].Expected = NSGDP_ERR_NULL_ARGUMENT;
    for (K = 0; K < 3; ++K) {
      // Set again in every round, since each entry point has to be tried straight after a call
      // that ran out of memory.
      nsgdp_fail_allocation_after(0);
      CHECK(CallPathToText() == NSGDP_ERR_NO_MEMORY, "%s: no failed allocation first",
            After[K].Name);
      // Each call has one bad argument: a block size of 1024, no file, no directory. The data
      // pointer of the last is NULL too, but with size 0. A memory failure remembered from the
      // call before would show up here as NSGDP_ERR_NO_MEMORY.
      Got[K] = K == 0   ? nsgdp_path_of_partition("/dev/null", 1, 1024, NULL, &Path, &Size, &Error)
               : K == 1 ? nsgdp_path_of_file(NULL, &Path, &Size, &Error)
                        : nsgdp_efivarfs_write(NULL, VARIABLE, 7, NULL, 0, &Error);
      CHECK(Got[K] == After[K].Expected, "%s: status %d", After[K].Name, Got[K]);
    }
    // The hook outlives the loop, so it has to be turned off for the tests that follow.
    nsgdp_fail_allocation_after(-1);
  }
}

/* ---- the error record: os_error in the 1.0.0 record's padding, so its size
 * and the other fields' places are those of 1.0.0 on 64-bit systems ---- */

static void TestErrorLayout(void) {
  nsgdp_error Error;
  char *Text = NULL;
  // The offsets hold for 8-byte pointers only; elsewhere padding and size_t differ and the check
  // is skipped. With the reason at 16 and 272 bytes in all, 256 bytes are left from there to the
  // end, so a longer reason or a moved field breaks callers built against the old layout.
  if (sizeof(void *) == 8)
    CHECK(offsetof(nsgdp_error, status) == 0 && offsetof(nsgdp_error, offset) == 8 &&
              offsetof(nsgdp_error, reason) == 16 && sizeof(nsgdp_error) == 272,
          "layout: offset at %zu, reason at %zu, %zu bytes", offsetof(nsgdp_error, offset),
          offsetof(nsgdp_error, reason), sizeof(nsgdp_error));
  /* Every call sets os_error: a success clears what a caller left there. */
  Error.os_error = 5;
  // The four bytes are an end node alone, the shortest path that converts, giving an empty text.
  CHECK(nsgdp_path_to_text("\x7F\xFF\x04\x00", 4, 0, &Text, &Error) == NSGDP_OK &&
            Error.os_error == 0,
        "os_error %d after success", Error.os_error);
  nsgdp_free(Text);
  // Set again because the success above has just cleared it; otherwise the next check would pass
  // without the library doing anything.
  Error.os_error = 5;
  CHECK(nsgdp_path_to_text(NULL, 4, 0, &Text, &Error) == NSGDP_ERR_NULL_ARGUMENT &&
            Error.os_error == 0,
        "os_error %d after a fault of no system call", Error.os_error);
}

/* ---- version and status texts ---- */

static void TestVersionAndStatus(void) {
  char Expected[64];
  int S, T;
  // Three unsigned numbers of up to 10 digits with two dots need at most 33 characters including
  // the NUL.
  sprintf(Expected, "%u.%u.%u", nsgdp_version_major(), nsgdp_version_minor(),
          nsgdp_version_patch());
  CHECK(strcmp(nsgdp_version_string(), Expected) == 0, "version '%s' vs numbers '%s'",
        nsgdp_version_string(), Expected);
  // Compares the loaded library with the header this test was compiled with, so a stale shared
  // library is noticed.
  CHECK(strcmp(nsgdp_version_string(), NSGDP_VERSION_STRING) == 0, "library %s, header %s",
        nsgdp_version_string(), NSGDP_VERSION_STRING);
  CHECK(nsgdp_version_major() == NSGDP_VERSION_MAJOR, "major");
  // Relies on the status values being consecutive and on NSGDP_ERR_NO_HARDWARE_PATH being the
  // last. A status added after it makes the "past the last status" check below fail until both
  // places name the new one.
  for (S = NSGDP_OK; S <= NSGDP_ERR_NO_HARDWARE_PATH; ++S) {
    const char *Text = nsgdp_status_text((nsgdp_status)S);
    CHECK(Text != NULL && strcmp(Text, "unknown status") != 0, "status %d has no text", S);
    // Compares each text with all earlier ones, so every pair is tried once and no two statuses
    // can share a text.
    for (T = NSGDP_OK; T < S; ++T)
      CHECK(strcmp(Text, nsgdp_status_text((nsgdp_status)T)) != 0, "statuses %d and %d: '%s'", T, S,
            Text);
  }
  CHECK(strcmp(nsgdp_status_text((nsgdp_status)(NSGDP_ERR_NO_HARDWARE_PATH + 1)),
               "unknown status") == 0,
        "past the last status");
  // The value -1 is also what the sweep's calls use as a mark, so it must not be the name of a
  // real status.
  CHECK(strcmp(nsgdp_status_text((nsgdp_status)-1), "unknown status") == 0, "negative status");
}

/* ---- nsgdp_efivarfs_write on a plain temporary directory ---- */

/* What is at the variable's path before the call. */
typedef enum { NOTHING, OLD_FILE, A_DIRECTORY, A_SYMLINK } Before;

/* The old file: longer than the new bytes, so a write that does not
 * replace the whole file shows. */
static const char OldHex[] = "0700000041004200430044004500460047000000";

typedef struct {
  const char *Name;
  // Prepared at the path of VARIABLE, whatever file name the row then passes.
  Before Setup;
  // The test never creates a subdirectory, so a name here stands for a directory that is missing.
  const char *Dir;      /* under the temporary directory; "" for itself */
  const char *Variable; /* file name given */
  const char *DataHex;
  nsgdp_status Status;
  const char *Reason;  /* a part of the reason on failure */
  // Compared with both errno and the record's os_error; 0 requires os_error to be 0 and leaves
  // errno alone.
  int Errno;           /* errno after a failed system call; 0: not checked */
  // Includes the 4 bytes of attributes before the data: attributes 7 and data 0300 make
  // 070000000300.
  const char *FileHex; /* the variable file afterwards; NULL: no regular file there */
} WriteCase;

// Attributes 7 are stored low byte first as 07000000, and empty data leaves just these 4 bytes.
// The overwritten file had 20 bytes, so anything left of it would lengthen the result. In the last
// row the backslash between the question marks keeps C99 from reading them, with the quote that
// follows, as a trigraph.
static const WriteCase WriteCases[] = {
    {"new variable", NOTHING, "", VARIABLE, "0100000000", NSGDP_OK, "", 0, "070000000100000000"},
    {"new, empty data", NOTHING, "", VARIABLE, "", NSGDP_OK, "", 0, "07000000"},
    {"overwrite a longer file", OLD_FILE, "", VARIABLE, "0300", NSGDP_OK, "", 0, "070000000300"},
    {"directory missing", NOTHING, "nodir", VARIABLE, "01", NSGDP_ERR_VARIABLE_IO,
     "No such file or directory", ENOENT, NULL},
    {"target is a directory", A_DIRECTORY, "", VARIABLE, "01", NSGDP_ERR_VARIABLE_IO,
     "not a regular file", EINVAL, NULL},
    {"target is a symbolic link", A_SYMLINK, "", VARIABLE, "01", NSGDP_ERR_VARIABLE_IO,
     "symbolic links", ELOOP, NULL},
    {"no GUID", NOTHING, "", "Boot0001", "01", NSGDP_ERR_VARIABLE_NAME, "Boot0001", 0, NULL},
    {"bad GUID", NOTHING, "", "Boot0001-8be4df61-93ca-11d2-aa0d-00e098032b8", "01",
     NSGDP_ERR_VARIABLE_NAME, "not a Name-GUID", 0, NULL},
    {"directory part", NOTHING, "", "../" VARIABLE, "01", NSGDP_ERR_VARIABLE_NAME,
     "not a Name-GUID", 0, NULL},
    /* The reason quotes the name; a byte of it that is not UTF-8 is "?". */
    {"name not UTF-8", NOTHING, "", "Boot\xFF\xC3", "01", NSGDP_ERR_VARIABLE_NAME,
     "'Boot?\?' is not a Name-GUID", 0, NULL},
};

/* The whole file at Path as hex in Out; 0 when it is not a regular file. */
static int FileHex(const char *Path, char *Out, size_t Capacity) {
  unsigned char Bytes[256];
  size_t Size;
  struct stat Info;
  FILE *F;
  // lstat looks at the entry itself, so a symbolic link counts as no regular file even when its
  // target is one. The test of the link case depends on this.
  if (lstat(Path, &Info) != 0 || !S_ISREG(Info.st_mode))
    return 0;
  F = fopen(Path, "rb");
  if (F == NULL)
    return 0;
  // Reads at most 256 bytes, and a longer file would be compared by its beginning only. The files
  // expected here are far shorter.
  Size = fread(Bytes, 1, sizeof(Bytes), F);
  fclose(F);
  // Two digits a byte and the NUL have to fit. Out is not written when 0 is returned, so a caller
  // must look at the result before using the text.
  if (2 * Size + 1 > Capacity)
    return 0;
  ToHex(Bytes, Size, Out);
  return 1;
}

// Prepares a file for a row. A file that cannot be made is counted as a failed check and the row
// goes on, so its later checks may fail as well.
static void WriteHexFile(const char *Path, const char *Hex) {
  unsigned char Bytes[128];
  size_t Size = FromHex(Hex, Bytes, sizeof(Bytes));
  FILE *F = fopen(Path, "wb");
  CHECK(F != NULL && fwrite(Bytes, 1, Size, F) == Size, "cannot make %s", Path);
  if (F != NULL)
    fclose(F);
}

// Gives every row a fresh directory, sets up what is at the path, calls the library once, and then
// checks the status, the reason, the error number and the file before removing everything.
// Ordinary files stand in for efivarfs, so no firmware variable is touched.
static void TestEfivarfsWrite(void) {
  size_t I;
  for (I = 0; I < sizeof(WriteCases) / sizeof(WriteCases[0]); ++I) {
    const WriteCase *C = &WriteCases[I];
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X
    // characters. It is declared inside the loop so that each row starts from the template again.
    char Temp[] = "/tmp/nsgdp-efivarfs-XXXXXX";
    char Dir[128], Path[256], Target[256], Hex[600], Old[600];
    unsigned char Data[64];
    size_t Size;
    nsgdp_error Error;
    nsgdp_status Status;
    if (mkdtemp(Temp) == NULL) {
      CHECK(0, "%s: mkdtemp: %s", C->Name, strerror(errno));
      // Nothing has been created yet, so the row can be left without cleaning up.
      continue;
    }
    // An empty Dir adds no slash and gives the temporary directory itself.
    sprintf(Dir, "%s%s%s", Temp, C->Dir[0] != '\0' ? "/" : "", C->Dir);
    // Always the well-formed name, even when the row passes another one.
    sprintf(Path, "%s/" VARIABLE, Temp);
    sprintf(Target, "%s/target", Temp);
    if (C->Setup == OLD_FILE)
      WriteHexFile(Path, OldHex);
    if (C->Setup == A_DIRECTORY)
      CHECK(mkdir(Path, 0755) == 0, "%s: mkdir", C->Name);
    if (C->Setup == A_SYMLINK) {
      WriteHexFile(Target, OldHex);
      // The link is relative and resolves inside the temporary directory, to the file just written
      // there.
      CHECK(symlink("target", Path) == 0, "%s: symlink", C->Name);
    }
    Size = FromHex(C->DataHex, Data, sizeof(Data));
    // A failed call leaves its cause in errno, so nothing that could change it may be added
    // between here and the errno check.
    Status = nsgdp_efivarfs_write(Dir, C->Variable, 7, Data, Size, &Error);
    CHECK(Status == C->Status && Error.status == C->Status, "%s: status %d (%s)", C->Name, Status,
          Error.reason);
    if (C->Status != NSGDP_OK)
      CHECK(strstr(Error.reason, C->Reason) != NULL, "%s: reason '%s'", C->Name, Error.reason);
    // Comes before FileHex and the cleanup, whose own system calls could set errno again.
    if (C->Errno != 0)
      CHECK(errno == C->Errno && Error.os_error == C->Errno, "%s: errno %d, os_error %d", C->Name,
            errno, Error.os_error);
    else
      CHECK(Error.os_error == 0, "%s: os_error %d", C->Name, Error.os_error);
    // In the failure message FileHex runs a second time, which tells a missing file from one with
    // other content and keeps Hex from being printed unset.
    if (C->FileHex != NULL)
      CHECK(FileHex(Path, Hex, sizeof(Hex)) && strcmp(Hex, C->FileHex) == 0, "%s: file %s", C->Name,
            FileHex(Path, Hex, sizeof(Hex)) ? Hex : "(none)");
    else
      CHECK(!FileHex(Path, Hex, sizeof(Hex)), "%s: a file was left: %s", C->Name, Hex);
    if (C->Setup == A_DIRECTORY) {
      struct stat Info;
      // The refusal must not have replaced the directory. It is removed with rmdir here, since the
      // unlink further down does not remove directories.
      CHECK(stat(Path, &Info) == 0 && S_ISDIR(Info.st_mode), "%s: directory removed", C->Name);
      rmdir(Path);
    }
    if (C->Setup == A_SYMLINK) {
      struct stat Info;
      // lstat again, so that the link itself is examined: replacing it with a regular file would
      // be a failure even with the right content.
      CHECK(lstat(Path, &Info) == 0 && S_ISLNK(Info.st_mode), "%s: link removed", C->Name);
      // Writing through the link would have changed this file, so the old bytes show that the link
      // was not followed.
      CHECK(FileHex(Target, Old, sizeof(Old)) && strcmp(Old, OldHex) == 0,
            "%s: link target changed", C->Name);
      unlink(Target);
    }
    // Many rows have nothing at Path by now, and the failure is ignored. The directory has to be
    // empty before rmdir can remove it, which is why this comes last.
    unlink(Path);
    rmdir(Temp);
  }
}

// Each call leaves out one pointer and gives the others properly, so the status can only be due to
// that one.
static void TestEfivarfsWriteNull(void) {
  static const unsigned char Data[] = {1};
  nsgdp_error Error;
  struct {
    const char *Name;
    nsgdp_status Status;
  } Cases[3];
  size_t I;
  Cases[0].Name = "directory";
  Cases[0].Status = nsgdp_efivarfs_write(NULL, VARIABLE, 7, Data, 1, &Error);
  Cases[1].Name = "variable";
  Cases[1].Status = nsgdp_efivarfs_write("/tmp", NULL, 7, Data, 1, &Error);
  Cases[2].Name = "data with a size";
  // The size of 1 makes the missing data a fault, as there would be a byte to read.
  Cases[2].Status = nsgdp_efivarfs_write("/tmp", VARIABLE, 7, NULL, 1, &Error);
  for (I = 0; I < sizeof(Cases) / sizeof(Cases[0]); ++I)
    CHECK(Cases[I].Status == NSGDP_ERR_NULL_ARGUMENT, "NULL %s: status %d", Cases[I].Name,
          Cases[I].Status);
}

/* ---- several threads at once, each on its own data (strict reading, whose
 * check is per thread); one thread's failure hook leaves the others
 * alone ---- */

typedef struct {
  const char *Text;
  // Each thread counts in its own element, because the Failures that CHECK raises is a plain int
  // shared by the whole program. Threads must not use CHECK for that reason.
  int Failures;
} ThreadWork;

// Converts text to bytes and back 300 times. The text has to be written exactly as the library
// renders it, or the comparison fails without any fault in the threading.
static void *RoundTrips(void *Arg) {
  ThreadWork *W = (ThreadWork *)Arg;
  int I;
  for (I = 0; I < 300; ++I) {
    void *Bytes = NULL;
    size_t Size = 0;
    char *Text = NULL;
    // The conditions are tried in order, so the bytes are used only after the first call succeeded
    // and the text is compared only after the second.
    if (nsgdp_path_from_text(W->Text, 0, &Bytes, &Size, NULL) != NSGDP_OK ||
        nsgdp_path_to_text(Bytes, Size, 0, &Text, NULL) != NSGDP_OK || strcmp(Text, W->Text) != 0)
      ++W->Failures;
    // Both pointers start as NULL in each round, so this is right after a failure in either call
    // too.
    nsgdp_free(Bytes);
    nsgdp_free(Text);
  }
  return NULL;
}

// Runs beside the RoundTrips threads and keeps failing its own allocations. If the hook reached
// across threads, their conversions would fail and their counts would rise.
static void *FailingAllocations(void *Arg) {
  ThreadWork *W = (ThreadWork *)Arg;
  int I;
  for (I = 0; I < 300; ++I) {
    // Set before each call so that every round begins with a failing allocation, whatever the
    // round before left of the hook.
    nsgdp_fail_allocation_after(0);
    if (CallPathToText() != NSGDP_ERR_NO_MEMORY)
      ++W->Failures;
  }
  nsgdp_fail_allocation_after(-1);
  return NULL;
}

static void TestThreads(void) {
  // The last element belongs to FailingAllocations, which does not read its text. New round-trip
  // texts must go before it, as TestThreads picks the function by position.
  ThreadWork Work[] = {
      {"PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)", 0},
      {"PciRoot(0x1)/Pci(0x2,0x0)/MAC(001122334455,0x1)/IPv4(192.168.0.1,TCP,Static,10.0.0.1,"
       "10.0.0.254,255.255.255.0)",
       0},
      {"HD(1,GPT,12345678-1234-1234-1234-123456789ABC,0x800,0x100000)/\\EFI\\BOOT\\BOOTX64.EFI", 0},
      {"Uart(115200,8,N,1)", 0},
      {"", 0},
  };
  // An enum constant, so that Threads is an ordinary array and not one of variable length.
  enum { Count = sizeof(Work) / sizeof(Work[0]) };
  pthread_t Threads[Count];
  int I;
  // Each thread gets a pointer into Work, which lives on this function's stack. That is valid
  // because the loop below joins the threads before the function returns.
  for (I = 0; I < Count; ++I)
    pthread_create(&Threads[I], NULL, I == Count - 1 ? FailingAllocations : RoundTrips, &Work[I]);
  for (I = 0; I < Count; ++I) {
    // The count is read only after the join, when the thread can no longer change it. The check
    // then runs in the main thread, where raising the shared counter is no race.
    pthread_join(Threads[I], NULL);
    CHECK(Work[I].Failures == 0, "thread %d: %d failed round trips", I, Work[I].Failures);
  }
}

// Runs every test even after failed checks, so one run shows all of them. The tests hand no
// results to each other; TestAllocationFailures has to turn its hook off before the two that
// follow.
int main(void) {
  TestToText();
  TestFromText();
  TestNullArguments();
  TestLoadOptionDecode();
  TestLoadOptionEncode();
  TestLoadOptionEncodeUnits();
  TestSizesTooLarge();
  TestErrorLayout();
  TestEfivarfsWrite();
  TestEfivarfsWriteNull();
  TestAllocationFailures();
  TestVersionAndStatus();
  TestThreads();
  if (Failures != 0) {
    fprintf(stderr, "%d checks failed\n", Failures);
    return 1;
  }
  return 0;
}
