// The drawing, filtering and culling builders every draw goes through, and
// the final blit's quad, read back from the settings and the frame trace.
#include "render/pipeline/pipeline_util.h"

#include <gtest/gtest.h>

#include <functional>

#include "render/pipeline/cameras.h"
#include "render/pipeline/features.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/render_target.h"
#include "render/pipeline/srp_engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/render/light.h"
#include "runtime/render/system_info.h"
#include "runtime/tests/test_engine.h"
#include "runtime/scene/transform.h"

namespace {

using namespace Qel::Rendering::SRP;
using Runtime::Camera;
using Runtime::CullingOptions;
using Runtime::Graphics;
using Runtime::RenderDevice;
using Runtime::Shader;
using Runtime::ShaderTagId;
using Runtime::SortingCriteria;
using Runtime::TraceKind;
using Runtime::TraceReader;
using TagList = RenderPipelineUtil::TagList;

TagList Tags(std::initializer_list<const char*> names) {
  TagList tags;
  for (const char* name : names) tags.emplace_back(name);
  return tags;
}

std::vector<std::string> Names(const TagList& tags) {
  std::vector<std::string> names;
  for (ShaderTagId tag : tags) names.push_back(tag.name());
  return names;
}

std::vector<std::string> PassNames(const Runtime::DrawingSettings& drawing) {
  std::vector<std::string> names;
  for (int i = 0; i < drawing.passCount(); ++i) names.push_back(drawing.GetShaderPassName(i).name());
  return names;
}

// The engine, graphics, device, settings, features and cameras touched here are process-wide, so
// they are reset both before and after a test. Tests of this fixture call the builders directly on
// a hand-filled context, without rendering a frame.
class PipelineUtilTest : public RuntimeTest::EngineTest {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    Reset();
    RuntimeTest::EngineTest::TearDown();
  }
  static void Reset() {
    SRPEngine::ResetForTests();
    Graphics::Reset();
    RenderDevice::Reset();
    Runtime::RenderSettings::Reset();
    Features::Instance().Dispose();
    Features::Instance().Initialize();
    Cameras::Reset();
  }
  Camera* MakeCamera(const char* name, const char* tag) {
    auto* go = Runtime::GameObject::Create(name);
    go->SetTag(tag);
    return go->AddComponent<Camera>();
  }
  // A context for `camera` as the frame sets it.
  void Use(Camera* camera, CameraTag tag) { context.SetCamera(camera, tag); }

  // GoogleTest builds a new fixture object for each test, so quality, light and sorting values
  // written here start fresh there. Within a case loop they persist, so a case has to write the
  // fields it depends on.
  PipelineContext context;
};

// ---- filtering ----

TEST_F(PipelineUtilTest, DefaultLayersWidenByQualityAndUICamerasGetAllThree) {
  using namespace RenderingLayerMask;
  // mask is what the caller asks for, expected what the settings must hold. The literal 0xE0 is 32
  // + 64 + 128, three bits added at once, while the rows for Good and Normal name the two and the
  // one added there.
  struct Case {
    SRPQualityLevel level;
    CameraTag tag;
    std::uint32_t mask, expected;
  };
  const Case cases[] = {
      {SRPQualityLevel::Perfect, CameraTag::MainCamera, Default, Default | 0xE0},
      {SRPQualityLevel::Good, CameraTag::MainCamera, Default, Default | DefaultLimitInGQ | DefaultLimitInNQ},
      {SRPQualityLevel::Normal, CameraTag::MainCamera, Default, Default | DefaultLimitInNQ},
      {SRPQualityLevel::Low, CameraTag::MainCamera, Default, Default},
      {SRPQualityLevel::Low, CameraTag::UICamera, Default, Default | 0xE0},
      {SRPQualityLevel::Good, CameraTag::UICamera, Default | Outline, Default | Outline | 0xE0},
      // Without Default the mask is used as it is, whatever the level.
      {SRPQualityLevel::Perfect, CameraTag::MainCamera, Outline, Outline},
      {SRPQualityLevel::Perfect, CameraTag::UICamera, EarlyZ, EarlyZ},
  };
  Camera* camera = MakeCamera("Cam", "MainCamera");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << static_cast<int>(c.level) << " tag "
                                      << static_cast<int>(c.tag) << " mask " << c.mask);
    Use(camera, c.tag);
    context.quality.qualityLevel = c.level;
    // 0x5 (bits 0 and 2) is a layer mask that has to come out as it went in; the rendering layer
    // mask, the last argument, is the one widened. Normal with Default gives Default |
    // DefaultLimitInNQ, while Outline alone stays Outline even at Perfect.
    const Runtime::FilteringSettings filtering = RenderPipelineUtil::CreateFilteringSettings(
        context, Runtime::RenderQueueRange::transparent(), 0x5, c.mask);
    EXPECT_EQ(filtering.renderingLayerMask, c.expected);
    EXPECT_EQ(filtering.renderQueueRange, Runtime::RenderQueueRange::transparent());
    EXPECT_EQ(filtering.layerMask, 0x5);
    EXPECT_FALSE(filtering.excludeMotionVectorObjects);
  }
}

// ---- drawing ----

TEST_F(PipelineUtilTest, TagWideningAddsTheForwardFamilyOnceAndKeepsFirstSeenOrder) {
  // The first row gains three tags after Forward. In the second UnlitForward is there already, so
  // two are added and the repeated Forward collapses into one. The third has no Forward and merely
  // loses its second Outline. The fourth shows that a member of the family does not pull in the
  // others.
  struct Case {
    TagList tags;
    std::vector<std::string> widened;
  };
  const Case cases[] = {
      {Tags({"SRPDefaultUnlit", "Forward"}),
       {"SRPDefaultUnlit", "Forward", "MapPhongForward", "RolePhongForward", "UnlitForward"}},
      {Tags({"UnlitForward", "Forward", "Forward"}),
       {"UnlitForward", "Forward", "MapPhongForward", "RolePhongForward"}},
      {Tags({"Outline", "SRPDefaultUnlit", "Outline"}), {"Outline", "SRPDefaultUnlit"}},
      {Tags({"RolePhongForward"}), {"RolePhongForward"}},
  };
  // The loop copies the case because MagicShaderTag edits the list in place and cases is const.
  for (Case c : cases) {
    SCOPED_TRACE(c.widened.front());
    RenderPipelineUtil::MagicShaderTag(c.tags);
    EXPECT_EQ(Names(c.tags), c.widened);
    // CreateDrawingSettings leaves the widened tags in the caller's list, so a list kept between
    // calls is widened again and must not grow or change order.
    RenderPipelineUtil::MagicShaderTag(c.tags);
    EXPECT_EQ(Names(c.tags), c.widened) << "a second call changes nothing";
  }
}

TEST_F(PipelineUtilTest, DrawingSettingsTakeTheWidenedListAsPassesAndKeepItInTheCallersList) {
  Camera* camera = MakeCamera("Main", "MainCamera");
  Use(camera, CameraTag::MainCamera);
  TagList tags = Tags({"SRPDefaultUnlit", "Forward"});
  Runtime::DrawingSettings drawing =
      RenderPipelineUtil::CreateDrawingSettings(context, tags, SortingCriteria::CommonOpaque, true);
  const std::vector<std::string> five{"SRPDefaultUnlit", "Forward", "MapPhongForward", "RolePhongForward",
                                      "UnlitForward"};
  EXPECT_EQ(PassNames(drawing), five);
  EXPECT_EQ(Names(tags), five);  // the caller's list keeps the added tags
  // Without widening the list is drawn as given, repeats included.
  TagList plain = Tags({"Forward", "Forward"});
  // With the last argument false, two equal tags become two passes: removing repeats belongs to
  // the widening step and is not done by the builder itself.
  drawing = RenderPipelineUtil::CreateDrawingSettings(context, plain, SortingCriteria::CommonOpaque, false);
  EXPECT_EQ(PassNames(drawing), (std::vector<std::string>{"Forward", "Forward"}));
  EXPECT_EQ(plain.size(), 2u);
}

// perObject is compared as a raw number: 27 is 16 + 8 + 2 + 1 and 91 is 27 + 64. The extra 64
// appears in the two rows with additional lights, for 3 and for 1, and not in the Preview row,
// which has a main light but no additional ones. Instancing is off in the Preview row, and dynamic
// batching is on throughout.
TEST_F(PipelineUtilTest, DrawingSettingsCarryTheLightsBatchingAndInstancing) {
  struct Case {
    Runtime::CameraType type;
    int mainLight, additional;
    bool instancing;
    std::uint32_t perObject;
  };
  const Case cases[] = {
      {Runtime::CameraType::Game, -1, 0, true, 27},
      {Runtime::CameraType::Game, 2, 3, true, 91},
      {Runtime::CameraType::SceneView, 0, 1, true, 91},
      {Runtime::CameraType::Preview, 1, 0, false, 27},
  };
  Camera* camera = MakeCamera("Main", "MainCamera");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << static_cast<int>(c.type) << " lights " << c.additional);
    camera->SetCameraType(c.type);
    Use(camera, CameraTag::MainCamera);
    // Light values are put straight on the context in place of a light setup step. A main light
    // index of -1 has to pass through unchanged.
    context.mainLightIndex = c.mainLight;
    context.additionalLightCount = c.additional;
    TagList tags = Tags({"Forward"});
    const Runtime::DrawingSettings drawing =
        RenderPipelineUtil::CreateDrawingSettings(context, tags, SortingCriteria::CommonTransparent, false);
    EXPECT_EQ(drawing.mainLightIndex, c.mainLight);
    EXPECT_TRUE(drawing.enableDynamicBatching);
    EXPECT_EQ(drawing.enableInstancing, c.instancing);
    EXPECT_EQ(static_cast<std::uint32_t>(drawing.perObjectData), c.perObject);
    EXPECT_EQ(drawing.sortingSettings.camera, camera);
    EXPECT_EQ(drawing.sortingSettings.criteria, SortingCriteria::CommonTransparent);
  }
}

// Widening is asked for here, yet an empty list must stay empty, since the added tags depend on
// Forward being present. The builder logs one error and still returns settings, with zero passes.
TEST_F(PipelineUtilTest, AnEmptyTagListLogsAndDrawsNothing) {
  Runtime::LogCapture log;
  Use(MakeCamera("Main", "MainCamera"), CameraTag::MainCamera);
  TagList empty;
  const Runtime::DrawingSettings drawing =
      RenderPipelineUtil::CreateDrawingSettings(context, empty, SortingCriteria::CommonOpaque, true);
  EXPECT_EQ(log.Count(Runtime::LogType::Error, "CreateDrawingSettings Error!"), 1);
  EXPECT_EQ(drawing.passCount(), 0);
  EXPECT_TRUE(empty.empty());
}

TEST_F(PipelineUtilTest, SortOptimisationReplacesExactlyTheTwoCommonCriteria) {
  // A reference, so the values written here and the switch set per case reach the context that
  // both calls below are given.
  auto& sort = context.optimize.sortSettting;
  // 18 and 6 are not among the asked values, so a replaced result cannot be mistaken for one left
  // alone.
  sort.opaqueSortingCriteria = 18;
  sort.transparentSortingCriteria = 6;
  struct Case {
    bool on;
    std::uint32_t asked, used;
  };
  // The match is on the whole value, not on shared bits: 58 is 59 without its lowest bit and 27 is
  // 59 without 32, and both stay as they are. With the switch on, 59 gives 18 and 23 gives 6.
  const Case cases[] = {
      {true, 59, 18},
      {true, 23, 6},
      // Differing from the common values: unchanged.
      {true, 58, 58},
      {true, 27, 27},
      {true, 2, 2},
      {true, 0, 0},
      // Optimisation off: nothing is replaced.
      {false, 59, 59},
      {false, 23, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.on << " " << c.asked);
    sort.useSortOptimize = c.on;
    auto criteria = static_cast<SortingCriteria>(c.asked);
    // The result comes back through the argument. No camera has been set on the context in this
    // test, so neither this call nor the builder below may depend on one.
    RenderPipelineUtil::TryGetOptimizeSortingCriteria(context, criteria);
    EXPECT_EQ(static_cast<std::uint32_t>(criteria), c.used);
    // The drawing settings sort with the same answer.
    TagList tags = Tags({"Forward"});
    const Runtime::DrawingSettings drawing = RenderPipelineUtil::CreateDrawingSettings(
        context, tags, static_cast<SortingCriteria>(c.asked), false);
    EXPECT_EQ(static_cast<std::uint32_t>(drawing.sortingSettings.criteria), c.used);
  }
}

// ---- culling ----

// Runs a test's body at every camera's frame step, after the cull.
class CameraStepHook : public IFeature {
 public:
  // Empty until a test assigns it; calling an empty std::function throws, hence the check before
  // the call.
  std::function<void(PipelineContext&)> onCamera;
  void Execute(ProcessStep step, PipelineContext& context) override {
    if (step == ProcessStep::CamerRender && onCamera) onCamera(context);
  }
  void Execute(PassEvent, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override { return 0; }
  std::string_view featureClassName() const override { return "CameraStepHook"; }
};

class PipelineFrameUtilTest : public PipelineUtilTest {
 protected:
  void SetUp() override {
    // The base reset comes first because it clears the engine, the graphics state and the device;
    // run later, it would undo the asset, the trace level and the hook set below.
    PipelineUtilTest::SetUp();
    SRPEngine::StartUpEngine();
    Graphics::SetRenderPipelineAsset(Runtime::New<QelRenderPipelineAsset>());
    RenderDevice::SetLevel(Runtime::TraceLevel::Full);
    Features::Instance().AddFeature(
        &hook, CameraTagFlag::MainCamera | CameraTagFlag::UICamera | CameraTagFlag::Untagged,
        PassEvent::BeforeEarlyDrawPass);
  }
  void TearDown() override {
    // The features are dropped before the fixture dies, since the registry was given the address
    // of its hook member.
    Features::Instance().Dispose();
    Features::Instance().Initialize();
    PipelineUtilTest::TearDown();
  }
  // "KIND operands" of the last frame's records issued by that buffer.
  static std::vector<std::string> RecordsOf(std::string_view buffer) {
    // A record stores its buffer as an index into the trace's names. A negative index has no name,
    // so it is tested before the lookup. The lines are copies and do not depend on the trace
    // afterwards.
    const Runtime::FrameTrace& trace = RenderDevice::lastFrame();
    std::vector<std::string> lines;
    for (const Runtime::TraceRecord& r : trace.records())
      if (r.buffer >= 0 && trace.Name(r.buffer) == buffer)
        lines.push_back(std::string(Runtime::TraceKindName(r.kind)) + " " + r.operands);
    return lines;
  }
  CameraStepHook hook;
};

TEST_F(PipelineFrameUtilTest, EveryCameraCullsWithItsOptionsAndOneThatCannotSeesNothing) {
  // Copies of what the hook saw: the results are read during the frame, at the camera's step,
  // while the checks run after the frame is over.
  struct Seen {
    bool valid;
    CullingOptions options;
    std::size_t renderers;
  };
  std::vector<Seen> seen;
  hook.onCamera = [&](PipelineContext& context) {
    const Runtime::CullingResults& results = context.cullingResults;
    seen.push_back({results.valid(), results.parameters().cullingOptions, results.visibleRenderers().size()});
  };
  auto* box = Runtime::GameObject::Create("Box");
  box->transform()->SetPosition({0, 0, 10});
  box->AddComponent<Runtime::MeshRenderer>()->SetBounds(
      Runtime::Bounds::FromCenterSize({0, 0, 10}, {1, 1, 1}));
  Camera* main = MakeCamera("Main", "MainCamera");
  // Occlusion culling is asked for so that its absence from the options below shows it being
  // dropped, not merely never set.
  main->SetUseOcclusionCulling(true);
  Camera* ui = MakeCamera("UI", "UICamera");
  // No pixels to draw into: it cannot cull.
  Camera* empty = MakeCamera("Empty", "Untagged");
  empty->SetRect({0, 0, 0, 0});

  Graphics::RenderFrame(std::vector<Camera*>{main, ui, empty});
  ASSERT_EQ(seen.size(), 3u);
  const CullingOptions dropped =
      CullingOptions::OcclusionCull | CullingOptions::Stereo | CullingOptions::ShadowCasters;
  EXPECT_TRUE(seen[0].valid);
  EXPECT_EQ(seen[0].renderers, 1u);
  EXPECT_FALSE(Runtime::HasOption(seen[0].options, dropped));
  EXPECT_TRUE(Runtime::HasOption(seen[0].options, CullingOptions::NeedsLighting));
  EXPECT_TRUE(Runtime::HasOption(seen[0].options, CullingOptions::NeedsReflectionProbes));
  // A UI camera needs no lights and no reflection probes.
  EXPECT_TRUE(seen[1].valid);
  EXPECT_FALSE(Runtime::HasOption(
      seen[1].options, dropped | CullingOptions::NeedsLighting | CullingOptions::NeedsReflectionProbes));
  // The camera that cannot cull gets empty results and the frame goes on.
  EXPECT_FALSE(seen[2].valid);
  EXPECT_EQ(seen[2].renderers, 0u);
  // Three cameras finish but two culls are recorded: the camera with the empty rect ends its work
  // without one.
  EXPECT_EQ(RenderDevice::lastFrame().Count(TraceKind::Cull), 2);
  EXPECT_EQ(RenderDevice::lastFrame().Count(TraceKind::CameraEnd), 3);
}

TEST_F(PipelineFrameUtilTest, TheQuadBlitDrawsInScreenSpaceAndPutsTheCameraMatricesBack) {
  auto* source = Runtime::New<Runtime::RenderTexture>(Runtime::RenderTextureDesc{.width = 64, .height = 64},
                                                      "Intermediate");
  Shader* shader = Runtime::New<Shader>("Blit");
  auto* material = Runtime::New<Runtime::Material>(shader);
  material->SetName("FinalBlit");
  hook.onCamera = [&](PipelineContext& context) {
    // The hook gets and releases the buffer but never executes it, so the records found after the
    // frame show that BlitInDrawMesh does so itself. The buffer's name is the key RecordsOf
    // filters on.
    Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get("FinalBlit");
    RenderPipelineUtil::BlitInDrawMesh(context, *cmd, Runtime::TargetId::Texture(source), material);
    Runtime::CommandBufferPool::Release(cmd);
  };
  Camera* main = MakeCamera("Main", "MainCamera");
  // Off the origin, so the view put back at the end (eye z -5) can be told from the screen-space
  // one (eye at 0).
  main->transform()->SetPosition({0, 0, -5});
  main->SetRect({0.25f, 0, 0.5f, 1});
  Graphics::RenderFrame(std::vector<Camera*>{main});
  const std::vector<std::string> blit = RecordsOf("FinalBlit");
  // Five records in a fixed order: source texture, screen-space view, viewport, quad, camera view.
  // The screen-space view must precede the quad and the camera's must follow it, or later draws of
  // the camera would use the wrong matrices.
  ASSERT_EQ(blit.size(), 5u);
  EXPECT_EQ(blit[0], "GLOBAL _MainTex = Intermediate");
  EXPECT_EQ(blit[1], "VIEW eye (0.000, 0.000, 0.000)");
  EXPECT_EQ(blit[2], "VIEWPORT " + Runtime::ToString(main->pixelRect()));
  // rfind with position 0 is a starts-with test. After the # stands the pass index, here -1;
  // anything later in the operands is left open.
  EXPECT_EQ(blit[3].rfind("MESH Fullscreen Quad sub 0 FinalBlit#-1", 0), 0u) << blit[3];
  EXPECT_EQ(blit[4], "VIEW eye (0.000, 0.000, -5.000)");
  EXPECT_TRUE(RenderDevice::lastFrame().unsubmitted().empty());
}

TEST_F(PipelineFrameUtilTest, TheBackBufferBlitAsksTheDisplayAboutSrgbAndBindsTheScreenColourOnly) {
  auto* source = Runtime::New<Runtime::RenderTexture>(Runtime::RenderTextureDesc{.width = 64, .height = 64},
                                                      "Intermediate");
  auto* material = Runtime::New<Runtime::Material>(Runtime::New<Shader>("Blit"));
  material->SetName("FinalBlit");
  hook.onCamera = [&](PipelineContext& context) {
    Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get("FinalBlit");
    RenderPipelineUtil::BlitToBackBuffer(context, *cmd, Runtime::TargetId::Texture(source), material);
    Runtime::CommandBufferPool::Release(cmd);
  };
  // needsConversion drives the sRGB keyword and optimise the load and store actions; the rows show
  // that neither affects the other's record.
  struct Case {
    bool needsConversion, optimise;
    const char* target;
  };
  const Case cases[] = {
      // Colour not loaded but stored, depth neither (on a load-store device).
      {true, true, "TARGET <screen> 2/0 depth <screen> 2/3"},
      {false, true, "TARGET <screen> 2/0 depth <screen> 2/3"},
      // With the action optimisation off every binding loads and stores.
      {false, false, "TARGET <screen> 0/0 depth <screen> 0/0"},
  };
  const Runtime::GpuCapabilities saved = Runtime::SystemInfo::capabilities();
  auto* asset = static_cast<QelRenderPipelineAsset*>(Graphics::renderPipelineAsset());
  Camera* main = MakeCamera("Main", "MainCamera");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.needsConversion << " " << c.optimise);
    Runtime::GpuCapabilities caps = saved;
    caps.mainDisplayNeedsSrgbConversion = c.needsConversion;
    caps.usesLoadStoreActions = true;
    Runtime::SystemInfo::SetCapabilities(caps);
    asset->optimizeSetting.useRenderBuffAction = c.optimise;
    Graphics::RenderFrame(std::vector<Camera*>{main});
    const std::vector<std::string> blit = RecordsOf("FinalBlit");
    // The keyword and the target come first, then the five records of the quad blit: 2 + 5 = 7.
    // The mesh has index 3 in that blit and therefore 2 + 3 = 5 here.
    ASSERT_EQ(blit.size(), 7u);
    EXPECT_EQ(blit[0], std::string("KEYWORD ") + (c.needsConversion ? "on" : "off") +
                           " _LINEAR_TO_SRGB_CONVERSION global");
    EXPECT_EQ(blit[1], c.target);
    EXPECT_EQ(blit[2], "GLOBAL _MainTex = Intermediate");
    EXPECT_EQ(blit[5].rfind("MESH Fullscreen Quad", 0), 0u) << blit[5];
  }
  Runtime::SystemInfo::SetCapabilities(saved);
  // The switch is a static member, so a value left over from the last frame would reach tests that
  // do not set it.
  RenderBufferAction::isEnableOptimize = false;
}

TEST_F(PipelineUtilTest, ASimpleCullHasNoOptions) {
  // The context keeps a plain pointer to this local render context, which is good for this test
  // alone; it is set to null before the second cull.
  Runtime::RenderContext frame;
  context.context = &frame;
  Camera* main = MakeCamera("Main", "MainCamera");
  Use(main, CameraTag::MainCamera);
  // The second argument asks for the simple cull, which carries no options at all, not even the
  // lighting and reflection probes of a main camera's cull in a frame.
  const Runtime::CullingResults results = RenderPipelineUtil::GetCullingResults(context, true);
  ASSERT_TRUE(results.valid());
  EXPECT_EQ(results.parameters().cullingOptions, CullingOptions::None);
  // Without a render context there is nothing to cull on.
  context.context = nullptr;
  EXPECT_FALSE(RenderPipelineUtil::GetCullingResults(context).valid());
}

// ---- the full-screen quad ----

TEST_F(PipelineUtilTest, TheFullscreenQuadIsMadeOnceUploadedAndUnreadable) {
  // The mesh is shared and made on first use. Equal pointers and an upload count of 1 after the
  // second call show that it is neither rebuilt nor sent again.
  Runtime::Mesh* quad = RenderingUtils::fullscreenMesh();
  ASSERT_NE(quad, nullptr);
  EXPECT_EQ(RenderingUtils::fullscreenMesh(), quad);
  EXPECT_EQ(quad->name(), "Fullscreen Quad");
  EXPECT_FALSE(quad->isReadable());
  EXPECT_EQ(quad->uploadCount(), 1);
  EXPECT_EQ(quad->vertexCount(), 4);
  // Four vertices and two triangles, 2 * 3 = 6 indices. Bounds of size 2 by 2 centred at the
  // origin run from -1 to 1 on x and y and are flat on z.
  EXPECT_EQ(quad->GetIndexCount(0), 6u);
  EXPECT_EQ(quad->bounds(), Runtime::Bounds::FromCenterSize({0, 0, 0}, {2, 2, 0}));
}

}  // namespace
