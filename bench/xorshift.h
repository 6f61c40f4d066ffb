// The benchmarks' random numbers: a 32-bit xorshift, the same sequence on
// every machine and run.
#pragma once

#include <cstdint>

namespace Bench {

inline std::uint32_t Next(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

}  // namespace Bench
