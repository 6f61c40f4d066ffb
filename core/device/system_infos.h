// Process-wide device and mode facts: the asset-bundle mode flag every
// loading path reads, the battery level the bridges report, the simulator
// flag, and GPU capability answers asked of the device once and cached for
// the process. Main thread only.
#pragma once

#include <cstdint>

namespace SrpEngine {

class SystemInfos {
 public:
  // Asset-bundle mode; the host turns it on at start-up.
  static inline bool s_isAssetBundle = false;
  // The battery level as the platform bridges last reported it.
  static inline std::int32_t s_batteryLevel = 0;

  static void SetIsAssetBundle(bool value) { s_isAssetBundle = value; }
  static bool GetIsAssetBundle() { return s_isAssetBundle; }
  static void SetBatteryLevel(std::int32_t level) { s_batteryLevel = level; }
  static std::int32_t GetBatteryLevel() { return s_batteryLevel; }
  static void SetIsSimulator(bool value) { s_isSimulator = value; }
  static bool GetIsSimulator() { return s_isSimulator; }

  // Each answer is computed on its first call and kept; the simulator flag
  // counts as it stands at that first call.
  static bool IsSupportComputeShader();
  // At least 4 compute buffers readable in the vertex stage.
  static bool IsSupportBufferInputsVertex();
  static bool IsSupportsAsyncCompute();
  static bool IsUseLoadSoreActions();
  static bool IsSupportsAsyncGPUReadback();
  // The simulator flag plays no part here.
  static bool IsSupportsInstancing();
  static bool IsSupportsDynamicScale() { return false; }

  struct ComputeGroup {
    std::int32_t x = -1, y = -1, z = -1, total = -1;  // total -1: not read yet
  };
  // Read from the device on the first call.
  static ComputeGroup GetMaxComputeGroup();
  // x >= gx, y >= gy, z >= gz and total >= gx * gy * gz (exact).
  static bool IsSupportComputeGroupSize(std::int32_t gx, std::int32_t gy, std::int32_t gz);

  // Forgets every cached answer and clears the flags. Only tests call it.
  static void ResetForTests();

 private:
  static inline bool s_isSimulator = false;
};

}  // namespace SrpEngine
