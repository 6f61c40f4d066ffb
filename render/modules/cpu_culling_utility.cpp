#include "render/modules/cpu_culling_utility.h"

#include <algorithm>
#include <cmath>

namespace SrpEngine::Culling {

bool CPUCullingUtility::TestPlanesAABB(std::span<const Runtime::Vector4> frustumPlanes,
                                       const Runtime::Vector3& center, const Runtime::Vector3& extent) {
  const std::size_t count = std::min<std::size_t>(frustumPlanes.size(), 6);
  for (std::size_t i = 0; i < count; ++i) {
    const Runtime::Vector4& p = frustumPlanes[i];
    const float dist = p.x * center.x + p.y * center.y + p.z * center.z + p.w;
    const float radius = std::abs(p.x) * extent.x + std::abs(p.y) * extent.y + std::abs(p.z) * extent.z;
    if (dist + radius < 0) return false;
  }
  return true;
}

bool CPUCullingUtility::TestPlanesAABB(const std::array<Runtime::Vector4, 6>& frustumPlanes,
                                       const Runtime::Vector3& center, const Runtime::Vector3& extent) {
  return TestPlanesAABB(std::span<const Runtime::Vector4>(frustumPlanes), center, extent);
}

}  // namespace SrpEngine::Culling
