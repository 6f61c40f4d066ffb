/*
 * Keeps the per-feature quality switches, the project's pipeline resources and a table of limit
 * levels. ForEachRecord is the one place that ties a feature name, a storage key and a record
 * together; copying, creating, registering and visiting the records run through it. Enabling the
 * asset hands its records to the FeaturesSettings table, where they are looked up by name.
 * FeaturesQuality works apart from that, through one shared active table that Active must set
 * before GetLevel can find a level.
 */
#include "render/pipeline/feature_settings.h"

#include "render/pipeline/pipeline_asset.h"

namespace Qel::Rendering::SRP {

using Runtime::Visit;
using Runtime::VisitOptional;

void SceneShadowProjectorSetting::VisitFields(Runtime::FieldVisitor& v) {
  BaseFeatureSetting::VisitFields(v);
  Visit(v, "rtSize", rtSize);
}

void WaterReflectionSetting::VisitFields(Runtime::FieldVisitor& v) {
  BaseFeatureSetting::VisitFields(v);
  Visit(v, "reflectionSize", reflectionSize);
  Visit(v, "grabSize", grabSize);
}

void VolumeLightSetting::VisitFields(Runtime::FieldVisitor& v) {
  BaseFeatureSetting::VisitFields(v);
  Visit(v, "rtSize", rtSize);
}

// The sixteen records in the order of the names, each with its name and
// the field it is stored under.
template <class F>
void TqFeaturesSettings::ForEachRecord(F&& f) {
  // f receives a different record type from call to call, so callers pass generic lambdas.
  f(FeaturesName::HightFog, "hightFog", hightFog);
  f(FeaturesName::SceneShadowProjector, "sceneShadowProjector", sceneShadowProjector);
  f(FeaturesName::LensFare, "lensFare", lensFare);
  f(FeaturesName::WaterReflection, "waterReflection", waterReflection);
  f(FeaturesName::VolumeLight, "volumeLight", volumeLight);
  f(FeaturesName::DepthMap, "depthMap", depthMap);
  f(FeaturesName::Outline, "outline", outline);
  f(FeaturesName::Projector, "projector", projector);
  f(FeaturesName::Reflection, "reflection", reflection);
  f(FeaturesName::UnderWater, "underWater", underWater);
  f(FeaturesName::Grab, "grab", grab);
  f(FeaturesName::PlanarShadow, "planarShadow", planarShadow);
  f(FeaturesName::ScenePlanarShadow, "scenePlanarShadow", scenePlanarShadow);
  f(FeaturesName::RoleOcclusion, "roleOcclusion", roleOcclusion);
  f(FeaturesName::VolumeCloud, "volumeCloud", volumeCloud);
  f(FeaturesName::Snapshot, "snapshot", snapshot);
}

TqFeaturesSettings::TqFeaturesSettings(const TqFeaturesSettings& other)
    : FeaturesSettings(other), TqFeatureRecords(other) {
  // The base copy has shared the records with other, so each present one is replaced by a clone.
  // element_type names the concrete setting, which keeps fields such as rtSize in the clone.
  ForEachRecord([](const std::string&, const char*, auto& record) {
    if (record) record = std::make_shared<typename std::decay_t<decltype(record)>::element_type>(*record);
  });
}

TqFeaturesSettings* TqFeaturesSettings::CreateWithAllRecords() {
  auto* settings = Runtime::New<TqFeaturesSettings>();
  settings->ForEachRecord([](const std::string&, const char*, auto& record) {
    record = std::make_shared<typename std::decay_t<decltype(record)>::element_type>();
  });
  return settings;
}

void TqFeaturesSettings::TryAddFeatureSettings() {
  // OnDisable clears the flag, so the next OnEnable adds the records again and replaces the
  // entries under the same names.
  if (enabled) return;
  enabled = true;
  ForEachRecord([this](const std::string& name, const char*, auto& record) { AddFeatureSetting(name, record); });
}

void TqFeaturesSettings::VisitFields(Runtime::FieldVisitor& v) {
  FeaturesSettings::VisitFields(v);
  ForEachRecord([&v](const std::string&, const char* field, auto& record) { VisitOptional(v, field, record); });
}

void TqPipelineResources::GetRenderingLayerMaskNames(std::array<std::string, 32>& names) const {
  constexpr std::size_t first = QelRenderPipelineAsset::MAX_LAYER_MASK_NAMES_COUNT;
  // first serves as both offset and count: with 15, i runs from 0 to 14 and writes slots 15 to 29,
  // so slots 30 and 31 are untouched and a sixteenth configured name is ignored.
  for (std::size_t i = 0; i < first; ++i)
    if (i < renderingLayerMaskNames.size()) names[first + i] = renderingLayerMaskNames[i];
}

void TqPipelineResources::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "uiMaterial", uiMaterial);
  Visit(v, "renderingLayerMaskNames", renderingLayerMaskNames);
}

void FeaturesQualityItem::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "name", name);
  Visit(v, "limitLevel", limitLevel);
}

Runtime::Ref<FeaturesQuality>& FeaturesQuality::impl() {
  static Runtime::Ref<FeaturesQuality> active;
  return active;
}

void FeaturesQuality::Active() {
  impl() = this;
  // The map holds copies, so a later edit of list is not seen until Active runs again.
  featuresDic_.clear();
  for (const FeaturesQualityItem& item : list) featuresDic_.emplace(item.name, item);  // keeps the first
}

SRPQualityLevel FeaturesQuality::GetLevel(const std::string& name) {
  FeaturesQuality* active = impl().Get();  // null once destroyed
  if (!active) return SRPQualityLevel::Low;
  auto it = active->featuresDic_.find(name);
  return it == active->featuresDic_.end() ? SRPQualityLevel::Low : it->second.limitLevel;
}

}  // namespace Qel::Rendering::SRP
