// clang-format off
// OS headers, one written with spaces around the hash.
#include <unistd.h>
  #  include <pthread.h>
#include <cstdint>
