/*
 * consumer.c - a plain C11 program that uses the library only through
 * <vorpa.h>, as an outside project would. It proves the header compiles as C
 * and that all four entry points link and answer.
 *
 * Usage: consumer SOURCE WORK
 * Copies SOURCE to WORK, compresses WORK into WORK.bz2, deletes WORK, restores
 * it from WORK.bz2 and compares it with SOURCE. WORK.bz2 is left for the
 * caller to check with an independent tool. Exit 0 when everything held.
 */
#include <vorpa.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kMaxPath = 4096 };

static int fail(const char* what) {
  fprintf(stderr, "consumer: %s\n", what);
  return 1;
}

/* UTF-8 to zero-terminated UTF-16; 0 when it does not fit or is malformed. */
static int to_utf16(const char* text, VORPA_WCHAR* out, size_t capacity) {
  const unsigned char* p = (const unsigned char*)text;
  size_t n = 0;
  while (*p) {
    unsigned long code;
    int extra;
    if (*p < 0x80) {
      code = *p;
      extra = 0;
    } else if ((*p & 0xE0) == 0xC0) {
      code = *p & 0x1F;
      extra = 1;
    } else if ((*p & 0xF0) == 0xE0) {
      code = *p & 0x0F;
      extra = 2;
    } else if ((*p & 0xF8) == 0xF0) {
      code = *p & 0x07;
      extra = 3;
    } else
      return 0;
    ++p;
    for (; extra > 0; --extra, ++p) {
      if ((*p & 0xC0) != 0x80) return 0;
      code = (code << 6) | (*p & 0x3F);
    }
    if (code >= 0x10000) {
      if (n + 2 >= capacity) return 0;
      code -= 0x10000;
      out[n++] = (VORPA_WCHAR)(0xD800 + (code >> 10));
      out[n++] = (VORPA_WCHAR)(0xDC00 + (code & 0x3FF));
    } else {
      if (n + 1 >= capacity) return 0;
      out[n++] = (VORPA_WCHAR)code;
    }
  }
  out[n] = 0;
  return 1;
}

/* The whole file in a malloc'd buffer; NULL when it cannot be read. */
static unsigned char* read_all(const char* path, long* size) {
  FILE* file = fopen(path, "rb");
  if (!file) return NULL;
  unsigned char* data = NULL;
  if (fseek(file, 0, SEEK_END) == 0 && (*size = ftell(file)) >= 0 &&
      fseek(file, 0, SEEK_SET) == 0) {
    data = malloc((size_t)*size + 1);
    if (data && fread(data, 1, (size_t)*size, file) != (size_t)*size) {
      free(data);
      data = NULL;
    }
  }
  fclose(file);
  return data;
}

static int write_all(const char* path, const unsigned char* data, long size) {
  FILE* file = fopen(path, "wb");
  if (!file) return 0;
  const int written = fwrite(data, 1, (size_t)size, file) == (size_t)size;
  return fclose(file) == 0 && written;
}

static int check_blank_arguments(void) {
  static const VORPA_WCHAR blank[] = {' ', '\t', ' ', 0};
  static const VORPA_WCHAR target[] = {'x', 0};
  if (CompressFile(blank) != VORPA_EMPTY_PATH) return fail("CompressFile(blank) is not 1");
  if (UncompressFile(NULL) != VORPA_EMPTY_PATH) return fail("UncompressFile(NULL) is not 1");
  if (CompressTarBZip(blank, target, 1) != VORPA_EMPTY_PATH)
    return fail("CompressTarBZip(blank folder) is not 1");
  if (UncompressTarBZip(blank, target) != VORPA_EMPTY_PATH)
    return fail("UncompressTarBZip(blank archive) is not 1");
  return 0;
}

static int round_trip(const char* source, const char* work) {
  char packed[kMaxPath];
  VORPA_WCHAR wide_work[kMaxPath];
  VORPA_WCHAR wide_packed[kMaxPath];
  if (snprintf(packed, sizeof packed, "%s.bz2", work) >= (int)sizeof packed)
    return fail("path too long");
  if (!to_utf16(work, wide_work, kMaxPath) || !to_utf16(packed, wide_packed, kMaxPath))
    return fail("path is not UTF-8 or too long");

  long size = 0;
  unsigned char* original = read_all(source, &size);
  if (!original) return fail("cannot read the source");
  int status = 1;
  long restored_size = 0;
  unsigned char* restored = NULL;
  if (!write_all(work, original, size))
    fail("cannot write the work copy");
  else if (CompressFile(wide_work) != VORPA_OK)
    fail("CompressFile did not return 0");
  else if (remove(work) != 0)
    fail("cannot delete the work copy");
  else if (UncompressFile(wide_packed) != VORPA_OK)
    fail("UncompressFile did not return 0");
  else if (!(restored = read_all(work, &restored_size)))
    fail("no restored file");
  else if (restored_size != size || memcmp(restored, original, (size_t)size) != 0)
    fail("the restored file differs from the source");
  else
    status = 0;
  free(restored);
  free(original);
  return status;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: consumer SOURCE WORK\n");
    return 2;
  }
  if (check_blank_arguments() != 0) return 1;
  return round_trip(argv[1], argv[2]);
}
