/*
 * Gives libbz2 an allocator whose arrays outlive the stream: Attach stores the cache in the
 * stream's opaque field, the static callbacks find the list through it, and Free only marks a
 * listed array idle for a later request of the same byte count.
 */
#include "engine/bz2_arrays.h"

#include <cstdlib>

namespace vorpa::engine {
namespace {
constexpr std::size_t kKeptArrays = 8;
}

CArrayCache::~CArrayCache() {
  // Arrays still in use go too, so a stream must be ended before its cache.
  for (const Array& array : m_arrays) std::free(array.address);
}

void CArrayCache::Attach(bz_stream& stream) {
  stream.bzalloc = &CArrayCache::Allocate;
  stream.bzfree = &CArrayCache::Free;
  stream.opaque = this;
}

void* CArrayCache::Allocate(void* opaque, int count, int size) {
  auto* cache = static_cast<CArrayCache*>(opaque);
  if (count < 0 || size < 0) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(count) * static_cast<std::size_t>(size);
  for (Array& array : cache->m_arrays) {
    if (!array.bInUse && array.size == bytes) {
      array.bInUse = true;
      return array.address;
    }
  }
  // malloc(0) may return null, which would read as out of memory.
  void* address = std::malloc(bytes == 0 ? 1 : bytes);
  if (!address) return nullptr;
  if (cache->m_arrays.size() < kKeptArrays) {
    try {
      cache->m_arrays.push_back({address, bytes, true});
    } catch (...) {
      // No exception may pass through libbz2's C frames, so it becomes a null result.
      std::free(address);
      return nullptr;
    }
  } else {
    // Not kept: a fresh array that the Free below returns to the system.
    for (auto it = cache->m_arrays.begin(); it != cache->m_arrays.end(); ++it) {
      if (!it->bInUse) {
        std::free(it->address);
        *it = {address, bytes, true};
        return address;
      }
    }
    std::free(address);
    return nullptr;
  }
  return address;
}

void CArrayCache::Free(void* opaque, void* address) {
  auto* cache = static_cast<CArrayCache*>(opaque);
  for (Array& array : cache->m_arrays) {
    if (array.address == address) {
      array.bInUse = false;
      return;
    }
  }
  std::free(address);
}

}  // namespace vorpa::engine
