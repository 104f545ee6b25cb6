// SPDX-License-Identifier: MIT
/* libnsgdevpath: UEFI device paths between binary and text, and
 * EFI_LOAD_OPTION records, for host programs. C99 and C++.
 *
 * Every function returns a status; NSGDP_OK is 0. On failure the optional
 * nsgdp_error says what and where, and no output is left to free. Results
 * are allocated by the library and released with nsgdp_free (or
 * nsgdp_load_option_free). The functions keep no state between calls:
 * several threads may call them at once on different data.
 *
 * Text is UTF-8, read and written by the one codec the devpath tool uses
 * too. Text in is strict: bytes that are not UTF-8, truncated sequences,
 * overlong forms, encoded surrogates and code points above U+10FFFF are
 * NSGDP_ERR_BAD_UTF8 (offset: the character index; the reason names the
 * byte). A character above U+FFFF becomes a surrogate pair wherever 16-bit
 * text is stored: in a description and in device path text (a file path
 * name). Text out is always valid UTF-8: surrogate pairs are joined and a
 * lone surrogate becomes U+FFFD.
 *
 * Sizes: a size, or a sum or product of sizes, that does not fit the result
 * (or a size_t) is NSGDP_ERR_TOO_LARGE; no call works on a wrapped size.
 *
 * Reasons end with the place they name, as people count it: "at byte
 * offset N" (from 0) in binary input, "at byte N" (from 0) for a UTF-8
 * fault, "at character N" (from 1) in text; the offset field holds the same
 * place as an index from 0.
 *
 * ABI: the soname is libnsgdevpath.so.<major version>; later minor versions
 * only add. nsgdp_error.os_error (added after 1.0.0) sits where the 1.0.0
 * record had padding, so on 64-bit systems the record keeps its size and
 * every other field its place; 1.0.0 leaves it untouched, so a caller that
 * may run with 1.0.0 zeroes the record first. The fields added after 1.0.0
 * at the end of nsgdp_load_option (allocated by the library) are read only
 * from a library whose nsgdp_version_minor() is above 0, or from one of a
 * later major version. */
#ifndef NSG_DEVPATH_H
#define NSG_DEVPATH_H

#include <stddef.h>
#include <stdint.h>

#include <nsg/Version.h>

#ifdef __cplusplus
extern "C" {
#endif

#define NSGDP_VERSION_MAJOR NSG_VERSION_MAJOR
#define NSGDP_VERSION_MINOR NSG_VERSION_MINOR
#define NSGDP_VERSION_PATCH NSG_VERSION_PATCH
#define NSGDP_VERSION_STRING NSG_VERSION_STRING

#if defined(NSGDP_BUILDING)
#define NSGDP_API __attribute__((visibility("default")))
#else
#define NSGDP_API
#endif

typedef enum nsgdp_status {
  NSGDP_OK = 0,
  NSGDP_ERR_NULL_ARGUMENT,      /* a required pointer is NULL */
  NSGDP_ERR_BAD_FLAGS,          /* a flag this function does not know */
  NSGDP_ERR_NO_MEMORY,          /* an allocation failed */
  NSGDP_ERR_SHORT_HEADER,       /* fewer than 4 bytes left where a node starts */
  NSGDP_ERR_LENGTH_TOO_SMALL,   /* a node Length below 4 */
  NSGDP_ERR_LENGTH_PAST_END,    /* a node Length reaching past the end of the buffer */
  NSGDP_ERR_MISSING_END,        /* the bytes end without an end-of-path node */
  NSGDP_ERR_TRAILING_BYTES,     /* single node: bytes after the node */
  NSGDP_ERR_BAD_UTF8,           /* text that is not UTF-8 */
  NSGDP_ERR_TEXT_TOO_LONG,      /* text longer than the converter accepts */
  NSGDP_ERR_UNKNOWN_KEYWORD,    /* a node keyword no parser has */
  NSGDP_ERR_UNBALANCED,         /* a parenthesis without its partner */
  NSGDP_ERR_TRAILING_TEXT,      /* text after the ")" that closes a node */
  NSGDP_ERR_PARSER_FAILED,      /* a node's parameters make no node */
  NSGDP_ERR_NOT_ONE_NODE,       /* single node: none, or a "/" or "," that starts another */
  NSGDP_ERR_END_NODE,           /* an end-of-path node text inside a whole path */
  NSGDP_ERR_STRICT_FINDING,     /* strict reading: what the lenient reading passes over */
  NSGDP_ERR_OPTION_TOO_SHORT,   /* load option shorter than its 6-byte fixed part */
  NSGDP_ERR_OPTION_DESCRIPTION, /* description: without its NUL (decode), a NUL inside (encode) */
  NSGDP_ERR_OPTION_PATH_LENGTH, /* FilePathListLength past the end of the load option */
  NSGDP_ERR_OPTION_NO_PATH,     /* encode: no device path given */
  NSGDP_ERR_OPTION_TOO_LARGE,   /* encode: the paths exceed the 16-bit FilePathListLength */
  NSGDP_ERR_VARIABLE_NAME,      /* efivarfs: not a Name-GUID file name */
  NSGDP_ERR_VARIABLE_IO,        /* efivarfs: a system call failed (os_error, and its text) */
  NSGDP_ERR_VARIABLE_READ_BACK, /* efivarfs: the file read back differs from what was written */
  NSGDP_ERR_NO_PARTITION_PATH,  /* path-of: no HD() path for it (the reason says why) */
  NSGDP_ERR_TOO_LARGE,          /* a size, or a sum or product of sizes, too large for the result */
  NSGDP_ERR_NO_HARDWARE_PATH    /* a device firmware cannot name (nsg/devpath_hardware.h) */
} nsgdp_status;

/* Where and why a call failed. offset is a byte offset into binary input, or
 * the index of the character (code point) at fault in text input; os_error
 * is the errno value of the failed system call (NSGDP_ERR_VARIABLE_IO), else
 * 0; reason is a NUL-terminated UTF-8 sentence, cut to fit (a byte it would
 * quote that is not UTF-8 is "?"). After a success status is NSGDP_OK and
 * reason is empty, except that a call that passed over what a flag let it
 * pass over says so: with NSGDP_END_OPTIONAL, a path without an end node
 * gives status NSGDP_ERR_MISSING_END, its offset and reason, though the call
 * returned NSGDP_OK (a warning). */
typedef struct nsgdp_error {
  nsgdp_status status;
  int os_error;
  size_t offset;
  char reason[256];
} nsgdp_error;

/* Flags of the to-text functions. */
#define NSGDP_DISPLAY_ONLY 0x1u /* shorter texts that leave out details */
#define NSGDP_SHORTCUTS 0x2u    /* known vendor GUIDs under their own keyword */
/* nsgdp_path_to_text only: bytes that run out after whole nodes, without an
 * end-of-path node, are the text of those nodes (and a warning in the
 * error record) instead of NSGDP_ERR_MISSING_END. */
#define NSGDP_END_OPTIONAL 0x4u

/* Flag of the from-text functions: read the text as the firmware does
 * ("12ab" gives 12; "", "/" and "," are paths of no node). Without it the
 * reading is strict: a parameter that does not read whole as its kind, and a
 * whole-path text that names no node ("", or only "/" and ","), are
 * NSGDP_ERR_STRICT_FINDING. */
#define NSGDP_LENIENT 0x1u

/* The device path in path[0 .. size), up to and including its end-of-path
 * node (bytes after it are ignored), as text in *text. */
NSGDP_API nsgdp_status nsgdp_path_to_text(const void *path, size_t size, unsigned flags,
                                          char **text, nsgdp_error *error);

/* The one node that fills node[0 .. size) as text in *text. */
NSGDP_API nsgdp_status nsgdp_node_to_text(const void *node, size_t size, unsigned flags,
                                          char **text, nsgdp_error *error);

/* The device path of a NUL-terminated text, end-of-path node included, in
 * *path (*size bytes). */
NSGDP_API nsgdp_status nsgdp_path_from_text(const char *text, unsigned flags, void **path,
                                            size_t *size, nsgdp_error *error);

/* Exactly one node, without an end node: none (""), or a "/" or ","
 * outside parentheses (which would start another node), is
 * NSGDP_ERR_NOT_ONE_NODE. */
NSGDP_API nsgdp_status nsgdp_node_from_text(const char *text, unsigned flags, void **node,
                                            size_t *size, nsgdp_error *error);

/* One device path of a load option: its bytes (end-of-path node included)
 * and, in a decoded option, its text. */
typedef struct nsgdp_path {
  const uint8_t *bytes;
  size_t size;
  const char *text; /* set by nsgdp_load_option_decode; not read by encode */
} nsgdp_path;

/* EFI_LOAD_OPTION Attributes bits, as the UEFI standard defines them. */
#define NSGDP_LOAD_OPTION_ACTIVE 0x00000001u
#define NSGDP_LOAD_OPTION_FORCE_RECONNECT 0x00000002u
#define NSGDP_LOAD_OPTION_HIDDEN 0x00000008u
#define NSGDP_LOAD_OPTION_CATEGORY 0x00001F00u /* the category field */
#define NSGDP_LOAD_OPTION_CATEGORY_BOOT 0x00000000u
#define NSGDP_LOAD_OPTION_CATEGORY_APP 0x00000100u

/* An EFI_LOAD_OPTION decoded; every pointer points into the record. */
typedef struct nsgdp_load_option {
  uint32_t attributes;
  const char *description; /* UTF-8 */
  size_t path_count;       /* one or more */
  const nsgdp_path *paths;
  const uint8_t *optional_data;
  size_t optional_data_size;
  /* Added after 1.0.0: the description's 16-bit units as stored (in host
   * byte order, lone surrogates kept), description_units[description_length]
   * being its NUL. */
  const uint16_t *description_units;
  size_t description_length;
} nsgdp_load_option;

/* Decodes the load option in data[0 .. size) into *option; release it with
 * nsgdp_load_option_free. Each path ends at its end-of-path node; one whose
 * end node's Length reaches past the list is NSGDP_ERR_LENGTH_PAST_END (in
 * a record it would take in what follows), here and when encoding. */
NSGDP_API nsgdp_status nsgdp_load_option_decode(const void *data, size_t size,
                                                nsgdp_load_option **option, nsgdp_error *error);

NSGDP_API void nsgdp_load_option_free(nsgdp_load_option *option);

/* Builds a load option from its attributes, a UTF-8 description, one or
 * more device paths (each checked, and copied up to its end-of-path node)
 * and optional data (which may be NULL when its size is 0), in *data
 * (*size bytes). */
NSGDP_API nsgdp_status nsgdp_load_option_encode(uint32_t attributes, const char *description,
                                                const nsgdp_path *paths, size_t path_count,
                                                const void *optional_data,
                                                size_t optional_data_size, void **data,
                                                size_t *size, nsgdp_error *error);

/* nsgdp_load_option_encode with the description as description_units
 * 16-bit units (no NUL among them), stored unit for unit, lone surrogates
 * included: a description read from a load option is written back exactly.
 * description may be NULL only when description_units is 0. */
NSGDP_API nsgdp_status nsgdp_load_option_encode_units(
    uint32_t attributes, const uint16_t *description, size_t description_units,
    const nsgdp_path *paths, size_t path_count, const void *optional_data,
    size_t optional_data_size, void **data, size_t *size, nsgdp_error *error);

/* Writes the variable file variable ("Name-xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx",
 * no directory part) in the efivarfs directory directory (efivarfs or a plain
 * directory), under the directory's flock (waiting up to 10 s for devpath or
 * another caller; EWOULDBLOCK and "busy" after that): on efivarfs one write(2)
 * of the 4 attribute bytes (little-endian) then size bytes of data, elsewhere
 * the same bytes in a temporary file flushed and renamed over the old one
 * (so a crash leaves the old bytes or the new), the immutable flag of an
 * existing file cleared before
 * and set back after, no symbolic link followed, anything but a regular file
 * refused. The file is then read back and compared byte for byte:
 * NSGDP_ERR_VARIABLE_READ_BACK when it differs. When the variable did not
 * exist before, a failed write or read-back removes the file again; an
 * existing variable is left as the failure left it. A system call's failure
 * is NSGDP_ERR_VARIABLE_IO, with the failure's errno value in os_error (and
 * in errno), and the file and the errno text in the reason.
 * data may be NULL only when size is 0 (on efivarfs, an empty write deletes
 * the variable, and the read-back then fails). */
NSGDP_API nsgdp_status nsgdp_efivarfs_write(const char *directory, const char *variable,
                                            uint32_t attributes, const void *data, size_t size,
                                            nsgdp_error *error);

/* The short-form device path of a file on a mounted filesystem, as firmware
 * finds it: HD(number,GPT|MBR,signature,start,size) of the filesystem's
 * partition, the file path node (the path inside the filesystem, with
 * backslashes), the end node; in *path (*size bytes). Read from
 * /proc/self/mountinfo, sysfs and the disk's partition table (libblkid,
 * checked against the table's own entry); reading a disk usually needs root.
 * A file on no partition of a disk (tmpfs, overlay, a network filesystem, a
 * loop device or disk without a partition table, RAID, device-mapper) is
 * NSGDP_ERR_NO_PARTITION_PATH with the reason. */
NSGDP_API nsgdp_status nsgdp_path_of_file(const char *file, void **path, size_t *size,
                                          nsgdp_error *error);

/* The same for partition `partition` of `disk`, a whole-disk block device or
 * a disk image file, or (partition 0) for `disk` itself being a partition
 * block device. block_size is the image's logical block size, 512 or 4096,
 * or 0 for the device's own (an image: found from where its GPT header is,
 * else 512). loader, when not NULL, is the file path node's text ("/" or
 * "\" separators; it is not looked for on the filesystem). A damaged or
 * inconsistent partition table (a bad primary GPT even with a good backup,
 * no protective MBR, overlapping partitions, a table past the end of the
 * image), a partition number past the table and anything but a disk or an
 * image are NSGDP_ERR_NO_PARTITION_PATH with the reason. */
NSGDP_API nsgdp_status nsgdp_path_of_partition(const char *disk, uint32_t partition,
                                               uint32_t block_size, const char *loader, void **path,
                                               size_t *size, nsgdp_error *error);

/* Releases a text or a buffer the library returned; NULL is ignored. */
NSGDP_API void nsgdp_free(void *pointer);

/* The library's version, which may differ from the NSGDP_VERSION_* macros
 * the caller was compiled with. */
NSGDP_API unsigned nsgdp_version_major(void);
NSGDP_API unsigned nsgdp_version_minor(void);
NSGDP_API unsigned nsgdp_version_patch(void);
NSGDP_API const char *nsgdp_version_string(void);

/* A constant sentence for a status; "unknown status" for a value not listed. */
NSGDP_API const char *nsgdp_status_text(nsgdp_status status);

#ifdef __cplusplus
}
#endif

#endif /* NSG_DEVPATH_H */
