/*
 * Builds the six planes of a view volume by adding and subtracting the rows of a world-to-clip
 * matrix, and tests boxes against such planes. The float and double overloads end in the same
 * template, which works in the matrix's own precision and narrows only the finished planes. An
 * atomic flag decides whether callers get the routine as a function pointer; direct calls ignore
 * it.
 */
#include "runtime/render/geometry_utility.h"

#include <atomic>
#include <cmath>

#include "runtime/render/camera.h"

namespace Runtime {
namespace {

std::atomic<bool> routineAvailable{true};

template <class V>
Plane Normalised(const V& p) {
  const glm::vec<3, typename V::value_type> n(p.x, p.y, p.z);
  const auto length = glm::length(n);
  // Negated so that a NaN length also ends here, which `length <= 0` would let through.
  if (!(length > 0)) return Plane{};
  return Plane{Vector3(n / length), static_cast<float>(p.w / length)};
}

template <class M>
void ExtractRows(std::span<Plane> planes, const M& m) {
  if (planes.size() < 6) return;
  using V = typename M::col_type;
  // glm is column-major: row i is (m[0][i], m[1][i], m[2][i], m[3][i]).
  const auto row = [&m](int i) { return V(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const V r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  // Clip space keeps -w <= x <= w, so w + x >= 0 is the left plane and w - x >= 0 the right. The
  // near plane likewise assumes depth from -w, so pass the engine's projection, not one remapped
  // to 0..1.
  planes[0] = Normalised(r3 + r0);  // left
  planes[1] = Normalised(r3 - r0);  // right
  planes[2] = Normalised(r3 + r1);  // bottom
  planes[3] = Normalised(r3 - r1);  // top
  planes[4] = Normalised(r3 + r2);  // near
  planes[5] = Normalised(r3 - r2);  // far
}

void Extract(std::span<Plane> planes, const Matrix4x4& m) {
  ExtractRows(planes, m);
}

}  // namespace

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Matrix4x4& worldToProjection) {
  std::array<Plane, 6> planes;
  Extract(planes, worldToProjection);
  return planes;
}

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Camera* camera) {
  if (!camera) return {};
  return CalculateFrustumPlanes(camera->projectionMatrix() * camera->worldToCameraMatrix());
}

void GeometryUtility::CalculateFrustumPlanes(const Matrix4x4& worldToProjection, std::span<Plane> planes) {
  Extract(planes, worldToProjection);
}

void GeometryUtility::CalculateFrustumPlanes(const glm::dmat4& worldToProjection, std::span<Plane> planes) {
  ExtractRows(planes, worldToProjection);
}

GeometryUtility::ExtractPlanesRoutine GeometryUtility::FindExtractPlanesRoutine() {
  return routineAvailable.load() ? &Extract : nullptr;
}

void GeometryUtility::SetExtractPlanesRoutineAvailable(bool available) {
  routineAvailable.store(available);
}

bool GeometryUtility::TestPlanesAABB(std::span<const Plane> planes, const Bounds& bounds) {
  for (const Plane& p : planes) {
    // The box corner farthest along the normal.
    const Vector3 e = bounds.extents;
    // With normal (0.6, 0.8, 0) and extents (1, 2, 3) the reach is 2.2: a centre at distance -2
    // passes, one at -3 is rejected.
    const float reach = std::abs(p.normal.x) * e.x + std::abs(p.normal.y) * e.y + std::abs(p.normal.z) * e.z;
    if (p.GetDistanceToPoint(bounds.center) + reach < 0) return false;
  }
  // The test is conservative: a box beyond a corner of the volume can pass, and an empty span
  // accepts any box.
  return true;
}

}  // namespace Runtime
