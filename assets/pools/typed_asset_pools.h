// The typed pools: process-wide configurations of the generic asset pool
// for textures, meshes, animation clips, actor part data and skeleton data.
// Each owns one WebGLAssetPools (`pools`, public for the operations it does
// not forward), fills its Setting in Initialize and forwards one to one; see
// webgl_asset_pools.h for requests, answers, references and life times.
// The host initialises all of them at start-up, steps them once per loading
// step and calls OnGameStop on restart. Main thread only.
#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <string_view>

#include "assets/actor_part_data_asset.h"
#include "assets/load_types.h"
#include "assets/pools/webgl_asset_pools.h"

namespace SrpEngine::WebGL {

// What every typed pool shares: the single instance, its generic pool, the
// step and the stop. `Derived::kInitializeOnCreate` makes the first read of
// Instance also initialise.
template <class Derived>
class TypedAssetPool {
 public:
  static Derived& Instance() {
    static Derived* const impl = [] {
      auto* created = new Derived();
      if constexpr (Derived::kInitializeOnCreate) created->Initialize();
      return created;
    }();
    return *impl;
  }

  void Update() { pools.Update(); }
  // Empties the generic pool; the instance survives the restart.
  void OnGameStop() { pools.Destroy(); }

  WebGLAssetPools pools;

 protected:
  TypedAssetPool() = default;
  // The generic pool's configuration for this type, from the defaults.
  static WebGLAssetPools::Setting BaseSetting(LoadRequester requester) {
    WebGLAssetPools::Setting setting;
    setting.loadRequester = requester;
    return setting;
  }
};

// Textures of any kind. Its hook does nothing, so each texture unload costs
// the sweep 11 units.
class TexturePools final : public TypedAssetPool<TexturePools>, public WebGLAssetPools::IAssetPool {
 public:
  static constexpr bool kInitializeOnCreate = false;
  void Initialize();
  void LoadTexture(std::uint64_t serialId, std::string_view bundleName, std::string_view assetName,
                   LoadPriority loadPriority, bool isRetryDownloadAgain, LoadAssetCallback callback,
                   std::any userData = {}) {
    pools.LoadAsset(serialId, bundleName, assetName, loadPriority, isRetryDownloadAgain, std::move(callback),
                    std::move(userData));
  }
  void CancleLoadTexture(std::uint64_t serialId) { pools.CancleLoadAsset(serialId); }
  void ReleaseTexture(std::string_view bundleName, std::string_view assetName) {
    pools.ReleaseAsset(bundleName, assetName);
  }
  void TryChangeLoadPriority(std::string_view bundleName, std::string_view assetName, LoadPriority priority) {
    pools.TryChangeLoadPriority(bundleName, assetName, priority);
  }
  std::int32_t GetTextureCount() const { return pools.assetCount; }
  std::int64_t GetTextureSize() const { return pools.assetSize; }
  std::int64_t GetTotalLoadTextureSize() const { return pools.totalLoadAssetSize; }
  std::int32_t GetTotalLoadTextureTimes() const { return pools.totalLoadAssetTimes; }
  std::int32_t GetActorTextureCount() const { return 0; }

  void OnLoadAsset(const std::string&, const std::string&, Runtime::AssetBundle*, Runtime::Object*) override {
  }
  void OnUnloadAsset(const std::string&, const std::string&, Runtime::Object*) override {}

 private:
  friend class TypedAssetPool<TexturePools>;
  TexturePools() = default;
};

class MeshPools final : public TypedAssetPool<MeshPools> {
 public:
  static constexpr bool kInitializeOnCreate = true;
  void Initialize();
  void LoadMesh(std::uint64_t serialId, std::string_view bundleName, std::string_view assetName,
                LoadPriority loadPriority, bool isRetryDownloadAgain, LoadAssetCallback callback,
                std::any userData = {}) {
    pools.LoadAsset(serialId, bundleName, assetName, loadPriority, isRetryDownloadAgain, std::move(callback),
                    std::move(userData));
  }
  void CancleLoadMesh(std::uint64_t serialId) { pools.CancleLoadAsset(serialId); }
  void ReleaseLoadMesh(std::string_view bundleName, std::string_view assetName) {
    pools.ReleaseAsset(bundleName, assetName);
  }
  void TryChangeLoadPriority(std::string_view bundleName, std::string_view assetName, LoadPriority priority) {
    pools.TryChangeLoadPriority(bundleName, assetName, priority);
  }
  std::int32_t GetMeshCount() const { return pools.assetCount; }
  std::int64_t GetMeshSize() const { return pools.assetSize; }
  std::int64_t GetTotalLoadMeshSize() const { return pools.totalLoadAssetSize; }
  std::int32_t GetTotalLoadMeshTimes() const { return pools.totalLoadAssetTimes; }

 private:
  friend class TypedAssetPool<MeshPools>;
  MeshPools() = default;
};

// At most 3 clip loads of priorities 0..13 per step.
class AnimationClipPools final : public TypedAssetPool<AnimationClipPools> {
 public:
  static constexpr bool kInitializeOnCreate = true;
  void Initialize();
  void LoadClip(std::uint64_t serialId, std::string_view bundleName, std::string_view assetName,
                LoadPriority loadPriority, bool isRetryDownloadAgain, LoadAssetCallback callback,
                std::any userData = {}) {
    pools.LoadAsset(serialId, bundleName, assetName, loadPriority, isRetryDownloadAgain, std::move(callback),
                    std::move(userData));
  }
  void CancleLoadClip(std::uint64_t serialId) { pools.CancleLoadAsset(serialId); }
  void ReleaseLoadClip(std::string_view bundleName, std::string_view assetName) {
    pools.ReleaseAsset(bundleName, assetName);
  }
  void TryChangeLoadPriority(std::string_view bundleName, std::string_view assetName, LoadPriority priority) {
    pools.TryChangeLoadPriority(bundleName, assetName, priority);
  }
  std::int32_t GetClipCount() const { return pools.assetCount; }

 private:
  friend class TypedAssetPool<AnimationClipPools>;
  AnimationClipPools() = default;
};

class ActorPartDataAssetPools final : public TypedAssetPool<ActorPartDataAssetPools>,
                                      public WebGLAssetPools::IAssetPool {
 public:
  // Where loaded part data registers its render data; the render attachment
  // pool installs itself. Not owned. Without one, nothing is registered.
  class IRenderAttachRegistry {
   public:
    virtual ~IRenderAttachRegistry() = default;
    virtual void RegisterRenderAttach(ActorPartDataAsset& partData) = 0;
    virtual void UnRegisterRenderAttach(ActorPartDataAsset& partData) = 0;
  };
  static void SetRenderAttachRegistry(IRenderAttachRegistry* registry) { registry_ = registry; }

  static constexpr bool kInitializeOnCreate = false;
  void Initialize();
  void LoadActorPartDataAsset(std::uint64_t serialId, std::string_view bundleName, std::string_view assetName,
                              LoadPriority loadPriority, bool isRetryDownloadAgain,
                              LoadAssetCallback callback, std::any userData = {}) {
    pools.LoadAsset(serialId, bundleName, assetName, loadPriority, isRetryDownloadAgain, std::move(callback),
                    std::move(userData));
  }
  void CancleLoadActorPartDataAsset(std::uint64_t serialId) { pools.CancleLoadAsset(serialId); }
  void ReleaseActorPartDataAsset(std::string_view bundleName, std::string_view assetName) {
    pools.ReleaseAsset(bundleName, assetName);
  }
  // The loaded part data with one reference taken, or null.
  ActorPartDataAsset* TryGetActorPartDataAsset(std::string_view bundleName, std::string_view assetName) {
    return static_cast<ActorPartDataAsset*>(
        pools.TryGetAsset(bundleName, assetName, &ActorPartDataAsset::StaticType()));
  }
  std::int32_t GetActorPartDataAssetCount() const { return pools.assetCount; }

  void OnLoadAsset(const std::string& bundleName, const std::string& assetName,
                   Runtime::AssetBundle* assetBundle, Runtime::Object* asset) override;
  void OnUnloadAsset(const std::string& bundleName, const std::string& assetName,
                     Runtime::Object* asset) override;

 private:
  friend class TypedAssetPool<ActorPartDataAssetPools>;
  ActorPartDataAssetPools() = default;
  static inline IRenderAttachRegistry* registry_ = nullptr;
};

// Skeleton data of the 2D skeletal runtime. Its hook counts the atlas page in
// the graphics-memory estimate and unloads the pieces with the asset.
class SkeletonDataAssetPools final : public TypedAssetPool<SkeletonDataAssetPools>,
                                     public WebGLAssetPools::IAssetPool {
 public:
  static constexpr bool kInitializeOnCreate = false;
  void Initialize();
  void LoadSkeletonDataAsset(std::uint64_t serialId, std::string_view bundleName, std::string_view assetName,
                             LoadPriority loadPriority, bool isRetryDownloadAgain, LoadAssetCallback callback,
                             std::any userData = {}) {
    pools.LoadAsset(serialId, bundleName, assetName, loadPriority, isRetryDownloadAgain, std::move(callback),
                    std::move(userData));
  }
  void CancleLoadSkeletonDataAsset(std::uint64_t serialId) { pools.CancleLoadAsset(serialId); }
  void ReleaseSkeletonDataAsset(std::string_view bundleName, std::string_view assetName) {
    pools.ReleaseAsset(bundleName, assetName);
  }
  std::int32_t GetSkeletonDataCount() const { return pools.assetCount; }

  void OnLoadAsset(const std::string& bundleName, const std::string& assetName,
                   Runtime::AssetBundle* assetBundle, Runtime::Object* asset) override;
  void OnUnloadAsset(const std::string& bundleName, const std::string& assetName,
                     Runtime::Object* asset) override;

 private:
  friend class TypedAssetPool<SkeletonDataAssetPools>;
  SkeletonDataAssetPools() = default;
};

}  // namespace SrpEngine::WebGL
