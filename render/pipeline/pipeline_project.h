// The project's render settings as the client ships them: one JSON file
// holding the pipeline asset and the settings assets it names, standing
// for the engine's project settings (they exist before any bundle does).
//
//   {"renderPipeline": "samplepipeline",
//    "assets": {
//      "samplepipeline": {"class": "QelRenderPipelineAsset", "fields": {
//          "featuresSetting": {"asset": "samplefeatures"}, "quality": {...}}},
//      "samplefeatures": {"class": "TqFeaturesSettings", "fields": {
//          "outline": {"enable": true}, ...}}}}
//
// "fields" are read through each class's VisitFields; a field naming
// another asset of the file is {"asset": "<name>"}. Classes:
// QelRenderPipelineAsset, PipelineResources, TqPipelineResources,
// FeaturesSettings, TqFeaturesSettings, FeaturesQuality,
// SrpResourceEnginePipelineAsset, ModulesSetting and the configured
// features ScriptableRenderFeature and ScriptableRenderObjects.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "render/pipeline/pipeline_asset.h"

namespace Qel::Rendering::SRP {

struct PipelineProjectSettings {
  Runtime::Ref<QelRenderPipelineAsset> renderPipeline;
  std::vector<Runtime::Ref<Runtime::Object>> assets;  // every asset of the file
};

// Makes every asset, fills them, marks them kept through unused-asset
// sweeps and then enables the settings assets. Problems with single fields
// make one warning line; text that cannot be read, an unknown class or a
// missing pipeline asset make one error line and an empty result (nothing
// made survives).
PipelineProjectSettings LoadPipelineProjectSettings(std::string_view text, std::string_view source);
PipelineProjectSettings LoadPipelineProjectSettingsFile(const std::filesystem::path& path);

// Lets bundles hold the classes above, under the same class names, and the
// tier list QualityConfig.
void RegisterPipelineSettingsTypes();

}  // namespace Qel::Rendering::SRP
