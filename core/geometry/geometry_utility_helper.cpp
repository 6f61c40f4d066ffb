/*
 * Both public forms end in ExtractPlanesWith, which picks between the engine's routine and a
 * copied result. The camera form builds the matrix, and the matrix form supplies the handle from
 * ExtractPlanesDelegate.
 */
#include "core/geometry/geometry_utility_helper.h"

#include "runtime/log.h"

namespace Vantor {

Runtime::GeometryUtility::ExtractPlanesRoutine GeometryUtilityHelper::ExtractPlanesDelegate() {
  // The static is initialised on the first call only, so a null result is kept too and the lookup
  // is not repeated.
  static const auto routine = Runtime::GeometryUtility::FindExtractPlanesRoutine();
  return routine;
}

void GeometryUtilityHelper::ExtractPlanesWith(Runtime::GeometryUtility::ExtractPlanesRoutine routine,
                                              std::span<Runtime::Plane> planes,
                                              const Runtime::Matrix4x4& worldToProjectionMatrix) {
  // Checked ahead of both paths: with 5 planes the error is logged and nothing is written.
  if (planes.size() < 6) {
    Runtime::Debug::LogError(
        Runtime::Format("GeometryUtilityHelper.ExtractPlanes: {0} planes given, 6 needed", planes.size()));
    return;
  }
  if (routine) {
    routine(planes, worldToProjectionMatrix);
    return;
  }
  const auto fresh = Runtime::GeometryUtility::CalculateFrustumPlanes(worldToProjectionMatrix);
  for (std::size_t i = 0; i < fresh.size(); ++i) planes[i] = fresh[i];
}

void GeometryUtilityHelper::ExtractPlanes(std::span<Runtime::Plane> planes,
                                          const Runtime::Matrix4x4& worldToProjectionMatrix) {
  ExtractPlanesWith(ExtractPlanesDelegate(), planes, worldToProjectionMatrix);
}

void GeometryUtilityHelper::ExtractPlanes(std::span<Runtime::Plane> planes, const Runtime::Camera* camera) {
  if (!camera) return;
  ExtractPlanes(planes, camera->projectionMatrix() * camera->worldToCameraMatrix());
}

}  // namespace Vantor
