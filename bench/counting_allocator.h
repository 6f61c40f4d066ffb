// A global operator new that counts every heap allocation, for benchmarks
// that check steady-state work allocates nothing. Link counting_allocator.cpp
// into the benchmark to use it.
#pragma once

namespace Bench {
// Allocations made through operator new since the process started.
long Allocations();
}  // namespace Bench
