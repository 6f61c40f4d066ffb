/*
 * Keeps a nested canvas registered with its order group and with the rectangular masks above it.
 * Start joins the group, a parent change leaves and may rejoin it, and destruction leaves it; the
 * canvas returned on joining is kept because leaving needs it. Clipping runs alongside: enabling
 * or reparenting finds the nearest active mask and registers there, and SetClipRect passes a
 * received rectangle on to the graphics below. Disabling lifts the clip and undoes the
 * registrations.
 */
#include "ui/ui_override_order.h"

#include <vector>

#include "core/list_pool.h"
#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/canvas_scaler.h"
#include "runtime/ui/graphic_raycaster.h"
#include "runtime/ui/maskable_graphic.h"
#include "runtime/ui/rect_transform.h"
#include "ui/override_order_group_mgr.h"

using Runtime::UI::Canvas;
using Runtime::UI::MaskableGraphic;
using Runtime::UI::RectMask2D;

RectMask2D* FindActiveRectMask(const Runtime::Transform* t) {
  // A null start gives null, so callers may pass the parent of a root object.
  for (; t; t = t->parent()) {
    RectMask2D* mask = t->gameObject()->GetComponent<RectMask2D>();
    if (mask && mask->isActiveAndEnabled()) return mask;
  }
  return nullptr;
}

Runtime::GameObject* UIOverrideOrder::GetTarget() {
  return IsDestroyPending() ? nullptr : gameObject();
}

// incOrder tells the caller how many orders were used: 1 with a canvas, 0 without. An order of 120
// under a maxOrder of 100 is written as 100.
void UIOverrideOrder::SetOverrideOrder(std::int32_t order, std::int32_t, std::int32_t maxOrder,
                                       std::int32_t& incOrder) {
  incOrder = 0;
  if (Canvas* canvas = gameObject()->GetComponent<Canvas>()) {
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(std::min(order, maxOrder));
    incOrder = 1;
  }
}

Runtime::RectTransform* UIOverrideOrder::clippableRectTransform() const {
  if (!m_RectTransform.Get()) m_RectTransform.Reset(gameObject()->GetComponent<Runtime::RectTransform>());
  return m_RectTransform.Get();
}

void UIOverrideOrder::SetClipRect(const Runtime::Rect& clipRect, bool validRect) {
  if (!isSupportClip) return;
  auto graphics = SrpEngine::ListPool<MaskableGraphic*>::Get();
  gameObject()->GetComponentsInChildren(*graphics);
  for (MaskableGraphic* g : *graphics) g->SetClipRect(clipRect, validRect);
  SrpEngine::ListPool<MaskableGraphic*>::Release(std::move(graphics));
}

MaskableGraphic* UIOverrideOrder::ownGraphic() const { return gameObject()->GetComponent<MaskableGraphic>(); }

void UIOverrideOrder::TryAddClip() {
  if (!isSupportClip || !isActiveAndEnabled()) return;
  RectMask2D* mask = FindActiveRectMask(transform());
  // Acts only on a change of mask, so repeated calls from enabling and reparenting do not register
  // twice.
  if (mask != lastMask_.Get()) {
    if (RectMask2D* old = lastMask_.Get()) old->RemoveClippable(this);
    if (mask) mask->AddClippable(this);
    lastMask_.Reset(mask);
  }
  // The second level registers this object's own graphic, not the component, with the next active
  // mask above the first.
  if (isSupportMutiClip && lastMask_.Get()) {
    RectMask2D* outer = FindActiveRectMask(lastMask_->transform()->parent());
    if (outer != lastMaskParent_.Get()) {
      MaskableGraphic* graphic = ownGraphic();
      if (RectMask2D* old = lastMaskParent_.Get(); old && graphic) old->RemoveClippable(graphic);
      if (outer && graphic) outer->AddClippable(graphic);
      lastMaskParent_.Reset(outer);
    }
  }
}

void UIOverrideOrder::TryRemoveClip() {
  if (!isSupportClip) return;
  // The clip is lifted from the graphics before the masks are let go and forgotten.
  SetClipRect(Runtime::Rect{}, false);
  if (RectMask2D* mask = lastMask_.Get()) mask->RemoveClippable(this);
  if (RectMask2D* outer = lastMaskParent_.Get())
    if (MaskableGraphic* graphic = ownGraphic()) outer->RemoveClippable(graphic);
  lastMask_.Reset();
  lastMaskParent_.Reset();
}

void UIOverrideOrder::Awake() {
  // The nested canvas and its raycaster come with the component.
  gameObject()->GetOrAddComponent<Canvas>();
  gameObject()->GetOrAddComponent<Runtime::UI::GraphicRaycaster>();
}

void UIOverrideOrder::Start() { groupCanvas_.Reset(OverrideOrderGroupMgr::Instance().AddToGroup(this)); }

void UIOverrideOrder::OnEnable() { TryAddClip(); }

void UIOverrideOrder::OnDisable() { TryRemoveClip(); }

void UIOverrideOrder::OnDestroy() {
  OverrideOrderGroupMgr::Instance().RemoveFromGroup(groupCanvas_.Get(), this);
  groupCanvas_.Reset();
}

void UIOverrideOrder::OnTransformParentChanged() {
  if (Runtime::Application::isPlaying()) {
    OverrideOrderGroupMgr& mgr = OverrideOrderGroupMgr::Instance();
    mgr.RemoveFromGroup(groupCanvas_.Get(), this);
    groupCanvas_.Reset();
    // Joins a group again only below a CanvasScaler; otherwise groupCanvas_ stays null.
    if (gameObject()->GetComponentInParent<Runtime::UI::CanvasScaler>(true))
      groupCanvas_.Reset(mgr.AddToGroup(this));
    mgr.SetGroupCanvasDirty(groupCanvas_.Get());
  }
  TryAddClip();
}
