/*
 * A Windows program that uses Vorpa.dll as any other would: LoadLibraryW,
 * each export found by ordinal and by name (both must be the same function),
 * then a compress / uncompress / backup / restore round trip on a real
 * folder, every restored file compared byte for byte.
 * Usage: dll_host PATH-OF-Vorpa.dll WORK-FOLDER   (exit status 0: all good)
 */
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

/* These types must match the exports in calling convention and parameters, since GetProcAddress
   gives an untyped pointer and the casts below hide a mismatch. In a 32-bit process a __stdcall
   function removes its own arguments, so a wrong count would upset the stack. */
typedef int32_t(__stdcall* FileFunction)(const wchar_t*);
typedef int32_t(__stdcall* PackFunction)(const wchar_t*, const wchar_t*, uint32_t);
typedef int32_t(__stdcall* UnpackFunction)(const wchar_t*, const wchar_t*);

/* Counts failed checks; it decides the exit status at the end and stops the program early if an
   export is missing. */
static int g_failures = 0;

/* Reports and goes on, so one run shows all failures of the round trip. Code that cannot go on
   after a failure has to test for that itself. */
static void Check(int ok, const char* what) {
  printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  if (!ok) ++g_failures;
}

static FARPROC Export(HMODULE module, int ordinal, const char* name) {
  /* MAKEINTRESOURCEA passes the ordinal in the place of the name pointer. The test for NULL below
     matters because two failed lookups would also be equal. */
  FARPROC byOrdinal = GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
  FARPROC byName = GetProcAddress(module, name);
  char what[96];
  snprintf(what, sizeof what, "%s at ordinal %d, the same by name", name, ordinal);
  Check(byOrdinal != NULL && byOrdinal == byName, what);
  return byOrdinal;
}

static int WriteFileBytes(const wchar_t* path, const char* bytes, DWORD size) {
  HANDLE file =
      CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  DWORD written = 0;
  int ok;
  if (file == INVALID_HANDLE_VALUE) return 0;
  /* A short write counts as a failure too, not only an error from WriteFile. */
  ok = WriteFile(file, bytes, size, &written, NULL) && written == size;
  CloseHandle(file);
  return ok;
}

/* The whole file in a malloc'd buffer; NULL when it cannot be read. */
static char* ReadFileBytes(const wchar_t* path, DWORD* size) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  char* bytes;
  DWORD read = 0;
  if (file == INVALID_HANDLE_VALUE) return NULL;
  *size = GetFileSize(file, NULL);
  /* The extra byte keeps the request above zero, so an empty file gives a real buffer and NULL
     keeps meaning failure. The caller frees the buffer. */
  bytes = malloc(*size + 1);
  if (bytes && !(ReadFile(file, bytes, *size, &read, NULL) && read == *size)) {
    free(bytes);
    bytes = NULL;
  }
  CloseHandle(file);
  return bytes;
}

static int SameContents(const wchar_t* a, const wchar_t* b) {
  DWORD sizeA = 0, sizeB = 0;
  char* bytesA = ReadFileBytes(a, &sizeA);
  char* bytesB = ReadFileBytes(b, &sizeB);
  /* The pointers and sizes are tested before memcmp touches the buffers. Two empty files are
     equal, but a missing one is not, which is how sub\leer.txt is really checked. free accepts the
     NULL of a failed read. */
  int same = bytesA && bytesB && sizeA == sizeB && memcmp(bytesA, bytesB, sizeA) == 0;
  free(bytesA);
  free(bytesB);
  return same;
}

/* `out` must have room for MAX_PATH characters. */
static void Join(wchar_t* out, const wchar_t* folder, const wchar_t* name) {
  swprintf(out, MAX_PATH, L"%ls\\%ls", folder, name);
}

/* Sample contents that compress as text does, with every byte value too. */
static char* Sample(DWORD size) {
  char* bytes = malloc(size);
  DWORD i;
  /* A fixed seed gives the same bytes on each run. Every third byte is the top byte of the state,
     the others are letters picked from the 19 characters of the text. */
  unsigned state = 7;
  for (i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    bytes[i] = (i % 3 == 0) ? (char)(state >> 24) : "Vorpa packt Ordner "[(state >> 16) % 19];
  }
  return bytes;
}

int wmain(int argc, wchar_t** argv) {
  static const wchar_t* const kFiles[] = {L"eins.txt", L"Gr\u00FC\u00DFe.dat", L"sub\\tief.bin",
                                          L"sub\\leer.txt"};
  /* Runs parallel to kFiles: the same index gives name and size, so both lists must grow together. */
  static const DWORD kSizes[] = {100000, 3000, 250000, 0};
  wchar_t source[MAX_PATH], restored[MAX_PATH], target[MAX_PATH], path[MAX_PATH], other[MAX_PATH],
      archive[MAX_PATH];
  HMODULE module;
  FileFunction compressFile, uncompressFile;
  PackFunction compressTarBZip;
  UnpackFunction uncompressTarBZip;
  size_t i;

  if (argc != 3) {
    fwprintf(stderr, L"usage: dll_host Vorpa.dll WORK-FOLDER\n");
    return 2;
  }
  module = LoadLibraryW(argv[1]);
  if (!module) {
    printf("FAILED: LoadLibraryW, error %lu\n", GetLastError());
    return 1;
  }
  compressFile = (FileFunction)Export(module, 2, "CompressFile");
  uncompressFile = (FileFunction)Export(module, 3, "UncompressFile");
  compressTarBZip = (PackFunction)Export(module, 4, "CompressTarBZip");
  uncompressTarBZip = (UnpackFunction)Export(module, 5, "UncompressTarBZip");
  /* Must come before the first call through these pointers, as one of them may be NULL. */
  if (g_failures) return 1;

  Join(source, argv[2], L"quelle");
  Join(restored, argv[2], L"ziel");
  Join(target, argv[2], L"sicherung");
  /* The results are not checked, so folders that already exist are accepted. CreateDirectoryW
     makes one level only: the parent of the work folder must exist, and each folder here comes
     before what lies in it. */
  CreateDirectoryW(argv[2], NULL);
  CreateDirectoryW(source, NULL);
  CreateDirectoryW(restored, NULL);
  Join(path, source, L"sub");
  CreateDirectoryW(path, NULL);
  for (i = 0; i < sizeof kFiles / sizeof kFiles[0]; ++i) {
    char* bytes = Sample(kSizes[i]);
    Join(path, source, kFiles[i]);
    Check(WriteFileBytes(path, bytes, kSizes[i]), "sample file written");
    free(bytes);
  }

  /* One file there and back: x.txt -> x.txt.bz2 -> a copy named x.txt. */
  Join(path, source, L"eins.txt.bz2");
  Check(compressFile(L"") == 1, "CompressFile of an empty path gives 1");
  {
    wchar_t original[MAX_PATH], copy[MAX_PATH];
    Join(original, source, kFiles[0]);
    Check(compressFile(original) == 0, "CompressFile gives 0");
    Join(copy, argv[2], L"kopie.txt.bz2");
    /* Moving the file out of the source folder keeps it out of the backup below, and lets the
       unpacked copy land beside the original instead of on it. MoveFileW does not replace a file,
       so a kopie.txt.bz2 left in the work folder fails this check. */
    Check(MoveFileW(path, copy), "the .bz2 file exists");
    Check(uncompressFile(copy) == 0, "UncompressFile gives 0");
    Join(copy, argv[2], L"kopie.txt");
    Check(SameContents(original, copy), "the uncompressed file equals the original");
  }

  /* The folder there and back. */
  Check(compressTarBZip(source, target, 1) == 0, "CompressTarBZip gives 0");
  /* The export takes the target without an ending; the archive is looked for at that name plus
     .pak.bz2. */
  swprintf(archive, MAX_PATH, L"%ls.pak.bz2", target);
  swprintf(other, MAX_PATH, L"%ls.pak", target);
  Check(GetFileAttributesW(archive) != INVALID_FILE_ATTRIBUTES, "the .pak.bz2 file exists");
  Check(GetFileAttributesW(other) == INVALID_FILE_ATTRIBUTES, "the .pak file was deleted");
  Check(uncompressTarBZip(archive, restored) == 0, "UncompressTarBZip gives 0");
  for (i = 0; i < sizeof kFiles / sizeof kFiles[0]; ++i) {
    char what[64];
    Join(path, source, kFiles[i]);
    /* `other` held the .pak path until here and is now reused for the restored file. */
    Join(other, restored, kFiles[i]);
    snprintf(what, sizeof what, "file %u restored byte for byte", (unsigned)i + 1);
    Check(SameContents(path, other), what);
  }
  Check(FreeLibrary(module) != 0, "FreeLibrary");
  printf("%d failure(s)\n", g_failures);
  return g_failures == 0 ? 0 : 1;
}
