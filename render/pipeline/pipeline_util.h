// What every pass and feature of the pipeline shares besides the shader
// constants: the cached device facts and the pipeline's object-name cache.
// Main thread only.
#pragma once

#include <optional>

#include "core/object_names.h"
#include "render/pipeline/srp_pools.h"

namespace Qel::Rendering::SRP {

// Device facts, each asked of the engine once and kept for the process.
// While the simulator flag is set every answer but instancing is false
// (and nothing is asked).
class SystemInfos {
 public:
  static void SetIsSimulator(bool isSimulator) { s_isSimulator = isSimulator; }
  static bool isSimulator() { return s_isSimulator; }

  // Compute shaders with at least 4 compute buffers readable in vertex programs.
  static bool IsSupportGPUDriven();
  static bool IsSupportsAsyncCompute();
  // Tile-based GPUs: render-buffer load and store actions matter.
  static bool IsUseLoadSoreActions();
  static bool IsSupportsAsyncGPUReadback();
  static bool IsSupportsInstancing();
  // Never asked: always false.
  static bool IsSupportsDynamicScale() { return false; }

  // Forgets the answers and the simulator flag (tests, a new device profile).
  static void Reset();

 private:
  // Empty until asked.
  using Cached = std::optional<bool>;
  template <class Ask>
  static bool Answer(Cached& cached, Ask ask);

  static inline bool s_isSimulator = false;
  static inline Cached s_IsSupportGPUDriven, s_supportsAsyncCompute, s_useLoadStoreActions,
      s_supportsAsyncGPUReadback, s_supportsInstancing;
};

// The pipeline's name cache: the module engine's design with 8192 slots.
// Nothing in the pipeline calls it; the module engine keeps its own.
class ObjectNames : public SrpEngine::ObjectNameSlots, public Singleton<ObjectNames> {
 public:
  static constexpr int MAX_SLOT_SIZE = 8192;

 private:
  friend class Vantor::Singleton<ObjectNames>;
  ObjectNames() : ObjectNameSlots(MAX_SLOT_SIZE) {}
};

}  // namespace Qel::Rendering::SRP
