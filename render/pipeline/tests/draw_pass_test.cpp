// The camera's own drawing as the trace shows it: opaques, sky and
// transparents between their pass events, the override draw lists, the
// low-resolution transparents, and how the intermediate picture reaches
// the back buffer across a frame's cameras.
#include "render/pipeline/tests/frame_scene.h"

namespace {

using namespace FrameScene;
using Runtime::CameraClearFlags;
using Strings = std::vector<std::string>;

class DrawPassTest : public SceneTest {};

TEST_F(DrawPassTest, AMainCameraDrawsOpaquesSkyAndTransparentsBetweenItsEvents) {
  MakeScene();
  Journal();
  Camera* main = MakeCamera("Main", "MainCamera");
  Frame({main});
  EXPECT_EQ(journal.For("Main"), (Strings{"BeforeEarlyDrawPass", "AfterRenderingOpaques", "BeforeRenderingTransparents",
                                          "AfterRenderingTransparents"}));
  EXPECT_EQ(Drawn("Main", "Opaques"), (Strings{"Rock:Forward", "Wall:Forward", "Grass:Forward"}));
  // The scene object only in its own list, without per-object data.
  EXPECT_EQ(Drawn("Main", "SceneObjOpaques"), (Strings{"House:Forward"}));
  EXPECT_EQ(Drawn("Main", "Transparents"), (Strings{"Glass:Forward"}));
  EXPECT_EQ(Trace().Count(TraceKind::Sky), 1);
  // Drawn straight into the camera's own target, which the last pop does not blit.
  EXPECT_EQ(Reader().Bindings("Main").front().color, "<screen>");
  EXPECT_EQ(Reader().BackBuffer().find("FinalBlit"), std::string::npos) << Reader().BackBuffer();
  EXPECT_TRUE(Trace().unsubmitted().empty());
}

// A UI camera: no opaque, sky, AfterRenderingOpaques or depth-copy work,
// but its transparents with the "Outline" passes and both transparent events.
TEST_F(DrawPassTest, AUICameraDrawsOnlyTransparentsWithOutlinePasses) {
  MakeScene();
  Journal();
  asset->depthmap = QelRenderPipelineAsset::DepthMapOption::DelayBlit;
  Camera* main = MakeCamera("Main", "MainCamera");
  Camera* ui = MakeCamera("UI", "UICamera", 1.0f);
  Frame({main, ui});
  EXPECT_EQ(journal.For("UI"), (Strings{"BeforeEarlyDrawPass", "BeforeRenderingTransparents", "AfterRenderingTransparents"}));
  EXPECT_TRUE(Drawn("UI", "Opaques").empty());
  EXPECT_TRUE(Drawn("UI", "SceneObjOpaques").empty());
  EXPECT_EQ(Drawn("UI", "Transparents"), (Strings{"Glass:Forward", "Halo:Outline"}));
  EXPECT_TRUE(Operands("UI", TraceKind::Sky).empty());
  EXPECT_FALSE(HasBuffer("UI", "CopyDetphMap"));
  EXPECT_FALSE(HasBuffer("UI", "AfterRenderingOpaques"));
  // The main camera does all of it, and has no outline pass.
  EXPECT_EQ(Drawn("Main", "Transparents"), (Strings{"Glass:Forward"}));
  EXPECT_EQ(Operands("Main", TraceKind::Sky).size(), 1u);
  EXPECT_TRUE(HasBuffer("Main", "CopyDetphMap"));
  EXPECT_EQ(Forward().context().attributeFlags,
            (std::vector<std::int32_t>{AttributeFlag::Intermediate | AttributeFlag::DepthMap, 0}));
}

TEST_F(DrawPassTest, ALoadingCameraDrawsOpaquesAndSkyButSkipsTheDepthCopy) {
  MakeScene();
  asset->depthmap = QelRenderPipelineAsset::DepthMapOption::DelayBlit;
  Camera* loading = MakeCamera("Loading", "Loading");
  Frame({loading});
  EXPECT_FALSE(Drawn("Loading", "Opaques").empty());
  EXPECT_EQ(Operands("Loading", TraceKind::Sky).size(), 1u);
  EXPECT_FALSE(HasBuffer("Loading", "CopyDetphMap"));
  EXPECT_FALSE(HasBuffer("Loading", "CopyDetphMap(GPUDriven)"));
  // It still drew into the intermediates, whose picture reaches the screen.
  EXPECT_NE(Reader().BackBuffer().find("FinalBlit"), std::string::npos) << Reader().BackBuffer();
}

TEST_F(DrawPassTest, TheOverrideDrawListsReplaceTheMainCamerasOpaques) {
  MakeScene();
  Camera* main = MakeCamera("Main", "MainCamera");
  Camera* other = MakeCamera("Other", "Untagged", 1.0f);
  other->SetClearFlags(CameraClearFlags::Depth);
  auto& drawSetting = asset->optimizeSetting.drawSetting;
  drawSetting.useOverrideDraw = true;

  // An empty list: no opaque at all on the main camera, the scene objects included.
  Frame({main, other});
  EXPECT_TRUE(Drawn("Main", "Opaques").empty());
  EXPECT_TRUE(Drawn("Main", "SceneObjOpaques").empty());
  EXPECT_TRUE(Drawn("Main", "OverrideOpaques").empty());
  EXPECT_FALSE(Drawn("Main", "Transparents").empty());
  EXPECT_FALSE(Drawn("Other", "Opaques").empty());

  // Each entry is one draw with "SRPDefaultUnlit" and its own tag.
  Runtime::Shader* unlit = MakeShader("UnlitThing", {"UnlitForward"}, 2000);
  MakeRenderer("Sign", unlit);
  PipelineOptimizeSetting::DrawingRenderersSettings forward, unlitEntry;
  forward.shaderTagType = ShaderTagType::Forward;
  unlitEntry.shaderTagType = ShaderTagType::UnlitForward;
  drawSetting.mainCameraDrawRenderers = {unlitEntry, forward};
  Frame({main, other});
  EXPECT_EQ(Drawn("Main", "OverrideOpaques"),
            (Strings{"Sign:UnlitForward", "Rock:Forward", "Wall:Forward", "Grass:Forward"}));
  EXPECT_TRUE(Drawn("Main", "Opaques").empty());
}

TEST_F(DrawPassTest, TheSkyIsDrawnForSkyClearsAndOverriddenOnlyForTheMainCamera) {
  struct CountingSky : ISkybox {
    int draws = 0;
    void Draw(PipelineContext&) override { ++draws; }
  };
  struct Case {
    CameraClearFlags clear;
    const char* tag;
    bool withOverride;
    int engineSky;
    int overrideSky;
  };
  const Case cases[] = {
      {CameraClearFlags::Skybox, "Untagged", false, 1, 0},    {CameraClearFlags::Skybox, "Untagged", true, 0, 1},
      {CameraClearFlags::Skybox, "MainCamera", true, 0, 1},   {CameraClearFlags::SolidColor, "MainCamera", true, 0, 1},
      {CameraClearFlags::SolidColor, "MainCamera", false, 0, 0}, {CameraClearFlags::SolidColor, "Untagged", true, 0, 0},
      {CameraClearFlags::Depth, "Untagged", true, 0, 0},       {CameraClearFlags::Nothing, "MainCamera", true, 0, 1},
  };
  MakeScene();
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index);
    CountingSky sky;
    Features::Instance().SetOverrideSkybox(c.withOverride ? &sky : nullptr);
    const std::string name = "Cam" + std::to_string(index++);
    Camera* camera = MakeCamera(name.c_str(), c.tag);
    camera->SetClearFlags(c.clear);
    Frame({camera});
    EXPECT_EQ(static_cast<int>(Operands(name, TraceKind::Sky).size()), c.engineSky);
    EXPECT_EQ(sky.draws, c.overrideSky);
    Features::Instance().SetOverrideSkybox(nullptr);
    camera->gameObject()->SetActive(false);
  }
}

// Transparents at 50 % against a main resolution of 100 go through
// "_TransparentTexture" and are blended back; then the camera's colour and
// depth are bound again for the features after the transparents.
TEST_F(DrawPassTest, LowResolutionTransparentsAreBlendedBackAndTheCameraBindingRestored) {
  MakeScene();
  Journal();
  asset->quality.mainCameraTransparentResolution = RtDimensionSize::Percent50;
  Camera* main = MakeCamera("Main", "MainCamera");
  Frame({main});
  EXPECT_EQ(Forward().context().attributeFlags, (std::vector<std::int32_t>{AttributeFlag::Intermediate}));
  EXPECT_TRUE(Drawn("Main", "Transparents").empty());
  EXPECT_EQ(Drawn("Main", "LowResTransparents"), (Strings{"Glass:Forward"}));

  const Strings temps = Operands("Main", TraceKind::Temp);
  ASSERT_GE(temps.size(), 2u);
  EXPECT_NE(temps[temps.size() - 2].find("_TransparentTexture 667x384"), std::string::npos) << temps[temps.size() - 2];
  EXPECT_NE(temps.back().find("_TransparentTextureDepth 667x384"), std::string::npos) << temps.back();

  // Order: depth copied down, drawn small, blended back, camera target bound again, then the event.
  const Strings records = Records("Main");
  auto at = [&](const std::string& line) {
    return std::find(records.begin(), records.end(), line) - records.begin();
  };
  const auto blitDown = at("BLIT BlitDepthToTransprent");
  const auto blitBack = at("BLIT BlitBackFromTransprent");
  const auto after = at("GLOBAL AfterRenderingTransparents");
  ASSERT_LT(blitDown, blitBack);
  ASSERT_LT(blitBack, after);
  const Strings blits = Operands("Main", TraceKind::Blit);
  EXPECT_NE(std::find_if(blits.begin(), blits.end(),
                         [](const std::string& b) {
                           return b == "_TransparentTexture -> IntermediateColor1 Hidden/BlendBlit#0";
                         }),
            blits.end());
  // The binding in force when the event runs: the camera's colour and depth again.
  const auto targetsBefore = std::count_if(records.begin(), records.begin() + after,
                                           [](const std::string& r) { return r.rfind("TARGET ", 0) == 0; });
  const auto targetsBeforeBlitBack = std::count_if(records.begin(), records.begin() + blitBack,
                                                   [](const std::string& r) { return r.rfind("TARGET ", 0) == 0; });
  ASSERT_GT(targetsBefore, targetsBeforeBlitBack) << "nothing bound again after the blend-back";
  const auto bindings = Reader().Bindings("Main");
  const auto& restored = bindings[static_cast<std::size_t>(targetsBefore - 1)];
  EXPECT_EQ(restored.color, "IntermediateColor1");
  EXPECT_EQ(restored.depth, "IntermediateDepth");
  // The intermediate, transparents blended in, holds the picture the last pop brings to the screen.
  EXPECT_NE(Reader().Content("IntermediateColor1").find("Hidden/BlendBlit#0("), std::string::npos)
      << Reader().Content("IntermediateColor1");
  EXPECT_EQ(Reader().BackBuffer(), "Hidden/FinalBlit#0(" + Reader().Content("IntermediateColor1") + ")");
}

TEST_F(DrawPassTest, TheDrawPassAsksForTheIntermediateBelowFullResolution) {
  struct Case {
    const char* tag;
    RtDimensionSize main, transparent, ui;
    std::int32_t flag;
  };
  const auto F = RtDimensionSize::Full, H = RtDimensionSize::Percent50, N = RtDimensionSize::Percent90;
  const Case cases[] = {
      {"MainCamera", F, F, H, 0},
      {"MainCamera", H, F, F, AttributeFlag::Intermediate},  // transparent above main: no low-resolution pass
      {"MainCamera", F, N, F, AttributeFlag::Intermediate},
      {"UICamera", F, F, H, AttributeFlag::Intermediate},
      {"UICamera", H, H, F, 0},
      {"Untagged", H, H, H, 0},
  };
  DepthMap depthMap;
  DrawPass pass(&depthMap);
  PipelineContext context;
  for (const Case& c : cases) {
    context.quality.mainCameraResolution = c.main;
    context.quality.mainCameraTransparentResolution = c.transparent;
    context.quality.uiCameraResolution = c.ui;
    context.SetCamera(nullptr, Cameras::GetCameraTag(MakeCamera("C", c.tag)));
    EXPECT_EQ(pass.GetAttributeFlag(context), c.flag) << c.tag << " " << static_cast<int>(c.main);
  }
}

// Three cameras where only the second needs the intermediate: the first
// two share it, and its picture is on the screen before the third binds
// its own target.
TEST_F(DrawPassTest, OnlyTheSecondOfThreeCamerasNeedsTheIntermediate) {
  MakeScene();
  Camera* first = MakeCamera("First", "Untagged", 0.0f);
  Camera* second = MakeCamera("Second", "MainCamera", 1.0f);
  Camera* third = MakeCamera("Third", "Untagged", 2.0f);
  second->SetClearFlags(CameraClearFlags::Depth);
  third->SetClearFlags(CameraClearFlags::Depth);
  FlagFeature wantsIntermediate(AttributeFlag::Intermediate);
  Features::Instance().AddFeature(&wantsIntermediate, second, PassEvent::AfterRenderingOpaques);
  Frame({first, second, third});

  EXPECT_EQ(Forward().context().attributeFlags, (std::vector<std::int32_t>{0, AttributeFlag::Intermediate, 0}));
  EXPECT_EQ(Reader().Bindings("First").front().color, "IntermediateColor1");
  EXPECT_EQ(Reader().Bindings("Second").front().color, "IntermediateColor1");
  const Strings third_ = Records("Third");
  const auto blit = std::find_if(third_.begin(), third_.end(),
                                 [](const std::string& r) { return r.find(" FinalBlit") != std::string::npos; });
  const auto bind = std::find_if(third_.begin(), third_.end(),
                                 [](const std::string& r) { return r.rfind("TARGET ", 0) == 0; });
  ASSERT_NE(blit, third_.end());
  ASSERT_NE(bind, third_.end());
  EXPECT_LT(blit - third_.begin(), bind - third_.begin());
  // Its own target comes after the final blit's back-buffer binding.
  const auto thirdBindings = Reader().Bindings("Third");
  ASSERT_EQ(thirdBindings.size(), 2u);
  EXPECT_EQ(thirdBindings[0].buffer, "FinalBlit");
  EXPECT_EQ(thirdBindings[1].color, "<screen>");
  EXPECT_NE(thirdBindings[1].buffer, "FinalBlit");
  // The screen holds the first two cameras' picture with the third drawn over it.
  const std::string screen = Reader().BackBuffer();
  EXPECT_EQ(screen.rfind("Hidden/FinalBlit#0(clear(", 0), 0u) << screen;
  EXPECT_NE(screen.find("+Second:Transparents[1])+Third:Opaques[3]"), std::string::npos) << screen;
  EXPECT_EQ(Reader().Content("IntermediateColor1").rfind("clear(", 0), 0u);
  EXPECT_NE(Reader().Content("IntermediateColor1").find("+Second:Transparents[1]"), std::string::npos);
  EXPECT_EQ(std::count(third_.begin(), third_.end(), "MESH FinalBlit"), 1);
}

}  // namespace
