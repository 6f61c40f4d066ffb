/*
 * Configures the typed pools and holds the load and unload hooks of actor parts and skeletons.
 * Each Initialize registers the asset types, starts from BaseSetting, changes what its own type
 * needs and starts the generic pool with the result. Pools with hooks enter themselves as
 * assetPool. The skeleton hooks work as a pair on WebGLMemory::graphicMem: what loading adds for
 * an atlas page, unloading takes off again.
 */
#include "assets/pools/typed_asset_pools.h"

#include "assets/pools/pool_asset_types.h"
#include "assets/skeleton_data_asset.h"
#include "assets/webgl_memory.h"
#include "runtime/assets/animation_assets.h"
#include "runtime/assets/resources.h"
#include "runtime/log.h"
#include "runtime/render/mesh.h"
#include "runtime/render/texture.h"

namespace SrpEngine::WebGL {

namespace {

// The atlas page of a skeleton with exactly one atlas, or null.
Runtime::Texture* AtlasPage(const Skeleton2D::SkeletonDataAsset& skeleton) {
  if (skeleton.atlasAssets.size() != 1) return nullptr;
  const Skeleton2D::SkeletonAtlasAsset* atlas = skeleton.atlasAssets[0].Get();
  if (!atlas || atlas->materials.empty()) return nullptr;
  const Runtime::Material* material = atlas->materials[0].Get();
  return material ? material->mainTexture() : nullptr;
}

// Pieces another holder still uses (a texture pool, say) are left alone.
void UnloadPiece(Runtime::Object* piece) {
  // The hold count is asked for each piece separately, so a shared page can stay while the
  // material that uses it goes.
  if (piece && Runtime::Resources::HoldCount(piece) == 0) Runtime::Resources::UnloadAsset(piece);
}

}  // namespace

void TexturePools::Initialize() {
  RegisterPoolAssetTypes();
  WebGLAssetPools::Setting setting = BaseSetting(LoadRequester::TexturePool);
  // A raw pointer to this is enough: Instance creates the pool once and never deletes it.
  setting.assetPool = this;
  pools.Initialize(Runtime::Texture::StaticType(), setting);
}

void MeshPools::Initialize() {
  RegisterPoolAssetTypes();
  WebGLAssetPools::Setting setting = BaseSetting(LoadRequester::MeshPool);
  setting.isOnlyUseInAbMode = true;
  pools.Initialize(Runtime::Mesh::StaticType(), setting);
}

void AnimationClipPools::Initialize() {
  RegisterPoolAssetTypes();
  WebGLAssetPools::Setting setting = BaseSetting(LoadRequester::AnimationPool);
  setting.maxTotalLoadCountInFrame = 3;
  pools.Initialize(Runtime::AnimationClip::StaticType(), setting);
}

void ActorPartDataAssetPools::Initialize() {
  RegisterPoolAssetTypes();
  WebGLAssetPools::Setting setting = BaseSetting(LoadRequester::ActorPartDataAssetPools);
  setting.assetPool = this;
  pools.Initialize(ActorPartDataAsset::StaticType(), setting);
}

void ActorPartDataAssetPools::OnLoadAsset(const std::string&, const std::string&, Runtime::AssetBundle*,
                                          Runtime::Object* asset) {
  // The hook receives a plain Object, so the type is tested before the cast. The registry is read
  // at each call; one installed later gets no RegisterRenderAttach for part data loaded earlier.
  if (registry_ && asset && asset->IsA<ActorPartDataAsset>()) {
    registry_->RegisterRenderAttach(static_cast<ActorPartDataAsset&>(*asset));
  }
}

void ActorPartDataAssetPools::OnUnloadAsset(const std::string&, const std::string&, Runtime::Object* asset) {
  if (registry_ && asset && asset->IsA<ActorPartDataAsset>()) {
    registry_->UnRegisterRenderAttach(static_cast<ActorPartDataAsset&>(*asset));
  }
}

void SkeletonDataAssetPools::Initialize() {
  RegisterPoolAssetTypes();
  WebGLAssetPools::Setting setting = BaseSetting(LoadRequester::SkeletonPool);
  setting.assetPool = this;
  pools.Initialize(Skeleton2D::SkeletonDataAsset::StaticType(), setting);
}

void SkeletonDataAssetPools::OnLoadAsset(const std::string&, const std::string&, Runtime::AssetBundle*,
                                         Runtime::Object* asset) {
  if (!asset || !asset->IsA<Skeleton2D::SkeletonDataAsset>()) return;
  // A skeleton with no atlas, or with two or more, yields no page and adds nothing to the figure.
  if (const Runtime::Texture* page = AtlasPage(static_cast<const Skeleton2D::SkeletonDataAsset&>(*asset))) {
    WebGLMemory::graphicMem += WebGLMemory::CalcAssetMemSize(page, false);
  }
}

void SkeletonDataAssetPools::OnUnloadAsset(const std::string&, const std::string&, Runtime::Object* asset) {
  if (!asset || !asset->IsA<Skeleton2D::SkeletonDataAsset>()) return;
  auto& skeleton = static_cast<Skeleton2D::SkeletonDataAsset&>(*asset);
  UnloadPiece(skeleton.skeletonText.Get());
  // Such a skeleton added nothing in OnLoadAsset, so returning here leaves the figure balanced;
  // only its text has been unloaded by now.
  if (skeleton.atlasAssets.size() != 1) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error,
                              "[SkeletonDataAssetPools]OnUnloadAsset  Error! {0}  {1}", asset->name(),
                              skeleton.atlasAssets.size());
    return;
  }
  Skeleton2D::SkeletonAtlasAsset* atlas = skeleton.atlasAssets[0].Get();
  if (!atlas) return;
  UnloadPiece(atlas->atlasText.Get());
  Runtime::Material* material = atlas->materials.empty() ? nullptr : atlas->materials[0].Get();
  if (Runtime::Texture* page = material ? material->mainTexture() : nullptr) {
    // Uses the same size call and flag as OnLoadAsset so that both amounts match, and runs before
    // UnloadPiece, while the page can still be measured. The amount comes off even if another
    // holder keeps the page.
    WebGLMemory::graphicMem -= WebGLMemory::CalcAssetMemSize(page, false);
    UnloadPiece(page);
  }
  // Comes last because the page was reached through this material.
  UnloadPiece(material);
}

}  // namespace SrpEngine::WebGL
