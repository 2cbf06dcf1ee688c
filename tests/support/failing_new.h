// Memory running out on demand: a test program that links failing_new.cpp has its operator new
// replaced by one that can be made to throw std::bad_alloc.
#pragma once

#include <thread>

namespace nastro::test {

// The n-th allocation from now (counted from 0) throws; -1 makes none throw. Returns whether
// the failure planned before was reached.
bool FailAllocationAt(long n);

// While armed, every allocation on a thread other than `spared` throws.
void FailOtherThreads(bool armed, std::thread::id spared = std::this_thread::get_id());

}  // namespace nastro::test
