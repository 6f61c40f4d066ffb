#include "render/pipeline/pipeline_util.h"

#include "runtime/system_info.h"

namespace Qel::Rendering::SRP {

using Runtime::SystemInfo;

template <class Ask>
bool SystemInfos::Answer(Cached& cached, Ask ask) {
  if (!cached) cached = ask();
  return *cached;
}

bool SystemInfos::IsSupportGPUDriven() {
  return !s_isSimulator && Answer(s_IsSupportGPUDriven, [] {
    return SystemInfo::supportsComputeShaders() && SystemInfo::maxComputeBufferInputsVertex() >= 4;
  });
}

bool SystemInfos::IsSupportsAsyncCompute() {
  return !s_isSimulator && Answer(s_supportsAsyncCompute, [] { return SystemInfo::supportsAsyncCompute(); });
}

bool SystemInfos::IsUseLoadSoreActions() {
  return !s_isSimulator && Answer(s_useLoadStoreActions, [] { return SystemInfo::usesLoadStoreActions(); });
}

bool SystemInfos::IsSupportsAsyncGPUReadback() {
  return !s_isSimulator &&
         Answer(s_supportsAsyncGPUReadback, [] { return SystemInfo::supportsAsyncGPUReadback(); });
}

bool SystemInfos::IsSupportsInstancing() {
  // The simulator does not change instancing.
  return Answer(s_supportsInstancing, [] { return SystemInfo::supportsInstancing(); });
}

void SystemInfos::Reset() {
  s_isSimulator = false;
  s_IsSupportGPUDriven = s_supportsAsyncCompute = s_useLoadStoreActions = s_supportsAsyncGPUReadback =
      s_supportsInstancing = std::nullopt;
}

}  // namespace Qel::Rendering::SRP
