/*
 * Checks the geometry helpers against values worked out by hand: the enclosing circle of a point
 * set, byte reversal, frustum planes and the reset of a UI transform. The circle and byte tests
 * need no engine, while the plane and reset tests use the EngineTest fixture because they create
 * game objects. Circles are solved in x and z, and their stored radius is 0.1 larger than the
 * geometric one, which the expected numbers include.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/geometry/enclosing_circle.h"
#include "core/geometry/endian.h"
#include "core/geometry/geometry_utility_helper.h"
#include "core/geometry/rect_transform_reset.h"
#include "runtime/log.h"
#include "runtime/tests/test_engine.h"
#include "runtime/scene/transform.h"

namespace {

using namespace Runtime;
using RuntimeTest::EngineTest;

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Where there are points, the expected radius is the geometric one plus 0.1. For the triple, the
// centre (1, 2.4) in x and z is 2.6 from all three points, since 1 + 5.76 = 2.6 squared and 5 -
// 2.4 = 2.6, which gives 2.7.
TEST(EnclosingCircleTest, Examples) {
  const EnclocingCircle search;
  struct Case {
    const char* what;
    std::vector<Vector3> points;
    Vector3 center;
    float radius;
  } cases[] = {
      {"no points", {}, {0, 0, 0}, 3.4028235e38f},
      // A single point: the zero circle around it, not "no circle".
      {"one point", {{3, 1, 4}}, {3, 1, 4}, 0.1f},
      {"pair", {{0, 0, 0}, {2, 0, 0}}, {1, 0, 0}, 1.1f},
      {"triple needs all three", {{0, 0, 0}, {2, 0, 0}, {1, 0, 5}}, {1, 0, 2.4f}, 2.7f},
      {"on one line: the outer pair", {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, {1.5f, 0, 0}, 1.6f},
      {"inner point changes nothing", {{0, 0, 0}, {4, 0, 0}, {2, 0, 1}}, {2, 0, 0}, 2.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto circle = search.GetEnclosingCircle(c.points);
    ExpectNear(circle.center, c.center, 1e-4f);
    // The tolerance scales with the radius, so one check serves both 0.1 and the largest float.
    EXPECT_NEAR(circle.radius, c.radius, c.radius * 1e-6f);
  }
}

TEST(EnclosingCircleTest, Steps) {
  const EnclocingCircle search;
  // Circumcentre of (0,0), (2,0), (1,5) in (x, z).
  ExpectNear(search.GetCircleCenter(2, 0, 1, 5), {1, 0, 2.4f});
  // The three-point circle sits at the first point's height.
  const auto lifted = search.CalcCircle({0, 3, 0}, {2, 0, 0}, {1, 0, 5});
  EXPECT_FLOAT_EQ(lifted.center.y, 3);
  // Collinear points give no circle at all.
  EXPECT_EQ(search.CalcCircle({0, 0, 0}, {1, 0, 1}, {2, 0, 2}).radius, EnclocingCircle::kNoCircle);
  const EnclocingCircle::Circle unit({0, 0, 0}, 1);
  EXPECT_FLOAT_EQ(unit.radius, 1.1f);
  EXPECT_TRUE(search.IsInside(unit, {1.1f, 0, 0}));  // the tolerance counts as inside
  // Height counts in the distance, so a point 1.2 above the centre lies outside 1.1.
  EXPECT_FALSE(search.IsInside(unit, {0, 1.2f, 0}));
  EXPECT_TRUE(search.isValidCircle(unit, {}));
}

TEST(EndianTest, ReverseBytes) {
  EXPECT_EQ(Vantor::Endian::ReverseBytes(std::uint16_t{0x1234}), 0x3412);
  EXPECT_EQ(Vantor::Endian::ReverseBytes(std::uint32_t{0x01020304}), 0x04030201u);
  EXPECT_EQ(Vantor::Endian::ReverseBytes(std::uint64_t{0x0102030405060708}), 0x0807060504030201u);
}

TEST_F(EngineTest, HelperPlanesMatchTheEngineOnBothPaths) {
  auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
  cam->transform()->SetPosition({1, 2, 3});
  cam->transform()->SetEulerAngles({10, 20, 0});
  const auto expected = GeometryUtility::CalculateFrustumPlanes(cam);
  // One plane more than needed shows that only the first six are written.
  Plane planes[7];
  Vantor::GeometryUtilityHelper::ExtractPlanes(planes, cam);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(planes[i], expected[static_cast<std::size_t>(i)]) << i;
  EXPECT_EQ(planes[6], Plane{});
  ASSERT_NE(Vantor::GeometryUtilityHelper::ExtractPlanesDelegate(), nullptr);

  // Without the engine's in-place routine the public one is copied from.
  Plane copied[6];
  // The camera matrix stands on the right, so a point goes from world to camera space before
  // projection.
  const Matrix4x4 m = cam->projectionMatrix() * cam->worldToCameraMatrix();
  Vantor::GeometryUtilityHelper::ExtractPlanesWith(nullptr, copied, m);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(copied[i], expected[static_cast<std::size_t>(i)]) << i;

  LogCapture log;
  // An array that is too short gets an error in the log and no partial result.
  Plane few[5];
  Vantor::GeometryUtilityHelper::ExtractPlanes(few, m);
  EXPECT_EQ(log.CountContaining(LogType::Error, "5 planes given, 6 needed"), 1);
  EXPECT_EQ(few[0], Plane{});
}

TEST_F(EngineTest, ResetClearsScaleAndRotationOnly) {
  GameObject* go = GameObject::Create("ui");
  auto* rt = go->AddComponent<RectTransform>();
  rt->SetSizeDelta({30, 40});
  rt->SetAnchoredPosition({5, 6});
  rt->SetLocalScale({2, 3, 4});
  rt->SetLocalRotation(AngleAxis(30, {0, 0, 1}));
  Game::RectTransformExtensions::Reset(rt);
  EXPECT_EQ(rt->localScale(), Vector3(1, 1, 1));
  // Quaternion takes w first, so this is the identity rotation.
  EXPECT_EQ(rt->localRotation(), Quaternion(1, 0, 0, 0));
  EXPECT_EQ(rt->sizeDelta(), Vector2(30, 40));
  EXPECT_EQ(rt->anchoredPosition(), Vector2(5, 6));
}

}  // namespace
