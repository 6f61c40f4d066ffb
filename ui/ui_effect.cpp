/*
 * Keeps a set of ordinary renderers in step with the UI around them. Awake records the renderers
 * with their orders, and SetOverrideOrder later maps those orders into the range it is given.
 * Alpha, clip, depth-test and stencil changes are written into the cloned materials from
 * GetCloneMaterialList, and the state flags decide in TryResumeSharedMaterials whether the clones
 * can go. Under a stencil mask, a ClearMaskGraphic takes over the clearing of the stencil.
 * UIEffectStencil writes fixed stencil values into the same clones.
 */
#include "ui/ui_effect.h"

#include <algorithm>
#include <cmath>

#include "assets/attach/material_mgr.h"
#include "core/layer/game_layers.h"
#include "core/list_pool.h"
#include "core/srp_time.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/render/camera.h"
#include "runtime/render/particle_system.h"
#include "runtime/scene/game_object.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/canvas_group.h"
#include "runtime/ui/canvas_renderer.h"
#include "runtime/ui/canvas_scaler.h"
#include "runtime/ui/rect_transform.h"
#include "runtime/ui/vertex_helper.h"
#include "ui/override_order_group_mgr.h"
#include "ui/ui_override_order.h"

using Runtime::Material;
using Runtime::Renderer;
using Runtime::UI::Canvas;
using Runtime::UI::Mask;
using SrpEngine::WebGL::MaterialMgr;

namespace {

// Every renderer's order is raised by this, as the orders of models are only
// for particle renderers.
constexpr std::int32_t kRendererOrderBase = 60000;

// Copied one by one in OnGraphicUpdateComplete from the masked UI material to the clones.
constexpr const char* kStencilPropertyName[] = {"_StencilComp", "_Stencil", "_StencilOp",
                                                "_StencilWriteMask", "_StencilReadMask", "_ColorMask"};

// The search starts at t itself and goes up; a disabled mask is passed over, so the nearest
// working one wins.
Mask* FindActiveMask(const Runtime::Transform* t) {
  for (; t; t = t->parent()) {
    Mask* mask = t->gameObject()->GetComponent<Mask>();
    if (mask && mask->isActiveAndEnabled()) return mask;
  }
  return nullptr;
}

// Inactive children are searched too. Graphics with destruction pending are still found below the
// mask, so they are skipped; counting one would stop a replacement from being made.
ClearMaskGraphic* LiveClearMaskBelow(const Runtime::GameObject* go) {
  std::vector<ClearMaskGraphic*> found;
  go->GetComponentsInChildren(found, true);
  for (ClearMaskGraphic* g : found)
    if (!g->IsDestroyPending() && !g->gameObject()->IsDestroyPending()) return g;
  return nullptr;
}

// Switching the mask off and on makes it build its materials again after a clear graphic appears
// or goes. Callers pass a mask from FindActiveMask, so it was enabled before and ends enabled.
void RebuildMaskMaterials(Mask* mask) {
  mask->SetEnabled(false);
  mask->SetEnabled(true);
}

}  // namespace

// Null once destruction is pending, so a caller does not work on an object that is going away.
Runtime::GameObject* UIEffect::GetTarget() { return IsDestroyPending() ? nullptr : gameObject(); }

ClearMaskGraphic* UIEffect::clearMaskGraphic() const { return clearMaskGraphic_.Get(); }

// The stable sort keeps creation order among equal orders: recorded orders 2, 0, 2 become 60000,
// 60002, 60002, with the first 2 still ahead of the second.
void UIEffect::FillSortOrderList() {
  for (const auto& [renderer, order] : renderDic_) sortOrderList_->push_back({renderer, order + kRendererOrderBase});
  std::stable_sort(sortOrderList_->begin(), sortOrderList_->end(),
                   [](const RendererItem& a, const RendererItem& b) { return a.order < b.order; });
}

// Renderers with equal recorded orders share one output order and each new value takes the next,
// up to maxOrder - 1. With order 10, maxOrder 13 and sorted values 60000, 60002, 60002, 60005,
// 60007, the results are 10, 11, 11, 12, 12, and incOrder is 3 because steps are counted even at
// the cap. orderOffset is added after the cap.
void UIEffect::SetOverrideOrder(std::int32_t order, std::int32_t, std::int32_t maxOrder, std::int32_t& incOrder) {
  incOrder = 0;
  // The sorted list is built on the first call and then reused, since renderDic_ is filled once in
  // Awake.
  if (!sortOrderList_) {
    sortOrderList_ = std::make_unique<std::vector<RendererItem>>();
    sortOrderList_->reserve(renderDic_.size());
    FillSortOrderList();
  } else if (sortOrderList_->empty() && !renderDic_.empty()) {
    FillSortOrderList();
  }
  if (sortOrderList_->empty()) return;
  const std::int32_t cap = maxOrder - 1;
  std::int32_t cur = std::min(cap, order);
  std::int32_t prev = sortOrderList_->front().order;
  for (const RendererItem& item : *sortOrderList_) {
    Renderer* r = item.renderer.Get();
    if (!r) continue;
    if (item.order != prev) {
      cur = std::min(cap, cur + 1);
      ++incOrder;
      prev = item.order;
    }
    r->SetSortingOrder(cur + orderOffset);
  }
}

void UIEffect::SetIsSupportMask(bool flag) {
  if (flag == isSupportMask_) return;
  TryRemoveClearMaskGraphic();
  isSupportMask_ = flag;
  // Needs the new flag value, as it returns at once while mask support is off.
  TryAddClearMaskGraphic();
  SetMaterialDirty();
}

void UIEffect::RevertLayer(Renderer* renderer) {
  if (renderer) renderer->gameObject()->SetLayer(0);
}

// Appends without clearing the list, and adds nothing outside play. Entries can be null, so
// callers test each one. Asking makes clones, so call it only when there is something to write.
void UIEffect::GetCloneMaterialList(std::vector<Material*>& list) {
  if (!Runtime::Application::isPlaying()) return;
  MaterialMgr& mgr = MaterialMgr::Instance();
  for (const auto& [renderer, order] : renderDic_)
    if (Renderer* r = renderer.Get())
      for (Material* m : mgr.GetClonedMaterials(r)) list.push_back(m);
}

// The helper sets groupCanvas_ and rootCanvasTransform_, which SetClipRect depends on.
void UIEffect::JoinGroup() { RejoinOrderGroup(this, groupCanvas_, rootCanvasTransform_); }

// The canvas names the group to leave, so it is reset only after the removal.
void UIEffect::LeaveGroup() {
  OverrideOrderGroupMgr::Instance().RemoveFromGroup(groupCanvas_.Get(), this);
  groupCanvas_.Reset();
}

// The first pass looks at the particle systems present now, which catches those added since Awake;
// the second covers the recorded renderers of other kinds.
void UIEffect::CullChanged(bool cull) {
  std::vector<Runtime::ParticleSystem*> systems;
  gameObject()->GetComponentsInChildren(systems);
  for (Runtime::ParticleSystem* ps : systems)
    if (auto* r = ps->gameObject()->GetComponent<Runtime::ParticleSystemRenderer>()) r->SetEnabled(!cull);
  for (const auto& [renderer, order] : renderDic_)
    if (Renderer* r = renderer.Get()) r->SetEnabled(!cull);
}

// The clones hold this effect's own values, so one remaining reason is enough to keep them. A
// parent clip mask counts even before its rectangle arrives. The exact test against 1 works
// because a product of ones is exactly 1.
void UIEffect::TryResumeSharedMaterials() {
  if (zTestOff_ || isCliped_ || canvasGroupAlpha_ != 1.0f || isMasked_ || parentClipMask()) return;
  MaterialMgr& mgr = MaterialMgr::Instance();
  for (const auto& [renderer, order] : renderDic_)
    if (Renderer* r = renderer.Get()) mgr.ResumeSharedMaterials(r);
}

// The groups are cached so that UpdateAlpha only has to multiply; enabling and reparenting refresh
// the list.
void UIEffect::RefillCanvasGroups() {
  canvasGroupList_.clear();
  std::vector<Runtime::UI::CanvasGroup*> groups;
  gameObject()->GetComponentsInParent(groups);
  for (Runtime::UI::CanvasGroup* g : groups) canvasGroupList_.emplace_back(g);
}

// Nested groups multiply: alphas 0.5 and 0.8 give 0.4. Groups that are gone are skipped, and no
// groups at all gives 1.
void UIEffect::UpdateAlpha() {
  float alpha = 1.0f;
  for (const auto& group : canvasGroupList_)
    if (const Runtime::UI::CanvasGroup* g = group.Get()) alpha *= g->alpha();
  // Returning before the clones are requested lets an effect that stays at full alpha keep its
  // shared materials.
  if (alpha == canvasGroupAlpha_) return;
  canvasGroupAlpha_ = alpha;
  auto copies = SrpEngine::ListPool<Material*>::Get();
  GetCloneMaterialList(*copies);
  for (Material* m : *copies)
    if (m) m->SetFloat("_AlphaMultiplier", alpha);
  SrpEngine::ListPool<Material*>::Release(std::move(copies));
  TryResumeSharedMaterials();
}

void UIEffect::TrySetZTestOff() {
  if (!isOffZTest) return;
  // This flag keeps TryResumeSharedMaterials from dropping the clones that carry the setting.
  zTestOff_ = true;
  auto copies = SrpEngine::ListPool<Material*>::Get();
  GetCloneMaterialList(*copies);
  for (Material* m : *copies)
    if (m) m->SetFloat("_ZTest", 8.0f);
  SrpEngine::ListPool<Material*>::Release(std::move(copies));
}

void UIEffect::SetClipRect(const Runtime::Rect& clipRect, bool validRect) {
  const Runtime::Transform* root = rootCanvasTransform_.Get();
  // Without a camera or root canvas the corners cannot be mapped, so the call has no effect, not
  // even on the base class.
  if (!rootCamera_.Get() || !root) return;
  MaskableGraphic::SetClipRect(clipRect, validRect);
  auto copies = SrpEngine::ListPool<Material*>::Get();
  GetCloneMaterialList(*copies);
  if (validRect) {
    isCliped_ = true;
    // The rectangle is in the root canvas's local space, and the clones need its two opposite
    // corners. One at (10, 20) sized 100 by 50 gives (10, 20) and (110, 70) before the transform.
    Runtime::Vector3 a = root->TransformPoint({clipRect.x, clipRect.y, 0});
    Runtime::Vector3 b = root->TransformPoint({clipRect.xMax(), clipRect.yMax(), 0});
    float clipSpace = 0.0f;
    const Canvas* group = groupCanvas_.Get();
    // With a world camera the corners go on to screen space and the clones are told so with 1;
    // otherwise they stay in world space with 0.
    if (const Runtime::Camera* cam = group ? group->worldCamera() : nullptr) {
      a = cam->WorldToScreenPoint(a);
      b = cam->WorldToScreenPoint(b);
      clipSpace = 1.0f;
    }
    for (Material* m : *copies) {
      if (!m) continue;
      m->SetFloat("_EnableClipRect", 1.0f);
      m->SetFloat("_ClipSpaceClipRect", clipSpace);
      m->SetVector("_ClipRect", {a.x, a.y, b.x, b.y});
    }
  } else {
    for (Material* m : *copies)
      if (m) m->SetFloat("_EnableClipRect", 0.0f);
  }
  SrpEngine::ListPool<Material*>::Release(std::move(copies));
  TryResumeSharedMaterials();
}

// An empty mesh: the element is a graphic only to take part in clipping, culling and masking,
// while the renderers do the drawing.
void UIEffect::OnPopulateMesh(Runtime::UI::VertexHelper& vh) { vh.Clear(); }

// By now the canvas renderer holds the material the mask has modified, so the right stencil values
// can be read from it instead of being worked out here.
void UIEffect::OnGraphicUpdateComplete() {
  if (!Runtime::Application::isPlaying() || !isSupportMask_) return;
  const Runtime::UI::CanvasRenderer* cr = canvasRenderer();
  const Material* masked = cr ? cr->GetMaterial() : nullptr;
  if (!masked) return;
  Mask* mask = FindActiveMask(transform());
  if (!mask || !mask->graphic()) return;
  if (auto* maskRenderer = mask->gameObject()->GetComponent<Runtime::UI::CanvasRenderer>()) {
    // The mask's own step that clears the stencil after its children is dropped, as the effects
    // still need the stencil when they draw. ClearMaskGraphic zeroes it later.
    maskRenderer->SetPopMaterialCount(0);
    maskRenderer->SetHasPopInstruction(false);
  }
  auto copies = SrpEngine::ListPool<Material*>::Get();
  GetCloneMaterialList(*copies);
  for (Material* m : *copies) {
    if (!m) {
      Runtime::Debug::LogError("特效丢失材质球" + gameObject()->name());
      continue;
    }
    // Only properties that both materials have are copied, so a shader without stencil support is
    // left alone.
    for (const char* name : kStencilPropertyName)
      if (m->HasProperty(name) && masked->HasProperty(name)) m->SetInt(name, masked->GetInt(name));
  }
  SrpEngine::ListPool<Material*>::Release(std::move(copies));
  isMasked_ = true;
}

// Effects under the same mask share one clear graphic. The effect that creates it holds the
// reference; the others find it below the mask and leave their own reference empty.
void UIEffect::TryAddClearMaskGraphic() {
  if (!Runtime::Application::isPlaying() || !isSupportMask_) return;
  Mask* mask = FindActiveMask(transform());
  if (!mask) return;
  ClearMaskGraphic* existing = LiveClearMaskBelow(mask->gameObject());
  // A held graphic that is not the one under the current mask is left from an earlier place, for
  // instance after a reparent.
  if (ClearMaskGraphic* held = clearMaskGraphic_.Get(); held && held != existing) {
    Runtime::Object::Destroy(held->gameObject());
    clearMaskGraphic_.Reset();
  }
  if (existing) return;
  Runtime::GameObject* go = Runtime::GameObject::Create("ClearMask");
  go->AddComponent<Runtime::RectTransform>();
  go->transform()->SetParent(mask->transform(), false);
  // Last among the mask's children, since zeroing the stencil any earlier would take it from
  // content that still has to draw.
  go->transform()->SetAsLastSibling();
  go->AddComponent<Runtime::UI::CanvasRenderer>();
  clearMaskGraphic_.Reset(go->AddComponent<ClearMaskGraphic>());
  go->AddComponent<UIOverrideOrder>();
  RebuildMaskMaterials(mask);
}

// Only the effect holding the reference can remove the graphic; for the others this does nothing.
void UIEffect::TryRemoveClearMaskGraphic() {
  if (!Runtime::Application::isPlaying() || !isSupportMask_) return;
  ClearMaskGraphic* held = clearMaskGraphic_.Get();
  if (!held || !held->transform()->parent()) return;
  // Starts at the graphic's parent and not at this effect, which may already sit under another
  // mask.
  Mask* mask = FindActiveMask(held->transform()->parent());
  if (!mask) return;
  std::vector<UIEffect*> effects;
  mask->gameObject()->GetComponentsInChildren(effects);
  // Any enabled effect with mask support below the mask still needs the graphic, this one
  // included.
  for (const UIEffect* e : effects)
    if (e->isSupportMask_ && e->isActiveAndEnabled()) return;
  Runtime::Object::Destroy(held->gameObject());
  clearMaskGraphic_.Reset();
  RebuildMaskMaterials(mask);
}

// The recorded orders must be the ones the renderers came with, because SetOverrideOrder
// overwrites them on the renderers and later works from the record alone.
void UIEffect::Awake() {
  SetRaycastTarget(false);
  gameObject()->GetOrAddComponent<Runtime::UI::CanvasRenderer>();
  if (Runtime::Application::isPlaying()) JoinGroup();
  std::vector<Renderer*> renderers;
  gameObject()->GetComponentsInChildren(renderers, true);
  const int layer = GameLayers::UIEffect1();
  for (Renderer* r : renderers) {
    // A negative layer means the project has none by that name; the order is recorded all the
    // same.
    if (layer >= 0) r->gameObject()->SetLayer(layer);
    renderDic_.emplace_back(r, r->sortingOrder());
  }
  if (!onCullStateChanged()) SetOnCullStateChanged(Runtime::UI::CullStateChangedEvent::Get());
  cullListener_ = onCullStateChanged()->AddListener([this](bool cull) { CullChanged(cull); });
  const Canvas* canvas = gameObject()->GetComponentInParent<Canvas>(true);
  // Stays null for a canvas without a camera, and SetClipRect then does nothing.
  rootCamera_.Reset(canvas ? canvas->worldCamera() : nullptr);
}

void UIEffect::OnEnable() {
  MaskableGraphic::OnEnable();
  if (isCliped_ || isMasked_) {
    isCliped_ = isMasked_ = false;
    TryResumeSharedMaterials();
  }
  RefillCanvasGroups();
  UpdateAlpha();
  TrySetZTestOff();
  TryAddClearMaskGraphic();
  // The author's depth-test switch stays on (and keeps the copies).
  isMasked_ = isCliped_ = false;
  TryRemoveClearMaskGraphic();
  TryResumeSharedMaterials();
  RecalculateClipping();
  // Must come before SetClipRect below, which reads the canvas and root transform set here.
  if (Runtime::Application::isPlaying()) JoinGroup();
  if (Runtime::UI::RectMask2D* mask = parentClipMask()) SetClipRect(mask->canvasRect(), true);
  // Time-scale-free steps measure from now, not from start-up.
  timeAtLastFrame_ = SrpEngine::Modules::SRPTime::GetFrameTime();
}

void UIEffect::OnDisable() {
  MaskableGraphic::OnDisable();
  // Cleared before TryResumeSharedMaterials, which would otherwise keep the clones. A canvas group
  // alpha other than 1 or a parent clip mask still keeps them.
  isMasked_ = isCliped_ = zTestOff_ = false;
  TryRemoveClearMaskGraphic();
  TryResumeSharedMaterials();
}

void UIEffect::OnTransformParentChanged() {
  MaskableGraphic::OnTransformParentChanged();
  if (!Runtime::Application::isPlaying()) return;
  if (isCliped_ || isMasked_) {
    isCliped_ = isMasked_ = false;
    TryResumeSharedMaterials();
  }
  JoinGroup();
  // JoinGroup has already switched groupCanvas_, so this marks the group of the new place.
  OverrideOrderGroupMgr::Instance().SetGroupCanvasDirty(groupCanvas_.Get());
  RefillCanvasGroups();
  // This effect is no longer below the old mask, so only effects that stayed there can keep the
  // old graphic. The add that follows searches from the new parent.
  TryRemoveClearMaskGraphic();
  TryAddClearMaskGraphic();
  isMasked_ = zTestOff_ = isCliped_ = false;
  TryRemoveClearMaskGraphic();
  TryResumeSharedMaterials();
}

void UIEffect::OnCanvasGroupChanged() { UpdateAlpha(); }

void UIEffect::OnDestroy() {
  MaskableGraphic::OnDestroy();
  if (Runtime::Application::isPlaying()) {
    LeaveGroup();
    rootCanvasTransform_.Reset();
  }
  if (Runtime::UI::CullStateChangedEvent* event = onCullStateChanged()) {
    // Detached before the release, so the graphic does not keep pointing at an event it has given
    // back.
    SetOnCullStateChanged(nullptr);
    Runtime::UI::CullStateChangedEvent::Release(event);
  }
  canvasGroupList_.clear();
}

void UIEffect::Update() {
  if (!IsIgnoreTimeScale) return;
  // Gathered once, inactive systems included; systems added later are not stepped.
  if (!particleSystemsGathered_) {
    std::vector<Runtime::ParticleSystem*> systems;
    gameObject()->GetComponentsInChildren(systems, true);
    for (Runtime::ParticleSystem* ps : systems) particleSystems_.emplace_back(ps);
    particleSystemsGathered_ = true;
  }
  const float now = SrpEngine::Modules::SRPTime::GetFrameTime();
  // Measured on every update, also at normal speed, so the first step after a pause begins covers
  // one frame: 10.02 after 10.00 gives 0.02.
  deltaTime_ = now - timeAtLastFrame_;
  timeAtLastFrame_ = now;
  // At any other time scale the systems advance by themselves, and a manual step would add to
  // that.
  if (std::abs(Runtime::Time::timeScale()) >= 1e-6f) return;
  for (const auto& ref : particleSystems_)
    if (Runtime::ParticleSystem* ps = ref.Get()) {
      // Child systems are left out of the call because they have their own entries in the list and
      // would be stepped twice.
      ps->Simulate(deltaTime_, false, false);
      ps->Play(false);
    }
}

// These are the same four settings that the copy constructor carries over; everything else is
// rebuilt at run time.
void UIEffect::VisitFields(Runtime::FieldVisitor& v) {
  MaskableGraphic::VisitFields(v);
  Visit(v, "orderOffset", orderOffset);
  Visit(v, "IsIgnoreTimeScale", IsIgnoreTimeScale);
  Visit(v, "isOffZTest", isOffZTest);
  Visit(v, "isSupportMask", isSupportMask_);
}

// --- the stencil writer ---

void UIEffectStencil::ApplyStencil() {
  // Null when the object has no UIEffect and after OnDisable; there is then nothing to write.
  UIEffect* effect = uiEffect_.Get();
  if (!effect) return;
  auto copies = SrpEngine::ListPool<Material*>::Get();
  effect->GetCloneMaterialList(*copies);
  for (Material* m : *copies) {
    if (!m) continue;
    m->SetFloat("_Stencil", stencil);
    m->SetFloat("_StencilComp", static_cast<float>(stencilComp));
    m->SetFloat("_StencilOp", static_cast<float>(stencilOp));
    m->SetFloat("_StencilReadMask", readMask);
    m->SetFloat("_StencilWriteMask", writeMask);
  }
  SrpEngine::ListPool<Material*>::Release(std::move(copies));
}

// Every enable starts the frame count over and writes once at once, ahead of the writes in Update.
void UIEffectStencil::OnEnable() {
  uiEffect_.Reset(gameObject()->GetComponent<UIEffect>());
  delayFrame_ = 0;
  isApply_ = false;
  ApplyStencil();
}

void UIEffectStencil::Update() {
  if (!uiEffect_.Get() || isApply_) return;
  ++delayFrame_;
  // Updates 1 to 20 write again and the 21st sets isApply_, which ends the work until the next
  // enable.
  if (delayFrame_ <= DELAY_FRAME)
    ApplyStencil();
  else
    isApply_ = true;
}

void UIEffectStencil::OnDisable() {
  uiEffect_.Reset();
  delayFrame_ = 0;
  isApply_ = false;
}

void UIEffectStencil::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "stencil", stencil);
  Visit(v, "stencilComp", stencilComp);
  Visit(v, "stencilOp", stencilOp);
  Visit(v, "readMask", readMask);
  Visit(v, "writeMask", writeMask);
}

// --- the clear-mask graphic ---

Material* ClearMaskGraphic::GetModifiedMaterial(Material* baseMaterial) {
  using namespace Runtime::UI;
  // The comparison always passes and the operation writes zero, so the stencil is cleared wherever
  // this draws, while the empty colour mask keeps it invisible.
  Material* unmask = StencilMaterial::Add(baseMaterial, 1, StencilOp::Zero, CompareFunction::Always,
                                          ColorWriteMask::None);
  // The new material is added before the old one is removed: if both are the same shared entry,
  // its use count does not touch zero in between.
  StencilMaterial::Remove(m_UnmaskMaterial.Get());
  m_UnmaskMaterial.Reset(unmask);
  return unmask;
}

void ClearMaskGraphic::OnDisable() {
  Graphic::OnDisable();
  Runtime::UI::StencilMaterial::Remove(m_UnmaskMaterial.Get());
  // Forgetting the material prevents a second Remove for the same share.
  m_UnmaskMaterial.Reset();
}
