// Box tests on the processor, shared by the culling code and the scene
// streaming.
#pragma once

#include <array>
#include <span>

#include "runtime/math.h"

namespace SrpEngine::Culling {

class CPUCullingUtility {
 public:
  // False as soon as the box (centre, half size) lies wholly on the outer
  // side of one of the first six planes (normal xyz, distance w); true
  // otherwise. Fewer than six planes test only those given.
  static bool TestPlanesAABB(std::span<const Runtime::Vector4> frustumPlanes, const Runtime::Vector3& center,
                             const Runtime::Vector3& extent);
  static bool TestPlanesAABB(const std::array<Runtime::Vector4, 6>& frustumPlanes, const Runtime::Vector3& center,
                             const Runtime::Vector3& extent);
};

}  // namespace SrpEngine::Culling
