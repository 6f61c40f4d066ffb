// Graphics that take part in masking: a stencil mask above them gives them a
// masked material, a rectangular clip mask above them clips and culls them.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/ui/clipping.h"
#include "runtime/ui/graphic.h"
#include "runtime/ui/mesh_modifier.h"
#include "runtime/ui/ui_event.h"

namespace Runtime::UI {

// Told when a graphic's cull state changes. Taken from and given back to a
// pool, so that components that come and go often allocate none.
class CullStateChangedEvent : public UIEvent<bool> {
 public:
  static CullStateChangedEvent* Get();
  // Empties the event and keeps it for the next Get; null is ignored.
  static void Release(CullStateChangedEvent* event);
  // Events handed out and not given back.
  static int liveCount();
};

class MaskableGraphic : public Graphic, public IClippable, public IMaterialModifier {
  RUNTIME_TYPE(MaskableGraphic, Graphic)
 public:
  bool maskable() const { return maskable_; }
  void SetMaskable(bool value);
  // This graphic draws a stencil mask (a Mask on its object) rather than being masked.
  bool isMaskingGraphic() const { return isMaskingGraphic_; }
  void SetIsMaskingGraphic(bool value) { isMaskingGraphic_ = value; }

  // The cull-state event, or null; the graphic does not own it.
  CullStateChangedEvent* onCullStateChanged() const { return onCullStateChanged_; }
  void SetOnCullStateChanged(CullStateChangedEvent* event) { onCullStateChanged_ = event; }

  // The stencil masking step: under a stencil mask, a material that draws
  // only inside it.
  Material* GetModifiedMaterial(Material* baseMaterial) override;
  // Asks again for the stencil depth (a mask above appeared or went).
  void RecalculateMasking();
  // The rectangular clip mask this graphic is registered with, or null.
  RectMask2D* parentClipMask() const { return parentMask_.Get(); }
  // The stencil material currently held, or null.
  Material* maskMaterial() const { return maskMaterial_.Get(); }

  // The clippable contract.
  GameObject* clippableObject() const override { return gameObject(); }
  void RecalculateClipping() override { UpdateClipParent(); }
  RectTransform* clippableRectTransform() const override { return rectTransform(); }
  void Cull(const Rect& clipRect, bool validRect) override;
  void SetClipRect(const Rect& clipRect, bool validRect) override;
  void SetClipSoftness(Vector2 softness) override;
  void SetClipSoftnessMask(Vector4 mask) override;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnTransformParentChanged() override;
  void VisitFields(FieldVisitor& v) override;

 protected:
  MaskableGraphic() = default;
  MaskableGraphic(const MaskableGraphic& other)
      : Graphic(other), maskable_(other.maskable_), isMaskingGraphic_(other.isMaskingGraphic_) {}
  void UpdateCull(bool cull);

 private:
  void UpdateClipParent();
  void ReleaseMaskMaterial();

  bool maskable_ = true;
  bool isMaskingGraphic_ = false;
  bool shouldRecalculateStencil_ = true;
  int stencilValue_ = 0;
  bool culled_ = false;  // without a canvas renderer
  Ref<Material> maskMaterial_;
  Ref<RectMask2D> parentMask_;
  CullStateChangedEvent* onCullStateChanged_ = nullptr;
};

}  // namespace Runtime::UI
