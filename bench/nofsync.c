/*
 * nofsync.c - an LD_PRELOAD shim for the benchmarks. It turns fsync and
 * fdatasync into no-ops that only count their calls, so a run can be timed
 * without its flushes to disk, the library unchanged.
 *
 * With NOFSYNC_ONLY_BELOW set to a folder (its resolved path), only the
 * flushes of files below that folder become no-ops; the others reach the
 * real calls. The backup benchmark uses it to take the flush of every
 * restored file away while the flushes of the temporary package stay.
 *
 * With NOFSYNC_COUNT_FILE set, the number of no-ops is written to that file
 * at exit, and with the filter also a second line: the flushes let through.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <limits.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static atomic_ulong skipped;
static atomic_ulong passed;

static int IsBelow(const char* path, const char* folder) {
  size_t length = strlen(folder);
  while (length > 1 && folder[length - 1] == '/') --length;
  return strncmp(path, folder, length) == 0 && path[length] == '/';
}

static int IsSkipped(int fd) {
  const char* folder = getenv("NOFSYNC_ONLY_BELOW");
  if (!folder || !*folder) return 1;
  char link[64], path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t length = readlink(link, path, sizeof path - 1);
  if (length < 0) return 0;
  path[length] = '\0';
  return IsBelow(path, folder);
}

static int Forward(const char* name, int fd) {
  int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, name);
  atomic_fetch_add(&passed, 1);
  return real ? real(fd) : 0;
}

int fsync(int fd) {
  if (!IsSkipped(fd)) return Forward("fsync", fd);
  atomic_fetch_add(&skipped, 1);
  return 0;
}

int fdatasync(int fd) {
  if (!IsSkipped(fd)) return Forward("fdatasync", fd);
  atomic_fetch_add(&skipped, 1);
  return 0;
}

__attribute__((destructor)) static void report_flushes(void) {
  const char* path = getenv("NOFSYNC_COUNT_FILE");
  if (!path) return;
  FILE* file = fopen(path, "w");
  if (!file) return;
  fprintf(file, "%lu\n", atomic_load(&skipped));
  const char* folder = getenv("NOFSYNC_ONLY_BELOW");
  if (folder && *folder) fprintf(file, "%lu\n", atomic_load(&passed));
  fclose(file);
}
