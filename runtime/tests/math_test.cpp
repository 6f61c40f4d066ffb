/*
 * Pins down the conventions of the math layer: axis directions, rotation order, edge rules of the
 * shapes and the exact text forms. Rotations are mostly checked by what they do to a vector or as
 * whole rotations, because several angle triples can describe the same one. Degenerate input such
 * as zero vectors, opposite directions and the gimbal pitch has defined results, and the tests fix
 * those too. Text is compared byte for byte.
 */
#include "runtime/math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Runtime;

void ExpectVecNear(Vector3 actual, Vector3 expected, float eps = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, eps) << ToString(actual) << " vs " << ToString(expected);
  EXPECT_NEAR(actual.y, expected.y, eps) << ToString(actual) << " vs " << ToString(expected);
  EXPECT_NEAR(actual.z, expected.z, eps) << ToString(actual) << " vs " << ToString(expected);
}

// q and -q are the same rotation.
void ExpectSameRotation(Quaternion a, Quaternion b, float eps = 1e-5f) {
  // For unit quaternions the absolute dot is the cosine of half the angle between them, so 1 means
  // equal. The cosine is flat there: an eps of 1e-5 admits rotations about half a degree apart.
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, eps) << ToString(a) << " vs " << ToString(b);
}

TEST(Math, EulerAxesAndOrderZThenXThenY) {
  const Vector3 right(1, 0, 0), up(0, 1, 0), forward(0, 0, 1);
  ExpectVecNear(EulerToQuaternion({0, 90, 0}) * forward, right);  // yaw turns forward to the right
  ExpectVecNear(EulerToQuaternion({90, 0, 0}) * forward, -up);    // positive pitch looks down
  ExpectVecNear(EulerToQuaternion({0, 0, 90}) * right, up);       // positive roll lifts the right side
  // Z before Y, and Z before X.
  ExpectVecNear(EulerToQuaternion({0, 90, 90}) * right, up);
  // Z takes right to up, then X takes up to forward. With X first, right would stay put and Z
  // would end at up.
  ExpectVecNear(EulerToQuaternion({90, 0, 90}) * right, forward);
  // The axis need not be unit length; {0, 2, 0} acts as {0, 1, 0}.
  ExpectSameRotation(AngleAxis(90, {0, 2, 0}), EulerToQuaternion({0, 90, 0}));
}

TEST(Math, EulerRoundTripsAsRotationsWithAnglesInRange) {
  // Mixes plain angles with the gimbal pitches (90, -90, 270), pitches just beside them, half
  // turns, and angles outside one turn.
  const Vector3 table[] = {{0, 0, 0},   {30, 45, 60}, {-30, -45, -60}, {10, 190, 350},   {89.99f, 10, 20},
                           {90, 0, 0},  {90, 30, 40}, {-90, 30, 40},   {270, 10, 0},     {180, 0, 0},
                           {0, 0, 180}, {45, 45, 45}, {720, -720, 5},  {-89.999f, 0, 1}, {359.9f, 0.1f, 0}};
  for (const Vector3& angles : table) {
    SCOPED_TRACE(ToString(angles));
    const Quaternion q = EulerToQuaternion(angles);
    const Vector3 e = QuaternionToEuler(q);
    for (float a : {e.x, e.y, e.z}) {
      EXPECT_GE(a, 0.0f);
      // The range is half open: a full turn has to come back as 0, not 360.
      EXPECT_LT(a, 360.0f);
    }
    ExpectSameRotation(EulerToQuaternion(e), q);
  }
  // Away from the gimbal the angles themselves come back.
  ExpectVecNear(QuaternionToEuler(EulerToQuaternion({30, 45, 60})), {30, 45, 60}, 1e-3f);
  // Negative angles come back wrapped into the range, so -30 reads as 330.
  ExpectVecNear(QuaternionToEuler(EulerToQuaternion({-30, -45, -60})), {330, 315, 300}, 1e-3f);
  // At the gimbal z is folded into y.
  ExpectVecNear(QuaternionToEuler(EulerToQuaternion({90, 30, 40})), {90, 350, 0}, 1e-3f);
  // Looking down, y keeps the difference 30 - 40 = -10, read as 350. Looking up, it keeps the sum
  // 30 + 40 = 70.
  ExpectVecNear(QuaternionToEuler(EulerToQuaternion({-90, 30, 40})), {270, 70, 0}, 1e-3f);
  ExpectVecNear(QuaternionToEuler(Quaternion(1, 0, 0, 0)), {0, 0, 0}, 0);
}

TEST(Math, LookRotationPointsForwardAndKeepsUp) {
  struct Case {
    Vector3 forward, up;
  };
  // Forwards are not all unit length, and some ups are not perpendicular to them, so the result is
  // compared with the normalized forward and up is checked by its properties.
  const Case table[] = {{{1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}}, {{1, 1, 1}, {0, 1, 0}},
                        {{0, -3, 1}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 0}},  {{2, 0, 0}, {0, 0, 5}}};
  for (const Case& c : table) {
    SCOPED_TRACE(ToString(c.forward) + " up " + ToString(c.up));
    const Quaternion q = LookRotation(c.forward, c.up);
    const Vector3 f = glm::normalize(c.forward);
    ExpectVecNear(q * Vector3(0, 0, 1), f);
    const Vector3 u = q * Vector3(0, 1, 0);
    EXPECT_NEAR(glm::dot(u, f), 0.0f, 1e-5f);
    // Being perpendicular to forward and in the right plane still leaves two opposite vectors; the
    // sign picks the one on the wanted side.
    EXPECT_GT(glm::dot(u, c.up), 0.0f);
    // The rotated up lies in the plane of forward and the wanted up.
    EXPECT_NEAR(glm::dot(u, glm::normalize(glm::cross(c.up, f))), 0.0f, 1e-5f);
  }
  // A zero forward has no direction to face and gives the identity.
  ExpectSameRotation(LookRotation({0, 0, 0}), Quaternion(1, 0, 0, 0));
  ExpectSameRotation(LookRotation({0, 0, 1}), Quaternion(1, 0, 0, 0));
  // Forward parallel to up still faces forward.
  ExpectVecNear(LookRotation({0, 1, 0}) * Vector3(0, 0, 1), {0, 1, 0});
  ExpectVecNear(LookRotation({0, -2, 0}) * Vector3(0, 0, 1), {0, -1, 0});
}

TEST(Math, FromToRotationAndAngleAxis) {
  // Two pairs point in opposite directions, where the cross product is zero and gives no rotation
  // axis, so one has to be chosen another way. Lengths differ as well, hence the normalizing
  // below.
  const Vector3 pairs[][2] = {
      {{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, -1}}, {{1, 0, 0}, {-3, 0, 0}}, {{1, 2, 3}, {-2, 0.5f, 1}}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(ToString(p[0]) + " -> " + ToString(p[1]));
    ExpectVecNear(FromToRotation(p[0], p[1]) * glm::normalize(p[0]), glm::normalize(p[1]));
  }
  ExpectSameRotation(FromToRotation({0, 0, 0}, {1, 0, 0}), Quaternion(1, 0, 0, 0));
  ExpectSameRotation(AngleAxis(45, {0, 0, 0}), Quaternion(1, 0, 0, 0));
  // Scale, then rotate, then translate: (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0), then (3, 2,
  // 3). The w of 1 lets the translation apply.
  ExpectVecNear(TRS({1, 2, 3}, AngleAxis(90, {0, 1, 0}), {2, 2, 2}) * Vector4(0, 0, 1, 1), {3, 2, 3});
}

TEST(Math, RectAndBoundsEdges) {
  const Rect r{1, 2, 3, 4};
  EXPECT_EQ(r.xMax(), 4);
  EXPECT_EQ(r.yMax(), 6);
  EXPECT_EQ(r.center(), Vector2(2.5f, 4));
  EXPECT_TRUE(r.Contains({1, 2}));
  EXPECT_FALSE(r.Contains({4, 3}));  // max edge is outside
  EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), r);

  // The second member holds extents, which are half sizes, so 0.5 gives a box of size 1.
  Bounds b{{0, 1, 0}, {0.5f, 0.5f, 0.5f}};
  EXPECT_EQ(b.min(), Vector3(-0.5f, 0.5f, -0.5f));
  EXPECT_EQ(b.size(), Vector3(1, 1, 1));
  EXPECT_TRUE(b.Contains({0.5f, 1.5f, -0.5f}));  // faces are inside
  EXPECT_FALSE(b.Contains({0.6f, 1, 0}));
  EXPECT_TRUE(b.Intersects({{1, 1, 0}, {0.5f, 0.5f, 0.5f}}));  // touching faces
  EXPECT_FALSE(b.Intersects({{1.1f, 1, 0}, {0.5f, 0.5f, 0.5f}}));
  b.Encapsulate(Vector3(2, 0, 0));
  EXPECT_EQ(b.min(), Vector3(-0.5f, 0, -0.5f));
  EXPECT_EQ(b.max(), Vector3(2, 1.5f, 0.5f));
  // FromCenterSize takes the full size: a depth of 4 reaches from -2 to 2, which moves the far z
  // from 0.5 to 2.
  b.Encapsulate(Bounds::FromCenterSize({0, 0, 0}, {0, 0, 4}));
  EXPECT_EQ(b.max(), Vector3(2, 1.5f, 2));

  // The normal is scaled to unit length and the distance is minus its dot with the point, here -2.
  // The height 5 is then 5 - 2 = 3 in front, and height 1 is behind.
  const Plane p = Plane::FromNormalAndPoint({0, 3, 0}, {5, 2, 5});
  EXPECT_EQ(p, (Plane{{0, 1, 0}, -2}));
  EXPECT_FLOAT_EQ(p.GetDistanceToPoint({0, 5, 0}), 3);
  EXPECT_FALSE(p.GetSide({0, 1, 0}));
}

TEST(Math, TextFormsByteForByte) {
  EXPECT_EQ(ToString(Vector3(1, 2, 3)), "(1.0, 2.0, 3.0)");
  // A value that rounds to zero loses its minus sign, and a half rounds away from zero.
  EXPECT_EQ(ToString(Vector2(-0.04f, 1.25f)), "(0.0, 1.3)");
  EXPECT_EQ(ToString(Vector4(-1.5f, 0, 10, 0.25f)), "(-1.5, 0.0, 10.0, 0.3)");
  // The constructor takes w first, while the text puts it last.
  EXPECT_EQ(ToString(Quaternion(1, 0, 0, 0)), "(0.0, 0.0, 0.0, 1.0)");
  EXPECT_EQ(ToString(Rect{1, 2, 3, 4}), "(x:1.00, y:2.00, width:3.00, height:4.00)");
  EXPECT_EQ(ToString(Rect{-0.125f, 0.005f, 1920, 0}), "(x:-0.13, y:0.01, width:1920.00, height:0.00)");
  EXPECT_EQ(ToString(Bounds{{0, 1, 0}, {0.5f, 0.5f, 0.5f}}),
            "Center: (0.0, 1.0, 0.0), Extents: (0.5, 0.5, 0.5)");
  EXPECT_EQ(ToString(Color{1, 0, 0, 1}), "RGBA(1.000, 0.000, 0.000, 1.000)");
  EXPECT_EQ(ToString(Color{0.5f, 0.25f, 1.0f / 3}), "RGBA(0.500, 0.250, 0.333, 1.000)");
  EXPECT_EQ(ToString(Plane{{0, 1, 0}, -2}), "(normal:(0.0, 1.0, 0.0), distance:-2.0)");
  EXPECT_EQ(ToString(Matrix4x4(1.0f)),
            "1.00000\t0.00000\t0.00000\t0.00000\n0.00000\t1.00000\t0.00000\t0.00000\n"
            "0.00000\t0.00000\t1.00000\t0.00000\n0.00000\t0.00000\t0.00000\t1.00000\n");
  // Row-major text of a column-major matrix: the translation ends each row.
  EXPECT_EQ(ToString(TRS({7, 8, 9}, Quaternion(1, 0, 0, 0), {1, 1, 1})).substr(0, 32),
            "1.00000\t0.00000\t0.00000\t7.00000\n");
}

TEST(Math, FixedFormatRoundsLikeTheEngine) {
  struct Case {
    float value;
    int decimals;
    const char* text;
  };
  // The results match rounding to seven significant digits first, then to the decimals with halves
  // away from zero. As a float, 1.05 lies slightly below 1.05, yet seven digits restore 1.050000
  // and the half goes up to 1.1. The same first step turns 123456789 into 123456800.
  const Case table[] = {
      {0, 1, "0.0"},
      {-0.0f, 1, "0.0"},
      {-0.04f, 1, "0.0"},
      {0.05f, 1, "0.1"},
      {1.05f, 1, "1.1"},
      {-2.55f, 1, "-2.6"},
      {0.95f, 1, "1.0"},
      {99.96f, 1, "100.0"},
      {-9.99f, 1, "-10.0"},
      {1e6f, 1, "1000000.0"},
      {123456789.0f, 1, "123456800.0"},
      {1e-30f, 2, "0.00"},
      {0.0005f, 3, "0.001"},
      {3.14159265f, 5, "3.14159"},
      {2.5f, 0, "3"},
      {-2.5f, 0, "-3"},
      {std::nanf(""), 1, "NaN"},
      {INFINITY, 1, "Infinity"},
      {-INFINITY, 2, "-Infinity"},
      {3.4028235e38f, 1, "340282300000000000000000000000000000000.0"},
  };
  for (const Case& c : table) EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value;
}

TEST(QuaternionTest, SlerpTakesTheShorterArcAndAngleMeasuresBetween) {
  const Quaternion a = AngleAxis(0.0f, Vector3(0, 1, 0));
  const Quaternion b = AngleAxis(90.0f, Vector3(0, 1, 0));
  EXPECT_NEAR(Angle(a, b), 90.0f, 1e-3f);
  EXPECT_NEAR(Angle(Slerp(a, b, 0.5f), a), 45.0f, 1e-3f);
  // The tolerance is wider near zero, where an angle taken from a dot product magnifies rounding:
  // a dot short of 1 by 6e-8 already reads as about 0.04 degrees.
  EXPECT_NEAR(Angle(Slerp(a, b, 7.0f), b), 0.0f, 0.05f);  // t clamped to 1
  // -b is the same rotation: the shorter way is still 45 degrees at half.
  EXPECT_NEAR(Angle(Slerp(a, -b, 0.5f), a), 45.0f, 1e-3f);
  EXPECT_NEAR(Angle(b, -b), 0.0f, 0.05f);
}

}  // namespace
