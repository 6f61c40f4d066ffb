#include "runtime/random.h"

#include <algorithm>
#include <random>

namespace Runtime {

namespace {

// splitmix64: spreads nearby seeds over the whole state, so that the first
// draws of seeds 0, 1, 2 ... look unrelated.
std::uint64_t SplitMix(std::uint64_t& s) {
  std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void RandomGenerator::InitState(int seed) {
  std::uint64_t s = static_cast<std::uint32_t>(seed);
  const std::uint64_t a = SplitMix(s), b = SplitMix(s);
  state_ = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(b),
            static_cast<std::uint32_t>(b >> 32)};
  if (state_ == State{0, 0, 0, 0}) state_.w = 1;  // xorshift would stick at zero
}

std::uint32_t RandomGenerator::NextUInt() {
  std::uint32_t t = state_.x ^ (state_.x << 11);
  state_.x = state_.y;
  state_.y = state_.z;
  state_.z = state_.w;
  state_.w = state_.w ^ (state_.w >> 19) ^ t ^ (t >> 8);
  return state_.w;
}

int RandomGenerator::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Multiply-shift instead of modulo: the same cost, a smaller bias.
  const std::uint64_t offset = (static_cast<std::uint64_t>(NextUInt()) * span) >> 32;
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(offset));
}

float RandomGenerator::Range(float minInclusive, float maxInclusive) {
  const float t = value();
  // This form cannot overflow and gives the ends exactly at t = 0 and t = 1.
  const float r = minInclusive * (1.0f - t) + maxInclusive * t;
  const float lo = std::min(minInclusive, maxInclusive), hi = std::max(minInclusive, maxInclusive);
  return r < lo ? lo : (r > hi ? hi : r);
}

Vector3 RandomGenerator::InsideUnitSphere() {
  for (;;) {
    const Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

bool RandomGenerator::SetState(const State& state) {
  if (state == State{0, 0, 0, 0}) return false;
  state_ = state;
  return true;
}

RandomGenerator RandomGenerator::FromEntropy() {
  std::random_device device;
  RandomGenerator generator;
  State state{device(), device(), device(), device()};
  if (!generator.SetState(state)) generator.InitState(static_cast<int>(device()));
  return generator;
}

RandomGenerator& Random::Shared() {
  static RandomGenerator* shared = new RandomGenerator(RandomGenerator::FromEntropy());  // lives for the whole process
  return *shared;
}

}  // namespace Runtime
