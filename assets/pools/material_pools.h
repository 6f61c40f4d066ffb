// Puts the stripped textures back on materials. Per material one
// reference-counted record loads every listed texture through the texture
// pool and, once all have arrived, sets them in one pass on the material and
// on every per-renderer clone of it registered by the material manager.
// Until then the material is not ready. Only in asset-bundle mode; outside it
// nothing is recorded and every material counts as ready. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "assets/load_types.h"
#include "core/object_pools.h"
#include "runtime/render/material.h"

namespace SrpEngine::WebGL {

// One stripped texture of a material as the material attach component lists
// it: string-pool ids of the property name and of the texture's asset id (the
// second one for the reduced level of detail, negative when absent).
struct MaterialTextureEntry {
  std::int32_t nameId = 0;
  std::int32_t assetGuidStrId = 0;
  std::int32_t assetGuidStrIdLod1 = -1;
};

class MaterialPools {
 public:
  struct MaterialItem;
  struct PropertyItem final : IPoolItem {
    MaterialItem* ownMatItem = nullptr;
    std::string name;
    std::string abName;
    std::string assetName;
    LoadPriority loadPriority = LoadPriority::Normal;
    Runtime::Ref<Runtime::Texture> texture;
    std::uint64_t textureSerialId = 0;  // 0: none outstanding, or the last one failed
    bool textureLoaded = false;         // the texture pool holds a reference for it
    void Clear() override;
  };
  struct MaterialItem final : IPoolItem {
    Runtime::Ref<Runtime::Material> orignalMat;
    const Runtime::Material* key = nullptr;
    std::vector<PropertyItem*> properties;
    bool isAssetAllLoaded = false;
    std::int32_t loadedAssetCount = 0;
    std::int32_t refCount = 0;
    void Clear() override;
  };

  static MaterialPools& Instance();
  void Initialize() { isInitialized = true; }
  void OnGameStop();

  void TryGetMatAssets(Runtime::Material* material, std::span<const MaterialTextureEntry> properties,
                       LoadPriority loadPriority, bool useLOD);
  void ReleaseMatAssets(Runtime::Material* material);
  bool IsMatAssetLoaded(const Runtime::Material* material) const;
  void TryChangeLoadPriority(Runtime::Material* material, LoadPriority loadPriority);
  void TrackOrignalMatAsset(Runtime::Material* orignalMaterial, Runtime::Material* cloneMaterial);
  void UnTrackTrackOrignalMatAsset(Runtime::Material* orignalMaterial, Runtime::Material* cloneMaterial);

  std::int32_t GetMaterialCount() const { return static_cast<std::int32_t>(materialDic.size()); }
  std::int32_t GetTrackCloneMaterialCount() const { return trackCloneMatCount; }
  std::int32_t GetTrackOrignalMaterialCount() const { return trackOrignalMatCount; }
  const MaterialItem* FindRecord(const Runtime::Material* material) const;

  bool isInitialized = false;

 private:
  MaterialPools() = default;
  void StartTextureLoad(PropertyItem* property);
  void OnTexture(std::uint64_t serialId, const std::string& bundleName, const std::string& assetName,
                 Runtime::Object* asset, const std::any& userData);
  void TryAppyMatAsset(MaterialItem* item);
  void GiveBackTextures(MaterialItem* item);

  struct CloneSet {
    Runtime::Ref<Runtime::Material> shared;
    std::vector<Runtime::Ref<Runtime::Material>> clones;
  };
  std::unordered_map<const Runtime::Material*, MaterialItem*> materialDic;
  std::unordered_map<const Runtime::Material*, CloneSet> trackMatAssetDic;
  std::unordered_set<const PropertyItem*> liveProperties_;  // answers are checked against it
  std::int32_t trackOrignalMatCount = 0;
  std::int32_t trackCloneMatCount = 0;
  LoadAssetCallback loadTextureCallback;
};

}  // namespace SrpEngine::WebGL
