// 3D objects shown inside a UI screen. Whatever ends up below the model
// (placed by the scripts or loaded by attachments) is switched into UI mode:
// its renderers go to the UI 3D layers with per-renderer material clones in
// the transparent queue carrying the UI's light direction and clip
// rectangle, its animators keep animating off screen, and its sorting orders
// come from the screen's render-order group. Disabling the model, or an
// object leaving it, puts everything back. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "assets/attach/ui3d_model_host.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/component.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/clipping.h"
#include "ui/override_order.h"

class ShadowProjector;

class UI3DModel final : public Runtime::MonoBehaviour,
                        public IOverrideOrder,
                        public Runtime::UI::IClippable,
                        public Game::IUI3DModelHost {
  RUNTIME_OBJECT(UI3DModel, Runtime::MonoBehaviour)
 public:
  struct RendererItem {
    Runtime::Ref<Runtime::Renderer> renderer;
    std::int32_t order = 0;
  };

  UI3DModel() = default;
  UI3DModel(const UI3DModel& other)
      : MonoBehaviour(other), virtualLightDir(other.virtualLightDir), isSupportClip_(other.isSupportClip_) {}

  Runtime::Vector3 virtualLightDir{0, 0, 0};

  Runtime::GameObject* GetTarget() override;
  void SetOverrideOrder(std::int32_t order, std::int32_t orderInterval, std::int32_t maxOrder,
                        std::int32_t& incOrder) override;

  void OnAddGameobject(Runtime::GameObject* object) override { RefreshGameObject(object); }
  void OnRemoveGameObject(Runtime::GameObject* object) override { ResetGameObject(object); }
  // Off also leaves the clip mask and clears the clip in the clones.
  void SetIsSupportClip(bool flag);
  bool isSupportClip() const { return isSupportClip_; }

  // The clippable contract.
  Runtime::GameObject* clippableObject() const override { return gameObject(); }
  void RecalculateClipping() override {}
  Runtime::RectTransform* clippableRectTransform() const override;
  void Cull(const Runtime::Rect&, bool) override {}
  void SetClipRect(const Runtime::Rect& clipRect, bool validRect) override;
  void SetClipSoftness(Runtime::Vector2) override {}
  void SetClipSoftnessMask(Runtime::Vector4) override {}

  // State, for tests and the client's summary.
  Runtime::UI::Canvas* groupCanvas() const { return groupCanvas_.Get(); }
  Runtime::Vector4 curClipRect() const { return curClipRect_; }
  bool isClipSpaceClipRect() const { return isClipSpaceClipRect_; }
  int recordedRendererCount() const { return static_cast<int>(renderOrignalOrderDic_.size()); }
  Runtime::UI::RectMask2D* lastMask() const { return lastMask_.Get(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override;
  void VisitFields(Runtime::FieldVisitor& v) override {
    Visit(v, "virtualLightDir", virtualLightDir);
    Visit(v, "isSupportClip", isSupportClip_);
  }

 private:
  struct RendererRecord {
    Runtime::Ref<Runtime::Renderer> renderer;
    std::int32_t order;
    int layer;  // the object's layer before the model took it
  };
  struct AnimatorRecord {
    Runtime::Ref<Runtime::Animator> animator;
    Runtime::AnimatorCullingMode mode;
  };
  void JoinGroup();
  void LeaveGroup();
  void RefreshGameObject(Runtime::GameObject* object);
  void ResetGameObject(Runtime::GameObject* object);
  void SetUI3DLayer(Runtime::Renderer* renderer);
  void RefreshCloneMaterialsInRender(Runtime::Renderer* renderer);
  void RefreshCloneMaterial(Runtime::Material* material);
  void RefreshClearZDepthOrder();
  void TryAddClip();
  void TryRemoveClip();
  void Clear();
  RendererRecord* FindRecord(const Runtime::Renderer* renderer);

  Runtime::Ref<Runtime::Transform> rootCanvasTransform_;
  Runtime::Ref<Runtime::UI::Canvas> groupCanvas_;
  std::vector<RendererRecord> renderOrignalOrderDic_;
  std::vector<AnimatorRecord> animatorCullModeDic_;
  bool isSupportClip_ = false;
  bool isClipSpaceClipRect_ = false;
  Runtime::Vector4 curClipRect_{0, 0, 0, 0};
  Runtime::Ref<Runtime::UI::Canvas> clearZDepthCanvas_;
  Runtime::Ref<Runtime::UI::RectMask2D> lastMask_;
  mutable Runtime::Ref<Runtime::RectTransform> m_RectTransform;
};

// Points a projector shadow below it at the UI 3D layer, lit by the first
// light below it. Without a projector or a light it does nothing.
class UI3DShadow final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(UI3DShadow, Runtime::MonoBehaviour)
 public:
  UI3DShadow() = default;
  UI3DShadow(const UI3DShadow&) = default;
  void SetTarget(Runtime::Transform* transform);
  ShadowProjector* shadowProjector() const;
  void Awake() override;

 private:
  Runtime::Ref<Runtime::Object> shadowProjector_;
};
