// The base resources: which bundles are never released, and the unload and
// destroy policies by bundle or asset name. One object, made by the boot
// loader from "baseressetting.asset" and reached through the bundle cache.
// It also drives the early loading: the pre-download before the game, the
// background fetching of the enter-scene bundles (at most 8 in flight) and
// the born-scene template preloads (one at a time). Main thread only.
//
// Completions of its requests may come after Dispose or after the object is
// gone; they then only give back what they were handed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/pools/string_keys.h"
#include "assets/webgl_base_res_setting.h"
#include "assets/webgl_memory.h"

namespace SrpEngine::WebGL {

class WebGLBaseRes {
 public:
  struct PreloadAssetItem {
    std::int32_t prof = -1;  // -1: any
    std::int32_t sex = -1;   // -1: any
    std::string bundleName;
    std::string assetName;
  };
  using ProgressCallback = std::function<void(float progress)>;
  using CompleteCallback = std::function<void(bool ok)>;

  // Background downloads in flight at most.
  static constexpr std::int32_t kMaxEnterSceneDownloads = 8;
  // Seconds a background download or a preloaded template is kept after it came in.
  static constexpr float kEnterSceneCacheTime = 30.0f;

  WebGLBaseRes() = default;

  // Takes the keep list, the policy maps (the first list naming a name wins),
  // the download lists (copies) and the icon settings.
  void Initialize(const WebGLBaseResSetting& setting);
  // Clears isInitialized and isLoadingEnterGameSceneRes.
  void Dispose();

  // True for a bundle of the keep list.
  bool IsHoldCacheAb(std::string_view abName) const { return cacheAbNameSet.contains(abName); }
  // The policy under the bundle name, else under the asset name, else Normal.
  WebGLMemory::AssetUnloadPolicy GetAssetUnloadPolicy(std::string_view abName,
                                                      std::string_view assetName) const;
  WebGLMemory::GoDestroyPolicy GetGoDestroyPolicy(std::string_view abName, std::string_view assetName) const;

  // Requests every pre-download bundle at once at Sync. Each success raises
  // the progress (done / total) and, when all are in, reports true; each
  // failure logs its name and reports false. No names: true at once. The
  // bundles stay referenced in the bundle cache.
  void PreDownload(ProgressCallback progressCallback, CompleteCallback completeCallback);
  // Puts the born-scene bundles in front of the names not fetched yet, the
  // last of them foremost; a name already waiting moves there, one fetched
  // already is not added again.
  void TryAddBornSceneDownload();
  // Chooses the born-scene preloads for the role, once (while none are chosen).
  void TryAddBornScenePreloadAsset(std::int32_t roleProf, std::int32_t roleSex);
  // Background fetching on (in asset-bundle mode only) and off.
  void StartLoadEnterGameSceneRes();
  void StopLoadEnterGameSceneRes() { isLoadingEnterGameSceneRes = false; }
  // While fetching is on: starts background downloads up to 8 in flight,
  // then the next template preload when none is running.
  void Update();

  StringSet cacheAbNameSet;
  StringMap<WebGLMemory::AssetUnloadPolicy> assetUnloadPolicyDic;
  StringMap<WebGLMemory::GoDestroyPolicy> goDestroyPolicyDic;
  std::vector<std::string> preDownloadNames;
  std::vector<std::string> enterGameSceneResNames;
  std::vector<std::string> enterBornSceneDownloadNames;
  std::vector<std::string> enterBornScenePreloadAsset;
  std::vector<PreloadAssetItem> enterScenePreloadAssets;
  std::string iconDir;
  std::int32_t iconCacheCount = 0;
  bool isLoadingEnterGameSceneRes = false;
  std::int32_t curLoadingEnterSceneResCount = 0;
  std::int32_t curLoadingEnterSceneResIndex = 0;
  std::int32_t curLoadingEnterScenePreloadAssetCount = 0;
  std::int32_t curLoadingEnterScenePreloadAssetIndex = 0;
  bool isInitialized = false;

 private:
  // Completions hold it weakly to learn whether this object still exists;
  // a copy gets its own.
  struct LifeToken {
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    LifeToken() = default;
    LifeToken(const LifeToken&) : LifeToken() {}
    LifeToken& operator=(const LifeToken&) { return *this; }
  };
  LifeToken life_;
};

// The policies of a possibly missing base-resource object: Normal without one.
WebGLMemory::AssetUnloadPolicy GetAssetUnloadPolicyOrNormal(const WebGLBaseRes* baseRes,
                                                            std::string_view abName,
                                                            std::string_view assetName);
WebGLMemory::GoDestroyPolicy GetGoDestroyPolicyOrNormal(const WebGLBaseRes* baseRes, std::string_view abName,
                                                        std::string_view assetName);

}  // namespace SrpEngine::WebGL
