// A nested canvas that takes its sorting order from its render-order group,
// and forwards the clip rectangle of the clip mask outside it to the
// maskable graphics inside (the nested canvas sorts on its own, so the mask
// does not reach them). Main thread only.
#pragma once

#include "runtime/scene/component.h"
#include "runtime/ui/clipping.h"
#include "ui/override_order.h"

namespace Runtime::UI {
class Canvas;
class MaskableGraphic;
}  // namespace Runtime::UI

class UIOverrideOrder final : public Runtime::MonoBehaviour, public IOverrideOrder, public Runtime::UI::IClippable {
  RUNTIME_OBJECT(UIOverrideOrder, Runtime::MonoBehaviour)
 public:
  UIOverrideOrder() = default;
  UIOverrideOrder(const UIOverrideOrder& other)
      : MonoBehaviour(other), isSupportClip(other.isSupportClip), isSupportMutiClip(other.isSupportMutiClip) {}

  bool isSupportClip = false;
  bool isSupportMutiClip = false;

  Runtime::GameObject* GetTarget() override;
  void SetOverrideOrder(std::int32_t order, std::int32_t orderInterval, std::int32_t maxOrder,
                        std::int32_t& incOrder) override;

  // The clippable contract.
  Runtime::GameObject* clippableObject() const override { return gameObject(); }
  void RecalculateClipping() override {}
  Runtime::RectTransform* clippableRectTransform() const override;
  void Cull(const Runtime::Rect&, bool) override {}
  void SetClipRect(const Runtime::Rect& clipRect, bool validRect) override;
  void SetClipSoftness(Runtime::Vector2) override {}
  void SetClipSoftnessMask(Runtime::Vector4) override {}

  Runtime::UI::Canvas* groupCanvas() const { return groupCanvas_.Get(); }
  Runtime::UI::RectMask2D* lastMask() const { return lastMask_.Get(); }
  Runtime::UI::RectMask2D* lastMaskParent() const { return lastMaskParent_.Get(); }

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnTransformParentChanged() override;
  void VisitFields(Runtime::FieldVisitor& v) override {
    Visit(v, "isSupportClip", isSupportClip);
    Visit(v, "isSupportMutiClip", isSupportMutiClip);
  }

 private:
  void TryAddClip();
  void TryRemoveClip();
  Runtime::UI::MaskableGraphic* ownGraphic() const;

  Runtime::Ref<Runtime::UI::Canvas> groupCanvas_;
  Runtime::Ref<Runtime::UI::RectMask2D> lastMask_;
  Runtime::Ref<Runtime::UI::RectMask2D> lastMaskParent_;
  mutable Runtime::Ref<Runtime::RectTransform> m_RectTransform;
};

// The nearest enabled rectangular clip mask at or above `t` on an active object.
Runtime::UI::RectMask2D* FindActiveRectMask(const Runtime::Transform* t);
