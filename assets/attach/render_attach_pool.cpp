/*
 * Turns render data described by string-pool ids back into meshes and textures, sharing one loaded
 * set per guid index and level of detail. A request joins or creates an item in a waiting list;
 * Update starts items within its budgets, asset answers count the set down, and the finished set
 * is cached, applied and reported to each waiting callback. Each serial id then holds the set
 * until it is released, and an unheld set stays cached for a while before Update frees it. Records
 * are pooled, so links between them must be cut before one is given back.
 */
#include "assets/attach/render_attach_pool.h"

#include <algorithm>

#include "assets/attach/material_mgr.h"
#include "assets/pools/pool_records.h"
#include "assets/pools/string_pool.h"
#include "assets/download/webgl_bundle_cache.h"
#include "assets/webgl_memory.h"
#include "core/device/system_infos.h"
#include "core/srp_time.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/render/shader_property_ids.h"

namespace SrpEngine::WebGL {

using Runtime::Debug;
using Runtime::Format;
using Runtime::Material;
using Runtime::Renderer;

// The table is indexed by the enumeration's value, so its order must follow TextureType: 6 gives
// "_DissolveTex" and 10 the separate "_DissloveTex".
const char* TextureTypePropertyName(TextureType type) {
  static constexpr const char* kNames[] = {
      "",          "_MainTex",  "_LightMapTex", "_MaskTex", "_FlowMaskTex", "_FlowTex",
      "_DissolveTex", "_GlowTex", "_UVNoise",   "_DecalTex", "_DissloveTex", "_Splat0",
      "_Splat1",   "_Splat2",   "_Splat3",      "_Control", "_ChannelMask"};
  // The unsigned cast turns a negative value into a huge one, so the single bound check below
  // covers both ends.
  const auto i = static_cast<std::size_t>(type);
  return i < std::size(kNames) ? kNames[i] : "";
}

namespace {

// A checked downcast: null for a null object as well as for one of another type.
template <class T>
T* As(Runtime::Object* object) {
  return object && object->IsA<T>() ? static_cast<T*>(object) : nullptr;
}

bool InStringPool(std::int32_t id) { return id >= 0 && id < static_cast<std::int32_t>(StringPool::strings.size()); }

// (bundle, asset) of a string-pool guid id; both empty when it does not resolve.
void Resolve(std::int32_t id, std::string& bundle, std::string& asset) {
  bundle.clear();
  asset.clear();
  if (!InStringPool(id)) return;
  if (const WebGLAssetDatabase* database = WebGLBundleCache::database.Get())
    database->GuidToPath(StringPool::StringAt(id), bundle, asset);
}

// For log text only; a missing renderer or game object gives an empty name instead of a failure.
std::string ObjectName(const Renderer* renderer) {
  return renderer && renderer->gameObject() ? renderer->gameObject()->name() : std::string();
}

}  // namespace

// The renderer must not be null, which ApplyRenderAttach ensures; the mesh may be. A mesh renderer
// counts as handled even when its object has neither filter nor collider.
bool PutMeshOnRenderer(Renderer* renderer, Runtime::Mesh* mesh) {
  if (auto* skinned = As<Runtime::SkinnedMeshRenderer>(renderer)) {
    skinned->SetSharedMesh(mesh);
    return true;
  }
  if (renderer->IsA<Runtime::MeshRenderer>()) {
    Runtime::GameObject* go = renderer->gameObject();
    if (auto* filter = go ? go->GetComponent<Runtime::MeshFilter>() : nullptr) filter->SetSharedMesh(mesh);
    if (auto* collider = go ? go->GetComponent<Runtime::MeshCollider>() : nullptr) collider->SetSharedMesh(mesh);
    return true;
  }
  if (auto* particles = As<Runtime::ParticleSystemRenderer>(renderer)) {
    particles->SetMesh(mesh);
    return true;
  }
  return false;
}

// Clearing these records only forgets pointers. Loaded assets are returned to their pools in
// ReleaseAttachAsset, which must run while the lists are still filled.
void RenderAttachPool::RenderAsset::Clear() {
  materialList.clear();
  meshAssetList.clear();
  textureAssetList.clear();
  attachAsset = nullptr;
  loadingAssetCount = 0;
}
void RenderAttachPool::AttachAsset::Clear() {
  guidIndex = -1;
  dictIndex = 0;
  renderAssetList.clear();
  loadingRenderAssetCount = 0;
  loadingAttachItem = nullptr;
  anyAssetLoadFailure = false;
  refSet.clear();
  iterInWaitReleaseList = nullptr;
  releaseTime = 0.0f;
  maySyncCallback = false;
}
// Resetting the callback and user data also lets go of whatever they captured, so a record resting
// in the pool keeps nothing of the requester alive.
void RenderAttachPool::CallbackItem::Clear() {
  serialId = 0;
  renderers.clear();
  applyRenderAttach = false;
  useMaterialIndex = 0;
  callback = nullptr;
  userData.reset();
  loadingAttachItem = nullptr;
}
void RenderAttachPool::LoadingAttachItem::Clear() {
  guidIndex = -1;
  dictIndex = 0;
  renderAttach = nullptr;
  attachAsset = nullptr;
  priority = LoadPriority::Steal;
  belongList = nullptr;
  belongListIter = nullptr;
  callbacks.clear();
}

namespace {

// Everything in which a mesh answer differs from a texture answer: the log texts, the entry's name
// and the way to return the asset. OnAnswer is written once and takes one of these. The
// placeholders must match the arguments it passes: four for the stale text, two for null, three
// for the wrong type.
const RenderAttachPool::AnswerKind kMeshAnswer{
    "[RenderAttachPool] StaticLoadMeshCallback instance has not been initialized or user data is not MeshAsset or serial id is not match, {0}, {1}, {2}, {3}",
    "[RenderAttachPool] StaticLoadMeshCallback callback asset is null {0}, {1}",
    "[RenderAttachPool] StaticLoadMeshCallback callback asset is not mesh {0}, {1}, {2}", "MeshAsset",
    [](const std::string& bundle, const std::string& asset) { MeshPools::Instance().ReleaseLoadMesh(bundle, asset); }};
const RenderAttachPool::AnswerKind kTextureAnswer{
    "[RenderAttachPool] StaticLoadTextureCallback instance has not been initialized or user data is not TextureAsset or serial id is not match {0}, {1}, {2}, {3}",
    "[RenderAttachPool]StaticLoadTextureCallback asset is null {0}, {1}",
    "[RenderAttachPool]StaticLoadTextureCallback asset is not a texture {0}, {1}, {2}", "TextureAsset",
    [](const std::string& bundle, const std::string& asset) { TexturePools::Instance().ReleaseTexture(bundle, asset); }};

}  // namespace

// Never deleted, so the callbacks that capture this pool in Initialize cannot outlive it.
RenderAttachPool& RenderAttachPool::Instance() {
  static RenderAttachPool* const instance = new RenderAttachPool();
  return *instance;
}

RenderAttachPool::RenderAttachPool() {
  // Starts at 1, so None gets no property id and ApplyRenderAttach reports such a texture instead
  // of writing it. The upper bound names the last enumerator and has to move when one is added
  // behind it.
  for (int t = 1; t <= static_cast<int>(TextureType::ChannelMaskTexture); ++t) {
    const auto type = static_cast<TextureType>(t);
    textureShaderPropertyIDs[type] = Runtime::ShaderPropertyIds::PropertyToID(TextureTypePropertyName(type));
  }
}

// Prepares the two shared answer callbacks, picks the cache time and announces the pool as the
// registry for part data. The initialized flag comes last; until it is set, registrations are
// ignored and requests are refused.
void RenderAttachPool::Initialize() {
  loadMeshCallback = [this](std::uint64_t serial, const std::string& bundle, const std::string& asset,
                            Runtime::Object* object, const std::any& userData) {
    OnAnswer(kMeshAnswer, pendingMeshes_, serial, bundle, asset, object, userData);
  };
  loadTextureCallback = [this](std::uint64_t serial, const std::string& bundle, const std::string& asset,
                               Runtime::Object* object, const std::any& userData) {
    OnAnswer(kTextureAnswer, pendingTextures_, serial, bundle, asset, object, userData);
  };
  // The less memory there is, the sooner an unused set is freed: 120, 60 or 20 seconds after its
  // last holder lets go.
  switch (WebGLMemory::memoryCapacity) {
    case WebGLMemory::MemoryCapacity::Big: maxRenderAttachCacheTime = 120.0f; break;
    case WebGLMemory::MemoryCapacity::Normal: maxRenderAttachCacheTime = 60.0f; break;
    case WebGLMemory::MemoryCapacity::Low: maxRenderAttachCacheTime = 20.0f; break;
  }
  ActorPartDataAssetPools::SetRenderAttachRegistry(this);
  initialized = true;
}

void RenderAttachPool::SetLowLoadPriority(LoadPriority priority) {
  // A value above UIRenderSync is ignored and the former one stays in force.
  if (static_cast<int>(priority) <= static_cast<int>(LoadPriority::UIRenderSync)) lowPriority = priority;
}

// Gives an empty string for an index outside the pool, so error messages can be built even for a
// bad index.
std::string RenderAttachPool::GuidString(std::int32_t guidIndex) const {
  return InStringPool(guidIndex) ? std::string(StringPool::StringAt(guidIndex)) : std::string();
}

// ---- registration ----

bool RenderAttachPool::CheckRenderAttach(const RenderAttach& ra) {
  const std::string guid = GuidString(ra.guidIndex);
  // A description with nothing to draw is valid; requests for it are answered at once.
  if (ra.renderers.empty() && ra.renderItems.empty()) return true;
  if (ra.renderers.size() != ra.renderItems.size()) {
    Debug::LogError(Format(
        "[RenderAttachPool]RegisterRenderAttach renderers array length and render items array length is not equal, {0}",
        guid));
    return false;
  }
  for (std::size_t i = 0; i < ra.renderItems.size(); ++i) {
    const RenderItem& item = ra.renderItems[i];
    const int slots = item.slotCount();
    // With 2 slots and 3 quality variants there must be 6 materials. The count below 1 is refused
    // separately, since 0 slots times 0 variants would otherwise match an empty list.
    if (static_cast<int>(item.materials.size()) != slots * item.qualityMaterialKindCount ||
        item.qualityMaterialKindCount < 1) {
      Debug::LogError(Format("[RenderAttachPool]RegisterRenderAttach total material count is not equal, {0}, {1}",
                             guid, i));
      return false;
    }
    // A renderer that is null here is not compared; the others must have exactly one material per
    // slot.
    if (const Renderer* renderer = ra.renderers[i].Get(); renderer && renderer->materialCount() != slots) {
      Debug::LogError(Format(
          "[RenderAttachPool]RegisterRenderAttach material count of render is not equal the shared materials array length, {0}, {1}, {2}, {3}, {4}",
          guid, ObjectName(renderer), i, renderer->materialCount(), slots));
      return false;
    }
  }
  return true;
}

// Stores the address, not a copy, so the description has to stay where it is until it is
// unregistered. The first registration under a guid index wins.
void RenderAttachPool::RegisterRenderAttach(const RenderAttach* ra) {
  if (!initialized || !ra) return;
  const std::int32_t g = ra->guidIndex;
  if (!InStringPool(g)) {
    Debug::LogError(Format("[RenderAttachPool]RegisterRenderAttach the guid index of render attach is illegal {0}", g));
    return;
  }
  if (renderAttachs.contains(g)) {
    Debug::LogError(Format("[RenderAttachPool]RegisterRenderAttach duplicate register render attach for {0}",
                           GuidString(g)));
    return;
  }
  // Every description is checked, not only the first one seen under a guid:
  // another asset may carry different arrays under the same guid.
  if (needCheckRenderAttach && !CheckRenderAttach(*ra)) {
    Debug::LogError(Format("[RenderAttachPool]RegisterRenderAttach can not pass render attach check, {0}",
                           GuidString(g)));
    return;
  }
  // Only logged: the empty description is still registered below, so that requests for it succeed
  // rather than fail as unknown.
  if (ra->renderers.empty() && ra->renderItems.empty() && needCheckRenderAttach)
    Debug::LogError(Format("[RenderAttachPool]RegisterRenderAttach renderer array or render items array is null, {0}",
                           GuidString(g)));
  renderAttachs.emplace(g, ra);
}

void RenderAttachPool::UnRegisterRenderAttach(const RenderAttach* ra) {
  if (!initialized || !ra) return;
  // Only the description that was registered leaves; a refused duplicate
  // under the same guid does not take the registered one with it.
  auto it = renderAttachs.find(ra->guidIndex);
  if (it != renderAttachs.end() && it->second == ra) renderAttachs.erase(it);
}

// The address of the asset's own member is registered, so the asset must be unregistered before it
// goes away.
void RenderAttachPool::RegisterRenderAttach(ActorPartDataAsset& partData) {
  if (partData.hasRenderAttach()) RegisterRenderAttach(&partData.renderAttach);
}
void RenderAttachPool::UnRegisterRenderAttach(ActorPartDataAsset& partData) {
  if (partData.hasRenderAttach()) UnRegisterRenderAttach(&partData.renderAttach);
}

// ---- requests ----

void RenderAttachPool::Refuse(std::uint64_t serialId, const LoadRenderAttachCallback& callback,
                              const std::any& userData) {
  if (callback) callback(serialId, false, userData);
}

// Queues a request. Nothing is started here, not even for a cached set: the answer comes from a
// later Update, except for refusals and empty descriptions, which are answered inside this call.
// After a successful answer the serial id holds the set until ReleaseRenderAttach; before it,
// CancelRenderAttach withdraws the request.
void RenderAttachPool::LoadRenderAttach(std::uint64_t serialId, bool useLOD, bool /*uiUse*/,
                                        std::uint8_t useMaterialIndex, std::int32_t guidIndex,
                                        const std::vector<Renderer*>* renderers, bool applyRenderAttach,
                                        LoadPriority priority, LoadRenderAttachCallback callback,
                                        std::any userData) {
  // Every refusal answers once with false, so no requester waits for ever.
  if (!initialized) return Refuse(serialId, callback, userData);
  const int p = static_cast<int>(priority);
  if (p < 0 || p >= kPriorityCount) {
    Debug::LogError(Format("[LoadRenderAttach] Priority is illegal, {0}", p));
    return Refuse(serialId, callback, userData);
  }
  if (!InStringPool(guidIndex)) {
    Debug::LogError(Format("[LoadRenderAttach] The guid index of render attach is illegal {0}", guidIndex));
    return Refuse(serialId, callback, userData);
  }
  if (!renderers) {
    Debug::LogError("[LoadRenderAttach] Input param renderers can not be null");
    return Refuse(serialId, callback, userData);
  }
  auto reg = renderAttachs.find(guidIndex);
  if (reg == renderAttachs.end()) {
    Debug::LogError(Format("[LoadRenderAttach] Can not find register render attach, {0}, {1}", guidIndex,
                           GuidString(guidIndex)));
    return Refuse(serialId, callback, userData);
  }
  const RenderAttach& ra = *reg->second;
  // Succeeds without creating a hold, so a later release under this serial id finds nothing and
  // does no harm.
  if (ra.renderItems.empty()) {
    if (callback) callback(serialId, true, userData);
    return;
  }
  // Renderers and render items are matched by position, so the lengths have to agree.
  if (renderers->size() != ra.renderItems.size()) {
    Debug::LogError(Format("[LoadRenderAttach] Renderer array length is not equal render item array length, {0} vs {1}",
                           renderers->size(), ra.renderItems.size()));
    return Refuse(serialId, callback, userData);
  }
  // A serial id is the key of both the waiting request and the later hold, so it may not be in use
  // as either.
  if (loadingTaskDict.contains(serialId) || refAttachAssets.contains(serialId)) {
    Debug::LogError(Format("[LoadRenderAttach] Serial id is illegal, {0}", serialId));
    return Refuse(serialId, callback, userData);
  }
  // Each level of detail has its own items and cached sets; the same guid index can be loading in
  // both at once.
  const int v = useLOD ? 1 : 0;
  LoadingAttachItem* item = nullptr;
  // A second request for the same data joins the item already there, so its assets are loaded once
  // and all its callbacks are answered together.
  if (auto found = loadingAttachItemDicts[v].find(guidIndex); found != loadingAttachItemDicts[v].end()) {
    item = found->second;
    // Priority only rises. A less urgent request that joins leaves the item as it is.
    if (p > static_cast<int>(item->priority)) {
      // No set yet means the item is still waiting: it moves to the end of the more urgent list,
      // and the total waiting count stays the same.
      if (!item->attachAsset) {
        item->belongList->Remove(item->belongListIter);
        item->belongList = &waitLoadingAttachItems[p];
        item->belongListIter = item->belongList->AddLast(item);
      } else {
        // An item already loading moves out of the low-priority list once it is no longer low,
        // which frees a place in the low budget. Update counts these lists to find its free slots.
        if (IsLowPriority(item->priority) && !IsLowPriority(priority) && item->belongList == &loadingAttachItems[1]) {
          item->belongList->Remove(item->belongListIter);
          item->belongList = &loadingAttachItems[0];
          item->belongListIter = item->belongList->AddLast(item);
        }
        // The asset pools queue on their own, so the loads already handed to them have to be
        // raised as well.
        RaisePriority(item->attachAsset, priority);
      }
      item->priority = priority;
    }
  } else {
    item = TakeRecord<LoadingAttachItem>();
    item->guidIndex = guidIndex;
    item->dictIndex = v;
    item->renderAttach = &ra;
    item->priority = priority;
    item->belongList = &waitLoadingAttachItems[p];
    item->belongListIter = item->belongList->AddLast(item);
    ++totalWaitLoadingCount;
    loadingAttachItemDicts[v].emplace(guidIndex, item);
  }
  CallbackItem* cb = TakeRecord<CallbackItem>();
  cb->serialId = serialId;
  // Copied, so the caller's vector need not live until the answer.
  cb->renderers.assign(renderers->begin(), renderers->end());
  cb->applyRenderAttach = applyRenderAttach;
  cb->useMaterialIndex = useMaterialIndex;
  cb->callback = std::move(callback);
  cb->userData = std::move(userData);
  cb->loadingAttachItem = item;
  item->callbacks.push_back(cb);
  loadingTaskDict.emplace(serialId, cb);
}

// Passes the new priority on to loads still in flight. A nonzero serial id on an entry that is not
// loaded marks exactly those; null render assets stand for skipped render items.
void RenderAttachPool::RaisePriority(AttachAsset* set, LoadPriority priority) {
  for (RenderAsset* ra : set->renderAssetList) {
    if (!ra || ra->loadingAssetCount == 0) continue;
    for (MeshAsset* m : ra->meshAssetList)
      if (!m->loaded && m->serialId != 0)
        MeshPools::Instance().TryChangeLoadPriority(m->assetBundleName, m->assetName, priority);
    for (TextureAsset* t : ra->textureAssetList)
      if (!t->loaded && t->serialId != 0)
        TexturePools::Instance().TryChangeLoadPriority(t->assetBundleName, t->assetName, priority);
  }
}

// ---- the step ----

void RenderAttachPool::Update() {
  // Starts waiting items from the highest priority down, then frees expired sets. Without
  // initialization it does neither.
  if (!initialized) return;
  if (totalWaitLoadingCount > 0) {
    // Two budgets apply. With a total limit of 8, a low limit of 3, and 4 normal and 2 low items
    // loading, freeSlots is 2 and freeLow is 1: two normal items may start, or one of them may be
    // low.
    int freeSlots = maxTotalLoadingCount - loadingAttachItems[0].Count() - loadingAttachItems[1].Count();
    int freeLow = maxLowPriorityLoadingCount - loadingAttachItems[1].Count();
    for (int p = kPriorityCount - 1; p >= 0 && freeSlots > 0; --p) {
      const bool low = IsLowPriority(static_cast<LoadPriority>(p));
      ItemList& list = waitLoadingAttachItems[p];
      while (freeSlots > 0 && list.Count() > 0 && !(low && freeLow <= 0)) {
        LoadingAttachItem* item = list.First()->Value();
        list.Remove(list.First());
        // The item has left its list, and Unlink must not try to remove it a second time if
        // StartItem finishes it at once.
        item->belongList = nullptr;
        item->belongListIter = nullptr;
        --totalWaitLoadingCount;
        // The slot is spent for this frame even if a cached set answers the item immediately,
        // which also limits how many finished items are applied per step.
        --freeSlots;
        if (low) --freeLow;
        StartItem(item, low);
      }
      // Once the low budget is gone, the remaining, lower levels are left for a later frame.
      if (low && freeLow <= 0) break;
    }
  }
  for (int n = 0; n < maxReleaseAttachAssetCountPerFrame && waitReleaseAttachAssets.Count() > 0; ++n) {
    AttachAsset* set = waitReleaseAttachAssets.First()->Value();
    // Sets are appended with the current time plus the same cache time, so the front one is due
    // first and the loop can stop at the first that is not. A set let go at 100 with 60 seconds of
    // cache time leaves at 160 or later.
    if (Modules::SRPTime::GetFrameTime() < set->releaseTime) break;
    waitReleaseAttachAssets.Remove(waitReleaseAttachAssets.First());
    set->iterInWaitReleaseList = nullptr;
    // Taken out of the cache while its keys are still readable; releasing the set clears its
    // record.
    cachedAttachAssetDicts[set->dictIndex].erase(set->guidIndex);
    ReleaseAttachAsset(set);
    --totalAttachAssetCount;
  }
}

// Answers the item from a cached set, or builds a new set and requests its assets. The item
// arrives outside any list and joins one of the two loading lists only when something has to be
// built.
void RenderAttachPool::StartItem(LoadingAttachItem* item, bool low) {
  const int v = item->dictIndex;
  if (auto cached = cachedAttachAssetDicts[v].find(item->guidIndex); cached != cachedAttachAssetDicts[v].end()) {
    ++reusedSetCount_;
    Ready(item, cached->second);
    return;
  }
  ++builtSetCount_;
  AttachAsset* set = TakeRecord<AttachAsset>();
  ++totalAttachAssetCount;
  set->loadingAttachItem = item;
  set->guidIndex = item->guidIndex;
  set->dictIndex = v;
  item->attachAsset = set;
  item->belongList = &loadingAttachItems[low ? 1 : 0];
  item->belongListIter = item->belongList->AddLast(item);
  // A pool may answer inside the load call. While this flag is set, CheckComplete does nothing, so
  // the set cannot be finished or released in the middle of the loops below.
  set->maySyncCallback = true;
  const bool abMode = SystemInfos::GetIsAssetBundle();
  for (const RenderItem& ri : item->renderAttach->renderItems) {
    if (ri.invalidInWebWhenSceneUse) {
      // The null keeps the list aligned with the render items and renderers; applying skips that
      // position.
      set->renderAssetList.push_back(nullptr);
      continue;
    }
    RenderAsset* ra = TakeRecord<RenderAsset>();
    ra->attachAsset = set;
    ra->materialList.resize(ri.materials.size());
    set->renderAssetList.push_back(ra);
    for (const MeshGuid& mg : ri.meshGuids) {
      MeshAsset* m = TakeRecord<MeshAsset>();
      m->renderAsset = ra;
      ra->meshAssetList.push_back(m);
      // Level 1 uses its own mesh if it has an id above 0 and otherwise falls back to the base
      // mesh.
      const std::int32_t id = (v == 1 && mg.guidStrIdLod1 > 0) ? mg.guidStrIdLod1 : mg.guidStrId;
      Resolve(id, m->assetBundleName, m->assetName);
      // An id that does not resolve leaves an empty entry in its place and is not counted, so it
      // neither delays nor fails the set.
      if (m->assetBundleName.empty() || m->assetName.empty()) continue;
      // The count and the pending entry are both in place before the load call, because the answer
      // may arrive within it and needs them.
      ++ra->loadingAssetCount;
      m->serialId = WebGLRes::ApplyForSerialId();
      pendingMeshes_[m->serialId] = m;
      MeshPools::Instance().pools.LoadAsset(m->serialId, m->assetBundleName, m->assetName, item->priority, true,
                                           loadMeshCallback, m);
    }
    // Outside asset bundle mode the texture list stays empty, and ApplyRenderAttach then leaves
    // the materials untouched.
    if (abMode) {
      for (const TextureGuid& tg : ri.texGuids) {
        TextureAsset* t = TakeRecord<TextureAsset>();
        t->renderAsset = ra;
        ra->textureAssetList.push_back(t);
        std::int32_t id = tg.guidStrId;
        // At level 1 only the main texture falls back to the base id. With a base id of 12 and no
        // level 1 id (-1), a main texture loads 12, while a mask texture gets 0 and is skipped
        // below, so applying writes null to its property.
        if (v == 1) id = tg.guidStrIdLod1 >= 0 ? tg.guidStrIdLod1 : (tg.textureType == TextureType::MainTexture ? tg.guidStrId : 0);
        if (id < 1) continue;
        Resolve(id, t->assetBundleName, t->assetName);
        if (t->assetBundleName.empty() || t->assetName.empty()) continue;
        ++ra->loadingAssetCount;
        t->serialId = WebGLRes::ApplyForSerialId();
        pendingTextures_[t->serialId] = t;
        TexturePools::Instance().LoadTexture(t->serialId, t->assetBundleName, t->assetName, item->priority, true,
                                             loadTextureCallback, t);
      }
    }
    // Only render assets still waiting for something are counted; those whose answers all came
    // during the calls above are already at zero.
    if (ra->loadingAssetCount > 0) ++set->loadingRenderAssetCount;
  }
  set->maySyncCallback = false;
  // If nothing is left to wait for, or a load has failed already, the set is settled here, as no
  // further answer might come to do it.
  CheckComplete(set);
}

// ---- answers ----

template <class T>
void RenderAttachPool::OnAnswer(const AnswerKind& kind, std::unordered_map<std::uint64_t, AssetEntry<T>*>& pending,
                                std::uint64_t serial, const std::string& bundle, const std::string& asset,
                                Runtime::Object* object, const std::any& userData) {
  // The answer is accepted only if the pending map still links this serial to the very entry it
  // carries. Entries are pooled, so the pointer alone could belong to a newer load.
  AssetEntry<T>* const* carried = std::any_cast<AssetEntry<T>*>(&userData);
  auto it = pending.find(serial);
  if (!initialized || !carried || it == pending.end() || it->second != *carried) {
    // A late answer still brings an asset that has to be returned, though nobody waits for it.
    if (object) kind.release(bundle, asset);
    Debug::LogError(Format(kind.stale, bundle, asset, carried ? kind.entryName : "null", initialized));
    return;
  }
  AssetEntry<T>* entry = *carried;
  pending.erase(it);
  T* loaded = nullptr;
  if (!object) {
    Debug::LogError(Format(kind.null, bundle, asset));
  } else if (!(loaded = As<T>(object))) {
    Debug::LogError(Format(kind.wrongType, bundle, asset, object->name()));
    // Returned right here: the entry is never marked loaded, so ReleaseAttachAsset would not give
    // it back.
    kind.release(bundle, asset);
  }
  // Zero means no load in flight, which keeps a release of the set from cancelling a load that has
  // already answered.
  entry->serialId = 0;
  if (loaded) {
    entry->asset = loaded;
    entry->loaded = true;
  }
  // Must stay last: this can settle the set and give the entry back to its pool.
  PassOn(entry->renderAsset, loaded != nullptr);
}

// Counts in two steps: assets per render asset, then render assets per set. On failure the
// counters are left alone, because the whole set is dropped.
void RenderAttachPool::PassOn(RenderAsset* ra, bool ok) {
  AttachAsset* set = ra->attachAsset;
  if (ok) {
    // While StartItem is still looping, the render asset has not been added to the set's count, so
    // it must not be subtracted either.
    if (--ra->loadingAssetCount == 0 && !set->maySyncCallback) --set->loadingRenderAssetCount;
  } else {
    set->anyAssetLoadFailure = true;
  }
  CheckComplete(set);
}

// Removes the item from the lookup and from its list, if it is in one. The total waiting count is
// not touched; callers adjust it where needed.
void RenderAttachPool::Unlink(LoadingAttachItem* item) {
  loadingAttachItemDicts[item->dictIndex].erase(item->guidIndex);
  if (item->belongList) item->belongList->Remove(item->belongListIter);
  item->belongList = nullptr;
  item->belongListIter = nullptr;
}

// Settles a set once it has failed or has nothing left to load. A set without a loading item has
// been settled or cancelled before and is left alone.
void RenderAttachPool::CheckComplete(AttachAsset* set) {
  if (set->maySyncCallback || !set->loadingAttachItem) return;
  LoadingAttachItem* item = set->loadingAttachItem;
  // One failed asset fails the set at once, without waiting for the others; the release below
  // cancels the loads still in flight.
  if (set->anyAssetLoadFailure) {
    item->attachAsset = nullptr;
    set->loadingAttachItem = nullptr;
    ReleaseAttachAsset(set);
    --totalAttachAssetCount;
    Unlink(item);
    // The callbacks are moved out and the item is gone before any of them runs, so one that
    // requests the same guid index again gets a new item.
    std::vector<CallbackItem*> callbacks = std::move(item->callbacks);
    item->callbacks.clear();
    GiveRecord(item);
    for (CallbackItem* cb : callbacks) {
      loadingTaskDict.erase(cb->serialId);
      const std::uint64_t serial = cb->serialId;
      // Taken out of the record before it is given back, which clears it; the callback then runs
      // with no pooled record in use.
      LoadRenderAttachCallback callback = std::move(cb->callback);
      std::any userData = std::move(cb->userData);
      GiveRecord(cb);
      if (callback) callback(serial, false, userData);
    }
    return;
  }
  if (set->loadingRenderAssetCount != 0) return;
  item->attachAsset = nullptr;
  set->loadingAttachItem = nullptr;
  // Cached before the callbacks run, so the set can be found by any request they trigger.
  cachedAttachAssetDicts[set->dictIndex][set->guidIndex] = set;
  Ready(item, set);
}

// Hands a finished set, new or cached, to every waiting request. For each one it applies the
// assets if asked to, records the hold and only then calls back, so the callback may already
// release its serial id.
void RenderAttachPool::Ready(LoadingAttachItem* item, AttachAsset* set) {
  Unlink(item);
  std::vector<CallbackItem*> callbacks = std::move(item->callbacks);
  item->callbacks.clear();
  const RenderAttach* ra = item->renderAttach;
  GiveRecord(item);
  std::vector<Renderer*> renderers;
  for (CallbackItem* cb : callbacks) {
    loadingTaskDict.erase(cb->serialId);
    if (cb->applyRenderAttach) {
      renderers.clear();
      for (const auto& r : cb->renderers) renderers.push_back(r.Get());
      ApplyRenderAttach(renderers, *ra, set, cb->useMaterialIndex, nullptr);
    }
    set->refSet.insert(cb->serialId);
    // Checked for each request, as the set may have been waiting for its release since earlier, or
    // since a previous callback in this loop let go of it. A held set must not stay in that list.
    if (set->iterInWaitReleaseList) {
      waitReleaseAttachAssets.Remove(set->iterInWaitReleaseList);
      set->iterInWaitReleaseList = nullptr;
      set->releaseTime = 0.0f;
    }
    refAttachAssets[cb->serialId] = set;
    const std::uint64_t serial = cb->serialId;
    LoadRenderAttachCallback callback = std::move(cb->callback);
    std::any userData = std::move(cb->userData);
    GiveRecord(cb);
    if (callback) callback(serial, true, userData);
  }
}

// ---- applying ----

void RenderAttachPool::ApplyRenderAttach(const std::vector<Renderer*>& renderers, const RenderAttach& desc,
                                         AttachAsset* set, std::uint8_t useMaterialIndex,
                                         Runtime::Transform* rootBone) {
  std::vector<Material*> shared, clones;
  // Stops at the shortest of the three lists, which are matched by index.
  const std::size_t count = std::min({renderers.size(), desc.renderItems.size(), set->renderAssetList.size()});
  for (std::size_t i = 0; i < count; ++i) {
    RenderAsset* ra = set->renderAssetList[i];
    Renderer* renderer = renderers[i];
    if (!ra || !renderer) continue;
    const RenderItem& ri = desc.renderItems[i];
    if (!ra->textureAssetList.empty()) {
      MaterialMgr::Instance().TryGetSharedAndCloneMaterials(renderer, shared, clones);
      const int kinds = std::max(1, ri.qualityMaterialKindCount);
      int firstTexture = 0;
      for (int k = 0; k < ri.slotCount(); ++k) {
        const int lastTexture = ri.materialTextureIndices[k];
        // A variant the item does not have falls back to 0. With 3 variants per slot, slot 1 and
        // index 2 give element 5, while index 3 gives element 3.
        const int variant = useMaterialIndex < kinds ? useMaterialIndex : 0;
        const std::size_t idx = static_cast<std::size_t>(k * kinds + variant);
        Material* m = idx < ri.materials.size() ? ri.materials[idx].Get() : nullptr;
        // The clone is used only if it was made from this very template material; a renderer that
        // has since been given another material in this slot keeps its clone as it is.
        Material* clone = (k < static_cast<int>(shared.size()) && shared[k] == m && k < static_cast<int>(clones.size()))
                              ? clones[k]
                              : nullptr;
        // The template material is written once per set, and again when the
        // other level of detail's set wrote it since; the renderer's clone is
        // written on every apply, as it may have been copied before the
        // textures reached the template material.
        auto writer = m ? materialWriters_.find(m) : materialWriters_.end();
        const bool writeShared = m && (!ra->materialList[idx] || writer == materialWriters_.end() || writer->second != set);
        if (m && !ra->materialList[idx]) ra->materialList[idx] = m;
        if (writeShared) materialWriters_[m] = set;
        // Each slot owns the textures after the previous slot's last one. With last indices 1, 1
        // and 4, slot 0 takes textures 0 and 1, slot 1 takes none and slot 2 takes 2 to 4.
        for (int t = firstTexture; t <= lastTexture && t < static_cast<int>(ri.texGuids.size()); ++t) {
          auto prop = textureShaderPropertyIDs.find(ri.texGuids[t].textureType);
          if (prop == textureShaderPropertyIDs.end()) {
            Debug::LogError(Format("[RenderAttachPool]ApplyRenderAttach, texture type has no property, {0}, {1}",
                                   GuidString(desc.guidIndex), ObjectName(renderer)));
            continue;
          }
          // An entry that loaded nothing yields null, which is written too, so a texture from an
          // earlier set does not remain.
          Runtime::Texture* texture =
              t < static_cast<int>(ra->textureAssetList.size()) ? ra->textureAssetList[t]->asset.Get() : nullptr;
          if (writeShared) m->SetTexture(prop->second, texture);
          if (clone) clone->SetTexture(prop->second, texture);
        }
        firstTexture = std::max(firstTexture, lastTexture + 1);
      }
    }
    if (!ra->meshAssetList.empty()) {
      Runtime::Mesh* mesh = ra->meshAssetList[0]->asset.Get();
      if (!PutMeshOnRenderer(renderer, mesh)) {
        Debug::LogError(Format("[RenderAttachPool]ApplyRenderAttach, unsupported renderer type for mesh {0}, {1}",
                               GuidString(desc.guidIndex), ObjectName(renderer)));
        continue;
      }
      if (rootBone)
        if (auto* skinned = As<Runtime::SkinnedMeshRenderer>(renderer)) skinned->SetRootBone(rootBone);
      auto* particles = As<Runtime::ParticleSystemRenderer>(renderer);
      // Only a particle system that draws meshes gets the full list, and only if there are at
      // least two; otherwise the single mesh set above is enough.
      if (particles && particles->renderMode() == Runtime::ParticleSystemRenderMode::Mesh &&
          ra->meshAssetList.size() >= 2) {
        std::vector<Runtime::Mesh*> meshes;
        for (MeshAsset* entry : ra->meshAssetList) meshes.push_back(entry->asset.Get());
        particles->SetMeshes(meshes);
      }
    }
  }
}

// Applies a set the serial id already holds to other or rebuilt renderers, without a new load. The
// guid index must be the one the serial id was loaded with, because description and set are looked
// up separately.
bool RenderAttachPool::TryApplyLoadedActorRenderAttach(const std::vector<Renderer*>& renderers,
                                                       std::int32_t guidIndex, std::uint64_t serialId,
                                                       std::uint8_t useMaterialIndex, Runtime::Transform* rootBone) {
  auto reg = renderAttachs.find(guidIndex);
  if (reg == renderAttachs.end()) {
    Debug::LogError(Format("[RenderAttachPool]TryApplyLoadedActorRenderAttach Can not find register render attach, {0}",
                           guidIndex));
    return false;
  }
  auto held = refAttachAssets.find(serialId);
  if (held == refAttachAssets.end()) {
    Debug::LogError(Format("[RenderAttachPool]TryApplyLoadedActorRenderAttach Can not find attach asset, {0}",
                           GuidString(guidIndex)));
    return false;
  }
  ApplyRenderAttach(renderers, *reg->second, held->second, useMaterialIndex, rootBone);
  return true;
}

// ---- giving back ----

void RenderAttachPool::ReleaseAttachAsset(AttachAsset* set) {
  // Returns loaded assets, cancels loads in flight and gives back all records. The cache, the
  // holds and the total count are not touched here; the caller has to take the set out of them.
  for (RenderAsset* ra : set->renderAssetList) {
    if (!ra) continue;
    for (MeshAsset* m : ra->meshAssetList) {
      if (m->loaded) MeshPools::Instance().ReleaseLoadMesh(m->assetBundleName, m->assetName);
      else if (m->serialId != 0) {
        pendingMeshes_.erase(m->serialId);
        MeshPools::Instance().CancleLoadMesh(m->serialId);
      }
      GiveRecord(m);
    }
    for (TextureAsset* t : ra->textureAssetList) {
      if (t->loaded) TexturePools::Instance().ReleaseTexture(t->assetBundleName, t->assetName);
      else if (t->serialId != 0) {
        pendingTextures_.erase(t->serialId);
        TexturePools::Instance().CancleLoadTexture(t->serialId);
      }
      GiveRecord(t);
    }
    GiveRecord(ra);
  }
  // A later set may reuse this record's address. A writer entry left behind would then make
  // ApplyRenderAttach believe that set had already written the material.
  std::erase_if(materialWriters_, [set](const auto& entry) { return entry.second == set; });
  GiveRecord(set);
}

// Ends the hold of one serial id; an unknown one is ignored. The last holder does not free the set
// but starts its cache time, and a request before it runs out takes the set up again.
void RenderAttachPool::ReleaseRenderAttach(std::uint64_t serialId) {
  auto held = refAttachAssets.find(serialId);
  if (held == refAttachAssets.end()) return;
  AttachAsset* set = held->second;
  refAttachAssets.erase(held);
  set->refSet.erase(serialId);
  if (set->refSet.empty() && !set->iterInWaitReleaseList) {
    set->releaseTime = Modules::SRPTime::GetFrameTime() + maxRenderAttachCacheTime;
    set->iterInWaitReleaseList = waitReleaseAttachAssets.AddLast(set);
  }
}

// Withdraws a request that has not been answered; its callback is never called. Once answered, the
// serial id is no longer found here and has to go through ReleaseRenderAttach.
void RenderAttachPool::CancelRenderAttach(std::uint64_t serialId) {
  auto pending = loadingTaskDict.find(serialId);
  if (pending == loadingTaskDict.end()) return;
  CallbackItem* cb = pending->second;
  loadingTaskDict.erase(pending);
  LoadingAttachItem* item = cb->loadingAttachItem;
  std::erase(item->callbacks, cb);
  GiveRecord(cb);
  // Other requests share the item, so its loading goes on for them.
  if (!item->callbacks.empty()) return;
  if (AttachAsset* set = item->attachAsset) {
    set->loadingAttachItem = nullptr;
    ReleaseAttachAsset(set);
    --totalAttachAssetCount;
  }
  // Only an item in a waiting list is still part of the waiting count; Update subtracted a started
  // one already.
  const bool waiting = item->belongList && item->belongList != &loadingAttachItems[0] &&
                       item->belongList != &loadingAttachItems[1];
  if (waiting) --totalWaitLoadingCount;
  Unlink(item);
  GiveRecord(item);
}

// Drops everything without calling any waiting callback. The flag falls first, so an answer that
// still arrives counts as stale and only returns its asset.
void RenderAttachPool::Shutdown() {
  initialized = false;
  totalWaitLoadingCount = 0;
  for (auto& dict : loadingAttachItemDicts) {
    for (auto& [guid, item] : dict) {
      if (item->attachAsset) {
        // Items are not unlinked one by one, since that would erase from the dictionary being
        // walked; the lists are emptied together further down.
        item->attachAsset->loadingAttachItem = nullptr;
        ReleaseAttachAsset(item->attachAsset);
      }
      for (CallbackItem* cb : item->callbacks) GiveRecord(cb);
      item->callbacks.clear();
      GiveRecord(item);
    }
    dict.clear();
  }
  for (auto& dict : cachedAttachAssetDicts) {
    // This also covers sets that are held or waiting for release, as both kinds stay in the cache.
    // The lists cleared below therefore own nothing.
    for (auto& [guid, set] : dict) ReleaseAttachAsset(set);
    dict.clear();
  }
  for (auto& list : waitLoadingAttachItems) list.Clear();
  for (auto& list : loadingAttachItems) list.Clear();
  loadingTaskDict.clear();
  refAttachAssets.clear();
  waitReleaseAttachAssets.Clear();
  pendingMeshes_.clear();
  pendingTextures_.clear();
  materialWriters_.clear();
  renderAttachs.clear();
  totalAttachAssetCount = 0;
}

// ---- renderer visibility ----

void RendererVisibles::SetForceRenderingOff(Renderer* renderer, bool off, RenderingReason reason) {
  // Each reason owns one bit, and the renderer is shown again only when all are clear. Hidden for
  // reasons 0 and 2, the mask is 5; lifting reason 0 leaves 4 and it stays hidden, lifting reason
  // 2 gives 0 and it is drawn.
  if (!renderer) return;
  auto [it, added] = renderDic.try_emplace(renderer->GetInstanceID(), 0);
  // Reported once when a new entry takes the table past the limit; OnGameStop arms the message
  // again.
  if (added && static_cast<int>(renderDic.size()) > kLeakWarningCount && isWarmingLog) {
    isWarmingLog = false;
    Debug::LogError(Format("[RendererVisibles] SetForceRenderingOff, 数量超过预期值10000，可能已经泄漏！{0}",
                           renderDic.size()));
  }
  const std::int32_t bit = std::int32_t{1} << static_cast<int>(reason);
  it->second = off ? (it->second | bit) : (it->second & ~bit);
  renderer->SetForceRenderingOff(it->second != 0);
}

// Forgets the reasons but does not change the renderer, which keeps its last forced state.
void RendererVisibles::UnRegister(Renderer* renderer) {
  if (renderer) renderDic.erase(renderer->GetInstanceID());
}

void RendererVisibles::OnGameStop() {
  renderDic.clear();
  isWarmingLog = true;
}

// Gives 0 both for a renderer never registered and for one with no reason left.
std::int32_t RendererVisibles::MaskOf(const Renderer* renderer) {
  if (!renderer) return 0;
  auto it = renderDic.find(renderer->GetInstanceID());
  return it == renderDic.end() ? 0 : it->second;
}

}  // namespace SrpEngine::WebGL
