/*
 * vorpa.h - the public C interface of the Vorpa library.
 *
 * Conventions:
 *  1. Paths are zero-terminated UTF-16 strings (VORPA_WCHAR: wchar_t on
 *     Windows, char16_t elsewhere). A null pointer counts as an empty string.
 *  2. Every call does all its work on the calling thread before it returns
 *     and returns a result code: 0 for success, 1 to 5 for the step that
 *     failed (see the VORPA_* constants below).
 *  3. No exception, signal or other failure crosses this boundary.
 *  4. One call at a time per process; do not call the library from a window
 *     handler that runs while another call is in progress.
 */
#ifndef VORPA_H
#define VORPA_H

#include <stdint.h>

#if defined(_WIN32)
#include <wchar.h>
typedef wchar_t VORPA_WCHAR;
#define VORPA_CALL __stdcall
#if defined(VORPA_BUILDING_LIBRARY)
#define VORPA_API __declspec(dllexport)
#elif defined(VORPA_STATIC) /* the functions linked in, not from Vorpa.dll */
#define VORPA_API
#else
#define VORPA_API __declspec(dllimport)
#endif
#else
#if defined(__cplusplus)
typedef char16_t VORPA_WCHAR;
#else
#include <uchar.h>
typedef char16_t VORPA_WCHAR;
#endif
#define VORPA_CALL
#if defined(VORPA_BUILDING_LIBRARY)
#define VORPA_API __attribute__((visibility("default")))
#else
#define VORPA_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. What a failing step means depends on the call:
 *                      Compress/UncompressFile  CompressTarBZip        UncompressTarBZip
 *  VORPA_OK         0  success                  success                success
 *  VORPA_EMPTY_PATH 1  path empty/blank         folder empty/blank     archive path empty/blank
 *  VORPA_STEP_2     2  the codec failed         the folder walk failed decompression failed
 *  VORPA_STEP_3     3  -                        writing the package    reading the package
 *  VORPA_STEP_4     4  -                        compression failed     an entry was not extracted
 *  VORPA_STEP_5     5  -                        deleting the .pak      -
 */
enum {
  VORPA_OK = 0,
  VORPA_EMPTY_PATH = 1,
  VORPA_STEP_2 = 2,
  VORPA_STEP_3 = 3,
  VORPA_STEP_4 = 4,
  VORPA_STEP_5 = 5
};

/* Compresses `path` into `path` + ".bz2" (one bzip2 stream, block size 9).
 * The source remains. */
VORPA_API int32_t VORPA_CALL CompressFile(const VORPA_WCHAR* path);

/* Decompresses `path` into `path` less its last four characters. */
VORPA_API int32_t VORPA_CALL UncompressFile(const VORPA_WCHAR* path);

/* Packs every file of `folder` (with its sub-folders when the lowest byte of
 * `recurse` is non-zero) into `target` + ".pak", compresses that into
 * `target` + ".pak.bz2" and deletes the ".pak" file. */
VORPA_API int32_t VORPA_CALL CompressTarBZip(const VORPA_WCHAR* folder, const VORPA_WCHAR* target,
                                             uint32_t recurse);

/* Restores the files of the compressed package `archive` below `folder`. */
VORPA_API int32_t VORPA_CALL UncompressTarBZip(const VORPA_WCHAR* archive,
                                               const VORPA_WCHAR* folder);

#ifdef __cplusplus
}
#endif

#endif /* VORPA_H */
