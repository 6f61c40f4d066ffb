// The registry of renderers whose materials were cloned. Code that changes
// one renderer's look asks for its clones; the manager remembers the shared
// materials the renderer had, registers every clone with the material pool
// (so textures arriving later reach it too), and destroys the clones when the
// renderer gets its shared materials back or is destroyed (a check of 10
// records a frame finds dead renderers). Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/cached_linked_list.h"
#include "core/object_pools.h"
#include "runtime/render/renderer.h"

namespace SrpEngine::WebGL {

class MaterialMgr {
 public:
  struct RendererItem final : IPoolItem {
    Runtime::InstanceId rendererID = 0;
    Runtime::Ref<Runtime::Renderer> renderer;
    std::vector<Runtime::Ref<Runtime::Material>> sharedMats;
    std::vector<Runtime::Ref<Runtime::Material>> cloneMats;
    CachedLinkedList<RendererItem*>::Node* iter = nullptr;
    void Clear() override;
  };
  static constexpr int checkRendererItemCountPerFrame = 10;

  static MaterialMgr& Instance();

  std::vector<Runtime::Material*> GetClonedMaterials(Runtime::Renderer* renderer);
  Runtime::Material* GetClonedMaterial(Runtime::Renderer* renderer);
  std::vector<Runtime::Material*> GetSharedMaterials(Runtime::Renderer* renderer) const;
  Runtime::Material* GetSharedMaterial(Runtime::Renderer* renderer) const;
  void ResumeSharedMaterials(Runtime::Renderer* renderer);
  void SetSharedMaterial(Runtime::Renderer* renderer, Runtime::Material* material);
  void SetSharedMaterials(Runtime::Renderer* renderer, std::span<Runtime::Material* const> sharedMaterials);
  void ResumeMaterialsKeywordsAndRenderQueue(Runtime::Renderer* renderer);
  // True with both arrays of the renderer's record; false with both empty.
  bool TryGetSharedAndCloneMaterials(Runtime::Renderer* renderer, std::vector<Runtime::Material*>& sharedMaterials,
                                     std::vector<Runtime::Material*>& cloneMaterials) const;
  void Update();
  void OnGameStop();
  void OnGameStartup() {}
  bool IsArtEdit() const { return isArtEdit; }

  int RecordCount() const { return static_cast<int>(rendererItemDict.size()); }

  bool isArtEdit = false;

 private:
  MaterialMgr() = default;
  RendererItem* Find(const Runtime::Renderer* renderer) const;
  void RemoveRendererItem(RendererItem* item);

  std::unordered_map<Runtime::InstanceId, RendererItem*> rendererItemDict;
  CachedLinkedList<RendererItem*> rendererItemList;
  CachedLinkedList<RendererItem*>::Node* updateRendererItemIter = nullptr;
};

}  // namespace SrpEngine::WebGL
