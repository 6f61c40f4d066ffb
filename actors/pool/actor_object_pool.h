// The actor factory. A caller hands it a serial id of its own, an actor
// template and, for assembled actors, body, head and hair part data; the
// pool queues the request by priority, runs at most two at a time (at most
// one at or below `lowPriority`), loads the template and the parts, makes or
// reuses an instance, gives its renderers the materials of the actor's kind
// and, for actors drawn at once, loads their stripped render data before it
// answers. It also changes the parts of live actors, loads the render data
// of hidden actors when they are shown, and caches released instances and
// unused templates for a while. Main thread only.
//
// Every answer of an asset pool is trusted only when its serial id is the
// one the pool is waiting for under the exact record it carries.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "actors/pool/actor_asset_sources.h"
#include "assets/actor_part_data_asset.h"
#include "assets/attach/game_object_attach.h"
#include "assets/load_types.h"
#include "assets/pools/pool_records.h"
#include "core/cached_linked_list.h"
#include "core/object_pools.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

class ActorRender;

namespace SrpEngine::WebGL {

using LoadActorObjectCallback = ::WebGL::IActorObjectPool::LoadActorObjectCallback;

class ActorObjectPool final : public ::WebGL::IActorObjectPool {
 public:
  // Maps that keep their nodes, so that steady churn allocates nothing.
  template <class T>
  using SerialMap = NodeReusingMap<std::unordered_map<std::uint64_t, T>>;
  // A set of serial ids (the value is unused).
  using SerialSet = SerialMap<bool>;

  struct LoadActorObjectItem;
  struct ActorObjectItem;
  struct PrefabItemContainer;
  struct GoItemList;

  struct PartDataAssetItem final : IPoolItem {
    std::uint64_t serialId = 0;
    std::string assetBundleName, assetName;
    Runtime::Ref<ActorPartDataAsset> asset;
    bool loaded = false;
    LoadActorObjectItem* loadActorObjectItem = nullptr;
    void Clear() override;
  };
  struct PrefabItem final : IPoolItem {
    std::uint64_t serialId = 0;
    std::string assetBundleName, assetName;
    Runtime::Ref<Runtime::GameObject> prefab;
    Runtime::Ref<ActorRender> actorRender;
    bool loaded = false;
    PrefabItemContainer* container = nullptr;
    SerialSet refSet;
    CachedLinkedList<PrefabItem*>::Node* iterInWaitReleaseList = nullptr;
    float releaseTime = 0.0f;
    void Clear() override;
  };
  struct PrefabItemContainer final : IPoolItem {
    std::unordered_map<std::string, PrefabItem*> dic;
    void Clear() override { dic.clear(); }
  };
  struct GoItem final : IPoolItem {
    std::uint64_t serialId = 0;
    Runtime::Ref<Runtime::GameObject> gameObject;
    PrefabItem* prefabItem = nullptr;
    Runtime::Ref<ActorRender> actorRender;
    GoItemList* goItemList = nullptr;
    CachedLinkedList<GoItem*>::Node* iterInGoItemList = nullptr;
    CachedLinkedList<GoItem*>::Node* iterInWaitReleaseList = nullptr;
    float releaseTime = 0.0f;
    bool usePool = false;
    void Clear() override;
  };
  struct GoItemList final : IPoolItem {
    CachedLinkedList<GoItem*> list;
    void Clear() override { list.Clear(); }
  };
  using RequestList = CachedLinkedList<LoadActorObjectItem*>;
  struct LoadActorObjectItem final : IPoolItem {
    std::uint64_t serialId = 0;
    PrefabItem* prefabItem = nullptr;
    bool isRefPrefabItem = false;
    std::array<PartDataAssetItem*, 3> partDataAssetItems{};
    bool usePool = false, isMainRole = false, isUI = false, isChangePart = false;
    Runtime::Ref<Runtime::Transform> parent;
    LoadPriority priority = LoadPriority::Normal;
    LoadActorObjectCallback callback;
    std::any userData;
    RequestList* belongList = nullptr;
    RequestList::Node* belongListIter = nullptr;
    bool inWaitList = false;
    int loadingDepCount = 0;
    bool anyDepLoadFailure = false;
    bool maySyncCallback = false;
    void Clear() override;
  };
  struct AttachItem final : IPoolItem {
    // -1 is none: guid indices are string-pool ids, and 0 is one of them.
    std::int32_t guidIndex = -1;
    std::uint64_t serialId = 0;
    bool loaded = false;
    ActorObjectItem* actorObjectItem = nullptr;
    std::int32_t attachedGuidIndex = -1;
    std::uint64_t attachedSerialId = 0;
    void Clear() override;
  };
  struct ActorObjectItem final : IPoolItem {
    std::uint64_t serialId = 0;
    GoItem* goItem = nullptr;
    std::array<PartDataAssetItem*, 3> partDataAssetItems{};
    std::array<AttachItem*, 4> attachItems{};
    LoadPriority priority = LoadPriority::Normal;
    LoadActorObjectCallback callback;
    std::any userData;
    int loadingAttachCount = 0;
    bool anyAttachLoadFailure = false;
    bool maySyncCallback = false;
    bool doneLoadOnce = false;
    void Clear() override;
  };

  static ActorObjectPool& Instance();

  void Initialize(Runtime::Transform* poolRoot);
  void Update();
  void Shutdown();

  void LoadCommonActorObject(std::uint64_t serialId, const std::string& assetBundleName,
                             const std::string& assetName, bool usePool, bool isMainRole, bool isUI,
                             Runtime::Transform* parent, LoadPriority priority, LoadActorObjectCallback callback,
                             std::any userData) override;
  void LoadPartsActorObject(std::uint64_t serialId, const std::string& mainAssetBundleName,
                            const std::string& mainAssetName, const std::string& bodyAssetBundleName,
                            const std::string& bodyAssetName, const std::string& headAssetBundleName,
                            const std::string& headAssetName, const std::string& hairAssetBundleName,
                            const std::string& hairAssetName, bool usePool, bool isMainRole, bool isUI,
                            Runtime::Transform* parent, LoadPriority priority, LoadActorObjectCallback callback,
                            std::any userData);
  void ChangeActorObjectParts(std::uint64_t serialId, const std::string& bodyAssetBundleName,
                              const std::string& bodyAssetName, const std::string& headAssetBundleName,
                              const std::string& headAssetName, const std::string& hairAssetBundleName,
                              const std::string& hairAssetName, LoadActorObjectCallback callback,
                              std::any userData);
  void CancelChangeActorParts(std::uint64_t serialId);
  void CancelActorObject(std::uint64_t serialId) override;
  void ReleaseActorObject(std::uint64_t serialId) override;
  void LoadRenderAttach(std::uint64_t serialId);
  ::WebGL::IActorHub* FindActorHub(Runtime::GameObject* go) override;

  int GetWaitingLoadCount() const { return totalWaitLoadingCount; }
  int GetActorObjectCount() const { return totalActorObjectCount; }
  int GetGoItemCount() const { return totalGoCount; }
  int GetPrefabItemCount() const { return totalPrefabCount; }

  void SetMaxTotalLoadingCount(int count) { maxTotalLoadingCount = count; }
  void SetMaxLowPriorityLoadingCount(int count) { maxLowPriorityLoadingCount = count; }
  void SetLowLoadPriority(LoadPriority priority);
  void SetMaxPrefabCacheTime(float time) { maxPrefabCacheTime = time; }
  void SetMaxGoCacheCount(int count) { maxGoCacheCount = count; }
  void SetMaxDestroyGoCountPerFrame(int count) { maxDestroyGoCountPerFrame = count; }
  void SetMaxGoCacheTime(float time) { maxGoCacheTime = time; }

  // For tests and benchmarks: where loads go, and the frame clock.
  void SetSources(IActorTemplateSource* templates, IActorPartDataSource* parts, IActorRenderAttachSource* attaches);
  // Null restores the engine's frame time.
  void SetFrameTime(float (*frameTime)());

  // What the pool holds, for checks: pending template, part and render
  // data loads, and the records currently in the instance cache.
  int PendingLoadCount() const {
    return static_cast<int>(pendingPrefabs_.size() + pendingParts_.size() + pendingAttaches_.size());
  }
  int CachedGoCount() const { return waitReleaseGoItemList.Count(); }
  int LoadingCount() const { return loadingItems[0].Count() + loadingItems[1].Count(); }
  bool HasPending(std::uint64_t serialId) const { return loadItemDict.contains(serialId); }
  const ActorObjectItem* FindActor(std::uint64_t serialId) const {
    auto it = actorObjectItems.find(serialId);
    return it == actorObjectItems.end() ? nullptr : it->second;
  }
  const PrefabItem* FindPrefab(const std::string& bundleName, const std::string& assetName) const;
  int WaitReleasePrefabCount() const { return waitReleasePrefabItemList.Count(); }
  // Checks that the counters equal what they count and that every template's
  // refSet holds exactly its pending requests and instances; "" when so,
  // else what is wrong.
  std::string CheckConsistency() const;
  // Counts for the client's summary, this process.
  long long loadedCount() const { return loadedCount_; }
  long long reusedCount() const { return reusedCount_; }
  long long failedCount() const { return failedCount_; }

  LoadPriority lowPriority = LoadPriority::High;
  int maxTotalLoadingCount = 2;
  int maxLowPriorityLoadingCount = 1;
  float maxPrefabCacheTime = 60.0f;
  int maxGoCacheCount = 10;
  int maxDestroyGoCountPerFrame = 1;
  int maxReleasePrefabCountPerFram = 1;
  float maxGoCacheTime = 30.0f;

  bool initialized = false;
  int totalWaitLoadingCount = 0;
  int totalGoCount = 0;
  int totalPrefabCount = 0;
  int totalActorObjectCount = 0;

 private:
  ActorObjectPool() = default;
  static constexpr int kPriorityCount = 16;
  static constexpr int kSpareRecords = 128;

  float Now() const { return frameTime_(); }
  bool InternalLoad(std::uint64_t serialId, const std::string& bundle, const std::string& asset,
                    const std::string* partNames, bool usePool, bool isMainRole, bool isUI,
                    Runtime::Transform* parent, LoadPriority priority, bool isChangePart,
                    LoadActorObjectCallback& callback, std::any& userData);
  void Dispatch();
  void StartItem(LoadActorObjectItem* item, bool low);
  void OnPrefabAnswer(std::uint64_t serialId, const std::string& bundle, const std::string& asset,
                      Runtime::Object* object, const std::any& userData);
  void OnPartDataAnswer(std::uint64_t serialId, const std::string& bundle, const std::string& asset,
                        Runtime::Object* object, const std::any& userData);
  void OnRenderAttachAnswer(std::uint64_t serialId, bool ok, const std::any& userData);
  void CheckComplete(LoadActorObjectItem* item);
  void Assemble(LoadActorObjectItem* item);
  void ApplyChange(LoadActorObjectItem* item);
  void UnlinkRequest(LoadActorObjectItem* item);
  void ReleaseRequest(LoadActorObjectItem* item);
  void ReleasePart(PartDataAssetItem* part);
  void UsePrefab(LoadActorObjectItem* item, PrefabItem* shared);
  void ChooseMaterials(const std::vector<Runtime::Renderer*>* renderers,
                       const std::vector<RenderItem>& renderItems, int materialIndex);
  void LoadActorRenderAttach(ActorObjectItem* actor);
  void CompleteAttach(ActorObjectItem* actor);
  void RevertAttach(AttachItem* item);
  void ReleaseActor(ActorObjectItem* actor);
  void DestroyGoOrBackToCache(GoItem* go);
  void ReleaseGoItem(GoItem* go);
  GoItem* TakeCachedGo(PrefabItem* prefab);
  void QueuePrefabRelease(PrefabItem* prefab);
  void DequeuePrefab(PrefabItem* prefab);
  void ReleasePrefabItem(PrefabItem* prefab);
  void DestroyPrefab(PrefabItem* prefab);

  std::array<RequestList, kPriorityCount> waitLoadItems;
  std::array<RequestList, 2> loadingItems;
  SerialMap<LoadActorObjectItem*> loadItemDict;
  SerialMap<ActorObjectItem*> actorObjectItems;
  std::unordered_map<std::string, PrefabItemContainer*> prefabItems;
  CachedLinkedList<PrefabItem*> waitReleasePrefabItemList;
  NodeReusingMap<std::unordered_map<PrefabItem*, GoItemList*>> cachedGoItems;
  CachedLinkedList<GoItem*> waitReleaseGoItemList;
  Runtime::Ref<Runtime::Transform> actorObjectPoolRoot;

  // The loads in flight, by their serial ids, with the record each belongs to.
  SerialMap<LoadActorObjectItem*> pendingPrefabs_;
  SerialMap<PartDataAssetItem*> pendingParts_;
  SerialMap<AttachItem*> pendingAttaches_;

  LoadAssetCallback loadPrefabCallback;
  LoadAssetCallback loadActorPartDataAssetCallback;
  LoadRenderAttachCallback loadRenderAttachCallback;
  IActorTemplateSource* templates_ = nullptr;
  IActorPartDataSource* parts_ = nullptr;
  IActorRenderAttachSource* attaches_ = nullptr;
  float (*frameTime_)() = nullptr;
  std::vector<Runtime::Material*> materialScratch_;
  long long loadedCount_ = 0, reusedCount_ = 0, failedCount_ = 0;
};

}  // namespace SrpEngine::WebGL
