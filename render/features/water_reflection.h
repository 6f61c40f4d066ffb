// The reflective water: while the water is enabled and seen, the main
// camera draws a cheap planar reflection in the water's own plane into a
// texture the water's material samples ("_WaterRefelctionTexture"), and
// grabs its opaque image into "_GrabTexture" for refraction. The component
// is itself a feature, used for its frame steps: it takes the reflection
// texture when the main camera starts and gives it back when it ends. At
// most five waters exist at once. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "render/features/grab.h"
#include "render/features/reflection.h"
#include "runtime/render/material.h"
#include "runtime/render/render_texture.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/component.h"

class WaterReflection final : public Runtime::MonoBehaviour, public Qel::Rendering::SRP::IFeature {
  RUNTIME_OBJECT(WaterReflection, Runtime::MonoBehaviour)
 public:
  using PipelineContext = Qel::Rendering::SRP::PipelineContext;
  using PassEvent = Qel::Rendering::SRP::PassEvent;
  using ProcessStep = Qel::Rendering::SRP::ProcessStep;
  using IFeature::Execute;

  WaterReflection() = default;
  // A copy is set up afresh when it wakes.
  WaterReflection(const WaterReflection& other) : Runtime::MonoBehaviour(other) {}
  ~WaterReflection() override;

  // Waters created and not yet destroyed; the next texture name's suffix.
  static inline int waterReflectionNum = 0;
  static constexpr int kMaxWaters = 5;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Registers (or removes) this component, the reflection and the grab for
  // the main camera; a request made while there is no main camera is held
  // until the first frame that has one.
  void SetIsRefelect(bool isReflect);

  void Execute(PassEvent, PipelineContext&) override {}
  void Execute(ProcessStep processStep, PipelineContext& pipelineContext) override;
  std::int32_t GetAttributeFlag(PipelineContext&) override { return Qel::Rendering::SRP::AttributeFlag::DepthMap; }
  std::string_view featureClassName() const override { return "WaterReflection"; }

  Qel::Rendering::SRP::Reflection* reflection() const { return reflection_.get(); }
  Qel::Rendering::SRP::Grab* grab() const { return grab_.get(); }
  bool isReflectioned() const { return isReflectioned_; }
  bool isVailed() const { return isVailed_; }
  Runtime::Material* waterMaterial() const { return waterMaterial_.Get(); }
  Runtime::RenderTexture* reflectTexture() const { return reflectTexture_.Get(); }
  const std::string& renderTextureName() const { return renderTextureName_; }

 private:
  void OnVisibility(bool visible);
  void TakeTexture(PipelineContext& context);
  void GiveTextureBack();
  void Drop();

  bool setUp_ = false;
  std::unique_ptr<Qel::Rendering::SRP::Reflection> reflection_;
  bool isReflectioned_ = false;
  std::unique_ptr<Qel::Rendering::SRP::Grab> grab_;
  Runtime::Ref<Runtime::Material> waterMaterial_;
  Runtime::Ref<Runtime::RenderTexture> reflectTexture_;
  std::string renderTextureName_;
  int reflectTextureId_ = 0;
  bool isVailed_ = true;
  bool settingsReported_ = false;
  Runtime::Ref<Runtime::Renderer> renderer_;
  int visibilityListener_ = 0;
};
