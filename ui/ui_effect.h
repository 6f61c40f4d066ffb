// Particle effects (any renderers below the component) shown inside a UI
// screen as a UI element: ordered between the UI elements by the render-order
// groups, clipped by a rectangular clip mask, masked by a stencil mask, faded
// by canvas groups, hidden when culled, and optionally played while the time
// scale is zero. It draws nothing itself; it edits its renderers' layer,
// sorting orders and material copies (MaterialMgr), and gives the shared
// materials back once nothing needs the copies. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "runtime/render/camera.h"
#include "runtime/render/renderer.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/maskable_graphic.h"
#include "ui/override_order.h"

namespace Runtime {
class Camera;
class ParticleSystem;
namespace UI {
class CanvasGroup;
}
}  // namespace Runtime

class ClearMaskGraphic;

class UIEffect final : public Runtime::UI::MaskableGraphic, public IOverrideOrder {
  RUNTIME_OBJECT(UIEffect, Runtime::UI::MaskableGraphic)
 public:
  struct RendererItem {
    Runtime::Ref<Runtime::Renderer> renderer;
    std::int32_t order = 0;
  };

  UIEffect() = default;
  UIEffect(const UIEffect& other)
      : MaskableGraphic(other), orderOffset(other.orderOffset), IsIgnoreTimeScale(other.IsIgnoreTimeScale),
        isOffZTest(other.isOffZTest), isSupportMask_(other.isSupportMask_) {}

  std::int32_t orderOffset = 0;
  bool IsIgnoreTimeScale = false;
  // The author's switch: the copies draw with the depth test that always passes.
  bool isOffZTest = false;

  Runtime::GameObject* GetTarget() override;
  void SetOverrideOrder(std::int32_t order, std::int32_t orderInterval, std::int32_t maxOrder,
                        std::int32_t& incOrder) override;

  bool isSupportMask() const { return isSupportMask_; }
  void SetIsSupportMask(bool flag);
  // Back on layer 0.
  static void RevertLayer(Runtime::Renderer* renderer);
  // Every copy of every recorded renderer (made where missing), while the game runs.
  void GetCloneMaterialList(std::vector<Runtime::Material*>& list);

  void SetClipRect(const Runtime::Rect& clipRect, bool validRect) override;

  // State, for tests and the client's summary.
  bool isCliped() const { return isCliped_; }
  bool isMasked() const { return isMasked_; }
  float canvasGroupAlpha() const { return canvasGroupAlpha_; }
  Runtime::UI::Canvas* groupCanvas() const { return groupCanvas_.Get(); }
  ClearMaskGraphic* clearMaskGraphic() const;
  int recordedRendererCount() const { return static_cast<int>(renderDic_.size()); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnTransformParentChanged() override;
  void OnCanvasGroupChanged() override;
  void Update() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

 protected:
  void OnPopulateMesh(Runtime::UI::VertexHelper& vh) override;
  void OnGraphicUpdateComplete() override;

 private:
  void JoinGroup();
  void LeaveGroup();
  void CullChanged(bool cull);
  void TryResumeSharedMaterials();
  void UpdateAlpha();
  void TrySetZTestOff();
  void RefillCanvasGroups();
  void TryAddClearMaskGraphic();
  void TryRemoveClearMaskGraphic();
  void FillSortOrderList();

  Runtime::Ref<Runtime::Transform> rootCanvasTransform_;
  Runtime::Ref<Runtime::UI::Canvas> groupCanvas_;
  Runtime::Ref<Runtime::Camera> rootCamera_;
  // Creation order, with each renderer's order then.
  std::vector<std::pair<Runtime::Ref<Runtime::Renderer>, std::int32_t>> renderDic_;
  std::unique_ptr<std::vector<RendererItem>> sortOrderList_;
  std::vector<Runtime::Ref<Runtime::ParticleSystem>> particleSystems_;
  bool particleSystemsGathered_ = false;
  float deltaTime_ = 0.0f;
  float timeAtLastFrame_ = 0.0f;
  std::vector<Runtime::Ref<Runtime::UI::CanvasGroup>> canvasGroupList_;
  float canvasGroupAlpha_ = 1.0f;
  bool isCliped_ = false;
  bool isMasked_ = false;
  bool zTestOff_ = false;  // the copies carry the always-passing depth test
  bool isSupportMask_ = false;
  Runtime::Ref<ClearMaskGraphic> clearMaskGraphic_;
  int cullListener_ = 0;
};

// Writes fixed stencil settings into the copies of the effect on its object,
// on enable and in each of the next 20 frames (the copies may come late).
class UIEffectStencil final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(UIEffectStencil, Runtime::MonoBehaviour)
 public:
  static constexpr int DELAY_FRAME = 20;
  UIEffectStencil() = default;
  UIEffectStencil(const UIEffectStencil&) = default;

  float stencil = 0;
  int stencilComp = 8;
  int stencilOp = 0;
  float readMask = 255;
  float writeMask = 255;

  void ApplyStencil();
  int delayFrame() const { return delayFrame_; }
  bool isApply() const { return isApply_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

 private:
  Runtime::Ref<UIEffect> uiEffect_;
  int delayFrame_ = 0;
  bool isApply_ = false;
};

// Clears a stencil mask's stencil after the effects under it have drawn:
// draws nothing visible, zeroing the stencil where it draws.
class ClearMaskGraphic final : public Runtime::UI::Graphic, public Runtime::UI::IMaterialModifier {
  RUNTIME_OBJECT(ClearMaskGraphic, Runtime::UI::Graphic)
 public:
  ClearMaskGraphic() = default;
  ClearMaskGraphic(const ClearMaskGraphic& other) : Graphic(other) {}
  Runtime::Material* GetModifiedMaterial(Runtime::Material* baseMaterial) override;
  void OnDisable() override;

 private:
  Runtime::Ref<Runtime::Material> m_UnmaskMaterial;
};
