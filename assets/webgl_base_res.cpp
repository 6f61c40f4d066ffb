/*
 * Copies the settings record into the object and answers unload and destroy policy queries from
 * it. Initialize turns the name lists into one policy map per kind, where the order of the lists
 * decides conflicts. Queries go through Lookup, which prefers the bundle name to the asset name.
 * The two free functions serve callers that may have no object.
 */
#include "assets/webgl_base_res.h"

namespace SrpEngine::WebGL {

namespace {

// try_emplace leaves an existing entry alone, so the order of the calls is the precedence.
template <class Policy>
void AddFirstWins(StringMap<Policy>& map, const std::vector<std::string>& names, Policy policy) {
  for (const std::string& name : names) map.try_emplace(name, policy);
}

template <class Policy>
Policy Lookup(const StringMap<Policy>& map, std::string_view abName, std::string_view assetName) {
  if (const auto it = map.find(abName); it != map.end()) return it->second;
  if (const auto it = map.find(assetName); it != map.end()) return it->second;
  return Policy::Normal;
}

}  // namespace

// Replaces the earlier settings, including names TryAddBornSceneDownload had put into the
// enter-scene list. The loading counters and positions are not touched.
void WebGLBaseRes::Initialize(const WebGLBaseResSetting& setting) {
  isInitialized = true;
  cacheAbNameSet.clear();
  cacheAbNameSet.insert(setting.cacheAbNames.begin(), setting.cacheAbNames.end());
  preDownloadNames = setting.preDownloadNames;
  enterGameSceneResNames = setting.enterGameSceneDownloadNames;
  enterBornSceneDownloadNames = setting.enterBornSceneDownloadNames;
  enterBornScenePreloadAsset = setting.enterBornScenePreloadAsset;

  using U = WebGLMemory::AssetUnloadPolicy;
  assetUnloadPolicyDic.clear();
  // A name in both this list and notUnloadNames ends as UnloadInMemWarm; reordering these calls
  // changes such results.
  AddFirstWins(assetUnloadPolicyDic, setting.unloadInMemWarmNames, U::UnloadInMemWarm);
  AddFirstWins(assetUnloadPolicyDic, setting.unloadInMemDangerousNames, U::UnloadInMemDangerous);
  AddFirstWins(assetUnloadPolicyDic, setting.notUnloadNames, U::NotUnload);

  using G = WebGLMemory::GoDestroyPolicy;
  goDestroyPolicyDic.clear();
  AddFirstWins(goDestroyPolicyDic, setting.destoryInMemWarmNames, G::DestroyInMemWarm);
  AddFirstWins(goDestroyPolicyDic, setting.destoryInMemDangerousNames, G::DestroyInMemDangerous);
  AddFirstWins(goDestroyPolicyDic, setting.notDestoryNames, G::NotDestroy);

  iconDir = setting.iconDir;
  iconCacheCount = setting.iconCacheCount;
}

void WebGLBaseRes::Dispose() {
  // Late completions test this flag and then leave the counters alone. The policy maps stay
  // filled, so queries still answer after Dispose.
  isInitialized = false;
  isLoadingEnterGameSceneRes = false;
}

WebGLMemory::AssetUnloadPolicy WebGLBaseRes::GetAssetUnloadPolicy(std::string_view abName,
                                                                  std::string_view assetName) const {
  return Lookup(assetUnloadPolicyDic, abName, assetName);
}

WebGLMemory::GoDestroyPolicy WebGLBaseRes::GetGoDestroyPolicy(std::string_view abName,
                                                              std::string_view assetName) const {
  return Lookup(goDestroyPolicyDic, abName, assetName);
}

WebGLMemory::AssetUnloadPolicy GetAssetUnloadPolicyOrNormal(const WebGLBaseRes* baseRes,
                                                            std::string_view abName,
                                                            std::string_view assetName) {
  return baseRes ? baseRes->GetAssetUnloadPolicy(abName, assetName) : WebGLMemory::AssetUnloadPolicy::Normal;
}

WebGLMemory::GoDestroyPolicy GetGoDestroyPolicyOrNormal(const WebGLBaseRes* baseRes, std::string_view abName,
                                                        std::string_view assetName) {
  return baseRes ? baseRes->GetGoDestroyPolicy(abName, assetName) : WebGLMemory::GoDestroyPolicy::Normal;
}

}  // namespace SrpEngine::WebGL
