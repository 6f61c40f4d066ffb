// Render targets as the frame trace shows them: which targets each camera
// binds with which load and store actions, which copies run, and when the
// intermediate picture reaches the back buffer.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <set>
#include <unordered_set>

#include "render/pipeline/cameras.h"
#include "render/pipeline/features.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/pipeline_resources.h"
#include "render/pipeline/render_target.h"
#include "render/pipeline/srp_engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/profiler_recorder.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/render/system_info.h"
#include "runtime/tests/test_engine.h"

namespace {

using namespace Qel::Rendering::SRP;
using Runtime::Camera;
using Runtime::CameraClearFlags;
using Runtime::Graphics;
using Runtime::LogCapture;
using Runtime::LogType;
using Runtime::RenderDevice;
using Runtime::RenderStats;
using Runtime::TraceKind;
using Runtime::TraceReader;

// Anything other than Load is written dc, so the expected lines distinguish just loaded from not
// loaded. StoreName does the same for Store.
const char* LoadName(Runtime::RenderBufferLoadAction a) {
  return a == Runtime::RenderBufferLoadAction::Load ? "load" : "dc";
}
const char* StoreName(Runtime::RenderBufferStoreAction a) {
  return a == Runtime::RenderBufferStoreAction::Store ? "store" : "dc";
}

// "SetRenderTarget(NoLoad_Store, NoLoad_Store): <screen> dc/store, <screen> dc/store"
std::string Describe(const TraceReader::Binding& b) {
  // The buffer name comes first because it carries the action pair, as in the example above. The
  // depth part is left out when the binding has no depth target.
  std::string text = fmt::format("{}: {} {}/{}", b.buffer, b.color, LoadName(b.colorLoad), StoreName(b.colorStore));
  if (!b.depth.empty()) text += fmt::format(", {} {}/{}", b.depth, LoadName(b.depthLoad), StoreName(b.depthStore));
  return text;
}

// One line per binding of the named camera, in the reader's order, so comparing whole lists
// catches a surplus binding as well as a wrong one.
std::vector<std::string> BindingsOf(const TraceReader& reader, const std::string& camera) {
  std::vector<std::string> lines;
  for (const auto& b : reader.Bindings(camera)) lines.push_back(Describe(b));
  return lines;
}

// "Second: FinalBlit" for every blit, in order; outside cameras "-: FinalBlit".
std::vector<std::string> BlitsOf(const Runtime::FrameTrace& trace) {
  // A negative camera index marks a record made outside the cameras; it gets a dash instead of a
  // name lookup. A final blit delivered at the frame end shows up this way.
  std::vector<std::string> blits;
  for (const auto& r : trace.records())
    if (r.kind == TraceKind::Blit)
      blits.push_back((r.camera >= 0 ? trace.Name(r.camera) : std::string("-")) + ": " + trace.Name(r.buffer));
  return blits;
}

// Rides on the draw passes, which push the camera's target or the
// intermediate and pop it: asks for the intermediate for the cameras named,
// gives every camera one sky (the draw pass draws it for sky-clear
// cameras), and at the camera's last pass event takes the final blit over
// and runs the test's hook.
class CameraDriver : public IFeature, public IBlit {
 public:
  // Matched against the name of the camera's game object, so two cameras of one test that should
  // differ here need different names.
  std::set<std::string> needsIntermediate;
  // Runs at the camera's last pass event, with the camera's name.
  std::function<void(PipelineContext&, const std::string&)> afterDraw;
  // Tests switch this off when they decide themselves when, or whether, the final blit has a
  // provider.
  bool offerFinalBlit = true;
  Runtime::Ref<Runtime::Material> finalBlitMaterial;
  // One entry per final blit carried out by this driver, telling whether the intermediate was
  // still lent at that moment.
  std::vector<std::string> journal;

  void Execute(ProcessStep step, PipelineContext& context) override {
    // Every push of the camera was popped again.
    if (step == ProcessStep::CamerRenderEnd) {
      // The draw pass pops the target it pushed, and a hook that pops early must either push again
      // or accept that the later pop is refused. Either way the stack has to be empty when a
      // camera ends.
      EXPECT_EQ(RenderTarget::Instance()->stackDepth(), 0u);
    }
    (void)context;
  }
  void Execute(PassEvent, PipelineContext& context) override {
    RenderTarget& rt = *RenderTarget::Instance();
    Camera* camera = context.camera.Get();
    // Sky-clear cameras get their sky from the draw pass, so drawing here too would give them two.
    // With one +sky per camera the back-buffer text shows whose pictures arrived:
    // clear(0.1,0,0,1)+sky+sky is one clear and two cameras.
    if (camera->clearFlags() != CameraClearFlags::Skybox) context.context->DrawSkybox(camera);
    // Offered before the hook runs, so that a hook can still withdraw or replace the provider.
    if (offerFinalBlit) rt.SetFinalBlit(this);
    if (afterDraw) afterDraw(context, camera->gameObject()->name());
  }
  std::int32_t GetAttributeFlag(PipelineContext& context) override {
    return needsIntermediate.contains(context.camera->gameObject()->name()) ? AttributeFlag::Intermediate : 0;
  }
  std::string_view featureClassName() const override { return "CameraDriver"; }

  // Called back when the picture is due on the screen. The journal entry is made before the copy,
  // so it shows whether the source was still lent when the copy was about to read it.
  void BlitToBackBuffer(PipelineContext& context, const Runtime::TargetId& colorRT) override {
    RenderTarget& rt = *RenderTarget::Instance();
    journal.push_back(fmt::format("final blit, intermediate held: {}",
                                  Runtime::RenderTexture::IsLentTemporary(rt.GetIntermediateColorRT())));
    auto* cmd = Runtime::CommandBufferPool::Get("FinalBlit");
    // Pass 0 of the FinalBlit material appears in the trace as FinalBlit#0(...), which sets this
    // blit apart from the stretched copies, shown as Blit#-1.
    cmd->Blit(colorRT, Runtime::TargetId::CameraTarget(), finalBlitMaterial.Get(), 0);
    context.context->ExecuteCommandBuffer(*cmd);
    Runtime::CommandBufferPool::Release(cmd);
  }
};

class RenderTargetTest : public RuntimeTest::EngineTest {
 protected:
  void SetUp() override {
    SRPEngine::ResetForTests();
    Graphics::Reset();
    RenderDevice::Reset();
    RenderDevice::SetLevel(Runtime::TraceLevel::Summary);
    Features::Instance().Dispose();
    Features::Instance().Initialize();
    Cameras::Reset();
    Runtime::SystemInfo::SetCapabilities({});
    asset = Runtime::New<QelRenderPipelineAsset>();
    asset->optimizeSetting.useRenderBuffAction = true;
    Graphics::SetRenderPipelineAsset(asset);
    auto* resources = Runtime::New<PipelineResources>();
    // These two shaders serve the stretched copies between intermediates that differ in size or
    // depth bits. Their names are what the trace prints: Blit for colour, CopyDepth for depth.
    resources->builtinShaders.blit = Runtime::New<Runtime::Shader>("Blit");
    resources->builtinShaders.copyDepth = Runtime::New<Runtime::Shader>("CopyDepth");
    asset->builtinResources = resources;
    auto* material = Runtime::New<Runtime::Material>();
    material->SetName("FinalBlit");
    driver.finalBlitMaterial = material;
    // Registered by address, so TearDown removes the driver before the fixture that owns it goes
    // away.
    Features::Instance().AddFeature(&driver, kEveryCamera, PassEvent::AfterRenderingTransparents);
    SRPEngine::StartUpEngine();
  }
  // 0x7f sets the seven lowest bits, 64 + 32 + 16 + 8 + 4 + 2 + 1 = 127, so the driver takes part
  // whichever of the tags used here a camera has.
  static constexpr std::int32_t kEveryCamera = 0x7f;
  void TearDown() override {
    Features::Instance().RemoveFeature(&driver);
    SRPEngine::ResetForTests();
    Graphics::Reset();
    RenderDevice::Reset();
    Cameras::Reset();
    Runtime::SystemInfo::SetCapabilities({});
    RuntimeTest::EngineTest::TearDown();
  }
  Camera* MakeCamera(const std::string& name, const char* tag, CameraClearFlags clear) {
    auto* go = Runtime::GameObject::Create(name);
    go->SetTag(tag);
    auto* camera = go->AddComponent<Camera>();
    camera->SetClearFlags(clear);
    // The red value numbers the cameras. The list is read before the new camera joins it, so the
    // first gets 0.1 * (0 + 1) = 0.1 and the second 0.2, and a clear in the trace can be matched
    // to its camera. Emptying the list starts again at 0.1.
    camera->SetBackgroundColor({0.1f * static_cast<float>(cameras.size() + 1), 0.0f, 0.0f, 1.0f});
    cameras.push_back(camera);
    return camera;
  }
  const Runtime::FrameTrace& Frame() {
    Graphics::RenderFrame(cameras);
    return RenderDevice::lastFrame();
  }
  // Looked up on each call instead of stored, because the instance is the one held by the current
  // pipeline's forward renderer and not by the fixture.
  RenderTarget& Target() { return *RenderTarget::Instance(); }

  QelRenderPipelineAsset* asset = nullptr;
  CameraDriver driver;
  std::vector<Camera*> cameras;
};

TEST_F(RenderTargetTest, RenderTargetIsTheFourthParticipantAfterTheRegistries) {
  // This frame has no cameras. It runs first so that there is a current pipeline whose list can be
  // read.
  Frame();
  auto* pipeline = static_cast<QelRenderPipeline*>(Graphics::currentPipeline());
  std::vector<std::string> names;
  for (const auto& item : pipeline->forwardRender()->executeList()) names.push_back(item.name);
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(names[3], "RenderTarget");
  EXPECT_EQ(RenderTarget::Instance(), &pipeline->forwardRender()->renderTarget());
}

// The frame cases: cameras with their clear modes and which need the
// intermediate, the device and optimisation switch, and what the trace
// must show.
struct CameraSpec {
  std::string name;
  const char* tag;
  CameraClearFlags clear;
  bool needsIntermediate;
};

// Rows are filled by position, and the members from mainCameraScale on that have defaults may be
// left out at the end. mainCameraDepthBit stands last because one row alone sets it; a new member
// put in between would shift the values of the rows.
struct FrameCase {
  std::string what;
  std::vector<CameraSpec> cameras;
  float mainCameraScale = 1.0f;
  bool optimize = true;
  bool deviceUsesLoadStore = true;
  // One inner list per camera, in the order of cameras. The test indexes both with the same
  // number, so the outer sizes must agree.
  std::vector<std::vector<std::string>> bindings;  // per camera
  std::vector<std::string> blits;
  // The history of the screen as text: a plus adds a draw, and a name with brackets is a blit of
  // what stands inside them.
  std::string backBuffer;
  DepthBit mainCameraDepthBit = DepthBit::DepthStencil32;
};

constexpr CameraClearFlags Sky = CameraClearFlags::Skybox;
constexpr CameraClearFlags Nothing = CameraClearFlags::Nothing;
constexpr CameraClearFlags DepthOnly = CameraClearFlags::Depth;

// What a camera that clears everything binds when it is first into the intermediate: neither
// buffer is loaded, since the clear overwrites both, and both are stored for the cameras and the
// blit that follow.
const std::string kIntermediate1 =
    "SetRenderTarget(NoLoad_Store, NoLoad_Store): IntermediateColor1 dc/store, IntermediateDepth dc/store";
const std::string kScreenCleared = "SetRenderTarget(NoLoad_Store, NoLoad_Store): <screen> dc/store, <screen> dc/store";

const std::vector<FrameCase>& FrameCases() {
  // What a camera clears decides what is copied. In the third row Second clears depth, so the
  // colour copy remains and the depth copy goes. In the fourth it clears both, neither copy runs,
  // and the text starts at Second's own 0.2 because nothing of Main's picture survives.
  static const std::vector<FrameCase> cases = {
      {"two same-size cameras share one colour slot and one depth; one final blit at the last pop",
       {{"First", "Untagged", Sky, true}, {"Second", "Untagged", Nothing, true}},
       1.0f,
       true,
       true,
       {{kIntermediate1},
        {"SetRenderTarget(Load_Store, Load_Store): IntermediateColor1 load/store, IntermediateDepth load/store"}},
       {"Second: FinalBlit"},
       "FinalBlit#0(clear(0.1,0,0,1)+sky+sky)"},
      {"a camera of another size that clears nothing copies colour and depth into new intermediates",
       {{"Main", "MainCamera", Sky, true}, {"Second", "Untagged", Nothing, true}},
       0.5f,
       true,
       true,
       {{kIntermediate1},
        {"SetRenderTarget(Load_Store, Load_Store): IntermediateColor2 load/store, IntermediateDepth load/store"}},
       {"Second: BlitInDiffIntermediateColorRT", "Second: BlitInDiffIntermediateDepthRT", "Second: FinalBlit"},
       "FinalBlit#0(Blit#-1(clear(0.1,0,0,1)+sky)+sky)"},
      {"a camera of another size that clears depth copies only the colour",
       {{"Main", "MainCamera", Sky, true}, {"Second", "Untagged", DepthOnly, true}},
       0.5f,
       true,
       true,
       {{kIntermediate1},
        {"SetRenderTarget(Load_Store, NoLoad_Store): IntermediateColor2 load/store, IntermediateDepth dc/store"}},
       {"Second: BlitInDiffIntermediateColorRT", "Second: FinalBlit"},
       "FinalBlit#0(Blit#-1(clear(0.1,0,0,1)+sky)+sky)"},
      {"a camera of another size that clears everything copies nothing",
       {{"Main", "MainCamera", Sky, true}, {"Second", "Untagged", Sky, true}},
       0.5f,
       true,
       true,
       {{kIntermediate1},
        {"SetRenderTarget(NoLoad_Store, NoLoad_Store): IntermediateColor2 dc/store, IntermediateDepth dc/store"}},
       {"Second: FinalBlit"},
       "FinalBlit#0(clear(0.2,0,0,1)+sky)"},
      {"the same size with other depth bits makes a new depth texture, copied when the camera keeps depth",
       {{"Main", "MainCamera", Sky, true}, {"UI", "UICamera", Nothing, true}},
       1.0f,
       true,
       true,
       {{kIntermediate1},
        {"SetRenderTarget(Load_Store, Load_Store): IntermediateColor1 load/store, IntermediateDepth load/store"}},
       {"UI: BlitInDiffIntermediateDepthRT", "UI: FinalBlit"},
       "FinalBlit#0(clear(0.1,0,0,1)+sky+sky)",
       DepthBit::Depth16},
      {"a depth-only camera that comes first clears colour too; a later one only depth",
       {{"First", "Untagged", DepthOnly, false}, {"Second", "Untagged", DepthOnly, false}},
       1.0f,
       true,
       true,
       {{kScreenCleared},
        {"SetRenderTarget(Load_Store, NoLoad_Store): <screen> load/store, <screen> dc/store"}},
       {},
       "clear(0.1,0,0,1)+sky+sky"},
      {"only the first of three cameras needs the intermediate: its picture is blitted at the second's push",
       {{"First", "Untagged", Sky, true}, {"Second", "Untagged", Nothing, false}, {"Third", "Untagged", Nothing, false}},
       1.0f,
       true,
       true,
       {{kIntermediate1},
        {"SetRenderTarget(Load_Store, Load_Store): <screen> load/store, <screen> load/store"},
        {"SetRenderTarget(Load_Store, Load_Store): <screen> load/store, <screen> load/store"}},
       {"Second: FinalBlit"},
       "FinalBlit#0(clear(0.1,0,0,1)+sky)+sky+sky"},
      {"only the second of three cameras needs the intermediate: the first two share it, blitted at the third's push",
       {{"First", "Untagged", Sky, false}, {"Second", "Untagged", Nothing, true}, {"Third", "Untagged", Nothing, false}},
       1.0f,
       true,
       true,
       {{kIntermediate1},
        {"SetRenderTarget(Load_Store, Load_Store): IntermediateColor1 load/store, IntermediateDepth load/store"},
        {"SetRenderTarget(Load_Store, Load_Store): <screen> load/store, <screen> load/store"}},
       {"Third: FinalBlit"},
       "FinalBlit#0(clear(0.1,0,0,1)+sky+sky)+sky"},
      {"with the optimisation off every buffer loads and stores and every binding is \"SetRenderTarget\"",
       {{"First", "Untagged", Sky, true}, {"Second", "Untagged", Sky, false}},
       1.0f,
       false,
       true,
       {{"SetRenderTarget: IntermediateColor1 load/store, IntermediateDepth load/store"},
        {"SetRenderTarget: <screen> load/store, <screen> load/store"}},
       {"Second: FinalBlit"},
       "clear(0.2,0,0,1)+sky"},
      {"a device without load and store actions gets load/store and \"SetRenderTarget\" with the optimisation on",
       {{"First", "Untagged", Sky, false}},
       1.0f,
       true,
       false,
       {{"SetRenderTarget: <screen> load/store, <screen> load/store"}},
       {},
       "clear(0.1,0,0,1)+sky"},
      {"a colour clear with Load_Store binds don't-care/store on a load-store device",
       {{"First", "Untagged", Sky, false}},
       1.0f,
       true,
       true,
       {{kScreenCleared}},
       {},
       "clear(0.1,0,0,1)+sky"},
      {"the last camera's pop with only the camera target does no blit",
       {{"First", "Untagged", Sky, true}, {"Last", "Untagged", Nothing, false}},
       1.0f,
       true,
       true,
       {{kIntermediate1}, {"SetRenderTarget(Load_Store, Load_Store): <screen> load/store, <screen> load/store"}},
       {"Last: FinalBlit"},
       "FinalBlit#0(clear(0.1,0,0,1)+sky)+sky"},
  };
  return cases;
}

TEST_F(RenderTargetTest, FrameCasesAsTheTraceShowsThem) {
  for (const FrameCase& c : FrameCases()) {
    SCOPED_TRACE(c.what);
    // The camera list, the names and the global settings carry over between rows, so a row sets
    // them all anew, including a scale of 1.0 after one that used 0.5. Emptying the list also
    // restarts the background colours.
    cameras.clear();
    driver.needsIntermediate.clear();
    for (const CameraSpec& spec : c.cameras) {
      MakeCamera(spec.name, spec.tag, spec.clear);
      // Naming a camera here does not confine the intermediate to it. In the row where Second
      // alone needs it, First draws into it as well, so that its picture already lies beneath
      // Second's; Third then draws on the screen after the blit.
      if (spec.needsIntermediate) driver.needsIntermediate.insert(spec.name);
    }
    Cameras::SetMainCameraScale(c.mainCameraScale);
    asset->optimizeSetting.useRenderBuffAction = c.optimize;
    asset->quality.mainCameraDepthBit = c.mainCameraDepthBit;
    Runtime::GpuCapabilities caps;
    caps.usesLoadStoreActions = c.deviceUsesLoadStore;
    Runtime::SystemInfo::SetCapabilities(caps);

    const auto& trace = Frame();
    const TraceReader reader(trace);
    for (std::size_t i = 0; i < c.cameras.size(); ++i)
      EXPECT_EQ(BindingsOf(reader, c.cameras[i].name), c.bindings[i]) << c.cameras[i].name;
    EXPECT_EQ(BlitsOf(trace), c.blits);
    EXPECT_EQ(reader.BackBuffer(), c.backBuffer);
    // The stretched copies draw with the pipeline's shared blit and depth-copy materials.
    for (const auto& r : trace.records()) {
      if (r.kind != TraceKind::Blit) continue;
      const std::string& buffer = trace.Name(r.buffer);
      // The colour slots are numbered, so that copy reads 1 to 2. Both depth textures carry the
      // same name, so source and destination print alike although the copy goes into a new
      // texture.
      if (buffer == "BlitInDiffIntermediateColorRT") {
        EXPECT_EQ(r.operands, "IntermediateColor1 -> IntermediateColor2 Blit#-1");
      } else if (buffer == "BlitInDiffIntermediateDepthRT") {
        EXPECT_EQ(r.operands, "IntermediateDepth -> IntermediateDepth CopyDepth#-1");
      }
    }
    EXPECT_TRUE(trace.unsubmitted().empty());
    // Nothing outlives the frame.
    EXPECT_EQ(Target().intermediateRTIndex(), -1);
    EXPECT_EQ(Target().stackDepth(), 0u);
    // Temporaries lent during the row must all be returned by the end of the frame, or the next
    // row would start with some still out.
    EXPECT_EQ(RenderStats::lentTemporaries(), 0);
    // The objects are destroyed after the checks have used them. The list keeps their pointers
    // until the next row empties it, which happens before anything is rendered again.
    for (Camera* camera : cameras) Runtime::Object::DestroyImmediate(camera->gameObject());
  }
}

TEST_F(RenderTargetTest, TheFinalBlitComesBeforeTheNextCameraBindsItsOwnTarget) {
  MakeCamera("First", "Untagged", Sky);
  MakeCamera("Second", "Untagged", Sky);
  driver.needsIntermediate = {"First"};
  const auto passes = TraceReader(Frame()).Passes();
  std::vector<std::string> second;
  for (const auto& p : passes)
    if (p.camera == "Second" && (p.kind == "BLIT" || p.kind == "TARGET")) second.push_back(p.buffer + " " + p.kind);
  // Second starts on the screen with a clear of its own. The blit of First's picture has to come
  // before that binding; carried out later, it would cover what Second drew.
  EXPECT_EQ(second, (std::vector<std::string>{"FinalBlit BLIT", "SetRenderTarget(NoLoad_Store, NoLoad_Store) TARGET"}));
}

TEST_F(RenderTargetTest, AFinalBlitStillPendingAtTheFrameEndIsCarriedOutBeforeTheIntermediatesGo) {
  MakeCamera("Main", "MainCamera", Sky);
  driver.needsIntermediate = {"Main"};
  // The provider comes only after the camera's pop, so nothing delivers it
  // during the camera (the draw pass's own pop then finds the stack empty).
  driver.offerFinalBlit = false;
  // The driver's offer is off and the draw pass's provider is withdrawn before the pop, so the pop
  // finds nobody to blit. Setting the provider afterwards leaves a blit due with no later camera
  // to trigger it, and the end of the frame has to deliver it.
  driver.afterDraw = [&](PipelineContext& context, const std::string&) {
    Target().SetFinalBlit(nullptr);  // not the draw pass either
    Target().Pop(context, false);
    Target().SetFinalBlit(&driver);
  };
  LogCapture log;
  const auto& trace = Frame();
  // The one error comes from the draw pass popping what the hook has popped already. It is
  // expected here and leaves the picture as it was.
  EXPECT_EQ(log.Count(LogType::Error, "[RenderTarget] Pop refused: the target stack is empty"), 1);
  EXPECT_EQ(BlitsOf(trace), std::vector<std::string>{"-: FinalBlit"});
  EXPECT_EQ(TraceReader(trace).BackBuffer(), "FinalBlit#0(clear(0.1,0,0,1)+sky)");
  EXPECT_TRUE(trace.unsubmitted().empty());
  // The blit has to run while the intermediate is still lent, as its source would otherwise be
  // back in the pool. Afterwards nothing is lent and the provider is cleared, so it does not carry
  // over into another frame.
  EXPECT_EQ(driver.journal, std::vector<std::string>{"final blit, intermediate held: true"});
  EXPECT_EQ(RenderStats::lentTemporaries(), 0);
  EXPECT_EQ(Target().finalBlit(), nullptr);
}

TEST_F(RenderTargetTest, APendingFinalBlitWithNothingUndeliveredDoesNotCoverTheLastCamera) {
  MakeCamera("First", "Untagged", Sky);
  MakeCamera("Last", "Untagged", Nothing);
  driver.needsIntermediate = {"First"};
  const auto& trace = Frame();
  // The last camera offers itself again, but its picture is on the screen already.
  EXPECT_EQ(BlitsOf(trace), std::vector<std::string>{"Last: FinalBlit"});
  // The bracket closes after First's sky, and Last's sky stands outside it. A second blit at the
  // frame end would cover Last with First's picture.
  EXPECT_EQ(TraceReader(trace).BackBuffer(), "FinalBlit#0(clear(0.1,0,0,1)+sky)+sky");
}

TEST_F(RenderTargetTest, StackMisuseIsRefusedWithAnErrorAndChangesNothing) {
  struct Misuse {
    const char* what;
    std::function<void(PipelineContext&)> call;
    const char* error;
  };
  // The table holds the calls, not their results. The lambdas reach Target() when they are invoked
  // inside the frame, at a moment when the hook has emptied the stack.
  const std::vector<Misuse> misuses = {
      {"pop", [&](PipelineContext& c) { Target().Pop(c, false); }, "[RenderTarget] Pop refused: the target stack is empty"},
      {"revert", [&](PipelineContext& c) { Target().RevertRenderTarget(c); },
       "[RenderTarget] RevertRenderTarget refused: the target stack is empty"},
      {"revert with actions",
       [&](PipelineContext& c) {
         Target().RevertRenderTarget(c, RenderBufferAction::ColorOnlyStore(), RenderBufferAction::DepthOnlyStore());
       },
       "[RenderTarget] RevertRenderTarget refused: the target stack is empty"},
      {"next intermediate",
       [&](PipelineContext& c) {
         // This call has a result to check as well: a refusal returns null, which a caller has to
         // test before drawing into it.
         EXPECT_EQ(Target().NextIntermediateColorRT(c, RenderBufferAction::ColorOnlyStore()), nullptr);
       },
       "[RenderTarget] NextIntermediateColorRT refused: the frame has no intermediate target"},
  };
  MakeCamera("Main", "MainCamera", Sky);
  for (const Misuse& m : misuses) {
    SCOPED_TRACE(m.what);
    driver.afterDraw = nullptr;
    driver.offerFinalBlit = false;
    // Declared outside the hook and filled right after the pop, so the count compared is that of
    // the state just before the misuse.
    int lentBefore = -1;
    // The camera's own target popped: the stack is empty for the misuse;
    // pushed again afterwards for the draw pass's pop.
    driver.afterDraw = [&](PipelineContext& context, const std::string&) {
      Target().Pop(context, false);
      lentBefore = RenderStats::lentTemporaries();
      LogCapture log;
      m.call(context);
      EXPECT_EQ(log.Count(LogType::Error, m.error), 1);
      EXPECT_EQ(Target().stackDepth(), 0u);
      EXPECT_EQ(Target().intermediateRTIndex(), -1);
      EXPECT_EQ(Target().GetIntermediateColorRT(), nullptr);
      EXPECT_EQ(Target().GetIntermediateDepthRT(), nullptr);
      EXPECT_EQ(RenderStats::lentTemporaries(), lentBefore);
      // The draw pass still has its own pop to do. Without this push that pop would be refused and
      // add an error of its own.
      Target().PushCamera(context, context.camera.Get());
    };
    LogCapture log;
    const auto& trace = Frame();
    // The capture inside the hook surrounds the misuse alone, while this one covers the whole
    // frame. A count of 1 here means that the same error was the only one and that the push and
    // the later pop went through.
    EXPECT_EQ(log.Texts(LogType::Error).size(), 1u);
    // Only the camera's own binding, and the one made again after the misuse.
    EXPECT_EQ(TraceReader(trace).Lines(TraceKind::Target).size(), 2u);
  }
}

TEST_F(RenderTargetTest, FullScreenPassesPingPongBetweenTheTwoSlots) {
  MakeCamera("Main", "MainCamera", Sky);
  driver.needsIntermediate = {"Main"};
  std::vector<std::string> seen;
  driver.afterDraw = [&](PipelineContext& context, const std::string&) {
    RenderTarget& rt = Target();
    for (int pass = 0; pass < 3; ++pass) {
      // The source has to be fetched before the next target is asked for, since that call moves on
      // to the other slot. Starting in slot 1, the three passes write slot 2, then 1, then 2.
      Runtime::RenderTexture* source = rt.GetIntermediateColorRT();
      Runtime::RenderTexture* dest = rt.NextIntermediateColorRT(context, RenderBufferAction::ColorOnlyStore());
      ASSERT_NE(dest, nullptr);
      EXPECT_NE(dest, source);
      // The pass's state takes the place of the one that bound the source.
      EXPECT_EQ(rt.stackDepth(), 1u);
      auto* cmd = Runtime::CommandBufferPool::Get("Effect");
      // A blit without a material is written copy(...), so the back-buffer text below nests three
      // of them, the innermost being the first pass.
      cmd->Blit(Runtime::TargetId::Texture(source), Runtime::TargetId::Texture(dest));
      context.context->ExecuteCommandBuffer(*cmd);
      Runtime::CommandBufferPool::Release(cmd);
      // Binds the destination again with load and store, so that later draws add to the pass's
      // result. The second of each pair of bindings below comes from here.
      rt.RevertRenderTarget(context);
      seen.push_back(dest->name());
    }
  };
  const auto& trace = Frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"IntermediateColor2", "IntermediateColor1", "IntermediateColor2"}));
  const TraceReader reader(trace);
  const auto bindings = BindingsOf(reader, "Main");
  // One binding for the camera and two per pass, the new target and the revert: 1 + 3 * 2 = 7.
  ASSERT_EQ(bindings.size(), 7u);
  EXPECT_EQ(bindings[1],
            "SetRenderTarget(NoLoad_Store, NoLoad_Store): IntermediateColor2 dc/store, IntermediateDepth dc/store");
  EXPECT_EQ(bindings[2],
            "SetRenderTarget(Load_Store, Load_Store): IntermediateColor2 load/store, IntermediateDepth load/store");
  // Same size: the slots are switched without copies, and the last one is what reaches the screen.
  EXPECT_EQ(BlitsOf(trace), (std::vector<std::string>{"Main: Effect", "Main: Effect", "Main: Effect", "Main: FinalBlit"}));
  EXPECT_EQ(reader.BackBuffer(), "FinalBlit#0(copy(copy(copy(clear(0.1,0,0,1)+sky))))");
}

TEST_F(RenderTargetTest, PushedTargetsOfTheCallersOwnAndTheirActiveTargets) {
  MakeCamera("Main", "MainCamera", Sky);
  const auto grab = Runtime::TargetId::Property("_GrabTexture");
  std::vector<bool> activeIsGrab;
  driver.afterDraw = [&](PipelineContext& context, const std::string&) {
    RenderTarget& rt = Target();
    auto* cmd = Runtime::CommandBufferPool::Get("Grab");
    Runtime::RenderTextureDesc desc;
    desc.width = 64;
    desc.height = 64;
    // The texture has to be created, and the buffer that creates it executed, before the pushes
    // below bind it by its property.
    cmd->GetTemporaryRT(Runtime::ShaderPropertyIds::PropertyToID("_GrabTexture"), desc);
    context.context->ExecuteCommandBuffer(*cmd);
    Runtime::CommandBufferPool::Release(cmd);
    // Colour alone leaves the active targets as the camera's.
    rt.PushColorRt(context, grab, RenderBufferAction::ColorOnlyStoreClearColor());
    // Pushing colour alone records false here. The next push goes through the colour-and-depth
    // form and records true, even though the depth it names is None.
    activeIsGrab.push_back(rt.GetActiveColorRT() == grab);
    rt.Pop(context, false);
    // With None for depth the colour target is bound as depth too and follows the colour action:
    // the trace shows dc/store for both and a name with one action, although DepthMemoryless was
    // passed.
    rt.PushColorAndDepthRt(context, grab, Runtime::TargetId::None(), RenderBufferAction::ColorOnlyStore(),
                           RenderBufferAction::DepthMemoryless());
    activeIsGrab.push_back(rt.GetActiveColorRT() == grab);
    rt.Pop(context, false);
    // With two actions given and no depth target, the binding keeps them apart: colour load/dc and
    // depth dc/dc, both on the same texture.
    rt.PushColorRt(context, grab, RenderBufferAction::ColorOnlyLoad(), RenderBufferAction::DepthNoLoadNoStore());
    rt.Pop(context, false);
  };
  const auto& trace = Frame();
  EXPECT_EQ(activeIsGrab, (std::vector<bool>{false, true}));
  // The camera's binding, then three pushes, each followed by the pop that binds the screen again:
  // 1 + 3 * 2 = 7. The pops load and store, which keeps what the camera has drawn so far.
  EXPECT_EQ(BindingsOf(TraceReader(trace), "Main"),
            (std::vector<std::string>{
                kScreenCleared,
                "SetRenderTarget(NoLoad_Store): _GrabTexture dc/store, _GrabTexture dc/store",
                "SetRenderTarget(Load_Store, Load_Store): <screen> load/store, <screen> load/store",
                "SetRenderTarget(NoLoad_Store): _GrabTexture dc/store, _GrabTexture dc/store",
                "SetRenderTarget(Load_Store, Load_Store): <screen> load/store, <screen> load/store",
                "SetRenderTarget(Load_NoStore, NoLoad_NoStore): _GrabTexture load/dc, _GrabTexture dc/dc",
                "SetRenderTarget(Load_Store, Load_Store): <screen> load/store, <screen> load/store",
            }));
}

TEST_F(RenderTargetTest, WrapperTargetRecordsOnTheCallersBufferWithoutRunningIt) {
  // A buffer of the test's own that is never executed. WrapperTarget records into it, so the
  // commands can be read back one by one.
  Runtime::CommandBuffer cmd("Caller");
  const auto target = Runtime::TargetId::Property("_Target");
  const auto depth = Runtime::TargetId::Property("_Depth");
  // No frame runs here to set the switch, so it is set by hand. The recorded commands already
  // contain its effect, which is why it can be turned off again before the checks.
  RenderBufferAction::isEnableOptimize = true;
  EXPECT_EQ(RenderTarget::WrapperTarget(cmd, target, RenderBufferAction::ColorOnlyStoreClearAll()), target);
  EXPECT_EQ(RenderTarget::WrapperTarget(cmd, target, RenderBufferAction::ColorOnlyLoad(), depth,
                                        RenderBufferAction::DepthMemoryless()),
            target);
  RenderBufferAction::isEnableOptimize = false;
  // The first call records a binding and a clear, the second just a binding because its actions
  // clear nothing: 2 + 1 = 3.
  ASSERT_EQ(cmd.commands().size(), 3u);
  using K = Runtime::RenderCommand::Kind;
  const auto& bind = cmd.commands()[0];
  EXPECT_EQ(bind.kind, K::SetRenderTarget);
  EXPECT_EQ(bind.color, target);
  EXPECT_EQ(bind.depth, target);  // the colour target's own depth
  EXPECT_EQ(bind.colorLoad, Runtime::RenderBufferLoadAction::DontCare);
  EXPECT_EQ(cmd.commands()[1].kind, K::ClearRenderTarget);
  EXPECT_TRUE(cmd.commands()[1].clearColor && cmd.commands()[1].clearDepth);
  const auto& both = cmd.commands()[2];
  EXPECT_EQ(both.depth, depth);
  // Loaded but not stored for colour, and neither for depth, as the two presets passed to the
  // second call ask.
  EXPECT_EQ(both.colorLoad, Runtime::RenderBufferLoadAction::Load);
  EXPECT_EQ(both.colorStore, Runtime::RenderBufferStoreAction::DontCare);
  EXPECT_EQ(both.depthLoad, Runtime::RenderBufferLoadAction::DontCare);
  EXPECT_EQ(both.depthStore, Runtime::RenderBufferStoreAction::DontCare);
}

TEST_F(RenderTargetTest, AfterWarmUpTheFrameHoldsTwoColourAndOneDepthTemporaryAndReusesThem) {
  MakeCamera("Main", "MainCamera", Sky);
  MakeCamera("UI", "UICamera", DepthOnly);
  driver.needsIntermediate = {"Main", "UI"};
  std::vector<int> lent;
  std::vector<const Runtime::RenderTexture*> slots;
  driver.afterDraw = [&](PipelineContext& context, const std::string& camera) {
    // The hook runs for both cameras. Returning for Main leaves one entry per frame, taken when
    // the last camera has its targets.
    if (camera != "UI") return;
    // A full-screen pass makes the second slot.
    Target().NextIntermediateColorRT(context, RenderBufferAction::ColorOnlyStore());
    Target().RevertRenderTarget(context);
    lent.push_back(RenderStats::lentTemporaries());
    slots = {Target().intermediateColorRT(0), Target().intermediateColorRT(1), Target().GetIntermediateDepthRT()};
  };
  Frame();
  // Read after a first frame has filled the pool; the later frames must not raise the number.
  const int pooledAfterWarmUp = RenderStats::pooledTemporaries();
  // A copy, since the hook overwrites slots in the frames that follow.
  const auto warm = slots;
  for (int i = 0; i < 5; ++i) Frame();
  // Six frames, the warm-up and five more, with 3 lent in each: two colour slots and one depth.
  // The round brackets matter, as braces would make a list of the two values 6 and 3.
  EXPECT_EQ(lent, std::vector<int>(6, 3));
  EXPECT_EQ(RenderStats::pooledTemporaries(), pooledAfterWarmUp);
  EXPECT_EQ(pooledAfterWarmUp, 3);
  // The same three textures, whichever slot each lands in.
  auto sorted = [](std::vector<const Runtime::RenderTexture*> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(slots), sorted(warm));
}

// The presets: buffer, action type, clear flag and clear colour.
TEST(RenderBufferActionTest, TheEighteenPresets) {
  using A = RenderBufferActionType;
  using T = RenderBufferType;
  // Presets that clear nothing still carry a colour, opaque black; those that clear use
  // transparent black.
  const Runtime::Color opaque{0, 0, 0, 1}, clear{0, 0, 0, 0};
  struct Preset {
    const char* name;
    RenderBufferAction action;
    T type;
    A actionType;
    ClearFlag flag;
    Runtime::Color color;
  };
  // A preset that clears its colour never loads it: ColorOnlyLoad is Load_NoStore but
  // ColorOnlyLoadClearAll is NoLoad_NoStore, and ColorResolve and ColorResolveClearAll differ in
  // the same way.
  const Preset presets[] = {
      {"ColorLoadStore", RenderBufferAction::ColorLoadStore(), T::Color, A::Load_Store, ClearFlag::None, opaque},
      {"ColorResolve", RenderBufferAction::ColorResolve(), T::Color, A::Load_Store, ClearFlag::None, opaque},
      {"ColorResolveClearAll", RenderBufferAction::ColorResolveClearAll(), T::Color, A::NoLoad_Store, ClearFlag::All,
       clear},
      {"ColorOnlyLoad", RenderBufferAction::ColorOnlyLoad(), T::Color, A::Load_NoStore, ClearFlag::None, opaque},
      {"ColorOnlyLoadClearAll", RenderBufferAction::ColorOnlyLoadClearAll(), T::Color, A::NoLoad_NoStore,
       ClearFlag::All, clear},
      {"ColorOnlyStore", RenderBufferAction::ColorOnlyStore(), T::Color, A::NoLoad_Store, ClearFlag::None, opaque},
      {"ColorOnlyStoreClearAll", RenderBufferAction::ColorOnlyStoreClearAll(), T::Color, A::NoLoad_Store,
       ClearFlag::All, clear},
      {"ColorOnlyStoreClearColor", RenderBufferAction::ColorOnlyStoreClearColor(), T::Color, A::NoLoad_Store,
       ClearFlag::Color, clear},
      {"ColorNoLoadNoStore", RenderBufferAction::ColorNoLoadNoStore(), T::Color, A::NoLoad_NoStore, ClearFlag::None,
       opaque},
      {"ColorMemoryless", RenderBufferAction::ColorMemoryless(), T::Color, A::NoLoad_NoStore, ClearFlag::None, opaque},
      {"ColorMemorylessClearAll", RenderBufferAction::ColorMemorylessClearAll(), T::Color, A::NoLoad_NoStore,
       ClearFlag::All, clear},
      {"ColorMemorylessClearColor", RenderBufferAction::ColorMemorylessClearColor(), T::Color, A::NoLoad_NoStore,
       ClearFlag::Color, clear},
      {"DepthLoadStore", RenderBufferAction::DepthLoadStore(), T::Depth, A::Load_Store, ClearFlag::None, opaque},
      {"DepthResolve", RenderBufferAction::DepthResolve(), T::Depth, A::Load_Store, ClearFlag::None, opaque},
      {"DepthOnlyLoad", RenderBufferAction::DepthOnlyLoad(), T::Depth, A::Load_NoStore, ClearFlag::None, opaque},
      {"DepthOnlyStore", RenderBufferAction::DepthOnlyStore(), T::Depth, A::NoLoad_Store, ClearFlag::None, opaque},
      {"DepthNoLoadNoStore", RenderBufferAction::DepthNoLoadNoStore(), T::Depth, A::NoLoad_NoStore, ClearFlag::None,
       opaque},
      {"DepthMemoryless", RenderBufferAction::DepthMemoryless(), T::Depth, A::NoLoad_NoStore, ClearFlag::None, opaque},
  };
  // Stops the build when a row is added or lost without the count being changed.
  static_assert(std::size(presets) == 18);
  for (const Preset& p : presets) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.action.bufferType, p.type);
    EXPECT_EQ(p.action.actionType, p.actionType);
    EXPECT_EQ(p.action.GetClearFlag(), p.flag);
    EXPECT_EQ(p.action.GetClearColor(), p.color);
  }
  // Each read is a fresh copy.
  RenderBufferAction changed = RenderBufferAction::ColorLoadStore();
  // Adding a colour clear to a colour action drops the load, so Load_Store becomes NoLoad_Store.
  // This happens to the copy; the preset, read again afterwards, still loads.
  changed.AddClear(ClearFlag::Color, {1, 1, 1, 1});
  EXPECT_EQ(RenderBufferAction::ColorLoadStore().actionType, A::Load_Store);
  EXPECT_EQ(changed.actionType, A::NoLoad_Store);
}

TEST(RenderBufferActionTest, OnlyAClearOfItsOwnBufferStopsTheLoad) {
  using A = RenderBufferActionType;
  using T = RenderBufferType;
  struct Case {
    T type;
    A action;
    ClearFlag flag;
    A optimised;
  };
  // A colour action loses its load to a Color or All clear and keeps it under a Depth clear; a
  // depth action loses it to Depth and keeps it under Color. The last row has no load to drop. The
  // store half is untouched throughout.
  const Case cases[] = {
      {T::Color, A::Load_Store, ClearFlag::Color, A::NoLoad_Store},
      {T::Color, A::Load_NoStore, ClearFlag::All, A::NoLoad_NoStore},
      {T::Color, A::Load_Store, ClearFlag::Depth, A::Load_Store},
      {T::Depth, A::Load_Store, ClearFlag::Depth, A::NoLoad_Store},
      {T::Depth, A::Load_NoStore, ClearFlag::Color, A::Load_NoStore},
      {T::Depth, A::NoLoad_Store, ClearFlag::All, A::NoLoad_Store},
  };
  for (const Case& c : cases) {
    // Packs type, action and flag into one number to mark the failing row.
    SCOPED_TRACE(static_cast<int>(c.type) * 100 + static_cast<int>(c.action) * 10 + static_cast<int>(c.flag));
    // The four-argument constructor applies the rule at once and does not wait for the static
    // switch, which the previous row has turned off.
    EXPECT_EQ(RenderBufferAction(c.type, c.action, c.flag, {}).actionType, c.optimised);
    // The two-argument form keeps the type; setting the flag later and
    // asking the load action optimises the value itself.
    RenderBufferAction later(c.type, c.action);
    // Writing the field bypasses the rule, so actionType is still the one given until the load
    // action is asked for.
    later.clearFlag = c.flag;
    EXPECT_EQ(later.actionType, c.action);
    RenderBufferAction::isEnableOptimize = true;
    // Called for its effect on the value and not for its result: with the switch on, it rewrites
    // actionType.
    later.GetLoadAction();
    RenderBufferAction::isEnableOptimize = false;
    EXPECT_EQ(later.actionType, c.optimised);
  }
}

TEST(RenderBufferActionTest, CommandNamesAreFormedOnceAndUnknownTypesAreNamedNone) {
  RenderBufferAction::isEnableOptimize = true;
  const auto color = RenderBufferAction::ColorOnlyStore();
  const auto depth = RenderBufferAction::DepthMemoryless();
  const std::string& first = RenderBufferAction::GetCmdName(color, depth);
  EXPECT_EQ(first, "SetRenderTarget(NoLoad_Store, NoLoad_NoStore)");
  // Comparing addresses, not text, shows that a name is formed once and kept, so asking again for
  // the same pair builds no new string.
  EXPECT_EQ(&RenderBufferAction::GetCmdName(color, depth), &first);
  EXPECT_EQ(&RenderBufferAction::GetCmdName(color), &RenderBufferAction::GetCmdName(color));
  EXPECT_EQ(RenderBufferAction::GetCmdName(color), "SetRenderTarget(NoLoad_Store)");
  RenderBufferAction odd = color;
  // 7 is used as a value without a name of its own. That half is written None, while the depth
  // half is still named normally.
  odd.actionType = static_cast<RenderBufferActionType>(7);
  EXPECT_EQ(RenderBufferAction::GetCmdName(odd, depth), "SetRenderTarget(None, NoLoad_NoStore)");
  RenderBufferAction::isEnableOptimize = false;
  // With the switch off the name leaves the actions out, which is the short form that frames
  // without the optimisation show too.
  EXPECT_EQ(RenderBufferAction::GetCmdName(color, depth), "SetRenderTarget");
}

TEST(RenderTargetHandleTest, CameraTargetAndPropertyHandles) {
  EXPECT_EQ(RenderTargetHandle::CameraTarget().Identifier(), Runtime::TargetId::CameraTarget());
  RenderTargetHandle a, b;
  a.Init("_TransparentTexture");
  b.Init("_TransparentTexture");
  // Two handles initialised separately from one name are equal, so b adds nothing to the set
  // below, provided that the hash agrees with ==. Three insertions thus leave two elements.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.Identifier(), Runtime::TargetId::Property("_TransparentTexture"));
  EXPECT_FALSE(a == RenderTargetHandle::CameraTarget());
  std::unordered_set<RenderTargetHandle> set{a, b, RenderTargetHandle::CameraTarget()};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
