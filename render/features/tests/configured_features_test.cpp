// The configured features of a pipeline asset: the material blit and the
// layer draw, their dirty marks and the asset's restart, the tag list they
// draw, and what they leave bound.
#include <gtest/gtest.h>

#include "render/features/configured_features.h"
#include "render/features/tests/feature_scene.h"
#include "render/pipeline/pipeline_project.h"
#include "runtime/scene/game_object.h"

namespace {

using namespace FeatureTest;

// Counts the asset's restarts.
class CountedObjects final : public ScriptableRenderObjects {
  RUNTIME_OBJECT(CountedObjects, ScriptableRenderObjects)
 public:
  CountedObjects() = default;
  CountedObjects(const CountedObjects&) = default;
  int startups = 0;
  // The count goes up before the base call, and the base still runs, so the feature behaves in the
  // frame like a plain ScriptableRenderObjects.
  void Startup() override {
    ++startups;
    ScriptableRenderObjects::Startup();
  }
};

// The blit shader's pass order matters: "Forward" is index 0 and "Tint" index 1, and the expected
// blit records below end in those numbers.
class ConfiguredFeaturesTest : public FeatureSceneTest {
 protected:
  void SetUp() override {
    FeatureSceneTest::SetUp();
    MakeScene();
    main = MakeCamera("Main", "MainCamera");
    blitShader = MakeShader("Feature/Blit", {"Forward", "Tint"}, 2000);
  }
  // The name shows up in the blit records, as in "Copy#0", and tells the tests which material
  // drew.
  Runtime::Material* BlitMaterial(const char* name) {
    auto* material = Runtime::New<Runtime::Material>(blitShader);
    material->SetName(name);
    return material;
  }
  Camera* main = nullptr;
  Runtime::Shader* blitShader = nullptr;
};

// One dirty feature restarts the whole list. The blit cannot settle without a material, so its
// neighbour is started again in each of the three frames, although that one has cleared its own
// mark.
TEST_F(ConfiguredFeaturesTest, AFeatureWithoutMaterialAsksForIntermediatesAndRestartsTheListEveryFrame) {
  auto* blit = Runtime::ScriptableObject::CreateInstance<ScriptableRenderFeature>();
  auto* objects = Runtime::ScriptableObject::CreateInstance<CountedObjects>();
  asset->renderFeatures = {blit, objects};
  Frame({main});
  Frame({main});
  Frame({main});
  EXPECT_TRUE(blit->isDirty);
  EXPECT_EQ(objects->startups, 3);  // restarted at every frame start
  EXPECT_FALSE(objects->isDirty);
  // Three restarts still leave a single registration, so starting again does not register the
  // feature twice.
  EXPECT_EQ(RegistrationsOf(blit).size(), 1u);
  EXPECT_EQ(blit->GetAttributeFlag(Forward().context()), AttributeFlag::Intermediate);
  // Without a material the feature records no buffer of its own, yet its flag alone makes the
  // camera render into an intermediate image, as the bindings below show.
  EXPECT_FALSE(HasBuffer("Main", "ScriptableRenderFeature"));
  bool intermediate = false;
  for (const auto& binding : Reader().Bindings("Main")) intermediate |= binding.color == "IntermediateColor1";
  EXPECT_TRUE(intermediate);

  // With a material it settles, and the list stops restarting.
  blit->material = BlitMaterial("Tinted");
  Frame({main});
  Frame({main});
  EXPECT_FALSE(blit->isDirty);
  // The fourth frame still begins with the mark left by the third and restarts the list once more;
  // the blit then runs and settles, so the fifth frame adds nothing: 3 + 1 = 4.
  EXPECT_EQ(objects->startups, 4);
}

// The mark is cleared by running, not by starting. This feature is meant for UI cameras and only
// the main one renders, so it is started in both frames and never settles.
TEST_F(ConfiguredFeaturesTest, AFeatureNoCameraRunsForStaysDirty) {
  auto* objects = Runtime::ScriptableObject::CreateInstance<CountedObjects>();
  objects->cameraTagFlag = CameraTagFlag::UICamera;
  asset->renderFeatures = {objects};
  Frame({main});
  Frame({main});
  EXPECT_TRUE(objects->isDirty);
  EXPECT_EQ(objects->startups, 2);
  objects->OnValidate();
  EXPECT_TRUE(objects->isDirty);
}

// The pass name is resolved to an index when the feature starts. The default name finds index 0;
// an unknown one gives -1, which a blit takes as all passes.
TEST_F(ConfiguredFeaturesTest, GenerateRTCopiesTheActiveTargetAtFullSizeAndAnAbsentPassIsEveryPass) {
  auto* blit = Runtime::ScriptableObject::CreateInstance<ScriptableRenderFeature>();
  blit->material = BlitMaterial("Copy");
  asset->renderFeatures = {blit};
  Frame({main});
  EXPECT_EQ(blit->passIndex, 0);  // "Forward"
  const auto temps = Operands("Main", TraceKind::Temp);
  EXPECT_NE(std::find(temps.begin(), temps.end(), "ScriptableRenderFeatureRT 1334x768 Default d0"), temps.end())
      << ::testing::PrintToString(temps);
  const auto blits = Operands("Main", TraceKind::Blit);
  EXPECT_NE(std::find(blits.begin(), blits.end(), "IntermediateColor1 -> ScriptableRenderFeatureRT Copy#0"),
            blits.end())
      << ::testing::PrintToString(blits);

  blit->passName = "NoSuchPass";
  // The name is changed behind the feature's back, so OnValidate has to mark it for a new start
  // before the next frame can look the pass up again.
  blit->OnValidate();
  Frame({main});
  EXPECT_EQ(blit->passIndex, -1);
}

// ProcessIRT draws from one intermediate image into the other, and the second becomes the current
// one. The transparents that follow must therefore draw into IntermediateColor2 while still being
// tested against the depth of the opaque objects.
TEST_F(ConfiguredFeaturesTest, ProcessIRTLeavesTheCameraDepthBoundForWhatFollows) {
  auto* process = Runtime::ScriptableObject::CreateInstance<ScriptableRenderFeature>();
  process->renderType = ScriptableRenderFeature::RenderType::ProcessIRT;
  process->material = BlitMaterial("Process");
  process->passName = "Tint";
  asset->renderFeatures = {process};
  asset->optimizeSetting.useRenderBuffAction = true;  // bindings keep their actions
  Frame({main});
  const auto blits = Operands("Main", TraceKind::Blit);
  EXPECT_NE(std::find(blits.begin(), blits.end(), "IntermediateColor1 -> IntermediateColor2 Process#1"), blits.end())
      << ::testing::PrintToString(blits);
  // The transparents after it draw into the new image with the camera's
  // depth loaded again (the ping-pong binding does not load it).
  const auto bindings = Reader().Bindings("Main");
  // The subtraction below is unsigned, so fewer than two bindings would index far out of range;
  // the assertion stops the test first.
  ASSERT_GE(bindings.size(), 2u);
  // The last binding belongs to the final output, so the one before it is what the transparents
  // drew into.
  const auto& beforeFinal = bindings[bindings.size() - 2];
  EXPECT_EQ(beforeFinal.color, "IntermediateColor2");
  EXPECT_EQ(beforeFinal.depth, "IntermediateDepth");
  EXPECT_EQ(beforeFinal.depthLoad, Runtime::RenderBufferLoadAction::Load);
  EXPECT_FALSE(DrawnBy("Main", "Transparents").empty());
}

TEST_F(ConfiguredFeaturesTest, TheTagListFollowsThePassNames) {
  // The shader has neither "Forward" nor a related pass, so its rock can be drawn only by the
  // cases that name its own passes; the other cases look for the scene's ordinary rock instead.
  Runtime::Shader* toon = MakeShader("Toon", {"ToonMask", "Outline"}, 2000);
  Place("ToonRock", toon, {0.0f, 0.0f, 5.0f});
  struct Case {
    const char* opaque;
    const char* transparent;
    // Equal names give one tag, not two, and different names keep the order opaque, then
    // transparent. "Forward" brings the whole default set with it, and empty names fall back to
    // that same set.
    std::vector<std::string> tags;
  } cases[] = {
      {"ToonMask", "ToonMask", {"ToonMask"}},
      {"ToonMask", "Outline", {"ToonMask", "Outline"}},
      {"Forward", "Forward", {"Forward", "MapPhongForward", "RolePhongForward", "UnlitForward"}},
      {"", "", {"Forward", "MapPhongForward", "RolePhongForward", "UnlitForward"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.opaque) + "/" + c.transparent);
    auto* objects = Runtime::ScriptableObject::CreateInstance<ScriptableRenderObjects>();
    objects->overrideOpaquePassName = c.opaque;
    objects->overrideTransparentPassName = c.transparent;
    // All bits set: every layer is drawn, so the layer mask cannot be the reason for a missing
    // object.
    objects->layer = -1;
    asset->renderFeatures = {objects};
    asset->OnValidate();
    Frame({main});
    std::vector<std::string> tags;
    for (const auto& tag : objects->shaderTagIdList) tags.push_back(tag.name());
    EXPECT_EQ(tags, c.tags);
    // Both draws take every tag.
    const auto drawn = DrawnBy("Main", "ScriptableRenderObjects");
    if (std::string(c.opaque) == "ToonMask") {
      EXPECT_NE(std::find(drawn.begin(), drawn.end(), "ToonRock:ToonMask"), drawn.end());
      const bool outline = std::find(drawn.begin(), drawn.end(), "ToonRock:Outline") != drawn.end();
      // "Outline" has to be absent when only "ToonMask" is named, so the result is compared with
      // the case and not just expected to be true.
      EXPECT_EQ(outline, std::string(c.transparent) == "Outline");
    } else {
      EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Rock:Forward"), drawn.end());
    }
    // Each round makes a new feature; the old one is removed first, or its draws would mix with
    // those of the next round.
    asset->RemoveConfiguredFeatures();
  }
}

TEST_F(ConfiguredFeaturesTest, RenderToRTDrawsIntoItsTextureAndADisabledFeatureLeavesTheRegistry) {
  auto* objects = Runtime::ScriptableObject::CreateInstance<ScriptableRenderObjects>();
  objects->isRenderToRT = true;
  objects->overrideOpaquePassName = "DepthOnly";
  objects->overrideTransparentPassName = "DepthOnly";
  objects->layer = -1;
  asset->renderFeatures = {objects};
  Frame({main});
  const auto temps = Operands("Main", TraceKind::Temp);
  // The texture brings its own depth buffer, unlike the copy texture of the blit feature, because
  // objects are drawn into it with depth testing.
  EXPECT_NE(std::find(temps.begin(), temps.end(), "ScriptableRenderFeatureRT 1334x768 RGB565 d16"), temps.end())
      << ::testing::PrintToString(temps);
  bool bound = false;
  for (const auto& binding : Reader().Bindings("Main")) bound |= binding.color == "ScriptableRenderFeatureRT";
  EXPECT_TRUE(bound);
  EXPECT_NE(std::find(DrawnBy("Main", "ScriptableRenderObjects").begin(),
                      DrawnBy("Main", "ScriptableRenderObjects").end(), "Rock:DepthOnly"),
            DrawnBy("Main", "ScriptableRenderObjects").end());
  EXPECT_EQ(objects->GetAttributeFlag(Forward().context()), AttributeFlag::Intermediate);

  // Checked before disabling, so that the empty result afterwards proves a removal and not a
  // feature that was never registered.
  ASSERT_EQ(RegistrationsOf(objects).size(), 1u);
  objects->OnDisable();
  EXPECT_TRUE(RegistrationsOf(objects).empty());
}

TEST_F(ConfiguredFeaturesTest, TheProjectFileHoldsBothKinds) {
  // The pipeline asset lists its features by key, and each key's class decides which kind is made.
  // Enums are stored as numbers: passEvent 2 loads as BeforeRenderingTransparents and renderType 1
  // as ProcessIRT. Layer 256 is the mask 1 << 8, a single layer.
  const char* text = R"({"renderPipeline": "p", "assets": {
      "p": {"class": "QelRenderPipelineAsset", "fields": {"renderFeatures": [{"asset": "depth"}, {"asset": "tint"}]}},
      "depth": {"class": "ScriptableRenderObjects", "fields": {"layer": 256, "overrideOpaquePassName": "DepthOnly",
                "overrideTransparentPassName": "DepthOnly", "isRenderToRT": true, "passEvent": 2,
                "cameraTagFlag": 8}},
      "tint": {"class": "ScriptableRenderFeature", "fields": {"renderType": 1, "passName": "Tint"}}}})";
  // Capturing starts before the load, so a warning about an unknown class or field would be caught
  // and fail the last check.
  Runtime::LogCapture log;
  PipelineProjectSettings settings = LoadPipelineProjectSettings(text, "test");
  ASSERT_TRUE(settings.renderPipeline);
  ASSERT_EQ(settings.renderPipeline->renderFeatures.size(), 2u);
  auto* depth = static_cast<ScriptableRenderObjects*>(settings.renderPipeline->renderFeatures[0].Get());
  ASSERT_TRUE(depth->IsA<ScriptableRenderObjects>());
  EXPECT_EQ(depth->layer, 256);
  EXPECT_TRUE(depth->isRenderToRT);
  EXPECT_EQ(depth->passEvent, PassEvent::BeforeRenderingTransparents);
  // A feature fresh from the file is marked dirty, which gets it started at its first frame.
  EXPECT_TRUE(depth->isDirty);
  auto* tint = settings.renderPipeline->renderFeatures[1].Get();
  ASSERT_TRUE(tint->IsA<ScriptableRenderFeature>());
  EXPECT_EQ(static_cast<ScriptableRenderFeature*>(tint)->renderType, ScriptableRenderFeature::RenderType::ProcessIRT);
  EXPECT_TRUE(log.Texts(Runtime::LogType::Warning).empty());
}

}  // namespace
