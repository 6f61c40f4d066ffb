/*
 * Loads actors on request and keeps their templates and instances for reuse. A request waits in a
 * list by priority until Update starts it, then loads a template and up to three part assets; when
 * the last dependency has answered, it becomes an actor with its own instance, or swaps the parts
 * of an existing one. Render data may follow in a second stage, which then ends with the caller's
 * callback. Records are recycled, so each answer is checked against a table of pending serial ids.
 * Initialize must come first: earlier requests are dropped without a callback.
 */
#include "actors/pool/actor_object_pool.h"

#include <utility>

#include "actors/render/actor_render.h"
#include "assets/attach/material_mgr.h"
#include "assets/pools/pool_records.h"
#include "assets/webgl_memory.h"
#include "core/device/system_infos.h"
#include "core/srp_time.h"
#include "runtime/log.h"
#include "runtime/render/renderer.h"

namespace SrpEngine::WebGL {

using Runtime::Debug;
using Runtime::Format;

namespace {

float DefaultFrameTime() { return SrpEngine::Modules::SRPTime::GetFrameTime(); }

// Removes each occurrence, wherever it stands: hero.prefab and hero.prefab.prefab both become
// hero. The search starts again from the front after each cut, so a suffix formed by joining the
// two ends goes too, and it ends because the name shrinks every time.
std::string WithoutPrefabSuffix(std::string name) {
  static constexpr std::string_view kSuffix = ".prefab";
  for (std::size_t at = name.find(kSuffix); at != std::string::npos; at = name.find(kSuffix))
    name.erase(at, kSuffix.size());
  return name;
}

// Yields null when the user data is empty or holds some other type, as the pointer form of
// any_cast does not throw. The type must match exactly, so senders store a plain pointer to the
// record. That record may have been recycled since, so the pointer alone proves nothing and the
// callers compare it with their pending tables.
template <class T>
T* CarriedRecord(const std::any& userData) {
  T* const* carried = std::any_cast<T*>(&userData);
  return carried ? *carried : nullptr;
}

// UI 1, main role 0, any other actor 2.
int MaterialIndexOf(bool isMainRole, bool isUI) { return isUI ? 1 : (isMainRole ? 0 : 2); }

}  // namespace

// Forgets the fields and nothing more: no asset is released and no load cancelled, so whoever owns
// the record does that first. The same holds for the other Clear functions here.
void ActorObjectPool::PartDataAssetItem::Clear() {
  serialId = 0;
  assetBundleName.clear();
  assetName.clear();
  asset = nullptr;
  loaded = false;
  loadActorObjectItem = nullptr;
}

void ActorObjectPool::PrefabItem::Clear() {
  serialId = 0;
  assetBundleName.clear();
  assetName.clear();
  prefab = nullptr;
  actorRender = nullptr;
  loaded = false;
  container = nullptr;
  refSet.clear();
  iterInWaitReleaseList = nullptr;
  releaseTime = 0.0f;
}

void ActorObjectPool::GoItem::Clear() {
  serialId = 0;
  gameObject = nullptr;
  prefabItem = nullptr;
  actorRender = nullptr;
  goItemList = nullptr;
  iterInGoItemList = nullptr;
  iterInWaitReleaseList = nullptr;
  releaseTime = 0.0f;
  usePool = false;
}

void ActorObjectPool::LoadActorObjectItem::Clear() {
  serialId = 0;
  prefabItem = nullptr;
  isRefPrefabItem = false;
  partDataAssetItems = {};
  usePool = isMainRole = isUI = isChangePart = false;
  parent = nullptr;
  priority = LoadPriority::Normal;
  callback = nullptr;
  userData.reset();
  belongList = nullptr;
  belongListIter = nullptr;
  inWaitList = false;
  loadingDepCount = 0;
  anyDepLoadFailure = false;
  maySyncCallback = false;
}

// -1 stands for no render data and serial id 0 for no request. The first pair is what was last
// asked for, the attached pair is what was last put in place; they differ while a replacement is
// loading.
void ActorObjectPool::AttachItem::Clear() {
  guidIndex = -1;
  serialId = 0;
  loaded = false;
  actorObjectItem = nullptr;
  attachedGuidIndex = -1;
  attachedSerialId = 0;
}

void ActorObjectPool::ActorObjectItem::Clear() {
  serialId = 0;
  goItem = nullptr;
  partDataAssetItems = {};
  attachItems = {};
  priority = LoadPriority::Normal;
  callback = nullptr;
  userData.reset();
  loadingAttachCount = 0;
  anyAttachLoadFailure = false;
  maySyncCallback = false;
  doneLoadOnce = false;
}

ActorObjectPool& ActorObjectPool::Instance() {
  static ActorObjectPool* const impl = [] {
    RegisterActorTypes();
    auto* pool = new ActorObjectPool();
    pool->SetSources(nullptr, nullptr, nullptr);
    pool->frameTime_ = &DefaultFrameTime;
    return pool;
  }();
  return *impl;
}

// Null selects the process's own pool. Releases and cancels go to the source set at that moment,
// so a swap belongs where no asset or request of the old source is held.
void ActorObjectPool::SetSources(IActorTemplateSource* templates, IActorPartDataSource* parts,
                                 IActorRenderAttachSource* attaches) {
  templates_ = templates ? templates : &DefaultTemplateSource();
  parts_ = parts ? parts : &DefaultPartDataSource();
  attaches_ = attaches ? attaches : &DefaultRenderAttachSource();
}

void ActorObjectPool::SetFrameTime(float (*frameTime)()) { frameTime_ = frameTime ? frameTime : &DefaultFrameTime; }

// Out-of-range values leave the setting as it was. Requests at or below this priority count as low
// and share the smaller loading limit.
void ActorObjectPool::SetLowLoadPriority(LoadPriority priority) {
  if (static_cast<int>(priority) > static_cast<int>(LoadPriority::UIRenderSync) ||
      static_cast<int>(priority) < 0)
    return;
  lowPriority = priority;
}

// ---- life cycle ----

void ActorObjectPool::Initialize(Runtime::Transform* poolRoot) {
  if (initialized) {
    // A second start would orphan every pending request.
    Debug::LogError("[ActorObjectPool]Initialize the pool is already initialized, refused");
    return;
  }
  actorObjectPoolRoot = poolRoot;
  // Enough spare records for a scene's worth of actors coming and going.
  ObjectPools::SetMaxPoolItemCount<LoadActorObjectItem>(kSpareRecords);
  ObjectPools::SetMaxPoolItemCount<ActorObjectItem>(kSpareRecords);
  ObjectPools::SetMaxPoolItemCount<PrefabItem>(kSpareRecords);
  ObjectPools::SetMaxPoolItemCount<GoItem>(kSpareRecords);
  ObjectPools::SetMaxPoolItemCount<AttachItem>(kSpareRecords * 4);
  ObjectPools::SetMaxPoolItemCount<PartDataAssetItem>(kSpareRecords * 3);
  for (auto& list : waitLoadItems) list.Clear();
  for (auto& list : loadingItems) list.Clear();
  // The callbacks are built once and kept over a Shutdown and a new Initialize; they hold only the
  // pool's own pointer and pass each answer to the matching member function.
  if (!loadPrefabCallback) {
    loadPrefabCallback = [this](std::uint64_t s, const std::string& b, const std::string& a, Runtime::Object* o,
                                const std::any& u) { OnPrefabAnswer(s, b, a, o, u); };
    loadActorPartDataAssetCallback = [this](std::uint64_t s, const std::string& b, const std::string& a,
                                            Runtime::Object* o, const std::any& u) { OnPartDataAnswer(s, b, a, o, u); };
    loadRenderAttachCallback = [this](std::uint64_t s, bool ok, const std::any& u) { OnRenderAttachAnswer(s, ok, u); };
  }
  switch (WebGLMemory::memoryCapacity) {
    case WebGLMemory::MemoryCapacity::Big: maxPrefabCacheTime = 600.0f; break;
    case WebGLMemory::MemoryCapacity::Normal: maxPrefabCacheTime = 180.0f; break;
    case WebGLMemory::MemoryCapacity::Low: maxPrefabCacheTime = 60.0f; break;
    default: maxPrefabCacheTime = 60.0f; break;
  }
  // Parked instances expire in half the time of their template, for example 90 against 180 at
  // normal capacity. A template's own time starts only when its last reference is gone.
  maxGoCacheTime = maxPrefabCacheTime * 0.5f;
  initialized = true;
}

void ActorObjectPool::Update() {
  // Starting comes before clean-up, so a cached instance or template that is due this frame can
  // still be taken by a request started now.
  if (totalWaitLoadingCount >= 1) Dispatch();
  const float now = Now();
  for (int i = 0; i < maxDestroyGoCountPerFrame && waitReleaseGoItemList.Count() > 0; ++i) {
    GoItem* go = waitReleaseGoItemList.First()->Value();
    // The list is in order of expiry, since each entry is added at the end with the current time
    // plus the same cache time, so the first one not yet due ends the loop. ReleaseGoItem unlinks
    // the entry, so First is a new one on the next pass.
    if (now < go->releaseTime) break;
    ReleaseGoItem(go);
  }
  for (int i = 0; i < maxReleasePrefabCountPerFram && waitReleasePrefabItemList.Count() > 0; ++i) {
    PrefabItem* prefab = waitReleasePrefabItemList.First()->Value();
    if (now < prefab->releaseTime) break;
    // Nothing refers to a template in this queue, since UsePrefab and Assemble take it off again
    // when they add a reference.
    ReleasePrefabItem(prefab);
  }
}

void ActorObjectPool::Shutdown() {
  actorObjectPoolRoot = nullptr;
  // Clearing the flag first makes an answer that arrives during the teardown count as invalid, so
  // its asset is handed straight back. Requests and actors are dropped without calling their
  // callbacks.
  initialized = false;
  while (!loadItemDict.empty()) {
    LoadActorObjectItem* item = loadItemDict.begin()->second;
    loadItemDict.Erase(loadItemDict.begin());
    ReleaseRequest(item);
  }
  for (auto& list : waitLoadItems) list.Clear();
  for (auto& list : loadingItems) list.Clear();
  totalWaitLoadingCount = 0;
  // With no root the instances are destroyed outright rather than parked.
  while (!actorObjectItems.empty()) {
    ActorObjectItem* actor = actorObjectItems.begin()->second;
    actorObjectItems.Erase(actorObjectItems.begin());
    ReleaseActor(actor);
  }
  // Instances go before templates: releasing an actor's instance takes its reference out of the
  // template record, which must still exist. The parked ones skip that step, because the templates
  // are all destroyed right below.
  for (auto& [prefab, list] : cachedGoItems) {
    while (list->list.Count() > 0) {
      GoItem* go = list->list.First()->Value();
      list->list.RemoveFirst();
      if (Runtime::GameObject* obj = go->gameObject.Get()) Runtime::Object::Destroy(obj);
      GiveRecord(go);
      --totalGoCount;
    }
    GiveRecord(list);
  }
  cachedGoItems.clear();
  waitReleaseGoItemList.Clear();
  for (auto& [bundle, container] : prefabItems) {
    // DestroyPrefab leaves the container alone, unlike ReleasePrefabItem, which would erase from
    // the map being walked.
    for (auto& [asset, prefab] : container->dic) DestroyPrefab(prefab);
    GiveRecord(container);
  }
  prefabItems.clear();
  waitReleasePrefabItemList.Clear();
  pendingPrefabs_.clear();
  pendingParts_.clear();
  pendingAttaches_.clear();
  totalPrefabCount = 0;
  totalActorObjectCount = 0;
  totalGoCount = 0;
}

// ---- requests ----

bool ActorObjectPool::InternalLoad(std::uint64_t serialId, const std::string& bundle, const std::string& asset,
                                   const std::string* partNames, bool usePool, bool isMainRole, bool isUI,
                                   Runtime::Transform* parent, LoadPriority priority, bool isChangePart,
                                   LoadActorObjectCallback& callback, std::any& userData) {
  // A refused request still gets its answer: the callback is called at once with false and no
  // object. Callback and user data have not been moved at this point, which is why they are taken
  // by reference and moved only further down.
  auto refuse = [&] {
    if (callback) callback(serialId, false, nullptr, userData);
    return false;
  };
  // A part change is the one request that needs an existing actor, so only there may the serial id
  // be taken.
  if (actorObjectItems.contains(serialId) && !isChangePart) {
    Debug::LogError(Format("[ActorObjectPool]InternalLoad actorObjectItem is already exists, {0}, {1}, {2}", serialId,
                           bundle, asset));
    return refuse();
  }
  if (loadItemDict.contains(serialId)) {
    Debug::LogError(Format("[ActorObjectPool]InternalLoad loadActorObjectItem is already exists, {0}", serialId));
    return refuse();
  }
  // Requests the lists cannot hold or that name no template are refused.
  const int p = static_cast<int>(priority);
  // Serial id 0 means none throughout the pool, so it cannot name a request. The priority is used
  // as an index into the waiting lists below.
  if (p < 0 || p >= kPriorityCount || serialId == 0 || (!isChangePart && (bundle.empty() || asset.empty()))) {
    Debug::LogError(Format("[ActorObjectPool]InternalLoad illegal request, {0}, {1}, {2}, {3}", serialId, bundle,
                           asset, p));
    return refuse();
  }
  auto* item = TakeRecord<LoadActorObjectItem>();
  item->serialId = serialId;
  if (!bundle.empty() && !asset.empty()) {
    // A private record with the names, not shared yet: StartItem swaps it for the registered one
    // if the template is already loaded. It is counted from here on, so each path that gives the
    // record back also lowers totalPrefabCount.
    auto* prefab = TakeRecord<PrefabItem>();
    prefab->assetBundleName = bundle;
    prefab->assetName = asset;
    item->prefabItem = prefab;
    ++totalPrefabCount;
  }
  for (int i = 0; i < 3; ++i) {
    const std::string& b = partNames[i * 2];
    const std::string& a = partNames[i * 2 + 1];
    if (b.empty() || a.empty()) continue;
    auto* part = TakeRecord<PartDataAssetItem>();
    part->assetBundleName = b;
    part->assetName = a;
    part->loadActorObjectItem = item;
    item->partDataAssetItems[i] = part;
  }
  item->priority = priority;
  item->belongList = &waitLoadItems[p];
  item->belongListIter = waitLoadItems[p].AddLast(item);
  item->inWaitList = true;
  item->callback = std::move(callback);
  item->userData = std::move(userData);
  loadItemDict.Set(serialId, item);
  ++totalWaitLoadingCount;
  item->parent = parent;
  item->usePool = usePool;
  item->isMainRole = isMainRole;
  item->isUI = isUI;
  item->isChangePart = isChangePart;
  return true;
}

void ActorObjectPool::LoadCommonActorObject(std::uint64_t serialId, const std::string& assetBundleName,
                                            const std::string& assetName, bool usePool, bool isMainRole, bool isUI,
                                            Runtime::Transform* parent, LoadPriority priority,
                                            LoadActorObjectCallback callback, std::any userData) {
  if (!initialized) return;
  static const std::string kNone[6];
  InternalLoad(serialId, assetBundleName, assetName, kNone, usePool, isMainRole, isUI, parent, priority, false,
               callback, userData);
}

void ActorObjectPool::LoadPartsActorObject(std::uint64_t serialId, const std::string& mainAssetBundleName,
                                           const std::string& mainAssetName, const std::string& bodyAssetBundleName,
                                           const std::string& bodyAssetName, const std::string& headAssetBundleName,
                                           const std::string& headAssetName, const std::string& hairAssetBundleName,
                                           const std::string& hairAssetName, bool usePool, bool isMainRole,
                                           bool isUI, Runtime::Transform* parent, LoadPriority priority,
                                           LoadActorObjectCallback callback, std::any userData) {
  if (!initialized) return;
  const std::string parts[6] = {bodyAssetBundleName, bodyAssetName, headAssetBundleName,
                                headAssetName,       hairAssetBundleName, hairAssetName};
  InternalLoad(serialId, mainAssetBundleName, mainAssetName, parts, usePool, isMainRole, isUI, parent, priority,
               false, callback, userData);
}

// Starts waiting requests from the highest priority down within two limits, one for all loads and
// one for low ones. With limits of, say, 10 and 3 and 8 loads running, 3 of them low, two more may
// start and neither may be low.
void ActorObjectPool::Dispatch() {
  int free = maxTotalLoadingCount - (loadingItems[0].Count() + loadingItems[1].Count());
  if (free <= 0) return;
  int lowFree = maxLowPriorityLoadingCount - loadingItems[1].Count();
  for (int p = kPriorityCount - 1; p >= 0; --p) {
    const bool low = p <= static_cast<int>(lowPriority);
    if (low && lowFree <= 0) return;
    RequestList& list = waitLoadItems[p];
    while (free > 0 && list.Count() > 0 && (!low || lowFree > 0)) {
      LoadActorObjectItem* item = list.First()->Value();
      list.RemoveFirst();
      item->belongList = nullptr;
      item->belongListIter = nullptr;
      item->inWaitList = false;
      --totalWaitLoadingCount;
      // A slot is used up even if the request finishes inside StartItem, so the number started per
      // call is bounded by the slots that were free at its beginning.
      --free;
      if (low) --lowFree;
      StartItem(item, low);
    }
    if (free <= 0) return;
  }
}

// Adds the request as a reference and takes the template off the release queue, which together
// keep it loaded until the request becomes an actor or is dropped. The request's serial id is the
// key under which that reference is removed later.
void ActorObjectPool::UsePrefab(LoadActorObjectItem* item, PrefabItem* shared) {
  shared->refSet.Set(item->serialId, true);
  DequeuePrefab(shared);
  item->prefabItem = shared;
  item->isRefPrefabItem = true;
}

// Moves the request to a loading list and asks for its template and parts. Sources may answer
// inside the call, so maySyncCallback holds CheckComplete back until everything has been asked
// for; otherwise a request with one quick dependency would finish while its other parts had not
// been requested.
void ActorObjectPool::StartItem(LoadActorObjectItem* item, bool low) {
  RequestList& list = loadingItems[low ? 1 : 0];
  item->belongList = &list;
  item->belongListIter = list.AddLast(item);
  item->maySyncCallback = true;
  const std::uint64_t id = item->serialId;
  if (PrefabItem* own = item->prefabItem) {
    if (const PrefabItem* found = FindPrefab(own->assetBundleName, own->assetName)) {
      GiveRecord(own);
      --totalPrefabCount;
      UsePrefab(item, const_cast<PrefabItem*>(found));
    } else {
      own->serialId = WebGLRes::ApplyForSerialId();
      ++item->loadingDepCount;
      // The table entry and the count must be in place before the call, because the answer may
      // come within it. Parts and render data keep the same order.
      pendingPrefabs_.Set(own->serialId, item);
      templates_->LoadPrefab(own->serialId, own->assetBundleName, own->assetName, item->priority, true,
                             loadPrefabCallback, item);
    }
  }
  // The request may have failed inside the call; it still waits for the
  // completion check below, so the part records are still its own.
  for (PartDataAssetItem* part : item->partDataAssetItems) {
    if (!part) continue;
    ++item->loadingDepCount;
    part->serialId = WebGLRes::ApplyForSerialId();
    pendingParts_.Set(part->serialId, part);
    parts_->LoadActorPartDataAsset(part->serialId, part->assetBundleName, part->assetName, item->priority, true,
                                   loadActorPartDataAssetCallback, part);
  }
  item->maySyncCallback = false;
  // Looked up again: nothing but this check ends a request.
  auto it = loadItemDict.find(id);
  if (it != loadItemDict.end() && it->second == item) CheckComplete(item);
}

// Takes the answer for a template. It counts only if the serial id is pending for this very
// request; the pointer is compared before anything is read through it, since a cancelled request's
// record may already serve another. Otherwise an asset that did arrive is given back, so its
// reference is not lost.
void ActorObjectPool::OnPrefabAnswer(std::uint64_t serialId, const std::string& bundle, const std::string& asset,
                                     Runtime::Object* object, const std::any& userData) {
  LoadActorObjectItem* item = CarriedRecord<LoadActorObjectItem>(userData);
  auto pending = pendingPrefabs_.find(serialId);
  const bool valid = initialized && item && pending != pendingPrefabs_.end() && pending->second == item &&
                     item->prefabItem && item->prefabItem->serialId == serialId;
  if (!valid) {
    if (object) templates_->ReleasePrefab(bundle, asset);
    Debug::LogError(Format("[ActorObjectPool] StaticLoadPrefabCallback instance has not been initialized or user data "
                           "is not LoadActorObjectItem or serial id is not match, {0}, {1}, {2}, {3}",
                           bundle, asset, item ? "LoadActorObjectItem" : "null", initialized));
    return;
  }
  pendingPrefabs_.Erase(pending);
  Runtime::GameObject* go = nullptr;
  if (!object) {
    Debug::LogError(Format("[ActorObjectPool] StaticLoadPrefabCallback callback asset is null {0}, {1}", bundle, asset));
  } else if (!object->IsA<Runtime::GameObject>()) {
    Debug::LogError(Format("[ActorObjectPool] StaticLoadPrefabCallback the loaded asset is not a game object, {0}, "
                           "{1}, {2}",
                           bundle, asset, object->name()));
    templates_->ReleasePrefab(bundle, asset);
  } else {
    go = static_cast<Runtime::GameObject*>(object);
  }
  PrefabItem* own = item->prefabItem;
  own->serialId = 0;
  // Two requests for the same template can both start before either is answered. The later answer
  // gives its own reference back and joins the registered record; this also rescues a request
  // whose own load failed.
  if (const PrefabItem* found = FindPrefab(own->assetBundleName, own->assetName)) {
    // Another request registered it meanwhile: one reference is enough.
    if (go) templates_->ReleasePrefab(bundle, asset);
    GiveRecord(own);
    --totalPrefabCount;
    UsePrefab(item, const_cast<PrefabItem*>(found));
    --item->loadingDepCount;
  } else if (go) {
    own->prefab = go;
    own->loaded = true;
    auto& container = prefabItems[own->assetBundleName];
    if (!container) container = TakeRecord<PrefabItemContainer>();
    container->dic.emplace(own->assetName, own);
    own->container = container;
    own->refSet.Set(item->serialId, true);
    item->isRefPrefabItem = true;
    ActorRender* render = go->GetComponent<ActorRender>();
    own->actorRender = render;
    if (render && !render->isPartable && render->renderAttach.guidIndex != -1)
      attaches_->RegisterRenderAttach(&render->renderAttach);
    --item->loadingDepCount;
  } else {
    // The count is not lowered on failure, since the flag alone ends the request in CheckComplete.
    item->anyDepLoadFailure = true;
  }
  CheckComplete(item);
}

void ActorObjectPool::OnPartDataAnswer(std::uint64_t serialId, const std::string& bundle, const std::string& asset,
                                       Runtime::Object* object, const std::any& userData) {
  PartDataAssetItem* part = CarriedRecord<PartDataAssetItem>(userData);
  auto pending = pendingParts_.find(serialId);
  const bool valid = initialized && part && pending != pendingParts_.end() && pending->second == part &&
                     part->serialId == serialId && part->loadActorObjectItem;
  if (!valid) {
    if (object) parts_->ReleaseActorPartDataAsset(bundle, asset);
    Debug::LogError(Format("[ActorObjectPool] StaticLoadActorPartDataAssetCallback instance has not been initialized "
                           "or user data is not PartDataAssetItem or serial id is not match, {0}, {1}, {2}, {3}",
                           bundle, asset, part ? "PartDataAssetItem" : "null", initialized));
    return;
  }
  pendingParts_.Erase(pending);
  ActorPartDataAsset* data = nullptr;
  if (!object) {
    Debug::LogError(Format("[ActorObjectPool] StaticLoadActorPartDataAssetCallback callback asset is null {0}, {1}",
                           bundle, asset));
  } else if (!object->IsA<ActorPartDataAsset>()) {
    Debug::LogError(Format("[ActorObjectPool] StaticLoadActorPartDataAssetCallback callback asset is not "
                           "ActorPartDataAsset {0}, {1}, {2}",
                           bundle, asset, object->name()));
    parts_->ReleaseActorPartDataAsset(bundle, asset);
  } else {
    data = static_cast<ActorPartDataAsset*>(object);
  }
  part->serialId = 0;
  LoadActorObjectItem* item = part->loadActorObjectItem;
  if (data) {
    part->asset = data;
    part->loaded = true;
    --item->loadingDepCount;
  } else {
    item->anyDepLoadFailure = true;
  }
  CheckComplete(item);
}

// Ends the request once its outcome is known. One failure is enough, whatever is still loading;
// ReleaseRequest then cancels the rest. Success needs a count of zero, and then the request turns
// into a change of parts or a new actor.
void ActorObjectPool::CheckComplete(LoadActorObjectItem* item) {
  if (item->maySyncCallback) return;
  if (item->anyDepLoadFailure) {
    const std::uint64_t id = item->serialId;
    // Callback and user data are moved out first because ReleaseRequest recycles the record. The
    // callback runs last, when the serial id is no longer pending and the caller may use it for a
    // new request.
    LoadActorObjectCallback callback = std::move(item->callback);
    std::any userData = std::move(item->userData);
    loadItemDict.Erase(id);
    ReleaseRequest(item);
    ++failedCount_;
    if (callback) callback(id, false, nullptr, userData);
    return;
  }
  if (item->loadingDepCount > 0) return;
  if (item->isChangePart) ApplyChange(item);
  else Assemble(item);
}

// Works for both kinds of list; only a waiting request lowers the waiting count, since Dispatch
// already lowered it for started ones. The cleared links make a second call do nothing.
void ActorObjectPool::UnlinkRequest(LoadActorObjectItem* item) {
  if (item->belongList) {
    item->belongList->Remove(item->belongListIter);
    if (item->inWaitList) --totalWaitLoadingCount;
  }
  item->belongList = nullptr;
  item->belongListIter = nullptr;
  item->inWaitList = false;
}

// Gives back the asset if it came, or cancels the load if it is under way; a record that was never
// started or whose load failed has neither and is just recycled.
void ActorObjectPool::ReleasePart(PartDataAssetItem* part) {
  if (!part) return;
  if (part->loaded) {
    parts_->ReleaseActorPartDataAsset(part->assetBundleName, part->assetName);
  } else if (part->serialId != 0) {
    pendingParts_.Erase(part->serialId);
    parts_->CancleLoadActorPartDataAsset(part->serialId);
  }
  GiveRecord(part);
}

void ActorObjectPool::ReleaseRequest(LoadActorObjectItem* item) {
  UnlinkRequest(item);
  for (PartDataAssetItem*& part : item->partDataAssetItems) ReleasePart(std::exchange(part, nullptr));
  if (PrefabItem* prefab = item->prefabItem) {
    if (item->isRefPrefabItem) {
      prefab->refSet.Erase(item->serialId);
      // The template stays loaded for a while after its last user, so a request that soon follows
      // can find it again. A private record was never registered and goes at once.
      if (prefab->refSet.empty()) QueuePrefabRelease(prefab);
    } else {
      if (prefab->serialId != 0) {
        pendingPrefabs_.Erase(prefab->serialId);
        templates_->CancleLoadPrefab(prefab->serialId);
      } else if (prefab->loaded) {
        templates_->ReleasePrefab(prefab->assetBundleName, prefab->assetName);
      }
      GiveRecord(prefab);
      --totalPrefabCount;
    }
  }
  item->prefabItem = nullptr;
  GiveRecord(item);
}

// Looks among the pending requests first; an id that is not there is taken for a finished actor
// and released. The callback is not called for a cancelled request, and an unknown id is ignored.
void ActorObjectPool::CancelActorObject(std::uint64_t serialId) {
  auto it = loadItemDict.find(serialId);
  if (it == loadItemDict.end()) {
    ReleaseActorObject(serialId);
    return;
  }
  LoadActorObjectItem* item = it->second;
  loadItemDict.Erase(it);
  ReleaseRequest(item);
}

void ActorObjectPool::CancelChangeActorParts(std::uint64_t serialId) {
  auto it = loadItemDict.find(serialId);
  if (it == loadItemDict.end() || !it->second->isChangePart) return;
  LoadActorObjectItem* item = it->second;
  loadItemDict.Erase(it);
  ReleaseRequest(item);
}

// ---- assembly ----

void ActorObjectPool::ChooseMaterials(const std::vector<Runtime::Renderer*>* renderers,
                                      const std::vector<RenderItem>& renderItems, int materialIndex) {
  if (!renderers) return;
  MaterialMgr& materials = MaterialMgr::Instance();
  for (std::size_t i = 0; i < renderers->size() && i < renderItems.size(); ++i) {
    Runtime::Renderer* renderer = (*renderers)[i];
    if (!renderer) continue;
    const RenderItem& item = renderItems[i];
    if (item.materials.empty()) {
      materials.SetSharedMaterial(renderer, nullptr);
      continue;
    }
    // Materials are stored slot after slot, with one entry per kind in each slot. With 3 kinds, 6
    // materials and index 2, slot 0 takes entry 2 and slot 1 takes entry 2 + 3 = 5. An index with
    // no kind of its own falls back to kind 0.
    const int kindCount = item.qualityMaterialKindCount;
    const int variant = materialIndex < kindCount ? materialIndex : 0;
    const int count = static_cast<int>(item.materials.size());
    if (count <= kindCount) {
      materials.SetSharedMaterial(renderer, variant < count ? item.materials[variant].Get() : nullptr);
      continue;
    }
    materialScratch_.clear();
    for (int j = 0; j < item.slotCount(); ++j) {
      const int at = variant + j * kindCount;
      materialScratch_.push_back(at < count ? item.materials[at].Get() : nullptr);
    }
    materials.SetSharedMaterials(renderer, materialScratch_);
  }
}

// Turns a finished request into an actor. The request leaves lists and dictionary first, its
// reference on the template is replaced by that of the instance, parts move over to the actor, and
// only then is the record recycled. The callback is either called at the end or handed on to wait
// for render data.
void ActorObjectPool::Assemble(LoadActorObjectItem* item) {
  const std::uint64_t id = item->serialId;
  UnlinkRequest(item);
  loadItemDict.Erase(id);
  PrefabItem* prefab = item->prefabItem;
  // With no other user the template goes on the release queue for a moment. It is not freed there,
  // because only Update works the queue off, and a new instance takes it off again below.
  prefab->refSet.Erase(id);
  if (prefab->refSet.empty()) QueuePrefabRelease(prefab);

  Runtime::GameObject* templateObject = prefab->prefab.Get();
  GoItem* go = item->usePool ? TakeCachedGo(prefab) : nullptr;
  const bool reused = go != nullptr;
  if (!go) {
    go = TakeRecord<GoItem>();
    ++totalGoCount;
    go->serialId = WebGLRes::ApplyForSerialId();
    go->prefabItem = prefab;
    if (templateObject) {
      Runtime::GameObject* instance = Runtime::Instantiate(templateObject, item->parent.Get(), false);
      instance->SetName(WithoutPrefabSuffix(prefab->assetName));
      go->gameObject = instance;
      go->actorRender = instance->GetComponent<ActorRender>();
    }
    go->usePool = item->usePool;
    // The instance counts as a user under a serial id of its own, not the actor's, so its
    // reference lasts while it is parked between two actors.
    prefab->refSet.Set(go->serialId, true);
    DequeuePrefab(prefab);
  } else {
    ++reusedCount_;
  }
  Runtime::GameObject* instance = go->gameObject.Get();
  ActorRender* render = go->actorRender.Get();
  if (render) {
    render->SetIsMainRole(item->isMainRole);
    render->isUI = item->isUI;
    render->SetDrawPartVisible(item->isMainRole || item->isUI);
    render->actorObjectSerialId = id;
    render->SetRenderAttachLoadState(RenderAttachLoadState::None);
    if (render->isPartable) render->PreparePartableRenderInfo();
  }
  if (reused && instance && templateObject) {
    Runtime::Transform* t = instance->transform();
    // A parked instance hangs under the pool root with whatever placement its last user left; it
    // is moved to the new parent without keeping its world position and gets the template's local
    // values back.
    t->SetParent(item->parent.Get(), false);
    t->SetLocalPosition(templateObject->transform()->localPosition());
    t->SetLocalRotation(templateObject->transform()->localRotation());
    t->SetLocalScale(templateObject->transform()->localScale());
  }
  auto* actor = TakeRecord<ActorObjectItem>();
  ++totalActorObjectCount;
  actor->goItem = go;
  actor->serialId = id;
  for (int i = 0; i < 3; ++i) {
    actor->partDataAssetItems[i] = std::exchange(item->partDataAssetItems[i], nullptr);
    if (actor->partDataAssetItems[i]) actor->partDataAssetItems[i]->loadActorObjectItem = nullptr;
  }
  const int k = MaterialIndexOf(item->isMainRole, item->isUI);
  if (render) {
    if (render->isPartable) {
      for (int i = 0; i < 3; ++i) {
        PartDataAssetItem* part = actor->partDataAssetItems[i];
        const auto* renderers = render->GetActorPartableRenderers(static_cast<ActorPart>(i));
        if (!part || !part->asset || !renderers || renderers->size() != 1 || !(*renderers)[0]) continue;
        ChooseMaterials(renderers, part->asset->renderAttach.renderItems, k);
      }
    } else {
      ChooseMaterials(render->GetRenderers(), render->renderAttach.renderItems, k);
    }
  }
  actor->priority = item->priority;
  // Entered before the callback can run, so that the caller may already release or change this
  // actor from inside it.
  actorObjectItems.Set(id, actor);
  LoadActorObjectCallback callback = std::move(item->callback);
  std::any userData = std::move(item->userData);
  item->prefabItem = nullptr;
  GiveRecord(item);
  ++loadedCount_;

  // The callback moves to the actor and comes from CompleteAttach when the render data is in.
  // Otherwise the actor is finished now, and the instance is activated before the caller hears of
  // it.
  if (render && render->CheckLoadActorRenderAttach() && (render->isPartable || SystemInfos::s_isAssetBundle)) {
    actor->callback = std::move(callback);
    actor->userData = std::move(userData);
    LoadActorRenderAttach(actor);
    return;
  }
  if (render && !render->isPartable && (!SystemInfos::s_isAssetBundle || !render->GetRenderers() ||
                                         render->GetRenderers()->empty()))
    render->SetRenderAttachLoadState(RenderAttachLoadState::Loaded);
  actor->doneLoadOnce = true;
  if (instance) instance->SetActive(true);
  if (callback) callback(id, true, instance, userData);
}

// ---- render data ----

void ActorObjectPool::RevertAttach(AttachItem* item) {
  // Undoes a replacement that was not applied. Say render data 5 is attached under serial 100 and
  // 7 is loading under 101: 101 is cancelled, or released if it had arrived, and the record says 5
  // and 100 again. Without attached data it becomes empty.
  if (item->guidIndex == item->attachedGuidIndex) return;
  if (item->loaded) {
    attaches_->ReleaseRenderAttach(item->serialId);
  } else if (item->serialId != 0) {
    pendingAttaches_.Erase(item->serialId);
    attaches_->CancelRenderAttach(item->serialId);
  }
  if (item->attachedGuidIndex != -1) {
    item->guidIndex = item->attachedGuidIndex;
    item->serialId = item->attachedSerialId;
    item->loaded = true;
  } else {
    item->guidIndex = -1;
    item->serialId = 0;
    item->loaded = false;
  }
}

// Asks for the render data the actor needs now. In an actor made of parts, those whose data is
// already attached are skipped, so a change of one part loads one set. If nothing has to be
// loaded, the call at the end completes at once.
void ActorObjectPool::LoadActorRenderAttach(ActorObjectItem* actor) {
  ActorRender* render = actor->goItem->actorRender.Get();
  if (!render) return;
  const bool isMainRole = render->isMainRole, isUI = render->isUI;
  const bool useLOD = !isMainRole && !isUI;
  const auto k = static_cast<std::uint8_t>(MaterialIndexOf(isMainRole, isUI));
  // Holds CompleteAttach back while requests are still being made, as an answer may come inside
  // the call.
  actor->maySyncCallback = true;
  render->SetRenderAttachLoadState(RenderAttachLoadState::Loading);
  actor->loadingAttachCount = 0;
  auto start = [&](AttachItem* item, std::int32_t guid, const std::vector<Runtime::Renderer*>* renderers, bool apply) {
    item->loaded = false;
    item->guidIndex = guid;
    item->serialId = WebGLRes::ApplyForSerialId();
    ++actor->loadingAttachCount;
    pendingAttaches_.Set(item->serialId, item);
    attaches_->LoadRenderAttach(item->serialId, useLOD, isUI, k, guid, renderers, apply, actor->priority,
                                loadRenderAttachCallback, item);
  };
  if (render->isPartable) {
    for (int i = 0; i < 3; ++i) {
      PartDataAssetItem* part = actor->partDataAssetItems[i];
      const auto* renderers = render->GetActorPartableRenderers(static_cast<ActorPart>(i));
      if (!part || !part->loaded || !part->asset || !renderers || renderers->empty()) continue;
      AttachItem*& item = actor->attachItems[i];
      if (item) {
        // A replacement still loading from an earlier call is dropped first, so the comparison
        // below is made with what is attached.
        RevertAttach(item);
      } else {
        item = TakeRecord<AttachItem>();
        item->actorObjectItem = actor;
      }
      const std::int32_t guid = part->asset->renderAttach.guidIndex;
      // Passing false leaves the data unapplied on arrival; CompleteAttach applies the parts
      // together once they are all there. A single-piece actor passes true instead.
      if (guid != item->guidIndex) start(item, guid, renderers, false);
    }
  } else {
    AttachItem*& item = actor->attachItems[3];
    if (item) {
      RevertAttach(item);
    } else {
      item = TakeRecord<AttachItem>();
      item->actorObjectItem = actor;
    }
    start(item, render->renderAttach.guidIndex, render->GetRenderers(), true);
  }
  actor->maySyncCallback = false;
  CompleteAttach(actor);
}

void ActorObjectPool::OnRenderAttachAnswer(std::uint64_t serialId, bool ok, const std::any& userData) {
  AttachItem* item = CarriedRecord<AttachItem>(userData);
  auto pending = pendingAttaches_.find(serialId);
  const bool valid = initialized && item && pending != pendingAttaches_.end() && pending->second == item &&
                     item->serialId == serialId;
  if (!valid) {
    if (ok) attaches_->ReleaseRenderAttach(serialId);
    Debug::LogError(Format("[ActorObjectPool] StaticLoadRenderAttachCallback instance has not been initialized or user "
                           "data is not AttachItem or serial id is not match, {0}, {1}, {2}",
                           item ? item->guidIndex : -1, item ? "AttachItem" : "null", initialized));
    return;
  }
  pendingAttaches_.Erase(pending);
  ActorObjectItem* actor = item->actorObjectItem;
  if (ok) {
    item->loaded = true;
    --actor->loadingAttachCount;
  } else {
    Debug::LogError(Format("[ActorObjectPool] StaticLoadRenderAttachCallback load failure {0}", item->guidIndex));
    // Nothing is held under a refused or failed request.
    item->serialId = 0;
    actor->anyAttachLoadFailure = true;
  }
  CompleteAttach(actor);
}

// Closes a round of render data, good or bad. A single failure ends it without waiting:
// RevertAttach cancels what is still loading, and slots with nothing attached are given back. The
// callback and the flags are reset before that, so the next round starts from zero.
void ActorObjectPool::CompleteAttach(ActorObjectItem* actor) {
  if (actor->maySyncCallback) return;
  if (!actor->anyAttachLoadFailure && actor->loadingAttachCount > 0) return;
  LoadActorObjectCallback callback = std::move(actor->callback);
  actor->callback = nullptr;
  std::any userData = std::move(actor->userData);
  actor->userData.reset();
  const bool failed = actor->anyAttachLoadFailure;
  actor->anyAttachLoadFailure = false;
  actor->loadingAttachCount = 0;
  ActorRender* render = actor->goItem->actorRender.Get();
  if (failed || !render) {
    for (AttachItem*& item : actor->attachItems) {
      if (!item) continue;
      RevertAttach(item);
      if (item->attachedGuidIndex == -1) GiveRecord(std::exchange(item, nullptr));
    }
    if (render) {
      Debug::LogError("CheckLoadAttachComplete, any attach load failure");
      render->SetRenderAttachLoadState(RenderAttachLoadState::None);
    }
  } else {
    const auto k = static_cast<std::uint8_t>(MaterialIndexOf(render->isMainRole, render->isUI));
    if (render->isPartable) {
      const auto* bones = render->GetSkeletonBones();
      for (int i = 0; i < 3; ++i) {
        AttachItem* item = actor->attachItems[i];
        PartDataAssetItem* part = actor->partDataAssetItems[i];
        const auto* renderers = render->GetActorPartableRenderers(static_cast<ActorPart>(i));
        if (!item || !renderers || renderers->size() != 1 || !(*renderers)[0]) continue;
        // The root bone is looked up by name in the skeleton of this actor, and stays null if the
        // part names none or the name is not found.
        Runtime::Transform* rootBone = nullptr;
        if (part && part->asset && !part->asset->rootBoneName.empty() && bones) {
          auto bone = bones->find(part->asset->rootBoneName);
          if (bone != bones->end()) rootBone = bone->second;
        }
        // Materials for the first parts were chosen before any render data was asked for; only a
        // slot that had other data attached needs the new part's materials before the data is
        // applied.
        if (item->attachedSerialId != 0 && item->attachedGuidIndex != item->guidIndex && part && part->asset)
          ChooseMaterials(renderers, part->asset->renderAttach.renderItems, k);
        if (item->guidIndex != -1 &&
            !attaches_->TryApplyLoadedActorRenderAttach(*renderers, item->guidIndex, item->serialId, k, rootBone)) {
          Debug::LogError(Format("[ActorObjectPool]CheckLoadAttachComplete try apply render attach failure, {0}, {1}, "
                                 "{2}",
                                 part ? part->assetBundleName : std::string(), part ? part->assetName : std::string(),
                                 item->serialId));
        }
        // The old data is released after the new has been applied, so the renderers are not left
        // using something already given back.
        if (item->attachedSerialId != 0 && item->attachedSerialId != item->serialId)
          attaches_->ReleaseRenderAttach(item->attachedSerialId);
        item->attachedSerialId = item->serialId;
        item->attachedGuidIndex = item->guidIndex;
      }
    } else if (AttachItem* item = actor->attachItems[3]) {
      if (item->attachedSerialId != 0 && item->attachedSerialId != item->serialId)
        attaches_->ReleaseRenderAttach(item->attachedSerialId);
      item->attachedSerialId = item->serialId;
      item->attachedGuidIndex = item->guidIndex;
    }
    render->SetRenderAttachLoadState(RenderAttachLoadState::Loaded);
  }
  if (callback) {
    Runtime::GameObject* passed = nullptr;
    // The instance is passed and activated with the first callback only; later rounds, such as a
    // change of parts, report null for the object. The result is true even after a failed round,
    // as the actor itself exists.
    if (!actor->doneLoadOnce) {
      actor->doneLoadOnce = true;
      passed = actor->goItem->gameObject.Get();
      if (passed) passed->SetActive(true);
    }
    callback(actor->serialId, true, passed, userData);
  }
}

// Starts a new round of render data for a finished actor. It takes no callback; the outcome shows
// in the load state of the actor's render.
void ActorObjectPool::LoadRenderAttach(std::uint64_t serialId) {
  auto it = actorObjectItems.find(serialId);
  if (it == actorObjectItems.end()) {
    Debug::LogError(Format("[ActorObjectPool]LoadRenderAttach can not find actorObjectItem, {0}", serialId));
    return;
  }
  ActorObjectItem* actor = it->second;
  if (!actor->doneLoadOnce) {
    Debug::LogError(Format("[ActorObjectPool]LoadRenderAttach load parts actor object has not done, {0}", serialId));
    return;
  }
  if (!actor->goItem->gameObject) {
    Debug::LogError(Format("[ActorObjectPool]LoadRenderAttach the game object of actor object is null, may be destroyed "
                           "by outside, {0}",
                           serialId));
    return;
  }
  if (!actor->goItem->actorRender) {
    Debug::LogError(Format("[ActorObjectPool]LoadRenderAttach can not find actor render of actor object, {0}", serialId));
    return;
  }
  LoadActorRenderAttach(actor);
}

// ---- part changes ----

void ActorObjectPool::ChangeActorObjectParts(std::uint64_t serialId, const std::string& bodyAssetBundleName,
                                             const std::string& bodyAssetName, const std::string& headAssetBundleName,
                                             const std::string& headAssetName, const std::string& hairAssetBundleName,
                                             const std::string& hairAssetName, LoadActorObjectCallback callback,
                                             std::any userData) {
  if (!initialized) return;
  auto refuse = [&](const char* pattern) {
    Debug::LogError(Format(pattern, serialId, bodyAssetBundleName, bodyAssetName));
    if (callback) callback(serialId, false, nullptr, userData);
  };
  auto it = actorObjectItems.find(serialId);
  if (it == actorObjectItems.end())
    return refuse("[ActorObjectPool]ChangeActorObjectParts can not find actorObjectItem, {0}, {1}, {2}");
  ActorObjectItem* actor = it->second;
  // Before the first round is done, the actor's place for callback and user data may still be in
  // use, and a change would overwrite it.
  if (!actor->doneLoadOnce)
    return refuse("[ActorObjectPool]ChangeActorObjectParts previous load parts actor object has not done, please wait "
                  "callback, {0}, {1}, {2}");
  if (!actor->goItem->gameObject)
    return refuse("[ActorObjectPool]ChangeActorObjectParts the game object of actor object is null, may be destroyed "
                  "by outside, {0}, {1}, {2}");
  ActorRender* render = actor->goItem->actorRender.Get();
  if (!render)
    return refuse("[ActorObjectPool]ChangeActorObjectParts can not find actor render of actor object, {0}, {1}, {2}");
  if (!render->isPartable)
    return refuse("[ActorObjectPool]ChangeActorObjectParts the actor render of actor object is not partable, can not "
                  "change part {0}, {1}, {2}");
  if (auto pending = loadItemDict.find(serialId); pending != loadItemDict.end()) {
    Debug::Log(Format("[ActorObjectPool]ChangeActorObjectParts loadActorObjectItem exists, may be previous change "
                      "operator has not done, auto cancel it, {0}, {1}, {2}, {3}",
                      serialId, bodyAssetBundleName, bodyAssetName, pending->second->isChangePart));
    // A newer change replaces the older, whose callback is not called. It has to go first, because
    // InternalLoad refuses a serial id that is still pending.
    LoadActorObjectItem* old = pending->second;
    loadItemDict.Erase(pending);
    ReleaseRequest(old);
  }
  const std::string parts[6] = {bodyAssetBundleName, bodyAssetName, headAssetBundleName,
                                headAssetName,       hairAssetBundleName, hairAssetName};
  static const std::string kNone;
  InternalLoad(serialId, kNone, kNone, parts, false, false, false, nullptr, actor->priority, true, callback,
               userData);
}

// Swaps in the loaded parts. All three slots are replaced, so a slot left empty in the request
// also drops the part the actor had, and a caller must name the parts it wants to keep.
void ActorObjectPool::ApplyChange(LoadActorObjectItem* item) {
  const std::uint64_t id = item->serialId;
  UnlinkRequest(item);
  loadItemDict.Erase(id);
  LoadActorObjectCallback callback = std::move(item->callback);
  std::any userData = std::move(item->userData);
  auto it = actorObjectItems.find(id);
  ActorObjectItem* actor = it == actorObjectItems.end() ? nullptr : it->second;
  // The actor may have been released, or its instance destroyed elsewhere, while the parts were
  // loading. The request still holds them, so ReleaseRequest gives them back before the caller is
  // told.
  if (!actor || !actor->goItem->gameObject) {
    if (!actor) {
      Debug::LogError(Format("[ActorObjectPool]OnLoadActorObjectItemSuccess can not find actor object item, {0}", id));
    } else {
      const PrefabItem* prefab = actor->goItem->prefabItem;
      Debug::LogError(Format("[ActorObjectPool]OnLoadActorObjectItemSuccess game object of the actor object is null, "
                             "may be destroyed by outside, {0}, {1}, {2}",
                             id, prefab ? prefab->assetBundleName : std::string(),
                             prefab ? prefab->assetName : std::string()));
    }
    ReleaseRequest(item);
    if (callback) callback(id, false, nullptr, userData);
    return;
  }
  for (int i = 0; i < 3; ++i) {
    ReleasePart(actor->partDataAssetItems[i]);
    actor->partDataAssetItems[i] = std::exchange(item->partDataAssetItems[i], nullptr);
    if (actor->partDataAssetItems[i]) actor->partDataAssetItems[i]->loadActorObjectItem = nullptr;
  }
  GiveRecord(item);
  ActorRender* render = actor->goItem->actorRender.Get();
  const RenderAttachLoadState state = render ? render->renderAttachLoadState : RenderAttachLoadState::None;
  if (render && state != RenderAttachLoadState::None) {
    actor->callback = std::move(callback);
    actor->userData = std::move(userData);
    LoadActorRenderAttach(actor);
    return;
  }
  // Render data never came for the old parts: the renderers take the new
  // parts' materials now, so that the later load shows the new parts.
  if (render && render->isPartable) {
    const int k = MaterialIndexOf(render->isMainRole, render->isUI);
    for (int i = 0; i < 3; ++i) {
      PartDataAssetItem* part = actor->partDataAssetItems[i];
      const auto* renderers = render->GetActorPartableRenderers(static_cast<ActorPart>(i));
      if (!part || !part->asset || !renderers || renderers->size() != 1 || !(*renderers)[0]) continue;
      ChooseMaterials(renderers, part->asset->renderAttach.renderItems, k);
    }
  }
  if (callback) callback(id, true, nullptr, userData);
}

// ---- release and the cache ----

void ActorObjectPool::ReleaseActorObject(std::uint64_t serialId) {
  auto it = actorObjectItems.find(serialId);
  if (it == actorObjectItems.end()) return;
  ActorObjectItem* actor = it->second;
  actorObjectItems.Erase(it);
  ReleaseActor(actor);
}

// Takes apart an actor already removed from the dictionary: instance, render data, parts, record.
// A callback still waiting for render data is dropped with the record.
void ActorObjectPool::ReleaseActor(ActorObjectItem* actor) {
  DestroyGoOrBackToCache(std::exchange(actor->goItem, nullptr));
  for (AttachItem*& item : actor->attachItems) {
    if (!item) continue;
    RevertAttach(item);
    if (item->loaded && item->serialId != 0) attaches_->ReleaseRenderAttach(item->serialId);
    GiveRecord(std::exchange(item, nullptr));
  }
  for (PartDataAssetItem*& part : actor->partDataAssetItems) ReleasePart(std::exchange(part, nullptr));
  GiveRecord(actor);
  --totalActorObjectCount;
}

// Parks the instance for reuse, or destroys it when pooling is off, the object is gone or there is
// no root. A full list keeps its size: the newcomer is destroyed, and the oldest parked instance
// moves to the end of both lists with a fresh expiry time.
void ActorObjectPool::DestroyGoOrBackToCache(GoItem* go) {
  ActorRender* render = go->actorRender.Get();
  if (render && render->isPartable) {
    // Part materials belong to assets the actor is about to release, so a parked instance must not
    // keep them.
    for (const auto& r : render->renderAttach.renderers)
      if (Runtime::Renderer* renderer = r.Get()) MaterialMgr::Instance().SetSharedMaterial(renderer, nullptr);
  }
  Runtime::GameObject* obj = go->gameObject.Get();
  Runtime::Transform* root = actorObjectPoolRoot.Get();
  if (!go->usePool || !obj || !root) {
    ReleaseGoItem(go);
    return;
  }
  auto cached = cachedGoItems.find(go->prefabItem);
  GoItemList* list = cached == cachedGoItems.end() ? nullptr : cached->second;
  if (!list) {
    list = TakeRecord<GoItemList>();
    cachedGoItems.Set(go->prefabItem, list);
  }
  const float now = Now();
  if (list->list.Count() < maxGoCacheCount) {
    if (render) render->actorObjectSerialId = 0;
    obj->transform()->SetParent(root, false);
    go->releaseTime = now + maxGoCacheTime;
    go->goItemList = list;
    go->iterInGoItemList = list->list.AddLast(go);
    go->iterInWaitReleaseList = waitReleaseGoItemList.AddLast(go);
    return;
  }
  GoItem* oldest = list->list.First()->Value();
  list->list.Remove(oldest->iterInGoItemList);
  waitReleaseGoItemList.Remove(oldest->iterInWaitReleaseList);
  oldest->releaseTime = now + maxGoCacheTime;
  oldest->iterInGoItemList = list->list.AddLast(oldest);
  oldest->iterInWaitReleaseList = waitReleaseGoItemList.AddLast(oldest);
  ReleaseGoItem(go);
}

// Ends an instance, parked or not. Links to the cache lists are removed only if it has them, an
// emptied per-template list is dropped, and the template is queued for release if this was its
// last user.
void ActorObjectPool::ReleaseGoItem(GoItem* go) {
  PrefabItem* prefab = go->prefabItem;
  if (GoItemList* list = go->goItemList) {
    list->list.Remove(go->iterInGoItemList);
    if (list->list.Count() == 0) {
      cachedGoItems.Erase(prefab);
      GiveRecord(list);
    }
  }
  if (go->iterInWaitReleaseList) waitReleaseGoItemList.Remove(go->iterInWaitReleaseList);
  if (prefab) {
    prefab->refSet.Erase(go->serialId);
    if (prefab->refSet.empty()) QueuePrefabRelease(prefab);
  }
  if (Runtime::GameObject* obj = go->gameObject.Get()) Runtime::Object::Destroy(obj);
  GiveRecord(go);
  --totalGoCount;
}

// Hands out the longest parked instance of this template and cuts its cache links, so that the
// caller owns it. Instances destroyed elsewhere while parked are discarded on the way, each with
// its reference on the template.
ActorObjectPool::GoItem* ActorObjectPool::TakeCachedGo(PrefabItem* prefab) {
  auto it = cachedGoItems.find(prefab);
  if (it == cachedGoItems.end()) return nullptr;
  GoItemList* list = it->second;
  while (list->list.Count() > 0) {
    GoItem* go = list->list.First()->Value();
    list->list.RemoveFirst();
    waitReleaseGoItemList.Remove(go->iterInWaitReleaseList);
    go->goItemList = nullptr;
    go->iterInGoItemList = nullptr;
    go->iterInWaitReleaseList = nullptr;
    go->releaseTime = 0.0f;
    if (go->gameObject) return go;
    prefab->refSet.Erase(go->serialId);
    GiveRecord(go);
    --totalGoCount;
  }
  return nullptr;
}

void ActorObjectPool::QueuePrefabRelease(PrefabItem* prefab) {
  // An entry already queued is moved to the end with a new time, so the template is in the list
  // once and the list stays in order of expiry.
  if (prefab->iterInWaitReleaseList) waitReleasePrefabItemList.Remove(prefab->iterInWaitReleaseList);
  prefab->releaseTime = Now() + maxPrefabCacheTime;
  prefab->iterInWaitReleaseList = waitReleasePrefabItemList.AddLast(prefab);
}

void ActorObjectPool::DequeuePrefab(PrefabItem* prefab) {
  if (prefab->iterInWaitReleaseList) waitReleasePrefabItemList.Remove(prefab->iterInWaitReleaseList);
  prefab->iterInWaitReleaseList = nullptr;
  prefab->releaseTime = 0.0f;
}

// Takes the template out of the registry first, so no request can find it any more, then destroys
// it. The names are read from the record, so recycling it comes last.
void ActorObjectPool::ReleasePrefabItem(PrefabItem* prefab) {
  if (PrefabItemContainer* container = prefab->container) {
    container->dic.erase(prefab->assetName);
    if (container->dic.empty()) {
      prefabItems.erase(prefab->assetBundleName);
      GiveRecord(container);
    }
  }
  DequeuePrefab(prefab);
  DestroyPrefab(prefab);
}

// The registered render data lives inside the template, so it is unregistered while the template
// is still loaded.
void ActorObjectPool::DestroyPrefab(PrefabItem* prefab) {
  if (ActorRender* render = prefab->actorRender.Get(); render && render->renderAttach.guidIndex != -1)
    attaches_->UnRegisterRenderAttach(&render->renderAttach);
  if (prefab->loaded) {
    templates_->ReleasePrefab(prefab->assetBundleName, prefab->assetName);
  } else if (prefab->serialId != 0) {
    pendingPrefabs_.Erase(prefab->serialId);
    templates_->CancleLoadPrefab(prefab->serialId);
  }
  GiveRecord(prefab);
  --totalPrefabCount;
}

// Finds templates that have finished loading; one that is still on its way is not registered, and
// null is returned.
const ActorObjectPool::PrefabItem* ActorObjectPool::FindPrefab(const std::string& bundleName,
                                                                const std::string& assetName) const {
  auto bundle = prefabItems.find(bundleName);
  if (bundle == prefabItems.end()) return nullptr;
  auto it = bundle->second->dic.find(assetName);
  return it == bundle->second->dic.end() ? nullptr : it->second;
}

// Recounts the pool from its lists and returns the name of the first total that does not match, or
// an empty string. For a template with one live actor, two parked instances and one request that
// already refers to it, the recount gives 4, and refSet must hold 4 as well.
std::string ActorObjectPool::CheckConsistency() const {
  int waiting = 0, loading = 0;
  for (const auto& list : waitLoadItems) waiting += list.Count();
  for (const auto& list : loadingItems) loading += list.Count();
  if (waiting != totalWaitLoadingCount) return "waiting count";
  if (static_cast<int>(loadItemDict.size()) != waiting + loading) return "pending requests outside the lists";
  if (static_cast<int>(actorObjectItems.size()) != totalActorObjectCount) return "actor count";
  if (static_cast<int>(actorObjectItems.size()) + waitReleaseGoItemList.Count() != totalGoCount) return "instance count";
  std::unordered_map<const PrefabItem*, std::size_t> refs;
  int privateRecords = 0, registered = 0;
  for (const auto& [id, item] : loadItemDict) {
    if (!item->prefabItem) continue;
    if (item->isRefPrefabItem) ++refs[item->prefabItem];
    else ++privateRecords;
  }
  for (const auto& [id, actor] : actorObjectItems)
    if (actor->goItem->prefabItem) ++refs[actor->goItem->prefabItem];
  for (auto* n = waitReleaseGoItemList.First(); n; n = n->Next()) ++refs[n->Value()->prefabItem];
  for (const auto& [bundle, container] : prefabItems) {
    for (const auto& [asset, prefab] : container->dic) {
      ++registered;
      if (prefab->refSet.size() != refs[prefab]) return "refSet of " + asset;
      // A template is queued for release exactly when nothing refers to it.
      if (prefab->refSet.empty() != (prefab->iterInWaitReleaseList != nullptr)) return "release queue of " + asset;
    }
  }
  if (registered + privateRecords != totalPrefabCount) return "template count";
  return "";
}

::WebGL::IActorHub* ActorObjectPool::FindActorHub(Runtime::GameObject* go) {
  return go ? go->GetComponent<ActorRender>() : nullptr;
}

}  // namespace SrpEngine::WebGL
