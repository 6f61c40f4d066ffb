// Height fog: the main camera's image runs through a fog material twice a
// frame, once before and once after the transparents. The look lies in the
// two materials the scene brings; the pipeline gives the camera image and
// a depth texture that includes the transparents. HightFogCom and
// HightFogController carry a fog-rate control over a fog feature; nothing
// hands them one yet, so they stay inert. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "render/pipeline/features.h"
#include "runtime/field_visitor.h"
#include "runtime/render/material.h"
#include "runtime/scene/component.h"

namespace Qel::Rendering::SRP {

class HightFog final : public IFeature {
 public:
  using IFeature::Execute;
  explicit HightFog(Runtime::Material* material = nullptr) : m_material(material) {}
  void SetMaterial(Runtime::Material* material) { m_material = material; }
  Runtime::Material* material() const { return m_material.Get(); }

  // The fog pass, the same at every pass event: skipped without a material.
  void Execute(PassEvent passEvent, PipelineContext& pipelineContext) override;
  void Execute(ProcessStep, PipelineContext&) override {}
  // DepthMap | IncludeTransparentDepthMap, with or without a material.
  std::int32_t GetAttributeFlag(PipelineContext&) override {
    return AttributeFlag::DepthMap | AttributeFlag::IncludeTransparentDepthMap;
  }
  std::string_view featureClassName() const override { return "HightFog"; }

 private:
  Runtime::Ref<Runtime::Material> m_material;
};

}  // namespace Qel::Rendering::SRP

// Runs the two fog passes on the main camera while enabled (unnamed, so the
// "HightFog" switch does not stop them). Enabled before the scene has a
// main camera, the requests wait for the first frame that has one.
class HightFogStartup final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(HightFogStartup, Runtime::MonoBehaviour)
 public:
  HightFogStartup() = default;
  // A copy makes its own features when it wakes.
  HightFogStartup(const HightFogStartup& other)
      : Runtime::MonoBehaviour(other), material1(other.material1), material2(other.material2) {}
  ~HightFogStartup() override;

  std::unique_ptr<Qel::Rendering::SRP::HightFog> hightFog1;
  std::unique_ptr<Qel::Rendering::SRP::HightFog> hightFog2;
  Runtime::Ref<Runtime::Material> material1;  // before the transparents
  Runtime::Ref<Runtime::Material> material2;  // after the transparents

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "material1", material1);
    Runtime::Visit(v, "material2", material2);
  }
};

// The fog-rate control over a fog feature: operations return at once while
// it has none.
class HightFogCom final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(HightFogCom, Runtime::MonoBehaviour)
 public:
  HightFogCom() = default;
  HightFogCom(const HightFogCom& other) : Runtime::MonoBehaviour(other), material(other.material) {}
  ~HightFogCom() override;

  // The shader property id of "_FogRate".
  static int fogRateID();

  Qel::Rendering::SRP::HightFog* hightFog = nullptr;  // not owned
  Runtime::Ref<Runtime::Material> material;
  Runtime::Ref<Runtime::Material> cloneMaterial;  // carries the fog rate
  float currentFogRate = 0.0f;

  void SetMaterial(Runtime::Material* material);
  void SetFogRate(float fogRate);
  // SetFogRate with the "_FogRate" of the material.
  void ResetFogRate();
  void VisitFields(Runtime::FieldVisitor& v) override { Runtime::Visit(v, "material", material); }

 private:
  void MakeClone();
};

// Holds a height, a fog rate and the control it would drive; does nothing
// with them.
class HightFogController final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(HightFogController, Runtime::MonoBehaviour)
 public:
  HightFogController() = default;
  HightFogController(const HightFogController&) = default;
  float height = 0.0f;
  float fogRate = 0.2f;
  Runtime::Ref<HightFogCom> hightFogCom;
  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "height", height);
    Runtime::Visit(v, "fogRate", fogRate);
    Runtime::Visit(v, "hightFogCom", hightFogCom);
  }
};
