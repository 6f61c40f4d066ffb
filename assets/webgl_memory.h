// The loading layer's memory budget: the device memory class that the pools
// read for life times and cache sizes; on Low devices a monitor that samples
// reserved plus estimated graphics memory once a second into a state, a kill
// percent, an unload window and a periodic unused-asset sweep; the unload and
// destroy policies; and the texture and mesh memory estimates.
// Main thread only; all state is static.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace Runtime {
class Object;
class Texture2D;
class Mesh;
}  // namespace Runtime

namespace SrpEngine::WebGL {

class WebGLMemory {
 public:
  enum class MemoryCapacity : std::int32_t { Big = 0, Normal = 1, Low = 2 };
  enum class MemoryState : std::int32_t { Safe = 0, Warm = 1, Dangerous = 2, Crash = 3 };
  enum class AssetUnloadPolicy : std::int32_t {
    Normal = 0,
    UnloadInMemWarm = 1,
    UnloadInMemDangerous = 2,
    NotUnload = 3
  };
  enum class GoDestroyPolicy : std::int32_t {
    Normal = 0,
    DestroyInMemWarm = 1,
    DestroyInMemDangerous = 2,
    NotDestroy = 3
  };

  static inline float nextCheckMemTime = 0.0f;
  static inline MemoryState memoryState = MemoryState::Safe;
  static inline std::int64_t reserveMem = 0;
  // Estimated bytes of the textures and meshes the pools hold; the pools add and take.
  static inline std::int32_t graphicMem = 0;
  static inline std::int32_t curMemMb = 0;
  // Set by the device facade before Initialize.
  static inline MemoryCapacity memoryCapacity = MemoryCapacity::Low;
  static inline std::array<std::int32_t, 4> memThresholds{};
  static inline bool isInitialized = false;
  static inline std::array<float, 4> killLessHpPercents{0.0f, 0.0f, 0.3f, 0.8f};
  static inline float curKillLessHpPercent = 0.0f;
  static inline bool isNeedUnloadAsset = false;
  static inline float unloadEndTime = 0.0f;
  static inline float nextUnloadAllUnUseTime = 0.0f;
  static inline float unloadAllUnUseTimes = 0.0f;

  // The engine's total reserved memory in bytes; the host (or a test) sets
  // it. Without one the monitor reads 0.
  static inline std::function<std::int64_t()> reservedMemorySource;
  // Replaces the engine's sweep of every asset no longer referenced (tests);
  // without one the runtime's Resources::UnloadUnusedAssets runs. Its name is for the log.
  static inline std::function<void()> unloadUnusedAssets;
  static inline std::string unloadUnusedAssetsName = "UnloadUnusedAssets";

  // Marks initialised and takes the thresholds of the current class.
  static void Initialize();
  // Back to the start values (class Low); thresholds and the last sample stay.
  static void OnGameStop();
  static void SetMemoryThreshold(std::int32_t mem0, std::int32_t mem1, std::int32_t mem2, std::int32_t mem3);
  // The monitor step: only when initialised, on Low devices, once a second.
  // A state change goes to the host's OnMemoryStateChange.
  static void Update();

  // Whether an unreferenced asset past its life may be unloaded now.
  static bool IsNeedUnloadAsset(AssetUnloadPolicy unloadPolicy);
  // Whether a cached instance past its life may be destroyed now.
  static bool IsNeedDestroy(GoDestroyPolicy destroyPolicy);

  // Estimated bytes of a 2D texture, a sprite (its texture) or a mesh; 0 for null and other objects.
  static std::int32_t CalcAssetMemSize(const Runtime::Object* asset, bool isSceneMesh);
  static std::int32_t CalcTextureSize(const Runtime::Texture2D& texture);
  // Bits per pixel count of a format id, mips and size, as bytes.
  static std::int32_t CalcTextureSize(std::int32_t width, std::int32_t height, std::int32_t formatId,
                                      std::int32_t mipCount, const std::string& name);
  static std::int32_t CalcMeshSize(const Runtime::Mesh& mesh, bool isSceneMesh);
  static std::int32_t CalcMeshSize(std::int64_t vertexCount, std::int64_t attributeCount,
                                   std::int64_t indexCount, bool isSceneMesh);
  // The profiler's run-time size of an object; there is no profiler here, so 0.
  static std::int32_t CalcProfilerSize(const Runtime::Object* obj);

  static const std::array<std::int32_t, 4>& ThresholdsOf(MemoryCapacity capacity);
};

}  // namespace SrpEngine::WebGL
