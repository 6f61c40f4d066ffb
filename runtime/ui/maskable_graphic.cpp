/*
 * Keeps a graphic in step with the masks above it. For stencil masks, changes mark the depth as
 * stale, and the next GetModifiedMaterial call works it out again and swaps the material held. For
 * rectangular masks, UpdateClipParent moves the graphic's registration between masks, while
 * culling and clip settings are passed on to the canvas renderer. Enabling, disabling and
 * reparenting refresh both.
 */
#include "runtime/ui/maskable_graphic.h"

#include <memory>

#include "runtime/scene/game_object.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/canvas_renderer.h"
#include "runtime/ui/rect_transform.h"

namespace Runtime::UI {

namespace {
// `free` owns the events waiting for reuse; those handed out are only counted in `live`.
struct EventPool {
  std::vector<std::unique_ptr<CullStateChangedEvent>> free;
  int live = 0;
};
EventPool& Pool() {
  static EventPool pool;
  return pool;
}
}  // namespace

// The caller holds the event until it passes it to Release, exactly once, since the pool then owns
// it again.
CullStateChangedEvent* CullStateChangedEvent::Get() {
  EventPool& pool = Pool();
  ++pool.live;
  if (pool.free.empty()) return new CullStateChangedEvent();
  CullStateChangedEvent* event = pool.free.back().release();
  pool.free.pop_back();
  return event;
}

void CullStateChangedEvent::Release(CullStateChangedEvent* event) {
  if (!event) return;
  EventPool& pool = Pool();
  --pool.live;
  // Without this the next user's event would still call the previous user's listeners.
  event->RemoveAllListeners();
  pool.free.emplace_back(event);
}

int CullStateChangedEvent::liveCount() { return Pool().live; }

void MaskableGraphic::SetMaskable(bool value) {
  if (value == maskable_) return;
  maskable_ = value;
  shouldRecalculateStencil_ = true;
  UpdateClipParent();
  SetMaterialDirty();
}

Material* MaskableGraphic::GetModifiedMaterial(Material* baseMaterial) {
  Material* toUse = baseMaterial;
  if (shouldRecalculateStencil_) {
    if (maskable_) {
      // Depth is counted only up to the root found here, so masks above that canvas do not add to
      // it.
      const Canvas* root = MaskUtilities::FindRootSortOverrideCanvas(transform());
      stencilValue_ = MaskUtilities::GetStencilDepth(transform(), root ? root->transform() : nullptr);
    } else {
      stencilValue_ = 0;
    }
    shouldRecalculateStencil_ = false;
  }
  // A graphic on a mask's object is drawn by the mask's own material.
  const Mask* ownMask = gameObject()->GetComponent<Mask>();
  if (stencilValue_ > 0 && !isMaskingGraphic_ && !(ownMask && ownMask->MaskEnabled())) {
    // One bit per mask level: depth 2 gives (1 << 2) - 1 = 3, so pixels pass only where both masks
    // have drawn.
    const int bits = (1 << stencilValue_) - 1;
    Material* masked = StencilMaterial::Add(toUse, bits, StencilOp::Keep, CompareFunction::Equal,
                                            ColorWriteMask::All, bits, 0);
    // The new material is taken before the old one is given back, so one that both share stays
    // held throughout.
    ReleaseMaskMaterial();
    maskMaterial_.Reset(masked);
    toUse = masked;
  }
  return toUse;
}

void MaskableGraphic::ReleaseMaskMaterial() {
  StencilMaterial::Remove(maskMaterial_.Get());
  maskMaterial_.Reset();
}

void MaskableGraphic::RecalculateMasking() {
  ReleaseMaskMaterial();
  shouldRecalculateStencil_ = true;
  SetMaterialDirty();
}

void MaskableGraphic::UpdateCull(bool cull) {
  CanvasRenderer* cr = canvasRenderer();
  // The renderer's flag counts when there is one; `culled_` stands in without it.
  const bool was = cr ? cr->cull() : culled_;
  if (was == cull) return;
  culled_ = cull;
  if (cr) cr->SetCull(cull);
  if (onCullStateChanged_) onCullStateChanged_->Invoke(cull);
  // A graphic that comes back into view asks for its mesh to be rebuilt.
  if (!cull) SetVerticesDirty();
}

void MaskableGraphic::Cull(const Rect& clipRect, bool validRect) {
  bool cull = !validRect;
  if (!cull) {
    const Canvas* root = MaskUtilities::FindRootSortOverrideCanvas(transform());
    const RectTransform* rt = rectTransform();
    if (root && rt) {
      const Rect mine = MaskUtilities::RectInSpace(rt, root->transform());
      // Both rectangles are in the root canvas's space. Touching edges do not overlap: with a clip
      // from x 0 to 100, a graphic from 100 to 150 is culled.
      cull = !(mine.xMax() > clipRect.xMin() && mine.xMin() < clipRect.xMax() && mine.yMax() > clipRect.yMin() &&
               mine.yMin() < clipRect.yMax());
    }
  }
  UpdateCull(cull);
}

// An invalid rectangle turns clipping off here, whereas Cull hides the graphic for it.
void MaskableGraphic::SetClipRect(const Rect& clipRect, bool validRect) {
  CanvasRenderer* cr = canvasRenderer();
  if (!cr) return;
  if (validRect)
    cr->EnableRectClipping(clipRect);
  else
    cr->DisableRectClipping();
}

void MaskableGraphic::SetClipSoftness(Vector2 softness) {
  if (CanvasRenderer* cr = canvasRenderer()) cr->SetClippingSoftness(softness);
}

void MaskableGraphic::SetClipSoftnessMask(Vector4 mask) {
  if (CanvasRenderer* cr = canvasRenderer()) cr->SetClippingSoftnessMask(mask);
}

void MaskableGraphic::UpdateClipParent() {
  // A graphic that is disabled or not maskable gets no mask, so the steps below unregister it.
  RectMask2D* next = maskable_ && isActiveAndEnabled() ? MaskUtilities::GetRectMaskForClippable(this) : nullptr;
  RectMask2D* current = parentMask_.Get();
  // Leaving every mask: draw unclipped and uncull.
  if (current && current != next) {
    current->RemoveClippable(this);
    // The old mask's verdict no longer holds; a new mask decides afresh when it next culls.
    UpdateCull(false);
  }
  if (next && next != current) next->AddClippable(this);
  parentMask_.Reset(next);
}

void MaskableGraphic::OnEnable() {
  Graphic::OnEnable();
  shouldRecalculateStencil_ = true;
  UpdateClipParent();
  SetMaterialDirty();
  // A mask on this object changes the stencil depth of what lies below it, so that has to be told
  // too.
  if (gameObject()->GetComponent<Mask>()) MaskUtilities::NotifyStencilStateChanged(this);
}

void MaskableGraphic::OnDisable() {
  Graphic::OnDisable();
  shouldRecalculateStencil_ = true;
  SetMaterialDirty();
  UpdateClipParent();
  ReleaseMaskMaterial();
  if (gameObject()->GetComponent<Mask>()) MaskUtilities::NotifyStencilStateChanged(this);
}

void MaskableGraphic::OnDestroy() {
  // Unregisters first, so that the mask keeps no pointer to a destroyed graphic.
  if (RectMask2D* mask = parentMask_.Get()) mask->RemoveClippable(this);
  parentMask_.Reset();
  ReleaseMaskMaterial();
  Graphic::OnDestroy();
}

void MaskableGraphic::OnTransformParentChanged() {
  // An inactive graphic can wait, as OnEnable does the same refresh.
  if (!isActiveAndEnabled()) return;
  shouldRecalculateStencil_ = true;
  UpdateClipParent();
  SetMaterialDirty();
}

void MaskableGraphic::VisitFields(FieldVisitor& v) {
  Graphic::VisitFields(v);
  // Only the setting is visited; stencil depth, material and clip mask are worked out again.
  Visit(v, "maskable", maskable_);
}

}  // namespace Runtime::UI
