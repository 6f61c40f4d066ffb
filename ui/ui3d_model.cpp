/*
 * Switches the renderers, materials and animators below a model into UI mode and back, recording
 * what each renderer and animator had before changing it. Enabling joins the order group, converts
 * the children and then attaches to a clip mask; disabling restores from the records and lets go
 * of group and mask. In between, the group supplies sorting orders and the mask a clip rectangle,
 * which is kept and written into the cloned materials. Both work through the records, so an object
 * added later takes part only once it has been refreshed. A second component sets up a shadow
 * projector.
 */
#include "ui/ui3d_model.h"

#include <algorithm>
#include <cmath>

#include "assets/attach/game_object_attach.h"
#include "assets/attach/material_mgr.h"
#include "core/layer/game_layers.h"
#include "core/list_pool.h"
#include "render/features/shadow_project.h"
#include "runtime/render/camera.h"
#include "runtime/render/light.h"
#include "runtime/render/material.h"
#include "runtime/render/particle_system.h"
#include "runtime/scene/game_object.h"
#include "runtime/ui/canvas_scaler.h"
#include "runtime/ui/rect_transform.h"
#include "ui/override_order_group_mgr.h"
#include "ui/ui_override_order.h"

using Runtime::Material;
using Runtime::Renderer;
using Runtime::Vector4;
using SrpEngine::WebGL::MaterialMgr;

namespace {

// Particle renderers sort after every mesh of the model.
constexpr std::int32_t kParticleOrderBase = 60000;

// Compares the squared length, so the threshold means a length below 0.00001. It serves both to
// detect an empty clip rectangle and to tell whether a new one differs from the current one.
bool IsZero(Vector4 v) { return glm::dot(v, v) < 1e-10f; }

}  // namespace

Runtime::GameObject* UI3DModel::GetTarget() { return IsDestroyPending() ? nullptr : gameObject(); }

// Looked up on first use and cached. A missing or destroyed transform is not remembered as such:
// the next call searches again.
Runtime::RectTransform* UI3DModel::clippableRectTransform() const {
  if (!m_RectTransform.Get()) m_RectTransform.Reset(gameObject()->GetComponent<Runtime::RectTransform>());
  return m_RectTransform.Get();
}

// The returned pointer goes into the vector, so it holds only until a record is added or erased.
UI3DModel::RendererRecord* UI3DModel::FindRecord(const Renderer* renderer) {
  for (RendererRecord& r : renderOrignalOrderDic_)
    if (r.renderer.Get() == renderer) return &r;
  return nullptr;
}

void UI3DModel::JoinGroup() { RejoinOrderGroup(this, groupCanvas_, rootCanvasTransform_); }

void UI3DModel::LeaveGroup() {
  OverrideOrderGroupMgr::Instance().RemoveFromGroup(groupCanvas_.Get(), this);
  groupCanvas_.Reset();
  rootCanvasTransform_.Reset();
}

void UI3DModel::SetUI3DLayer(Renderer* renderer) {
  Runtime::GameObject* go = renderer->gameObject();
  // Terrain objects keep their layer and materials, yet they are still recorded and take part in
  // sorting.
  if (go->layer() == GameLayers::UI3DTerrain()) return;
  const bool effect = dynamic_cast<Runtime::ParticleSystemRenderer*>(renderer) ||
                      dynamic_cast<Runtime::TrailRenderer*>(renderer);
  const int layer = effect ? GameLayers::UI3DEffect() : GameLayers::UI3D();
  if (layer >= 0) go->SetLayer(layer);
}

// Expects a clone, since it overwrites the queue and properties in place. An empty clip rectangle
// switches clipping off in the material instead of clipping everything away.
void UI3DModel::RefreshCloneMaterial(Material* m) {
  if (!m) return;
  m->SetRenderQueue(3000);
  if (m->HasProperty("_EnableVirtualLightDir") && std::abs(m->GetFloat("_EnableVirtualLightDir") - 1.0f) <= 1e-4f)
    m->SetVector("_VirtualLightDir", Vector4(virtualLightDir, 0));
  if (!isSupportClip_) return;
  m->SetFloat("_ClipSpaceClipRect", isClipSpaceClipRect_ ? 1.0f : 0.0f);
  if (IsZero(curClipRect_)) {
    m->SetFloat("_EnableClipRect", 0.0f);
  } else {
    m->SetFloat("_EnableClipRect", 1.0f);
    m->SetVector("_ClipRect", curClipRect_);
  }
}

void UI3DModel::RefreshCloneMaterialsInRender(Renderer* renderer) {
  if (!renderer || renderer->gameObject()->layer() == GameLayers::UI3DTerrain()) return;
  for (Material* m : MaterialMgr::Instance().GetClonedMaterials(renderer)) RefreshCloneMaterial(m);
}

void UI3DModel::RefreshGameObject(Runtime::GameObject* object) {
  if (!object) return;
  std::vector<Game::GameObjectAttach*> attaches;
  object->GetComponentsInChildren(attaches, true);
  for (Game::GameObjectAttach* attach : attaches) attach->SetUI3dModel(this);
  std::vector<Renderer*> renderers;
  object->GetComponentsInChildren(renderers, true);
  for (Renderer* r : renderers) {
    // Only the first sight of a renderer is recorded. A second refresh would otherwise store the
    // UI layer and the group's sorting order as the originals, and the reset would then restore
    // those.
    if (!FindRecord(r)) renderOrignalOrderDic_.push_back({Runtime::Ref<Renderer>(r), r->sortingOrder(),
                                                          r->gameObject()->layer()});
    SetUI3DLayer(r);
    RefreshCloneMaterialsInRender(r);
  }
  std::vector<Runtime::Animator*> animators;
  object->GetComponentsInChildren(animators, true);
  for (Runtime::Animator* a : animators) {
    const bool known = std::any_of(animatorCullModeDic_.begin(), animatorCullModeDic_.end(),
                                   [a](const AnimatorRecord& r) { return r.animator.Get() == a; });
    if (!known) animatorCullModeDic_.push_back({Runtime::Ref<Runtime::Animator>(a), a->cullingMode()});
    // The mode is set even for a known animator, while its record keeps the mode from before the
    // first refresh.
    a->SetCullingMode(Runtime::AnimatorCullingMode::AlwaysAnimate);
  }
  OverrideOrderGroupMgr::Instance().SetGroupCanvasDirty(groupCanvas_.Get());
}

// Undoes the refresh for one subtree. Renderers and animators without a record are skipped, so
// calling it twice, or on an object that was never added, leaves their settings alone.
void UI3DModel::ResetGameObject(Runtime::GameObject* object) {
  if (!object) return;
  std::vector<Game::GameObjectAttach*> attaches;
  object->GetComponentsInChildren(attaches, true);
  for (Game::GameObjectAttach* attach : attaches) attach->SetUI3dModel(nullptr);
  std::vector<Renderer*> renderers;
  object->GetComponentsInChildren(renderers, true);
  for (Renderer* r : renderers) {
    auto it = std::find_if(renderOrignalOrderDic_.begin(), renderOrignalOrderDic_.end(),
                           [r](const RendererRecord& rec) { return rec.renderer.Get() == r; });
    if (it == renderOrignalOrderDic_.end()) continue;
    // Copied because the erase below invalidates the iterator.
    const RendererRecord record = *it;
    renderOrignalOrderDic_.erase(it);
    r->SetSortingOrder(record.order);
    // The object's own layer comes back (its picking and culling layer in the world).
    if (r->gameObject()->layer() != GameLayers::UI3DTerrain()) r->gameObject()->SetLayer(record.layer);
    MaterialMgr::Instance().ResumeMaterialsKeywordsAndRenderQueue(r);
  }
  std::vector<Runtime::Animator*> animators;
  object->GetComponentsInChildren(animators, true);
  for (Runtime::Animator* a : animators) {
    auto it = std::find_if(animatorCullModeDic_.begin(), animatorCullModeDic_.end(),
                           [a](const AnimatorRecord& r) { return r.animator.Get() == a; });
    if (it == animatorCullModeDic_.end()) continue;
    a->SetCullingMode(it->mode);
    animatorCullModeDic_.erase(it);
  }
}

// Squeezes the recorded orders into consecutive ones from the given start, equal orders sharing a
// value. Recorded orders 0, 0, 5 and a particle system's 1 (sorted as 60001), started at 100 with
// a maximum of 200, become 100, 100, 101 and 102, and the increment returned is 2. Sorting uses
// the recorded orders, not the current ones, so repeated calls give the same result.
void UI3DModel::SetOverrideOrder(std::int32_t order, std::int32_t, std::int32_t maxOrder, std::int32_t& incOrder) {
  incOrder = 0;
  auto items = SrpEngine::ListPool<RendererItem>::Get();
  for (const RendererRecord& rec : renderOrignalOrderDic_) {
    Renderer* r = rec.renderer.Get();
    if (!r) continue;
    const bool particle = r->gameObject()->GetComponent<Runtime::ParticleSystem>() != nullptr;
    items->push_back({rec.renderer, rec.order + (particle ? kParticleOrderBase : 0)});
  }
  if (!items->empty()) {
    std::stable_sort(items->begin(), items->end(),
                     [](const RendererItem& a, const RendererItem& b) { return a.order < b.order; });
    // The maximum itself is exclusive. Once the cap is reached, the remaining renderers share the
    // last order.
    const std::int32_t cap = maxOrder - 1;
    std::int32_t cur = std::min(cap, order);
    std::int32_t prev = items->front().order;
    for (const RendererItem& item : *items) {
      Renderer* r = item.renderer.Get();
      if (!r) continue;
      if (item.order != prev) {
        cur = std::min(cap, cur + 1);
        ++incOrder;
        prev = item.order;
      }
      r->SetSortingOrder(cur);
    }
  }
  // Read before the list is moved back to the pool.
  const bool any = !items->empty();
  SrpEngine::ListPool<RendererItem>::Release(std::move(items));
  if (any) RefreshClearZDepthOrder();
}

// Finds the first direct child of the group canvas with the expected name and gives it the last
// order of the group's interval: a group at 1000 with an interval of 100 puts it at 1099. Without
// a group or such a child nothing changes.
void UI3DModel::RefreshClearZDepthOrder() {
  Runtime::UI::Canvas* group = groupCanvas_.Get();
  if (!group) return;
  Runtime::Transform* clear = nullptr;
  for (int i = 0; i < group->transform()->childCount() && !clear; ++i) {
    Runtime::Transform* child = group->transform()->GetChild(i);
    if (child->gameObject()->name() == "UIClearZDepth") clear = child;
  }
  if (!clear) return;
  clear->gameObject()->SetActive(true);
  if (auto* canvas = clear->gameObject()->GetComponent<Runtime::UI::Canvas>()) {
    clearZDepthCanvas_.Reset(canvas);
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(group->sortingOrder() + OverrideOrderGroupMgr::Instance().GroupCanvasOrderInterval() - 1);
  }
}

void UI3DModel::TryAddClip() {
  if (!isSupportClip_) return;
  Runtime::UI::RectMask2D* mask = FindActiveRectMask(transform());
  // An unchanged mask is left alone, so the model is not registered twice. Otherwise the old mask
  // is left before the new one is joined, and finding no mask simply ends the clipping
  // registration.
  if (mask == lastMask_.Get()) return;
  if (Runtime::UI::RectMask2D* old = lastMask_.Get()) old->RemoveClippable(this);
  if (mask) mask->AddClippable(this);
  lastMask_.Reset(mask);
}

void UI3DModel::TryRemoveClip() {
  if (!isSupportClip_) return;
  if (Runtime::UI::RectMask2D* mask = lastMask_.Get()) mask->RemoveClippable(this);
  lastMask_.Reset();
  curClipRect_ = Vector4(0);
}

void UI3DModel::SetIsSupportClip(bool flag) {
  if (flag == isSupportClip_) return;
  if (!flag) {
    // Switching clipping off lets go of the mask and clears the clones' clip.
    TryRemoveClip();
    MaterialMgr& mgr = MaterialMgr::Instance();
    for (const RendererRecord& rec : renderOrignalOrderDic_)
      if (Renderer* r = rec.renderer.Get(); r && r->gameObject()->layer() != GameLayers::UI3DTerrain())
        for (Material* m : mgr.GetClonedMaterials(r))
          if (m) m->SetFloat("_EnableClipRect", 0.0f);
    // Cleared last, because TryRemoveClip returns at once when the flag is already off and the
    // mask would keep this model.
    isSupportClip_ = false;
    return;
  }
  isSupportClip_ = true;
  TryAddClip();
}

// Takes the rectangle in the root canvas's local space and carries two opposite corners to world
// space, then to screen space if the group canvas has a camera. The result is stored as minimum
// and maximum corners, not as position and size. An invalid rectangle becomes all zeros, which
// turns clipping off in the clones.
void UI3DModel::SetClipRect(const Runtime::Rect& clipRect, bool validRect) {
  const Runtime::Transform* root = rootCanvasTransform_.Get();
  if (!root || !isSupportClip_) return;
  Vector4 next(0);
  if (validRect) {
    Runtime::Vector3 a = root->TransformPoint({clipRect.x, clipRect.y, 0});
    Runtime::Vector3 b = root->TransformPoint({clipRect.xMax(), clipRect.yMax(), 0});
    const Runtime::UI::Canvas* group = groupCanvas_.Get();
    if (const Runtime::Camera* cam = group ? group->worldCamera() : nullptr) {
      a = cam->WorldToScreenPoint(a);
      b = cam->WorldToScreenPoint(b);
      isClipSpaceClipRect_ = true;
    } else {
      isClipSpaceClipRect_ = false;
    }
    next = {a.x, a.y, b.x, b.y};
  }
  // Skips the walk over all clones when the rectangle has not moved.
  if (IsZero(next - curClipRect_)) return;
  curClipRect_ = next;
  for (const RendererRecord& rec : renderOrignalOrderDic_) RefreshCloneMaterialsInRender(rec.renderer.Get());
}

// The reset must come first, as it needs the records. Clearing afterwards drops entries the reset
// did not reach, such as those of destroyed renderers.
void UI3DModel::Clear() {
  ResetGameObject(gameObject());
  renderOrignalOrderDic_.clear();
  animatorCullModeDic_.clear();
  LeaveGroup();
  curClipRect_ = Vector4(0);
}

void UI3DModel::Awake() {
  // A direction that is already set wins; the scene's light is consulted only for a zero one. If
  // that light is missing too, the direction stays zero.
  if (glm::dot(virtualLightDir, virtualLightDir) < 1e-10f)
    if (Runtime::GameObject* light = Runtime::GameObject::Find("GameRoot/UI3DModelLight"))
      virtualLightDir = light->transform()->forward();
}

// The order matters: the refresh marks the joined group dirty, and a clip rectangle coming from
// the mask needs both the root canvas and the recorded renderers.
void UI3DModel::OnEnable() {
  JoinGroup();
  RefreshGameObject(gameObject());
  TryAddClip();
}

void UI3DModel::OnDisable() {
  Clear();
  TryRemoveClip();
}

// A new parent can mean another group and another mask, so both are looked up again. The renderers
// below are unchanged and keep their records.
void UI3DModel::OnTransformParentChanged() {
  JoinGroup();
  OverrideOrderGroupMgr::Instance().SetGroupCanvasDirty(groupCanvas_.Get());
  TryAddClip();
}

// --- the shadow stage ---

ShadowProjector* UI3DShadow::shadowProjector() const {
  // The reference is stored as a plain object, and Awake assigns it only from a ShadowProjector,
  // which makes the static cast valid.
  return static_cast<ShadowProjector*>(shadowProjector_.Get());
}

void UI3DShadow::Awake() {
  auto* projector = gameObject()->GetComponentInChildren<ShadowProjector>();
  std::vector<Runtime::Light*> lights;
  gameObject()->GetComponentsInChildren(lights, true);
  // Checked before the reference is stored, so an incomplete setup leaves it null and SetTarget
  // then does nothing.
  if (!projector || lights.empty()) return;
  shadowProjector_.Reset(projector);
  projector->SetLightForward(lights.front()->transform()->forward());
  projector->UpdateForward();
  projector->SetCullingMasks({"UI3D"});
  projector->UpdateCullingMask();
  projector->SetIsReplaceShadow(true);
}

void UI3DShadow::SetTarget(Runtime::Transform* transform) {
  if (auto* projector = shadowProjector()) projector->SetTarget(transform);
}
