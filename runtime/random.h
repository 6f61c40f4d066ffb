// A seedable generator of our own (xorshift128), so that a seed gives the
// same sequence with every standard library and on every machine.
#pragma once

#include <cstdint>

#include "runtime/math.h"

namespace Runtime {

class RandomGenerator {
 public:
  struct State {
    std::uint32_t x, y, z, w;
    bool operator==(const State&) const = default;
  };

  explicit RandomGenerator(int seed = 0) { InitState(seed); }

  // Restarts the sequence for `seed`; every seed gives a usable state.
  void InitState(int seed);
  // The next 32 raw bits.
  std::uint32_t NextUInt();
  // In [minInclusive, maxExclusive); minInclusive when max <= min.
  int Range(int minInclusive, int maxExclusive);
  // In [min, max] with both ends reachable; the arguments may come in either order.
  float Range(float minInclusive, float maxInclusive);
  // In [0, 1], both ends included.
  float value() { return UnitFromBits(NextUInt()); }
  // A point inside the unit sphere (surface included), evenly spread:
  // points of the cube around it are drawn until one falls inside.
  Vector3 InsideUnitSphere();

  // The whole state, to save and restore a sequence. An all-zero state
  // would stick at zero, so SetState refuses it (returns false).
  State state() const { return state_; }
  bool SetState(const State& state);

  // A generator seeded from the system's entropy source (all 128 bits of
  // state), never the all-zero state.
  static RandomGenerator FromEntropy();

  // How value() maps 32 raw bits onto [0, 1]: the top 23 bits over 2^23 - 1,
  // so 0 and 1 are both exact results.
  static float UnitFromBits(std::uint32_t bits) {
    return static_cast<float>(bits >> 9) / static_cast<float>((1u << 23) - 1);
  }

 private:
  State state_{};
};

// The process-wide generator behind static calls, as scripts use it. Seeded
// once per process from the system's entropy, so two devices or two boots
// draw different sequences; InitState makes it repeatable. Main thread only.
class Random {
 public:
  static void InitState(int seed) { Shared().InitState(seed); }
  static int Range(int minInclusive, int maxExclusive) { return Shared().Range(minInclusive, maxExclusive); }
  static float Range(float minInclusive, float maxInclusive) {
    return Shared().Range(minInclusive, maxInclusive);
  }
  static float value() { return Shared().value(); }
  static Vector3 insideUnitSphere() { return Shared().InsideUnitSphere(); }
  static RandomGenerator& Shared();
};

}  // namespace Runtime
