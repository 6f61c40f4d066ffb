/*
 * Exercises a gradient whose colour keys and alpha keys form two separate tracks over time 0 to 1.
 * The tests load keys with SetKeys or CopyKeysFrom, then sample with Evaluate and compare the
 * result within a small tolerance. Between two keys a track blends linearly, and outside its keys
 * it holds the nearest one. SetKeys replaces both tracks at once, sorts them by time and caps
 * their length.
 */
#include "runtime/gradient.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/log.h"

namespace {

using namespace Runtime;

void ExpectColor(const Color& actual, const Color& expected) {
  EXPECT_NEAR(actual.r, expected.r, 1e-5f);
  EXPECT_NEAR(actual.g, expected.g, 1e-5f);
  EXPECT_NEAR(actual.b, expected.b, 1e-5f);
  EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}

TEST(GradientTest, DefaultIsOpaqueWhiteAtBothEnds) {
  Gradient g;
  ASSERT_EQ(g.colorKeys().size(), 2u);
  ASSERT_EQ(g.alphaKeys().size(), 2u);
  for (float t : {0.0f, 0.5f, 1.0f}) ExpectColor(g.Evaluate(t), {1, 1, 1, 1});
}

TEST(GradientTest, BlendsLinearlyBetweenKeysAndHoldsTheEnds) {
  Gradient g;
  // The tracks have different key times, so they must be searched separately. At 0.625 the colour
  // is (0.625 - 0.25) / 0.5 = 0.75 of the way from red to blue, while alpha is (0.625 - 0.5) / 0.5
  // = 0.25.
  const GradientColorKey colors[] = {{{1, 0, 0, 1}, 0.25f}, {{0, 0, 1, 1}, 0.75f}};
  // The value comes first and the time second: {0.0f, 0.5f} is fully transparent at time 0.5.
  const GradientAlphaKey alphas[] = {{0.0f, 0.5f}, {1.0f, 1.0f}};
  g.SetKeys(colors, alphas);
  struct Case {
    float t;
    Color expected;
  } cases[] = {
      {-1.0f, {1, 0, 0, 0}},        // below the range: clamped, first keys held
      {0.0f, {1, 0, 0, 0}},         // before the first keys: held
      {0.25f, {1, 0, 0, 0}},
      {0.5f, {0.5f, 0, 0.5f, 0}},   // halfway between the colour keys; at the first alpha key
      {0.625f, {0.25f, 0, 0.75f, 0.25f}},
      {0.75f, {0, 0, 1, 0.5f}},
      {1.0f, {0, 0, 1, 1}},         // after the last colour key: held
      {2.0f, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    ExpectColor(g.Evaluate(c.t), c.expected);
  }
}

TEST(GradientTest, KeysOutOfOrderAreSortedAndOneKeyIsConstant) {
  Gradient g;
  const GradientColorKey colors[] = {{{0, 1, 0, 1}, 1.0f}, {{0, 0, 0, 1}, 0.0f}};
  const GradientAlphaKey alphas[] = {{0.5f, 0.3f}};
  g.SetKeys(colors, alphas);
  EXPECT_EQ(g.colorKeys()[0].time, 0.0f);
  // The colour keys carry alpha 1, yet 0.5 comes back: alpha is taken from the alpha track alone.
  ExpectColor(g.Evaluate(0.5f), {0, 0.5f, 0, 0.5f});
  ExpectColor(g.Evaluate(0.0f), {0, 0, 0, 0.5f});
}

TEST(GradientTest, AtMostEightKeysOfEachKind) {
  LogCapture log;
  std::vector<GradientColorKey> colors;
  std::vector<GradientAlphaKey> alphas;
  for (int i = 0; i < 10; ++i) {
    // Red equals the key's time, so a sample shows directly which key it came from. Keys 8 and 9
    // are the ones dropped.
    colors.push_back({{i / 9.0f, 0, 0, 1}, i / 9.0f});
    alphas.push_back({1.0f, i / 9.0f});
  }
  Gradient g;
  g.SetKeys(colors, alphas);
  EXPECT_EQ(g.colorKeys().size(), 8u);
  EXPECT_EQ(g.alphaKeys().size(), 8u);
  EXPECT_TRUE(log.Has(LogType::Error, "[Gradient] more than eight colour keys: the first eight are kept"));
  // The last kept key (7/9) is held beyond it.
  EXPECT_NEAR(g.Evaluate(1.0f).r, 7.0f / 9.0f, 1e-5f);
}

TEST(GradientTest, CopyTakesTheKeysAndStaysIndependent) {
  Gradient source;
  const GradientColorKey colors[] = {{{0.2f, 0.4f, 0.6f, 1}, 0.0f}, {{0.8f, 0.6f, 0.4f, 1}, 1.0f}};
  const GradientAlphaKey alphas[] = {{0.1f, 0.0f}, {0.9f, 1.0f}};
  source.SetKeys(colors, alphas);
  Gradient copy;
  copy.CopyKeysFrom(source);
  EXPECT_EQ(copy, source);
  // An empty list replaces the old alpha keys instead of leaving them in place, which is what
  // makes the two gradients differ.
  source.SetKeys(colors, {});
  EXPECT_FALSE(copy == source);
  ExpectColor(copy.Evaluate(0.5f), {0.5f, 0.5f, 0.5f, 0.5f});
  EXPECT_EQ(source.Evaluate(0.5f).a, 1.0f);  // no alpha keys: opaque
}

}  // namespace
