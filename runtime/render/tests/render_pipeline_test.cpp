// The recording pipeline interface: the effective asset and the pipeline's
// life, the render context's timing rule, command buffers on the recording
// device, and what its trace and contents say.
#include <gtest/gtest.h>

#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/tests/test_engine.h"

namespace {

using namespace Runtime;

// Records what the engine asked of it; each frame runs `frame` when set.
struct Journal {
  // One line per event in call order. Tests compare the whole vector, so an extra, missing or
  // misplaced event fails them.
  std::vector<std::string> lines;
};

// A pipeline that logs its creation, renders and disposal, and lets a test put its own work into a
// frame. It holds the journal by reference, so the journal must outlive it.
class TestPipeline : public RenderPipeline {
 public:
  TestPipeline(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {
    journal_.lines.push_back("create " + name_);
  }
  // Empty by default. A test sets it through TestAsset::last once a first frame has made the
  // pipeline.
  std::function<void(RenderContext&, std::span<Camera* const>)> frame;
  void Render(RenderContext& context, std::span<Camera* const> cameras) override {
    journal_.lines.push_back("render " + name_ + " " + std::to_string(cameras.size()));
    // The hook runs before any camera has begun, so device work done in it is traced without a
    // camera prefix.
    if (frame) frame(context, cameras);
    // Begin and end are raised in pairs, camera by camera; handlers on the Graphics signals run
    // inside these calls.
    for (Camera* camera : cameras) {
      BeginCameraRendering(context, camera);
      EndCameraRendering(context, camera);
    }
  }

 protected:
  // The suffix tells an explicit dispose from one with disposing == false, so the journal shows
  // which of them took place.
  void Dispose(bool disposing) override { journal_.lines.push_back("dispose " + name_ + (disposing ? " true" : "")); }

 private:
  Journal& journal_;
  std::string name_;
};

// Makes TestPipelines named after the asset, which lets one journal tell the pipelines of several
// assets apart.
class TestAsset : public RenderPipelineAsset {
  RUNTIME_OBJECT(TestAsset, RenderPipelineAsset)
 public:
  TestAsset(Journal* journal, std::string name) : RenderPipelineAsset(name), journal_(journal) {}
  std::unique_ptr<RenderPipeline> CreatePipeline() override {
    auto pipeline = std::make_unique<TestPipeline>(*journal_, name());
    // Ownership moves to the caller with the return; only a plain pointer stays behind for the
    // tests.
    last = pipeline.get();
    return pipeline;
  }
  std::vector<std::string> renderingLayerMaskNames() const override { return {"Default", "Reflection"}; }
  // Null until a frame has made the pipeline, and not cleared when that pipeline is disposed, so
  // use it only while its asset is the effective one.
  TestPipeline* last = nullptr;

 private:
  Journal* journal_;
};

// Gives each test fresh Graphics and RenderDevice state, which is static and would otherwise carry
// over between tests.
class RenderPipelineTest : public RuntimeTest::EngineTest {
 protected:
  void SetUp() override {
    Graphics::Reset();
    RenderDevice::Reset();
    // The tests read single trace records, and the lower levels leave some or all of them out.
    RenderDevice::SetLevel(TraceLevel::Full);
  }
  void TearDown() override {
    Graphics::Reset();
    RenderDevice::Reset();
    // The base teardown comes last, after the rendering state has been reset.
    RuntimeTest::EngineTest::TearDown();
  }
  // The tag matters as well as the name: camera lines in the trace show the tag, while bindings
  // and prefixes use the object's name.
  Camera* MakeCamera(const char* name, const char* tag = "MainCamera") {
    auto* go = GameObject::Create(name);
    go->SetTag(tag);
    return go->AddComponent<Camera>();
  }
  // As a fixture member it is still alive during TearDown, when a pipeline disposed there writes
  // its last line.
  Journal journal;
};

// Four frames are asked for, but only the two with an effective asset render; the journal then
// shows each pipeline's whole life in order.
TEST_F(RenderPipelineTest, TheEffectiveAssetMakesThePipelineLazilyAndAChangeDisposesItAtOnce) {
  auto* project = New<TestAsset>(&journal, "project");
  auto* tier = New<TestAsset>(&journal, "tier");
  Camera* camera = MakeCamera("Main");
  Camera* cameras[] = {camera};

  Graphics::RenderFrame(cameras);  // no asset: nothing at all
  EXPECT_TRUE(journal.lines.empty());
  EXPECT_EQ(RenderDevice::lastFrame().records().size(), 0u);

  Graphics::SetRenderPipelineAsset(project);
  // Setting an asset makes no pipeline; the next RenderFrame does.
  EXPECT_EQ(Graphics::currentPipeline(), nullptr);
  Graphics::RenderFrame(cameras);
  QualitySettings::SetRenderPipeline(1, tier);  // another level: nothing changes
  QualitySettings::SetQualityLevel(1);          // the tier's asset now wins
  EXPECT_EQ(Graphics::currentRenderPipelineAsset(), tier);
  // The project's pipeline is already gone here, before another frame runs, and the tier's does
  // not exist yet.
  EXPECT_EQ(Graphics::currentPipeline(), nullptr);
  Graphics::RenderFrame(cameras);
  QualitySettings::SetRenderPipeline(1, nullptr);  // back to the project's
  // The project's asset was effective again only between these two calls, with no frame in
  // between, so the journal has no second "create project".
  Graphics::SetRenderPipelineAsset(nullptr);
  Graphics::RenderFrame(cameras);
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"create project", "render project 1", "dispose project true",
                                                     "create tier", "render tier 1", "dispose tier true"}));
  // The first and last of the four calls had no asset and are not counted.
  EXPECT_EQ(Graphics::framesRendered(), 2);
  EXPECT_EQ(Graphics::camerasRendered(), 2);
  EXPECT_EQ(project->prefixedRenderingLayerMaskNames(),
            (std::vector<std::string>{"Layer0: Default", "Layer1: Reflection"}));
}

TEST_F(RenderPipelineTest, CameraNotificationsAreSignalsAroundEachCamera) {
  Graphics::SetRenderPipelineAsset(New<TestAsset>(&journal, "p"));
  Camera* a = MakeCamera("A");
  Camera* b = MakeCamera("B", "UICamera");
  Camera* cameras[] = {a, b};
  std::vector<std::string> seen;
  // Declared before the handler because the lambda captures it by reference and reads the id only
  // when called, after Add has returned and filled it in.
  int endId = 0;
  Graphics::beginCameraRendering.Add([&](RenderContext&, Camera* c) { seen.push_back("begin " + c->gameObject()->name()); });
  endId = Graphics::endCameraRendering.Add([&](RenderContext&, Camera* c) {
    seen.push_back("end " + c->gameObject()->name());
    Graphics::endCameraRendering.Remove(endId);  // removing itself while called
  });
  Graphics::RenderFrame(cameras);
  // The end handler removed itself during camera A, so there is no "end B". The begin handler
  // stays and sees both cameras.
  EXPECT_EQ(seen, (std::vector<std::string>{"begin A", "end A", "begin B"}));
  EXPECT_EQ(TraceReader(RenderDevice::lastFrame()).Lines(TraceKind::Camera),
            (std::vector<std::string>{"MainCamera 1334x768", "UICamera 1334x768"}));
}

// The context only queues what it is given. Submit runs the queue, and what is queued after the
// last Submit is reported and dropped.
TEST_F(RenderPipelineTest, WorkQueuesUntilSubmitAndWhatIsLeftNeverRuns) {
  auto* asset = New<TestAsset>(&journal, "p");
  Graphics::SetRenderPipelineAsset(asset);
  Camera* camera = MakeCamera("Main");
  Camera* cameras[] = {camera};
  // A first frame without a hook, needed because asset->last is null until the pipeline has been
  // made.
  Graphics::RenderFrame(cameras);
  asset->last->frame = [&](RenderContext& context, std::span<Camera* const>) {
    CommandBuffer cmd("Clear");
    cmd.ClearRenderTarget(true, true, Color{0, 0, 0, 1});
    context.ExecuteCommandBuffer(cmd);
    cmd.Clear();  // the context copied the commands already
    // The clear has been queued but has not reached the device, so the running frame counts none
    // until Submit.
    EXPECT_EQ(RenderDevice::currentFrame().Count(TraceKind::Clear), 0);
    context.Submit();
    EXPECT_EQ(RenderDevice::currentFrame().Count(TraceKind::Clear), 1);
    cmd.SetName("Late");
    cmd.ClearRenderTarget(false, true, Color{1, 0, 0, 1});
    context.ExecuteCommandBuffer(cmd);
    // The same buffer is queued twice with no Submit after it. The warning counts commands, two of
    // them, while unsubmitted() lists the name "Late" once.
    context.ExecuteCommandBuffer(cmd);
  };
  LogCapture log;
  Graphics::RenderFrame(cameras);
  const FrameTrace& trace = RenderDevice::lastFrame();
  EXPECT_EQ(trace.Count(TraceKind::Clear), 1);
  EXPECT_EQ(trace.unsubmitted(), std::vector<std::string>{"Late"});
  EXPECT_TRUE(log.Has(LogType::Warning, "[RenderContext] 2 commands were never submitted"));
  // The red clear of "Late" left no mark: the screen still holds the submitted black one.
  EXPECT_EQ(TraceReader(trace).BackBuffer(), "clear(0,0,0,1)");
  EXPECT_NE(trace.Text().find("UNSUBMITTED 1: Late\n"), std::string::npos);
}

// The device describes what each target holds as a string built up by the commands, so a test can
// check the picture without pixels.
TEST_F(RenderPipelineTest, ContentFollowsClearsSkyAndBlitsAndMaterialsAreReadAtExecution) {
  auto* asset = New<TestAsset>(&journal, "p");
  Graphics::SetRenderPipelineAsset(asset);
  Camera* camera = MakeCamera("Main");
  Camera* cameras[] = {camera};
  Graphics::RenderFrame(cameras);
  auto* finalBlit = New<Material>();
  finalBlit->SetName("FinalBlit");
  // Asks the trace to add this float to lines that use a material; without it the blit lines below
  // would not end in "_Exposure=2".
  RenderDevice::WatchMaterialFloat("_Exposure");
  const int colorId = ShaderPropertyIds::PropertyToID("_CameraColorTexture");
  asset->last->frame = [&](RenderContext& context, std::span<Camera* const>) {
    CommandBuffer cmd("Opaques");
    RenderTextureDesc desc;
    desc.width = 64;
    desc.height = 32;
    // The hook never releases this temporary, which leaves it to be returned when the camera ends.
    cmd.GetTemporaryRT(colorId, desc);
    cmd.SetRenderTarget(TargetId::Property(colorId));
    cmd.ClearRenderTarget(true, true, Color{0.5f, 0, 0, 1});
    context.ExecuteCommandBuffer(cmd);
    // Queued after the clear while the temporary is still the bound target, so the sky is added to
    // the temporary's content and not to the screen's.
    context.DrawSkybox(camera);
    cmd.Clear();
    cmd.SetName("FinalBlit");
    finalBlit->SetFloat("_Exposure", 1.0f);
    cmd.Blit(TargetId::Property(colorId), TargetId::CameraTarget(), finalBlit, 0);
    // A repeated blit replaces what the screen held. The content below names FinalBlit once,
    // although two blit lines are recorded.
    cmd.Blit(TargetId::Property(colorId), TargetId::CameraTarget(), finalBlit, 0);
    context.ExecuteCommandBuffer(cmd);
    finalBlit->SetFloat("_Exposure", 2.0f);  // both blits see the last value
    context.Submit();
  };
  // Taken before the frame, so that the later comparison shows no temporary is still lent.
  const int lent = RenderStats::lentTemporaries();
  Graphics::RenderFrame(cameras);
  const FrameTrace& trace = RenderDevice::lastFrame();
  TraceReader reader(trace);
  EXPECT_EQ(reader.Content("_CameraColorTexture"), "clear(0.5,0,0,1)+sky");
  // Reads as material, pass number, then the source's content in brackets: pass 0 of FinalBlit
  // over the cleared and sky-filled temporary.
  EXPECT_EQ(reader.BackBuffer(), "FinalBlit#0(clear(0.5,0,0,1)+sky)");
  EXPECT_EQ(reader.Lines(TraceKind::Blit),
            (std::vector<std::string>(2, "_CameraColorTexture -> <screen> FinalBlit#0 _Exposure=2")));
  // The camera's temporary went back at its end.
  EXPECT_EQ(reader.Lines(TraceKind::AutoRelease), std::vector<std::string>{"_CameraColorTexture 64x32 Default d0"});
  EXPECT_EQ(RenderStats::lentTemporaries(), lent);
  // The global still names the texture after it has gone back to the pool.
  EXPECT_EQ(RenderDevice::GlobalValue("_CameraColorTexture"), "_CameraColorTexture");
  EXPECT_TRUE(trace.unsubmitted().empty());
  // The work submitted from the hook came before the camera began, yet the first pass listed is
  // the camera's own, with an empty buffer name.
  EXPECT_EQ(reader.Passes().front(), (TraceReader::Pass{"Main", "", "CAMERA"}));
}

// Each camera's bindings can be read back by its object name, with the buffer that made them and
// the load and store actions of colour and depth.
TEST_F(RenderPipelineTest, BindingsGiveEachCamerasTargetsWithTheirActionsInOrder) {
  auto* asset = New<TestAsset>(&journal, "p");
  Graphics::SetRenderPipelineAsset(asset);
  Camera* main = MakeCamera("Main");
  Camera* ui = MakeCamera("UI", "UICamera");
  auto* texture = New<RenderTexture>(RenderTextureDesc{.width = 8, .height = 8}, "Target");
  // The handler runs between a camera's begin and end, which is what assigns its bindings to that
  // camera.
  Graphics::beginCameraRendering.Add([&](RenderContext&, Camera* camera) {
    CommandBuffer cmd(camera == main ? "Both" : "Alone");
    if (camera == main) {
      // The long form takes colour target, load and store, then the same three for depth. All are
      // set explicitly here so that swapped arguments would show.
      cmd.SetRenderTarget(TargetId::Texture(texture), RenderBufferLoadAction::DontCare, RenderBufferStoreAction::Store,
                          TargetId::CameraTarget(), RenderBufferLoadAction::Load, RenderBufferStoreAction::DontCare);
      cmd.SetRenderTarget(TargetId::CameraTarget(), RenderBufferLoadAction::Load, RenderBufferStoreAction::Store,
                          TargetId::None(), RenderBufferLoadAction::DontCare, RenderBufferStoreAction::DontCare);
    } else {
      cmd.SetRenderTarget(TargetId::CameraTarget(), RenderBufferLoadAction::DontCare, RenderBufferStoreAction::DontCare);
    }
    // Runs at once and not through the context, so no Submit is needed.
    Graphics::ExecuteCommandBuffer(cmd);
  });
  Camera* cameras[] = {main, ui};
  Graphics::RenderFrame(cameras);
  const TraceReader reader(RenderDevice::lastFrame());
  const auto m = reader.Bindings("Main");
  // An assertion that stops the test, because the lines after it index into the vector.
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].buffer, "Both");
  EXPECT_EQ(m[0].color, "Target");
  EXPECT_EQ(m[0].colorLoad, RenderBufferLoadAction::DontCare);
  EXPECT_EQ(m[0].colorStore, RenderBufferStoreAction::Store);
  EXPECT_EQ(m[0].depth, "<screen>");
  EXPECT_EQ(m[0].depthLoad, RenderBufferLoadAction::Load);
  EXPECT_EQ(m[0].depthStore, RenderBufferStoreAction::DontCare);
  // No depth target reads as an empty name.
  EXPECT_EQ(m[1].color, "<screen>");
  EXPECT_EQ(m[1].depth, "");
  EXPECT_EQ(m[1].depthLoad, RenderBufferLoadAction::DontCare);
  const auto u = reader.Bindings("UI");
  ASSERT_EQ(u.size(), 1u);
  EXPECT_EQ(u[0].buffer, "Alone");
  EXPECT_EQ(u[0].depth, "<screen>");  // the colour target's own depth
  EXPECT_EQ(u[0].depthStore, RenderBufferStoreAction::DontCare);
  // An unknown camera name gives an empty list and not an error.
  EXPECT_TRUE(reader.Bindings("Nobody").empty());
}

// Pins the exact text of a trace, then shows what each lower level leaves out while the counters
// go on counting.
TEST_F(RenderPipelineTest, TextFormAndLevels) {
  auto* asset = New<TestAsset>(&journal, "p");
  Graphics::SetRenderPipelineAsset(asset);
  Camera* camera = MakeCamera("Main");
  Camera* cameras[] = {camera};
  Graphics::RenderFrame(cameras);
  asset->last->frame = [&](RenderContext& context, std::span<Camera* const>) {
    CommandBuffer cmd("ClearColor");
    cmd.ClearRenderTarget(true, true, Color{0, 0, 0, 1});
    cmd.SetGlobalVector(ShaderPropertyIds::PropertyToID("_ScreenParams"), Vector4(1920, 1080, 1, 1));
    cmd.EnableShaderKeyword("_FOG");
    // Executed directly, so its three lines come before SETUP, and SUBMIT counts 1: the camera
    // setup alone went through the context's queue.
    Graphics::ExecuteCommandBuffer(cmd);
    context.SetupCameraProperties(camera);
    context.Submit();
  };
  Graphics::RenderFrame(cameras);
  // Taken from the trace because the text contains the frame number, which the test does not
  // choose.
  const int frame = RenderDevice::lastFrame().frame();
  // The hook's lines have no "[Main]" prefix since they ran before the camera began; only the
  // camera's own lines carry it.
  EXPECT_EQ(RenderDevice::lastFrame().Text(),
            "FRAME " + std::to_string(frame) +
                "\n"
                "  ClearColor: CLEAR <screen> depth colour (0,0,0,1)\n"
                "  ClearColor: GLOBAL _ScreenParams = (1920.000000, 1080.000000, 1.000000, 1.000000)\n"
                "  ClearColor: KEYWORD on _FOG global\n"
                "  SETUP Main\n"
                "  SUBMIT 1\n"
                "  [Main] CAMERA MainCamera 1334x768\n"
                "  [Main] CAMERA-END\n"
                "END " + std::to_string(frame) + " <screen>=clear(0,0,0,1)\n");
  EXPECT_TRUE(RenderDevice::IsGlobalKeywordEnabled("_FOG"));

  RenderDevice::SetLevel(TraceLevel::Summary);
  Graphics::RenderFrame(cameras);
  // Summary keeps no record of the global but still counts it, so the list is empty and the count
  // is 1.
  EXPECT_EQ(TraceReader(RenderDevice::lastFrame()).Lines(TraceKind::Global).size(), 0u);
  EXPECT_EQ(RenderDevice::lastFrame().Count(TraceKind::Global), 1);
  RenderDevice::SetLevel(TraceLevel::Off);
  Graphics::RenderFrame(cameras);
  // Off keeps no records at all, yet clears and cameras are still counted.
  EXPECT_TRUE(RenderDevice::lastFrame().records().empty());
  EXPECT_EQ(RenderDevice::lastFrame().Count(TraceKind::Clear), 1);
  EXPECT_EQ(RenderDevice::lastFrame().Count(TraceKind::Camera), 1);
}

// The device and the context reuse their storage from frame to frame: a
// later frame must show only its own work, whichever of the two traces it
// lands in.
TEST_F(RenderPipelineTest, ReusedStorageStartsEveryFrameFresh) {
  auto* asset = New<TestAsset>(&journal, "p");
  Graphics::SetRenderPipelineAsset(asset);
  Camera* camera = MakeCamera("MainCameraOfThisTest");
  Camera* cameras[] = {camera};
  Graphics::RenderFrame(cameras);
  auto* target = New<RenderTexture>(RenderTextureDesc{8, 8});
  // The names used in this first stage contain "LongName" or "LONG_NAME", so the loop below can
  // find leftovers by searching for those pieces.
  target->SetName("_AnOffscreenTargetWithALongName");
  const int tint = ShaderPropertyIds::PropertyToID("_GlobalTintWithALongName");
  asset->last->frame = [&](RenderContext& context, std::span<Camera* const>) {
    CommandBuffer cmd("ABufferWithALongName");
    cmd.SetRenderTarget(TargetId::Texture(target));
    cmd.ClearRenderTarget(true, true, Color{0.25f, 0.5f, 0.125f, 1});
    cmd.SetGlobalVector(tint, Vector4(1, 2, 3, 4));
    cmd.EnableShaderKeyword("_A_KEYWORD_WITH_A_LONG_NAME");
    context.ExecuteCommandBuffer(cmd);
    context.Submit();
    context.ExecuteCommandBuffer(cmd);  // left queued
  };
  Graphics::RenderFrame(cameras);
  EXPECT_EQ(TraceReader(RenderDevice::lastFrame()).Content("_AnOffscreenTargetWithALongName"),
            "clear(0.25,0.5,0.125,1)");
  EXPECT_EQ(RenderDevice::lastFrame().unsubmitted(), std::vector<std::string>{"ABufferWithALongName"});

  std::vector<std::size_t> queuedAtStart;
  asset->last->frame = [&](RenderContext& context, std::span<Camera* const>) {
    // Read before anything is queued: the buffer left over from the frame before must not still be
    // waiting.
    queuedAtStart.push_back(context.queuedCount());
    CommandBuffer cmd("Other");
    cmd.SetRenderTarget(TargetId::CameraTarget());
    cmd.ClearRenderTarget(false, true, Color{0, 0, 1, 1});
    cmd.DisableShaderKeyword("_A_KEYWORD_WITH_A_LONG_NAME");
    context.ExecuteCommandBuffer(cmd);
    context.Submit();
  };
  // Two rounds, so that both traces are filled again and checked.
  for (int i = 0; i < 2; ++i) {
    Graphics::RenderFrame(cameras);
    const FrameTrace& trace = RenderDevice::lastFrame();
    // The whole map is compared: an entry for the offscreen target would be a leftover from the
    // earlier frame.
    EXPECT_EQ(trace.contents(), (std::map<std::string, std::string>{{"<screen>", "clear(0,0,1,1)"}}));
    EXPECT_TRUE(trace.unsubmitted().empty());
    EXPECT_EQ(trace.Count(TraceKind::Target), 1);
    for (const TraceRecord& r : trace.records()) {
      EXPECT_EQ(r.operands.find("LongName"), std::string::npos) << r.operands;
      // Switching the keyword off is the one mention of the long name that belongs to this frame.
      if (r.kind == TraceKind::Keyword) EXPECT_EQ(r.operands, "off _A_KEYWORD_WITH_A_LONG_NAME global");
      else EXPECT_EQ(r.operands.find("LONG_NAME"), std::string::npos) << r.operands;
    }
  }
  EXPECT_EQ(queuedAtStart, (std::vector<std::size_t>{0, 0}));
  EXPECT_FALSE(RenderDevice::IsGlobalKeywordEnabled("_A_KEYWORD_WITH_A_LONG_NAME"));
  // Device globals, unlike traces, last from frame to frame: the tint set by the first hook is
  // still there, while the keyword is off because the second hook disabled it.
  EXPECT_EQ(RenderDevice::GlobalValue("_GlobalTintWithALongName"), "(1.000000, 2.000000, 3.000000, 4.000000)");
}

// Each bad command is refused on its own with an error line and the rest of the buffer still runs,
// so three mistakes give three lines.
TEST_F(RenderPipelineTest, CommandsNamingMissingTexturesAreRefused) {
  LogCapture log;
  CommandBuffer cmd("Bad");
  cmd.ReleaseTemporaryRT(ShaderPropertyIds::PropertyToID("_Nothing"));
  cmd.Blit(TargetId::Property("_Nothing"), TargetId::CameraTarget());
  auto* gone = New<RenderTexture>(RenderTextureDesc{8, 8});
  cmd.SetRenderTarget(TargetId::Texture(gone));
  // The texture existed when the command was recorded and is gone when it runs, so the check has
  // to happen at execution.
  Object::DestroyImmediate(gone);
  // No pipeline drives this test, so it opens and closes the device frame itself; lastFrame()
  // below reads the frame closed here.
  RenderDevice::BeginFrame(1);
  Graphics::ExecuteCommandBuffer(cmd);
  RenderDevice::EndFrame({});
  EXPECT_EQ(log.Texts(LogType::Error),
            (std::vector<std::string>{"[RenderDevice] Bad refused: RELEASE of _Nothing, which is not held",
                                      "[RenderDevice] Bad refused: BLIT between targets that do not exist",
                                      "[RenderDevice] Bad refused: TARGET names a texture that does not exist"}));
  EXPECT_EQ(RenderDevice::lastFrame().Count(TraceKind::Refused), 3);
}

TEST_F(RenderPipelineTest, CommandBufferPoolReusesBuffersAndCountsLiveOnes) {
  // The count is static, so the test compares against this reading and not against zero.
  const int live = CommandBufferPool::liveCount();
  CommandBuffer* a = CommandBufferPool::Get("A");
  a->ClearRenderTarget(true, false, Color{});
  EXPECT_EQ(CommandBufferPool::liveCount(), live + 1);
  CommandBufferPool::Release(a);
  // A second release and a null one change nothing. If the repeat counted, the live count would
  // fall below where it started.
  CommandBufferPool::Release(a);
  CommandBufferPool::Release(nullptr);
  EXPECT_EQ(CommandBufferPool::liveCount(), live);
  CommandBuffer* b = CommandBufferPool::Get("B");
  // The pool hands back the same object, renamed and emptied: the clear recorded under "A" is
  // gone.
  EXPECT_EQ(b, a);
  EXPECT_EQ(b->name(), "B");
  EXPECT_EQ(b->sizeInCommands(), 0u);
  CommandBufferPool::Release(b);
  // A target named by string equals one named by that string's id, so both forms can be mixed.
  EXPECT_EQ(TargetId::Property("_X"), TargetId::Property(ShaderPropertyIds::PropertyToID("_X")));
  EXPECT_FALSE(TargetId::CameraTarget() == TargetId::None());
}

}  // namespace
