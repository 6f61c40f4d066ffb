// Frustum planes of cameras and projection matrices.
#pragma once

#include <array>
#include <span>

#include "runtime/math.h"

namespace Runtime {

class Camera;

class GeometryUtility {
 public:
  // The six planes of the view volume of a world-to-clip matrix, in the
  // engine's order: left, right, bottom, top, near, far. Normals are unit
  // length and point into the volume, so inside points have a positive
  // distance.
  static std::array<Plane, 6> CalculateFrustumPlanes(const Matrix4x4& worldToProjection);
  // The camera's projection matrix times its world-to-camera matrix; all
  // planes face up through the origin for a null camera.
  static std::array<Plane, 6> CalculateFrustumPlanes(const Camera* camera);
  // Writes the planes into the first six entries of `planes` without
  // allocating; does nothing when it holds fewer than six.
  static void CalculateFrustumPlanes(const Matrix4x4& worldToProjection, std::span<Plane> planes);
  // The same from a double-precision matrix. The far plane comes from the
  // difference of two nearly equal rows, so a float world-to-clip product
  // loses precision there in proportion to far / near; a product built in
  // double keeps the planes within float rounding of the camera's matrices.
  static void CalculateFrustumPlanes(const glm::dmat4& worldToProjection, std::span<Plane> planes);

  // The engine's in-place extraction routine as a plain function, or null
  // where the engine offers none. Tests switch it off to exercise callers'
  // fallbacks.
  using ExtractPlanesRoutine = void (*)(std::span<Plane> planes, const Matrix4x4& worldToProjection);
  static ExtractPlanesRoutine FindExtractPlanesRoutine();
  static void SetExtractPlanesRoutineAvailable(bool available);

  // Whether a box is at least partly on the inner side of every plane.
  static bool TestPlanesAABB(std::span<const Plane> planes, const Bounds& bounds);
};

}  // namespace Runtime
