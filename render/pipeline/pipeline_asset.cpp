/*
 * Copies the asset's settings into the frame's context and keeps the configured features in the
 * shared registry. Each GetSetting call checks whether the asset or a started feature is dirty; if
 * so, the started set is removed and the present list started afresh. lastRenderFeautes_ records
 * what was started, apart from the editable renderFeatures. Default materials and shaders are
 * looked up in the project's resources, then in the builtin ones.
 */
#include "render/pipeline/pipeline_asset.h"

#include "render/pipeline/feature_settings.h"
#include "render/pipeline/pipeline.h"

namespace Qel::Rendering::SRP {

// lastRenderFeautes_ and isDirty_ are left at their defaults, so a copy begins dirty with nothing
// started, and its first GetSetting registers its list. A field added to the class must be added
// here too.
QelRenderPipelineAsset::QelRenderPipelineAsset(const QelRenderPipelineAsset& other)
    : Runtime::RenderPipelineAsset(other),
      builtinResources(other.builtinResources),
      userResources(other.userResources),
      featuresSetting(other.featuresSetting),
      optimizeSetting(other.optimizeSetting),
      resourceEnginePipelineAsset(other.resourceEnginePipelineAsset),
      gpuDrivenFlag(other.gpuDrivenFlag),
      useSRPBatch(other.useSRPBatch),
      depthmap(other.depthmap),
      postProcessing(other.postProcessing),
      quality(other.quality),
      analyzeSetting(other.analyzeSetting),
      renderFeatures(other.renderFeatures) {}

std::unique_ptr<Runtime::RenderPipeline> QelRenderPipelineAsset::CreatePipeline() {
  return std::make_unique<QelRenderPipeline>(this);
}

void QelRenderPipelineAsset::GetSetting(PipelineContext& context) {
  context.resources = builtinResources;
  context.quality = quality;
  context.optimize = optimizeSetting;
  context.postProcessing = postProcessing;
  context.featuresSetting = featuresSetting;
  context.depthMapOption = depthmap;
  context.analyzeSetting = analyzeSetting;
  context.renderFeatures.clear();
  for (const auto& feature : renderFeatures)
    if (feature) context.renderFeatures.push_back(feature.Get());
  context.gpuDrivenFlag = gpuDrivenFlag;
  // The restart inside sets isDirty_ again through RemoveConfiguredFeatures, so the mark can be
  // cleared only after this call; otherwise every frame would restart the features.
  TryAddConfigureFeatures();
  isDirty_ = false;
  // Registers the switches again after the settings were disabled.
  if (FeaturesSettings* features = featuresSetting.Get(); features && features->IsA<TqFeaturesSettings>())
    static_cast<TqFeaturesSettings*>(features)->TryAddFeatureSettings();
}

// Project settings are read from JSON through this visitor, which is given each field under the
// string written here. lastRenderFeautes_ and isDirty_ are run state and left out.
void QelRenderPipelineAsset::VisitFields(Runtime::FieldVisitor& v) {
  using Runtime::Visit;
  Visit(v, "builtinResources", builtinResources);
  Visit(v, "userResources", userResources);
  Visit(v, "featuresSetting", featuresSetting);
  Visit(v, "optimizeSetting", optimizeSetting);
  Visit(v, "resourceEnginePipelineAsset", resourceEnginePipelineAsset);
  Visit(v, "gpuDrivenFlag", gpuDrivenFlag);
  Visit(v, "useSRPBatch", useSRPBatch);
  Visit(v, "depthmap", depthmap);
  Visit(v, "postProcessing", postProcessing);
  Visit(v, "quality", quality);
  Visit(v, "analyzeSetting", analyzeSetting);
  Visit(v, "renderFeatures", renderFeatures);
}

// All or nothing: with three started features and one marked dirty, all three are removed and
// every non-null entry of renderFeatures is started. An edited list alone is not noticed;
// OnValidate has to set isDirty_.
void QelRenderPipelineAsset::TryAddConfigureFeatures() {
  for (const auto& feature : lastRenderFeautes_)
    if (feature && feature->isDirty) isDirty_ = true;
  if (!isDirty_) return;
  RemoveConfiguredFeatures();
  for (const auto& feature : renderFeatures) {
    if (!feature) continue;
    // The feature clears its own mark once it has run with its settings.
    feature->Startup();
    lastRenderFeautes_.push_back(feature);
  }
}

// Goes by what was started, not by renderFeatures, because an entry deleted from that list since
// would otherwise stay registered.
void QelRenderPipelineAsset::RemoveConfiguredFeatures() {
  for (const auto& feature : lastRenderFeautes_)
    if (feature) Features::Instance().RemoveFeature(feature.Get());
  lastRenderFeautes_.clear();
  // Started again when this asset is the effective one once more.
  isDirty_ = true;
}

void BaseScriptableRender::OnDisable() { Features::Instance().RemoveFeature(this); }

// Removed first, so that a restart replaces the earlier registration with one made from the
// current tags, event and edit mode switch.
void BaseScriptableRender::Startup() {
  Features::Instance().RemoveFeature(this);
  Features::Instance().AddFeature(this, cameraTagFlag, passEvent, isExecuteInEditMode, nullptr);
}

void BaseScriptableRender::Stop() { Features::Instance().RemoveFeature(this); }

void BaseScriptableRender::VisitFields(Runtime::FieldVisitor& v) {
  using Runtime::Visit;
  Visit(v, "cameraTagFlag", cameraTagFlag);
  Visit(v, "passEvent", passEvent);
  Visit(v, "isExecuteInEditMode", isExecuteInEditMode);
  Visit(v, "attributeFlag", attributeFlag);
}

// Decided for each getter on its own: project resources that have a default shader but no UI
// material supply the shader, while the UI material comes from the builtin ones. Null when neither
// has an answer.
template <class T>
T* QelRenderPipelineAsset::Either(T* (BasePipelineResources::*getter)() const) const {
  if (BasePipelineResources* user = userResources.Get())
    if (T* answer = (user->*getter)()) return answer;
  if (BasePipelineResources* builtin = builtinResources.Get()) return (builtin->*getter)();
  return nullptr;
}

Runtime::Material* QelRenderPipelineAsset::defaultMaterial() const {
  return Either(&BasePipelineResources::defaultMaterial);
}
Runtime::Material* QelRenderPipelineAsset::defaultParticleMaterial() const {
  return Either(&BasePipelineResources::defaultParticleMaterial);
}
Runtime::Material* QelRenderPipelineAsset::defaultTerrainMaterial() const {
  return Either(&BasePipelineResources::defaultTerrainMaterial);
}
Runtime::Material* QelRenderPipelineAsset::defaultUIMaterial() const {
  return Either(&BasePipelineResources::defaultUIMaterial);
}
Runtime::Material* QelRenderPipelineAsset::defaultHUDUIMaterial() const {
  return Either(&BasePipelineResources::defaultHUDUIMaterial);
}
Runtime::Shader* QelRenderPipelineAsset::defaultShader() const {
  return Either(&BasePipelineResources::defaultShader);
}
Runtime::Shader* QelRenderPipelineAsset::terrainDetailGrassShader() const {
  return Either(&BasePipelineResources::terrainDetailGrassShader);
}

std::array<std::string, 32>& QelRenderPipelineAsset::layerMaskNames() {
  static std::array<std::string, 32> names;
  return names;
}

// Writes into the array shared by all assets, the project's resources after the builtin ones so
// that theirs win. Entries neither of them fills keep what they held before. The result is a copy
// with 32 names.
std::vector<std::string> QelRenderPipelineAsset::renderingLayerMaskNames() const {
  auto& names = layerMaskNames();
  if (BasePipelineResources* builtin = builtinResources.Get()) builtin->GetRenderingLayerMaskNames(names);
  if (BasePipelineResources* user = userResources.Get()) user->GetRenderingLayerMaskNames(names);
  return {names.begin(), names.end()};
}

}  // namespace Qel::Rendering::SRP
