// The pipeline's settings asset: it creates the pipeline, answers the
// engine's default materials and layer names, copies its settings into the
// frame's context and keeps its configured features registered.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "render/pipeline/features.h"
#include "render/pipeline/pipeline_context.h"
#include "render/pipeline/pipeline_resources.h"
#include "runtime/assets/scriptable_object.h"
#include "runtime/render/render_pipeline.h"

namespace Qel::Rendering::SRP {

// A feature configured in the asset's list: a settings asset of its own,
// started (registered for its camera tags) by the pipeline asset and
// restarted when it is marked dirty. It reads its settings again, and
// clears the mark, the next time it runs.
class BaseScriptableRender : public Runtime::ScriptableObject, public IFeature {
  RUNTIME_TYPE(BaseScriptableRender, Runtime::ScriptableObject)
 public:
  using IFeature::Execute;
  std::int32_t cameraTagFlag = CameraTagFlag::MainCamera;
  PassEvent passEvent = PassEvent::AfterRenderingOpaques;
  bool isExecuteInEditMode = false;
  std::int32_t attributeFlag = AttributeFlag::None;
  bool isDirty = true;

  // Edited or enabled: read the settings again. Disabled: out of the registry.
  void OnValidate() override { isDirty = true; }
  void OnEnable() override { isDirty = true; }
  void OnDisable() override;
  // Registers the feature for its camera tags at its pass event, unnamed.
  virtual void Startup();
  void Stop();
  void MarkDirty() { isDirty = true; }

  void Execute(PassEvent, PipelineContext&) override {}
  void Execute(ProcessStep, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override { return attributeFlag; }
  std::string_view featureClassName() const override { return "BaseScriptableRender"; }
  void VisitFields(Runtime::FieldVisitor& v) override;

 protected:
  BaseScriptableRender() = default;
  BaseScriptableRender(const BaseScriptableRender& other) = default;
};

class QelRenderPipelineAsset : public Runtime::RenderPipelineAsset {
  RUNTIME_OBJECT(QelRenderPipelineAsset, Runtime::RenderPipelineAsset)
 public:
  using DepthMapOption = SRP::DepthMapOption;
  // The first entry the project's resources fill in the shared name array.
  static constexpr int MAX_LAYER_MASK_NAMES_COUNT = 15;

  QelRenderPipelineAsset() = default;
  QelRenderPipelineAsset(const QelRenderPipelineAsset& other);

  Runtime::Ref<PipelineResources> builtinResources;
  // The project's resources (TqPipelineResources), asked first.
  Runtime::Ref<BasePipelineResources> userResources;
  // The per-feature switches; the project's TqFeaturesSettings registers
  // its records when the asset copies its settings.
  Runtime::Ref<FeaturesSettings> featuresSetting;
  PipelineOptimizeSetting optimizeSetting;
  Runtime::Ref<SrpEngine::SrpResourceEnginePipelineAsset> resourceEnginePipelineAsset;
  std::int32_t gpuDrivenFlag = 0;  // GPUDrivenFlag bits
  bool useSRPBatch = true;         // applied when the pipeline initialises
  DepthMapOption depthmap = DepthMapOption::Auto;
  PipelinePostProcessingSetting postProcessing;
  PipelineQualitySetting quality;
  PipelineAnalyzeSetting analyzeSetting;
  std::vector<Runtime::Ref<BaseScriptableRender>> renderFeatures;

  std::unique_ptr<Runtime::RenderPipeline> CreatePipeline() override;
  // Every frame start: copies the settings into the context, keeps the
  // configured features registered and the feature switches in the table.
  void GetSetting(PipelineContext& context);
  void TryAddConfigureFeatures();
  // Takes the started configured features out of the registry (the asset
  // stops being the effective one).
  void RemoveConfiguredFeatures();
  bool isDirty() const { return isDirty_; }
  const std::vector<Runtime::Ref<BaseScriptableRender>>& startedFeatures() const { return lastRenderFeautes_; }
  void OnValidate() override { isDirty_ = true; }
  void VisitFields(Runtime::FieldVisitor& v) override;

  Runtime::Material* defaultMaterial() const override;
  Runtime::Material* defaultParticleMaterial() const override;
  Runtime::Material* defaultTerrainMaterial() const override;
  Runtime::Material* defaultUIMaterial() const override;
  Runtime::Material* defaultHUDUIMaterial() const override;
  Runtime::Shader* defaultShader() const override;
  Runtime::Shader* terrainDetailGrassShader() const override;
  std::vector<std::string> renderingLayerMaskNames() const override;
  // The same names, without the bit prefix.
  std::vector<std::string> prefixedRenderingLayerMaskNames() const override { return renderingLayerMaskNames(); }
  // The array all assets share.
  static std::array<std::string, 32>& layerMaskNames();

 private:
  template <class T>
  T* Either(T* (BasePipelineResources::*getter)() const) const;

  bool isDirty_ = true;
  std::vector<Runtime::Ref<BaseScriptableRender>> lastRenderFeautes_;
};

}  // namespace Qel::Rendering::SRP
