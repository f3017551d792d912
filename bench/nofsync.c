/*
 * nofsync.c - an LD_PRELOAD shim for the codec benchmark. It turns fsync and
 * fdatasync into no-ops that only count their calls, so decompression can be
 * timed without the flush to disk after every write, the library unchanged.
 * With NOFSYNC_COUNT_FILE set, the count is written to that file at exit.
 */
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>

static atomic_ulong flushes;

int fsync(int fd) {
  (void)fd;
  atomic_fetch_add(&flushes, 1);
  return 0;
}

int fdatasync(int fd) {
  (void)fd;
  atomic_fetch_add(&flushes, 1);
  return 0;
}

__attribute__((destructor)) static void report_flushes(void) {
  const char* path = getenv("NOFSYNC_COUNT_FILE");
  if (!path) return;
  FILE* file = fopen(path, "w");
  if (!file) return;
  fprintf(file, "%lu\n", atomic_load(&flushes));
  fclose(file);
}
