// Engine scenes loaded out of scene bundles together with the bundles their
// manifest entry lists. Single-mode scenes replace the current one, strictly
// one at a time, and the last few stay (by memory class) so that a return
// costs no download; additive scenes load beside it at once, by name, until
// the scripts unload them. The textures and meshes of a scene's dependency
// bundles are recorded per scene, counted in the memory estimate and freed
// with the scene. Main thread only; all state is process-wide.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/pools/webgl_asset_pools.h"
#include "runtime/scene/object.h"
#include "runtime/scene/scene.h"

namespace SrpEngine::WebGL {

class SceneLoads {
 public:
  enum class LoadState : std::int32_t {
    None = 0,
    Loading = 1,
    LoadFail = 2,
    LoadCancel = 3,
    LoadSucc = 4,
    LoadSuccAndActiving = 5,
    Unloaded = 6,
  };

  struct SceneItem {
    struct AssetItem {
      std::string bundleName;
      std::string assetName;  // the object's name in lower case
      Runtime::Ref<Runtime::Object> asset;
      bool isTexture = false;
      std::int32_t assetSize = 0;
      std::int32_t assetProfilerSize = 0;
    };
    std::string sceneBundleName;
    std::string sceneName;
    LoadState loadState = LoadState::None;
    std::vector<std::string> useAbNames;
    std::vector<AssetItem> sceneAssets;
    Runtime::LoadSceneMode loadSceneMode = Runtime::LoadSceneMode::Single;
    std::function<void(bool)> loadComplete;

    void LoadAllAssets();
    void UnloadAllAssets(bool isNeedAssetToUnload);
    void UnloadTrueAllAb();
    void TryUnloadFalseAllAb();
  };

  // Statistics shared with the mesh streaming and read by the overlay.
  static inline std::int32_t textureCount = 0;
  static inline std::int32_t meshCount = 0;
  static inline std::int32_t textureSize = 0;
  static inline std::int32_t meshSize = 0;
  static inline std::int32_t meshProfilerSize = 0;
  static inline std::int32_t totalLoadTimes = 0;     // saturates
  static inline std::int32_t totalLoadMeshSize = 0;  // saturates

  static void Initialize();
  static void Update();
  // Forgets every request and kept scene without releasing (the host unloads
  // every bundle on restart) and zeroes the statistics.
  static void OnGameStop();

  // mode 0 single, 1 additive. Throws std::runtime_error (a script error)
  // for an additive name already registered, before anything is requested.
  static void LoadScene(const std::string& bundleName, const std::string& sceneName, std::int32_t loadSceneMode,
                        std::function<void(bool)> loadComplete);
  static void UnloadScene(const std::string& sceneName);

  static bool isInitialized() { return isInitialized_; }
  // Views for the overlay and tests.
  static const std::deque<std::shared_ptr<SceneItem>>& loadSingleModeQueue() { return loadSingleModeQueue_; }
  static const std::vector<std::shared_ptr<SceneItem>>& loadedSingleScenes() { return loadedSingleScenes_; }
  static const std::map<std::string, std::shared_ptr<SceneItem>, std::less<>>& additiveSceneDic() {
    return additiveSceneDic_;
  }
  // Scenes announced as in (loadComplete(true)) and failed since start.
  static int loadedCount() { return loadedCount_; }
  static int failedCount() { return failedCount_; }

  // Tests and tools route the bundle requests elsewhere (null: the scheduler).
  static void SetBundleSource(WebGLAssetPools::IBundleSource* source) { bundleSource_ = source; }

  // Adds to a counter that only grows, stopping at the int32 maximum.
  static void AddSaturating(std::int32_t& counter, std::int64_t amount);

 private:
  static void LoadSceneInSceneItem(const std::shared_ptr<SceneItem>& item);
  static void LoadSceneAbs(const std::shared_ptr<SceneItem>& item, const std::vector<std::string>& names);
  static void Decide(const std::shared_ptr<SceneItem>& item, bool allSucceeded);
  static void Finish(const std::shared_ptr<SceneItem>& item);
  static void TryLoadNextScene();
  static void TryUnloadLastLoadedSingleScenes();

  static inline bool isInitialized_ = false;
  static inline int generation_ = 0;  // goes up at every stop
  static inline std::deque<std::shared_ptr<SceneItem>> loadSingleModeQueue_;
  static inline std::vector<std::shared_ptr<SceneItem>> loadedSingleScenes_;
  static inline std::map<std::string, std::shared_ptr<SceneItem>, std::less<>> additiveSceneDic_;
  static inline WebGLAssetPools::IBundleSource* bundleSource_ = nullptr;
  static inline int loadedCount_ = 0;
  static inline int failedCount_ = 0;
};

}  // namespace SrpEngine::WebGL
