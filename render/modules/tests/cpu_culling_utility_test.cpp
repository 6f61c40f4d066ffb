/*
 * Checks the culling maths against answers worked out by other means. The frustum test is held to
 * a plain eight-corner reference, first on named boxes with known verdicts and then on random
 * ones, with planes and reference built from one sample camera. The size tests use hand-computed
 * ratios on both sides of a threshold, and the world-bounds helper is checked on a scaled and
 * shifted box.
 */
#include "render/modules/cpu_culling_utility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "runtime/render/geometry_utility.h"

namespace {

using SrpEngine::Culling::CPUCullingUtility;
using Runtime::Vector3;
using Runtime::Vector4;

std::array<Vector4, 6> PlanesOf(const Runtime::Matrix4x4& vp) {
  std::array<Vector4, 6> out;
  const auto planes = Runtime::GeometryUtility::CalculateFrustumPlanes(vp);
  // Packs the normal into xyz and the distance into w, so a point is behind a plane when
  // dot(normal, point) + w is negative.
  for (int i = 0; i < 6; ++i) out[i] = Vector4(planes[i].normal, planes[i].distance);
  return out;
}

// The plain reference: a box is out when all eight corners are behind a plane.
bool EightCorner(const std::array<Vector4, 6>& planes, Vector3 c, Vector3 e) {
  for (const Vector4& p : planes) {
    int behind = 0;
    for (const Vector3& s : CPUCullingUtility::AggressiveExtentArray) {
      const Vector3 corner = c + e * s;
      if (glm::dot(Vector3(p), corner) + p.w < 0) ++behind;
    }
    // One plane must have the whole box behind it. A box outside the frustum that no single plane
    // rejects still counts as visible, so the reference is conservative in the same way as the
    // tested function.
    if (behind == 8) return false;
  }
  return true;
}

Runtime::Matrix4x4 SampleViewProjection() {
  const auto proj = glm::perspectiveLH(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 200.0f);
  // The camera stands at (0, 2, -10) facing the origin, so the case at z = -30 lies 20 units
  // behind it and the one at z = -10 is centred on it.
  const auto view = glm::lookAtLH(Vector3(0, 2, -10), Vector3(0, 0, 0), Vector3(0, 1, 0));
  return proj * view;
}

TEST(CPUCullingUtilityTest, FrustumTestAgreesWithEightCornerReference) {
  const auto planes = SampleViewProjection();
  const auto p = PlanesOf(planes);
  struct Case {
    const char* name;
    Vector3 center, extents;
    bool visible;
  };
  const Case cases[] = {
      {"inside", {0, 0, 0}, {1, 1, 1}, true},
      {"behind the camera", {0, 2, -30}, {1, 1, 1}, false},
      {"far left", {-500, 0, 10}, {1, 1, 1}, false},
      {"straddling the near plane", {0, 2, -10}, {2, 2, 2}, true},
      {"straddling the left plane", {-9.0f, 0, 5}, {3, 3, 3}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CPUCullingUtility::TestPlanesAABB(p, c.center, c.extents), c.visible) << c.name;
    EXPECT_EQ(EightCorner(p, c.center, c.extents), c.visible) << c.name;
    EXPECT_EQ(CPUCullingUtility::TestPlanesAABB(std::span<const Vector4>(p), c.center, c.extents), c.visible)
        << c.name;
  }
  // The fixed seed repeats the same boxes on each run, so a failing index can be traced. The shift
  // of z gives centres from -10 to 110, mostly ahead of the camera.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-60, 60), ext(0, 6);
  for (int i = 0; i < 20000; ++i) {
    const Vector3 c(pos(rng), pos(rng), pos(rng) + 50), e(ext(rng), ext(rng), ext(rng));
    ASSERT_EQ(CPUCullingUtility::TestPlanesAABB(p, c, e), EightCorner(p, c, e)) << i;
  }
}

TEST(CPUCullingUtilityTest, ScreenSizeAtDistance) {
  // 0.25 / (60 * tan 30deg) ~ 0.0072: below a threshold of 0.1.
  EXPECT_FALSE(CPUCullingUtility::SizeTestInEvalute({0, 0, 0}, 60, {0, 0, 60}, {0.25f, 0.25f, 0.25f}, 0.1f));
  // These two thresholds close in on the ratio: 0.25 / 34.64 is about 0.00722, above 0.007 and
  // below 0.0073.
  EXPECT_TRUE(CPUCullingUtility::SizeTestInEvalute({0, 0, 0}, 60, {0, 0, 60}, {0.25f, 0.25f, 0.25f}, 0.007f));
  EXPECT_FALSE(CPUCullingUtility::SizeTestInEvalute({0, 0, 0}, 60, {0, 0, 60}, {0.25f, 0.25f, 0.25f}, 0.0073f));
  // The largest half size decides.
  EXPECT_TRUE(CPUCullingUtility::SizeTestInEvalute({0, 0, 0}, 60, {0, 0, 60}, {0.01f, 20.0f, 0.01f}, 0.1f));
  // A box where the camera stands is visible, even a zero-size one.
  EXPECT_TRUE(CPUCullingUtility::SizeTestInEvalute({1, 2, 3}, 60, {1, 2, 3}, {0, 0, 0}, 0.1f));
  EXPECT_TRUE(CPUCullingUtility::SizeTestInEvalute({1, 2, 3}, 60, {1, 2, 3}, {1, 1, 1}, 0.1f));
}

TEST(CPUCullingUtilityTest, ProjectedScreenShareAndWorldBounds) {
  const auto vp = SampleViewProjection();
  const auto share = CPUCullingUtility::CalcBoundsScreenSizePercent({0, 0, 0}, {1, 1, 1}, vp);
  EXPECT_GT(share.x, 0.0f);
  EXPECT_LE(share.x, 1.0f);
  EXPECT_GT(share.y, 0.0f);
  // A huge box around the camera is clipped to the whole screen.
  const auto whole = CPUCullingUtility::CalcBoundsScreenSizePercent({0, 0, 0}, {1000, 1000, 1000}, vp);
  EXPECT_FLOAT_EQ(whole.x, 1.0f);
  EXPECT_FLOAT_EQ(whole.y, 1.0f);
  EXPECT_TRUE(CPUCullingUtility::SizeTest({0, 0, 0}, {1, 1, 1}, vp, 0.05f));
  EXPECT_FALSE(CPUCullingUtility::SizeTest({0, 0, 0}, {1, 1, 1}, vp, 0.99f));

  Vector3 pos, ext;
  const auto m = Runtime::TRS({10, 0, 0}, Runtime::Quaternion(1, 0, 0, 0), {2, 3, 4});
  CPUCullingUtility::CalcBoundsWS({1, 1, 1}, {0.5f, 0.5f, 0.5f}, m, pos, ext);
  // Scale comes before translation: 1 * 2 + 10 = 12 for x, while the half sizes are only scaled,
  // 0.5 * (2, 3, 4).
  EXPECT_EQ(pos, Vector3(12, 3, 4));
  EXPECT_EQ(ext, Vector3(1, 1.5f, 2));
}

}  // namespace
