/*
 * Replaces the global operator new and delete so that a test program can make an allocation throw
 * std::bad_alloc on demand. It can fail the n-th allocation of a countdown, or every allocation
 * made outside one spared thread. Both switches are atomics that each call to operator new reads.
 * The array form forwards to the single form, and every delete releases with free.
 */
#include "failing_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gFailAt{-1};
std::atomic<bool> gOtherThreads{false};
std::thread::id gSpared;
}  // namespace

namespace nastro::test {

bool FailAllocationAt(long n) {
  // The old value is -1 both when no failure was planned and when the planned one already
  // happened, because the failing call stores -1. Any value of 0 or more means the planned
  // allocation was never reached.
  return gFailAt.exchange(n) == -1;
}

void FailOtherThreads(bool armed, std::thread::id spared) {
  gSpared = spared;
  gOtherThreads = armed;
}

}  // namespace nastro::test

void* operator new(std::size_t size) {
  if (gOtherThreads.load(std::memory_order_relaxed) && std::this_thread::get_id() != gSpared)
    throw std::bad_alloc();
  for (long n = gFailAt.load(std::memory_order_relaxed); n >= 0;)
    if (gFailAt.compare_exchange_weak(n, n - 1)) {
      if (n == 0) throw std::bad_alloc();
      break;
    }
  // A zero-byte request asks malloc for one byte, so that a successful call still returns a usable
  // non-null pointer.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return ::operator new(size);
}
// The replaced operator new allocates with malloc, so free is the matching release.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
