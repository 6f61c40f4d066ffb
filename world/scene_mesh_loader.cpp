/*
 * Takes the meshes off a scene's renderers at setup and gives each one back on request.
 * TryLoadMesh lists the renderer as waiting and queues its bundle; Update sends the requests,
 * OnBundle stores what arrives, and LoadPass takes the mesh out, counts its size and hands it to
 * the filter. Failed downloads are queued again until GiveUp drops them. Each loader owns its
 * download records, while the mesh cache and the folder queue are static, so meshes can outlive
 * the loader. InitializeMeshRenderers must succeed before requests count, Update has to keep
 * running, and OnDestroy ends the cycle.
 */
#include "world/scene_mesh_loader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "assets/download/webgl_asset_bundle_manifest.h"
#include "assets/download/webgl_bundle_cache.h"
#include "assets/download/webgl_load_utility.h"
#include "assets/webgl_memory.h"
#include "core/layer/game_layers.h"
#include "core/srp_time.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/assets/resources.h"
#include "runtime/log.h"
#include "runtime/scene/game_object.h"
#include "world/scene_loads.h"
#include "world/scene_optimize.h"

namespace SrpEngine::WebGL {
namespace {

// The negation is done in 64 bits, so an int32 size of any value has a valid opposite.
void Subtract(std::int32_t& counter, std::int64_t amount) { SceneLoads::AddSaturating(counter, -amount); }

// A null component, or one without a game object, counts as not high.
bool OnHighLayer(const Runtime::Component* component) {
  return component && component->gameObject() && component->gameObject()->layer() == GameLayers::HighPriorityLoad();
}

// Size type 2 and mesh id 42 give "2_42", which serves both as a bundle name below the scene
// folder and as the stem of the asset name.
std::string Key(std::int32_t sizeType, std::int32_t meshId) {
  return std::to_string(sizeType) + "_" + std::to_string(meshId);
}

template <class T>
std::unique_ptr<T> Take() {
  return ObjectPools::Acquire<T>();
}

}  // namespace

void SceneMeshLoader::MeshRendererItem::UseMesh(Runtime::Mesh* newMesh) {
  // Setting the same non-null mesh again only updates the state and leaves the filter alone.
  if (mesh.Get() == newMesh && newMesh) {
    loadState = LoadState::LoadSucc;
    return;
  }
  mesh = newMesh;
  if (Runtime::MeshFilter* filter = meshFilter.Get()) filter->SetSharedMesh(newMesh);
  loadState = LoadState::LoadSucc;
}

void SceneMeshLoader::MeshRendererItem::Clear() {
  meshSizeType = meshId = 0;
  meshFilter = nullptr;
  meshRenderer = nullptr;
  mesh = nullptr;
  loadState = LoadState::None;
  high = false;
}

// Dropping the mesh reference here does not take its size off the totals, so UnloadMesh has to run
// before a record with a mesh is released.
void SceneMeshLoader::MeshAssetItem::Clear() {
  abName.clear();
  abMd5.clear();
  abSize = 0;
  assetName.clear();
  mesh = nullptr;
  memSize = memProfilerSize = 0;
}

// The bundle pointer is only forgotten here, so whoever frees a record must have given the bundle
// back first. Serial 0 can stand for "no request" because NewAbItem counts from 1.
void SceneMeshLoader::MeshAbItem::Clear() {
  abName.clear();
  md5.clear();
  abSize = 0;
  loadState = LoadState::None;
  ab = nullptr;
  totalAssetCount = loadedAssetCount = downloadRetryCount = downloadNextRetryTime = 0;
  highPriority = false;
  serial = 0;
  slot = 0;
}

// Download completions hold this block weakly instead of a bare loader pointer, so one that
// arrives after the loader is gone can tell.
SceneMeshLoader::SceneMeshLoader() : life_(std::make_shared<Life>(Life{this})) {}

SceneMeshLoader::~SceneMeshLoader() {
  if (isInitialized_) OnDestroy();
  // Set before the members are destroyed, so a completion that still gets hold of the block finds
  // no loader and hands its bundle back.
  life_->loader = nullptr;
  for (auto& item : abOwned_) ObjectPools::Release(std::move(item));
}

const SceneMeshLoader::MeshRendererItem* SceneMeshLoader::Find(const Runtime::Renderer* renderer) const {
  const auto it = meshRendererDic_.find(renderer);
  return it == meshRendererDic_.end() ? nullptr : it->second.get();
}

// Renderers put back to None by GiveUp or LoadPass count again; cancelled ones do not, as their
// state is LoadBeCancel.
int SceneMeshLoader::neverRequestedCount() const {
  int count = 0;
  for (const auto& [renderer, item] : meshRendererDic_) count += item->loadState == LoadState::None && !item->mesh;
  return count;
}

// The culling must list its filters in the order the ids were baked in: the overload below pairs
// them by index and can compare only the lengths.
bool SceneMeshLoader::InitializeMeshRenderers(SceneOptimize& sceneOptimize, const std::string& bundleDirName,
                                              std::function<void(bool)> highPriorityMeshLoadComplete) {
  if (isInitialized_) return false;
  std::vector<Runtime::MeshFilter*> filters;
  sceneOptimize.GetCullingMeshFilters(filters);
  return InitializeMeshRenderers(filters, sceneOptimize.meshIds, sceneOptimize.meshSizeTypes, bundleDirName,
                                 std::move(highPriorityMeshLoadComplete));
}

bool SceneMeshLoader::InitializeMeshRenderers(std::span<Runtime::MeshFilter* const> filters,
                                              std::span<const std::int32_t> meshIds,
                                              std::span<const std::int32_t> meshSizeTypes,
                                              const std::string& bundleDirName,
                                              std::function<void(bool)> highPriorityMeshLoadComplete) {
  if (isInitialized_) return false;
  // The refusals come before any state changes, so setup can be tried again after a false return.
  // The callback passed in is then never called.
  if (meshIds.empty()) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error, "[SceneOptimize] InitializeMeshLoad 失败，请开启meshLoad功能, {0}",
                              bundleDirName);
    return false;
  }
  if (meshSizeTypes.size() != meshIds.size()) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error,
                              "[SceneOptimize] InitializeMeshLoad 失败，meshIds和meshSizeTypes长度不一致 {0} {1} {2}",
                              bundleDirName, meshIds.size(), meshSizeTypes.size());
    return false;
  }
  if (filters.size() != meshIds.size()) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error,
                              "[SceneOptimize] InitializeMeshLoad Error!数量不一致，需要重新生成, {0} {1}, {2}",
                              bundleDirName, filters.size(), meshIds.size());
    return false;
  }
  highPriorityMeshLoadComplete_ = std::move(highPriorityMeshLoadComplete);
  // Must be set before the high renderers are requested at the end, because TryLoadMesh does
  // nothing on an uninitialized loader.
  isInitialized_ = true;
  highPriorityDownloadingCount_ = downloadingCount_ = 0;
  folder_ = bundleDirName;

  // A folder seen before may still have its entry, and meshes kept in it are used again without a
  // download.
  auto found = sceneCacheItemDic_.find(bundleDirName);
  if (found == sceneCacheItemDic_.end()) {
    auto created = std::make_shared<SceneCacheItem>();
    created->bundleName = bundleDirName;
    found = sceneCacheItemDic_.emplace(bundleDirName, std::move(created)).first;
  }
  cache_ = found->second;
  // Shields the folder from trimming until OnDestroy takes the count back. The requeueing below
  // makes it the newest folder: with A, B, C queued, setting up A gives B, C, A.
  ++cache_->liveLoaders;
  std::erase(sceneQueue_, bundleDirName);
  sceneQueue_.push_back(bundleDirName);

  std::vector<Runtime::Renderer*> highRenderers;
  for (std::size_t i = 0; i < filters.size(); ++i) {
    Runtime::MeshFilter* filter = filters[i];
    if (!filter) continue;
    Runtime::Renderer* renderer = filter->gameObject()->GetComponent<Runtime::MeshRenderer>();
    const bool high = OnHighLayer(filter);
    // Normal renderers are switched off as they lose their mesh, high ones stay on. A filter
    // without a renderer loses its mesh too but gets no record, so nothing can request it later.
    if (renderer && !high) renderer->SetForceRenderingOff(true);
    filter->SetSharedMesh(nullptr);
    if (!renderer) continue;
    auto item = Take<MeshRendererItem>();
    item->meshSizeType = meshSizeTypes[i];
    item->meshId = meshIds[i];
    item->meshFilter = filter;
    item->meshRenderer = renderer;
    item->high = high;
    if (high) highRenderers.push_back(renderer);
    const std::int32_t id = item->meshId;
    const std::int32_t sizeType = item->meshSizeType;
    meshRendererDic_[renderer] = std::move(item);
    // The cache is keyed by mesh id alone. Renderers with the same id share one mesh, one loaded
    // on an earlier visit is kept, and the first size type seen for an id decides its bundle.
    if (cache_->meshAssetDic.contains(id)) continue;
    auto asset = Take<MeshAssetItem>();
    const std::string key = Key(sizeType, id);
    asset->assetName = key + ".asset";
    // Size type 0 shares one bundle: id 42 in folder "f" is "0_42.asset" in "f/base". With size
    // type 2 it is "2_42.asset" in its own bundle "f/2_42".
    asset->abName = sizeType == 0 ? bundleDirName + "/base" : bundleDirName + "/" + key;
    // A bundle the manifest does not know keeps its name, with an empty md5 and size 0, and can
    // still be requested.
    if (!WebGLAssetBundleManifest::TryGetInfo(asset->abName, asset->abMd5, asset->abSize)) {
      asset->abMd5.clear();
      asset->abSize = 0;
    }
    cache_->meshAssetDic.emplace(id, std::move(asset));
  }
  for (Runtime::Renderer* renderer : highRenderers) TryLoadMesh(renderer);
  return true;
}

// abOwned_ owns the record; the pool map, the queues and inFlight_ hold bare pointers to it. The
// serial is unique across all loaders, and the slot lets FreeAbItem find the record without a
// search.
SceneMeshLoader::MeshAbItem* SceneMeshLoader::NewAbItem() {
  auto item = Take<MeshAbItem>();
  item->serial = nextSerial_++;
  item->slot = abOwned_.size();
  abOwned_.push_back(std::move(item));
  return abOwned_.back().get();
}

// The last record fills the gap: with slots 0, 1 and 2, freeing 0 moves record 2 there and sets
// its slot to 0. The item must still be alive on entry and must not be touched afterwards.
void SceneMeshLoader::FreeAbItem(MeshAbItem* item) {
  const std::size_t slot = item->slot;
  if (slot >= abOwned_.size() || abOwned_[slot].get() != item) return;
  std::unique_ptr<MeshAbItem> owned = std::move(abOwned_[slot]);
  if (slot + 1 != abOwned_.size()) {
    abOwned_[slot] = std::move(abOwned_.back());
    abOwned_[slot]->slot = slot;
  }
  abOwned_.pop_back();
  ObjectPools::Release(std::move(owned));
}

void SceneMeshLoader::TryLoadMesh(Runtime::Renderer* renderer) {
  if (!renderer || !isInitialized_) return;
  const auto found = meshRendererDic_.find(renderer);
  if (found == meshRendererDic_.end()) return;
  MeshRendererItem* item = found->second.get();
  if (item->mesh) return;
  const auto assetIt = cache_->meshAssetDic.find(item->meshId);
  if (assetIt == cache_->meshAssetDic.end()) return;
  MeshAssetItem* asset = assetIt->second.get();
  // Another renderer or an earlier visit has loaded the mesh already, so it is assigned at once,
  // outside the queues and the per-frame budget.
  if (asset->mesh) {
    item->UseMesh(asset->mesh.Get());
    return;
  }
  // Keeps the order of requests, which trimming undoes from the end. An id may appear several
  // times when renderers share it; trimming then finds no entry for the repeat and just pops it.
  cache_->meshIdStack.push_back(item->meshId);
  MeshAbItem* ab = nullptr;
  // There is one record per bundle name, so renderers whose meshes lie in the same bundle wait for
  // a single download.
  if (const auto pooled = assetBundlePool_.find(asset->abName); pooled != assetBundlePool_.end()) {
    ab = pooled->second;
  } else {
    ab = NewAbItem();
    ab->abName = asset->abName;
    ab->md5 = asset->abMd5;
    ab->abSize = asset->abSize;
    ab->loadState = LoadState::WaitLoad;
    // A negative count becomes 0. The bundle then goes back after its first mesh, since LoadPass
    // finds 1 >= 0.
    ab->totalAssetCount = std::max(0, WebGLAssetBundleManifest::GetABAssetCount(asset->abName));
    assetBundlePool_.emplace(ab->abName, ab);
    waitDownloadingABQueue_.push_back(ab);
  }
  const bool high = OnHighLayer(renderer);
  // A high renderer can raise a bundle that a normal one queued earlier. The record keeps its
  // place in the normal queue, where Update passes over it because highPriority is set.
  if (high && !ab->highPriority &&
      std::find(waitDownloadingABHighQueue_.begin(), waitDownloadingABHighQueue_.end(), ab) ==
          waitDownloadingABHighQueue_.end()) {
    ab->highPriority = true;
    waitDownloadingABHighQueue_.push_back(ab);
  }
  // A renderer that is already in WaitLoad is not listed again.
  if (item->loadState == LoadState::None || item->loadState == LoadState::LoadBeCancel) {
    item->loadState = LoadState::WaitLoad;
    (high ? waitLoadMeshHighList_ : waitLoadMeshList_).push_back(item);
  }
}

void SceneMeshLoader::TryCancelLoadMesh(Runtime::Renderer* renderer) {
  if (!renderer || !isInitialized_) return;
  const auto found = meshRendererDic_.find(renderer);
  if (found == meshRendererDic_.end()) return;
  MeshRendererItem* item = found->second.get();
  const auto assetIt = cache_->meshAssetDic.find(item->meshId);
  if (assetIt == cache_->meshAssetDic.end()) return;
  const auto pooled = assetBundlePool_.find(assetIt->second->abName);
  if (pooled == assetBundlePool_.end()) return;
  MeshAbItem* ab = pooled->second;
  // High bundles and those with several assets go on loading, since other renderers may need what
  // is in them.
  if (ab->highPriority || ab->totalAssetCount > 1) return;
  // Only a download that has not started can be taken back. Once out of the map, the name gets a
  // fresh record on the next request, while this one stays queued until Update pops and frees it.
  if (ab->loadState == LoadState::WaitLoad) {
    ab->loadState = LoadState::LoadBeCancel;
    assetBundlePool_.erase(pooled);
  }
  // The renderer stays in its wait list until the next LoadPass sees this state and removes it.
  if (item->loadState == LoadState::WaitLoad) item->loadState = LoadState::LoadBeCancel;
}

void SceneMeshLoader::Request(MeshAbItem* item) {
  ++downloadingCount_;
  if (item->highPriority) ++highPriorityDownloadingCount_;
  item->loadState = LoadState::Loading;
  // The completion captures values and not the record, which may be freed or reused before the
  // download ends. The priority is the one at request time: a record raised meanwhile must lower
  // only the counters it went into.
  std::weak_ptr<Life> life = life_;
  const std::uint64_t serial = item->serial;
  const bool high = item->highPriority;
  const std::string name = item->abName;
  inFlight_[serial] = item;
  WebGLLoadUtility::Complete complete = [life, serial, high, name](Runtime::AssetBundle* bundle, LoadResult result) {
    const std::shared_ptr<Life> alive = life.lock();
    if (!alive || !alive->loader) {
      if (bundle) WebGLBundleCache::ReleaseAssetBundle(name);
      return;
    }
    SceneMeshLoader& loader = *alive->loader;
    --loader.downloadingCount_;
    if (high) --loader.highPriorityDownloadingCount_;
    // A bundle that comes with any result but Succ is treated as a failure, so its reference goes
    // back before OnBundle sees null.
    if (bundle && result != LoadResult::Succ) {
      WebGLBundleCache::ReleaseAssetBundle(name);
      bundle = nullptr;
    }
    loader.OnBundle(serial, name, bundle);
  };
  const LoadPriority priority = item->highPriority ? LoadPriority::WxSync : LoadPriority::Normal;
  const LoadRequester requester = item->highPriority ? LoadRequester::SceneMeshHighLoader : LoadRequester::SceneMeshLoader;
  if (bundleSource_) {
    bundleSource_->DownloadAssetBundle(name, std::move(complete), priority, requester);
  } else {
    WebGLLoadUtility::DownloadAssetBundle(name, std::move(complete), priority, requester);
  }
}

void SceneMeshLoader::OnBundle(std::uint64_t serial, const std::string& name, Runtime::AssetBundle* bundle) {
  // The record may have gone back since (the loader left the scene).
  const auto found = inFlight_.find(serial);
  // OnDestroy empties inFlight_, and serials are not handed out twice, so this holds even if the
  // loader was set up again and the record now serves another bundle.
  if (!isInitialized_ || found == inFlight_.end()) {
    if (bundle) WebGLBundleCache::ReleaseAssetBundle(name);
    return;
  }
  MeshAbItem* item = found->second;
  inFlight_.erase(found);
  if (bundle) {
    item->ab = bundle;
    item->loadState = LoadState::LoadSucc;
    return;
  }
  item->loadState = LoadState::LoadFail;
  // The count is read before it rises: failures one to eight leave it at 1 to 8, and the ninth
  // finds 8 > 7 and gives up. That makes one download and eight retries.
  if (item->downloadRetryCount > 7) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error, "[SceneMeshLoader] UpdateDownloading 下载失败 {0} {1}",
                              item->abName, item->md5);
    GiveUp(item);
    return;
  }
  ++item->downloadRetryCount;
  // The next whole number above the frame time: 12.3 gives 13, and 12.0 gives 13 as well, so a
  // retry falls due within one unit of time.
  item->downloadNextRetryTime = static_cast<std::int32_t>(std::floor(Modules::SRPTime::GetFrameTime())) + 1;
  downloadFailList_.push_back(item);
}

// Drops a bundle that failed for good, so that its renderers are no longer
// held waiting: the next time one is shown its mesh is asked for afresh.
void SceneMeshLoader::GiveUp(MeshAbItem* item) {
  ++stats.givenUp;
  assetBundlePool_.erase(item->abName);
  // Matches by bundle name and not by mesh id, so one failed shared bundle frees every listed
  // renderer that waits for it.
  const auto drop = [&](std::vector<MeshRendererItem*>& list) {
    std::erase_if(list, [&](MeshRendererItem* r) {
      const auto asset = cache_->meshAssetDic.find(r->meshId);
      if (asset == cache_->meshAssetDic.end() || asset->second->abName != item->abName) return false;
      r->loadState = LoadState::None;
      return true;
    });
  };
  drop(waitLoadMeshHighList_);
  drop(waitLoadMeshList_);
  // The queues hold bare pointers, so they are cleared of the record before it is freed.
  // FreeAbItem comes last because the steps above still read the record.
  std::erase(waitDownloadingABQueue_, item);
  std::erase(waitDownloadingABHighQueue_, item);
  std::erase(downloadFailList_, item);
  FreeAbItem(item);
}

void SceneMeshLoader::Update() {
  if (!isInitialized_) return;
  // Downloads: every high one at once, then normal ones while few are in flight.
  while (!waitDownloadingABHighQueue_.empty()) {
    MeshAbItem* item = waitDownloadingABHighQueue_.front();
    waitDownloadingABHighQueue_.pop_front();
    // No cap applies here. A record raised after its download began arrives in another state and
    // is dropped from the queue without a second request.
    if (item->highPriority && item->loadState == LoadState::WaitLoad) Request(item);
  }
  // The cap counts high downloads too: with five of those in flight, no normal one starts.
  while (!waitDownloadingABQueue_.empty() && downloadingCount_ < maxDownloadingCount) {
    MeshAbItem* item = waitDownloadingABQueue_.front();
    waitDownloadingABQueue_.pop_front();
    if (item->highPriority) continue;
    if (item->loadState == LoadState::LoadBeCancel) {
      FreeAbItem(item);
      continue;
    }
    if (item->loadState != LoadState::WaitLoad) continue;
    Request(item);
    stats.peakNormalRequestsInFlight = std::max(stats.peakNormalRequestsInFlight, downloadingCount_);
  }
  // Retries whose time has come.
  const float now = Modules::SRPTime::GetFrameTime();
  // Walks backwards so that an erase shifts only entries already seen. Both download loops have
  // run by now, so a record queued here is requested in the next Update.
  for (std::size_t i = downloadFailList_.size(); i-- > 0;) {
    MeshAbItem* item = downloadFailList_[i];
    if (now < static_cast<float>(item->downloadNextRetryTime)) continue;
    downloadFailList_.erase(downloadFailList_.begin() + static_cast<std::ptrdiff_t>(i));
    item->loadState = LoadState::WaitLoad;
    // A high one goes back to its own queue: the normal queue skips it.
    (item->highPriority ? waitDownloadingABHighQueue_ : waitDownloadingABQueue_).push_back(item);
  }
  lastHighLoaded_ = LoadPass(waitLoadMeshHighList_, maxHighLoadAssetCount);
  lastNormalLoaded_ = LoadPass(waitLoadMeshList_, maxLoadintAssetCount);
  stats.peakHighPerFrame = std::max(stats.peakHighPerFrame, lastHighLoaded_);
  stats.peakNormalPerFrame = std::max(stats.peakNormalPerFrame, lastNormalLoaded_);
  // Looks only at high downloads queued or in flight, so without high renderers it fires in the
  // first Update. The function is moved out before the call, so it runs once and may itself call
  // OnDestroy.
  if (highPriorityMeshLoadComplete_ && waitDownloadingABHighQueue_.empty() && highPriorityDownloadingCount_ == 0) {
    auto complete = std::move(highPriorityMeshLoadComplete_);
    highPriorityMeshLoadComplete_ = nullptr;
    complete(true);
  }
}

// Visits the whole list and closes the gaps in place, which keeps the order. Only taking a mesh
// out of a bundle uses the budget: if ten waiting renderers share one mesh, the first loads it for
// 1 and the other nine get it in the same pass for nothing.
int SceneMeshLoader::LoadPass(std::vector<MeshRendererItem*>& list, int budget) {
  int taken = 0;
  std::size_t keep = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    MeshRendererItem* item = list[i];
    bool leaves = false;
    if (item->loadState == LoadState::LoadBeCancel) {
      leaves = true;
    } else if (const auto assetIt = cache_->meshAssetDic.find(item->meshId); assetIt == cache_->meshAssetDic.end()) {
      // Trimmed away meanwhile (restart or crash): nothing left to wait for.
      item->loadState = LoadState::None;
      leaves = true;
    } else if (MeshAssetItem* asset = assetIt->second.get(); asset->mesh) {
      item->UseMesh(asset->mesh.Get());
      leaves = true;
    } else if (taken < budget) {
      const auto pooled = assetBundlePool_.find(asset->abName);
      if (pooled != assetBundlePool_.end() && pooled->second->ab && pooled->second->loadState == LoadState::LoadSucc) {
        MeshAbItem* ab = pooled->second;
        leaves = true;
        ++taken;
        ++stats.streamed;
        Runtime::Mesh* mesh = ab->ab->LoadAsset<Runtime::Mesh>(asset->assetName);
        asset->mesh = mesh;
        // The sizes are stored as well as added to the totals, because UnloadMesh must later
        // subtract the same figures.
        asset->memSize = mesh ? WebGLMemory::CalcAssetMemSize(mesh, true) : 0;
        asset->memProfilerSize = mesh ? WebGLMemory::CalcProfilerSize(mesh) : 0;
        if (mesh) {
          SceneLoads::AddSaturating(SceneLoads::meshCount, 1);
          SceneLoads::AddSaturating(SceneLoads::meshSize, asset->memSize);
          SceneLoads::AddSaturating(SceneLoads::meshProfilerSize, asset->memProfilerSize);
          SceneLoads::AddSaturating(WebGLMemory::graphicMem, asset->memSize);
        } else {
          Runtime::Debug::LogFormat(Runtime::LogType::Error, "[SceneMeshLoader] UpdateActiveMeshRenderers，加载mesh失败, {0}",
                                    asset->assetName);
        }
        item->UseMesh(mesh);
        // May free meshes of other folders. This loader's folder is counted as live, so the
        // entries used in this pass stay.
        TryReleaseMeshCache();
        // Failed loads count too, so a bundle of three assets goes back after the third attempt
        // whatever the results.
        if (++ab->loadedAssetCount >= ab->totalAssetCount) {
          // Only the meshes stay; another holder keeps its own reference.
          if (!WebGLBundleCache::TryAssetBundleUnloadFalse(ab->abName)) WebGLBundleCache::ReleaseAssetBundle(ab->abName);
          assetBundlePool_.erase(pooled);
          FreeAbItem(ab);
        }
      }
    }
    if (!leaves) list[keep++] = item;
  }
  list.resize(keep);
  return taken;
}

// A record without a mesh added nothing to the totals, so it returns before anything is
// subtracted.
void SceneMeshLoader::UnloadMesh(MeshAssetItem& asset) {
  Runtime::Mesh* mesh = asset.mesh.Get();
  if (!mesh) return;
  Subtract(SceneLoads::meshCount, 1);
  Subtract(SceneLoads::meshSize, asset.memSize);
  Subtract(SceneLoads::meshProfilerSize, asset.memProfilerSize);
  Subtract(WebGLMemory::graphicMem, asset.memSize);
  asset.mesh = nullptr;
  Runtime::Resources::UnloadAsset(mesh);
}

// The name must not refer to an element of sceneQueue_, as the erase would destroy it while it is
// still needed; callers pass their own copy.
void SceneMeshLoader::ReleaseScene(const std::string& folder) {
  std::erase(sceneQueue_, folder);
  const auto found = sceneCacheItemDic_.find(folder);
  if (found == sceneCacheItemDic_.end()) return;
  // Keeps the entry alive once the map lets go of it. A live loader may share it on a restart; it
  // then finds no mesh entries, and LoadPass lets its waiting renderers go.
  const std::shared_ptr<SceneCacheItem> cache = found->second;
  sceneCacheItemDic_.erase(found);
  for (auto& [id, asset] : cache->meshAssetDic) {
    UnloadMesh(*asset);
    ObjectPools::Release(std::move(asset));
  }
  cache->meshAssetDic.clear();
  cache->meshIdStack.clear();
}

void SceneMeshLoader::TryReleaseMeshCache() {
  // Each step drops one id or one folder. Over budget, with idle A holding ids 5 and 9 and B in
  // use, the steps drop 9, then 5, then the emptied A, and stop because one folder is left.
  for (int step = 0; step < 1000 && SceneLoads::meshSize > maxMeshCacheMemSize && sceneQueue_.size() >= 2; ++step) {
    // The oldest folder no live loader uses; none means nothing may go.
    std::string folder;
    for (const std::string& name : sceneQueue_) {
      const auto found = sceneCacheItemDic_.find(name);
      // A queued name without a cache entry is picked as well, so that ReleaseScene takes it off
      // the queue.
      if (found == sceneCacheItemDic_.end() || found->second->liveLoaders == 0) {
        folder = name;
        break;
      }
    }
    if (folder.empty()) return;
    const auto found = sceneCacheItemDic_.find(folder);
    if (found == sceneCacheItemDic_.end() || found->second->meshIdStack.empty()) {
      ReleaseScene(folder);
      continue;
    }
    SceneCacheItem& cache = *found->second;
    const std::int32_t id = cache.meshIdStack.back();
    cache.meshIdStack.pop_back();
    if (const auto asset = cache.meshAssetDic.find(id); asset != cache.meshAssetDic.end()) {
      std::unique_ptr<MeshAssetItem> owned = std::move(asset->second);
      cache.meshAssetDic.erase(asset);
      UnloadMesh(*owned);
      ObjectPools::Release(std::move(owned));
    }
  }
}

void SceneMeshLoader::ReleaseAllMeshCache(bool isRestart) {
  std::size_t count = sceneQueue_.size();
  // A crash leaves the newest folder alone: of A, B and C only A and B are considered. A restart
  // takes all three, live or not.
  if (!isRestart && count > 0) --count;
  // A crash spares the folders that live loaders show as well.
  std::vector<std::string> folders(sceneQueue_.begin(), sceneQueue_.begin() + static_cast<std::ptrdiff_t>(count));
  // Goes over a copy of the names, because ReleaseScene removes them from the queue.
  for (const std::string& folder : folders) {
    const auto found = sceneCacheItemDic_.find(folder);
    if (!isRestart && found != sceneCacheItemDic_.end() && found->second->liveLoaders > 0) continue;
    ReleaseScene(folder);
  }
  if (isRestart) stats = SceneMeshStats{};
}

void SceneMeshLoader::OnDestroy() {
  // Dropped without a call: a loader that ends early does not report completion.
  highPriorityMeshLoadComplete_ = nullptr;
  const bool wasInitialized = isInitialized_;
  // From here on OnBundle hands back any bundle that still arrives.
  isInitialized_ = false;
  for (auto& [renderer, item] : meshRendererDic_) ObjectPools::Release(std::move(item));
  meshRendererDic_.clear();
  waitLoadMeshHighList_.clear();
  waitLoadMeshList_.clear();
  if (cache_) {
    if (wasInitialized && cache_->liveLoaders > 0) --cache_->liveLoaders;
    // Meshes go only while the total is above the budget, last requested first. Within the budget
    // they stay cached for a return to the scene.
    for (int i = 0; i < 10000 && !cache_->meshIdStack.empty() && SceneLoads::meshSize > maxMeshCacheMemSize; ++i) {
      const std::int32_t id = cache_->meshIdStack.back();
      cache_->meshIdStack.pop_back();
      if (const auto asset = cache_->meshAssetDic.find(id); asset != cache_->meshAssetDic.end()) {
        std::unique_ptr<MeshAssetItem> owned = std::move(asset->second);
        cache_->meshAssetDic.erase(asset);
        UnloadMesh(*owned);
        ObjectPools::Release(std::move(owned));
      }
    }
  }
  for (auto& [name, item] : assetBundlePool_) {
    // Gives back bundles that arrived but were not used up. A null pointer means the download is
    // queued, in flight or waiting for a retry, so there is nothing to release.
    if (item->ab && !WebGLBundleCache::TryAssetBundleUnloadFalse(name)) WebGLBundleCache::ReleaseAssetBundle(name);
    item->ab = nullptr;
  }
  assetBundlePool_.clear();
  waitDownloadingABHighQueue_.clear();
  waitDownloadingABQueue_.clear();
  downloadFailList_.clear();
  // Records of downloads still in flight go back too: their completions
  // see a record that is no longer theirs and only hand the bundle back.
  for (auto& item : abOwned_) ObjectPools::Release(std::move(item));
  abOwned_.clear();
  inFlight_.clear();
  // Gives up only this loader's share; the static map holds its own reference to the folder's
  // entry.
  cache_.reset();
}

}  // namespace SrpEngine::WebGL
