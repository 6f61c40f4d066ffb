/*
 * Turns asset requests into counted references on shared records. LoadAsset answers from a live
 * pooled record, joins a running load of the same names, or starts one in the typed pool. The
 * pool's answer passes through OnLoadAssetCallback to LoadAssetItemDone, which files the asset in
 * a record and serves the waiting callers in order. Releases lower the count, and a record at zero
 * is queued until Update returns its reference to the typed pool. The methods share one State
 * whose maps index the same records by names, serial id and object, so changes to them have to
 * stay in step.
 */
#include "assets/pools/asset_load_pools.h"

#include "assets/actor_part_data_asset.h"
#include "assets/pools/prefab_pools.h"
#include "assets/pools/sprite_pools.h"
#include "assets/pools/pool_records.h"
#include "assets/pools/typed_asset_pools.h"
#include "assets/pools/webgl_preload.h"
#include "core/srp_time.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/render/mesh.h"
#include "runtime/render/texture.h"

namespace SrpEngine::WebGL {

using Runtime::Debug;
using Runtime::LogType;
using Runtime::Object;

namespace {

// An object marked for destruction counts as gone even while the reference to it is still set.
bool Alive(const Runtime::Ref<Object>& asset) { return asset && !asset->IsDestroyPending(); }

void Answer(const LoadAssetCallback& callback, std::uint64_t serialId, const std::string& bundleName,
            const std::string& assetName, Object* asset, const std::any& userData) {
  if (callback) callback(serialId, bundleName, assetName, asset, userData);
}

// Preloads go through the scripts' loader.
class PreloadLoader final : public IPreloadAssetLoader {
 public:
  // Preloads share the records and the serial id space with the other callers, so an id passed
  // here must not be in use by another request.
  void LoadAsset(std::uint64_t serialId, const std::string& bundleName, const std::string& assetName,
                 const Runtime::Type& type, LoadPriority loadPriority, LoadAssetCallback callback,
                 std::any userData) override {
    AssetLoadPools::LoadAsset(serialId, bundleName, assetName, type, loadPriority, std::move(callback),
                              std::move(userData));
  }
  void ReleaseAsset(std::uint64_t serialId) override { AssetLoadPools::ReleaseAsset(serialId); }
  void CancleLoadAsset(std::uint64_t serialId) override { AssetLoadPools::CancleLoadAsset(serialId); }
};

// A single instance, so that OnGameStop can tell by its address whether the preloader still uses
// this loader.
PreloadLoader& Preloader() {
  static PreloadLoader loader;
  return loader;
}

}  // namespace

struct AssetLoadPools::State {
  // The routed pools are only pointed to; the ones made on demand are owned by the map below and
  // live until OnGameStop.
  std::unordered_map<const Runtime::Type*, WebGLAssetPools*> builtinAssetPoolsDic_;
  std::unordered_map<const Runtime::Type*, std::unique_ptr<WebGLAssetPools>> dynamicAssetPoolsDic_;
  // The same items under two keys: here once by bundle and asset name, below once per waiting
  // caller. Three callers of one asset make one entry here and three there.
  StringMap<StringMap<LoadingAssetItem*>> loadingAssetItems_;
  std::unordered_map<std::uint64_t, LoadingAssetItem*> loadingAssets_;
  StringMap<StringMap<PoolAssetItem*>> poolAssetItems_;
  // One entry per serial id that holds a reference; several ids may lead to the same record.
  std::unordered_map<std::uint64_t, PoolAssetItem*> refPoolAssetItems_;
  // Records whose count is zero, in the order they are to be given back. A record's
  // waitReleaseIter is its node here, or null when it is not queued.
  CachedLinkedList<PoolAssetItem*> waitReleasePoolAssetItems_;
  // Lets ReleaseInObj find the record from the bare object pointer.
  std::unordered_map<const Runtime::Object*, PoolAssetItem*> assetToPoolItemMap_;
  LoadAssetCallback loadAssetCallback_;
};

AssetLoadPools::State& AssetLoadPools::S() {
  static State* const state = new State();
  return *state;
}

// Counts waiting callers, not loads in the typed pools.
int AssetLoadPools::LoadingCount() { return static_cast<int>(S().loadingAssets_.size()); }
int AssetLoadPools::ReferenceCount() { return static_cast<int>(S().refPoolAssetItems_.size()); }
int AssetLoadPools::WaitReleaseCount() { return S().waitReleasePoolAssetItems_.Count(); }
int AssetLoadPools::DynamicPoolCount() { return static_cast<int>(S().dynamicAssetPoolsDic_.size()); }

void AssetLoadPools::LoadingAssetItem::Clear() {
  bundleName.clear();
  assetName.clear();
  asset = nullptr;
  loadPriority = LoadPriority::Normal;
  type = nullptr;
  callbackList.clear();
  loadingSerialId = 0;
  loaded = false;
  pools = nullptr;
}

// Resets the fields only. The reference in the typed pool and the node in the release queue are
// not given up here, so both must be dealt with before the record goes back.
void AssetLoadPools::PoolAssetItem::Clear() {
  bundleName.clear();
  assetName.clear();
  asset = nullptr;
  assetKey = nullptr;
  refCount = 0;
  refSerialIds.clear();
  waitReleaseIter = nullptr;
  pools = nullptr;
}

// Until this has run, PoolsFor finds no routes and Update does nothing. OnGameStop clears the
// routes, so a restart has to call it again.
void AssetLoadPools::Initialize() {
  S().builtinAssetPoolsDic_[&Runtime::GameObject::StaticType()] = &PrefabPools::Instance().pools;
  S().builtinAssetPoolsDic_[&Runtime::Texture::StaticType()] = &TexturePools::Instance().pools;
  S().builtinAssetPoolsDic_[&Runtime::Mesh::StaticType()] = &MeshPools::Instance().pools;
  S().builtinAssetPoolsDic_[&ActorPartDataAsset::StaticType()] = &ActorPartDataAssetPools::Instance().pools;
  S().builtinAssetPoolsDic_[&Runtime::Sprite::StaticType()] = &SpritePools::Instance().pools;
  if (!S().loadAssetCallback_) S().loadAssetCallback_ = &OnLoadAssetCallback;
  WebGLPreLoad::SetAssetLoader(&Preloader());
  isInitialized_ = true;
}

// The walk tries the type itself first, then its bases. Only routed types are matched this way:
// two unrouted types get a pool each, even if one derives from the other. The reference returned
// for such a pool is good until OnGameStop.
WebGLAssetPools& AssetLoadPools::PoolsFor(const Runtime::Type& type) {
  // The nearest routed base: a subtype must not load its asset a second time.
  for (const Runtime::Type* t = &type; t; t = t->Base()) {
    auto it = S().builtinAssetPoolsDic_.find(t);
    if (it != S().builtinAssetPoolsDic_.end()) return *it->second;
  }
  std::unique_ptr<WebGLAssetPools>& pool = S().dynamicAssetPoolsDic_[&type];
  if (!pool) {
    pool = std::make_unique<WebGLAssetPools>();
    pool->Initialize(type, WebGLAssetPools::Setting());
  }
  return *pool;
}

AssetLoadPools::LoadingAssetItem* AssetLoadPools::FindLoading(std::string_view bundleName,
                                                              std::string_view assetName) {
  return FindNested(S().loadingAssetItems_, bundleName, assetName);
}

AssetLoadPools::PoolAssetItem* AssetLoadPools::FindPool(std::string_view bundleName, std::string_view assetName) {
  return FindNested(S().poolAssetItems_, bundleName, assetName);
}

const AssetLoadPools::PoolAssetItem* AssetLoadPools::FindPooled(std::string_view bundleName,
                                                                std::string_view assetName) {
  return FindPool(bundleName, assetName);
}

void AssetLoadPools::LoadAsset(std::uint64_t serialId, std::string_view bundleName, std::string_view assetName,
                               const Runtime::Type& type, LoadPriority loadPriority, LoadAssetCallback callback,
                               std::any userData) {
  // Own copies, because the callbacks and pools take std::string and the text behind the views may
  // change while a callback runs.
  const std::string bundle(bundleName);
  const std::string asset(assetName);
  if (!callback) {
    Debug::LogFormat(LogType::Error, "[AssetLoadPools]InternalLoadAsset, callback can not be null {0}, {1}", bundle,
                     asset);
    return;
  }
  // An id names one request from its load to its release. A second use would make it unclear which
  // reference ReleaseAsset should drop.
  if (S().loadingAssets_.contains(serialId) || S().refPoolAssetItems_.contains(serialId)) {
    Debug::LogFormat(LogType::Error, "[AssetLoadPools]InternalLoadAsset, serial id is in use already {0}, {1}, {2}",
                     bundle, asset, serialId);
    Answer(callback, serialId, bundle, asset, nullptr, userData);
    return;
  }
  if (PoolAssetItem* record = FindPool(bundle, asset); record && Alive(record->asset)) {
    // Checked before the reference is taken, so a refused request leaves the count alone and has
    // nothing to release.
    if (!record->asset->GetType().IsA(type)) {
      Debug::LogFormat(LogType::Error,
                       "[AssetLoadPools]InternalLoadAsset, pooled asset is a {0}, not a {1}: {2}, {3}",
                       record->asset->GetType().Name(), type.Name(), bundle, asset);
      Answer(callback, serialId, bundle, asset, nullptr, userData);
      return;
    }
    // The reference is counted before the callback runs, so the callback can already release it by
    // its id.
    if (IncRefPoolAssetItem(serialId, record)) {
      Answer(callback, serialId, bundle, asset, record->asset.Get(), userData);
      return;
    }
  } else if (record) {
    IncRefPoolAssetItem(serialId, record);  // logs the outside destroy
  }
  // A request whose pooled asset was destroyed also arrives here and loads it again;
  // LoadAssetItemDone then puts the new object into the existing record.
  if (LoadingAssetItem* item = FindLoading(bundle, asset)) {
    // The caller's own type is kept, since it may differ from the type the load was started with;
    // it is checked on delivery. Only its address is stored, so the type object must outlive the
    // load.
    item->callbackList.push_back({serialId, std::move(callback), std::move(userData), &type});
    S().loadingAssets_.emplace(serialId, item);
    // A shared load is only ever raised. If it waits at Normal (6), a Sync (14) caller lifts it to
    // 14, while a Low (3) caller leaves it at 6. A later cancel does not lower it again.
    if (static_cast<int>(loadPriority) > static_cast<int>(item->loadPriority)) {
      item->loadPriority = loadPriority;
      item->pools->TryChangeLoadPriority(bundle, asset, loadPriority);
    }
    return;
  }
  LoadingAssetItem* item = TakeRecord<LoadingAssetItem>();
  item->bundleName = bundle;
  item->assetName = asset;
  item->loadPriority = loadPriority;
  item->type = &type;
  item->callbackList.push_back({serialId, std::move(callback), std::move(userData), &type});
  S().loadingAssets_.emplace(serialId, item);
  S().loadingAssetItems_[bundle][asset] = item;
  item->pools = &PoolsFor(type);
  if (!S().loadAssetCallback_) S().loadAssetCallback_ = &OnLoadAssetCallback;
  // The item must be complete and in both maps before the pool is called: the pool may answer
  // inside LoadAsset, and OnLoadAssetCallback looks the item up by name and compares this id.
  // After such an answer the item has gone back already, so nothing may touch it after the call.
  item->loadingSerialId = WebGLRes::ApplyForSerialId();
  item->pools->LoadAsset(item->loadingSerialId, bundle, asset, loadPriority, true, S().loadAssetCallback_,
                         std::any(item), &type);
}

// The slots are read now, so they may be refilled while the load runs. A slot never filled gives
// an empty name.
void AssetLoadPools::LoadAssetInId(std::uint64_t serialId, int bundleNameId, int assetNameId,
                                   const Runtime::Type& type, LoadPriority loadPriority, LoadAssetCallback callback) {
  LoadAsset(serialId, LuaSlotString(bundleNameId), LuaSlotString(assetNameId), type, loadPriority, std::move(callback));
}

Object* AssetLoadPools::TryGetAsset(std::string_view bundleName, std::string_view assetName,
                                    const Runtime::Type& type) {
  PoolAssetItem* record = FindPool(bundleName, assetName);
  if (!record || !Alive(record->asset) || !record->asset->GetType().IsA(type)) return nullptr;
  // The fresh id is not returned to the caller, which is why this reference is dropped by object.
  // A miss uses up no id.
  return IncRefPoolAssetItem(WebGLRes::ApplyForSerialId(), record) ? record->asset.Get() : nullptr;
}

Object* AssetLoadPools::TryGetAssetInId(int bundleNameId, int assetNameId, const Runtime::Type& type) {
  return TryGetAsset(LuaSlotString(bundleNameId), LuaSlotString(assetNameId), type);
}

// Changes nothing when it returns false. The id must not hold a reference yet, because the count
// rises even if the set already contains it.
bool AssetLoadPools::IncRefPoolAssetItem(std::uint64_t serialId, PoolAssetItem* record) {
  if (!Alive(record->asset)) {
    Debug::LogFormat(LogType::Error,
                     "[AssetLoadPools]IncRefPoolAssetItem pooled asset is null, maybe be destroyed by outside {0}, {1}",
                     record->bundleName, record->assetName);
    return false;
  }
  S().refPoolAssetItems_[serialId] = record;
  record->refSerialIds.insert(serialId);
  ++record->refCount;
  // The record was waiting to be given back; taking it off the queue keeps the asset loaded
  // without asking the typed pool again.
  if (record->waitReleaseIter) {
    S().waitReleasePoolAssetItems_.Remove(record->waitReleaseIter);
    record->waitReleaseIter = nullptr;
  }
  return true;
}

// Serial id 0 means a release by object, where the id is unknown. Say ids 7 and 8 hold a record
// with count 2: a release by object makes it 1 and leaves both ids, then releasing 8 makes it 0.
void AssetLoadPools::DecRefPoolAssetItem(std::uint64_t serialId, PoolAssetItem* record) {
  if (record->refCount <= 0) {
    // Counts never go below zero: the record is queued for release already.
    Debug::LogFormat(LogType::Error, "[AssetLoadPool]DecRefPoolAssetItem，ref count less than zero, {0}, {1}, {2}",
                     record->bundleName, record->assetName, record->refCount - 1);
    return;
  }
  if (serialId != 0) {
    S().refPoolAssetItems_.erase(serialId);
    record->refSerialIds.erase(serialId);
  }
  if (--record->refCount > 0) return;
  // Ids left over from releases by object go now, so a late release of id 7 in that example finds
  // nothing and cannot touch a record that is already queued.
  for (std::uint64_t id : record->refSerialIds) S().refPoolAssetItems_.erase(id);
  record->refSerialIds.clear();
  if (!record->waitReleaseIter) record->waitReleaseIter = S().waitReleasePoolAssetItems_.AddLast(record);
}

// Unknown ids are ignored without a log line. An id that is still loading is not in this map
// either; CancleLoadAsset deals with that one.
void AssetLoadPools::ReleaseAsset(std::uint64_t serialId) {
  auto it = S().refPoolAssetItems_.find(serialId);
  if (it != S().refPoolAssetItems_.end()) DecRefPoolAssetItem(serialId, it->second);
}

// Returns true when the object belongs to a record here. Null and objects being destroyed are
// turned down quietly, an unknown object with an error line.
bool AssetLoadPools::ReleaseInObj(Object* asset) {
  if (!asset || asset->IsDestroyPending()) return false;
  auto it = S().assetToPoolItemMap_.find(asset);
  if (it == S().assetToPoolItemMap_.end()) {
    Debug::LogFormat(LogType::Error, "[AssetLoadPools]ReleaseInOb, can not find pool asset item, {0}", asset->name());
    return false;
  }
  DecRefPoolAssetItem(0, it->second);
  return true;
}

void AssetLoadPools::RemoveLoadingItem(LoadingAssetItem* item) {
  EraseNested(S().loadingAssetItems_, item->bundleName, item->assetName, item);
}

// Withdraws a caller that is still waiting; one that has its answer is no longer in loadingAssets_
// and must use ReleaseAsset.
void AssetLoadPools::CancleLoadAsset(std::uint64_t serialId) {
  auto it = S().loadingAssets_.find(serialId);
  if (it == S().loadingAssets_.end()) return;
  LoadingAssetItem* item = it->second;
  S().loadingAssets_.erase(it);
  EraseFirstRequest(item->callbackList, serialId);
  // The load goes on while others wait: with callers 5 and 6, cancelling 5 changes nothing for 6,
  // and cancelling 6 as well ends it. An id of 0 means LoadAssetItemDone is delivering this item
  // and will give it back itself; doing so here too would return it twice.
  if (!item->callbackList.empty() || item->loadingSerialId == 0) return;
  RemoveLoadingItem(item);
  // The id and the pool are copied because the item is cleared when it goes back. It leaves the
  // map first, so that code run by the pool's cancel cannot find it by name.
  const std::uint64_t loadingSerialId = item->loadingSerialId;
  WebGLAssetPools* pools = item->pools;
  GiveRecord(item);
  pools->CancleLoadAsset(loadingSerialId);
}

void AssetLoadPools::OnLoadAssetCallback(std::uint64_t loadingSerialId, const std::string& bundleName,
                                         const std::string& assetName, Object* asset, const std::any& userData) {
  LoadingAssetItem* const* held = std::any_cast<LoadingAssetItem*>(&userData);
  LoadingAssetItem* item = held ? *held : nullptr;
  // A record pointer is current only while its (bundle, asset) still maps to it.
  if (!item || item->loadingSerialId == 0 || FindLoading(bundleName, assetName) != item) {
    Debug::LogFormat(LogType::Error,
                     "[AssetLoadPools]OnLoadAssetCallback, user data is not loading asset item or had been destroyed "
                     "{0}, {1}",
                     bundleName, assetName);
    return;
  }
  // The item now stands for another load of the same names. The asset that came with the old id
  // has no taker, so its reference goes straight back to the typed pool.
  if (item->loadingSerialId != loadingSerialId) {
    Debug::LogFormat(LogType::Error,
                     "[AssetLoadPools]OnLoadAssetCallback, loading serial id is not matched {0}, {1}, {2}, {3}",
                     bundleName, assetName, item->loadingSerialId, loadingSerialId);
    if (asset) item->pools->ReleaseAsset(bundleName, assetName);
    return;
  }
  item->asset = asset;
  item->loaded = true;
  // A failed load still goes on to LoadAssetItemDone, so that the waiting callers get their null
  // answer.
  if (!asset) {
    Debug::LogFormat(LogType::Error, "[AssetLoadPools]OnLoadAssetCallback asset is null {0}, {1}", bundleName,
                     assetName);
  }
  LoadAssetItemDone(item);
}

void AssetLoadPools::LoadAssetItemDone(LoadingAssetItem* item) {
  // Marks the item as answered and takes it off the name map before any callback runs. A cancel
  // from a callback then leaves the item alone, and a new request for the same names cannot join a
  // finished load.
  item->loadingSerialId = 0;
  RemoveLoadingItem(item);
  Object* asset = item->asset.Get();
  // Nobody is waiting any more, so the reference from this load is returned and no record is made.
  if (item->callbackList.empty() && asset) {
    item->pools->ReleaseAsset(item->bundleName, item->assetName);
    asset = nullptr;
  }
  PoolAssetItem* record = nullptr;
  if (asset) {
    record = FindPool(item->bundleName, item->assetName);
    if (!record) {
      record = TakeRecord<PoolAssetItem>();
      record->bundleName = item->bundleName;
      record->assetName = item->assetName;
      record->pools = item->pools;
      S().poolAssetItems_[record->bundleName][record->assetName] = record;
      ++assetCount;
    }
    // A record holds exactly one reference in the typed pool for its asset, however many callers
    // it has. If it has a live asset already, the reference this load brought is surplus and goes
    // back.
    if (Alive(record->asset)) {
      Debug::LogFormat(LogType::Error, "[AssetLoadPools]LoadAssetItemDone, asset had existed in pool asset item {0}, {1}",
                       item->bundleName, item->assetName);
      item->pools->ReleaseAsset(item->bundleName, item->assetName);
    } else {
      record->asset = asset;
      // The raw pointer is saved next to the reference so that RemovePooledItem can find the map
      // entry without needing the asset to be alive.
      record->assetKey = asset;
      record->pools = item->pools;
      S().assetToPoolItemMap_.emplace(asset, record);
    }
  }
  // One at a time: a callback may cancel or request again.
  while (!item->callbackList.empty()) {
    // Moved out and popped first, because the callback may change the list.
    AssetCallbackInfo info = std::move(item->callbackList.front());
    item->callbackList.pop_front();
    // From here on the id is no longer loading. If a reference is taken below, the id moves to
    // refPoolAssetItems_, where ReleaseAsset finds it.
    S().loadingAssets_.erase(info.serialId);
    Object* delivered = nullptr;
    // Tested again for each caller, since an earlier callback may have destroyed the asset. If one
    // released the last reference, the record is merely queued, and the next caller takes it off
    // the queue again.
    if (record && Alive(record->asset)) {
      if (!record->asset->GetType().IsA(*info.type)) {
        Debug::LogFormat(LogType::Error,
                         "[AssetLoadPools]InternalLoadAsset, pooled asset is a {0}, not a {1}: {2}, {3}",
                         record->asset->GetType().Name(), info.type->Name(), item->bundleName, item->assetName);
      } else if (IncRefPoolAssetItem(info.serialId, record)) {
        delivered = record->asset.Get();
      }
    }
    Answer(info.callback, info.serialId, item->bundleName, item->assetName, delivered, info.userData);
  }
  // A record nobody took a reference on goes back at the next step.
  if (record && record->refCount == 0 && !record->waitReleaseIter)
    record->waitReleaseIter = S().waitReleasePoolAssetItems_.AddLast(record);
  GiveRecord(item);
}

void AssetLoadPools::RemovePooledItem(PoolAssetItem* record) {
  EraseNested(S().poolAssetItems_, record->bundleName, record->assetName, record);
  // The entry is erased only if it still leads to this record, so one that belongs to another
  // record stays.
  auto it = S().assetToPoolItemMap_.find(record->assetKey);
  if (it != S().assetToPoolItemMap_.end() && it->second == record) S().assetToPoolItemMap_.erase(it);
}

void AssetLoadPools::Update() {
  if (!isInitialized_) return;
  // The pools made on demand are stepped here, before the queue is emptied: a request made in one
  // of their callbacks can still rescue a queued record.
  for (auto& [type, pool] : S().dynamicAssetPoolsDic_) pool->Update();
  while (CachedLinkedList<PoolAssetItem*>::Node* node = S().waitReleasePoolAssetItems_.First()) {
    PoolAssetItem* record = node->Value();
    S().waitReleasePoolAssetItems_.Remove(node);
    record->waitReleaseIter = nullptr;
    // Has to come before the names are moved out, as the maps are searched by them.
    RemovePooledItem(record);
    const std::string bundleName = std::move(record->bundleName);
    const std::string assetName = std::move(record->assetName);
    WebGLAssetPools* pools = record->pools;
    // The record is out of the maps and handed back before the typed pool is called, so nothing
    // run by that release can reach it. The names and the pool were saved because handing it back
    // clears them.
    GiveRecord(record);
    pools->ReleaseAsset(bundleName, assetName);
    --assetCount;
  }
}

// Callers still waiting are dropped without an answer from here. Loads are cancelled and
// references returned while the typed pools still exist; the pools made on demand are destroyed
// only after that.
void AssetLoadPools::OnGameStop() {
  // (1) Assets in flight.
  S().loadingAssets_.clear();
  for (auto& [bundle, dic] : S().loadingAssetItems_) {
    for (auto& [asset, item] : dic) {
      if (item->loadingSerialId != 0) item->pools->CancleLoadAsset(item->loadingSerialId);
      GiveRecord(item);
    }
  }
  S().loadingAssetItems_.clear();
  // (2) Pooled records.
  S().waitReleasePoolAssetItems_.Clear();
  S().refPoolAssetItems_.clear();
  S().assetToPoolItemMap_.clear();
  for (auto& [bundle, dic] : S().poolAssetItems_) {
    for (auto& [asset, record] : dic) {
      // One release per record, whatever its count: a record with five callers still holds a
      // single reference in the typed pool.
      record->pools->ReleaseAsset(record->bundleName, record->assetName);
      GiveRecord(record);
    }
  }
  S().poolAssetItems_.clear();
  // (3) Routes and the pools made on demand.
  S().builtinAssetPoolsDic_.clear();
  for (auto& [type, pool] : S().dynamicAssetPoolsDic_) pool->Destroy();
  S().dynamicAssetPoolsDic_.clear();
  // A loader that someone else has set in the meantime stays in place.
  if (WebGLPreLoad::GetAssetLoader() == &Preloader()) WebGLPreLoad::SetAssetLoader(nullptr);
  // (4) Counters.
  assetCount = 0;
  // Update returns at once from now on, until Initialize runs again.
  isInitialized_ = false;
}

void AssetLoadPools::DebugLog(std::string_view info) {
  Debug::LogFormat(LogType::Error, "【{0}】{1} ", Modules::SRPTime::GetFrameCount(), info);
}

}  // namespace SrpEngine::WebGL
