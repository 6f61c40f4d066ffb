/*
 * Shifts the sorting orders of renderers by an offset kept per object name. Both groups get the
 * name from ObjectNameMgr, find or create its offset, and advance their own static counter only
 * when the name was new. The effect group collects renderers from the object and its children,
 * while the instancing group is handed them.
 */
#include "render/quality/sorting_order_groups.h"

#include "core/list_pool.h"

namespace SrpEngine {

void EffectOrderGroup::RefreshRenderOrder(Runtime::GameObject* effectObj) {
  if (!effectObj) return;
  const std::string name = ObjectNameMgr::Instance().GetObjectName(effectObj);
  if (invalidDic_.contains(name)) return;
  // The entry is made before renderers are looked for. If none turn up the counter stays put, so
  // the next new name gets the same offset.
  auto [it, isNew] = groupOrder_.try_emplace(name, curOrder_);
  const int offset = it->second;
  std::unique_ptr<std::vector<Runtime::Renderer*>> renderers = SrpEngine::ListPool<Runtime::Renderer*>::Get();
  effectObj->GetComponentsInChildren(*renderers, true);
  if (renderers->empty()) {
    invalidDic_.insert(name);
  } else {
    for (Runtime::Renderer* r : *renderers)
      if (r) r->SetSortingOrder(offset + r->sortingOrder());
    if (isNew) curOrder_ = AdvanceOrder(curOrder_, kStep);
  }
  SrpEngine::ListPool<Runtime::Renderer*>::Release(std::move(renderers));
}

void EffectOrderGroup::OnGameStop() {
  curOrder_ = 0;
  groupOrder_.clear();
}

void GPUInstancingOrderGroup::RefreshRenderOrder(Runtime::Object* object,
                                                 std::span<Runtime::MeshRenderer* const> renderer) {
  if (renderer.empty()) return;
  const std::string name = ObjectNameMgr::Instance().GetObjectName(object);
  auto [it, isNew] = groupOrder_.try_emplace(name, curOrder_);
  for (Runtime::MeshRenderer* r : renderer)
    if (r) r->SetSortingOrder(it->second + r->sortingOrder());
  if (isNew) curOrder_ = AdvanceOrder(curOrder_, kStep);
}

void GPUInstancingOrderGroup::OnGameStop() {
  curOrder_ = 0;
  groupOrder_.clear();
}

}  // namespace SrpEngine
