// The depth map: its mode per camera from the asset's option and the
// features' flags, the pre-draw, the early-depth pass, the delayed copy by
// shader or by compute, and the GPU texture's life.
#include "render/pipeline/tests/frame_scene.h"

namespace {

using namespace FrameScene;
using DepthMapOption = QelRenderPipelineAsset::DepthMapOption;
using Strings = std::vector<std::string>;

class DepthMapTest : public SceneTest {};

TEST(DepthMapMode, FromTheOptionAndTheCamerasOwnFlags) {
  struct Case {
    DepthMapOption option;
    std::int32_t own;
    DepthMap::DrawMode mode;
  };
  using M = DepthMap::DrawMode;
  const std::int32_t expensive = AttributeFlag::ExpensivePreDepthMap, depth = AttributeFlag::DepthMap;
  const Case cases[] = {
      {DepthMapOption::Auto, 0, M::None},
      {DepthMapOption::Auto, depth, M::DelayBlit},
      {DepthMapOption::Auto, expensive, M::PreDraw},
      {DepthMapOption::Auto, expensive | depth, M::PreDraw},
      {DepthMapOption::Auto, AttributeFlag::IncludeTransparentDepthMap | AttributeFlag::Intermediate, M::None},
      {DepthMapOption::PerDraw, 0, M::PreDraw},
      {DepthMapOption::PerDraw, depth, M::PreDraw},
      {DepthMapOption::DelayBlit, 0, M::DelayBlit},
      {DepthMapOption::DelayBlit, expensive, M::DelayBlit},
  };
  DepthMap depthMap;
  EXPECT_EQ(depthMap.drawMode(), M::DelayBlit);  // before any camera
  PipelineContext context;
  for (const Case& c : cases) {
    context.depthMapOption = c.option;
    context.curCameraAtrributeFlag = c.own;
    depthMap.CalcDepthDrawMode(context);
    EXPECT_EQ(depthMap.drawMode(), c.mode) << static_cast<int>(c.option) << " " << c.own;
  }
}

TEST(DepthMapMode, GroupsCoverEveryPixel) {
  EXPECT_EQ(DepthMap::DispatchGroups(1334, 768), (DepthMap::Groups{42, 48, 1}));
  EXPECT_EQ(DepthMap::DispatchGroups(20, 20), (DepthMap::Groups{1, 2, 1}));
  EXPECT_EQ(DepthMap::DispatchGroups(32, 16), (DepthMap::Groups{1, 1, 1}));
  EXPECT_EQ(DepthMap::DispatchGroups(33, 17), (DepthMap::Groups{2, 2, 1}));
  EXPECT_EQ(DepthMap::DispatchGroups(0, 0), (DepthMap::Groups{0, 0, 1}));
}

// The options against the camera kinds, one camera per frame.
TEST_F(DepthMapTest, OptionsAgainstCameraKinds) {
  struct Case {
    DepthMapOption option;
    const char* tag;
    std::int32_t featureFlags;
    std::int32_t flags;  // the camera's attribute flags
    bool copy, preDraw, earlyDepth;
  };
  const std::int32_t both = AttributeFlag::Intermediate | AttributeFlag::DepthMap;
  const Case cases[] = {
      // DelayBlit: every non-UI camera gets the intermediates and, except Loading, the copy.
      {DepthMapOption::DelayBlit, "MainCamera", 0, both, true, false, true},
      {DepthMapOption::DelayBlit, "Untagged", 0, both, true, false, false},
      {DepthMapOption::DelayBlit, "Loading", 0, both, false, false, false},
      {DepthMapOption::DelayBlit, "UICamera", 0, 0, false, false, false},
      // Auto with nothing asking: no texture, an early-depth pass on the main camera.
      {DepthMapOption::Auto, "MainCamera", 0, 0, false, false, true},
      {DepthMapOption::Auto, "Untagged", 0, 0, false, false, false},
      {DepthMapOption::Auto, "MainCamera", AttributeFlag::DepthMap, both, true, false, true},
      {DepthMapOption::Auto, "MainCamera", AttributeFlag::ExpensivePreDepthMap, AttributeFlag::ExpensivePreDepthMap,
       false, true, false},
      // PerDraw: the pre-draw on the main camera only.
      {DepthMapOption::PerDraw, "MainCamera", 0, 0, false, true, false},
      {DepthMapOption::PerDraw, "Untagged", 0, 0, false, false, false},
  };
  MakeScene();
  asset->optimizeSetting.useEarlyZ = true;
  asset->optimizeSetting.useRenderBuffAction = true;  // so that load and store actions show
  asset->gpuDrivenFlag = 0;
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index);
    const std::string name = "Cam" + std::to_string(index++);
    asset->depthmap = c.option;
    Camera* camera = MakeCamera(name.c_str(), c.tag);
    FlagFeature feature(c.featureFlags);
    Features::Instance().AddFeature(&feature, camera, PassEvent::AfterRenderingOpaques);
    Frame({camera});
    EXPECT_EQ(Forward().context().attributeFlags, std::vector<std::int32_t>{c.flags});
    EXPECT_EQ(HasBuffer(name, "CopyDetphMap"), c.copy);
    EXPECT_EQ(HasBuffer(name, "PerDrawDepthmap"), c.preDraw);
    EXPECT_EQ(Drawn(name, "PreDrawDepth").empty(), !c.preDraw);
    EXPECT_EQ(Drawn(name, "EarlyDepth"), c.earlyDepth ? Strings{"Wall:DepthOnly"} : Strings{});
    if (c.copy) {
      // The copy, and the camera's targets bound again with the depth loaded but not stored.
      EXPECT_NE(Reader().Global("_CameraDepthTexture"), "");
      EXPECT_NE(Reader().DrawsIn(name, "Transparents").size(), 0u);
      const auto bindings = Reader().Bindings(name);
      EXPECT_TRUE(std::any_of(bindings.begin(), bindings.end(), [&](const auto& b) {
        return b.buffer != "FinalBlit" && b.color == "IntermediateColor1" && b.depth == "IntermediateDepth" &&
               b.depthLoad == Runtime::RenderBufferLoadAction::Load &&
               b.depthStore == Runtime::RenderBufferStoreAction::DontCare;
      }));
    }
    if (c.preDraw) {
      EXPECT_EQ(Drawn(name, "PreDrawDepth"), (Strings{"Rock:DepthOnly", "Wall:DepthOnly", "Grass:DepthOnly"}));
    }
    Features::Instance().RemoveFeature(&feature);
    camera->gameObject()->SetActive(false);
  }
}

TEST_F(DepthMapTest, TransparentDepthKeepsTheCopiedDepthStored) {
  MakeScene();
  asset->depthmap = DepthMapOption::DelayBlit;
  asset->optimizeSetting.useRenderBuffAction = true;
  Camera* main = MakeCamera("Main", "MainCamera");
  FlagFeature feature(AttributeFlag::IncludeTransparentDepthMap);
  Features::Instance().AddFeature(&feature, main, PassEvent::AfterRenderingOpaques);
  Frame({main});
  const auto bindings = Reader().Bindings("Main");
  // The push, then the binding after the copy: both keep the depth.
  ASSERT_GE(bindings.size(), 2u);
  EXPECT_EQ(bindings[1].depth, "IntermediateDepth");
  EXPECT_EQ(bindings[1].depthLoad, Runtime::RenderBufferLoadAction::Load);
  EXPECT_EQ(bindings[1].depthStore, Runtime::RenderBufferStoreAction::Store);
  EXPECT_TRUE(HasBuffer("Main", "CopyDetphMap"));
}

// Nothing in the frame calls it; a feature that wants the transparents'
// depth would, after they are drawn.
TEST_F(DepthMapTest, TransparentDepthGoesIntoTheSecondTexture) {
  struct Caller : FlagFeature {
    Caller() : FlagFeature(AttributeFlag::IncludeTransparentDepthMap) {}
    void Execute(PassEvent, PipelineContext& context) override { DepthMap::impl()->DrawTransparentDepth(context); }
  };
  MakeScene();
  asset->depthmap = DepthMapOption::DelayBlit;
  Camera* main = MakeCamera("Main", "MainCamera");
  Caller caller;
  Features::Instance().AddFeature(&caller, main, PassEvent::AfterRenderingTransparents);
  Frame({main});
  EXPECT_EQ(Drawn("Main", "TransparentDepth"), (Strings{"Glass:DepthOnly"}));
  EXPECT_TRUE(HasBuffer("Main", "CopyDetphMap2 (Include Transparent)"));
  const Strings temps = Operands("Main", TraceKind::Temp);
  EXPECT_NE(std::find_if(temps.begin(), temps.end(),
                         [](const std::string& t) { return t.rfind("_CameraDepthTexture2 1334x768 Depth d16", 0) == 0; }),
            temps.end());
}

// On a device that allows it, the copy runs as a compute kernel into a
// texture kept across frames, re-made at a new size before the dispatch.
TEST_F(DepthMapTest, TheGpuCopyCoversEveryPixelAndFollowsTheCameraSize) {
  MakeScene();
  asset->depthmap = DepthMapOption::DelayBlit;
  asset->gpuDrivenFlag = GPUDrivenFlag::GenDepthMap;
  Camera* main = MakeCamera("Main", "MainCamera");
  Frame({main});
  DepthMap& depthMap = Forward().depthMap();
  ASSERT_NE(depthMap.gpuDepthMap(), nullptr);
  Runtime::RenderTexture* first = depthMap.gpuDepthMap();
  EXPECT_EQ(first->width(), 1334);
  EXPECT_EQ(first->height(), 768);
  EXPECT_EQ(first->name(), "_CameraDepthTexture");
  EXPECT_TRUE(first->enableRandomWrite());
  EXPECT_EQ(first->format(), Runtime::RenderTextureFormat::RFloat);
  EXPECT_EQ(first->filterMode(), Runtime::FilterMode::Point);
  EXPECT_EQ(first->wrapMode(), Runtime::TextureWrapMode::Clamp);
  const Strings dispatches = Operands("Main", TraceKind::Dispatch);
  ASSERT_EQ(dispatches.size(), 1u);
  EXPECT_EQ(dispatches[0], "CopyDepthCS CopyDepth 42x48x1");
  EXPECT_FALSE(HasBuffer("Main", "CopyDetphMap"));
  // Bound where depth readers look for it.
  EXPECT_EQ(Reader().Global("_CameraDepthTexture"), "_CameraDepthTexture") << Reader().Global("_CameraDepthTexture");

  // Same size next frame: the same texture.
  Frame({main});
  EXPECT_EQ(depthMap.gpuDepthMap(), first);

  // 20 x 20: re-made before the dispatch, which covers the 20th row too.
  Runtime::Screen::width = 20;
  Runtime::Screen::height = 20;
  Frame({main});
  ASSERT_NE(depthMap.gpuDepthMap(), nullptr);
  EXPECT_EQ(depthMap.gpuDepthMap()->width(), 20);
  EXPECT_EQ(depthMap.gpuDepthMap()->height(), 20);
  const Strings small = Operands("Main", TraceKind::Dispatch);
  ASSERT_EQ(small.size(), 1u);
  EXPECT_EQ(small[0], "CopyDepthCS CopyDepth 1x2x1");
  EXPECT_FALSE(Runtime::RenderTexture::IsLentTemporary(first));
  Runtime::Screen::width = Cameras::kDefaultWidth;
  Runtime::Screen::height = Cameras::kDefaultHeight;

  // The copy shader's path gives the GPU texture back; so does the pipeline's end.
  asset->gpuDrivenFlag = 0;
  Frame({main});
  EXPECT_EQ(depthMap.gpuDepthMap(), nullptr);
  EXPECT_TRUE(HasBuffer("Main", "CopyDetphMap"));
  asset->gpuDrivenFlag = GPUDrivenFlag::GenDepthMap;
  Frame({main});
  Runtime::RenderTexture* last = depthMap.gpuDepthMap();
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(Runtime::RenderTexture::IsLentTemporary(last));
  SRPEngine::DisposeEngine();
  EXPECT_FALSE(Runtime::RenderTexture::IsLentTemporary(last));
}

TEST_F(DepthMapTest, ADeviceWithoutComputeTakesTheCopyShader) {
  MakeScene();
  Runtime::GpuCapabilities caps;
  caps.maxComputeBufferInputsVertex = 3;
  Runtime::SystemInfo::SetCapabilities(caps);
  asset->depthmap = DepthMapOption::DelayBlit;
  asset->gpuDrivenFlag = GPUDrivenFlag::GenDepthMap;
  Camera* main = MakeCamera("Main", "MainCamera");
  Frame({main});
  EXPECT_TRUE(HasBuffer("Main", "CopyDetphMap"));
  EXPECT_TRUE(Operands("Main", TraceKind::Dispatch).empty());
  EXPECT_EQ(Forward().depthMap().gpuDepthMap(), nullptr);
}

}  // namespace
