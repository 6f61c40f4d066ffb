/*
 * Keeps one record per cloned renderer, found by instance id through a dictionary and walked in
 * insertion order through a linked list; the two must change together. The first request for
 * clones builds the record and later ones answer from it. The calls that put shared materials on a
 * recorded renderer first drop its record through RemoveRendererItem, which destroys the clones.
 * Update walks the list with a cursor that survives between frames, so removing a node has to keep
 * that cursor valid.
 */
#include "assets/attach/material_mgr.h"

#include "assets/pools/material_pools.h"
#include "assets/pools/pool_records.h"

namespace SrpEngine::WebGL {

using Runtime::Material;
using Runtime::Renderer;

namespace {

// Null entries are kept, so an index in the result is still the material slot.
std::vector<Material*> Plain(const std::vector<Runtime::Ref<Material>>& refs) {
  std::vector<Material*> out;
  out.reserve(refs.size());
  for (const auto& m : refs) out.push_back(m.Get());
  return out;
}

}  // namespace

// Only drops references. Destroying clones is left to RemoveRendererItem.
void MaterialMgr::RendererItem::Clear() {
  rendererID = 0;
  renderer = nullptr;
  sharedMats.clear();
  cloneMats.clear();
  iter = nullptr;
}

MaterialMgr& MaterialMgr::Instance() {
  static MaterialMgr* const instance = new MaterialMgr();
  return *instance;
}

MaterialMgr::RendererItem* MaterialMgr::Find(const Renderer* renderer) const {
  if (!renderer) return nullptr;
  auto it = rendererItemDict.find(renderer->GetInstanceID());
  return it == rendererItemDict.end() ? nullptr : it->second;
}

// In art edit mode the caller gets the shared materials themselves and no record is made.
// Otherwise the pointers are borrowed: they are valid until the record is removed.
std::vector<Material*> MaterialMgr::GetClonedMaterials(Renderer* renderer) {
  if (!renderer) return {};
  if (isArtEdit) return renderer->sharedMaterials();
  if (RendererItem* item = Find(renderer)) return Plain(item->cloneMats);
  RendererItem* item = TakeRecord<RendererItem>();
  item->renderer = renderer;
  item->rendererID = renderer->GetInstanceID();
  // The shared list is read before materials() yields the clones, so the record holds what the
  // renderer had beforehand.
  for (Material* m : renderer->sharedMaterials()) item->sharedMats.emplace_back(m);
  for (Material* m : renderer->materials()) item->cloneMats.emplace_back(m);
  item->iter = rendererItemList.AddLast(item);
  rendererItemDict.emplace(item->rendererID, item);
  MaterialPools& pool = MaterialPools::Instance();
  // Pairs are matched by slot up to the shorter list; a slot with a null on either side is not
  // tracked.
  for (std::size_t i = 0; i < item->sharedMats.size() && i < item->cloneMats.size(); ++i) {
    if (item->sharedMats[i] && item->cloneMats[i])
      pool.TrackOrignalMatAsset(item->sharedMats[i].Get(), item->cloneMats[i].Get());
  }
  return Plain(item->cloneMats);
}

Material* MaterialMgr::GetClonedMaterial(Renderer* renderer) {
  // A renderer already cloned answers without a list: effects ask every frame.
  if (renderer && !isArtEdit)
    if (RendererItem* item = Find(renderer)) return item->cloneMats.empty() ? nullptr : item->cloneMats.front().Get();
  std::vector<Material*> all = GetClonedMaterials(renderer);
  return all.empty() ? nullptr : all.front();
}

std::vector<Material*> MaterialMgr::GetSharedMaterials(Renderer* renderer) const {
  if (!renderer) return {};
  if (const RendererItem* item = Find(renderer)) return Plain(item->sharedMats);
  return renderer->sharedMaterials();
}

Material* MaterialMgr::GetSharedMaterial(Renderer* renderer) const {
  std::vector<Material*> all = GetSharedMaterials(renderer);
  return all.empty() ? nullptr : all.front();
}

// The record goes back to its pool at the end, so the caller must not use the item afterwards.
void MaterialMgr::RemoveRendererItem(RendererItem* item) {
  // Moves the cursor off the node about to be removed; otherwise the next Update would start from
  // a dead node.
  if (updateRendererItemIter == item->iter) updateRendererItemIter = updateRendererItemIter->Next();
  MaterialPools& pool = MaterialPools::Instance();
  for (std::size_t i = 0; i < item->cloneMats.size(); ++i) {
    Material* clone = item->cloneMats[i].Get();
    if (!clone) continue;
    Material* shared = i < item->sharedMats.size() ? item->sharedMats[i].Get() : nullptr;
    if (shared) pool.UnTrackTrackOrignalMatAsset(shared, clone);
    Runtime::Object::Destroy(clone);
    item->cloneMats[i] = nullptr;
  }
  item->cloneMats.clear();
  rendererItemList.Remove(item->iter);
  rendererItemDict.erase(item->rendererID);
  GiveRecord(item);
}

void MaterialMgr::ResumeSharedMaterials(Renderer* renderer) {
  RendererItem* item = Find(renderer);
  if (!item) return;
  // Copied out first, because removing the record empties the list it comes from.
  const std::vector<Material*> shared = Plain(item->sharedMats);
  RemoveRendererItem(item);
  renderer->SetSharedMaterials(shared);
}

void MaterialMgr::SetSharedMaterial(Renderer* renderer, Material* material) {
  if (!renderer) return;
  if (RendererItem* item = Find(renderer)) RemoveRendererItem(item);
  renderer->SetSharedMaterial(material);
}

void MaterialMgr::SetSharedMaterials(Renderer* renderer, std::span<Material* const> sharedMaterials) {
  if (!renderer) return;
  if (RendererItem* item = Find(renderer)) RemoveRendererItem(item);
  renderer->SetSharedMaterials(sharedMaterials);
}

// Copies back just the render queue and keywords; other changes made to the clones, such as
// textures, stay.
void MaterialMgr::ResumeMaterialsKeywordsAndRenderQueue(Renderer* renderer) {
  const RendererItem* item = Find(renderer);
  if (!item) return;
  for (std::size_t i = 0; i < item->sharedMats.size() && i < item->cloneMats.size(); ++i) {
    Material* shared = item->sharedMats[i].Get();
    Material* clone = item->cloneMats[i].Get();
    if (!shared || !clone) continue;
    clone->SetRenderQueue(shared->renderQueue());
    clone->SetShaderKeywords(shared->shaderKeywords());
  }
}

bool MaterialMgr::TryGetSharedAndCloneMaterials(Renderer* renderer, std::vector<Material*>& sharedMaterials,
                                                std::vector<Material*>& cloneMaterials) const {
  const RendererItem* item = Find(renderer);
  if (!item) {
    // Emptied on a miss so that a caller reusing the same vectors does not see the previous
    // renderer's materials.
    sharedMaterials.clear();
    cloneMaterials.clear();
    return false;
  }
  sharedMaterials = Plain(item->sharedMats);
  cloneMaterials = Plain(item->cloneMats);
  return true;
}

// A pass stops at the end of the list and the next frame starts again at the front: 25 records
// take three frames, 10, 10 and 5.
void MaterialMgr::Update() {
  if (!updateRendererItemIter) updateRendererItemIter = rendererItemList.First();
  for (int visited = 0; updateRendererItemIter && visited < checkRendererItemCountPerFrame; ++visited) {
    RendererItem* item = updateRendererItemIter->Value();
    // Advanced before the removal, which unlinks the current node.
    updateRendererItemIter = updateRendererItemIter->Next();
    if (!item->renderer || item->renderer->IsDestroyPending()) RemoveRendererItem(item);
  }
}

void MaterialMgr::OnGameStop() {
  // The clones stay; the material pool drops its tracking on its own stop.
  for (RendererItem* item : rendererItemList) GiveRecord(item);
  rendererItemList.Clear();
  rendererItemDict.clear();
  updateRendererItemIter = nullptr;
}

}  // namespace SrpEngine::WebGL
