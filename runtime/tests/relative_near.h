// Float comparisons relative to the values' size (absolute below 1), for
// checking our maths against glm's.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "runtime/math.h"

namespace RuntimeTest {

// With the default tolerance, 1000 and 1000.005 match, as up to about 0.01 is allowed. NaN on
// either side fails, because the comparison is then false.
inline ::testing::AssertionResult NearRel(float actual, float expected, float tolerance = 1e-5f) {
  const float scale = std::max({1.0f, std::abs(actual), std::abs(expected)});
  if (std::abs(actual - expected) <= tolerance * scale) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " vs " << expected;
}

// The first index is the column. Each differing element is reported, not just the first.
inline void ExpectMatrixNear(const Runtime::Matrix4x4& actual, const Runtime::Matrix4x4& expected) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(NearRel(actual[c][r], expected[c][r])) << "column " << c << " row " << r;
}

// Each component is scaled by its own size, not by the vector's length.
inline void ExpectVectorNear(const Runtime::Vector3& actual, const Runtime::Vector3& expected) {
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(NearRel(actual[i], expected[i])) << "component " << i;
}

}  // namespace RuntimeTest
