// libbz2's large arrays, kept by one worker from block to block: the
// bzalloc/bzfree pair hands a freed array back to the next request of the
// same size instead of returning it to the system.
#pragma once

#include <bzlib.h>

#include <cstddef>
#include <vector>

namespace vorpa::engine {

class CArrayCache {
 public:
  CArrayCache() = default;
  ~CArrayCache();
  CArrayCache(const CArrayCache&) = delete;
  CArrayCache& operator=(const CArrayCache&) = delete;

  // Points the stream's allocator at this cache (before the Init call).
  void Attach(bz_stream& stream);

 private:
  static void* Allocate(void* opaque, int count, int size);
  static void Free(void* opaque, void* address);

  struct Array {
    void* address;
    std::size_t size;
    bool bInUse;
  };
  std::vector<Array> m_arrays;
};

}  // namespace vorpa::engine
