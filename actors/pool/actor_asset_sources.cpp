/*
 * Connects the actor pool to the process-wide asset pools: three small classes pass each call
 * straight to a singleton pool and add nothing of their own. They hold no state, so one shared
 * object of each kind is enough, and the functions at the end hand those out by reference. Serial
 * id, callback and user data travel through unchanged, so the caller can match an answer to its
 * request.
 */
#include "actors/pool/actor_asset_sources.h"

#include "assets/pools/prefab_pools.h"
#include "assets/pools/typed_asset_pools.h"

namespace SrpEngine::WebGL {
namespace {

class TemplateSource final : public IActorTemplateSource {
 public:
  void LoadPrefab(std::uint64_t serialId, const std::string& bundleName, const std::string& assetName,
                  LoadPriority priority, bool retry, const LoadAssetCallback& callback, std::any userData) override {
    // The user data is taken by value and moved on, while the callback goes on by reference;
    // nothing here keeps either of them.
    PrefabPools::Instance().LoadPrefab(serialId, bundleName, assetName, priority, retry, callback,
                                       std::move(userData));
  }
  void ReleasePrefab(const std::string& bundleName, const std::string& assetName) override {
    PrefabPools::Instance().ReleasePrefab(bundleName, assetName);
  }
  void CancleLoadPrefab(std::uint64_t serialId) override { PrefabPools::Instance().CancleLoadPrefab(serialId); }
};

class PartDataSource final : public IActorPartDataSource {
 public:
  void LoadActorPartDataAsset(std::uint64_t serialId, const std::string& bundleName, const std::string& assetName,
                              LoadPriority priority, bool retry, const LoadAssetCallback& callback,
                              std::any userData) override {
    ActorPartDataAssetPools::Instance().LoadActorPartDataAsset(serialId, bundleName, assetName, priority, retry,
                                                               callback, std::move(userData));
  }
  // A loaded asset is given back by its names, while a request still under way is cancelled by its
  // serial id.
  void ReleaseActorPartDataAsset(const std::string& bundleName, const std::string& assetName) override {
    ActorPartDataAssetPools::Instance().ReleaseActorPartDataAsset(bundleName, assetName);
  }
  void CancleLoadActorPartDataAsset(std::uint64_t serialId) override {
    ActorPartDataAssetPools::Instance().CancleLoadActorPartDataAsset(serialId);
  }
};

class RenderAttachSource final : public IActorRenderAttachSource {
 public:
  void RegisterRenderAttach(const RenderAttach* renderAttach) override {
    RenderAttachPool::Instance().RegisterRenderAttach(renderAttach);
  }
  void UnRegisterRenderAttach(const RenderAttach* renderAttach) override {
    RenderAttachPool::Instance().UnRegisterRenderAttach(renderAttach);
  }
  void LoadRenderAttach(std::uint64_t serialId, bool useLOD, bool uiUse, std::uint8_t useMaterialIndex,
                        std::int32_t guidIndex, const std::vector<Runtime::Renderer*>* renderers,
                        bool applyRenderAttach, LoadPriority priority, const LoadRenderAttachCallback& callback,
                        std::any userData) override {
    RenderAttachPool::Instance().LoadRenderAttach(serialId, useLOD, uiUse, useMaterialIndex, guidIndex, renderers,
                                                  applyRenderAttach, priority, callback, std::move(userData));
  }
  // Cancel is for a request without its answer, release for one that succeeded; both go by serial
  // id, unlike the other two sources, which release by names.
  void CancelRenderAttach(std::uint64_t serialId) override { RenderAttachPool::Instance().CancelRenderAttach(serialId); }
  void ReleaseRenderAttach(std::uint64_t serialId) override {
    RenderAttachPool::Instance().ReleaseRenderAttach(serialId);
  }
  // The result is passed back as it is; the actor pool logs a failure and goes on.
  bool TryApplyLoadedActorRenderAttach(const std::vector<Runtime::Renderer*>& renderers, std::int32_t guidIndex,
                                       std::uint64_t serialId, std::uint8_t useMaterialIndex,
                                       Runtime::Transform* rootBone) override {
    return RenderAttachPool::Instance().TryApplyLoadedActorRenderAttach(renderers, guidIndex, serialId,
                                                                        useMaterialIndex, rootBone);
  }
};

}  // namespace

IActorTemplateSource& DefaultTemplateSource() {
  // Built on the first call and kept until the process exits, so the reference stays valid for a
  // pool that stores its address.
  static TemplateSource source;
  return source;
}
IActorPartDataSource& DefaultPartDataSource() {
  static PartDataSource source;
  return source;
}
IActorRenderAttachSource& DefaultRenderAttachSource() {
  static RenderAttachSource source;
  return source;
}

}  // namespace SrpEngine::WebGL
