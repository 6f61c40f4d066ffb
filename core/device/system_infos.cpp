#include "core/device/system_infos.h"

#include <optional>

#include "runtime/render/system_info.h"

namespace SrpEngine {
namespace {

struct Cache {
  std::optional<bool> computeShader, bufferInputsVertex, asyncCompute, loadStoreActions, asyncReadback,
      instancing;
  SystemInfos::ComputeGroup maxComputeGroup;
};

Cache cache;

template <class Ask>
bool Cached(std::optional<bool>& slot, Ask ask) {
  if (!slot) slot = ask();
  return *slot;
}

}  // namespace

bool SystemInfos::IsSupportComputeShader() {
  return Cached(cache.computeShader,
                [] { return Runtime::SystemInfo::supportsComputeShaders() && !s_isSimulator; });
}

bool SystemInfos::IsSupportBufferInputsVertex() {
  return Cached(cache.bufferInputsVertex,
                [] { return Runtime::SystemInfo::maxComputeBufferInputsVertex() >= 4 && !s_isSimulator; });
}

bool SystemInfos::IsSupportsAsyncCompute() {
  return Cached(cache.asyncCompute,
                [] { return Runtime::SystemInfo::supportsAsyncCompute() && !s_isSimulator; });
}

bool SystemInfos::IsUseLoadSoreActions() {
  return Cached(cache.loadStoreActions,
                [] { return Runtime::SystemInfo::usesLoadStoreActions() && !s_isSimulator; });
}

bool SystemInfos::IsSupportsAsyncGPUReadback() {
  return Cached(cache.asyncReadback,
                [] { return Runtime::SystemInfo::supportsAsyncGPUReadback() && !s_isSimulator; });
}

bool SystemInfos::IsSupportsInstancing() {
  return Cached(cache.instancing, [] { return Runtime::SystemInfo::supportsInstancing(); });
}

SystemInfos::ComputeGroup SystemInfos::GetMaxComputeGroup() {
  if (cache.maxComputeGroup.total == -1) {
    cache.maxComputeGroup = {
        Runtime::SystemInfo::maxComputeWorkGroupSizeX(), Runtime::SystemInfo::maxComputeWorkGroupSizeY(),
        Runtime::SystemInfo::maxComputeWorkGroupSizeZ(), Runtime::SystemInfo::maxComputeWorkGroupSize()};
  }
  return cache.maxComputeGroup;
}

bool SystemInfos::IsSupportComputeGroupSize(std::int32_t gx, std::int32_t gy, std::int32_t gz) {
  const ComputeGroup g = GetMaxComputeGroup();
  // Exact: three 32-bit factors can pass 64 bits.
  const __int128 threads = static_cast<__int128>(gx) * gy * gz;
  return g.x >= gx && g.y >= gy && g.z >= gz && g.total >= threads;
}

void SystemInfos::ResetForTests() {
  cache = {};
  s_isAssetBundle = false;
  s_batteryLevel = 0;
  s_isSimulator = false;
}

}  // namespace SrpEngine
