/*
 * Creates instances of prefabs on request, tracks them while they live and keeps released ones in
 * a cache for reuse. A request becomes a pending record, which either reserves a cached instance
 * or loads its prefab, then waits in a list for its priority until InitGo builds the instance and
 * answers the callback. Release leads through KeepOrDestroy, which caches the instance or destroys
 * it and gives back the prefab reference. Update drives deferred releases, dead-object checks,
 * cache expiry and creation within a frame budget. Initialize must run first, and OnGameStop
 * empties everything.
 */
#include "assets/pools/game_objects.h"

#include <algorithm>
#include <sstream>

#include "assets/attach/avatar_attach.h"
#include "assets/pools/prefab_pools.h"
#include "assets/pools/pool_records.h"
#include "assets/download/webgl_asset_bundle_manifest.h"
#include "assets/webgl_base_res.h"
#include "assets/download/webgl_bundle_cache.h"
#include "core/srp_time.h"
#include "runtime/log.h"
#include "runtime/scene/transform.h"

namespace SrpEngine::WebGL {

using Runtime::GameObject;
using Runtime::LogType;
using Runtime::Object;
using Runtime::Transform;
using Runtime::Debug;

namespace {

// Work allowance for one pass of CheckRefGoItems or SweepCache. Each step subtracts a cost and the
// loop runs while at least 1 is left, so the last step may overdraw it.
constexpr int kCheckBudget = 10;
constexpr std::string_view kPrefabSuffix = ".prefab";

float Now() { return Modules::SRPTime::GetFrameTime(); }

// An object already marked for destruction counts as dead here, although the reference may still
// reach it.
bool IsAlive(const Runtime::Ref<GameObject>& go) { return go && !go->IsDestroyPending(); }

// Removes each occurrence found from left to right, not just one at the end: "a.prefab.prefab"
// becomes "a" and "x.prefabs" becomes "xs".
std::string WithoutPrefabSuffix(std::string name) {
  for (std::size_t at = name.find(kPrefabSuffix); at != std::string::npos; at = name.find(kPrefabSuffix, at))
    name.erase(at, kPrefabSuffix.size());
  return name;
}

void Answer(const LoadGameObjectCallback& callback, std::uint64_t serialId, GameObject* go,
            const std::any& userData) {
  if (callback) callback(serialId, go, userData);
}

}  // namespace

// The maps and lists hold raw pointers to records obtained with TakeRecord and returned with
// GiveRecord. A record has to leave every container that names it before it is returned.
struct GameObjects::State {
  Runtime::Ref<Runtime::GameObject> goPoolRoot_;
  NodeReusingMap<std::unordered_map<std::uint64_t, CreatingGoItem*>> creatingGos_;
  std::array<CachedLinkedList<CreatingGoItem*>, kMaxPriorityCount> waitInitGos_;
  // Holds every live record, including those whose release is deferred. Each one is also either in
  // refGoItemList_ or in delayReleaseRefGoItems_, and Validate checks that the counts add up.
  NodeReusingMap<std::unordered_map<std::uint64_t, RefGoItem*>> refGoItems_;
  NodeReusingMap<std::unordered_map<const Runtime::Object*, RefGoItem*>> goToRefMap_;
  std::vector<RefGoItem*> delayReleaseRefGoItems_;
  CachedLinkedList<RefGoItem*> refGoItemList_;
  // Where CheckRefGoItems resumes on the next pass. Removing the node it points to must advance it
  // first, which UnlinkRefGoItem does.
  CachedLinkedList<RefGoItem*>::Node* checkRefIter_ = nullptr;
  StringMap<CachedGoListContainer*> cachedGos_;
  // Runs across all bundles in the order of entry. Every cached item sits both here and in the
  // list of its own asset, so the two must change together.
  CachedLinkedList<CachedGoItem*> waitDestroyList_;
  CachedLinkedList<CachedGoItem*>::Node* destroyIter_ = nullptr;
  LoadAssetCallback loadPrefabCallback_;
};

GameObjects::State& GameObjects::S() {
  static State* const state = new State();
  return *state;
}

// Counts requests that are still loading their prefab as well as those waiting for their turn to
// be built.
int GameObjects::PendingCount() { return static_cast<int>(S().creatingGos_.size()); }
int GameObjects::LiveCount() { return static_cast<int>(S().refGoItems_.size()); }
bool GameObjects::IsPending(std::uint64_t serialId) { return S().creatingGos_.contains(serialId); }
bool GameObjects::IsLive(std::uint64_t serialId) { return S().refGoItems_.contains(serialId); }
Runtime::GameObject* GameObjects::goPoolRoot() { return S().goPoolRoot_.Get(); }

// The zero serial id matters beyond tidiness: OnLoadPrefabCallback reads it as the mark of a
// record that no longer stands for a request.
void GameObjects::CreatingGoItem::Clear() {
  serialId = 0;
  bundleName.clear();
  assetName.clear();
  useGoPool = false;
  parent = nullptr;
  loadPriority = LoadPriority::Normal;
  callback = nullptr;
  userData.reset();
  prefabSerialId = 0;
  prefab = nullptr;
  prefabLoaded = false;
  cacheParam = nullptr;
  waitInitIter = nullptr;
}

// Drops the references without destroying the instance or releasing the prefab. ReleaseCacheParam
// does both before it returns the record.
void GameObjects::CacheParam::Clear() {
  bundleName.clear();
  assetName.clear();
  prefabSerialId = 0;
  prefab = nullptr;
  go = nullptr;
  intoPoolTime = 0.0f;
  lastAddExpTime = 0.0f;
  lifeLevel = 0;
  lifeExp = 0;
  destroyPolicy = WebGLMemory::GoDestroyPolicy::Normal;
}

void GameObjects::RefGoItem::Clear() {
  serialId = 0;
  cacheParam = nullptr;
  useGoPool = false;
  iterInRefGoItemList = nullptr;
  delayed = false;
  goKey = nullptr;
}

void GameObjects::CachedGoItem::Clear() {
  cacheParam = nullptr;
  cachedList = nullptr;
  iterInCachedList = nullptr;
  waitDestroyIter = nullptr;
}

void GameObjects::CachedGoList::Clear() {
  assetName.clear();
  list.Clear();
  container = nullptr;
}

void GameObjects::CachedGoListContainer::Clear() {
  bundleName.clear();
  dic.clear();
}

void GameObjects::ApplyLifeTimes() {
  // The four values are indexed by lifeLevel, 0 to 3, and use the time unit of Now(). With Big, an
  // instance at level 0 gets 300 and one at level 3 gets 1200.
  switch (WebGLMemory::memoryCapacity) {
    case WebGLMemory::MemoryCapacity::Big: lifeTimes = {300, 600, 900, 1200}; break;
    case WebGLMemory::MemoryCapacity::Normal: lifeTimes = {120, 180, 240, 300}; break;
    default: lifeTimes = {30, 60, 90, 120}; break;
  }
}

void GameObjects::Initialize() {
  ApplyLifeTimes();
  curCreateCountInFrames.fill(0);
  // Indexed by priority: how many instances of that priority may be built per creation pass while
  // isUseBudgetLimit is on. A zero closes the priority for that time, and CanInitGo lets 14 and 15
  // through before reading their entries.
  maxCreateCountInFrames = {1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 1, 1, 1, 2, 2};
  // A second Initialize keeps a root that is still alive. The root is inactive because
  // KeepOrDestroy only moves instances beneath it and does not deactivate them one by one.
  if (!IsAlive(S().goPoolRoot_)) {
    GameObject* root = GameObject::Create("WebGLGoPool");
    root->SetActive(false);
    Runtime::DontDestroyOnLoad(root);
    S().goPoolRoot_ = root;
  }
  if (!S().loadPrefabCallback_) S().loadPrefabCallback_ = &OnLoadPrefabCallback;
  isInitialized_ = true;
}

bool GameObjects::CanInitGo(int priority) {
  // Priorities above 13 ignore both limits. The others need room in the frame's total and in their
  // own quota: with a quota of 1, the first passes as 0 < 1 and the second fails as 1 < 1.
  if (priority > 13 || !isUseBudgetLimit) return true;
  return curTotalCreateCount < maxTotalCreateCount &&
         curCreateCountInFrames[static_cast<std::size_t>(priority)] <
             maxCreateCountInFrames[static_cast<std::size_t>(priority)];
}

std::uint64_t GameObjects::Create(std::string_view bundleName, std::string_view assetName, bool useGoPool,
                                  LoadGameObjectCallback callback, LoadPriority loadPriority,
                                  Transform* parent) {
  // The callback may already have run when the id is returned, either with null after a refusal or
  // with an instance at a priority of 12 or more. The id comes back in both cases.
  const std::uint64_t serialId = WebGLRes::ApplyForSerialId();
  InternalCreate(serialId, bundleName, assetName, useGoPool, parent, loadPriority, std::move(callback), {});
  return serialId;
}

std::uint64_t GameObjects::CreateInId(int bundleNameId, int assetNameId, bool useGoPool,
                                      LoadGameObjectCallback callback, LoadPriority loadPriority,
                                      Transform* parent) {
  return Create(LuaSlotString(bundleNameId), LuaSlotString(assetNameId), useGoPool, std::move(callback), loadPriority,
                parent);
}

void GameObjects::Create(std::uint64_t serialId, std::string_view bundleName, std::string_view assetName,
                         bool useGoPool, Transform* parent, LoadPriority loadPriority,
                         LoadGameObjectCallback callback, std::any userData) {
  InternalCreate(serialId, bundleName, assetName, useGoPool, parent, loadPriority, std::move(callback),
                 std::move(userData));
}

void GameObjects::CreateInId(std::uint64_t serialId, int bundleNameId, int assetNameId, bool useGoPool,
                             Transform* parent, LoadPriority loadPriority, LoadGameObjectCallback callback) {
  InternalCreate(serialId, LuaSlotString(bundleNameId), LuaSlotString(assetNameId), useGoPool, parent, loadPriority,
                 std::move(callback), {});
}

void GameObjects::InternalCreate(std::uint64_t serialId, std::string_view bundleName, std::string_view assetName,
                                 bool useGoPool, Transform* parent, LoadPriority loadPriority,
                                 LoadGameObjectCallback callback, std::any userData) {
  // Every refusal answers once with null, so that no caller waits for ever.
  if (!isInitialized_) {
    Answer(callback, serialId, nullptr, userData);
    return;
  }
  if (bundleName.empty() || assetName.empty() || !WebGLAssetBundleManifest::IsExists(bundleName)) {
    Debug::LogFormat(LogType::Error, "[GameObjects]InternalCreate, asset name is empty or bundle not is manifest, {0}, {1}",
              bundleName, assetName);
    Answer(callback, serialId, nullptr, userData);
    return;
  }
  // Without a callback there is nobody to answer or to hand the instance to, so the request ends
  // with the log entry alone.
  if (!callback) {
    Debug::LogFormat(LogType::Error, "[GameObjects]InternalCreate, callback can not be null {0}, {1}", bundleName,
              assetName);
    return;
  }
  // An id has to be unique across pending and live records, since Set would otherwise replace the
  // earlier record and leave it beyond the reach of cancel or release.
  if (S().creatingGos_.contains(serialId) || S().refGoItems_.contains(serialId)) {
    Debug::LogFormat(LogType::Error, "[GameObjects]InternalCreate, serial id is in use already {0}, {1}, {2}", bundleName,
              assetName, serialId);
    Answer(callback, serialId, nullptr, userData);
    return;
  }
  // The clamped value is stored in the record and later indexes waitInitGos_ and the quota arrays.
  // A priority of -1 becomes 0, and one above the range becomes the last slot.
  const int priority = std::clamp(static_cast<int>(loadPriority), 0, kMaxPriorityCount - 1);
  CreatingGoItem* item = TakeRecord<CreatingGoItem>();
  item->serialId = serialId;
  item->bundleName = bundleName;
  item->assetName = assetName;
  item->useGoPool = useGoPool;
  item->parent = parent;
  item->loadPriority = static_cast<LoadPriority>(priority);
  item->callback = std::move(callback);
  item->userData = std::move(userData);
  // The cached instance leaves the cache now, so no other request can take it while this one
  // waits. Cancelling has to hand it back.
  if (useGoPool) item->cacheParam = TryPopCachedGoItemParam(bundleName, assetName);
  // The record must be mapped before the load starts, because OnLoadPrefabCallback accepts it only
  // when it finds it here, and the answer may come within the call.
  S().creatingGos_.Set(serialId, item);

  if (item->cacheParam) {
    ++waitCreatCount;
    AddToWaitList(item);
  } else {
    ++waitLoadCount;
    item->prefabSerialId = WebGLRes::ApplyForSerialId();
    // The pool may answer inside this call; the record may then be gone.
    PrefabPools::Instance().pools.LoadAsset(item->prefabSerialId, item->bundleName, item->assetName,
                                            item->loadPriority, true, S().loadPrefabCallback_, std::any(item));
  }
  // Priorities from 12 up try to build at once instead of waiting for the next CreationPass.
  if (priority < 12) return;
  auto it = S().creatingGos_.find(serialId);
  // The record is read only after the map confirms it is still this request's, since a failed load
  // may have returned it already. A null waitInitIter means the prefab is still loading.
  if (it == S().creatingGos_.end() || it->second != item || !item->waitInitIter || !CanInitGo(priority)) return;
  RemoveFromWaitList(item);
  InitGo(item);
}

// The node is remembered so that removal needs no search. Callers adjust waitCreatCount
// themselves, and it must equal the combined length of all wait lists.
void GameObjects::AddToWaitList(CreatingGoItem* item) {
  item->waitInitIter = S().waitInitGos_[static_cast<std::size_t>(item->loadPriority)].AddLast(item);
}

void GameObjects::RemoveFromWaitList(CreatingGoItem* item) {
  if (!item->waitInitIter) return;
  S().waitInitGos_[static_cast<std::size_t>(item->loadPriority)].Remove(item->waitInitIter);
  item->waitInitIter = nullptr;
}

void GameObjects::OnLoadPrefabCallback(std::uint64_t loadingSerialId, const std::string& bundleName,
                                       const std::string& assetName, Object* asset, const std::any& userData) {
  --waitLoadCount;
  // The pointer form of any_cast yields null for user data of another type instead of throwing.
  CreatingGoItem* const* record = std::any_cast<CreatingGoItem*>(&userData);
  CreatingGoItem* item = record ? *record : nullptr;
  // A record pointer is current only while S().creatingGos_ still maps its serial id to it.
  const bool current = item && item->serialId != 0 && [&] {
    auto it = S().creatingGos_.find(item->serialId);
    return it != S().creatingGos_.end() && it->second == item;
  }();
  // Records are reused, so a mapped record alone is not proof. The load id must also match the one
  // this request was given.
  if (current && item->prefabSerialId == loadingSerialId) {
    auto* prefab = dynamic_cast<GameObject*>(asset);
    if (prefab && !prefab->IsDestroyPending()) {
      // The prefab reference now belongs to the pending record, and either the new instance or a
      // cancel takes care of it. The caller is not answered until InitGo has run.
      item->prefab = prefab;
      item->prefabLoaded = true;
      ++waitCreatCount;
      AddToWaitList(item);
      return;
    }
    Debug::LogFormat(LogType::Error, "[GameObjects]OnLoadPrefabCallback, prefab is null, {0}, {1}", bundleName, assetName);
    // Something was loaded but is not a usable GameObject, so its reference is still given back. A
    // null asset has none to return.
    if (asset) PrefabPools::Instance().pools.ReleaseAsset(bundleName, assetName);
    S().creatingGos_.Erase(item->serialId);
    const std::uint64_t serialId = item->serialId;
    // Callback and user data are moved out before the record is returned, and the answer comes
    // last. The callback may start new requests that reuse this very record.
    LoadGameObjectCallback callback = std::move(item->callback);
    std::any data = std::move(item->userData);
    GiveRecord(item);
    Answer(callback, serialId, nullptr, data);
    return;
  }
  // The answer matches no current request, so the reference it brought has no owner and is
  // released at once.
  if (asset) PrefabPools::Instance().pools.ReleaseAsset(bundleName, assetName);
  if (current) {
    Debug::LogFormat(LogType::Error,
              "[GameObjects]OnLoadPrefabCallback, loading serial id can not match prefab serial id {0}, {1}, {2}, {3}",
              bundleName, assetName, item->prefabSerialId, loadingSerialId);
  } else if (item && item->serialId == 0) {
    Debug::LogFormat(LogType::Error, "[GameObjects]OnLoadPrefabCallback, serial id is zero, {0}, {1}, {2}", bundleName,
              assetName, loadingSerialId);
  } else {
    Debug::LogFormat(LogType::Error,
              "[GameObjects]OnLoadPrefabCallback, user data is not creating go item or had been destroyed {0}, {1}, "
              "{2}",
              bundleName, assetName, loadingSerialId);
  }
}

void GameObjects::InitGo(CreatingGoItem* item) {
  // The caller has already taken the item off its wait list. Erasing it here keeps an id from
  // being pending and live at once, and a cancel from the callback finds nothing.
  S().creatingGos_.Erase(item->serialId);
  const int priority = static_cast<int>(item->loadPriority);
  ++curTotalCreateCount;
  ++curCreateCountInFrames[static_cast<std::size_t>(priority)];
  --waitCreatCount;
  // The record's names are read in place and it goes back with their storage.
  GameObject* go = CreateRefGo(item->serialId, item->cacheParam, item->useGoPool, item->bundleName, item->assetName,
                               item->prefab, item->prefabLoaded ? item->prefabSerialId : 0, item->parent.Get(),
                               static_cast<LoadPriority>(priority));
  const std::uint64_t serialId = item->serialId;
  LoadGameObjectCallback callback = std::move(item->callback);
  std::any userData = std::move(item->userData);
  GiveRecord(item);
  Answer(callback, serialId, go, userData);
}

// Takes over either a cached instance or one prefab reference, and returns null if no live record
// could be made. On that path whatever was handed in is given back, so the caller has nothing to
// clean up.
GameObject* GameObjects::CreateRefGo(std::uint64_t serialId, CacheParam* cacheParam, bool useGoPool,
                                     std::string_view bundleName, std::string_view assetName,
                                     const Runtime::Ref<GameObject>& prefab, std::uint64_t prefabSerialId,
                                     Transform* parent, LoadPriority loadPriority) {
  if (S().refGoItems_.contains(serialId)) {
    // Another request took this serial id meanwhile: the instance goes back.
    Debug::LogFormat(LogType::Error, "[GameObjects]CreateRefGo, serial id is in use already {0}, {1}, {2}", bundleName,
              assetName, serialId);
    if (cacheParam) {
      KeepOrDestroy(cacheParam, useGoPool);
    } else if (prefabSerialId) {
      PrefabPools::Instance().pools.ReleaseAsset(bundleName, assetName);
    }
    return nullptr;
  }
  GameObject* go = nullptr;
  if (cacheParam) {
    TryUpLifeLvel(*cacheParam);
    cacheParam->intoPoolTime = 0.0f;
    go = cacheParam->go.Get();
    UpdateAttachLoadPriority(go, loadPriority);
    go->SetActive(true);
    go->transform()->SetParent(parent, false);
    // The last user may have moved, turned or scaled the instance, so its local transform is
    // restored from the prefab. If the prefab is gone, the old values stay.
    if (GameObject* original = cacheParam->prefab.Get()) {
      const Transform* ot = original->transform();
      go->transform()->SetLocalPosition(ot->localPosition());
      go->transform()->SetLocalRotation(ot->localRotation());
      go->transform()->SetLocalScale(ot->localScale());
    }
  } else {
    cacheParam = TakeRecord<CacheParam>();
    cacheParam->bundleName = bundleName;
    cacheParam->assetName = assetName;
    cacheParam->prefab = prefab;
    cacheParam->prefabSerialId = prefabSerialId;
    // Counted before instantiation because the failure path goes through ReleaseCacheParam, which
    // subtracts one.
    ++goCount;
    go = Runtime::Instantiate(prefab.Get(), parent, false);
    cacheParam->go = go;
    cacheParam->destroyPolicy =
        GetGoDestroyPolicyOrNormal(WebGLBundleCache::baseRes.get(), bundleName, assetName);
    if (!go) {
      // The template died between its answer and this step.
      Debug::LogFormat(LogType::Error, "[GameObjects]OnLoadPrefabCallback, prefab is null, {0}, {1}", bundleName,
                assetName);
      ReleaseCacheParam(cacheParam);
      return nullptr;
    }
    if (!parent) Runtime::DontDestroyOnLoad(go);
    go->SetName(WithoutPrefabSuffix(std::string(assetName)));
    UpdateAttachLoadPriority(go, loadPriority);
  }
  RefGoItem* ref = TakeRecord<RefGoItem>();
  ref->serialId = serialId;
  ref->cacheParam = cacheParam;
  ref->useGoPool = useGoPool;
  ref->iterInRefGoItemList = S().refGoItemList_.AddLast(ref);
  S().refGoItems_.Set(serialId, ref);
  // A stale key of a dead instance at the same address is taken over.
  S().goToRefMap_.Set(go, ref);
  // The raw address is kept apart from cacheParam->go so that the map entry can still be found
  // once the object itself is dead.
  ref->goKey = go;
  return go;
}

void GameObjects::ForgetObjectKey(RefGoItem* item) {
  auto it = S().goToRefMap_.find(item->goKey);
  // Erases the entry only if it still leads to this record, because a newer instance at the same
  // address may have taken the key over.
  if (it != S().goToRefMap_.end() && it->second == item) S().goToRefMap_.Erase(it);
  item->goKey = nullptr;
}

void GameObjects::UpdateAttachLoadPriority(GameObject* go, LoadPriority loadPriority) {
  if (!go) return;
  auto* attach = go->GetComponent<IAnimControllerAttach>();
  if (!attach) return;
  int priority = static_cast<int>(loadPriority);
  // Sync is replaced first, and the result then goes through the threshold test. Everything below
  // SceneActorHigh ends up at the one fixed value ActorAnimationClip rather than keeping its own.
  if (loadPriority == LoadPriority::Sync) priority = static_cast<int>(LoadPriority::RenderSync);
  if (priority < static_cast<int>(LoadPriority::SceneActorHigh))
    priority = static_cast<int>(LoadPriority::ActorAnimationClip);
  attach->SetLoadPriority(static_cast<LoadPriority>(priority));
}

void GameObjects::TryUpLifeLvel(CacheParam& param) {
  const float now = Now();
  // Experience is granted at most once per addExpLimitTime, however often the instance is reused
  // in between.
  if (now - param.lastAddExpTime >= static_cast<float>(addExpLimitTime)) {
    param.lifeExp = static_cast<std::int16_t>(param.lifeExp + addExpOnUes);
    param.lastAddExpTime = now;
  }
  // One call raises the level by one at most and does not spend the experience. The level is
  // tested first, so level 3, the last index of lifeTimes, never reads a threshold.
  if (param.lifeLevel < 3 && param.lifeExp >= lifeLevelUpExps[static_cast<std::size_t>(param.lifeLevel)])
    ++param.lifeLevel;
}

// Works without a callback and returns null when the prefab cannot be had at once. The caller
// receives no serial id, so ReleaseInObj is the way to return the instance.
GameObject* GameObjects::TryGetOrCreate(std::string_view bundleName, std::string_view assetName, bool useGoPool,
                                        Transform* parent) {
  if (!isInitialized_) return nullptr;
  CacheParam* cacheParam = useGoPool ? TryPopCachedGoItemParam(bundleName, assetName) : nullptr;
  Runtime::Ref<GameObject> prefab;
  std::uint64_t prefabSerialId = 0;
  if (!cacheParam) {
    GameObject* loaded = PrefabPools::Instance().TryGetPrefab(bundleName, assetName);
    if (!loaded) return nullptr;
    prefab = loaded;
    // A non-zero id marks that a prefab reference is held, and ReleaseCacheParam gives the
    // reference back only when it sees one.
    prefabSerialId = WebGLRes::ApplyForSerialId();
  }
  return CreateRefGo(WebGLRes::ApplyForSerialId(), cacheParam, useGoPool, bundleName, assetName, prefab,
                     prefabSerialId, parent, LoadPriority::Sync);
}

GameObject* GameObjects::TryGetOrCreateInId(int bundleNameId, int assetNameId, bool useGoPool, Transform* parent) {
  return TryGetOrCreate(LuaSlotString(bundleNameId), LuaSlotString(assetNameId), useGoPool, parent);
}

void GameObjects::UnlinkRefGoItem(RefGoItem* item) {
  if (!item->iterInRefGoItemList) return;
  // The cursor steps on before its node goes, or the next CheckRefGoItems would start from a
  // removed node. A second call does nothing, as the iterator is null by then.
  if (S().checkRefIter_ == item->iterInRefGoItemList) S().checkRefIter_ = S().checkRefIter_->Next();
  S().refGoItemList_.Remove(item->iterInRefGoItemList);
  item->iterInRefGoItemList = nullptr;
}

void GameObjects::Release(std::uint64_t serialId, bool delayDestroy) {
  if (!isInitialized_) return;
  auto it = S().refGoItems_.find(serialId);
  if (it == S().refGoItems_.end()) return;
  RefGoItem* item = it->second;
  const CacheParam* param = item->cacheParam;
  if (item->serialId != serialId) {
    Debug::LogFormat(LogType::Error, "[GameObjects]ReleaseGo, serial ids are not the same: {0}, {1}, {2}, {3}",
              param->bundleName, param->assetName, serialId, item->serialId);
    return;
  }
  // A second deferral would queue the record twice, and the next Update would then release it
  // twice.
  if (item->delayed) {
    Debug::LogFormat(LogType::Error, "[GameObjects]ReleaseGo, release is deferred already: {0}, {1}, {2}",
              param->bundleName, param->assetName, serialId);
    return;
  }
  if (delayDestroy) {
    // Off the list, the record cannot be freed by CheckRefGoItems while it waits in the delay
    // vector. It stays in both maps, so IsLive remains true until the next Update.
    UnlinkRefGoItem(item);
    item->delayed = true;
    S().delayReleaseRefGoItems_.push_back(item);
    return;
  }
  ReleaseRefGoItem(item);
}

void GameObjects::ReleaseRefGoItem(RefGoItem* item) {
  CacheParam* cacheParam = item->cacheParam;
  ForgetObjectKey(item);
  UnlinkRefGoItem(item);
  S().refGoItems_.Erase(item->serialId);
  // Read before GiveRecord, because the record's contents cannot be relied on afterwards.
  const bool useGoPool = item->useGoPool;
  GiveRecord(item);
  KeepOrDestroy(cacheParam, useGoPool);
}

// Takes ownership of the parameter block: it ends up in the cache, or is released if pooling is
// off, the instance or the root is dead, or the asset's list is full.
void GameObjects::KeepOrDestroy(CacheParam* cacheParam, bool useGoPool) {
  GameObject* go = cacheParam->go.Get();
  if (useGoPool && go && !go->IsDestroyPending() && IsAlive(S().goPoolRoot_)) {
    // Indexing inserts a null slot when the bundle is new, and the reference to that slot lets the
    // new container be stored without a second lookup.
    CachedGoListContainer*& container = S().cachedGos_[cacheParam->bundleName];
    if (!container) {
      container = TakeRecord<CachedGoListContainer>();
      container->bundleName = cacheParam->bundleName;
    }
    CachedGoList*& list = container->dic[cacheParam->assetName];
    if (!list) {
      list = TakeRecord<CachedGoList>();
      list->assetName = cacheParam->assetName;
      list->container = container;
    }
    // The limit applies to each bundle and asset pair, not to the whole cache. With a limit of 2,
    // a third instance of the same asset is destroyed.
    if (list->list.Count() < maxCountInPool) {
      ++goCountInPool;
      if (cacheParam->destroyPolicy != WebGLMemory::GoDestroyPolicy::Normal) ++goMemPolicyCountInPool;
      go->transform()->SetParent(S().goPoolRoot_->transform(), false);
      cacheParam->intoPoolTime = Now();
      CachedGoItem* cached = TakeRecord<CachedGoItem>();
      cached->cacheParam = cacheParam;
      cached->cachedList = list;
      cached->iterInCachedList = list->list.AddLast(cached);
      cached->waitDestroyIter = S().waitDestroyList_.AddLast(cached);
      return;
    }
  }
  ReleaseCacheParam(cacheParam);
}

// The end of a parameter block, which must already be out of the cache and the live records. The
// names are needed for the prefab release, so the record is returned last.
void GameObjects::ReleaseCacheParam(CacheParam* cacheParam) {
  if (cacheParam->prefabSerialId != 0)
    PrefabPools::Instance().pools.ReleaseAsset(cacheParam->bundleName, cacheParam->assetName);
  if (GameObject* go = cacheParam->go.Get()) Object::Destroy(go);
  --goCount;
  GiveRecord(cacheParam);
}

// True means that the object is one of the tracked instances, even if its release was deferred
// earlier and nothing more happens now. Before Initialize the object is destroyed, yet the answer
// is false.
bool GameObjects::ReleaseInObj(Object* obj) {
  auto* go = dynamic_cast<GameObject*>(obj);
  if (!go || go->IsDestroyPending()) return false;
  if (!isInitialized_) {
    Object::Destroy(go);
    return false;
  }
  auto it = S().goToRefMap_.find(go);
  if (it == S().goToRefMap_.end()) return false;
  RefGoItem* item = it->second;
  if (item->delayed) {
    Debug::LogFormat(LogType::Error, "[GameObjects]ReleaseGo, release is deferred already: {0}, {1}, {2}",
              item->cacheParam->bundleName, item->cacheParam->assetName, item->serialId);
    return true;
  }
  ReleaseRefGoItem(item);
  return true;
}

// Takes an item out of both of its lists and leaves the parameter block to the caller, who must
// read it beforehand, reuse it or release it.
void GameObjects::RemoveCachedGoItem(CachedGoItem* cached) {
  if (S().destroyIter_ == cached->waitDestroyIter) S().destroyIter_ = S().destroyIter_->Next();
  S().waitDestroyList_.Remove(cached->waitDestroyIter);
  CachedGoList* list = cached->cachedList;
  list->list.Remove(cached->iterInCachedList);
  // Empty lists and containers are dropped at once, innermost first. Each name serves as the erase
  // key, so the record holding it is returned only after the erase.
  if (list->list.Count() == 0) {
    CachedGoListContainer* container = list->container;
    container->dic.erase(list->assetName);
    GiveRecord(list);
    if (container->dic.empty()) {
      S().cachedGos_.erase(container->bundleName);
      GiveRecord(container);
    }
  }
  --goCountInPool;
  if (cached->cacheParam->destroyPolicy != WebGLMemory::GoDestroyPolicy::Normal) --goMemPolicyCountInPool;
  GiveRecord(cached);
}

GameObjects::CacheParam* GameObjects::TryPopCachedGoItemParam(std::string_view bundleName,
                                                              std::string_view assetName) {
  // Hands out the longest-cached instance first. Entries that died in the cache are released on
  // the way, and the loop ends because each round removes one.
  while (true) {
    auto container = S().cachedGos_.find(bundleName);
    if (container == S().cachedGos_.end()) return nullptr;
    auto list = container->second->dic.find(assetName);
    if (list == container->second->dic.end() || list->second->list.Count() == 0) return nullptr;
    CachedGoItem* cached = list->second->list.First()->Value();
    CacheParam* param = cached->cacheParam;
    RemoveCachedGoItem(cached);
    if (IsAlive(param->go)) return param;
    Debug::LogFormat(LogType::Error, "Cache game object is null please check code, {0}, {1}", bundleName, assetName);
    ReleaseCacheParam(param);
  }
}

void GameObjects::CancelCreateGo(std::uint64_t serialId) {
  if (!isInitialized_) return;
  auto it = S().creatingGos_.find(serialId);
  if (it == S().creatingGos_.end()) return;
  CreatingGoItem* item = it->second;
  if (item->serialId != serialId) {
    Debug::LogFormat(LogType::Error, "[GameObjects]CancelCreatGo, serial ids are not the same: {0}, {1}, {2}, {3}",
              item->bundleName, item->assetName, serialId, item->serialId);
    return;
  }
  // Unmapped before the load is cancelled, so an answer arriving during that call would no longer
  // count as current. The request's callback is not called on a cancel.
  S().creatingGos_.Erase(it);
  if (item->waitInitIter) {
    RemoveFromWaitList(item);
    --waitCreatCount;
  }
  // Zero means a cached instance was reserved and no prefab is held by this request. Otherwise a
  // loaded prefab is released, while a running load is cancelled.
  if (item->prefabSerialId != 0) {
    if (item->prefabLoaded) {
      PrefabPools::Instance().pools.ReleaseAsset(item->bundleName, item->assetName);
    } else {
      --waitLoadCount;
      PrefabPools::Instance().pools.CancleLoadAsset(item->prefabSerialId);
    }
  }
  CacheParam* cacheParam = item->cacheParam;
  const bool useGoPool = item->useGoPool;
  GiveRecord(item);
  if (cacheParam) KeepOrDestroy(cacheParam, useGoPool);
}

void GameObjects::CheckRefGoItems() {
  if (!S().checkRefIter_) S().checkRefIter_ = S().refGoItemList_.First();
  int budget = kCheckBudget;
  while (S().checkRefIter_ && budget >= 1) {
    RefGoItem* item = S().checkRefIter_->Value();
    // Advanced before the item is examined, since a dead item and its node are removed further
    // down.
    S().checkRefIter_ = S().checkRefIter_->Next();
    if (IsAlive(item->cacheParam->go)) {
      budget -= 1;
      continue;
    }
    // A live item costs 1 and a dead one 6, so a pass covers ten live items or two dead ones (10,
    // 4, -2) before the cursor waits for the next frame.
    budget -= 6;
    // Dead from outside: every map that keys it lets go of it.
    ForgetObjectKey(item);
    UnlinkRefGoItem(item);
    S().refGoItems_.Erase(item->serialId);
    CacheParam* cacheParam = item->cacheParam;
    GiveRecord(item);
    ReleaseCacheParam(cacheParam);
  }
}

void GameObjects::SweepCache() {
  if (!S().destroyIter_) S().destroyIter_ = S().waitDestroyList_.First();
  const float now = Now();
  int budget = kCheckBudget;
  while (S().destroyIter_ && budget >= 1) {
    CachedGoItem* cached = S().destroyIter_->Value();
    S().destroyIter_ = S().destroyIter_->Next();
    CacheParam* param = cached->cacheParam;
    if (!WebGLMemory::IsNeedDestroy(param->destroyPolicy)) {
      // While its policy does not call for destruction, the instance loses its collected
      // experience but keeps the level it reached.
      param->lifeExp = 0;
      budget -= 2;
      continue;
    }
    const float life = static_cast<float>(lifeTimes[static_cast<std::size_t>(param->lifeLevel)]);
    // The share of its life that is left. With a life of 120, pooled at 1000 and checked at 1090,
    // it is 30 / 120 = 0.25, so the instance goes once curKillLessHpPercent is at least 0.25. Past
    // its life the share turns negative.
    const float left = life > 0 ? (param->intoPoolTime + life - now) / life : 0.0f;
    if (left > WebGLMemory::curKillLessHpPercent) {
      budget -= 3;
      continue;
    }
    budget -= 8;
    RemoveCachedGoItem(cached);
    ReleaseCacheParam(param);
  }
}

void GameObjects::CreationPass() {
  if (waitCreatCount <= 0) return;
  // Higher priorities go first and so get the first claim on the frame's total.
  for (int priority = kMaxPriorityCount - 1; priority >= 0; --priority) {
    // Reset ahead of the skip below, so that a priority starts afresh even when the total is
    // already used up.
    curCreateCountInFrames[static_cast<std::size_t>(priority)] = 0;
    if (!(priority > 13 || !isUseBudgetLimit || curTotalCreateCount < maxTotalCreateCount)) continue;
    auto& list = S().waitInitGos_[static_cast<std::size_t>(priority)];
    // InitGo runs callbacks that may add or cancel requests, so the head of the list is read anew
    // each round and no node is held across the call.
    while (list.First() && CanInitGo(priority)) {
      CreatingGoItem* item = list.First()->Value();
      RemoveFromWaitList(item);
      InitGo(item);
    }
  }
}

void GameObjects::Update() {
  if (!isInitialized_) return;
  curTotalCreateCount = 0;
  CheckRefGoItems();
  std::vector<RefGoItem*> delayed;
  // The batch is swapped out first, so a release deferred while it is worked through lands in the
  // member vector and waits for the next Update.
  delayed.swap(S().delayReleaseRefGoItems_);
  for (RefGoItem* item : delayed) ReleaseRefGoItem(item);
  delayed.clear();
  if (S().delayReleaseRefGoItems_.empty()) S().delayReleaseRefGoItems_.swap(delayed);  // keep the capacity
  SweepCache();
  CreationPass();
}

void GameObjects::OnGameStop() {
  PrefabPools& prefabs = PrefabPools::Instance();
  // (1) Pending creations.
  for (auto& list : S().waitInitGos_) list.Clear();
  for (auto& [serialId, item] : S().creatingGos_) {
    // Its node vanished when the lists were cleared above, so the pointer must not be used again.
    item->waitInitIter = nullptr;
    if (item->prefabSerialId != 0) {
      if (item->prefabLoaded) {
        prefabs.pools.ReleaseAsset(item->bundleName, item->assetName);
      } else {
        prefabs.pools.CancleLoadAsset(item->prefabSerialId);
      }
    }
    CacheParam* cacheParam = item->cacheParam;
    GiveRecord(item);
    // Destroyed directly rather than through KeepOrDestroy, since the cache is about to be emptied
    // as well.
    if (cacheParam) ReleaseCacheParam(cacheParam);
  }
  S().creatingGos_.clear();
  // (2) Live instances.
  std::vector<RefGoItem*> delayed;
  delayed.swap(S().delayReleaseRefGoItems_);
  // These may still move into the cache, so they have to be handled before step 3 empties it and
  // while the maps are intact.
  for (RefGoItem* item : delayed) ReleaseRefGoItem(item);
  S().checkRefIter_ = nullptr;
  S().goToRefMap_.clear();
  S().refGoItemList_.Clear();
  // The lists and the object map are already cleared, so the records need no unlinking one by one.
  // The map itself is cleared after the loop.
  for (auto& [serialId, item] : S().refGoItems_) {
    CacheParam* cacheParam = item->cacheParam;
    GiveRecord(item);
    ReleaseCacheParam(cacheParam);
  }
  S().refGoItems_.clear();
  // (3) The cache.
  S().destroyIter_ = nullptr;
  S().waitDestroyList_.Clear();
  for (auto& [bundle, container] : S().cachedGos_) {
    for (auto& [asset, list] : container->dic) {
      for (CachedGoItem* cached : list->list) {
        ReleaseCacheParam(cached->cacheParam);
        GiveRecord(cached);
      }
      GiveRecord(list);
    }
    GiveRecord(container);
  }
  S().cachedGos_.clear();
  // (4) Counters and the cache root.
  curCreateCountInFrames.fill(0);
  // Zero quotas stay in place until Initialize fills them in again.
  maxCreateCountInFrames.fill(0);
  curTotalCreateCount = 0;
  goCount = 0;
  goCountInPool = 0;
  goMemPolicyCountInPool = 0;
  waitLoadCount = 0;
  waitCreatCount = 0;
  if (GameObject* root = S().goPoolRoot_.Get()) Object::Destroy(root);
  S().goPoolRoot_ = nullptr;
  isInitialized_ = false;
}

// Uses find instead of indexing, so asking about an unknown asset does not leave an empty entry
// behind.
int GameObjects::CachedCount(std::string_view bundleName, std::string_view assetName) {
  auto container = S().cachedGos_.find(bundleName);
  if (container == S().cachedGos_.end()) return 0;
  auto list = container->second->dic.find(assetName);
  return list == container->second->dic.end() ? 0 : list->second->list.Count();
}

// Cross-checks the containers and counters against each other and changes nothing. An empty result
// means that no disagreement was found; otherwise the messages are strung together.
std::string GameObjects::Validate() {
  std::ostringstream out;
  int listed = 0;
  for (RefGoItem* item : S().refGoItemList_) {
    ++listed;
    auto it = S().refGoItems_.find(item->serialId);
    if (it == S().refGoItems_.end() || it->second != item) out << "listed live record " << item->serialId << " unmapped; ";
  }
  int delayed = 0;
  for (RefGoItem* item : S().delayReleaseRefGoItems_) {
    ++delayed;
    if (!item->delayed || item->iterInRefGoItemList) out << "deferred record " << item->serialId << " still listed; ";
  }
  if (listed + delayed != static_cast<int>(S().refGoItems_.size())) out << "live records and lists disagree; ";
  for (const auto& [go, item] : S().goToRefMap_) {
    auto it = S().refGoItems_.find(item->serialId);
    if (it == S().refGoItems_.end() || it->second != item || item->cacheParam->go.Get() != go)
      out << "object map holds a stale record; ";
  }
  int cached = 0;
  for (const auto& [bundle, container] : S().cachedGos_) {
    if (container->dic.empty()) out << "empty container " << bundle << "; ";
    for (const auto& [asset, list] : container->dic) {
      if (list->list.Count() == 0) out << "empty list " << asset << "; ";
      cached += list->list.Count();
    }
  }
  // One number is reached in three ways: the per-asset lists, the common expiry list and the
  // running counter.
  if (cached != S().waitDestroyList_.Count() || cached != goCountInPool) out << "cache counts disagree; ";
  int waiting = 0;
  for (const auto& list : S().waitInitGos_) waiting += list.Count();
  if (waiting != waitCreatCount) out << "wait lists and waitCreatCount disagree; ";
  return out.str();
}

void GameObjects::DebugLog(std::string_view info) {
  Debug::LogFormat(LogType::Error, "【{0}】{1} ", Modules::SRPTime::GetFrameCount(), info);
}

}  // namespace SrpEngine::WebGL
