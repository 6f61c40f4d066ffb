/*
 * Judges boxes given as centre and half size, by frustum planes or by how large they appear, and
 * converts object-space boxes to world space. The two TestPlanesAABB overloads share OutsidePlane,
 * and SizeTest compares the result of CalcBoundsScreenSizePercent, while SizeTestInEvalute needs
 * only a distance and a field of view, no matrix.
 */
#include "render/modules/cpu_culling_utility.h"

#include <algorithm>
#include <cmath>

namespace SrpEngine::Culling {

using Runtime::Matrix4x4;
using Runtime::Vector2;
using Runtime::Vector3;
using Runtime::Vector4;

const std::array<Vector3, 8> CPUCullingUtility::AggressiveExtentArray = {
    Vector3(1, 1, 1),   Vector3(1, 1, -1),   Vector3(1, -1, 1),   Vector3(1, -1, -1),
    Vector3(-1, 1, 1),  Vector3(-1, 1, -1),  Vector3(-1, -1, 1),  Vector3(-1, -1, -1)};

namespace {

// d places the centre relative to the plane and r is the box's reach along the normal, so d + r
// belongs to the innermost corner. For the plane (1, 0, 0, 5), a box at x = -7 with half size 1
// gives -2 + 1 = -1 and is outside; half size 3 gives 1 and is not. A box just touching the plane
// gives 0 and is kept.
inline bool OutsidePlane(const Vector4& p, const Vector3& c, const Vector3& e) {
  const float d = p.x * c.x + p.y * c.y + p.z * c.z + p.w;
  const float r = std::fabs(p.x) * e.x + std::fabs(p.y) * e.y + std::fabs(p.z) * e.z;
  return d + r < 0.0f;
}

}  // namespace

// The test is conservative: a box beyond a frustum corner can pass although no part of it is in
// view, because no single plane has it wholly outside.
bool CPUCullingUtility::TestPlanesAABB(std::span<const Vector4> frustumPlanes, const Vector3& center,
                                       const Vector3& extent) {
  const size_t n = std::min<size_t>(frustumPlanes.size(), 6);
  for (size_t i = 0; i < n; ++i) {
    if (OutsidePlane(frustumPlanes[i], center, extent)) return false;
  }
  return true;
}

bool CPUCullingUtility::TestPlanesAABB(const std::array<Vector4, 6>& frustumPlanes, const Vector3& center,
                                       const Vector3& extent) {
  for (const Vector4& p : frustumPlanes) {
    if (OutsidePlane(p, center, extent)) return false;
  }
  return true;
}

bool CPUCullingUtility::SizeTestInEvalute(const Vector3& cameraPos, float fov, const Vector3& center,
                                          const Vector3& extents, float minScreenSizePercent) {
  const float r = std::max({extents.x, extents.y, extents.z});
  const float dist = glm::length(center - cameraPos);
  const float halfHeight = dist * std::tan(glm::radians(fov * 0.5f));
  // At the camera (or with a flat view) the quotient is undefined: 0/0 would
  // hide a zero-size box standing where the camera is.
  if (!(halfHeight > 0.0f)) return true;
  // The threshold is a fraction, not a number out of 100. With a 60 degree view at distance 10 the
  // half-height is about 5.77, so a half size of 0.577 gives about 0.1.
  return r / halfHeight > minScreenSizePercent;
}

Vector2 CPUCullingUtility::CalcBoundsScreenSizePercent(const Vector3& center, const Vector3& extent,
                                                       const Matrix4x4& vpMatrix) {
  // The range starts inverted so that the first corner sets both ends. A NaN corner loses the
  // comparisons and changes nothing; if all are NaN, each size comes out as -1, which SizeTest
  // turns into 0.
  float minX = 1, minY = 1, maxX = -1, maxY = -1;
  for (const Vector3& sign : AggressiveExtentArray) {
    const Vector4 clip = vpMatrix * Vector4(center + extent * sign, 1.0f);
    const float x = std::clamp(clip.x / clip.w, -1.0f, 1.0f);
    const float y = std::clamp(clip.y / clip.w, -1.0f, 1.0f);
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  // Corners spanning -0.5 to 0.5 become 0.25 to 0.75, a share of 0.5.
  return {(maxX * 0.5f + 0.5f) - (minX * 0.5f + 0.5f), (maxY * 0.5f + 0.5f) - (minY * 0.5f + 0.5f)};
}

bool CPUCullingUtility::SizeTest(const Vector3& center, const Vector3& extents, const Matrix4x4& vpMatrix,
                                 float minScreenSizePercent) {
  const Vector2 size = CalcBoundsScreenSizePercent(center, extents, vpMatrix);
  const float w = size.x > 0 ? size.x : 0.0f;  // NaN compares false
  const float h = size.y > 0 ? size.y : 0.0f;
  return std::max(w, h) > minScreenSizePercent;
}

void CPUCullingUtility::CalcBoundsWS(const Vector3& centerOS, const Vector3& extentsOS,
                                     const Matrix4x4& localToWorldMatrix, Vector3& posWS, Vector3& extentsWS) {
  posWS = Vector3(localToWorldMatrix * Vector4(centerOS, 1.0f));
  const Vector3 hi = Vector3(localToWorldMatrix * Vector4(centerOS + extentsOS, 1.0f));
  const Vector3 lo = Vector3(localToWorldMatrix * Vector4(centerOS - extentsOS, 1.0f));
  // The translation cancels in the subtraction, and abs keeps the half size from going negative
  // when a rotation or mirroring swaps the two corners.
  extentsWS = glm::abs(hi - lo) * 0.5f;
}

}  // namespace SrpEngine::Culling
