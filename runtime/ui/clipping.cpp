/*
 * Runs two kinds of masking. For rectangles, the canvas update calls PerformClipping on each
 * enabled RectMask2D, which intersects its rectangle with those of outer masks and passes the
 * result to its registered clippables. For stencils, a Mask works out its nesting depth, turns it
 * into one stencil bit and takes a mask and an un-mask material from the counted cache. Each copy
 * taken from the cache has to be given back with Remove.
 */
#include "runtime/ui/clipping.h"

#include <algorithm>
#include <memory>

#include "runtime/log.h"
#include "runtime/render/material.h"
#include "runtime/scene/game_object.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/canvas_renderer.h"
#include "runtime/ui/canvas_update.h"
#include "runtime/ui/maskable_graphic.h"
#include "runtime/ui/rect_transform.h"

namespace Runtime::UI {

// --- the shared stencil materials ---

namespace {
// One cached copy with the settings that form its key; `count` is the number of Add calls not yet
// matched by a Remove.
struct StencilEntry {
  Ref<Material> base;
  Ref<Material> custom;
  int stencilId;
  StencilOp operation;
  CompareFunction compare;
  int readMask;
  int writeMask;
  int colorMask;
  int count;
};
std::vector<StencilEntry>& StencilEntries() {
  static std::vector<StencilEntry> entries;
  return entries;
}
}  // namespace

Material* StencilMaterial::Add(Material* baseMaterial, int stencilId, StencilOp operation, CompareFunction compare,
                               int colorWriteMask, int readMask, int writeMask) {
  // With nothing to change, the base itself is returned and no count is taken.
  if ((stencilId <= 0 && colorWriteMask == ColorWriteMask::All) || !baseMaterial) return baseMaterial;
  auto& entries = StencilEntries();
  for (StencilEntry& e : entries)
    if (e.base.Get() == baseMaterial && e.custom.Get() && e.stencilId == stencilId && e.operation == operation &&
        e.compare == compare && e.readMask == readMask && e.writeMask == writeMask && e.colorMask == colorWriteMask) {
      ++e.count;
      return e.custom.Get();
    }
  Material* copy = New<Material>(*baseMaterial);
  copy->SetHideFlags(HideFlags::DontSave);
  copy->SetName(Format("Stencil Id:{0}, Op:{1}, Comp:{2}, WriteMask:{3}, ReadMask:{4}, ColorMask:{5} ({6})",
                       stencilId, static_cast<int>(operation), static_cast<int>(compare), writeMask, readMask,
                       colorWriteMask, baseMaterial->name()));
  copy->SetInt("_Stencil", stencilId);
  copy->SetInt("_StencilOp", static_cast<int>(operation));
  copy->SetInt("_StencilComp", static_cast<int>(compare));
  copy->SetInt("_StencilReadMask", readMask);
  copy->SetInt("_StencilWriteMask", writeMask);
  copy->SetInt("_ColorMask", colorWriteMask);
  entries.push_back({Ref<Material>(baseMaterial), Ref<Material>(copy), stencilId, operation, compare, readMask,
                     writeMask, colorWriteMask, 1});
  return copy;
}

// Two Adds with equal settings share one copy with count 2: the first Remove leaves 1, the second
// destroys the copy and its entry.
void StencilMaterial::Remove(Material* material) {
  if (!material) return;
  auto& entries = StencilEntries();
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->custom.Get() != material) continue;
    if (--it->count <= 0) {
      Object::DestroyImmediate(material);
      entries.erase(it);
    }
    return;
  }
}

// Ignores the counts, so copies still held by a Mask go too; a later Remove for them finds no
// entry.
void StencilMaterial::ClearAll() {
  auto& entries = StencilEntries();
  for (StencilEntry& e : entries)
    if (Material* m = e.custom.Get()) Object::DestroyImmediate(m);
  entries.clear();
}

int StencilMaterial::count() {
  int n = 0;
  for (const StencilEntry& e : StencilEntries()) n += e.custom.Get() ? 1 : 0;
  return n;
}

// --- helpers ---

namespace MaskUtilities {

// The search starts at `start` itself and skips disabled canvases. Without an override each hit
// replaces the last, so the outermost remains; null means there is no enabled canvas.
Canvas* FindRootSortOverrideCanvas(const Transform* start) {
  Canvas* found = nullptr;
  for (const Transform* t = start; t; t = t->parent()) {
    Canvas* c = t->gameObject()->GetComponent<Canvas>();
    if (!c || !c->isActiveAndEnabled()) continue;
    found = c;
    if (c->overrideSorting()) break;
  }
  return found;
}

// Counting starts at the parent, so a mask does not count itself, but one on `stopAfter` further
// up does. Where maskA holds maskB and maskB holds an image, maskA has depth 0, maskB 1 and the
// image 2.
int GetStencilDepth(const Transform* transform, const Transform* stopAfter) {
  int depth = 0;
  if (transform == stopAfter) return depth;
  for (const Transform* t = transform->parent(); t; t = t->parent()) {
    const Mask* mask = t->gameObject()->GetComponent<Mask>();
    if (mask && mask->MaskEnabled() && mask->graphic() && mask->graphic()->isActiveAndEnabled()) ++depth;
    if (t == stopAfter) break;
  }
  return depth;
}

RectMask2D* GetRectMaskForClippable(const IClippable* clippable) {
  const GameObject* self = clippable->clippableObject();
  if (!self) return nullptr;
  RectMask2D* found = nullptr;
  for (const Transform* t = self->transform()->parent(); t && !found; t = t->parent()) {
    RectMask2D* mask = t->gameObject()->GetComponent<RectMask2D>();
    if (mask && mask->isActiveAndEnabled()) found = mask;
  }
  if (!found) return nullptr;
  // A canvas that sorts on its own between the two draws outside the mask.
  for (const Transform* t = self->transform(); t && t != found->transform(); t = t->parent()) {
    // A canvas on the clippable's own object counts here; one on the mask's object does not.
    const Canvas* c = t->gameObject()->GetComponent<Canvas>();
    if (c && c->isActiveAndEnabled() && c->overrideSorting()) return nullptr;
  }
  return found;
}

void Notify2DMaskStateChanged(const Component* mask) {
  std::vector<MaskableGraphic*> below;
  mask->gameObject()->GetComponentsInChildren(below);
  // The mask's own graphic is left out, since the search for a clip mask begins at the parent of
  // the clippable.
  for (MaskableGraphic* g : below)
    if (g->gameObject() != mask->gameObject()) g->RecalculateClipping();
}

void NotifyStencilStateChanged(const Component* mask) {
  std::vector<MaskableGraphic*> below;
  mask->gameObject()->GetComponentsInChildren(below);
  for (MaskableGraphic* g : below)
    if (g->gameObject() != mask->gameObject()) g->RecalculateMasking();
}

// With a null space the result is in world coordinates. A rotated rectangle grows to its bounding
// box: a 2 by 2 square turned 45 degrees in `space` becomes about 2.83 wide and high.
Rect RectInSpace(const RectTransform* rect, const Transform* space) {
  Vector3 corners[4];
  rect->GetWorldCorners(corners);
  Vector2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (const Vector3& corner : corners) {
    const Vector3 p = space ? space->InverseTransformPoint(corner) : corner;
    lo = glm::min(lo, Vector2(p));
    hi = glm::max(hi, Vector2(p));
  }
  return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

}  // namespace MaskUtilities

// --- rectangular clip masks ---

void RectMask2D::AddClippable(IClippable* clippable) {
  if (!clippable || HasClippable(clippable)) return;
  // Raw pointers, not owned: a clippable must be removed before it is destroyed, since
  // PerformClipping calls through each one.
  clippables_.push_back(clippable);
}

void RectMask2D::RemoveClippable(IClippable* clippable) {
  if (!clippable) return;
  clippable->SetClipRect(Rect{}, false);
  std::erase(clippables_, clippable);
}

bool RectMask2D::HasClippable(const IClippable* clippable) const {
  return std::find(clippables_.begin(), clippables_.end(), clippable) != clippables_.end();
}

Rect RectMask2D::canvasRect() const {
  const RectTransform* rt = gameObject()->GetComponent<RectTransform>();
  // An empty rectangle makes PerformClipping report the clip as invalid.
  if (!rt) return Rect{};
  const Canvas* root = MaskUtilities::FindRootSortOverrideCanvas(transform());
  return MaskUtilities::RectInSpace(rt, root ? root->transform() : nullptr);
}

void RectMask2D::PerformClipping() {
  Rect clip = canvasRect();
  // Clip masks further out (under the same sorting canvas) narrow the rectangle.
  const Canvas* root = MaskUtilities::FindRootSortOverrideCanvas(transform());
  for (const Transform* t = transform()->parent(); t; t = t->parent()) {
    // Stops after the canvas's own object, so a mask placed on that object still narrows the clip.
    if (root && t == root->transform()->parent()) break;
    const RectMask2D* outer = t->gameObject()->GetComponent<RectMask2D>();
    if (!outer || !outer->isActiveAndEnabled()) continue;
    const Rect o = outer->canvasRect();
    // An x range of 0 to 100 cut by 60 to 200 leaves 60 to 100; cut by 150 to 200 it gives 150 to
    // 100, a negative width that makes the clip invalid.
    clip = Rect::MinMaxRect(std::max(clip.xMin(), o.xMin()), std::max(clip.yMin(), o.yMin()),
                            std::min(clip.xMax(), o.xMax()), std::min(clip.yMax(), o.yMax()));
  }
  const bool valid = clip.width > 0 && clip.height > 0;
  // By index: a clippable's step may unregister another.
  for (std::size_t i = 0; i < clippables_.size(); ++i) {
    IClippable* c = clippables_[i];
    c->SetClipRect(clip, valid);
    c->SetClipSoftness(softness_);
    c->SetClipSoftnessMask(softnessMask_);
    c->Cull(clip, valid);
  }
}

void RectMask2D::Reclip() { MaskUtilities::Notify2DMaskStateChanged(this); }

void RectMask2D::OnEnable() {
  CanvasUpdateRegistry::RegisterClipper(this);
  Reclip();
}

void RectMask2D::OnDisable() {
  CanvasUpdateRegistry::UnregisterClipper(this);
  // Copy: removing tells each clippable to stop clipping.
  const std::vector<IClippable*> held = clippables_;
  // RemoveClippable erases from clippables_, which would invalidate a loop over the member itself.
  for (IClippable* c : held) RemoveClippable(c);
  clippables_.clear();
  Reclip();
}

void RectMask2D::OnDestroy() { CanvasUpdateRegistry::UnregisterClipper(this); }

void RectMask2D::OnTransformParentChanged() {
  if (isActiveAndEnabled()) Reclip();
}

// --- stencil masks ---

Graphic* Mask::graphic() const { return gameObject()->GetComponent<Graphic>(); }

bool Mask::MaskEnabled() const { return isActiveAndEnabled() && graphic() != nullptr; }

// Only the mask's own graphic needs a new material: hiding it changes the colour mask, while the
// stencil is still written.
void Mask::SetShowMaskGraphic(bool value) {
  if (value == showMaskGraphic_) return;
  showMaskGraphic_ = value;
  if (Graphic* g = graphic()) g->SetMaterialDirty();
}

void Mask::ReleaseMaterials() {
  StencilMaterial::Remove(maskMaterial_.Get());
  StencilMaterial::Remove(unmaskMaterial_.Get());
  maskMaterial_.Reset();
  unmaskMaterial_.Reset();
}

Material* Mask::GetModifiedMaterial(Material* baseMaterial) {
  if (!MaskEnabled()) return baseMaterial;
  const Canvas* root = MaskUtilities::FindRootSortOverrideCanvas(transform());
  const int depth = MaskUtilities::GetStencilDepth(transform(), root ? root->transform() : nullptr);
  // Each nesting level owns one stencil bit, and depth 7 gives 128, the last bit within a mask of
  // 255.
  if (depth >= 8) {
    Debug::LogWarning(Format("Attempting to use a stencil mask with depth > 8 ({0})", name()));
    return baseMaterial;
  }
  const int bit = 1 << depth;
  const int colorMask = showMaskGraphic_ ? ColorWriteMask::All : ColorWriteMask::None;
  Material* mask = nullptr;
  Material* unmask = nullptr;
  if (depth == 0) {
    // The outermost mask has no outer bits to test, so it writes 1 wherever it draws, and its
    // un-mask material sets that back to zero.
    mask = StencilMaterial::Add(baseMaterial, 1, StencilOp::Replace, CompareFunction::Always, colorMask);
    unmask = StencilMaterial::Add(baseMaterial, 1, StencilOp::Zero, CompareFunction::Always, ColorWriteMask::None);
  } else {
    // Draws where the bits of all outer levels are set, and adds this level's bit. At depth 2,
    // `bit` is 4: the reference is 7, the read mask 3 and the write mask 7, so a stored 3 becomes
    // 7.
    mask = StencilMaterial::Add(baseMaterial, bit | (bit - 1), StencilOp::Replace, CompareFunction::Equal, colorMask,
                                bit - 1, bit | (bit - 1));
    // Takes this level's bit away again: at depth 2 the reference 3 is written through mask 7,
    // turning a stored 7 back into 3.
    unmask = StencilMaterial::Add(baseMaterial, bit - 1, StencilOp::Replace, CompareFunction::Equal,
                                  ColorWriteMask::None, bit - 1, bit | (bit - 1));
  }
  // Released only after the new materials are taken. With unchanged settings and no other user,
  // the copy's count goes 1, 2, 1; releasing first would destroy it and build it again.
  ReleaseMaterials();
  maskMaterial_.Reset(mask);
  unmaskMaterial_.Reset(unmask);
  if (CanvasRenderer* cr = gameObject()->GetComponent<CanvasRenderer>()) {
    cr->SetPopMaterialCount(1);
    cr->SetHasPopInstruction(true);
  }
  return mask;
}

void Mask::OnEnable() {
  if (Graphic* g = graphic()) {
    if (auto* mg = dynamic_cast<MaskableGraphic*>(g)) mg->SetIsMaskingGraphic(true);
    g->SetMaterialDirty();
  }
  MaskUtilities::NotifyStencilStateChanged(this);
}

void Mask::OnDisable() {
  if (Graphic* g = graphic()) {
    if (auto* mg = dynamic_cast<MaskableGraphic*>(g)) mg->SetIsMaskingGraphic(false);
    g->SetMaterialDirty();
  }
  // Undoes what GetModifiedMaterial set, so the renderer no longer announces an un-mask pass.
  if (CanvasRenderer* cr = gameObject()->GetComponent<CanvasRenderer>()) {
    cr->SetPopMaterialCount(0);
    cr->SetHasPopInstruction(false);
  }
  ReleaseMaterials();
  MaskUtilities::NotifyStencilStateChanged(this);
}

}  // namespace Runtime::UI
