#include "core/collection_extensions.h"

namespace Vantor {

namespace {
std::mt19937& Generator() {
  static std::mt19937 generator(std::random_device{}());
  return generator;
}
}  // namespace

int RandomRange(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(Generator());
}

void SetRandomSeed(unsigned seed) {
  Generator().seed(seed);
}

}  // namespace Vantor
