// The pipeline's settings asset: it creates the pipeline, answers the
// engine's default materials and layer names, copies its settings into the
// frame's context and keeps its configured features registered.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "render/pipeline/features.h"
#include "render/pipeline/pipeline_context.h"
#include "runtime/render/render_pipeline.h"

namespace Qel::Rendering::SRP {

// Bits on renderers' renderingLayerMask.
namespace RenderingLayerMask {
enum : std::uint32_t {
  None = 0,
  Default = 0x1,
  Reflection = 0x2,
  ShadowCaster = 0x4,
  EarlyZ = 0x8,
  Distort = 0x10,
  DefaultLimitInPQ = 0x20,
  DefaultLimitInGQ = 0x40,
  DefaultLimitInNQ = 0x80,
  PlanarShadow = 0x8000,
  RoleOcclusion = 0x10000,
  UICastShadow = 0x20000,
  SceneObjShadow = 0x40000,
  MainRoleShadowCaster = 0x80000,
  SceneObj = 0x100000,
  RoleReflection = 0x200000,
  Outline = 0x400000,
  Everything = 0xFFFFFFFF,
};
}

// Resources the asset answers the engine's default questions with.
class BasePipelineResources : public Runtime::Object {
  RUNTIME_TYPE(BasePipelineResources, Runtime::Object)
 public:
  virtual Runtime::Material* defaultMaterial() const { return nullptr; }
  virtual Runtime::Material* defaultParticleMaterial() const { return nullptr; }
  virtual Runtime::Material* defaultTerrainMaterial() const { return nullptr; }
  virtual Runtime::Material* defaultUIMaterial() const { return nullptr; }
  virtual Runtime::Material* defaultHUDUIMaterial() const { return nullptr; }
  virtual Runtime::Shader* defaultShader() const { return nullptr; }
  virtual Runtime::Shader* terrainDetailGrassShader() const { return nullptr; }
  virtual void GetRenderingLayerMaskNames(std::array<std::string, 32>& names) const { (void)names; }

 protected:
  BasePipelineResources() = default;
  BasePipelineResources(const BasePipelineResources&) = default;
};

// A feature configured in the asset's list; started (registered) by the
// asset and restarted when it or the asset is marked dirty.
class BaseScriptableRender : public Runtime::Object, public IFeature {
  RUNTIME_TYPE(BaseScriptableRender, Runtime::Object)
 public:
  bool isDirty = true;
  // Registers the feature with the registry.
  virtual void Startup() = 0;
  void MarkDirty() { isDirty = true; }

 protected:
  BaseScriptableRender() = default;
  BaseScriptableRender(const BaseScriptableRender& other) : Runtime::Object(other), IFeature(other) {}
};

class QelRenderPipelineAsset : public Runtime::RenderPipelineAsset {
  RUNTIME_OBJECT(QelRenderPipelineAsset, Runtime::RenderPipelineAsset)
 public:
  enum class DepthMapOption : std::int32_t { Auto = 0, PerDraw = 1, DelayBlit = 2 };
  // The first entry the project's resources fill in the shared name array.
  static constexpr int MAX_LAYER_MASK_NAMES_COUNT = 15;

  QelRenderPipelineAsset() = default;
  QelRenderPipelineAsset(const QelRenderPipelineAsset& other);

  Runtime::Ref<BasePipelineResources> builtinResources;
  Runtime::Ref<BasePipelineResources> userResources;
  Runtime::Ref<FeaturesSettings> featuresSetting;
  PipelineOptimizeSetting optimizeSetting;
  Runtime::Ref<SrpEngine::SrpResourceEnginePipelineAsset> resourceEnginePipelineAsset;
  std::int32_t gpuDrivenFlag = 0;
  bool useSRPBatch = true;
  DepthMapOption depthmap = DepthMapOption::Auto;
  PipelineQualitySetting quality;
  PipelineAnalyzeSetting analyzeSetting;
  std::vector<Runtime::Ref<BaseScriptableRender>> renderFeatures;

  std::unique_ptr<Runtime::RenderPipeline> CreatePipeline() override;
  void GetSetting(PipelineContext& context);
  void TryAddConfigureFeatures();
  // Takes the started configured features out of the registry (the asset
  // stops being the effective one).
  void RemoveConfiguredFeatures();
  bool isDirty() const { return isDirty_; }
  const std::vector<Runtime::Ref<BaseScriptableRender>>& startedFeatures() const { return lastRenderFeautes_; }
  void OnValidate() override { isDirty_ = true; }

  Runtime::Material* defaultMaterial() const override;
  Runtime::Material* defaultParticleMaterial() const override;
  Runtime::Material* defaultTerrainMaterial() const override;
  Runtime::Material* defaultUIMaterial() const override;
  Runtime::Material* defaultHUDUIMaterial() const override;
  Runtime::Shader* defaultShader() const override;
  Runtime::Shader* terrainDetailGrassShader() const override;
  std::vector<std::string> renderingLayerMaskNames() const override;
  // The array all assets share.
  static std::array<std::string, 32>& layerMaskNames();

 private:
  template <class T>
  T* Either(T* (BasePipelineResources::*getter)() const) const;

  bool isDirty_ = true;
  std::vector<Runtime::Ref<BaseScriptableRender>> lastRenderFeautes_;
};

}  // namespace Qel::Rendering::SRP
