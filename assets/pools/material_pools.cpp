/*
 * Loads the textures listed for a material and sets them together once the last has arrived.
 * TryGetMatAssets builds a record with one property per texture and starts the loads; OnTexture
 * takes the answers and counts them, and TryAppyMatAsset writes the full set to the material and
 * its tracked clones. ReleaseMatAssets drops one reference and, with the last, gives the textures
 * back. Answers carry a raw property pointer, so liveProperties_ must hold exactly the properties
 * still owned by a record.
 */
#include "assets/pools/material_pools.h"

#include <algorithm>

#include "assets/pools/pool_records.h"
#include "assets/pools/string_pool.h"
#include "assets/pools/typed_asset_pools.h"
#include "assets/pools/webgl_asset_database.h"
#include "assets/download/webgl_bundle_cache.h"
#include "core/device/system_infos.h"
#include "runtime/log.h"

namespace SrpEngine::WebGL {

using Runtime::Debug;
using Runtime::LogType;
using Runtime::Material;

namespace {

// A material whose destruction is pending counts as gone, although its pointer is still valid.
bool Live(const Material* material) { return material && !material->IsDestroyPending(); }

}  // namespace

void MaterialPools::PropertyItem::Clear() {
  ownMatItem = nullptr;
  name.clear();
  abName.clear();
  assetName.clear();
  loadPriority = LoadPriority::Normal;
  texture = nullptr;
  textureSerialId = 0;
  textureLoaded = false;
}

// Clearing the list only forgets the pointers. The properties must have gone back through
// GiveBackTextures before the record is given back.
void MaterialPools::MaterialItem::Clear() {
  orignalMat = nullptr;
  key = nullptr;
  properties.clear();
  isAssetAllLoaded = false;
  loadedAssetCount = 0;
  refCount = 0;
}

MaterialPools& MaterialPools::Instance() {
  // Allocated once and never deleted, so no destructor runs at exit while other code may still
  // reach the pools.
  static MaterialPools* const instance = [] {
    auto* created = new MaterialPools();
    created->loadTextureCallback = [](std::uint64_t serialId, const std::string& bundleName,
                                      const std::string& assetName, Runtime::Object* asset, const std::any& userData) {
      Instance().OnTexture(serialId, bundleName, assetName, asset, userData);
    };
    return created;
  }();
  return *instance;
}

const MaterialPools::MaterialItem* MaterialPools::FindRecord(const Material* material) const {
  auto it = materialDic.find(material);
  return it == materialDic.end() ? nullptr : it->second;
}

void MaterialPools::StartTextureLoad(PropertyItem* property) {
  // The id is stored before the load starts because the answer may come inside LoadTexture, and
  // OnTexture rejects one whose id differs from the stored one.
  property->textureSerialId = WebGLRes::ApplyForSerialId();
  TexturePools::Instance().LoadTexture(property->textureSerialId, property->abName, property->assetName,
                                       property->loadPriority, true, loadTextureCallback, std::any(property));
}

void MaterialPools::TryGetMatAssets(Material* material, std::span<const MaterialTextureEntry> properties,
                                    LoadPriority loadPriority, bool useLOD) {
  if (!Live(material) || !SystemInfos::GetIsAssetBundle() || !isInitialized) return;
  // A known material only gains a reference. The new texture list, priority and useLOD are not
  // looked at; properties whose last load failed are started again with the priority of the first
  // request.
  if (auto it = materialDic.find(material); it != materialDic.end()) {
    MaterialItem* item = it->second;
    ++item->refCount;
    // Copied first: an answer given inside the load may complete the record.
    std::vector<PropertyItem*> retry;
    for (PropertyItem* p : item->properties)
      if (!p->texture && p->textureSerialId == 0) retry.push_back(p);
    for (PropertyItem* p : retry) StartTextureLoad(p);
    return;
  }
  MaterialItem* item = TakeRecord<MaterialItem>();
  item->orignalMat = material;
  item->key = material;
  item->refCount = 1;
  materialDic.emplace(material, item);
  const WebGLAssetDatabase* database = WebGLBundleCache::database.Get();
  for (const MaterialTextureEntry& entry : properties) {
    PropertyItem* p = TakeRecord<PropertyItem>();
    p->ownMatItem = item;
    p->name = StringPool::StringAt(entry.nameId);
    // With useLOD, an Lod1 id of 7 is taken and one of -1 falls back to assetGuidStrId; 0 counts
    // as a real id.
    const int guidId = useLOD && entry.assetGuidStrIdLod1 >= 0 ? entry.assetGuidStrIdLod1 : entry.assetGuidStrId;
    if (database) database->GuidToPath(StringPool::StringAt(guidId), p->abName, p->assetName);
    p->loadPriority = loadPriority;
    item->properties.push_back(p);
    liveProperties_.insert(p);
  }
  // Loads start only after the list is complete, so an answer given inside the first of three
  // loads counts 1 of 3 and applies nothing yet. The copy is walked because a release inside an
  // answer empties item->properties. One property missing from liveProperties_ ends the loop,
  // since GiveBackTextures removes them all together.
  const std::vector<PropertyItem*> all = item->properties;
  for (PropertyItem* p : all) {
    if (!liveProperties_.contains(p)) break;  // released inside an earlier answer
    StartTextureLoad(p);
  }
}

void MaterialPools::OnTexture(std::uint64_t serialId, const std::string& bundleName, const std::string& assetName,
                              Runtime::Object* asset, const std::any& userData) {
  // The pointer form of any_cast yields null for another type instead of throwing. The held
  // address is only looked up, not dereferenced, until liveProperties_ confirms it.
  PropertyItem* const* held = std::any_cast<PropertyItem*>(&userData);
  PropertyItem* p = held && liveProperties_.contains(*held) ? *held : nullptr;
  // The id check is needed besides the lookup: a late answer can belong to an earlier load than
  // the one the property now waits for.
  if (p && !p->texture && p->textureSerialId == serialId) {
    auto* texture = dynamic_cast<Runtime::Texture*>(asset);
    if (texture) {
      p->texture = texture;
      p->textureLoaded = true;
      // The reference that came with the texture is kept from here on; textureLoaded tells
      // GiveBackTextures to release it.
      ++p->ownMatItem->loadedAssetCount;
      TryAppyMatAsset(p->ownMatItem);
      return;
    }
    if (asset) {
      Debug::LogFormat(LogType::Error, "[MaterialPools]StaticLoadTextureCallback asset is not a texture {0}, {1}, {2}",
                       bundleName, assetName, asset->name());
      // An asset of the wrong type still came with a reference, which no property will hold, so it
      // goes back at once.
      TexturePools::Instance().ReleaseTexture(bundleName, assetName);
    } else {
      Debug::LogFormat(LogType::Error, "[MaterialPools]StaticLoadTextureCallback asset is null {0}, {1}", bundleName,
                       assetName);
    }
    p->textureSerialId = 0;  // the next request for the material loads it again
    return;
  }
  // The answer has no taker: its property is gone, already filled or waiting for another id. The
  // reference is returned first, and the branches below only choose the message.
  if (asset) TexturePools::Instance().ReleaseTexture(bundleName, assetName);
  if (!p) {
    Debug::LogFormat(LogType::Error,
                     "[MaterialPools]StaticLoadTextureCallback user data is not property item or had been destroyed, "
                     "{0}, {1}, {2}",
                     bundleName, assetName, "null");
  } else if (p->texture) {
    Debug::LogFormat(LogType::Error,
                     "[MaterialPools]StaticLoadTextureCallback texture already exists in property item, {0}, {1}, {2}",
                     bundleName, assetName, p->texture->name());
  } else {
    Debug::LogFormat(LogType::Error,
                     "[MaterialPools]StaticLoadTextureCallback, loading serial id is not matched {0}, {1}, {2}, {3}",
                     bundleName, assetName, p->textureSerialId, serialId);
  }
}

void MaterialPools::TryAppyMatAsset(MaterialItem* item) {
  // With three textures, the calls at counts 1 and 2 return here and the one at 3 goes on. The
  // flag then keeps the pass from running twice.
  if (item->isAssetAllLoaded || item->loadedAssetCount < static_cast<int>(item->properties.size())) return;
  item->isAssetAllLoaded = true;
  Material* material = item->orignalMat.Get();
  auto tracked = trackMatAssetDic.find(item->key);
  // The clone sets are keyed by address, which a new material can reuse, so a set is taken only if
  // its shared reference still leads to this material.
  CloneSet* clones = tracked != trackMatAssetDic.end() && tracked->second.shared.Get() == material ? &tracked->second
                                                                                                   : nullptr;
  for (PropertyItem* p : item->properties) {
    if (Live(material)) material->SetTexture(p->name, p->texture.Get());
    if (!clones) continue;
    for (const Runtime::Ref<Material>& clone : clones->clones)
      if (Live(clone.Get())) clone->SetTexture(p->name, p->texture.Get());
  }
}

void MaterialPools::GiveBackTextures(MaterialItem* item) {
  for (PropertyItem* p : item->properties) {
    // Removed before the cancel, so that an answer arriving from then on is refused by OnTexture.
    // An id of 0 means there is nothing to give back; otherwise a loaded texture is released and
    // an outstanding load cancelled.
    liveProperties_.erase(p);
    if (p->textureSerialId != 0) {
      if (p->textureLoaded) {
        TexturePools::Instance().ReleaseTexture(p->abName, p->assetName);
      } else {
        TexturePools::Instance().CancleLoadTexture(p->textureSerialId);
      }
    }
    GiveRecord(p);
  }
  item->properties.clear();
}

void MaterialPools::ReleaseMatAssets(Material* material) {
  if (!SystemInfos::GetIsAssetBundle() || !isInitialized) return;
  // Found by address alone, so a material already pending destruction can still give up its
  // reference.
  auto it = material ? materialDic.find(material) : materialDic.end();
  if (it == materialDic.end() || it->second->refCount <= 0) {
    Debug::LogFormat(LogType::Error, "[MaterialPools] ReleaseMatAssets!!! {0} {1}，引于小于0",
                     Live(material) ? material->name() : std::string("null"),
                     it == materialDic.end() ? std::string() : std::to_string(it->second->refCount));
    return;
  }
  MaterialItem* item = it->second;
  if (--item->refCount > 0) return;
  // After two requests the first release goes from 2 to 1 and stops above; the second reaches 0.
  // The map entry goes first, so a lookup made while the textures are given back no longer finds
  // the record.
  materialDic.erase(it);
  GiveBackTextures(item);
  GiveRecord(item);
}

bool MaterialPools::IsMatAssetLoaded(const Material* material) const {
  if (!material) return true;
  const MaterialItem* item = FindRecord(material);
  // A material without a record has nothing to wait for and counts as ready.
  return !item || item->isAssetAllLoaded;
}

void MaterialPools::TryChangeLoadPriority(Material* material, LoadPriority loadPriority) {
  if (!Live(material)) return;
  auto it = materialDic.find(material);
  if (it == materialDic.end() || it->second->isAssetAllLoaded) return;
  for (PropertyItem* p : it->second->properties) {
    // Only outstanding loads are moved. The new priority is not stored in the property, so a later
    // retry uses the old one.
    if (p->textureSerialId != 0 && !p->texture)
      TexturePools::Instance().TryChangeLoadPriority(p->abName, p->assetName, loadPriority);
  }
}

void MaterialPools::TrackOrignalMatAsset(Material* orignalMaterial, Material* cloneMaterial) {
  if (!orignalMaterial || !cloneMaterial) return;
  auto [it, inserted] = trackMatAssetDic.try_emplace(orignalMaterial);
  CloneSet& set = it->second;
  if (inserted) {
    ++trackOrignalMatCount;
    set.shared = orignalMaterial;
  } else if (set.shared.Get() != orignalMaterial) {
    // Left behind by a dead material at the same address: start again.
    trackCloneMatCount -= static_cast<std::int32_t>(set.clones.size());
    set.clones.clear();
    set.shared = orignalMaterial;
  }
  // Tracking only records the clone and sets no texture on it. A clone tracked twice is stored and
  // counted twice, and each untrack removes one entry.
  ++trackCloneMatCount;
  set.clones.emplace_back(cloneMaterial);
}

void MaterialPools::UnTrackTrackOrignalMatAsset(Material* orignalMaterial, Material* cloneMaterial) {
  if (!orignalMaterial) return;
  auto it = trackMatAssetDic.find(orignalMaterial);
  if (it == trackMatAssetDic.end()) return;
  auto& clones = it->second.clones;
  auto found = std::find_if(clones.begin(), clones.end(),
                            [&](const Runtime::Ref<Material>& c) { return c.Get() == cloneMaterial; });
  if (found != clones.end()) {
    clones.erase(found);
    --trackCloneMatCount;
  }
  // The set leaves with its last clone, which keeps trackOrignalMatCount equal to the number of
  // sets.
  if (clones.empty()) {
    --trackOrignalMatCount;
    trackMatAssetDic.erase(it);
  }
}

void MaterialPools::OnGameStop() {
  for (auto& [key, item] : materialDic) {
    GiveBackTextures(item);
    GiveRecord(item);
  }
  materialDic.clear();
  liveProperties_.clear();
  trackMatAssetDic.clear();
  trackOrignalMatCount = 0;
  trackCloneMatCount = 0;
  // Until Initialize is called again, requests and releases return without effect, so a release
  // that comes after the stop logs no error.
  isInitialized = false;
}

}  // namespace SrpEngine::WebGL
