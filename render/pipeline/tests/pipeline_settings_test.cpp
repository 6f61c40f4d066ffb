// The pipeline asset's settings, the feature names and switches, the
// project's resources and layer names, the feature-limit table and the
// project settings file the client starts with.
#include <gtest/gtest.h>

#include <filesystem>

#include "render/pipeline/cameras.h"
#include "render/pipeline/feature_settings.h"
#include "render/pipeline/features.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/pipeline_project.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/tests/test_engine.h"

namespace {

using namespace Qel::Rendering::SRP;
using Runtime::LogCapture;
using Runtime::LogType;

// Features and Cameras are reached through shared state, so whatever one test registers would be
// seen by the next. The fixture rebuilds both before and after each test, and the tests may then
// count passes and entries exactly.
class SettingsTest : public RuntimeTest::EngineTest {
 protected:
  void SetUp() override {
    Features::Instance().Dispose();
    Features::Instance().Initialize();
    Cameras::Reset();
  }
  void TearDown() override {
    // Tests hand AddFeature the addresses of local CountingFeature objects, which are already
    // destroyed when this runs. The registry is therefore rebuilt before the engine's own
    // teardown, so no later pass can go through those addresses.
    Features::Instance().Dispose();
    Features::Instance().Initialize();
    Cameras::Reset();
    RuntimeTest::EngineTest::TearDown();
  }
  // Returns the member itself, not a copy: a second call re-points the reference that the first
  // one gave out. The tag is derived from the camera, so the two can't disagree.
  PipelineContext& ContextFor(Runtime::Camera* camera) {
    context.SetCamera(camera, Cameras::GetCameraTag(camera));
    return context;
  }
  Runtime::Camera* MainCamera() {
    auto* go = Runtime::GameObject::Create("Main");
    // Tagged before the camera is added, so the camera never exists on an untagged object.
    go->SetTag("MainCamera");
    return go->AddComponent<Runtime::Camera>();
  }
  // Built without an asset. Tests that need AssemblySetting make their own context from one.
  PipelineContext context;
};

// Counts its pass calls.
class CountingFeature : public IFeature {
 public:
  int runs = 0;
  // Left empty so that process steps don't count; runs is the number of pass events alone.
  void Execute(ProcessStep, PipelineContext&) override {}
  void Execute(PassEvent, PipelineContext&) override { ++runs; }
  std::int32_t GetAttributeFlag(PipelineContext&) override { return 0; }
  std::string_view featureClassName() const override { return "CountingFeature"; }
};

TEST_F(SettingsTest, ANewAssetCarriesTheAuthoredDefaults) {
  auto* asset = Runtime::New<QelRenderPipelineAsset>();
  EXPECT_TRUE(asset->useSRPBatch);
  EXPECT_EQ(asset->depthmap, DepthMapOption::Auto);
  EXPECT_EQ(asset->gpuDrivenFlag, 0);
  // A new asset starts out dirty. The first AssemblySetting clears the mark, as the next test
  // checks.
  EXPECT_TRUE(asset->isDirty());

  const PipelineQualitySetting& q = asset->quality;
  EXPECT_EQ(q.qualityLevel, SRPQualityLevel::Perfect);
  EXPECT_FALSE(q.isHDR);
  // The casts pin the stored numbers and not only the enum names. Settings files write enum fields
  // as numbers, so renumbering an enum would change what an existing file means.
  EXPECT_EQ(static_cast<int>(q.hdrColorFormat), 9);
  EXPECT_EQ(static_cast<int>(q.colorFormat), 7);
  EXPECT_EQ(static_cast<int>(q.shaderQuality), 300);
  EXPECT_EQ(q.masterTextureLimit, PipelineQualitySetting::MasterTextureLimit::FullRes);
  for (RtDimensionSize size : {q.mainCameraResolution, q.mainCameraTransparentResolution, q.uiCameraResolution})
    EXPECT_EQ(static_cast<int>(size), 100);
  EXPECT_EQ(static_cast<int>(q.mainCameraDepthBit), 32);
  EXPECT_EQ(static_cast<int>(q.uiCameraDepthBit), 32);
  EXPECT_EQ(static_cast<int>(q.mainCameraMsaa), 1);
  EXPECT_EQ(static_cast<int>(q.uiCameraMsaa), 1);

  const PipelineOptimizeSetting& o = asset->optimizeSetting;
  // Only the two ends of the text are compared; an edit in the middle goes unnoticed here.
  EXPECT_TRUE(o.desc.starts_with("该优化文件配置得当将带来不少的性能提升"));
  EXPECT_TRUE(o.desc.ends_with("因此出现渲染问题可以尝试关掉优化"));
  // One check for four switches: it fails if any of them is on, without telling which.
  EXPECT_FALSE(o.useEarlyZ || o.useRenderBuffAction || o.sortSettting.useSortOptimize || o.drawSetting.useOverrideDraw);
  EXPECT_EQ(o.sortSettting.opaqueSortingCriteria, 18);
  EXPECT_EQ(o.sortSettting.transparentSortingCriteria, 23);
  EXPECT_EQ(o.drawSetting.opaqueRenderingLayerMask, RenderingLayerMask::Default);
  EXPECT_EQ(o.drawSetting.transparentRenderingLayerMask, RenderingLayerMask::Default);
  EXPECT_TRUE(o.drawSetting.mainCameraDrawRenderers.empty());

  const PipelinePostProcessingSetting& p = asset->postProcessing;
  // The OR of the three masks is 0 only when each of them is 0.
  EXPECT_EQ(p.editorPostProcessing | p.scenePostProcessing | p.uiPostProcessing, 0);
  EXPECT_EQ(p.bloomPrefilterSize, RtDimensionSize::Full);
  EXPECT_EQ(p.bloomPyramidSize, 8);
  EXPECT_FALSE(p.optimizeBloom || p.fixInitSize);
  EXPECT_EQ(p.initSize, glm::ivec2(0, 0));

  const PipelineAnalyzeSetting& a = asset->analyzeSetting;
  EXPECT_EQ(a.profillingLevel, 0);
  EXPECT_EQ(a.luaMemorySetting.runCount, 100);
  EXPECT_EQ(a.luaMemorySetting.precisionRange.min, 1000.0f);
  EXPECT_EQ(a.luaMemorySetting.precisionRange.max, 100000.0f);
  EXPECT_EQ(a.luaMemorySetting.memoryRange.min, 8.0f);
  EXPECT_EQ(a.luaMemorySetting.memoryRange.max, 512.0f);
}

TEST_F(SettingsTest, EveryFrameStartCopiesTheRecordsIntoTheContext) {
  auto* asset = Runtime::New<QelRenderPipelineAsset>();
  auto* builtin = Runtime::New<PipelineResources>();
  auto* features = Runtime::New<FeaturesSettings>();
  asset->builtinResources = builtin;
  asset->featuresSetting = features;
  asset->quality.mainCameraResolution = RtDimensionSize::Percent80;
  asset->optimizeSetting.useEarlyZ = true;
  asset->optimizeSetting.drawSetting.mainCameraDrawRenderers.push_back(
      {"roles", ShaderTagType::RolePhongForward, Runtime::PerObjectData::LightProbe | Runtime::PerObjectData::LightData});
  asset->postProcessing.scenePostProcessing = PipelinePostProcessingSetting::Bloom;
  asset->depthmap = DepthMapOption::DelayBlit;
  asset->gpuDrivenFlag = GPUDrivenFlag::GenDepthMap;
  asset->analyzeSetting.profillingLevel = 3;
  PipelineContext frame(asset);
  // The constructor is only given the asset; the checks below read the context's own fields, which
  // this call fills.
  frame.AssemblySetting();
  EXPECT_EQ(frame.resources.Get(), builtin);
  EXPECT_EQ(frame.featuresSetting.Get(), features);
  EXPECT_EQ(frame.quality.mainCameraResolution, RtDimensionSize::Percent80);
  EXPECT_TRUE(frame.optimize.useEarlyZ);
  ASSERT_EQ(frame.optimize.drawSetting.mainCameraDrawRenderers.size(), 1u);
  // 17 is both flags joined, so a copy that lost either one would show a smaller number.
  EXPECT_EQ(static_cast<int>(frame.optimize.drawSetting.mainCameraDrawRenderers[0].perObjectData), 17);
  EXPECT_EQ(frame.postProcessing.scenePostProcessing, PipelinePostProcessingSetting::Bloom);
  EXPECT_EQ(frame.depthMapOption, DepthMapOption::DelayBlit);
  EXPECT_EQ(frame.gpuDrivenFlag, GPUDrivenFlag::GenDepthMap);
  EXPECT_EQ(frame.analyzeSetting.profillingLevel, 3);
  EXPECT_FALSE(asset->isDirty());

  // An edit between frames shows at the next frame start.
  asset->postProcessing.bloomPyramidSize = 5;
  // Nothing here marks the asset dirty by hand, though the flag was just seen cleared. The next
  // frame start must still pick up both edits.
  asset->depthmap = DepthMapOption::PerDraw;
  frame.AssemblySetting();
  EXPECT_EQ(frame.postProcessing.bloomPyramidSize, 5);
  EXPECT_EQ(frame.depthMapOption, DepthMapOption::PerDraw);
}

TEST_F(SettingsTest, DefaultGettersComeFromTheProjectsResourcesOnly) {
  auto* asset = Runtime::New<QelRenderPipelineAsset>();
  auto* builtin = Runtime::New<PipelineResources>();
  auto* shader = Runtime::New<Runtime::Shader>("UI/Default");
  // A decoy: if the UI getter fell back to the built-in resources, it would return this material
  // and the null check further down would fail.
  builtin->defaultMaterials.uiDefault = Runtime::New<Runtime::Material>(shader);
  asset->builtinResources = builtin;
  // Captures by reference and asks the getters anew on each call, so the same lambda serves before
  // and after the user resources are set.
  auto none = [&] {
    return !asset->defaultMaterial() && !asset->defaultParticleMaterial() && !asset->defaultTerrainMaterial() &&
           !asset->defaultHUDUIMaterial() && !asset->defaultShader() && !asset->terrainDetailGrassShader();
  };
  // Without user resources everything is none: the built-in set answers none too.
  EXPECT_TRUE(none());
  EXPECT_EQ(asset->defaultUIMaterial(), nullptr);

  auto* project = Runtime::New<TqPipelineResources>();
  asset->userResources = project;
  // User resources that have no UI material still answer null, with no fallback to the material in
  // the built-in set.
  EXPECT_EQ(asset->defaultUIMaterial(), nullptr);
  auto* ui = Runtime::New<Runtime::Material>(shader);
  project->uiMaterial = ui;
  EXPECT_EQ(asset->defaultUIMaterial(), ui);
  // Setting uiMaterial feeds the UI getter alone; the other six stay empty.
  EXPECT_TRUE(none());
}

TEST_F(SettingsTest, ProjectLayerNamesFillSlotsFifteenToTwentyNine) {
  struct Case {
    int configured;
    int lastChanged;  // last slot that takes a configured name; -1 for none
  };
  // Slots 15 to 29 make 15 places. With 20 names the last five are dropped, 15 names fit exactly,
  // 3 names reach slot 17, and an empty list changes nothing.
  for (const Case& c : {Case{20, 29}, Case{15, 29}, Case{3, 17}, Case{0, -1}}) {
    SCOPED_TRACE(c.configured);
    auto& shared = QelRenderPipelineAsset::layerMaskNames();
    // The array outlives each asset, so names from the previous case would still stand in it.
    // Refilling it with "old" values makes an untouched slot recognisable.
    for (int i = 0; i < 32; ++i) shared[i] = "old" + std::to_string(i);
    auto* asset = Runtime::New<QelRenderPipelineAsset>();
    auto* project = Runtime::New<TqPipelineResources>();
    for (int i = 0; i < c.configured; ++i) project->renderingLayerMaskNames.push_back("name" + std::to_string(i));
    asset->builtinResources = Runtime::New<PipelineResources>();
    asset->userResources = project;
    const std::vector<std::string> names = asset->renderingLayerMaskNames();
    ASSERT_EQ(names.size(), 32u);
    for (int i = 0; i < 32; ++i) {
      // With 3 names, slot 17 takes "name2" and slot 18 keeps "old18". For the empty list
      // lastChanged is -1, so the range is empty and no slot matches. Slots 30 and 31 keep their
      // old names in every case.
      const bool takesName = i >= 15 && i <= c.lastChanged;
      EXPECT_EQ(names[i], takesName ? "name" + std::to_string(i - 15) : "old" + std::to_string(i)) << i;
    }
    // The array is the one all assets share.
    EXPECT_EQ(shared[15], names[15]);
    // The prefixed getter is expected to give the very same strings, with nothing put in front.
    EXPECT_EQ(asset->prefixedRenderingLayerMaskNames(), names);
  }
}

TEST_F(SettingsTest, TheSixteenNamesAndTheRecordsBehindThem) {
  auto* settings = TqFeaturesSettings::CreateWithAllRecords();
  settings->TryAddFeatureSettings();
  // The strings are the keys that Find takes, spelled exactly so. They are written out as
  // literals, so changing the value of a FeaturesName constant fails here instead of silently
  // moving the key.
  const std::vector<std::pair<const char*, BaseFeatureSetting*>> table = {
      {"HightFog", settings->hightFog.get()},
      {"SceneShadowProjector", settings->sceneShadowProjector.get()},
      {"LensFare", settings->lensFare.get()},
      {"WaterReflection", settings->waterReflection.get()},
      {"VolumeLight", settings->volumeLight.get()},
      {"DepthMap", settings->depthMap.get()},
      {"Outline", settings->outline.get()},
      {"Projector", settings->projector.get()},
      {"Reflection", settings->reflection.get()},
      {"UnderWater", settings->underWater.get()},
      {"Grab", settings->grab.get()},
      {"PlanarShadow", settings->planarShadow.get()},
      {"ScenePlanarShadow", settings->scenePlanarShadow.get()},
      {"RoleOcclusion", settings->roleOcclusion.get()},
      {"VolumeCloud", settings->volumeCloud.get()},
      {"Snapshot", settings->snapshot.get()},
  };
  // Runs parallel to the table above and is compared by index. A new feature needs a line at the
  // same position in both.
  const std::vector<std::string> names = {
      FeaturesName::HightFog,      FeaturesName::SceneShadowProjector, FeaturesName::LensFare,
      FeaturesName::WaterReflection, FeaturesName::VolumeLight,        FeaturesName::DepthMap,
      FeaturesName::Outline,       FeaturesName::Projector,            FeaturesName::Reflection,
      FeaturesName::UnderWater,    FeaturesName::Grab,                 FeaturesName::PlanarShadow,
      FeaturesName::ScenePlanarShadow, FeaturesName::RoleOcclusion,    FeaturesName::VolumeCloud,
      FeaturesName::Snapshot};
  // Equal sizes rule out extra entries, since the loop only proves that the listed ones are there.
  ASSERT_EQ(settings->featureSettingDic().size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto& [name, record] = table[i];
    SCOPED_TRACE(name);
    EXPECT_EQ(names[i], name);
    // Pointer equality, not equal content: the table must lead to the very record the asset holds,
    // or flipping enable on the asset would not reach a lookup by name.
    EXPECT_EQ(settings->Find(name), record);
    EXPECT_EQ(record->featureName, name);
    EXPECT_FALSE(record->enable);
  }
  EXPECT_EQ(settings->sceneShadowProjector->rtSize, RtDimensionSize::Percent50);
  EXPECT_EQ(settings->waterReflection->reflectionSize, RtDimensionSize::Percent50);
  EXPECT_EQ(settings->waterReflection->grabSize, RtDimensionSize::Percent50);
  EXPECT_EQ(settings->volumeLight->rtSize, RtDimensionSize::Percent50);
}

TEST_F(SettingsTest, AFreshAssetKeepsEveryNamedFeatureOffAndUnnamedOnesRun) {
  Runtime::Camera* main = MainCamera();
  auto* settings = TqFeaturesSettings::CreateWithAllRecords();
  auto* asset = Runtime::New<QelRenderPipelineAsset>();
  asset->featuresSetting = settings;
  Features& features = Features::Instance();
  // AddFeature is given raw pointers. Growing the vector moves the unique_ptrs but leaves the
  // features where they are, so addresses registered earlier stay valid; a vector of the features
  // themselves could move them.
  std::vector<std::unique_ptr<CountingFeature>> named;
  for (const std::string& name : {FeaturesName::HightFog, FeaturesName::SceneShadowProjector, FeaturesName::LensFare,
                                  FeaturesName::WaterReflection, FeaturesName::VolumeLight, FeaturesName::DepthMap,
                                  FeaturesName::Outline, FeaturesName::Projector, FeaturesName::Reflection,
                                  FeaturesName::UnderWater, FeaturesName::Grab, FeaturesName::PlanarShadow,
                                  FeaturesName::ScenePlanarShadow, FeaturesName::RoleOcclusion,
                                  FeaturesName::VolumeCloud, FeaturesName::Snapshot}) {
    named.push_back(std::make_unique<CountingFeature>());
    features.AddFeature(named.back().get(), CameraTagFlag::MainCamera, PassEvent::AfterRenderingOpaques, name);
  }
  // The two height-fog passes are registered without a name.
  CountingFeature fogBefore, fogAfter;
  features.AddFeature(&fogBefore, CameraTagFlag::MainCamera, PassEvent::BeforeRenderingTransparents);
  features.AddFeature(&fogAfter, CameraTagFlag::MainCamera, PassEvent::AfterRenderingTransparents);

  LogCapture log;
  PipelineContext frame(asset);
  frame.AssemblySetting();  // the asset registers the switches
  frame.SetCamera(main, CameraTag::MainCamera);
  // Each feature is registered for one of these three events, so one call of the lambda gives it
  // at most one run.
  auto pass = [&] {
    for (PassEvent event : {PassEvent::AfterRenderingOpaques, PassEvent::BeforeRenderingTransparents,
                            PassEvent::AfterRenderingTransparents})
      features.Execute(event, frame);
  };
  pass();
  // The records exist but none is enabled, so a name with its switch off must keep its feature
  // from running.
  for (const auto& feature : named) EXPECT_EQ(feature->runs, 0);
  EXPECT_EQ(fogBefore.runs, 1);
  EXPECT_EQ(fogAfter.runs, 1);

  // A switch turned on counts at the next check, without registering
  // again; the "HightFog" switch never touches the fog passes.
  settings->outline->enable = true;
  settings->hightFog->enable = true;
  pass();
  settings->hightFog->enable = false;
  pass();
  // Three passes ran in all. Outline was switched on after the first, which leaves the second and
  // the third: 2 runs. "HightFog" was on for the second only: 1 run. The unnamed fog features ran
  // in all three.
  EXPECT_EQ(named[6]->runs, 2);  // Outline
  EXPECT_EQ(named[0]->runs, 1);  // only this test registers under "HightFog"
  EXPECT_EQ(fogBefore.runs, 3);
  EXPECT_EQ(fogAfter.runs, 3);
  // A switch that is merely off is no error; only a name without a record is reported, as the next
  // test shows.
  EXPECT_TRUE(log.Texts(LogType::Error).empty());
}

TEST_F(SettingsTest, AMissingRecordLeavesItsNameOutAndItsFeatureOff) {
  Runtime::Camera* main = MainCamera();
  auto* settings = TqFeaturesSettings::CreateWithAllRecords();
  // Dropped before registration, so the table is filled with 16 - 1 = 15 entries and "Grab" has
  // none.
  settings->grab.reset();
  settings->outline->enable = true;
  settings->TryAddFeatureSettings();
  EXPECT_EQ(settings->featureSettingDic().size(), 15u);
  CountingFeature grab, outline;
  Features::Instance().AddFeature(&grab, CameraTagFlag::MainCamera, PassEvent::AfterRenderingOpaques, FeaturesName::Grab);
  // Registered for the camera object itself, while the line above goes by camera tag; both ways
  // must match the main camera.
  Features::Instance().AddFeature(&outline, main, PassEvent::AfterRenderingOpaques, FeaturesName::Outline);
  // Put straight into the context, since no pipeline asset and no AssemblySetting take part here.
  context.featuresSetting = settings;
  LogCapture log;
  Features::Instance().Execute(PassEvent::AfterRenderingOpaques, ContextFor(main));
  EXPECT_EQ(grab.runs, 0);
  EXPECT_EQ(outline.runs, 1);
  // The text says that Grab is not registered. The feature was checked in one pass, so exactly one
  // message is expected, and Outline adds none.
  EXPECT_EQ(log.Texts(LogType::Error), std::vector<std::string>{"[FeaturesSettings] 没有注册 Grab!"});
}

TEST_F(SettingsTest, SwitchesRegisterOncePerEnableOfTheAsset) {
  auto* settings = TqFeaturesSettings::CreateWithAllRecords();
  auto* asset = Runtime::New<QelRenderPipelineAsset>();
  asset->featuresSetting = settings;
  settings->OnEnable();
  EXPECT_TRUE(settings->enabled);
  ASSERT_EQ(settings->Find("Outline"), settings->outline.get());

  // Another entry under the name stays: neither a second call nor the
  // asset's frame start registers again while the asset is enabled.
  auto stranger = std::make_shared<OutlineSetting>();
  // Adding under a name already taken replaces the entry but leaves the asset's own outline record
  // alone. The stranger thus serves as a marker: any renewed registration would put the asset's
  // record back and show up in Find.
  settings->AddFeatureSetting("Outline", stranger);
  settings->TryAddFeatureSettings();
  PipelineContext frame(asset);
  frame.AssemblySetting();
  EXPECT_EQ(settings->Find("Outline"), stranger.get());

  // Disabled: the entries stay until replaced; enabled again: replaced.
  settings->OnDisable();
  EXPECT_FALSE(settings->enabled);
  // Disabling doesn't clear the table, so lookups by name go on answering with the old entry.
  EXPECT_EQ(settings->Find("Outline"), stranger.get());
  settings->OnEnable();
  EXPECT_EQ(settings->Find("Outline"), settings->outline.get());

  // The asset's frame start also registers after a disable.
  settings->AddFeatureSetting("Outline", stranger);
  settings->OnDisable();
  frame.AssemblySetting();
  // AssemblySetting leaves the asset enabled, so the following frame starts would not register
  // again.
  EXPECT_TRUE(settings->enabled);
  EXPECT_EQ(settings->Find("Outline"), settings->outline.get());

}

TEST_F(SettingsTest, ACopiedSwitchTableOwnsItsRecordsAndIsNotRegistered) {
  auto* settings = TqFeaturesSettings::CreateWithAllRecords();
  // An empty record pointer takes part in the copy as well, and has to come out empty instead of
  // as a default record.
  settings->snapshot.reset();
  // Percent20 differs from the default Percent50, so finding it in the copy proves that the value
  // was copied and not built anew.
  settings->waterReflection->grabSize = RtDimensionSize::Percent20;
  settings->TryAddFeatureSettings();
  auto* copy = static_cast<TqFeaturesSettings*>(Runtime::CloneAsset(settings));
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->enabled);
  // The source was registered before the copy was made, so an empty table shows that entries
  // aren't carried over. They would have pointed at the source's records.
  EXPECT_TRUE(copy->featureSettingDic().empty());
  EXPECT_FALSE(copy->snapshot);
  ASSERT_TRUE(copy->waterReflection);
  EXPECT_NE(copy->waterReflection, settings->waterReflection);
  EXPECT_EQ(copy->waterReflection->grabSize, RtDimensionSize::Percent20);
  copy->TryAddFeatureSettings();
  // After its own registration each table leads to its own record: the copy's entry is the copy's
  // object, and the source's entry has not moved.
  EXPECT_EQ(copy->Find(FeaturesName::WaterReflection), copy->waterReflection.get());
  EXPECT_EQ(settings->Find(FeaturesName::WaterReflection), settings->waterReflection.get());
}

TEST_F(SettingsTest, FeatureLimitsTakeTheFirstItemOfANameAndLowOtherwise) {
  // Has to stand before the first Active call, as it checks the answer when there is no table at
  // all.
  EXPECT_EQ(FeaturesQuality::GetLevel("Outline"), SRPQualityLevel::Low);  // no active table
  auto* table = Runtime::New<FeaturesQuality>();
  // "Outline" is listed twice. The first item, Good, wins and the later Normal is ignored, so
  // three items give two entries.
  table->list = {{"Outline", SRPQualityLevel::Good}, {"Grab", SRPQualityLevel::Perfect},
                 {"Outline", SRPQualityLevel::Normal}};
  table->Active();
  EXPECT_EQ(table->featuresDic().size(), 2u);
  struct Case {
    const char* name;
    SRPQualityLevel level;
  };
  // A name that isn't listed, the empty one included, answers Low rather than failing.
  for (const Case& c : {Case{"Outline", SRPQualityLevel::Good}, Case{"Grab", SRPQualityLevel::Perfect},
                        Case{"Snapshot", SRPQualityLevel::Low}, Case{"", SRPQualityLevel::Low}})
    EXPECT_EQ(FeaturesQuality::GetLevel(c.name), c.level) << c.name;

  // Another table made active replaces the map; a destroyed one answers Low.
  auto* second = Runtime::New<FeaturesQuality>();
  // Leaves "Outline" out on purpose of the check below: had the maps been merged, it would still
  // answer Good from the first table.
  second->list = {{"Grab", SRPQualityLevel::Normal}};
  second->Active();
  EXPECT_EQ(FeaturesQuality::GetLevel("Grab"), SRPQualityLevel::Normal);
  EXPECT_EQ(FeaturesQuality::GetLevel("Outline"), SRPQualityLevel::Low);
  Runtime::Object::DestroyImmediate(second);
  // "Grab" answered Normal a moment ago. The first table still lists it as Perfect, so Low also
  // shows that the lookup doesn't fall back to an earlier table.
  EXPECT_EQ(FeaturesQuality::GetLevel("Grab"), SRPQualityLevel::Low);
}

}  // namespace
