/*
 * Replaces the program's global operator new and delete with malloc and free, and notes the
 * largest single request while a probe is armed. The record and the armed flag are shared by the
 * whole process, so probes must not overlap: a second one resets the record, and the first to end
 * disarms both.
 */
#include "allocation_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_bArmed{false};
std::atomic<std::size_t> g_nLargest{0};

void* Allocate(std::size_t size) {
  if (g_bArmed.load(std::memory_order_relaxed)) {
    std::size_t largest = g_nLargest.load(std::memory_order_relaxed);
    // A failed exchange reloads largest, so the loop ends once a request at least as big is
    // recorded.
    while (size > largest && !g_nLargest.compare_exchange_weak(largest, size)) {
    }
  }
  // malloc(0) may return null, which would look like a failure here, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace vorpa::test {

CAllocationProbe::CAllocationProbe() {
  g_nLargest = 0;
  g_bArmed = true;
}

CAllocationProbe::~CAllocationProbe() { g_bArmed = false; }

std::size_t CAllocationProbe::LargestRequest() const { return g_nLargest; }

}  // namespace vorpa::test
