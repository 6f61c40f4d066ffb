// Frustum planes into an array the caller owns, through the engine's
// allocation-free routine when it has one (looked up once), else through
// its public routine and a copy.
#pragma once

#include <span>

#include "runtime/render/camera.h"
#include "runtime/render/geometry_utility.h"
#include "runtime/math.h"

namespace Vantor {

class GeometryUtilityHelper {
 public:
  // The camera's projection matrix times its world-to-camera matrix. A null
  // camera writes nothing.
  static void ExtractPlanes(std::span<Runtime::Plane> planes, const Runtime::Camera* camera);
  // Writes planes[0..5] in the engine's order (left, right, bottom, top,
  // near, far). An array of fewer than six is refused with an error line.
  static void ExtractPlanes(std::span<Runtime::Plane> planes,
                            const Runtime::Matrix4x4& worldToProjectionMatrix);

  // The handle found at first use; null when the engine has no such routine.
  static Runtime::GeometryUtility::ExtractPlanesRoutine ExtractPlanesDelegate();
  // The matrix form with a given handle (null takes the copying path).
  static void ExtractPlanesWith(Runtime::GeometryUtility::ExtractPlanesRoutine routine,
                                std::span<Runtime::Plane> planes,
                                const Runtime::Matrix4x4& worldToProjectionMatrix);
};

}  // namespace Vantor
