// The pool of object templates: the generic asset pool configured for scene
// objects (requester PrefabPool, at most 4 loads a step, its own per-priority
// limits). A loaded template whose root carries an AvatarAttach gets its
// avatars back before any request is answered. Main thread only.
#pragma once

#include <any>
#include <cstdint>
#include <string_view>

#include "assets/pools/typed_asset_pools.h"
#include "runtime/scene/game_object.h"

namespace SrpEngine::WebGL {

class PrefabPools final : public TypedAssetPool<PrefabPools>, public WebGLAssetPools::IAssetPool {
 public:
  static constexpr bool kInitializeOnCreate = false;
  // The pool's configuration: the defaults but for the fields named above.
  static WebGLAssetPools::Setting MakeSetting(IAssetPool* hook);

  void Initialize();
  void LoadPrefab(std::uint64_t serialId, std::string_view bundleName, std::string_view assetName,
                  LoadPriority loadPriority, bool isRetryDownloadAgain, LoadAssetCallback callback,
                  std::any userData = {}) {
    pools.LoadAsset(serialId, bundleName, assetName, loadPriority, isRetryDownloadAgain, std::move(callback),
                    std::move(userData));
  }
  // The loaded template with one more reference, else null; starts no load.
  Runtime::GameObject* TryGetPrefab(std::string_view bundleName, std::string_view assetName) {
    return static_cast<Runtime::GameObject*>(
        pools.TryGetAsset(bundleName, assetName, &Runtime::GameObject::StaticType()));
  }
  void ReleasePrefab(std::string_view bundleName, std::string_view assetName) {
    pools.ReleaseAsset(bundleName, assetName);
  }
  void CancleLoadPrefab(std::uint64_t serialId) { pools.CancleLoadAsset(serialId); }
  std::int32_t GetPrefabCount() const { return pools.assetCount; }

  void OnLoadAsset(const std::string& bundleName, const std::string& assetName,
                   Runtime::AssetBundle* assetBundle, Runtime::Object* asset) override;
  void OnUnloadAsset(const std::string&, const std::string&, Runtime::Object*) override {}

 private:
  friend class TypedAssetPool<PrefabPools>;
  PrefabPools();
};

}  // namespace SrpEngine::WebGL
