/*
 * backup_driver.c - the smallest caller of the two package exports, for the
 * backup benchmark. It links libvorpa.so and goes through the public header
 * only, as a host program would:
 *   backup_driver backup FOLDER TARGET    CompressTarBZip(FOLDER, TARGET, 1)
 *   backup_driver restore ARCHIVE FOLDER  UncompressTarBZip(ARCHIVE, FOLDER)
 * Arguments are UTF-8; the exit status is the export's result code.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vorpa.h"

/* UTF-8 to zero-terminated UTF-16, decoded here so that no locale setting
 * decides what a path means. Returns null for malformed input. */
static VORPA_WCHAR* Utf16FromUtf8(const char* text) {
  const unsigned char* in = (const unsigned char*)text;
  size_t length = strlen(text);
  /* Every byte gives at most one unit; a surrogate pair needs four bytes. */
  VORPA_WCHAR* out = malloc((length + 1) * sizeof *out);
  if (!out) return NULL;
  size_t n = 0;
  while (*in) {
    unsigned long code;
    int more;
    if (*in < 0x80)
      code = *in, more = 0;
    else if ((*in & 0xE0) == 0xC0)
      code = *in & 0x1F, more = 1;
    else if ((*in & 0xF0) == 0xE0)
      code = *in & 0x0F, more = 2;
    else if ((*in & 0xF8) == 0xF0)
      code = *in & 0x07, more = 3;
    else
      goto malformed;
    ++in;
    for (int i = 0; i < more; ++i, ++in) {
      if ((*in & 0xC0) != 0x80) goto malformed;
      code = (code << 6) | (*in & 0x3F);
    }
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) goto malformed;
    if (code >= 0x10000) {
      code -= 0x10000;
      out[n++] = (VORPA_WCHAR)(0xD800 + (code >> 10));
      out[n++] = (VORPA_WCHAR)(0xDC00 + (code & 0x3FF));
    } else {
      out[n++] = (VORPA_WCHAR)code;
    }
  }
  out[n] = 0;
  return out;
malformed:
  free(out);
  return NULL;
}

int main(int argc, char** argv) {
  if (argc != 4 || (strcmp(argv[1], "backup") != 0 && strcmp(argv[1], "restore") != 0)) {
    fprintf(stderr, "usage: %s backup FOLDER TARGET | restore ARCHIVE FOLDER\n", argv[0]);
    return 64;
  }
  VORPA_WCHAR* first = Utf16FromUtf8(argv[2]);
  VORPA_WCHAR* second = Utf16FromUtf8(argv[3]);
  int32_t result = 64;
  if (!first || !second) {
    fprintf(stderr, "%s: arguments must be UTF-8\n", argv[0]);
  } else {
    result =
        argv[1][0] == 'b' ? CompressTarBZip(first, second, 1) : UncompressTarBZip(first, second);
    if (result != VORPA_OK)
      fprintf(stderr, "%s %s: result code %d\n", argv[0], argv[1], (int)result);
  }
  free(first);
  free(second);
  return (int)result;
}
