// Box tests on the processor: frustum, screen size and world-space bounds.
// Pure functions over plain floats, shared by the bounds-culling module and
// the scene streaming.
#pragma once

#include <array>
#include <span>

#include "runtime/math.h"

namespace SrpEngine::Culling {

class CPUCullingUtility {
 public:
  // The eight corner sign vectors, (1,1,1) first and (-1,-1,-1) last.
  static const std::array<Runtime::Vector3, 8> AggressiveExtentArray;

  // False as soon as the box (centre, half size) lies wholly on the outer
  // side of one of the first six planes (normal xyz, distance w); true
  // otherwise. Fewer than six planes test only those given.
  static bool TestPlanesAABB(std::span<const Runtime::Vector4> frustumPlanes, const Runtime::Vector3& center,
                             const Runtime::Vector3& extent);
  static bool TestPlanesAABB(const std::array<Runtime::Vector4, 6>& frustumPlanes, const Runtime::Vector3& center,
                             const Runtime::Vector3& extent);

  // True when the largest half size covers more than minScreenSizePercent of
  // the half-height of a view with vertical field of view `fov` (degrees) at
  // the box's distance. A box at the camera itself counts as visible.
  static bool SizeTestInEvalute(const Runtime::Vector3& cameraPos, float fov, const Runtime::Vector3& center,
                                const Runtime::Vector3& extents, float minScreenSizePercent);

  // True when the larger of the two screen shares of CalcBoundsScreenSizePercent
  // (negative or not-a-number counting as 0) exceeds minScreenSizePercent.
  static bool SizeTest(const Runtime::Vector3& center, const Runtime::Vector3& extents,
                       const Runtime::Matrix4x4& vpMatrix, float minScreenSizePercent);

  // The width and height, as shares of the screen in [0, 1], of the
  // rectangle around the eight projected corners clipped to the view.
  static Runtime::Vector2 CalcBoundsScreenSizePercent(const Runtime::Vector3& center, const Runtime::Vector3& extent,
                                                      const Runtime::Matrix4x4& vpMatrix);

  // An object-space box taken to world space: the transformed centre, and
  // half the per-axis distance between the transformed max and min corners.
  static void CalcBoundsWS(const Runtime::Vector3& centerOS, const Runtime::Vector3& extentsOS,
                           const Runtime::Matrix4x4& localToWorldMatrix, Runtime::Vector3& posWS,
                           Runtime::Vector3& extentsWS);
};

}  // namespace SrpEngine::Culling
