// The generic, reference-counted pool of assets of one type loaded from
// bundles. Every typed pool owns one and configures it with a Setting.
//
// Requests for one (bundle, asset) share one asset record, and all assets of
// one bundle share one bundle record. Bundle records wait in 16 priority
// lists for their dependencies and then their bundle (bundle cache, else the
// download scheduler); asset records wait in 16 lists until their bundle is
// held, then load synchronously under per-priority, per-pool and all-pools
// budgets. Each answer carries one reference. Unreferenced assets age by a
// life level and are unloaded by a sweep of bounded work; a bundle whose
// counted assets are all loaded is dropped with the unload that keeps them.
//
// Main thread only. Callbacks run inside Update, or inside LoadAsset for an
// asset that is loaded or failed already and for priorities RenderSync (12)
// and above; they may call into the pool (load, cancel, release) or Destroy
// it (the pass then stops), but must not delete it. The names a callback is
// handed are copies that stay valid for the whole call. Every request is
// answered exactly once (null on failure) unless it is cancelled first. The
// pool keeps one engine hold (Runtime::Resources::Hold) on each asset it has
// loaded, and one bundle-cache reference per bundle record or dependency
// record it holds.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "assets/download/webgl_bundle_cache.h"
#include "assets/pools/intrusive_record_list.h"
#include "assets/load_types.h"
#include "assets/pools/record_name_index.h"
#include "assets/pools/record_slab.h"
#include "assets/pools/string_keys.h"
#include "assets/download/webgl_load_utility.h"
#include "assets/webgl_memory.h"
#include "core/cached_linked_list.h"
#include "core/object_pools.h"
#include "runtime/scene/object.h"

namespace Runtime {
class AssetBundle;
}

namespace SrpEngine::WebGL {

class WebGLAssetPools {
 public:
  enum class LoadState : std::int32_t {
    None = 0,
    WaitLoad = 1,
    Loading = 2,
    LoadFail = 3,
    LoadSucc = 4,
    LoadSuccButUnloadFlase = 5,  // bundle dropped, its loaded assets live on
    LoadBeCancel = 6,
  };

  // A typed pool's hook around loads and unloads. Not owned by the pool.
  class IAssetPool {
   public:
    virtual ~IAssetPool() = default;
    // Once per successful load, before the requests are answered.
    virtual void OnLoadAsset(const std::string& bundleName, const std::string& assetName,
                             Runtime::AssetBundle* assetBundle, Runtime::Object* asset) = 0;
    // Once, just before the pool unloads the asset.
    virtual void OnUnloadAsset(const std::string& bundleName, const std::string& assetName,
                               Runtime::Object* asset) = 0;
  };

  struct Setting {
    // Takes lifeTimes from the memory class of this moment.
    Setting();

    bool isLog = false;
    // Per priority: most bundle downloads of this pool in flight.
    std::array<std::int32_t, kMaxPriorityCount> maxDownloadCountInFrames{1, 1, 1, 1, 1, 2, 2, 3,
                                                                         3, 4, 4, 5, 6, 6, 8, 8};
    // Per priority: most asset loads of this pool per step.
    std::array<std::int32_t, kMaxPriorityCount> maxLoadCountInFrames{1, 1, 1, 1, 1, 2, 2, 3,
                                                                     3, 4, 4, 5, 6, 6, 8, 8};
    // Most loads of this pool per step at priorities 0..13.
    std::int32_t maxTotalLoadCountInFrame = 6;
    std::int32_t maxDownloadRetryCount = 5;
    bool isOnlyUseInAbMode = false;  // carried for the typed pools
    bool isGameObject = false;       // carried for the typed pools
    std::int16_t addExpOnUes = 10;
    std::int16_t addExpLimitTime = 3;
    std::array<std::int16_t, 4> lifeLevelUpExps{50, 100, 200, 350};
    // Seconds an unreferenced asset of life level 0..3 is kept.
    std::array<std::int16_t, 4> lifeTimes{30, 60, 120, 180};
    std::int32_t autoUnloadFalseInOverTime = 60;
    LoadRequester loadRequester = LoadRequester::Unknown;
    IAssetPool* assetPool = nullptr;  // not owned
  };

  // Where bundle records get their bundles. The pool uses the download
  // scheduler unless SetBundleSource installed another one (tests, tools).
  class IBundleSource {
   public:
    virtual ~IBundleSource() = default;
    virtual void DownloadAssetBundle(std::string_view bundleName, WebGLLoadUtility::Complete complete,
                                     LoadPriority loadPriority, LoadRequester loadRequester) = 0;
    virtual void CancleDownload(std::string_view bundleName, LoadRequester loadRequester) = 0;
    virtual void TryChangeDownloadPriority(std::string_view bundleName, LoadPriority newLoadPriority) = 0;
  };

  struct AssetItem;
  struct AssetBundleItem;

  // One dependency bundle of a bundle record. While Loading, its completion
  // keeps it alive even when its owner has let it go (then `owner` is null).
  struct DepAbItem final : IPoolItem {
    std::string bundleName;
    Runtime::Ref<Runtime::AssetBundle> assetBundle;  // LoadSucc: one bundle-cache reference
    LoadState loadState = LoadState::None;
    AssetBundleItem* owner = nullptr;
    CachedLinkedList<DepAbItem*>::Node* allIter = nullptr;
    void Clear() override;
  };

  // One pending request.
  struct AssetCallbackInfo final : IPoolItem {
    std::uint64_t serialId = 0;
    LoadAssetCallback callback;
    std::any userData;
    const Runtime::Type* requestType = nullptr;  // null: any object of the pool's type
    void Clear() override;
  };

  using AssetList = CachedLinkedList<AssetItem*>;
  using BundleList = CachedLinkedList<AssetBundleItem*>;

  // The fields the sweeps read come first, so that a look touches as few
  // cache lines as possible.
  struct AssetBundleItem final : IPoolItem {
    LoadState loadState = LoadState::None;
    std::int32_t abAssetCount = 0;
    std::int32_t loadedAssetCount = 0;
    float lastLoadAssetEndTime = 0.0f;
    RecordLink<AssetBundleItem> waitUnloadLink;  // membership of the bundle sweep
    std::int32_t assetRecordCount = 0;           // assets.size(), beside the sweep's other fields
    // Where the bundle cache keeps this bundle, so that the sweep's repeated
    // unload asks cost no name lookup.
    WebGLBundleCache::EntryRef cacheEntry;
    StringMap<AssetItem*> assets;
    std::vector<DepAbItem*> depAbItems;  // manifest order
    std::string bundleName;
    Runtime::Ref<Runtime::AssetBundle> assetBundle;  // while LoadSucc
    std::int32_t downloadRetryCount = 0;
    float downloadNextRetryTime = 0.0f;
    LoadPriority loadPriority = LoadPriority::Steal;
    BundleList::Node* waitDownloadIter = nullptr;
    BundleList::Node* downloadFailIter = nullptr;  // membership of the retry list
    bool inAbDic = false;
    // Own download completions still to come; the record outlives them.
    std::int32_t pendingDownloads = 0;
    BundleList::Node* allIter = nullptr;
    void Clear() override;
    static void* operator new(std::size_t size) { return RecordSlab<AssetBundleItem>::Allocate(size); }
    static void operator delete(void* p) { RecordSlab<AssetBundleItem>::Free(p); }
  };

  struct AssetItem final : IPoolItem {
    LoadState loadState = LoadState::None;
    std::int32_t refCount = 0;
    float lastReleaseTime = 0.0f;
    std::int16_t lifeLevel = 0;
    std::int16_t lifeExp = 0;
    WebGLMemory::AssetUnloadPolicy unloadPolicy = WebGLMemory::AssetUnloadPolicy::Normal;
    LoadPriority loadPriority = LoadPriority::Steal;
    RecordLink<AssetItem> waitUnloadLink;  // membership of the asset sweep
    AssetBundleItem* ownABItem = nullptr;  // null once the record left its bundle
    Runtime::Ref<Runtime::Object> asset;
    std::string bundleName;
    std::string assetName;
    float lastAddExpTime = 0.0f;
    std::int32_t mem = 0;
    AssetList::Node* waitLoadIter = nullptr;
    AssetList::Node* waitCallbackIter = nullptr;
    CachedLinkedList<AssetCallbackInfo*> callbackList;  // arrival order
    bool inAssets = false;                              // listed in its bundle record's assets
    bool held = false;                                  // the pool's engine hold is on the asset
    // Failed with its bundle: dropped once its requests are answered.
    bool dropAfterAnswer = false;
    // Loaded sprites count as users of their texture (see the sprite unload).
    Runtime::InstanceId spriteTextureId = 0;
    AssetList::Node* allIter = nullptr;
    void Clear() override;
    static void* operator new(std::size_t size) { return RecordSlab<AssetItem>::Allocate(size); }
    static void operator delete(void* p) { RecordSlab<AssetItem>::Free(p); }
  };

  WebGLAssetPools();
  ~WebGLAssetPools();
  WebGLAssetPools(const WebGLAssetPools&) = delete;
  WebGLAssetPools& operator=(const WebGLAssetPools&) = delete;

  // Keeps the type (the is-a filter of every load) and the setting, resets
  // the per-pool counters and starts the pool. A pool that still holds
  // records is destroyed first.
  void Initialize(const Runtime::Type& assetType, Setting setting);
  bool IsInitialized() const { return isInitialized; }

  // One request. A pending serial id is refused with an error line and no
  // answer. Answered at once when the asset is loaded or failed, or when its
  // bundle failed for good; at priority 12 and above the pool works the
  // request inside the call. `requestType`, when given, must also match the
  // delivered object, else the request is answered with null.
  void LoadAsset(std::uint64_t applyedSerialId, std::string_view bundleName, std::string_view assetName,
                 LoadPriority loadPriority, bool isRetryDownloadAgain, LoadAssetCallback callback,
                 std::any userData = {}, const Runtime::Type* requestType = nullptr);
  // Withdraws one pending request: its callback is never called. A record
  // left without requests while waiting is dropped, and with it its bundle
  // download when nothing else in this pool needs it.
  void CancleLoadAsset(std::uint64_t serialId);
  // Drops one reference; refused below 0 with a BigBug line.
  void ReleaseAsset(std::string_view bundleName, std::string_view assetName);
  // The loaded asset with one reference taken, or null.
  Runtime::Object* TryGetAsset(std::string_view bundleName, std::string_view assetName,
                               const Runtime::Type* requestType = nullptr);
  bool IsExistsAsset(std::string_view bundleName, std::string_view assetName) const;
  // Raises a waiting request's bundle and asset records; never lowers.
  void TryChangeLoadPriority(std::string_view bundleName, std::string_view assetName,
                             LoadPriority newLoadPriority);
  // One step: asset sweep, bundle sweep, downloads, loads, answers, retries.
  void Update();
  // Uninitialised; forgets every record and pending request without
  // unloading anything or answering (gives up the engine holds; bundle-cache
  // references are left to the bundle cache's own stop). Late download
  // completions give their bundles back.
  void Destroy();

  // Shared by all pools.
  static void ClearInEveryFrame() { curTotalPoolsLoadCountInFrame = 0; }
  static void DestroyGlobalPoolData();
  // Null: the download scheduler. Not owned.
  static void SetBundleSource(IBundleSource* source);

  // For typed pools, the overlay and tests.
  const Runtime::Type* assetType() const { return assetType_; }
  const Setting& setting() const { return setting_; }
  const AssetBundleItem* FindBundleItem(std::string_view bundleName) const;
  const AssetItem* FindAssetItem(std::string_view bundleName, std::string_view assetName) const;
  int PendingRequestCount() const { return static_cast<int>(loadingAssetItemTasks.size()); }
  bool IsPending(std::uint64_t serialId) const { return loadingAssetItemTasks.contains(serialId); }
  // Bundle-cache references this pool holds on a bundle (own and dependency records).
  int HeldBundleReferences(std::string_view bundleName) const;
  // Walks every list and map: "" when each record sits in the lists its state
  // allows, at most once each, and the counts agree; else what is wrong.
  std::string Validate() const;
  int BundleRecordCount() const { return static_cast<int>(abDic.size()); }
  int SweptAssetCount() const { return waitUnloadAssetList.Count(); }

  // Assets loaded now and their summed estimate; loads since start.
  std::int32_t assetCount = 0;
  std::int64_t assetSize = 0;
  std::int32_t totalLoadAssetTimes = 0;
  std::int64_t totalLoadAssetSize = 0;
  std::int32_t totalWaitDownloadCount = 0;
  std::int32_t totalWaitLoadCount = 0;
  std::array<std::int32_t, kMaxPriorityCount> curDownloadCountInFrames{};
  std::array<std::int32_t, kMaxPriorityCount> curLoadCountInFrames{};
  std::int32_t curTotalLoadCount = 0;
  bool isInitialized = false;

  static inline std::int32_t totalPoolWaitDownloadCount = 0;
  static inline std::int32_t totalPoolWaitLoadCount = 0;
  static inline std::int32_t maxTotalPoolsLoadCountInFrame = 8;
  static inline std::int32_t curTotalPoolsLoadCountInFrame = 0;
  // Load attempts of assets whose unload policy is not Normal, less their unloads.
  static inline std::int32_t totalAssetMemPolicyCount = 0;
  // False while a loading screen is open: every download and load budget is off.
  static inline bool isUseBudgetLimit = true;
  static inline std::int32_t totalPoolLoadAssetTimes = 0;
  static inline std::int64_t totalPoolLoadAssetSize = 0;

 private:
  // A list whose removals keep its one walk cursor valid.
  template <class T>
  struct RecordList {
    using Node = typename CachedLinkedList<T*>::Node;
    CachedLinkedList<T*> list;
    Node* cursor = nullptr;
    bool Link(Node*& node, T* record);
    void Unlink(Node*& node);
  };
  enum class DepResult { AllLoaded, Waiting, Failed };

  AssetBundleItem* FindBundle(std::string_view bundleName) const;
  AssetItem* FindAsset(const AssetBundleItem& bundle, std::string_view assetName) const;
  AssetBundleItem* NewBundleItem(std::string_view bundleName, LoadPriority priority);
  AssetItem* NewAssetItem(AssetBundleItem& bundle, std::string_view assetName, LoadPriority priority);
  void BuildDepItems(AssetBundleItem& bundle);
  void ReleaseDepItems(AssetBundleItem& bundle);
  void AddToAbDic(AssetBundleItem& bundle);
  void RemoveFromAbDic(AssetBundleItem& bundle);
  void AddToAssets(AssetItem& item);
  void RemoveFromAssets(AssetItem& item);
  void RegisterTask(std::uint64_t serialId, AssetItem& item);
  void UnregisterTask(std::uint64_t serialId);

  void LinkWaitDownload(AssetBundleItem& bundle, LoadPriority priority);
  void UnlinkWaitDownload(AssetBundleItem& bundle);
  void LinkWaitLoad(AssetItem& item, LoadPriority priority);
  void UnlinkWaitLoad(AssetItem& item);
  void LinkBundleSweep(AssetBundleItem& bundle);

  // One LoadAsset call as its steps see it.
  struct Request {
    std::uint64_t serialId;
    std::string_view bundleName;
    std::string_view assetName;
    LoadPriority loadPriority;
    LoadAssetCallback& callback;
    std::any& userData;
    const Runtime::Type* requestType;
  };
  bool Admit(Request& request);
  bool AnswerFromRecord(AssetItem& item, const Request& request);
  void WaitAgainAfterOutsideDestroy(AssetItem& item, const Request& request);
  void RequestBundleAgain(AssetBundleItem& bundle, LoadPriority priority);
  void AnswerFailedForGood(AssetItem& item, const Request& request);
  void Enlist(AssetItem& item, Request& request);
  void WorkInsideRequest(AssetBundleItem& bundle, std::uint64_t serialId);

  void RaisePriority(AssetBundleItem& bundle, AssetItem& item, LoadPriority newPriority);
  void AddLifeExp(AssetItem& item, float now);
  bool WorkDownload(AssetBundleItem& bundle);  // false: stop the walk
  DepResult RequestDeps(AssetBundleItem& bundle, LoadPriority priority);
  void StartDepDownload(DepAbItem& dep, LoadPriority priority);
  bool TakeCachedBundle(AssetBundleItem& bundle);
  void StartBundleDownload(AssetBundleItem& bundle, LoadPriority priority);
  bool WorkLoad(AssetItem& item);  // false: stop the walk
  bool LoadBudgetSpent(LoadPriority priority) const;
  void FailCutOffAsset(AssetItem& item);
  Runtime::Object* LoadFromBundle(AssetItem& item, AssetBundleItem& bundle, Runtime::AssetBundle& assetBundle);
  void CountLoadedInBundle(const AssetItem& item, AssetBundleItem& bundle);
  void AddLoadedFigures(const AssetItem& item);
  void DownloadPass(int priority);
  void LoadPass(int priority);
  void CallbackPass();
  void RetryPass();
  void UnloadAssetPass();
  void UnloadBundlePass();
  void UnloadAssetItem(AssetItem& item, int& budget);
  void UnloadAssetByKind(AssetItem& item);
  void OnBundleDownloaded(AssetBundleItem& bundle, LoadPriority priority, Runtime::AssetBundle* assetBundle,
                          LoadResult result);
  void OnDepDownloaded(DepAbItem& dep, LoadPriority priority, Runtime::AssetBundle* assetBundle);
  void FailWaitingAssets(AssetBundleItem& bundle);
  bool FailedForGood(const AssetBundleItem& bundle) const;
  void Answer(AssetItem& item);
  void MaybeRecycle(AssetItem& item);
  void MaybeRecycle(AssetBundleItem& bundle);
  void FreeDep(DepAbItem& dep);
  void DropAsset(AssetItem& item);
  void HoldLoaded(AssetItem& item);
  void UnholdLoaded(AssetItem& item);
  void ForgetLoadedFigures(AssetItem& item);
  void FreeEverything();

  // The wait counts of this pool and of all pools move together.
  void CountWaitDownload(int delta);
  void CountWaitLoad(int delta);

  RecordNameIndex<AssetBundleItem, &AssetBundleItem::bundleName> abDic;
  std::array<RecordList<AssetBundleItem>, kMaxPriorityCount> waitDownloadList;
  std::array<RecordList<AssetItem>, kMaxPriorityCount> waitLoadLists;
  RecordList<AssetBundleItem> downloadFailList;
  IntrusiveRecordList<AssetItem, &AssetItem::waitUnloadLink> waitUnloadAssetList;  // the asset sweep
  IntrusiveRecordList<AssetBundleItem, &AssetBundleItem::waitUnloadLink>
      waitUnloadABList;  // the bundle sweep
  RecordList<AssetItem> waitCallbackAssetList;
  std::unordered_map<std::uint64_t, AssetItem*> loadingAssetItemTasks;
  // Every live record, so that Destroy finds those only a completion knows.
  RecordList<AssetItem> allAssets_;
  RecordList<AssetBundleItem> allBundles_;
  RecordList<DepAbItem> allDeps_;
  std::vector<AssetItem*> scratch_;

  // Map nodes kept for reuse, so that steady churn allocates nothing.
  std::vector<StringMap<AssetItem*>::node_type> spareAssetNodes_;
  std::vector<std::unordered_map<std::uint64_t, AssetItem*>::node_type> spareTaskNodes_;

  const Runtime::Type* assetType_ = nullptr;
  Setting setting_;
  // Moved on by Destroy, so that a late completion knows its record is gone.
  std::uint64_t generation_ = 0;
  // False once the pool object is gone; completions keep a copy.
  std::shared_ptr<bool> alive_;
};

}  // namespace SrpEngine::WebGL
