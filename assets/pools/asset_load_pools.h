// The scripts' loader of an asset of any type by (bundle, asset, type). A
// request goes to the typed pool that owns the type (templates, textures,
// meshes, part data, sprites; any other type gets a pool of its own made on
// demand), concurrent requests for one asset share one pool request, and
// each delivered asset is kept in one record that counts its callers'
// references by serial id and holds one reference in the typed pool. That
// reference goes back one step after the count reached zero, so a release
// followed by a new request within the step costs nothing.
//
// A type routes to the pool of the nearest routed type it derives from (a
// 2D texture to the texture pool), and a request is answered only with an
// object of its type: a pooled asset of another type is refused with an
// error line and answered with null. Every refused request is answered once
// with null, a duplicate serial id included.
//
// Main thread only. Callbacks run inside LoadAsset (pooled hits, refusals and
// answers the typed pool gives at once), inside the typed pool's step, or
// inside Update for the pools made on demand.
#pragma once

#include <any>
#include <deque>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "assets/load_types.h"
#include "assets/pools/string_keys.h"
#include "assets/pools/webgl_asset_pools.h"
#include "core/cached_linked_list.h"
#include "core/object_pools.h"
#include "runtime/scene/object.h"

namespace SrpEngine::WebGL {

class AssetLoadPools {
 public:
  struct AssetCallbackInfo {
    std::uint64_t serialId = 0;
    LoadAssetCallback callback;
    std::any userData;
    const Runtime::Type* type = nullptr;  // what the caller asked for
  };

  struct LoadingAssetItem final : IPoolItem {
    std::string bundleName;
    std::string assetName;
    Runtime::Ref<Runtime::Object> asset;
    LoadPriority loadPriority = LoadPriority::Normal;
    const Runtime::Type* type = nullptr;
    std::deque<AssetCallbackInfo> callbackList;  // request order
    std::uint64_t loadingSerialId = 0;             // 0 once answered
    bool loaded = false;
    WebGLAssetPools* pools = nullptr;
    void Clear() override;
  };

  struct PoolAssetItem final : IPoolItem {
    std::string bundleName;
    std::string assetName;
    Runtime::Ref<Runtime::Object> asset;
    const Runtime::Object* assetKey = nullptr;  // its key in the object map
    std::int32_t refCount = 0;
    std::unordered_set<std::uint64_t> refSerialIds;
    CachedLinkedList<PoolAssetItem*>::Node* waitReleaseIter = nullptr;
    WebGLAssetPools* pools = nullptr;
    void Clear() override;
  };

  static void Initialize();
  static bool IsInitialized() { return isInitialized_; }
  static void Update();
  static void OnGameStop();

  static void LoadAsset(std::uint64_t serialId, std::string_view bundleName, std::string_view assetName,
                        const Runtime::Type& type, LoadPriority loadPriority, LoadAssetCallback callback,
                        std::any userData = {});
  static void LoadAssetInId(std::uint64_t serialId, int bundleNameId, int assetNameId, const Runtime::Type& type,
                            LoadPriority loadPriority, LoadAssetCallback callback);
  // A pooled asset of the type with one reference under a fresh serial id,
  // else null; starts no load. Dropped with ReleaseInObj.
  static Runtime::Object* TryGetAsset(std::string_view bundleName, std::string_view assetName,
                                      const Runtime::Type& type);
  static Runtime::Object* TryGetAssetInId(int bundleNameId, int assetNameId, const Runtime::Type& type);
  static void ReleaseAsset(std::uint64_t serialId);
  static bool ReleaseInObj(Runtime::Object* asset);
  static void CancleLoadAsset(std::uint64_t serialId);
  static void DebugLog(std::string_view info);

  // The typed pool a new load of `type` goes to (made on demand when none is routed).
  static WebGLAssetPools& PoolsFor(const Runtime::Type& type);

  static inline std::int32_t assetCount = 0;
  // For the overlay and tests.
  static int LoadingCount();
  static int ReferenceCount();
  static int WaitReleaseCount();
  static int DynamicPoolCount();
  static const PoolAssetItem* FindPooled(std::string_view bundleName, std::string_view assetName);

 private:
  static void OnLoadAssetCallback(std::uint64_t loadingSerialId, const std::string& bundleName,
                                  const std::string& assetName, Runtime::Object* asset, const std::any& userData);
  static void LoadAssetItemDone(LoadingAssetItem* item);
  static bool IncRefPoolAssetItem(std::uint64_t serialId, PoolAssetItem* record);
  static void DecRefPoolAssetItem(std::uint64_t serialId, PoolAssetItem* record);
  static void RemoveLoadingItem(LoadingAssetItem* item);
  static void RemovePooledItem(PoolAssetItem* record);
  static LoadingAssetItem* FindLoading(std::string_view bundleName, std::string_view assetName);
  static PoolAssetItem* FindPool(std::string_view bundleName, std::string_view assetName);

  // Held for the whole process, so that records still kept at exit stay reachable.
  struct State;
  static State& S();
  static inline bool isInitialized_ = false;
};

}  // namespace SrpEngine::WebGL
