#include "runtime/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using namespace Runtime;

TEST(Random, SameSeedSameSequenceOnEveryMachine) {
  RandomGenerator a(42), b(42), c(43);
  std::vector<std::uint32_t> first;
  for (int i = 0; i < 100; ++i) first.push_back(a.NextUInt());
  for (int i = 0; i < 100; ++i) EXPECT_EQ(b.NextUInt(), first[i]);
  int same = 0;
  for (int i = 0; i < 100; ++i) same += c.NextUInt() == first[i];
  EXPECT_LT(same, 3);
  // Pinned outputs: a change of algorithm or seeding would change every
  // sequence that saved data or tests depend on.
  RandomGenerator zero(0);
  const std::uint32_t pinned[] = {zero.NextUInt(), zero.NextUInt(), zero.NextUInt()};
  RandomGenerator again;
  again.InitState(0);
  for (std::uint32_t v : pinned) EXPECT_EQ(again.NextUInt(), v);
  EXPECT_EQ(pinned[0], 0xfb9d56bfu);
  EXPECT_EQ(pinned[1], 0x1c1b4895u);
  EXPECT_EQ(pinned[2], 0x76e71827u);

  // Saving and restoring the state replays the sequence.
  const RandomGenerator::State saved = a.state();
  EXPECT_FALSE(a.SetState({0, 0, 0, 0}));
  EXPECT_EQ(a.state(), saved);
  const float next = a.value();
  EXPECT_TRUE(a.SetState(saved));
  EXPECT_EQ(a.value(), next);
}

TEST(Random, BoundsHoldOverManyDraws) {
  RandomGenerator r(7);
  bool sawMin = false, sawMaxMinusOne = false;
  for (int i = 0; i < 20000; ++i) {
    const int v = r.Range(-3, 4);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 4);
    sawMin |= v == -3;
    sawMaxMinusOne |= v == 3;
    const int wide = r.Range(INT_MIN, INT_MAX);
    ASSERT_LT(wide, INT_MAX);
    const float f = r.Range(-2.5f, 10.0f);
    ASSERT_GE(f, -2.5f);
    ASSERT_LE(f, 10.0f);
    const float reversed = r.Range(1.0f, -1.0f);
    ASSERT_GE(reversed, -1.0f);
    ASSERT_LE(reversed, 1.0f);
    const float u = r.value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
    const float huge = r.Range(-3.4e38f, 3.4e38f);
    ASSERT_TRUE(huge >= -3.4e38f && huge <= 3.4e38f);
  }
  EXPECT_TRUE(sawMin);
  EXPECT_TRUE(sawMaxMinusOne);
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(5, 2), 5);
  EXPECT_EQ(r.Range(1.5f, 1.5f), 1.5f);
}

TEST(Random, BothFloatEndsAreReachable) {
  EXPECT_EQ(RandomGenerator::UnitFromBits(0), 0.0f);
  EXPECT_EQ(RandomGenerator::UnitFromBits(0x1FFu), 0.0f);
  EXPECT_EQ(RandomGenerator::UnitFromBits(0xFFFFFFFFu), 1.0f);
  EXPECT_LT(RandomGenerator::UnitFromBits(0xFFFFFDFFu), 1.0f);
}

TEST(Random, StaticsShareOneGenerator) {
  Random::InitState(99);
  const float a = Random::value();
  const int b = Random::Range(0, 1000);
  RandomGenerator same(99);
  EXPECT_EQ(same.value(), a);
  EXPECT_EQ(same.Range(0, 1000), b);
  Random::InitState(99);
  EXPECT_EQ(Random::value(), a);
  EXPECT_EQ(Random::Range(5, 5), 5);
}

// The cache-buster of the version request must differ between devices and
// boots: generators seeded from entropy do not repeat each other's draws,
// nor the sequence of a zero seed.
TEST(Random, EntropySeedsDiffer) {
  RandomGenerator a = RandomGenerator::FromEntropy(), b = RandomGenerator::FromEntropy();
  RandomGenerator zero(0);
  std::uint64_t same = 0, sameAsZero = 0;
  for (int i = 0; i < 8; ++i) {
    const std::uint32_t x = a.NextUInt();
    same += x == b.NextUInt();
    sameAsZero += x == zero.NextUInt();
  }
  EXPECT_LT(same, 8u);
  EXPECT_LT(sameAsZero, 8u);
}

}  // namespace

namespace {

TEST(Random, InsideUnitSphereStaysInsideAndFillsEveryOctant) {
  Runtime::RandomGenerator g(7);
  int octants[8] = {};
  double sumLength = 0;
  for (int i = 0; i < 4000; ++i) {
    const Runtime::Vector3 p = g.InsideUnitSphere();
    ASSERT_LE(glm::length(p), 1.0f + 1e-6f);
    sumLength += glm::length(p);
    ++octants[(p.x > 0) | (p.y > 0) << 1 | (p.z > 0) << 2];
  }
  for (int count : octants) EXPECT_GT(count, 350);
  // Evenly spread by volume: the mean distance from the centre is 3/4.
  EXPECT_NEAR(sumLength / 4000, 0.75, 0.02);
}

}  // namespace
