// A global operator new that counts every heap allocation, for benchmarks
// that check steady-state work allocates nothing. Link counting_allocator.cpp
// into the benchmark to use it.
#pragma once

namespace Bench {
// Allocations made through operator new since the process started.
long Allocations();

// Runs `step` `warmUp` times, then `steps` times more, and answers the
// allocations of the later steps.
template <class Step>
long SteadyAllocations(int warmUp, int steps, Step&& step) {
  for (int i = 0; i < warmUp; ++i) step();
  const long before = Allocations();
  for (int i = 0; i < steps; ++i) step();
  return Allocations() - before;
}
}  // namespace Bench
