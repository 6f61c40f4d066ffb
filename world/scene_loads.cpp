/*
 * Loads scenes from asset bundles and keeps memory counters for the textures and meshes they bring
 * in. A request becomes a SceneItem that passes through LoadScene, LoadSceneInSceneItem,
 * LoadSceneAbs, Decide and Finish. Single-mode requests queue up, the head being the one in
 * progress; additive ones start at once and are filed by scene name. All state is static, and
 * generation_ separates callbacks begun before OnGameStop from current ones. Initialize must have
 * run by the time downloads finish, or their results are discarded.
 */
#include "world/scene_loads.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <stdexcept>

#include "assets/download/webgl_asset_bundle_manifest.h"
#include "assets/download/webgl_bundle_cache.h"
#include "assets/download/webgl_load_utility.h"
#include "assets/pools/typed_asset_pools.h"
#include "assets/webgl_memory.h"
#include "core/device/system_infos.h"
#include "core/srp_scheduler.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/assets/resources.h"
#include "runtime/log.h"
#include "runtime/render/mesh.h"
#include "runtime/render/texture.h"

namespace SrpEngine::WebGL {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 can be in a plain char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

void Download(const std::string& name, WebGLLoadUtility::Complete complete,
              WebGLAssetPools::IBundleSource* source) {
  // A bundle source, when set, takes the place of the default downloader; priority and requester
  // are the same on both routes.
  if (source) {
    source->DownloadAssetBundle(name, std::move(complete), LoadPriority::WxSync, LoadRequester::Scene);
  } else {
    WebGLLoadUtility::DownloadAssetBundle(name, std::move(complete), LoadPriority::WxSync, LoadRequester::Scene);
  }
}

void Subtract(std::int32_t& counter, std::int64_t amount) {
  // The subtraction is done in 64 bits and then limited, so 100 - 3,000,000,000 stops at
  // -2,147,483,648 instead of wrapping.
  counter = static_cast<std::int32_t>(std::clamp<std::int64_t>(counter - amount, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()));
}

int ModeValue(Runtime::LoadSceneMode mode) { return mode == Runtime::LoadSceneMode::Single ? 0 : 1; }

}  // namespace

void SceneLoads::AddSaturating(std::int32_t& counter, std::int64_t amount) {
  // Stops at the limits of 32 bits: 2,000,000,000 + 500,000,000 gives 2,147,483,647.
  counter = static_cast<std::int32_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(counter) + amount,
                                                               std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()));
}

void SceneLoads::Initialize() { isInitialized_ = true; }

void SceneLoads::OnGameStop() {
  isInitialized_ = false;
  // The flag alone is not enough: after a stop and a new Initialize it is true again, while
  // callbacks from the earlier run still carry the old number.
  ++generation_;
  loadSingleModeQueue_.clear();
  loadedSingleScenes_.clear();
  additiveSceneDic_.clear();
  textureCount = meshCount = textureSize = meshSize = meshProfilerSize = totalLoadTimes = totalLoadMeshSize = 0;
  loadedCount_ = failedCount_ = 0;
}

void SceneLoads::Update() {
  if (WebGLMemory::memoryCapacity != WebGLMemory::MemoryCapacity::Low) return;
  // Retries the bundles that Finish could not drop; a scene is passed over once its list of names
  // is empty.
  for (const auto& item : loadedSingleScenes_)
    if (item->loadState == LoadState::LoadSuccAndActiving && !item->useAbNames.empty()) item->TryUnloadFalseAllAb();
}

void SceneLoads::LoadScene(const std::string& bundleName, const std::string& sceneName, std::int32_t loadSceneMode,
                           std::function<void(bool)> loadComplete) {
  auto item = std::make_shared<SceneItem>();
  item->sceneBundleName = bundleName;
  item->sceneName = sceneName;
  // Only 1 means additive; every other value loads in single mode.
  item->loadSceneMode = loadSceneMode == 1 ? Runtime::LoadSceneMode::Additive : Runtime::LoadSceneMode::Single;
  item->loadComplete = std::move(loadComplete);
  if (item->loadSceneMode == Runtime::LoadSceneMode::Additive) {
    // An entry stays from the request until UnloadScene or a failed load removes it, so a repeat
    // also throws while the first is still loading.
    if (additiveSceneDic_.contains(sceneName))
      throw std::runtime_error("[SceneLoads] LoadScene, additive scene already loaded: " + sceneName);
    additiveSceneDic_.emplace(sceneName, item);
    LoadSceneInSceneItem(item);
    return;
  }
  loadSingleModeQueue_.push_back(item);
  // A size of one means the queue was empty before, so nothing is in progress and this item may
  // start. Otherwise it waits until the loads ahead of it finish or fail.
  if (loadSingleModeQueue_.size() == 1) {
    TryUnloadLastLoadedSingleScenes();
    LoadSceneInSceneItem(item);
  }
}

void SceneLoads::UnloadScene(const std::string& sceneName) {
  const auto it = additiveSceneDic_.find(sceneName);
  if (it == additiveSceneDic_.end() || it->second->loadSceneMode != Runtime::LoadSceneMode::Additive) return;
  // This copy keeps the item alive after its map entry is erased.
  const std::shared_ptr<SceneItem> item = it->second;
  additiveSceneDic_.erase(it);
  if (item->loadState == LoadState::LoadSucc || item->loadState == LoadState::LoadSuccAndActiving) {
    item->UnloadAllAssets(true);
    item->UnloadTrueAllAb();
    // This state also stops a Finish that is still waiting in the scheduler, as Finish accepts
    // only LoadSucc; loadComplete is then not called.
    item->loadState = LoadState::Unloaded;
  } else {
    // Downloads under way are not withdrawn. The mark is left for Decide, which hands the bundles
    // back once the last one has answered.
    item->loadState = LoadState::LoadCancel;
  }
}

void SceneLoads::LoadSceneInSceneItem(const std::shared_ptr<SceneItem>& item) {
  std::vector<std::string> names{item->sceneBundleName};
  for (std::string_view dep : WebGLAssetBundleManifest::GetABDepList(item->sceneBundleName))
    names.emplace_back(dep);
  LoadSceneAbs(item, names);
}

void SceneLoads::LoadSceneAbs(const std::shared_ptr<SceneItem>& item, const std::vector<std::string>& names) {
  item->loadState = LoadState::Loading;
  struct Shared {
    bool allSucceeded = true;
    std::size_t completed = 0;
    std::size_t total = 0;
  };
  auto shared = std::make_shared<Shared>();
  // The total is set before the first download starts, so that a callback arriving during the loop
  // compares against the full number.
  shared->total = names.size();
  const int generation = generation_;
  for (const std::string& name : names) {
    Download(
        name,
        [item, shared, name, generation](Runtime::AssetBundle* bundle, LoadResult result) {
          // A request from before a restart is forgotten even once the
          // service runs again: it only hands its bundle back.
          if (!isInitialized_ || generation != generation_) {
            if (bundle) WebGLBundleCache::ReleaseAssetBundle(name);
            return;
          }
          if (result == LoadResult::Succ && bundle) {
            // Names are added in order of arrival, so the scene's own bundle need not come first.
            item->useAbNames.push_back(name);
          } else {
            shared->allSucceeded = false;
          }
          // Failures count as completed too: with three names of which one fails, Decide runs
          // once, at the third answer, with false.
          if (++shared->completed == shared->total) Decide(item, shared->allSucceeded);
        },
        bundleSource_);
  }
}

void SceneLoads::Decide(const std::shared_ptr<SceneItem>& item, bool allSucceeded) {
  const bool additive = item->loadSceneMode == Runtime::LoadSceneMode::Additive;
  if (!allSucceeded) {
    item->loadState = LoadState::LoadFail;
    // Loading is all or nothing, so the bundles that did arrive are released as well.
    item->UnloadTrueAllAb();
    Runtime::Debug::LogFormat(Runtime::LogType::Error, "[SceneLoads] LoadSceneInSceneItem Fail, {0}, {1}, {2}",
                              item->sceneBundleName, item->sceneName, ModeValue(item->loadSceneMode));
    ++failedCount_;
    if (additive) {
      // Only this request: a later one of the same name keeps its entry.
      const auto it = additiveSceneDic_.find(item->sceneName);
      if (it != additiveSceneDic_.end() && it->second == item) additiveSceneDic_.erase(it);
    }
    // The failed item is still at the head of the queue during this callback, so a single-mode
    // load requested inside it lines up behind and is started by TryLoadNextScene below.
    if (item->loadComplete) item->loadComplete(false);
    if (!additive) {
      if (!loadSingleModeQueue_.empty() && loadSingleModeQueue_.front() == item) loadSingleModeQueue_.pop_front();
      TryLoadNextScene();
    }
    return;
  }
  // Only UnloadScene sets this state, and only for additive scenes. The request ends here without
  // a call to loadComplete.
  if (additive && item->loadState == LoadState::LoadCancel) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error, "[SceneLoads] LoadSceneInSceneItem 场景已被取消加载, {0}, {1}, {2}",
                              item->sceneBundleName, item->sceneName, ModeValue(item->loadSceneMode));
    item->UnloadTrueAllAb();
    return;
  }
  item->loadState = LoadState::LoadSucc;
  item->LoadAllAssets();
  Runtime::SceneManager::LoadScene(item->sceneName, item->loadSceneMode);
  const int generation = generation_;
  // The callback holds the item alive until it runs, and a stop in the meantime turns it into a
  // no-op through the generation number.
  Modules::SRPScheduler::Instance().Delay([item, generation] {
    if (generation == generation_) Finish(item);
  });
}

void SceneLoads::Finish(const std::shared_ptr<SceneItem>& item) {
  if (!isInitialized_ || item->loadState != LoadState::LoadSucc) return;
  const bool single = item->loadSceneMode == Runtime::LoadSceneMode::Single;
  if (single) {
    if (loadSingleModeQueue_.empty()) {
      Runtime::Debug::LogError("[SceneLoads] BigBug, loadSingleModeQueue队列为空");
    } else {
      // Popping without a comparison relies on single-mode loads running one at a time, which
      // makes this item the head.
      loadSingleModeQueue_.pop_front();
    }
    loadedSingleScenes_.push_back(item);
  }
  item->loadState = LoadState::LoadSuccAndActiving;
  if (WebGLMemory::memoryCapacity == WebGLMemory::MemoryCapacity::Low) item->TryUnloadFalseAllAb();
  ++loadedCount_;
  if (item->loadComplete) item->loadComplete(true);
  if (single && !loadSingleModeQueue_.empty()) TryLoadNextScene();
}

void SceneLoads::TryLoadNextScene() {
  if (loadSingleModeQueue_.empty()) return;
  TryUnloadLastLoadedSingleScenes();
  // The head is not popped here; it stays in place, marking the load in progress, until Finish or
  // Decide removes it.
  const std::shared_ptr<SceneItem> head = loadSingleModeQueue_.front();
  LoadSceneInSceneItem(head);
}

void SceneLoads::TryUnloadLastLoadedSingleScenes() {
  // Without asset bundles nothing is dropped and the list keeps growing.
  if (!SystemInfos::s_isAssetBundle) return;
  const auto n = static_cast<std::int64_t>(loadedSingleScenes_.size());
  std::int64_t toDrop = n;
  bool unloadObjects = false;
  // Of 12 loaded scenes, Big drops 2 and keeps 10, Normal drops 9 and keeps 3, and the remaining
  // case drops all 12 and also unloads their objects.
  switch (WebGLMemory::memoryCapacity) {
    case WebGLMemory::MemoryCapacity::Big:
      toDrop = std::max<std::int64_t>(0, n - 10);
      break;
    case WebGLMemory::MemoryCapacity::Normal:
      toDrop = std::max<std::int64_t>(0, n - 3);
      break;
    default:
      unloadObjects = true;
      break;
  }
  std::int64_t dropped = 0;
  std::vector<std::shared_ptr<SceneItem>> kept;
  std::vector<std::shared_ptr<SceneItem>> freed;
  for (const auto& item : loadedSingleScenes_) {
    // This scene is freed whatever the capacity and does not count towards toDrop. With 5 scenes
    // at Normal, toDrop is 2: one such scene and the two oldest others go, leaving 2. Finish
    // appends at the back, so the front is the oldest.
    if (item->sceneName == "empytscene") {
      freed.push_back(item);
    } else if (dropped < toDrop) {
      ++dropped;
      freed.push_back(item);
    } else {
      kept.push_back(item);
    }
  }
  loadedSingleScenes_.swap(kept);
  for (const auto& item : freed) {
    item->UnloadAllAssets(unloadObjects);
    item->UnloadTrueAllAb();
  }
}

void SceneLoads::SceneItem::LoadAllAssets() {
  for (const std::string& name : useAbNames) {
    // Textures and meshes are gathered from the dependencies, not from the scene's own bundle.
    if (name == sceneBundleName) continue;
    Runtime::AssetBundle* bundle = WebGLBundleCache::GetAssetBundle(name);
    if (!bundle) continue;
    std::vector<Runtime::Object*> objects;
    // Runs parallel to objects: entry i tells whether objects[i] is a texture, so both must grow
    // together.
    std::vector<bool> isTexture;
    for (Runtime::Texture2D* t : bundle->LoadAllAssets<Runtime::Texture2D>()) {
      objects.push_back(t);
      isTexture.push_back(true);
    }
    for (Runtime::Mesh* m : bundle->LoadAllAssets<Runtime::Mesh>()) {
      objects.push_back(m);
      isTexture.push_back(false);
    }
    // Pairs with GetAssetBundle above. The name stays in useAbNames, so the hold from the download
    // lasts until UnloadTrueAllAb.
    WebGLBundleCache::ReleaseAssetBundle(name);
    for (std::size_t i = 0; i < objects.size(); ++i) {
      Runtime::Object* object = objects[i];
      if (!object) continue;
      AssetItem asset;
      asset.bundleName = name;
      asset.assetName = Lower(object->name());
      asset.asset = Runtime::Ref<Runtime::Object>(object);
      asset.isTexture = isTexture[i];
      // The sizes are stored with the asset so that unloading takes off the same amounts that were
      // added, whatever has become of the object by then.
      asset.assetSize = WebGLMemory::CalcAssetMemSize(object, true);
      asset.assetProfilerSize = WebGLMemory::CalcProfilerSize(object);
      AddSaturating(WebGLMemory::graphicMem, asset.assetSize);
      // The two totals count textures and meshes alike and are not reduced on unloading;
      // OnGameStop resets them.
      AddSaturating(totalLoadMeshSize, asset.assetSize);
      AddSaturating(totalLoadTimes, 1);
      if (asset.isTexture) {
        AddSaturating(textureCount, 1);
        AddSaturating(textureSize, asset.assetSize);
      } else {
        AddSaturating(meshCount, 1);
        AddSaturating(meshSize, asset.assetSize);
        AddSaturating(meshProfilerSize, asset.assetProfilerSize);
      }
      sceneAssets.push_back(std::move(asset));
    }
  }
}

void SceneLoads::SceneItem::UnloadAllAssets(bool isNeedAssetToUnload) {
  static constexpr const char* kExtensions[] = {".tga", ".png", ".jpg", ".asset"};
  for (AssetItem& asset : sceneAssets) {
    const WebGLAssetPools& pool = asset.isTexture ? TexturePools::Instance().pools : MeshPools::Instance().pools;
    bool inUse = false;
    // Bundles under these two prefixes skip the pool lookup and count as not in use.
    if (!asset.bundleName.starts_with("misc/skybox_texture/") && !asset.bundleName.starts_with("cubes/")) {
      // The stored name has no extension while the pool is asked with one, so "rock" is tried as
      // "rock.tga", "rock.png", "rock.jpg" and "rock.asset".
      for (const char* ext : kExtensions)
        if (pool.IsExistsAsset(asset.bundleName, asset.assetName + ext)) inUse = true;
    }
    if (inUse) {
      Runtime::Debug::LogFormat(Runtime::LogType::Error, "[SceneLoads] UnloadAllAssets 失败，其他模块正在使用着该资源, {0}, {1}, {2}",
                                sceneName, asset.bundleName, asset.assetName);
      // An asset in use is neither unloaded nor taken out of the counters.
      continue;
    }
    Subtract(WebGLMemory::graphicMem, asset.assetSize);
    if (asset.isTexture) {
      Subtract(textureCount, 1);
      Subtract(textureSize, asset.assetSize);
    } else {
      Subtract(meshCount, 1);
      Subtract(meshSize, asset.assetSize);
      Subtract(meshProfilerSize, asset.assetProfilerSize);
    }
    // Without the flag only the counters change. The reference is tested because the object may
    // already be gone.
    if (isNeedAssetToUnload && asset.asset) Runtime::Resources::UnloadAsset(asset.asset.Get());
  }
  sceneAssets.clear();
}

void SceneLoads::SceneItem::UnloadTrueAllAb() {
  for (const std::string& name : useAbNames) WebGLBundleCache::ReleaseAssetBundle(name);
  // Clearing the names makes a second call do nothing, so each recorded hold is released once.
  useAbNames.clear();
}

void SceneLoads::SceneItem::TryUnloadFalseAllAb() {
  // Going backwards keeps the indices right while erasing: removing entry 1 of 3 shifts only entry
  // 2, which has been visited. Testing before the decrement ends the loop at once for an empty
  // list.
  for (std::size_t i = useAbNames.size(); i-- > 0;)
    if (WebGLBundleCache::TryAssetBundleUnloadFalse(useAbNames[i]))
      useAbNames.erase(useAbNames.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace SrpEngine::WebGL
