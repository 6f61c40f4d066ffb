// The instance factory: scene objects made from templates under a 64-bit
// serial id. A request loads its template through PrefabPools, waits in the
// wait list of its priority and is instantiated under a per-priority
// creation budget (Sync and WxSync are never budgeted; priorities 12 and up
// are tried inside the request). On release an instance is destroyed or, with
// the pool flag, kept in a per-asset cache of at most 64 under the inactive
// root "WebGLGoPool", from which later requests are served oldest first.
// Cached instances age by a life level and a sweep destroys them past their
// life time under the memory budget.
//
// Every creation request that is taken is answered once, through its
// callback, with the instance or null; a refused request is answered with
// null at once (after its error line), so no caller waits for ever. Serial ids
// must be unique among pending creations and live instances: a duplicate is
// refused with an error line and answered with null, and the step goes on.
//
// Main thread only. Callbacks run inside Create (priorities 12 and up, and
// refusals), inside the template pool's step, or inside Update; they may
// call back into GameObjects.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "assets/load_types.h"
#include "assets/pools/string_keys.h"
#include "assets/webgl_memory.h"
#include "core/cached_linked_list.h"
#include "core/object_pools.h"
#include "runtime/scene/game_object.h"

namespace SrpEngine::WebGL {

// (serial id, the instance or null, the caller's user data).
using LoadGameObjectCallback =
    std::function<void(std::uint64_t serialId, Runtime::GameObject* go, const std::any& userData)>;

class GameObjects {
 public:
  struct CacheParam;
  struct CachedGoItem;
  struct CachedGoList;
  struct CachedGoListContainer;

  struct CreatingGoItem final : IPoolItem {
    std::uint64_t serialId = 0;
    std::string bundleName;
    std::string assetName;
    bool useGoPool = false;
    Runtime::Ref<Runtime::Transform> parent;
    LoadPriority loadPriority = LoadPriority::Normal;
    LoadGameObjectCallback callback;
    std::any userData;
    std::uint64_t prefabSerialId = 0;
    Runtime::Ref<Runtime::GameObject> prefab;
    bool prefabLoaded = false;
    CacheParam* cacheParam = nullptr;
    CachedLinkedList<CreatingGoItem*>::Node* waitInitIter = nullptr;
    void Clear() override;
  };

  struct CacheParam final : IPoolItem {
    std::string bundleName;
    std::string assetName;
    std::uint64_t prefabSerialId = 0;  // non-zero: holds one template reference
    Runtime::Ref<Runtime::GameObject> prefab;
    Runtime::Ref<Runtime::GameObject> go;
    float intoPoolTime = 0.0f;
    float lastAddExpTime = 0.0f;
    std::int16_t lifeLevel = 0;
    std::int16_t lifeExp = 0;
    WebGLMemory::GoDestroyPolicy destroyPolicy = WebGLMemory::GoDestroyPolicy::Normal;
    void Clear() override;
  };

  struct RefGoItem final : IPoolItem {
    std::uint64_t serialId = 0;
    CacheParam* cacheParam = nullptr;
    bool useGoPool = false;
    CachedLinkedList<RefGoItem*>::Node* iterInRefGoItemList = nullptr;
    bool delayed = false;  // waits in delayReleaseRefGoItems
    const Runtime::Object* goKey = nullptr;  // its key in goToRefMap, kept past the instance's death
    void Clear() override;
  };

  struct CachedGoItem final : IPoolItem {
    CacheParam* cacheParam = nullptr;
    CachedGoList* cachedList = nullptr;
    CachedLinkedList<CachedGoItem*>::Node* iterInCachedList = nullptr;
    CachedLinkedList<CachedGoItem*>::Node* waitDestroyIter = nullptr;
    void Clear() override;
  };

  struct CachedGoList final : IPoolItem {
    std::string assetName;
    CachedLinkedList<CachedGoItem*> list;  // oldest first
    CachedGoListContainer* container = nullptr;
    void Clear() override;
  };

  struct CachedGoListContainer final : IPoolItem {
    std::string bundleName;
    StringMap<CachedGoList*> dic;
    void Clear() override;
  };

  // Settings and counters.
  static inline std::int16_t addExpOnUes = 10;
  static inline std::int16_t addExpLimitTime = 3;
  static inline std::array<std::int16_t, 4> lifeLevelUpExps{50, 100, 200, 350};
  static inline std::array<std::int16_t, 4> lifeTimes{30, 60, 120, 180};
  static inline std::int32_t maxCountInPool = 64;
  static inline std::int32_t maxTotalCreateCount = 2;
  static inline std::int32_t curTotalCreateCount = 0;
  static inline std::array<std::int32_t, kMaxPriorityCount> curCreateCountInFrames{};
  static inline std::array<std::int32_t, kMaxPriorityCount> maxCreateCountInFrames{};
  // Off while a loading-scene view is open.
  static inline bool isUseBudgetLimit = true;
  static inline std::int32_t goCount = 0;
  static inline std::int32_t goCountInPool = 0;
  static inline std::int32_t goMemPolicyCountInPool = 0;
  static inline std::int32_t waitLoadCount = 0;
  static inline std::int32_t waitCreatCount = 0;

  static void Initialize();
  static bool IsInitialized() { return isInitialized_; }
  static void Update();
  static void OnGameStop();

  // Draws a fresh serial id, makes the request under it and returns it.
  static std::uint64_t Create(std::string_view bundleName, std::string_view assetName, bool useGoPool,
                              LoadGameObjectCallback callback, LoadPriority loadPriority,
                              Runtime::Transform* parent = nullptr);
  static std::uint64_t CreateInId(int bundleNameId, int assetNameId, bool useGoPool,
                                  LoadGameObjectCallback callback, LoadPriority loadPriority,
                                  Runtime::Transform* parent = nullptr);
  // The request under the caller's serial id.
  static void Create(std::uint64_t serialId, std::string_view bundleName, std::string_view assetName,
                     bool useGoPool, Runtime::Transform* parent, LoadPriority loadPriority,
                     LoadGameObjectCallback callback, std::any userData = {});
  static void CreateAndAttach(std::uint64_t serialId, std::string_view bundleName, std::string_view assetName,
                              bool useGoPool, Runtime::Transform* parent, LoadPriority loadPriority,
                              LoadGameObjectCallback callback) {
    Create(serialId, bundleName, assetName, useGoPool, parent, loadPriority, std::move(callback));
  }
  static void CreateInId(std::uint64_t serialId, int bundleNameId, int assetNameId, bool useGoPool,
                         Runtime::Transform* parent, LoadPriority loadPriority, LoadGameObjectCallback callback);
  // A cached instance, else a fresh one of a template already loaded; never
  // starts a load. Released with ReleaseInObj.
  static Runtime::GameObject* TryGetOrCreate(std::string_view bundleName, std::string_view assetName,
                                             bool useGoPool, Runtime::Transform* parent = nullptr);
  static Runtime::GameObject* TryGetOrCreateInId(int bundleNameId, int assetNameId, bool useGoPool,
                                                 Runtime::Transform* parent = nullptr);
  // Now, or at the next step with delayDestroy. A release of a record already
  // deferred is ignored with an error line.
  static void Release(std::uint64_t serialId, bool delayDestroy = false);
  static bool ReleaseInObj(Runtime::Object* obj);
  static void CancelCreateGo(std::uint64_t serialId);
  static std::int32_t GetWaitLoadCount() { return waitLoadCount; }
  static void DebugLog(std::string_view info);

  // For the overlay and tests.
  static Runtime::GameObject* goPoolRoot();
  static int PendingCount();
  static int LiveCount();
  static int CachedCount(std::string_view bundleName, std::string_view assetName);
  static bool IsPending(std::uint64_t serialId);
  static bool IsLive(std::uint64_t serialId);
  // Walks every map and list: "" when they agree, else what is wrong.
  static std::string Validate();

 private:
  static bool CanInitGo(int priority);
  static void InternalCreate(std::uint64_t serialId, std::string_view bundleName, std::string_view assetName,
                             bool useGoPool, Runtime::Transform* parent, LoadPriority loadPriority,
                             LoadGameObjectCallback callback, std::any userData);
  static void OnLoadPrefabCallback(std::uint64_t loadingSerialId, const std::string& bundleName,
                                   const std::string& assetName, Runtime::Object* asset, const std::any& userData);
  static void AddToWaitList(CreatingGoItem* item);
  static void RemoveFromWaitList(CreatingGoItem* item);
  static void InitGo(CreatingGoItem* item);
  static Runtime::GameObject* CreateRefGo(std::uint64_t serialId, CacheParam* cacheParam, bool useGoPool,
                                          std::string_view bundleName, std::string_view assetName,
                                          const Runtime::Ref<Runtime::GameObject>& prefab,
                                          std::uint64_t prefabSerialId, Runtime::Transform* parent,
                                          LoadPriority loadPriority);
  static void ReleaseRefGoItem(RefGoItem* item);
  static void UnlinkRefGoItem(RefGoItem* item);
  static void ForgetObjectKey(RefGoItem* item);
  static void KeepOrDestroy(CacheParam* cacheParam, bool useGoPool);
  static void ReleaseCacheParam(CacheParam* cacheParam);
  static CacheParam* TryPopCachedGoItemParam(std::string_view bundleName, std::string_view assetName);
  static void RemoveCachedGoItem(CachedGoItem* item);
  static void TryUpLifeLvel(CacheParam& cacheParam);
  static void UpdateAttachLoadPriority(Runtime::GameObject* go, LoadPriority loadPriority);
  static void CheckRefGoItems();
  static void SweepCache();
  static void CreationPass();
  static void ApplyLifeTimes();

  // Held for the whole process, so that records still kept at exit stay reachable.
  struct State;
  static State& S();
  static inline bool isInitialized_ = false;
};

}  // namespace SrpEngine::WebGL
