// The project render settings file: the pipeline asset and the settings
// assets it names, read before the first frame.
#include <gtest/gtest.h>

#include <filesystem>

#include "render/pipeline/feature_settings.h"
#include "render/pipeline/pipeline_project.h"
#include "runtime/assets/asset_types.h"
#include "runtime/assets/resources.h"
#include "runtime/log.h"
#include "runtime/tests/test_engine.h"

namespace {

using namespace Qel::Rendering::SRP;
using Runtime::LogCapture;
using Runtime::LogType;

using ProjectTest = RuntimeTest::EngineTest;

// Fixture that also exercises links between assets: {"asset": "switches"} and {"asset": "project"}
// both point at entries that stand later in the text, so a reference can't depend on its target
// having been read already. Enum fields are written as their numbers, so 80 has to arrive as
// Percent80. The layer mask 4294967295 is 2^32 - 1, all 32 bits set, and must not be clipped to a
// signed 32-bit value.
constexpr const char* kProject = R"({
  "renderPipeline": "pipe",
  "assets": {
    "pipe": {"class": "QelRenderPipelineAsset", "fields": {
      "featuresSetting": {"asset": "switches"},
      "userResources": {"asset": "project"},
      "useSRPBatch": false,
      "depthmap": 2,
      "quality": {"mainCameraResolution": 80, "uiCameraDepthBit": 16},
      "optimizeSetting": {"drawSetting": {"opaqueRenderingLayerMask": 4294967295,
                                          "mainCameraDrawRenderers": [{"Desc": "roles", "shaderTagType": 2}]}},
      "postProcessing": {"uiPostProcessing": 8, "fixInitSize": true, "initSize": [640, 360]}
    }},
    "switches": {"class": "TqFeaturesSettings", "fields": {
      "outline": {"enable": true},
      "waterReflection": {"enable": true, "reflectionSize": 30}
    }},
    "project": {"class": "TqPipelineResources", "fields": {"renderingLayerMaskNames": ["Planar"]}}
  }
})";

TEST_F(ProjectTest, ReadsThePipelineAssetWithTheAssetsItNames) {
  LogCapture log;
  PipelineProjectSettings project = LoadPipelineProjectSettings(kProject, "project.json");
  QelRenderPipelineAsset* asset = project.renderPipeline.Get();
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(asset->name(), "pipe");
  // One object per entry under "assets", so the settings and the resources are held here too, not
  // only the pipeline asset.
  EXPECT_EQ(project.assets.size(), 3u);
  EXPECT_FALSE(asset->useSRPBatch);
  EXPECT_EQ(asset->depthmap, DepthMapOption::DelayBlit);
  EXPECT_EQ(asset->quality.mainCameraResolution, RtDimensionSize::Percent80);
  EXPECT_EQ(asset->quality.uiCameraDepthBit, DepthBit::Depth16);
  EXPECT_EQ(asset->quality.mainCameraDepthBit, DepthBit::DepthStencil32);  // absent: the default
  EXPECT_EQ(asset->optimizeSetting.drawSetting.opaqueRenderingLayerMask, RenderingLayerMask::Everything);
  // An assertion and not an expectation, because the next check indexes element 0.
  ASSERT_EQ(asset->optimizeSetting.drawSetting.mainCameraDrawRenderers.size(), 1u);
  EXPECT_EQ(asset->optimizeSetting.drawSetting.mainCameraDrawRenderers[0].shaderTagType,
            ShaderTagType::RolePhongForward);
  EXPECT_EQ(asset->postProcessing.uiPostProcessing, PipelinePostProcessingSetting::Distortion);
  EXPECT_EQ(asset->postProcessing.initSize, glm::ivec2(640, 360));

  // Loaded means enabled: the switches are in the table at once, and only
  // the records the data holds.
  auto* switches = dynamic_cast<TqFeaturesSettings*>(asset->featuresSetting.Get());
  // The cast gives null both for an empty reference and for an object of another class, so this
  // one check covers both.
  ASSERT_NE(switches, nullptr);
  EXPECT_TRUE(switches->enabled);
  EXPECT_EQ(switches->featureSettingDic().size(), 2u);
  EXPECT_TRUE(switches->IsQualityEnable(FeaturesName::Outline));
  // 30 comes from the data. grabSize is absent from the same record and keeps that record's own
  // default, so a partly written record is filled up field by field.
  EXPECT_EQ(switches->waterReflection->reflectionSize, RtDimensionSize::Percent30);
  EXPECT_EQ(switches->waterReflection->grabSize, RtDimensionSize::Percent50);
  EXPECT_FALSE(switches->grab);
  // Project names start at slot 15, so list index 0 lands in 15 + 0.
  EXPECT_EQ(asset->renderingLayerMaskNames()[15], "Planar");
  // Checked after the getters above have run, so they must not have logged anything either.
  EXPECT_TRUE(log.Lines().empty());

  // Project settings outlive unused-asset sweeps.
  Runtime::Resources::UnloadUnusedAssets();
  for (const auto& object : project.assets) EXPECT_TRUE(object);
}

TEST_F(ProjectTest, RefusalsLeaveNothingBehind) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The cases fail at different depths: the parse, the two top-level keys, the class of an entry,
  // and last an entry whose class is known but isn't a pipeline asset.
  const Case cases[] = {
      {"{", "invalid JSON"},
      {R"({"renderPipeline": "pipe"})", "no \"assets\" record"},
      {R"({"assets": {}})", "no \"renderPipeline\" name"},
      {R"({"renderPipeline": "pipe", "assets": {"pipe": {"class": "Camera"}}})",
       "asset 'pipe' has the unknown class 'Camera'"},
      {R"({"renderPipeline": "pipe", "assets": {"pipe": {"fields": {}}}})", "asset 'pipe' names no class"},
      {R"({"renderPipeline": "pipe", "assets": {"pipe": {"class": "TqFeaturesSettings"}}})",
       "no pipeline asset 'pipe'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new capture for each case keeps the list below down to the messages of that one load.
    LogCapture log;
    // Counted just before the load, so objects that the engine fixture already holds cancel out of
    // the comparison.
    const int before = Runtime::ObjectRegistry::LiveCount();
    // The returned settings are a temporary that dies at the end of this statement. Its handles
    // are gone before the live count is read on the next line.
    EXPECT_FALSE(LoadPipelineProjectSettings(c.text, "bad.json").renderPipeline);
    EXPECT_EQ(Runtime::ObjectRegistry::LiveCount(), before);
    // Comparing the whole list also fails on a second error, not only on a wrong text.
    EXPECT_EQ(log.Texts(LogType::Error),
              std::vector<std::string>{std::string("[PipelineProjectSettings] bad.json cannot be used: ") + c.error});
  }
}

// Two bad fields of one asset are joined with "; " into a single warning, and the load still
// succeeds.
TEST_F(ProjectTest, FieldProblemsAreOneWarningAndTheRestIsRead) {
  LogCapture log;
  PipelineProjectSettings project = LoadPipelineProjectSettings(R"({
    "renderPipeline": "pipe",
    "assets": {"pipe": {"class": "QelRenderPipelineAsset", "fields": {
      "useSRPBatch": 3, "featuresSetting": {"asset": "gone"}, "gpuDrivenFlag": 1}}}})",
                                                                "warn.json");
  ASSERT_TRUE(project.renderPipeline);
  // 3 is not a bool, so the field keeps its default of true.
  EXPECT_TRUE(project.renderPipeline->useSRPBatch);
  EXPECT_EQ(project.renderPipeline->gpuDrivenFlag, GPUDrivenFlag::GenDepthMap);
  // A reference to an unknown name stays empty instead of failing the whole asset.
  EXPECT_FALSE(project.renderPipeline->featuresSetting);
  EXPECT_EQ(log.Texts(LogType::Warning),
            std::vector<std::string>{"[PipelineProjectSettings] warn.json: pipe: field 'useSRPBatch': expected "
                                     "true or false; no asset 'gone'"});
}

TEST_F(ProjectTest, TheSamplesSettingsNameEverySwitchAndTheProjectLayerNames) {
  LogCapture log;
  PipelineProjectSettings project =
      LoadPipelineProjectSettingsFile(std::filesystem::path(GAME_SAMPLE_PROJECT_DIR) / "render_pipeline.json");
  ASSERT_TRUE(project.renderPipeline);
  // Bad field values and dangling asset names are logged as warnings, so an empty log means the
  // sample file has neither.
  EXPECT_TRUE(log.Lines().empty());
  QelRenderPipelineAsset* asset = project.renderPipeline.Get();
  // The && stops at an empty reference before IsA is called through it.
  ASSERT_TRUE(asset->featuresSetting && asset->featuresSetting->IsA<TqFeaturesSettings>());
  EXPECT_EQ(asset->featuresSetting->featureSettingDic().size(), 16u);
  ASSERT_TRUE(asset->builtinResources);
  ASSERT_TRUE(asset->userResources && asset->userResources->IsA<TqPipelineResources>());
  EXPECT_EQ(asset->renderingLayerMaskNames()[15], "PlanarShadow");
}

TEST_F(ProjectTest, BundlesMayHoldThePipelinesSettingsClasses) {
  // Has to come before the lookups and CreateInstance below: no project is loaded in this test
  // that could have registered the classes.
  RegisterPipelineSettingsTypes();
  for (const char* name : {"QelRenderPipelineAsset", "PipelineResources", "TqPipelineResources", "FeaturesSettings",
                           "TqFeaturesSettings", "FeaturesQuality"}) {
    const Runtime::Type* kind = Runtime::AssetTypes::FindKind(name);
    ASSERT_NE(kind, nullptr) << name;
    EXPECT_STREQ(kind->Name(), name);
  }
  // A settings object made by name is enabled like a loaded one.
  auto* made = Runtime::ScriptableObject::CreateInstance("TqFeaturesSettings");
  ASSERT_NE(made, nullptr);
  // The static_cast rests only on the name given to CreateInstance, so the two must be changed
  // together.
  EXPECT_TRUE(static_cast<TqFeaturesSettings*>(made)->enabled);
}

}  // namespace
