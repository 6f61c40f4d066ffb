/*
 * Stateless arithmetic for packing values into bits, bounding points and placing shadow slices in
 * an atlas. The variable-width field functions share one mask, and a value survives a round trip
 * only if both directions get the same offset and width. The enclosing sphere grows step by step:
 * a scan keeps a candidate and asks FromSupport for a new one when a point falls outside it. A
 * shadow slice needs its offsets, resolution and world-to-texture matrix set before
 * ApplySliceTransform squeezes that matrix into the slice's rectangle.
 */
#include "render/features/render_utilities.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "runtime/render/system_info.h"

namespace Qel::Rendering::SRP {

using Runtime::Matrix4x4;
using Runtime::Vector2;
using Runtime::Vector3;
using Runtime::Vector4;

namespace {

// Ten bits give 1024 - 1 = 1023. The count is cut to five bits because shifting a 32-bit value by
// 32 or more is undefined in C++.
std::uint32_t Mask(int numBits) { return (1u << (static_cast<unsigned>(numBits) & 31u)) - 1u; }

// The integer part, kept inside int32 (NaN reads 0), so that no input is
// undefined behaviour.
std::int32_t IntegerPart(float v) {
  if (!(v == v)) return 0;
  // As a float this limit rounds up to 2147483648, so the test catches the first value the cast
  // could not hold.
  if (v >= 2147483647.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<std::int32_t>(v);
}

}  // namespace

std::int32_t Packing::Pack1616To32(glm::ivec2 data) {
  // y is masked so that the sign bits of a negative value cannot overwrite x: (1, -1) packs to
  // 0x0001FFFF and unpacks as (1, 65535).
  const std::uint32_t packed = (static_cast<std::uint32_t>(data.x) << 16) | (static_cast<std::uint32_t>(data.y) & 0xFFFFu);
  return static_cast<std::int32_t>(packed);
}

glm::ivec2 Packing::UnPack32To1616(std::int32_t data) {
  return {data >> 16, static_cast<std::int32_t>(static_cast<std::uint32_t>(data) & 0xFFFFu)};
}

std::uint32_t Packing::BitFieldExtract(std::uint32_t data, int offset, int numBits) {
  return (data >> (static_cast<unsigned>(offset) & 31u)) & Mask(numBits);
}

std::uint32_t Packing::UnpackInt(float f, int numBits) {
  // Adding 0.5 before the truncation rounds to nearest: 0.5 at 8 bits gives 127.5 + 0.5 = 128.
  // Double holds the wide masks exactly, which float cannot.
  const double v = static_cast<double>(f) * static_cast<double>(Mask(numBits)) + 0.5;
  // Written as a negation so that NaN also ends at 0 and never reaches the cast.
  if (!(v > 0.0)) return 0;
  if (v >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(v);
}

// No mask follows the conversion, so src must lie in [0, 1] to stay inside its field. The other
// bits are zero, which lets callers OR several fields together.
std::uint32_t Packing::PackFloatToUInt(float src, int offset, int numBits) {
  return UnpackInt(src, numBits) << (static_cast<unsigned>(offset) & 31u);
}

float Packing::UnpackUIntToFloat(std::uint32_t src, int offset, int numBits) {
  // The mask is the divisor, so the width must be 1 to 31. At 8 bits a stored 128 reads back as
  // 128 / 255, about 0.502.
  return static_cast<float>(BitFieldExtract(src, offset, numBits)) / static_cast<float>(Mask(numBits));
}

std::uint32_t Packing::PackToR10G10B10A2(Vector4 rgba) {
  const auto field = [](float v, float scale) { return static_cast<std::uint32_t>(IntegerPart(v * scale + 0.5f)); };
  return field(rgba.x, 1023.0f) | field(rgba.y, 1023.0f) << 10 | field(rgba.z, 1023.0f) << 20 |
         field(rgba.w, 3.0f) << 30;
}

Vector4 Packing::UnpackFromR10G10B10A2(std::uint32_t rgba) {
  constexpr float k10 = 1.0f / 1023.0f, k2 = 1.0f / 3.0f;
  return {static_cast<float>(rgba & 1023u) * k10, static_cast<float>((rgba >> 10) & 1023u) * k10,
          static_cast<float>((rgba >> 20) & 1023u) * k10, static_cast<float>(rgba >> 30) * k2};
}

Vector2 Packing::PackNormalHemiOctEncode(Vector3 n) {
  const float l1norm = std::abs(n.x) + std::abs(n.y) + std::abs(n.z);
  // Dividing by the L1 norm makes |x| + |y| + |z| = 1, so z need not be stored. (0.6, 0, 0.8)
  // scales to about (0.429, 0, 0.571) and encodes as (0.429, 0.429).
  const Vector3 res = n * (1.0f / l1norm);
  return {res.x + res.y, res.x - res.y};
}

Vector3 Packing::UnpackNormalHemiOctEncode(Vector2 f) {
  // Half the sum and half the difference recover x and y; z is what they leave of 1. Normalizing
  // then returns from the octahedron to the unit sphere.
  const Vector2 val((f.x + f.y) * 0.5f, (f.x - f.y) * 0.5f);
  return glm::normalize(Vector3(val.x, val.y, 1.0f - std::abs(val.x) - std::abs(val.y)));
}

Runtime::Bounds BoundsUtility::CalcBoundsInPositions(std::span<const Vector4> positions) {
  if (positions.empty()) return {};
  // Starting from the first position, not from zero, keeps the origin out of a box that does not
  // contain it.
  Vector3 lo(positions[0]), hi(positions[0]);
  for (std::size_t i = 1; i < positions.size(); ++i) {
    lo = glm::min(lo, Vector3(positions[i]));
    hi = glm::max(hi, Vector3(positions[i]));
  }
  return Runtime::Bounds::FromMinMax(lo, hi);
}

EnclocingSphere::Sphere EnclocingSphere::FromSupport(std::span<const Vector3> support) {
  // Worked in double: the circumcentres of thin triangles and flat
  // tetrahedra lose too much in float.
  using glm::dvec3;
  constexpr double kPad = 1e-5;
  constexpr double kFlat = 1e-12;  // relative size under which a support set is degenerate
  const auto sphere = [](const dvec3& center, double radius) {
    return Sphere{Vector3(center), static_cast<float>(radius)};
  };
  switch (support.size()) {
    case 1: return {support[0], 0.0f};
    case 2: {
      const dvec3 a(support[0]), b(support[1]);
      return sphere((a + b) * 0.5, glm::length(b - a) * 0.5 + kPad);
    }
    case 3: {
      const dvec3 a(support[0]), ab = dvec3(support[1]) - a, ac = dvec3(support[2]) - a;
      const dvec3 n = glm::cross(ab, ac);
      const double nn = glm::dot(n, n), abab = glm::dot(ab, ab), acac = glm::dot(ac, ac);
      // nn is |ab|² |ac|² sin², so the test is independent of the triangle's size. Coincident
      // points give 0 and are rejected before the division by nn.
      if (!(nn > kFlat * abab * acac)) return {};
      // Circumcentre relative to a: with ab = (2, 0, 0) and ac = (0, 2, 0), the offset is (32, 32,
      // 0) / 32 = (1, 1, 0).
      const dvec3 offset = (acac * glm::cross(n, ab) + abab * glm::cross(ac, n)) / (2.0 * nn);
      return sphere(a + offset, glm::length(offset) * (1.0 + kPad));
    }
    case 4: {
      const dvec3 a(support[0]), u = dvec3(support[1]) - a, v = dvec3(support[2]) - a, w = dvec3(support[3]) - a;
      const double det = 2.0 * glm::dot(u, glm::cross(v, w));
      const double scale = glm::length(u) * glm::length(v) * glm::length(w);
      if (!(std::abs(det) > kFlat * scale)) return {};
      const dvec3 offset =
          (glm::dot(u, u) * glm::cross(v, w) + glm::dot(v, v) * glm::cross(w, u) + glm::dot(w, w) * glm::cross(u, v)) /
          det;
      return sphere(a + offset, glm::length(offset) * (1.0 + kPad));
    }
    default: return {};
  }
}

EnclocingSphere::Sphere EnclocingSphere::GetEnclosingSphere(std::span<const Vector3> points) {
  const int n = static_cast<int>(points.size());
  if (n == 0) return {};
  // The move-to-front list over a copy of the points, as links.
  std::vector<int> next(static_cast<std::size_t>(n)), prev(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    next[static_cast<std::size_t>(i)] = i + 1 < n ? i + 1 : -1;
    prev[static_cast<std::size_t>(i)] = i - 1;
  }
  int head = 0;
  const auto moveToFront = [&](int j) {
    if (j == head) return;
    const auto uj = static_cast<std::size_t>(j);
    // Unlinking needs no test for a missing predecessor, because the head has already returned
    // above.
    next[static_cast<std::size_t>(prev[uj])] = next[uj];
    if (next[uj] >= 0) prev[static_cast<std::size_t>(next[uj])] = prev[uj];
    prev[static_cast<std::size_t>(head)] = j;
    next[uj] = head;
    prev[uj] = -1;
    head = j;
  };

  // The recursion of the textbook form, one frame per support point (at
  // most five frames): each frame scans the list up to its end point.
  struct Frame {
    int end;      // the point that made this frame (-1: the whole list)
    int k;        // the next point to test
    int pending;  // the point pushed for the frame above, moved to the front on return
  };
  std::array<Frame, 5> stack{};
  std::array<Vector3, 4> support{};
  std::size_t supportCount = 0;
  std::size_t depth = 0;
  Sphere current{Vector3(0.0f), -1.0f};  // contains nothing until a point is taken
  stack[depth++] = {-1, head, -1};
  while (depth > 0) {
    Frame& f = stack[depth - 1];
    if (f.pending >= 0) {
      --supportCount;
      moveToFront(f.pending);
      f.pending = -1;
    }
    bool descended = false;
    // Four points fix a sphere, so a frame entered with four scans nothing and returns at once.
    if (supportCount < 4) {
      while (f.k != f.end) {
        const int j = f.k;
        // The successor is saved before descending, because j is moved to the front when the
        // deeper frame returns.
        f.k = next[static_cast<std::size_t>(j)];
        if (Contains(current, points[static_cast<std::size_t>(j)])) continue;
        f.pending = j;
        support[supportCount++] = points[static_cast<std::size_t>(j)];
        current = FromSupport(std::span<const Vector3>(support.data(), supportCount));
        // The new frame rechecks just the points ahead of j, now with j held on the surface.
        stack[depth++] = {j, head, -1};
        descended = true;
        break;
      }
    }
    if (!descended) --depth;
  }
  return current.radius < 0.0f ? Sphere{} : current;
}

void ShadowSliceData::Clear() {
  viewMatrix = Matrix4x4(1.0f);
  projectionMatrix = Matrix4x4(1.0f);
  shadowTransform = Matrix4x4(1.0f);
  offsetX = offsetY = 0;
  resolution = 1024;
}

Matrix4x4 ShadowUtils::GetShadowTransform(Matrix4x4 proj, const Matrix4x4& view) {
  // Negating the depth row turns the reversed depth direction back, so the same scale and bias
  // serves both conventions.
  if (Runtime::SystemInfo::usesReversedZBuffer())
    for (int column = 0; column < 4; ++column) proj[column][2] = -proj[column][2];
  Matrix4x4 textureScaleAndBias(0.5f);
  // The diagonal constructor also put 0.5 in w; this column sets it back to 1 and adds the bias,
  // so -1 maps to 0 and 1 to 1.
  textureScaleAndBias[3] = Vector4(0.5f, 0.5f, 0.5f, 1.0f);
  return textureScaleAndBias * proj * view;
}

int ShadowUtils::GetMaxTileResolutionInAtlas(int atlasWidth, int atlasHeight, int tileCount) {
  int resolution = std::min(atlasWidth, atlasHeight);
  if (resolution <= 0) return 0;
  if (tileCount <= 0) return resolution;
  const auto tiles = [&](int r) {
    return static_cast<std::int64_t>(atlasWidth / r) * static_cast<std::int64_t>(atlasHeight / r);
  };
  // For a 2048 x 1024 atlas and four tiles, 1024 holds 2 x 1, so the size halves to 512, which
  // holds 4 x 2.
  while (tiles(resolution) < tileCount) {
    resolution >>= 1;
    if (resolution == 0) return 0;
  }
  return resolution;
}

void ShadowUtils::ApplySliceTransform(ShadowSliceData& shadowSliceData, int atlasWidth, int atlasHeight) {
  const float oneOverAtlasWidth = 1.0f / static_cast<float>(atlasWidth);
  const float oneOverAtlasHeight = 1.0f / static_cast<float>(atlasHeight);
  Matrix4x4 sliceTransform(1.0f);
  sliceTransform[0][0] = static_cast<float>(shadowSliceData.resolution) * oneOverAtlasWidth;
  sliceTransform[1][1] = static_cast<float>(shadowSliceData.resolution) * oneOverAtlasHeight;
  sliceTransform[3][0] = static_cast<float>(shadowSliceData.offsetX) * oneOverAtlasWidth;
  sliceTransform[3][1] = static_cast<float>(shadowSliceData.offsetY) * oneOverAtlasHeight;
  // Multiplied on the left, so it acts on finished texture coordinates: resolution 1024 at offset
  // 1024 in a 2048 atlas maps 0..1 to 0.5..1. Each call compounds with the last, so the matrix
  // must be rebuilt before placing the slice again.
  shadowSliceData.shadowTransform = sliceTransform * shadowSliceData.shadowTransform;
}

}  // namespace Qel::Rendering::SRP
