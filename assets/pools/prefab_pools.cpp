/*
 * Configures the generic asset pool for GameObject templates and serves as that pool's hook:
 * Initialize passes the object itself in the setting, and OnLoadAsset then works on each loaded
 * root.
 */
#include "assets/pools/prefab_pools.h"

#include "assets/attach/avatar_attach.h"

namespace SrpEngine::WebGL {

PrefabPools::PrefabPools() { RegisterAttachComponents(); }

WebGLAssetPools::Setting PrefabPools::MakeSetting(IAssetPool* hook) {
  WebGLAssetPools::Setting setting = BaseSetting(LoadRequester::PrefabPool);
  setting.maxTotalLoadCountInFrame = 4;
  setting.maxLoadCountInFrames = {1, 1, 1, 1, 1, 1, 1, 3, 2, 4, 4, 2, 6, 6, 4, 8};
  setting.assetPool = hook;
  return setting;
}

void PrefabPools::Initialize() { pools.Initialize(Runtime::GameObject::StaticType(), MakeSetting(this)); }

void PrefabPools::OnLoadAsset(const std::string&, const std::string&, Runtime::AssetBundle*,
                              Runtime::Object* asset) {
  // The cast gives null for a null asset or another kind, and both are ignored.
  auto* root = dynamic_cast<Runtime::GameObject*>(asset);
  if (!root) return;
  if (auto* attach = root->GetComponent<AvatarAttach>()) attach->ApplyAvatars();
}

}  // namespace SrpEngine::WebGL
