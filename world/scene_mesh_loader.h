// Streams the stripped meshes of a scene's static renderers back in, one
// renderer at a time, when the distance culling first shows it. Renderers on
// the "HighPriorityLoad" layer load at once and ahead of the rest. Loaded
// meshes stay in a cache that spans scenes (by scene mesh folder), trimmed to
// a size budget measured on SceneLoads::meshSize, oldest scene first; a folder
// a live loader uses is never trimmed. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <span>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "assets/pools/webgl_asset_pools.h"
#include "core/object_pools.h"
#include "runtime/render/mesh.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/object.h"

namespace Runtime {
class AssetBundle;
}

class SceneOptimize;

namespace SrpEngine::WebGL {

struct SceneMeshStats {
  std::int64_t streamed = 0;           // meshes taken out of bundles
  int peakNormalPerFrame = 0;          // most meshes one Update took for normal renderers
  int peakHighPerFrame = 0;            // and for "HighPriorityLoad" ones
  int peakNormalRequestsInFlight = 0;  // most downloads in flight right after a normal request
  int givenUp = 0;
};

class SceneMeshLoader {
 public:
  enum class LoadState : std::int32_t { None = 0, WaitLoad = 1, Loading = 2, LoadBeCancel = 3, LoadFail = 4, LoadSucc = 5 };

  struct MeshRendererItem final : IPoolItem {
    std::int32_t meshSizeType = 0;
    std::int32_t meshId = 0;
    Runtime::Ref<Runtime::MeshFilter> meshFilter;
    Runtime::Ref<Runtime::Renderer> meshRenderer;
    Runtime::Ref<Runtime::Mesh> mesh;
    LoadState loadState = LoadState::None;
    bool high = false;  // on the "HighPriorityLoad" layer
    void UseMesh(Runtime::Mesh* newMesh);
    void Clear() override;
  };

  struct MeshAssetItem final : IPoolItem {
    std::string abName;
    std::string abMd5;
    std::int32_t abSize = 0;
    std::string assetName;
    Runtime::Ref<Runtime::Mesh> mesh;
    std::int32_t memSize = 0;
    std::int32_t memProfilerSize = 0;
    void Clear() override;
  };

  struct MeshAbItem final : IPoolItem {
    std::string abName;
    std::string md5;
    std::int32_t abSize = 0;
    LoadState loadState = LoadState::None;
    Runtime::AssetBundle* ab = nullptr;
    std::int32_t totalAssetCount = 0;
    std::int32_t loadedAssetCount = 0;
    std::int32_t downloadRetryCount = 0;
    std::int32_t downloadNextRetryTime = 0;
    bool highPriority = false;
    std::uint64_t serial = 0;  // tells a reused record from the one a request was made for
    std::size_t slot = 0;      // index in the loader's owned list
    void Clear() override;
  };

  struct SceneCacheItem {
    std::string bundleName;
    std::unordered_map<std::int32_t, std::unique_ptr<MeshAssetItem>> meshAssetDic;
    std::vector<std::int32_t> meshIdStack;
    int liveLoaders = 0;
  };

  static constexpr std::int32_t maxMeshCacheMemSize = 20'971'520;
  static constexpr std::int32_t maxDownloadingCount = 5;
  static constexpr std::int32_t maxLoadintAssetCount = 5;
  static constexpr std::int32_t maxHighLoadAssetCount = 100;

  SceneMeshLoader();
  ~SceneMeshLoader();
  SceneMeshLoader(const SceneMeshLoader&) = delete;
  SceneMeshLoader& operator=(const SceneMeshLoader&) = delete;

  // The scene's filters come from `filters` with the baked ids and size
  // types beside them (SceneOptimize passes its own).
  bool InitializeMeshRenderers(std::span<Runtime::MeshFilter* const> filters, std::span<const std::int32_t> meshIds,
                               std::span<const std::int32_t> meshSizeTypes, const std::string& bundleDirName,
                               std::function<void(bool)> highPriorityMeshLoadComplete);
  bool InitializeMeshRenderers(SceneOptimize& sceneOptimize, const std::string& bundleDirName,
                               std::function<void(bool)> highPriorityMeshLoadComplete);
  void TryLoadMesh(Runtime::Renderer* renderer);
  void TryCancelLoadMesh(Runtime::Renderer* renderer);
  void Update();
  void OnDestroy();

  static void OnGameStop() { ReleaseAllMeshCache(true); }
  static void OnMemoryCrash() { ReleaseAllMeshCache(false); }
  static void TryReleaseMeshCache();
  static void ReleaseAllMeshCache(bool isRestart);

  // Tests and tools route the bundle requests elsewhere (null: the scheduler).
  static void SetBundleSource(WebGLAssetPools::IBundleSource* source) { bundleSource_ = source; }

  // Process-wide figures for the summary and tests.
  using Stats = SceneMeshStats;
  static inline Stats stats;
  static const std::map<std::string, std::shared_ptr<SceneCacheItem>, std::less<>>& sceneCacheItemDic() {
    return sceneCacheItemDic_;
  }
  static const std::deque<std::string>& sceneQueue() { return sceneQueue_; }

  // Views for the culling, tests and the overlay.
  bool isInitialized() const { return isInitialized_; }
  int downloadingCount() const { return downloadingCount_; }
  int highPriorityDownloadingCount() const { return highPriorityDownloadingCount_; }
  int lastNormalLoaded() const { return lastNormalLoaded_; }
  int lastHighLoaded() const { return lastHighLoaded_; }
  std::size_t waitingCount() const { return waitLoadMeshList_.size() + waitLoadMeshHighList_.size(); }
  std::size_t pendingBundleCount() const { return assetBundlePool_.size(); }
  const MeshRendererItem* Find(const Runtime::Renderer* renderer) const;
  // Renderers whose mesh was never asked for (never shown, or given up).
  int neverRequestedCount() const;
  const std::string& folder() const { return folder_; }

 private:
  struct Life {
    SceneMeshLoader* loader;
  };
  MeshAbItem* NewAbItem();
  void FreeAbItem(MeshAbItem* item);
  void Request(MeshAbItem* item);
  void OnBundle(std::uint64_t serial, const std::string& name, Runtime::AssetBundle* bundle);
  void GiveUp(MeshAbItem* item);
  int LoadPass(std::vector<MeshRendererItem*>& list, int budget);
  static void UnloadMesh(MeshAssetItem& asset);
  static void ReleaseScene(const std::string& folder);

  std::unordered_map<const Runtime::Renderer*, std::unique_ptr<MeshRendererItem>> meshRendererDic_;
  std::shared_ptr<SceneCacheItem> cache_;
  std::string folder_;
  std::unordered_map<std::string, MeshAbItem*> assetBundlePool_;
  std::deque<MeshAbItem*> waitDownloadingABHighQueue_;
  std::deque<MeshAbItem*> waitDownloadingABQueue_;
  std::vector<MeshRendererItem*> waitLoadMeshHighList_;
  std::vector<MeshRendererItem*> waitLoadMeshList_;
  std::vector<MeshAbItem*> downloadFailList_;
  std::vector<std::unique_ptr<MeshAbItem>> abOwned_;  // every bundle record this loader has out of the pool
  std::unordered_map<std::uint64_t, MeshAbItem*> inFlight_;  // by request serial
  bool isInitialized_ = false;
  std::function<void(bool)> highPriorityMeshLoadComplete_;
  int highPriorityDownloadingCount_ = 0;
  int downloadingCount_ = 0;
  int lastNormalLoaded_ = 0;
  int lastHighLoaded_ = 0;
  std::shared_ptr<Life> life_;

  static inline std::map<std::string, std::shared_ptr<SceneCacheItem>, std::less<>> sceneCacheItemDic_;
  static inline std::deque<std::string> sceneQueue_;
  static inline WebGLAssetPools::IBundleSource* bundleSource_ = nullptr;
  static inline std::uint64_t nextSerial_ = 1;
};

}  // namespace SrpEngine::WebGL
