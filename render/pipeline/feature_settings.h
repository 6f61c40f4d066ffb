// The names render features are registered under for the quality
// switches, the switch record behind each name, the project's switch
// table that puts them into the registry's FeaturesSettings, the project's
// pipeline resources and the feature-limit table.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/pipeline/features.h"
#include "render/pipeline/pipeline_resources.h"
#include "render/pipeline/pipeline_settings.h"

namespace Qel::Rendering::SRP {

// Each name is its own field name, spelling included.
struct FeaturesName {
  static inline const std::string HightFog = "HightFog";
  static inline const std::string SceneShadowProjector = "SceneShadowProjector";
  static inline const std::string LensFare = "LensFare";
  static inline const std::string WaterReflection = "WaterReflection";
  static inline const std::string VolumeLight = "VolumeLight";
  static inline const std::string DepthMap = "DepthMap";
  static inline const std::string Outline = "Outline";
  static inline const std::string Projector = "Projector";
  static inline const std::string Reflection = "Reflection";
  static inline const std::string UnderWater = "UnderWater";
  static inline const std::string Grab = "Grab";
  static inline const std::string PlanarShadow = "PlanarShadow";
  static inline const std::string ScenePlanarShadow = "ScenePlanarShadow";
  static inline const std::string RoleOcclusion = "RoleOcclusion";
  static inline const std::string VolumeCloud = "VolumeCloud";
  static inline const std::string Snapshot = "Snapshot";
};

// Switch records. Only three carry settings of their own.
struct HightFogSetting : BaseFeatureSetting {};  // nothing is registered under its name
struct SceneShadowProjectorSetting : BaseFeatureSetting {
  RtDimensionSize rtSize = RtDimensionSize::Percent50;  // stored only
  void VisitFields(Runtime::FieldVisitor& v) override;
};
struct LensFare : BaseFeatureSetting {};
struct WaterReflectionSetting : BaseFeatureSetting {
  RtDimensionSize reflectionSize = RtDimensionSize::Percent50;  // the water's reflection texture
  RtDimensionSize grabSize = RtDimensionSize::Percent50;        // the water's grab texture
  void VisitFields(Runtime::FieldVisitor& v) override;
};
struct VolumeLightSetting : BaseFeatureSetting {
  RtDimensionSize rtSize = RtDimensionSize::Percent50;  // stored only
  void VisitFields(Runtime::FieldVisitor& v) override;
};
struct DepthMapSetting : BaseFeatureSetting {};
struct OutlineSetting : BaseFeatureSetting {};
struct ProjectorSetting : BaseFeatureSetting {};
struct ReflectionSetting : BaseFeatureSetting {};
struct UnderWaterSetting : BaseFeatureSetting {};
struct GrabSetting : BaseFeatureSetting {};
struct PlanarShadowSetting : BaseFeatureSetting {};
struct ScenePlanarShadowSetting : BaseFeatureSetting {};
struct RoleOcclusionSetting : BaseFeatureSetting {};
struct VolumeCloudSetting : BaseFeatureSetting {};
struct SnapshotSetting : BaseFeatureSetting {};

// The records of the project's switch table, one per feature name, any of
// them possibly missing.
struct TqFeatureRecords {
  template <class T>
  using Record = std::shared_ptr<T>;
  Record<HightFogSetting> hightFog;
  Record<SceneShadowProjectorSetting> sceneShadowProjector;
  Record<LensFare> lensFare;
  Record<WaterReflectionSetting> waterReflection;
  Record<VolumeLightSetting> volumeLight;
  Record<DepthMapSetting> depthMap;
  Record<OutlineSetting> outline;
  Record<ProjectorSetting> projector;
  Record<ReflectionSetting> reflection;
  Record<UnderWaterSetting> underWater;
  Record<GrabSetting> grab;
  Record<PlanarShadowSetting> planarShadow;
  Record<ScenePlanarShadowSetting> scenePlanarShadow;
  Record<RoleOcclusionSetting> roleOcclusion;
  Record<VolumeCloudSetting> volumeCloud;
  Record<SnapshotSetting> snapshot;
};

// The project's switch table. The registry's table holds these same
// records, so a changed `enable` counts at the next check without
// registering again.
class TqFeaturesSettings final : public FeaturesSettings, public TqFeatureRecords {
  RUNTIME_OBJECT(TqFeaturesSettings, FeaturesSettings)
 public:
  TqFeaturesSettings() = default;
  // A copy owns copies of the records and is not registered yet.
  TqFeaturesSettings(const TqFeaturesSettings& other);

  bool enabled = false;  // the records are in the table

  // A new asset with every record present and switched off.
  static TqFeaturesSettings* CreateWithAllRecords();

  // Puts the sixteen records into the table under their names, once until
  // the asset is disabled; a missing record leaves its name out.
  void TryAddFeatureSettings();
  void OnEnable() override { TryAddFeatureSettings(); }
  // The entries stay in the table until replaced.
  void OnDisable() override { enabled = false; }
  void VisitFields(Runtime::FieldVisitor& v) override;

 private:
  template <class F>
  void ForEachRecord(F&& f);
};

// The project's resources: the default UI material and the display names
// of rendering-layer bits 15 and up.
class TqPipelineResources final : public BasePipelineResources {
  RUNTIME_OBJECT(TqPipelineResources, BasePipelineResources)
 public:
  TqPipelineResources() = default;
  TqPipelineResources(const TqPipelineResources&) = default;

  Runtime::Ref<Runtime::Material> uiMaterial;
  std::vector<std::string> renderingLayerMaskNames;

  Runtime::Material* defaultUIMaterial() const override { return uiMaterial.Get(); }
  // The first configured name labels bit 15, the fifteenth bit 29; the
  // slots past the configured names keep what they hold.
  void GetRenderingLayerMaskNames(std::array<std::string, 32>& names) const override;
  void VisitFields(Runtime::FieldVisitor& v) override;
};

struct FeaturesQualityItem {
  std::string name;
  SRPQualityLevel limitLevel = SRPQualityLevel::Perfect;
  void VisitFields(Runtime::FieldVisitor& v);
};

// Limit levels by feature name. Nothing calls it yet: the table is kept for
// the quality tiers.
class FeaturesQuality final : public Runtime::ScriptableObject {
  RUNTIME_OBJECT(FeaturesQuality, Runtime::ScriptableObject)
 public:
  FeaturesQuality() = default;
  FeaturesQuality(const FeaturesQuality&) = default;

  std::vector<FeaturesQualityItem> list;

  // Makes this the active table and rebuilds the map; the first item of a
  // name wins.
  void Active();
  // The active table's level for the name; Low without an active table
  // (or once it is destroyed) and for a name it does not list.
  static SRPQualityLevel GetLevel(const std::string& name);
  const std::map<std::string, FeaturesQualityItem>& featuresDic() const { return featuresDic_; }
  void VisitFields(Runtime::FieldVisitor& v) override { Runtime::Visit(v, "list", list); }

 private:
  std::map<std::string, FeaturesQualityItem> featuresDic_;
  static Runtime::Ref<FeaturesQuality>& impl();
};

}  // namespace Qel::Rendering::SRP
