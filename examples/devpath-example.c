// SPDX-License-Identifier: MIT
/* Example user of libnsgdevpath: prints the text of a device path given as
 * hex, parses that text back and prints the bytes as hex again.
 *
 *   devpath-example 02010C00D041030A0000000001010600021F7FFF0400
 *
 * Build against the installed library with pkg-config:
 *   cc devpath-example.c $(pkg-config --cflags --libs nsgdevpath)
 * or with CMake: see CMakeLists.txt beside this file. */
#include <nsg/devpath.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv) {
  unsigned char bytes[4096];
  size_t size = 0, back_size = 0, i;
  const char *hex;
  char *text = NULL;
  void *back = NULL;
  nsgdp_error error;
  int status = 0;

  if (argc != 2) {
    fprintf(stderr, "usage: devpath-example HEX\n");
    return 2;
  }
  for (hex = argv[1]; hex[0] != '\0' && hex[1] != '\0' && size < sizeof(bytes); hex += 2) {
    unsigned byte;
    if (sscanf(hex, "%2x", &byte) != 1) {
      fprintf(stderr, "devpath-example: not hex: %s\n", hex);
      return 1;
    }
    bytes[size++] = (unsigned char)byte;
  }

  printf("libnsgdevpath %s\n", nsgdp_version_string());
  if (nsgdp_path_to_text(bytes, size, 0, &text, &error) != NSGDP_OK) {
    fprintf(stderr, "devpath-example: %s (%s)\n", error.reason, nsgdp_status_text(error.status));
    return 1;
  }
  printf("text: %s\n", text);

  if (nsgdp_path_from_text(text, NSGDP_LENIENT, &back, &back_size, &error) != NSGDP_OK) {
    fprintf(stderr, "devpath-example: %s (%s)\n", error.reason, nsgdp_status_text(error.status));
    nsgdp_free(text);
    return 1;
  }
  printf("back: ");
  for (i = 0; i < back_size; ++i)
    printf("%02X", ((const unsigned char *)back)[i]);
  printf("\n");
  if (back_size > size || memcmp(back, bytes, back_size) != 0) {
    fprintf(stderr, "devpath-example: the text does not read back to the same bytes\n");
    status = 1;
  }
  nsgdp_free(back);
  nsgdp_free(text);
  return status;
}
