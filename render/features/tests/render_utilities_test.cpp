// The pure render helpers: packing, boxes, the enclosing sphere and the
// shadow-atlas maths.
#include "render/features/render_utilities.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "runtime/render/system_info.h"

namespace {

using namespace Qel::Rendering::SRP;
using Runtime::Matrix4x4;
using Runtime::Vector2;
using Runtime::Vector3;
using Runtime::Vector4;

// Both halves must survive a trip through one 32-bit value; x comes back signed and y unsigned, so
// only a negative y changes: -1 returns as 65535.
TEST(RenderUtilitiesTest, Pack1616RoundTrips) {
  struct Case {
    glm::ivec2 in;
    glm::ivec2 out;
  };
  const Case cases[] = {
      {{0, 0}, {0, 0}},
      {{1, 1}, {1, 1}},
      {{32767, 65535}, {32767, 65535}},
      {{-1, 0}, {-1, 0}},
      {{-32768, 1}, {-32768, 1}},
      // The lower half comes back unsigned.
      {{5, -1}, {5, 65535}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y);
    EXPECT_EQ(Packing::UnPack32To1616(Packing::Pack1616To32(c.in)), c.out);
  }
  // Fixes the layout as well as the round trip: x = -1 fills the upper sixteen bits and y = 0
  // leaves the lower sixteen clear. Swapped halves would pass the cases above that are symmetric,
  // but not this.
  EXPECT_EQ(static_cast<std::uint32_t>(Packing::Pack1616To32({-1, 0})), 0xFFFF0000u);
}

// Shifting a 32-bit value by 32 is undefined in C++, so the wrapped counts have to be produced on
// purpose. Asking for all 32 bits therefore yields 0, not the whole word.
TEST(RenderUtilitiesTest, BitFieldExtractTakesShiftCountsModulo32) {
  struct Case {
    std::uint32_t data;
    int offset, numBits;
    std::uint32_t expected;
  };
  // The last row traced: 0x12345678 shifted right by 4 is 0x01234567, and the 8-bit mask 0xFF
  // leaves 0x67.
  const Case cases[] = {
      {0xF0F0F0F1u, 0, 0, 0u},
      {0xF0F0F0F1u, 0, 1, 1u},
      {0xF0F0F0F1u, 0, 32, 0u},  // 32 bits: the mask 2^0 - 1
      {0x80000000u, 31, 1, 1u},
      {0x80000000u, 31, 32, 0u},
      {0x0000000Fu, 32, 4, 0xFu},  // offset 32 reads from bit 0
      {0x12345678u, 32, 1, 0u},
      {0x12345678u, 4, 8, 0x67u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " " << c.numBits);
    EXPECT_EQ(Packing::BitFieldExtract(c.data, c.offset, c.numBits), c.expected);
  }
}

TEST(RenderUtilitiesTest, FloatFieldsRoundTripWithinOneStep) {
  for (int bits : {1, 4, 8, 10, 16}) {
    // A field of n bits has 2^n - 1 steps between 0 and 1, for example 15 steps of about 0.067 for
    // 4 bits.
    const float step = 1.0f / static_cast<float>((1u << bits) - 1u);
    for (float f : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
      // Offset 7 keeps the field off bit 0, so a forgotten shift shows up; the widest field, 16
      // bits, then ends at bit 22 and still fits the word.
      const std::uint32_t packed = Packing::PackFloatToUInt(f, 7, bits);
      // Rounding to the nearest step is off by half a step at most. 0.5 in 4 bits is exactly
      // halfway, 7.5 steps, so the small extra term is needed for float error.
      EXPECT_NEAR(Packing::UnpackUIntToFloat(packed, 7, bits), f, step * 0.5f + 1e-6f) << bits << " " << f;
    }
  }
  EXPECT_EQ(Packing::UnpackInt(1.0f, 8), 255u);
  EXPECT_EQ(Packing::UnpackInt(-3.0f, 8), 0u);  // saturates instead of wrapping
  // Converting NaN to an unsigned integer is undefined in C++, so the value has to be pinned to
  // the range before the cast.
  EXPECT_EQ(Packing::UnpackInt(std::nanf(""), 8), 0u);
}

TEST(RenderUtilitiesTest, R10G10B10A2RoundTripsAndTheTopFieldStaysUnsigned) {
  const Vector4 colours[] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {0.2f, 0.5f, 0.9f, 0.34f}, {1, 0, 1, 0.66f}};
  for (const Vector4& c : colours) {
    const Vector4 back = Packing::UnpackFromR10G10B10A2(Packing::PackToR10G10B10A2(c));
    // Three channels have 10 bits each, so 1023 steps, while alpha has only 2 bits and 3 steps:
    // 0.34 packs to 1 and comes back as about 0.333.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], c[i], 0.5f / 1023.0f + 1e-6f);
    EXPECT_NEAR(back.w, c.w, 0.5f / 3.0f + 1e-6f);
  }
  EXPECT_EQ(Packing::PackToR10G10B10A2({1, 1, 1, 1}), 0xFFFFFFFFu);
  // Alpha occupies bits 30 and 31. The shift gives 3 only if the packed value is unsigned; a
  // signed one would drag its top bit down.
  EXPECT_EQ(Packing::PackToR10G10B10A2({0, 0, 0, 1}) >> 30, 3u);
}

TEST(RenderUtilitiesTest, HemiOctahedralNormalsRoundTrip) {
  // Every z is zero or more, since a hemispherical encoding covers only that half of the
  // directions. The two with z = 0 lie on the rim, its extreme case.
  const Vector3 normals[] = {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {0.3f, -0.4f, 0.866f}, {-0.7f, -0.7f, 0.14f}};
  for (Vector3 n : normals) {
    // The last two entries are rounded and not quite unit length, and the decoded vector is
    // compared with a unit normal.
    n = glm::normalize(n);
    const Vector3 back = Packing::UnpackNormalHemiOctEncode(Packing::PackNormalHemiOctEncode(n));
    EXPECT_NEAR(glm::length(back - n), 0.0f, 1e-5f) << n.x << " " << n.y << " " << n.z;
  }
}

// The result is the shorter atlas side, halved until enough square tiles fit. The search must also
// stop when no size is small enough.
TEST(RenderUtilitiesTest, MaxTileResolutionEndsForEveryCount) {
  struct Case {
    int width, height, tiles, expected;
  };
  // For 2048x1024 and 3 tiles, size 1024 gives 2 x 1 = 2 tiles, too few; 512 gives 4 x 2 = 8 and
  // is taken. A 1024 square holds 1 << 20 tiles of one texel, so 1 << 21 ends at 0. Zero or
  // negative counts leave the side unhalved.
  const Case cases[] = {
      {1024, 1024, 1, 1024},      {1024, 1024, 4, 512},  {1024, 1024, 16, 256}, {1024, 1024, 1 << 21, 0},
      {1024, 1024, 1 << 20, 1},   {2048, 1024, 2, 1024}, {2048, 1024, 3, 512},  {1024, 1024, 0, 1024},
      {1024, 1024, -5, 1024},     {0, 1024, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShadowUtils::GetMaxTileResolutionInAtlas(c.width, c.height, c.tiles), c.expected)
        << c.width << "x" << c.height << " " << c.tiles;
}

TEST(RenderUtilitiesTest, BoundsOfPositions) {
  EXPECT_EQ(BoundsUtility::CalcBoundsInPositions({}), Runtime::Bounds{});
  // The w of 9 must be ignored; dividing by it would move the point away from (1, 2, 3).
  const Vector4 one[] = {{1, 2, 3, 9}};
  EXPECT_EQ(BoundsUtility::CalcBoundsInPositions(one), (Runtime::Bounds{{1, 2, 3}, {0, 0, 0}}));
  const Vector4 three[] = {{1, 2, 3, 1}, {-1, 4, 3, 1}, {0, 0, 5, 1}};
  const Runtime::Bounds b = BoundsUtility::CalcBoundsInPositions(three);
  // Each axis is taken separately, so the corners need not be input points: -1 comes from the
  // second position, y = 0 from the third and z = 3 from the first two.
  EXPECT_EQ(b.min(), Vector3(-1, 0, 3));
  EXPECT_EQ(b.max(), Vector3(1, 4, 5));
}

TEST(RenderUtilitiesTest, ShadowTransformMapsClipSpaceToTextureSpace) {
  const Matrix4x4 proj = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 50.0f);
  const Matrix4x4 view = glm::lookAt(Vector3(3, 10, -2), Vector3(0, 0, 0), Vector3(0, 1, 0));
  // Scales by a half, then shifts by a half, so clip coordinates from -1 to 1 become 0 to 1.
  const Matrix4x4 bias = glm::translate(Matrix4x4(1.0f), Vector3(0.5f)) * glm::scale(Matrix4x4(1.0f), Vector3(0.5f));
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed depth" : "forward depth");
    Runtime::GpuCapabilities gpu;
    gpu.usesReversedZBuffer = reversed;
    // The capabilities are global state, which is why the defaults are put back after the loop.
    Runtime::SystemInfo::SetCapabilities(gpu);
    Matrix4x4 p = proj;
    // Only the expected matrix is flipped here. GetShadowTransform receives the plain projection
    // both times and must negate the z row itself when the GPU reports reversed depth.
    if (reversed) p = glm::scale(Matrix4x4(1.0f), Vector3(1, 1, -1)) * p;
    const Matrix4x4 expected = bias * p * view;
    const Matrix4x4 got = ShadowUtils::GetShadowTransform(proj, view);
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) EXPECT_NEAR(got[c][r], expected[c][r], 1e-5f) << c << "," << r;
  }
  Runtime::SystemInfo::SetCapabilities(Runtime::GpuCapabilities{});
}

TEST(RenderUtilitiesTest, SliceTransformPlacesTheSliceInTheAtlas) {
  ShadowSliceData slice;
  EXPECT_EQ(slice.resolution, 1024);
  EXPECT_EQ(slice.shadowTransform, Matrix4x4(1.0f));
  slice.offsetX = 1024;
  slice.offsetY = 0;
  // The slice is 1024 wide in a 2048 atlas, so scale and x offset are both 0.5. The far corner
  // goes to x = 1 * 0.5 + 0.5 = 1 and y = 0.5, with depth untouched. Halves are exact in floating
  // point, so the comparisons can be exact.
  ShadowUtils::ApplySliceTransform(slice, 2048, 2048);
  const Vector4 corner = slice.shadowTransform * Vector4(1, 1, 0.3f, 1);
  EXPECT_EQ(corner, Vector4(1.0f, 0.5f, 0.3f, 1.0f));
  const Vector4 origin = slice.shadowTransform * Vector4(0, 0, 0, 1);
  EXPECT_EQ(origin, Vector4(0.5f, 0.0f, 0.0f, 1.0f));
  slice.Clear();
  EXPECT_EQ(slice.offsetX, 0);
  EXPECT_EQ(slice.shadowTransform, Matrix4x4(1.0f));
}

// The smallest sphere by trying every set of one to four support points.
EnclocingSphere::Sphere BruteForceSphere(const std::vector<Vector3>& points) {
  // The slack, relative plus absolute, keeps a support point from being rejected because rounding
  // puts it just outside its own sphere.
  const auto holdsAll = [&](const EnclocingSphere::Sphere& s) {
    for (const Vector3& p : points)
      if (glm::length(p - s.center) > s.radius * (1.0f + 1e-4f) + 1e-4f) return false;
    return true;
  };
  // An infinite radius lets the first sphere that holds everything win; with no points at all it
  // would be returned as is.
  EnclocingSphere::Sphere best{Vector3(0.0f), INFINITY};
  const std::size_t n = points.size();
  const auto consider = [&](std::vector<Vector3> support) {
    const EnclocingSphere::Sphere s = EnclocingSphere::FromSupport(support);
    // FromSupport answers a degenerate set with radius 0, which would look like the best sphere of
    // all. Zero is therefore believed only for a single point.
    if (s.radius < best.radius && (s.radius > 0.0f || support.size() == 1) && holdsAll(s)) best = s;
  };
  // Four points are enough to fix a smallest sphere in space. The work grows with the fourth power
  // of the count: 12 points already give 793 sets, each tested against all points.
  for (std::size_t a = 0; a < n; ++a) {
    consider({points[a]});
    for (std::size_t b = a + 1; b < n; ++b) {
      consider({points[a], points[b]});
      for (std::size_t c = b + 1; c < n; ++c) {
        consider({points[a], points[b], points[c]});
        for (std::size_t d = c + 1; d < n; ++d) consider({points[a], points[b], points[c], points[d]});
      }
    }
  }
  return best;
}

// ASSERT_LE leaves only this helper at the first point outside, so a bad sphere gives one message
// instead of thousands, while the calling test carries on.
void ExpectInside(const EnclocingSphere::Sphere& s, const std::vector<Vector3>& points) {
  for (const Vector3& p : points)
    ASSERT_LE(glm::length(p - s.center), s.radius * (1.0f + 1e-5f) + 1e-5f) << p.x << " " << p.y << " " << p.z;
}

TEST(RenderUtilitiesTest, EnclosingSphereIsTheSmallest) {
  // A fixed seed repeats the same draws on each run, so a failing trial can be reproduced by its
  // number.
  std::mt19937 random(11);
  std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
  for (int trial = 0; trial < 200; ++trial) {
    // Cycles through 1 to 12 points, which keeps the brute force affordable.
    const int count = 1 + trial % 12;
    std::vector<Vector3> points;
    for (int i = 0; i < count; ++i) points.emplace_back(coordinate(random), coordinate(random), coordinate(random));
    SCOPED_TRACE(testing::Message() << "trial " << trial << ", " << count << " points");
    const EnclocingSphere::Sphere got = EnclocingSphere::GetEnclosingSphere(points);
    ExpectInside(got, points);
    EXPECT_NEAR(got.radius, BruteForceSphere(points).radius, 1e-4f);
  }
}

TEST(RenderUtilitiesTest, EnclosingSphereEdgeCases) {
  EXPECT_EQ(EnclocingSphere::GetEnclosingSphere({}).radius, 0.0f);
  const std::vector<Vector3> one = {{1, 2, 3}};
  const auto single = EnclocingSphere::GetEnclosingSphere(one);
  EXPECT_EQ(single.center, Vector3(1, 2, 3));
  EXPECT_EQ(single.radius, 0.0f);
  const std::vector<Vector3> two = {{-1, 0, 0}, {1, 0, 0}};
  // Half the distance is 1; the rest is a small padding added to the radius, which the single
  // point above does not get.
  EXPECT_FLOAT_EQ(EnclocingSphere::GetEnclosingSphere(two).radius, 1.0f + 1e-5f);
  // Three points on a line are a degenerate support set.
  const std::vector<Vector3> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  // No sphere passes through three points on a line, so the result is the zero sphere at the
  // origin, the value the brute force has to filter out.
  const auto s = EnclocingSphere::FromSupport(line);
  EXPECT_EQ(s.center, Vector3(0.0f));
  EXPECT_EQ(s.radius, 0.0f);
}

TEST(RenderUtilitiesTest, EnclosingSphereOfManyPointsHoldsThemAll) {
  std::mt19937 random(3);
  std::normal_distribution<float> coordinate(0.0f, 20.0f);
  std::vector<Vector3> points;
  // Far too many points for the brute force, so only containment is checked, not that the sphere
  // is smallest.
  for (int i = 0; i < 100000; ++i) points.emplace_back(coordinate(random), coordinate(random), coordinate(random));
  const auto s = EnclocingSphere::GetEnclosingSphere(points);
  EXPECT_GT(s.radius, 0.0f);
  ExpectInside(s, points);
}

}  // namespace
