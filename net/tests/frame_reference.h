// A plain reference splitter and frame builder for the tests and the fuzzer.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace NetTest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Frame(const Bytes& payload) {
  Bytes f(4 + payload.size());
  const auto n = static_cast<std::uint32_t>(payload.size());
  for (int i = 0; i < 4; ++i) f[i] = static_cast<std::uint8_t>(n >> (8 * i));
  std::copy(payload.begin(), payload.end(), f.begin() + 4);
  return f;
}

// Every whole frame of `stream`, in order; a trailing partial frame is left out.
inline std::vector<Bytes> ReferenceSplit(const Bytes& stream, std::size_t* consumed = nullptr) {
  std::vector<Bytes> out;
  std::size_t at = 0;
  while (stream.size() - at >= 4) {
    std::uint64_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<std::uint64_t>(stream[at + i]) << (8 * i);
    if (stream.size() - at - 4 < n) break;
    out.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at + 4),
                     stream.begin() + static_cast<std::ptrdiff_t>(at + 4 + n));
    at += 4 + n;
  }
  if (consumed) *consumed = at;
  return out;
}

// Ascending cut points ending at `size`: chunks of 1 byte to a few KiB.
inline std::vector<std::size_t> RandomCuts(std::size_t size, std::mt19937& rng) {
  std::vector<std::size_t> cuts;
  std::size_t at = 0;
  while (at < size) {
    const int kind = std::uniform_int_distribution<int>(0, 3)(rng);
    const std::size_t step = kind == 0 ? 1 : std::uniform_int_distribution<std::size_t>(1, kind == 3 ? 70000 : 4096)(rng);
    at = std::min(size, at + step);
    cuts.push_back(at);
  }
  return cuts;
}

}  // namespace NetTest
