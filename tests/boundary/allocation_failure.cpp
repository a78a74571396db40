/*
 * Counts the program's allocations down to a chosen one that throws, while a wrapper arms the
 * counter around a call and reports whether zero was reached.
 */
#include "tests/boundary/allocation_failure.h"

#include <cstdlib>
#include <new>

namespace {

long allocation_countdown = 0;  // armed while positive
bool allocation_failed = false;

}  // namespace

void* operator new(std::size_t size) {
  // Armed with 3, the counter goes 2, 1, 0 and the third allocation throws. Zero also disarms it,
  // so later allocations go to malloc again.
  if (allocation_countdown > 0 && --allocation_countdown == 0) {
    allocation_failed = true;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would pass for exhausted memory.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace kavrelin::testing {

bool WithFailingAllocation(long failing, const std::function<void()>& call) {
  allocation_failed = false;
  allocation_countdown = failing;
  call();
  allocation_countdown = 0;
  return allocation_failed;
}

}  // namespace kavrelin::testing
