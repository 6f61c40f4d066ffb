// The reference-counted table of open bundles. A bundle whose count falls
// to 0 joins an unload queue that Update works off two at a time, resuming
// where the last step stopped; taking it again first keeps it open. Bundles
// of the base resources' keep list stay until OnGameStop. Also holds the
// base resources and the asset database for everyone else.
// Main thread only; all state is static.
//
// Misuse (a second cache of one name, releasing an unknown name or below 0,
// a bundle unloaded behind the cache's back) logs a "BigBug!!!" line and
// changes no count.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/pools/string_keys.h"
#include "assets/pools/webgl_asset_database.h"
#include "runtime/scene/object.h"

namespace Runtime {
class AssetBundle;
}

namespace SrpEngine::WebGL {

class WebGLAssetDatabase;
class WebGLBaseRes;

class WebGLBundleCache {
  struct AssetBundleItem;

 public:
  enum class AssetBundleState : std::int32_t { None = 0, Loaded = 1, LoadedAndDontDestroy = 2 };
  enum class AssetBundleUnloadType : std::int32_t { None = 0, UnloadTrue = 1, UnloadFalse = 2 };

  // Set by the boot loader when the settings bundle is in; null before and
  // after OnGameStop (then nothing is kept and every policy is Normal).
  static inline std::shared_ptr<WebGLBaseRes> baseRes;
  static inline Runtime::Ref<WebGLAssetDatabase> database;

  static void Initialize();
  static bool IsInitialized() { return isInitialized_; }
  // Adds the bundle with a count of 0. False when not initialised or when the
  // name is cached already ("重复Cache"); the offered bundle is then not kept
  // and stays the caller's to unload.
  static bool CacheAssetBundle(std::string_view bundleName, Runtime::AssetBundle* assetBundle,
                               std::int32_t size = 0);
  // Takes one reference (also when not initialised); null when not cached or
  // no longer open. A queued bundle leaves the unload queue.
  static Runtime::AssetBundle* GetAssetBundle(std::string_view bundleName);
  // Looks without taking a reference.
  static Runtime::AssetBundle* PeekAssetBundle(std::string_view bundleName);
  static bool IsExistsBundle(std::string_view bundleName) { return PeekAssetBundle(bundleName) != nullptr; }
  // Gives one reference back; at 0 the bundle is queued to unload with its
  // objects. Kept bundles do not count releases.
  static void ReleaseAssetBundle(std::string_view bundleName);
  // When the caller holds the only reference: queues an unload that keeps the
  // loaded objects, and takes that reference over (the caller must not
  // release it). False otherwise.
  static bool TryAssetBundleUnloadFalse(std::string_view bundleName);
  // The entry a name was last found at, so that a caller asking about the
  // same bundle again and again (the pool's sweep) skips the name lookup. It
  // goes stale once that entry is unloaded or the game stops; a stale one is
  // looked up again by name.
  struct EntryRef {
    AssetBundleItem* item = nullptr;
    std::uint64_t incarnation = 0;
  };
  // The same as the call above; `ref` is refreshed whenever it had gone stale.
  static bool TryAssetBundleUnloadFalse(std::string_view bundleName, EntryRef& ref);
  static void Prefetch(const EntryRef& ref) {
    if (ref.item) __builtin_prefetch(ref.item);
  }
  // Hands one reference over, released in the first Update at or after now + cacheTime.
  static void DelayReleaseAssetBundle(std::string_view bundleName, float cacheTime);
  // Due delayed releases, then one unload step.
  static void Update();
  // Unloads up to 2 queued bundles from the cursor on, or everything queued.
  static void UpdateUnloadAssetBundles(bool forceToAll = false);
  // Unloads every cached bundle with its objects and resets; baseRes and database become null.
  static void OnGameStop();

  // For inspection: -1 / None when not cached.
  static std::int32_t RefCount(std::string_view bundleName);
  static AssetBundleState State(std::string_view bundleName);
  static AssetBundleUnloadType UnloadType(std::string_view bundleName);
  static int QueuedCount() { return queuedCount_; }
  static int DelayedCount();
  static int Count();
  static std::int64_t totalABMemSize() { return totalABMemSize_; }
  static std::int32_t totalAbCount() { return totalAbCount_; }
  static std::int64_t totalDelayUnloadAbMemSize() { return totalDelayUnloadAbMemSize_; }
  static std::int64_t totalABSizeInMemPolicy() { return totalABSizeInMemPolicy_; }

 private:
  struct DelayReleaseItem {
    std::string bundleName;
    float unloadTime = 0.0f;
    std::int32_t size = 0;
  };
  static AssetBundleItem* Find(std::string_view bundleName);
  // Never destroyed: entries hold handles into the object registry.
  static StringMap<std::unique_ptr<AssetBundleItem>>& Dic();
  static std::vector<std::unique_ptr<AssetBundleItem>>& ItemPool();
  static std::vector<DelayReleaseItem>& DelayReleaseList();
  static void Queue(AssetBundleItem& item, AssetBundleUnloadType type);
  static void Unlink(AssetBundleItem& item);
  static void Unload(AssetBundleItem& item);
  static bool TryUnloadFalse(AssetBundleItem& item);
  static void Recycle(std::unique_ptr<AssetBundleItem> item);

  static inline bool isInitialized_ = false;
  static inline AssetBundleItem* queueHead_ = nullptr;
  static inline AssetBundleItem* queueTail_ = nullptr;
  static inline AssetBundleItem* cursor_ = nullptr;
  static inline int queuedCount_ = 0;
  static inline std::int64_t totalABMemSize_ = 0;
  static inline std::int32_t totalAbCount_ = 0;
  static inline std::int64_t totalDelayUnloadAbMemSize_ = 0;
  static inline std::int64_t totalABSizeInMemPolicy_ = 0;
};

}  // namespace SrpEngine::WebGL
