// The components that switch the layer-draw features on for the camera on
// their own scene object while they are enabled. Each registers its feature
// for that camera under the feature's quality-switch name; only the
// outline also runs for the editor's scene camera. Disabling removes the
// feature and lets it go: the next enabling makes a new one. A component on
// an object without a camera does nothing. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "render/features/layer_draw_features.h"
#include "runtime/field_visitor.h"
#include "runtime/scene/component.h"
#include "runtime/scene/game_object.h"

// The shared enabling and disabling.
class LayerDrawCom : public Runtime::MonoBehaviour {
  RUNTIME_TYPE(LayerDrawCom, Runtime::MonoBehaviour)
 public:
  void OnEnable() override;
  void OnDisable() override;

 protected:
  using PassEvent = Qel::Rendering::SRP::PassEvent;
  using IFeature = Qel::Rendering::SRP::IFeature;
  LayerDrawCom(PassEvent passEvent, const std::string& featureName, bool isExecuteInEditMode)
      : passEvent_(passEvent), featureName_(featureName), isExecuteInEditMode_(isExecuteInEditMode) {}
  // A copy holds no feature of its own until it is enabled.
  LayerDrawCom(const LayerDrawCom& other)
      : Runtime::MonoBehaviour(other),
        passEvent_(other.passEvent_),
        featureName_(other.featureName_),
        isExecuteInEditMode_(other.isExecuteInEditMode_) {}
  ~LayerDrawCom() override;
  virtual std::unique_ptr<IFeature> MakeFeature() const = 0;
  // Runs first at every enabling.
  virtual void BeforeRegister() {}
  IFeature* heldFeature() const { return feature_.get(); }

 private:
  void Drop();
  PassEvent passEvent_;
  const std::string& featureName_;
  bool isExecuteInEditMode_;
  std::unique_ptr<IFeature> feature_;
};

// Outline at AfterRenderingOpaques, "Outline", also for the editor's scene camera.
class OutlineCom final : public LayerDrawCom {
  RUNTIME_OBJECT(OutlineCom, LayerDrawCom)
 public:
  OutlineCom();
  OutlineCom(const OutlineCom&) = default;
  Qel::Rendering::SRP::Outline* outline() const { return static_cast<Qel::Rendering::SRP::Outline*>(heldFeature()); }

 protected:
  std::unique_ptr<IFeature> MakeFeature() const override;
};

// PlanarShadow at AfterRenderingTransparents, "PlanarShadow".
class PlanarShadowCom final : public LayerDrawCom {
  RUNTIME_OBJECT(PlanarShadowCom, LayerDrawCom)
 public:
  PlanarShadowCom();
  PlanarShadowCom(const PlanarShadowCom&) = default;
  Qel::Rendering::SRP::PlanarShadow* planarShadow() const {
    return static_cast<Qel::Rendering::SRP::PlanarShadow*>(heldFeature());
  }

 protected:
  std::unique_ptr<IFeature> MakeFeature() const override;
};

// ScenePlanarShadow at AfterRenderingTransparents, "ScenePlanarShadow";
// points the planar-shadow direction along the sun at every enabling.
class ScenePlanarShadowCom final : public LayerDrawCom {
  RUNTIME_OBJECT(ScenePlanarShadowCom, LayerDrawCom)
 public:
  ScenePlanarShadowCom();
  ScenePlanarShadowCom(const ScenePlanarShadowCom&) = default;
  Qel::Rendering::SRP::ScenePlanarShadow* scenePlanarShadow() const {
    return static_cast<Qel::Rendering::SRP::ScenePlanarShadow*>(heldFeature());
  }

  // Handed to the shadow shaders with the light direction; read at enabling.
  float shadowStrength = 0.5f;

  // The global "_PlanarShadowDirection" = (-d, shadowStrength) for the sun
  // object's forward d; without a sun object it stays as it was.
  void UpdateShadowDirection();
  Runtime::GameObject* FindLightGameObj() const;
  // The editor's hook after an edit of the settings; tests call it.
  void OnValidate() { UpdateShadowDirection(); }
  void VisitFields(Runtime::FieldVisitor& v) override { Runtime::Visit(v, "shadowStrength", shadowStrength); }

 protected:
  std::unique_ptr<IFeature> MakeFeature() const override;
  void BeforeRegister() override { UpdateShadowDirection(); }
};

// RoleOcclusion at AfterRenderingOpaques, "RoleOcclusion".
class RoleOcclusionCom final : public LayerDrawCom {
  RUNTIME_OBJECT(RoleOcclusionCom, LayerDrawCom)
 public:
  RoleOcclusionCom();
  RoleOcclusionCom(const RoleOcclusionCom&) = default;
  Qel::Rendering::SRP::RoleOcclusion* roleOcclusion() const {
    return static_cast<Qel::Rendering::SRP::RoleOcclusion*>(heldFeature());
  }

 protected:
  std::unique_ptr<IFeature> MakeFeature() const override;
};
