// The base resources: which bundles are never released, and the unload and
// destroy policies by bundle or asset name. One object, made by the boot
// loader from "baseressetting.asset" and reached through the bundle cache.
// The download and preload operations that use its lists are added by the
// preload service. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assets/string_keys.h"
#include "assets/webgl_base_res_setting.h"
#include "assets/webgl_memory.h"

namespace SrpEngine::WebGL {

class WebGLBaseRes {
 public:
  struct PreloadAssetItem {
    std::string bundleName;
    std::string assetName;
  };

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
};

// The policies of a possibly missing base-resource object: Normal without one.
WebGLMemory::AssetUnloadPolicy GetAssetUnloadPolicyOrNormal(const WebGLBaseRes* baseRes,
                                                            std::string_view abName,
                                                            std::string_view assetName);
WebGLMemory::GoDestroyPolicy GetGoDestroyPolicyOrNormal(const WebGLBaseRes* baseRes, std::string_view abName,
                                                        std::string_view assetName);

}  // namespace SrpEngine::WebGL
