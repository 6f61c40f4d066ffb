// The pipeline's frame as the trace and a participant journal show it, the
// render host's start-up and dispose, and the feature registry's rules.
#include <gtest/gtest.h>

#include "core/profilings.h"
#include "core/srp_executers.h"
#include "render/pipeline/cameras.h"
#include "render/pipeline/features.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/srp_engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/tests/test_engine.h"
#include "render/pipeline/tests/frame_test.h"

namespace {

using namespace Qel::Rendering::SRP;
using Runtime::Camera;
using Runtime::Graphics;
using Runtime::LogCapture;
using Runtime::LogType;
using Runtime::RenderDevice;
using Runtime::TraceKind;
using Runtime::TraceReader;

using Journal = std::vector<std::string>;

// Checks the pipeline from three sides: the order in which participants are called, the records a
// frame leaves in the trace, and the registry's contents. Participants, features and camera
// callbacks push their lines into one shared journal, so a single comparison shows how they
// interleave. Some tests run whole frames with the host started or stopped; others call Features
// or Executers directly with a context made by hand, where MonitorRenderEnd has to be sent
// explicitly to end the frame.
const char* StepName(ProcessStep step) {
  static const char* names[] = {"MonitorRenderBegin", "CameraRenderBegin", "CamerRender",
                                "CamerRenderEnd",     "MonitorRenderEnd",  "PipelineDispose"};
  // Indexed by the step's value, so the order must follow the enum. The expected journals repeat
  // these spellings exactly, CamerRender included.
  return names[static_cast<int>(step)];
}

// Takes part through the module engine's registry. The journal pointer has no initial value, so it
// must be set before the object can be called.
struct ModuleParticipant : SrpEngine::IExecute {
  Journal* journal;
  void Execute(ProcessStep step, SrpEngine::SrpEnginePipelineContext&) override {
    journal->push_back(std::string("module ") + StepName(step));
  }
};

// The counterpart in the pipeline's own registry, with a prefix of its own so that both can write
// to one journal and still be told apart.
struct PipelineParticipant : IExecute {
  Journal* journal;
  void Execute(ProcessStep step, PipelineContext&) override {
    journal->push_back(std::string("executer ") + StepName(step));
  }
};

// A feature that logs its calls and answers chosen flags.
class LogFeature : public IFeature {
 public:
  // Only the journal's address is kept, so the journal must outlive the feature.
  LogFeature(Journal* journal, std::string name, std::int32_t flags = 0)
      : journal_(journal), name_(std::move(name)), flags_(flags) {}
  // Called after the pass line is written, which lets a test change the registry in the middle of
  // a dispatch.
  std::function<void()> onPass;
  // Turning this off drops the step lines only; pass lines are still written.
  bool logSteps = true;
  void Execute(ProcessStep step, PipelineContext&) override {
    if (logSteps) journal_->push_back(name_ + " " + StepName(step));
  }
  // Writes the event as its number, as in "feature pass0 Main", with "-" in place of the name when
  // the context has no camera.
  void Execute(PassEvent pass, PipelineContext& context) override {
    journal_->push_back(name_ + " pass" + std::to_string(static_cast<int>(pass)) + " " +
                        (context.camera ? context.camera->gameObject()->name() : "-"));
    if (onPass) onPass();
  }
  std::int32_t GetAttributeFlag(PipelineContext&) override { return flags_; }
  std::string_view featureClassName() const override { return "LogFeature"; }

 private:
  Journal* journal_;
  std::string name_;
  std::int32_t flags_;
};

// A second C++ type with everything inherited, featureClassName included. The single-in-pass test
// needs it to show that features of different types do not displace each other, although both
// answer the name "LogFeature".
class OtherFeature : public LogFeature {
 public:
  using LogFeature::LogFeature;
};

// Counts how often it is asked, so a test can tell a remembered answer from a new question.
struct CountingTrigger : IFeatureTrigger {
  int asked = 0;
  bool answer = true;
  bool OnCheckTrigger(PipelineContext&) override {
    ++asked;
    return answer;
  }
};

class PipelineFrameTest : public RenderTest::FrameTest {
 protected:
  // The participants are members of this fixture, and the pipeline's registry keeps its entries
  // across a dispose, so they have to be taken out by hand before they are destroyed. This also
  // runs after tests that never registered them.
  void TearDown() override {
    SrpEngine::Executers::Instance().RemoveExectuter(&module);
    Executers::Instance().RemoveExectuter(&executer);
    RenderTest::FrameTest::TearDown();
  }
  // Sets the journal pointers first, since a registered participant may be called from then on.
  void Participants() {
    module.journal = &journal;
    executer.journal = &journal;
    SrpEngine::Executers::Instance().AddExecuter(&module, false);
    Executers::Instance().AddExecuter(&executer, false, "PipelineParticipant");
  }
  Journal journal;
  ModuleParticipant module;
  PipelineParticipant executer;
};

// Profiling is set to level 4 on both the asset and the global limit, so an unchanged sampler
// count shows that the stopped host takes no samples, not that a level held them back.
TEST_F(PipelineFrameTest, WhileTheHostIsStoppedAFrameIsOneClearAndNothingElse) {
  Participants();
  SrpEngine::Analyze::Profilings::maxProfillingLevel = 4;
  asset->analyzeSetting.profillingLevel = 4;
  const std::size_t samplers = SrpEngine::Analyze::Profilings::SamplerCount();
  Camera* main = MakeCamera("Main", "MainCamera");
  // The second round shows that the first frame leaves nothing behind that changes the next one.
  for (int i = 0; i < 2; ++i) {
    Frame({main});
    const auto& trace = RenderDevice::lastFrame();
    EXPECT_EQ(trace.Count(TraceKind::Clear), 1);
    EXPECT_EQ(trace.Count(TraceKind::Camera), 0);
    EXPECT_EQ(TraceReader(trace).Lines(TraceKind::Clear), std::vector<std::string>{"<screen> depth colour (0,0,0,1)"});
    EXPECT_EQ(TraceReader(trace).BackBuffer(), "clear(0,0,0,1)");
    // A negative buffer index means the record came from no command buffer, so it is tested before
    // the name is looked up.
    EXPECT_EQ(trace.records()[1].buffer >= 0 ? trace.Name(trace.records()[1].buffer) : "", "ClearColor");
  }
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(SrpEngine::Analyze::Profilings::SamplerCount(), samplers);
}

TEST_F(PipelineFrameTest, WithTheHostUpModuleParticipantsRunFirstAtEachStep) {
  Participants();
  LogFeature feature(&journal, "feature");
  Camera* main = MakeCamera("Main", "MainCamera");
  Features::Instance().AddFeature(&feature, main, PassEvent::BeforeEarlyDrawPass);
  SRPEngine::StartUpEngine();
  std::vector<std::string> notes;
  Graphics::beginCameraRendering.Add([&](Runtime::RenderContext&, Camera*) { journal.push_back("begin camera"); });
  Graphics::endCameraRendering.Add([&](Runtime::RenderContext&, Camera*) { journal.push_back("end camera"); });
  Frame({main});
  // At each step the module's participants come first, then the pipeline's, then the features. The
  // pass event falls within CamerRender, after the step calls, and the two camera callbacks
  // enclose the camera's own steps.
  EXPECT_EQ(journal, (Journal{"module MonitorRenderBegin", "executer MonitorRenderBegin", "feature MonitorRenderBegin",
                              "begin camera", "module CameraRenderBegin", "executer CameraRenderBegin",
                              "feature CameraRenderBegin", "module CamerRender", "executer CamerRender",
                              "feature CamerRender", "feature pass0 Main", "module CamerRenderEnd", "executer CamerRenderEnd",
                              "feature CamerRenderEnd", "end camera", "module MonitorRenderEnd",
                              "executer MonitorRenderEnd", "feature MonitorRenderEnd"}));
  const auto& trace = RenderDevice::lastFrame();
  EXPECT_EQ(trace.Count(TraceKind::Clear), 1);  // the camera's own, when its target is bound
  EXPECT_EQ(TraceReader(trace).Lines(TraceKind::Setup), std::vector<std::string>{"Main"});
  EXPECT_EQ(trace.Count(TraceKind::Submit), 1);
  EXPECT_TRUE(trace.unsubmitted().empty());
  // Every camera culls (at once); submit comes after the camera's set-up and
  // draws, inside the camera (the shader constants' globals are set at once, beside them, and
  // the light constants' globals and keywords come with the set-up).
  std::vector<std::string> kinds;
  for (const TraceReader::Pass& pass : TraceReader(trace).Passes())
    if (pass.kind != "GLOBAL" && pass.kind != "KEYWORD") kinds.push_back(pass.kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"CAMERA", "CULL", "SETUP", "TARGET", "CLEAR", "DRAW", "DRAW", "SKY", "DRAW",
                                             "SUBMIT", "CAMERA-END"}));
}

TEST_F(PipelineFrameTest, AFrameWithoutCamerasRunsTheMonitorStepsOnly) {
  Participants();
  SRPEngine::StartUpEngine();
  Frame({});
  EXPECT_EQ(journal, (Journal{"module MonitorRenderBegin", "executer MonitorRenderBegin", "module MonitorRenderEnd",
                              "executer MonitorRenderEnd"}));
  auto* pipeline = static_cast<QelRenderPipeline*>(Graphics::currentPipeline());
  // There is one entry per camera of the frame, so none here.
  EXPECT_TRUE(pipeline->forwardRender()->context().attributeFlags.empty());
  std::vector<std::string> names;
  for (const PipelineExecuteItem& item : pipeline->forwardRender()->executeList()) names.push_back(item.name);
  // The list's order is the calling order within a step: Executers stands before Features, which
  // is why participants are heard before features.
  EXPECT_EQ(names, (std::vector<std::string>{"Executers", "Features", "ShaderConstants", "RenderTarget", "ForwardLight",
                                             "EarlyDrawPass", "DepthMap", "DrawPass", "PostProcessing"}));
}

// Unlike the module engine's, the pipeline's registry keeps what was
// registered across a dispose and takes the sample name it is given.
TEST_F(PipelineFrameTest, ThePipelinesRegistryKeepsItsRegistrationsAcrossADispose) {
  executer.journal = &journal;
  Executers& registry = Executers::Instance();
  {
    LogCapture log;
    registry.AddExecuter(&executer, true, "Given");
    // A duplicate is recognised by the object alone. The new name and edit-mode value do not make
    // it a new registration, and the checks further down find the first call's values kept.
    registry.AddExecuter(&executer, false, "Again");
    EXPECT_EQ(log.Count(LogType::Error, "[Executers] AddExecuter，不允许重复添加Executer"), 1);
  }
  registry.Dispose();
  EXPECT_FALSE(registry.isInitialized());
  registry.Initialize();
  EXPECT_TRUE(registry.isInitialized());
  ASSERT_EQ(registry.items().size(), 1u);
  EXPECT_EQ(registry.items()[0].name, "Given");
  EXPECT_TRUE(registry.items()[0].isExecuteInEditMode);
  PipelineContext context;
  // Called directly, with no pipeline or camera, to show that the kept entry still works after the
  // registry is initialised again.
  registry.Execute(ProcessStep::CamerRender, context);
  EXPECT_EQ(journal, Journal{"executer CamerRender"});
  registry.RemoveExectuter(&executer);
  EXPECT_TRUE(registry.items().empty());
}

TEST_F(PipelineFrameTest, AttributeFlagsPerCameraAndTheDepthMaskAddsIntermediate) {
  SRPEngine::StartUpEngine();
  LogFeature depth(&journal, "depth", AttributeFlag::DepthMap);
  LogFeature motion(&journal, "motion", AttributeFlag::MotionVectors);
  depth.logSteps = motion.logSteps = false;
  Camera* main = MakeCamera("Main", "MainCamera");
  Camera* ui = MakeCamera("UI", "UICamera");
  Camera* other = MakeCamera("Other", "Untagged");
  Features::Instance().AddFeature(&depth, CameraTagFlag::MainCamera, PassEvent::AfterRenderingOpaques);
  Features::Instance().AddFeature(&motion, CameraTagFlag::UICamera, PassEvent::AfterRenderingOpaques);
  Frame({main, ui, other});
  auto& context = static_cast<QelRenderPipeline*>(Graphics::currentPipeline())->forwardRender()->context();
  // One entry per camera in frame order: DepthMap for Main brings Intermediate with it,
  // MotionVectors for UI stays alone, and Other matches no registration and has 0.
  EXPECT_EQ(context.attributeFlags,
            (std::vector<std::int32_t>{AttributeFlag::DepthMap | AttributeFlag::Intermediate, AttributeFlag::MotionVectors, 0}));
  // The index counts from 0 and stays at the last camera after the frame, so three cameras leave
  // 2.
  EXPECT_EQ(context.cameraRenderIndex, 2);
  EXPECT_EQ(RenderDevice::lastFrame().Count(TraceKind::Camera), 3);
}

// Asks the current camera's frustum planes at every camera step.
struct PlaneAsker : IExecute {
  std::vector<std::array<Runtime::Vector4, 6>> seen;
  void Execute(ProcessStep step, PipelineContext& context) override {
    // Three steps per camera, so two cameras give six entries. The monitor steps lie outside any
    // camera and are left out.
    if (step == ProcessStep::CameraRenderBegin || step == ProcessStep::CamerRender ||
        step == ProcessStep::CamerRenderEnd)
      seen.push_back(Cameras::GetFrustumPlanes(context));
  }
};

TEST_F(PipelineFrameTest, FrustumPlanesAreComputedOncePerCameraOfTheFrame) {
  PlaneAsker asker;
  Executers::Instance().AddExecuter(&asker, false, "PlaneAsker");
  SRPEngine::StartUpEngine();
  Camera* main = MakeCamera("Main", "MainCamera");
  Camera* ui = MakeCamera("UI", "UICamera");
  // Makes this camera's planes differ from Main's; with equal planes the comparisons below could
  // not tell whose were returned.
  ui->SetOrthographic(true);
  CameraUtility::ResetComputations();
  Frame({main, ui});
  // The asker is a local and the registry would keep its address beyond the test.
  Executers::Instance().RemoveExectuter(&asker);
  // Six requests but two computations, one for each camera. Checked before the direct
  // CameraUtility calls below, which could add to the count.
  EXPECT_EQ(CameraUtility::computations().planes, 2);
  ASSERT_EQ(asker.seen.size(), 6u);
  std::array<Runtime::Vector4, 6> mainPlanes, uiPlanes;
  CameraUtility::GetFrustumPlanes(main, mainPlanes);
  CameraUtility::GetFrustumPlanes(ui, uiPlanes);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(asker.seen[static_cast<std::size_t>(i)], mainPlanes);
  for (int i = 3; i < 6; ++i) EXPECT_EQ(asker.seen[static_cast<std::size_t>(i)], uiPlanes);
}

TEST_F(PipelineFrameTest, TheHostDisposedAfterInitialisationLeavesClearOnlyFrames) {
  Participants();
  Camera* main = MakeCamera("Main", "MainCamera");
  // The component is added while no asset is installed, and Awake is called by hand once there is
  // one.
  Graphics::SetRenderPipelineAsset(nullptr);
  auto* component = Runtime::GameObject::Create("SRPEngine")->AddComponent<SRPEngine>();
  (void)component;
  Graphics::SetRenderPipelineAsset(asset);
  Runtime::GameObject::Find("SRPEngine")->GetComponent<SRPEngine>()->Awake();
  SRPEngine::StartUpEngine();
  SRPEngine::StartUpEngine();
  // Starting a running host again does nothing, so two calls count as one start-up.
  EXPECT_EQ(SRPEngine::startUps(), 1);
  Frame({main});
  ASSERT_TRUE(static_cast<QelRenderPipeline*>(Graphics::currentPipeline())->isInitialized());
  // Drops the lines of the frame just run, so that only the dispose is seen below.
  journal.clear();
  SRPEngine::DisposeEngine();
  // Disposed, cleared at once, the default asset back with a fresh pipeline made at the next frame.
  EXPECT_EQ(Graphics::currentPipeline(), nullptr);
  EXPECT_EQ(Graphics::renderPipelineAsset(), asset);
  // Read from currentFrame, as this clear is recorded by the dispose itself and no frame has been
  // rendered since.
  EXPECT_EQ(RenderDevice::currentFrame().Count(TraceKind::Clear), 1);
  EXPECT_EQ(journal, (Journal{"module PipelineDispose", "executer PipelineDispose"}));
  journal.clear();
  Frame({main});
  Frame({main});
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(RenderDevice::lastFrame().Count(TraceKind::Clear), 1);
  EXPECT_EQ(RenderDevice::lastFrame().Count(TraceKind::Camera), 0);
}

TEST_F(PipelineFrameTest, DisposeWithAPipelineNeverInitialisedStillClearsAndRestoresTheDefault) {
  Runtime::GameObject::Create("SRPEngine")->AddComponent<SRPEngine>();
  EXPECT_EQ(SRPEngine::defaultRenderPipleineAsset(), asset);
  // A different asset is installed after the host noted its default, so the checks below can see
  // that the default really comes back.
  auto* tier = Runtime::New<QelRenderPipelineAsset>();
  Graphics::SetRenderPipelineAsset(tier);
  // The host was never started, so this frame makes a pipeline without initialising it.
  Frame({});
  SRPEngine::DisposeEngine();
  EXPECT_EQ(Graphics::renderPipelineAsset(), asset);
  // The quality level's own asset is put back too, not just the one Graphics reports.
  EXPECT_EQ(Runtime::QualitySettings::GetRenderPipelineAssetAt(0), asset);
  EXPECT_EQ(RenderDevice::currentFrame().Count(TraceKind::Clear), 1);
}

TEST_F(PipelineFrameTest, ProfilerSamplesAreGatedByTheAssetsLevel) {
  SRPEngine::StartUpEngine();
  Camera* main = MakeCamera("Main", "MainCamera");
  using SrpEngine::Analyze::Profilings;
  const std::size_t before = Profilings::SamplerCount();
  Frame({main});
  EXPECT_EQ(Profilings::SamplerCount(), before);  // level 0: none at all
  asset->analyzeSetting.profillingLevel = 1;
  Frame({main});  // the level is read at this frame's start
  Frame({main});
  // A sampler counts as idle once its sample has ended. CameraRender is sampled from level 1,
  // Features only from level 2, hence 1 and 0 here.
  EXPECT_EQ(Profilings::IdleSamplerCount("CameraRender"), 1u);
  EXPECT_EQ(Profilings::IdleSamplerCount("Features"), 0u);
  asset->analyzeSetting.profillingLevel = 2;
  Frame({main});
  Frame({main});
  EXPECT_EQ(Profilings::IdleSamplerCount("Features"), 1u);
  EXPECT_EQ(Profilings::OpenSampleCount(), 0u);
  LogCapture log;
  Profilings::Begin("CameraRender", SrpEngine::Analyze::ProfilingLevel::Level1, false);
  // Ends a name that was not begun, while CameraRender is open, to provoke the error. The sample
  // that is really open is ended last.
  Profilings::End("NoSuchSample", SrpEngine::Analyze::ProfilingLevel::Level1, false);
  EXPECT_TRUE(log.Has(LogType::Error, "[ProfilingSamplers] 提供的名字不匹配"));
  Profilings::End("CameraRender", SrpEngine::Analyze::ProfilingLevel::Level1, false);
}

TEST_F(PipelineFrameTest, SharedMaterialsArePerShaderAndDestroyedAtDispose) {
  SRPEngine::StartUpEngine();
  Frame({});
  auto& context = static_cast<QelRenderPipeline*>(Graphics::currentPipeline())->forwardRender()->context();
  auto* shader = Runtime::New<Runtime::Shader>("Hidden/Blit");
  Runtime::Material* material = context.TryGetSharedMaterial(shader);
  // The second request for the same shader returns the same object instead of making another.
  EXPECT_EQ(context.TryGetSharedMaterial(shader), material);
  // The reference turns false once its object is destroyed, which makes the destruction visible
  // after the pipeline is gone.
  Runtime::Ref<Runtime::Material> held(material);
  Graphics::SetRenderPipelineAsset(nullptr);
  EXPECT_FALSE(held);
}

// A configured feature registered by the asset's start-up.
class ConfiguredFeature : public BaseScriptableRender {
  RUNTIME_OBJECT(ConfiguredFeature, BaseScriptableRender)
 public:
  ConfiguredFeature() = default;
  ConfiguredFeature(const ConfiguredFeature&) = default;
  int startups = 0;
  // Settled at once, as a feature that read its settings would be.
  void Startup() override {
    ++startups;
    // A feature that is still dirty is started again by a later frame, so without this the
    // start-up count would keep rising.
    isDirty = false;
    Features::Instance().AddFeature(this, CameraTagFlag::MainCamera, PassEvent::AfterRenderingOpaques);
  }
  void Execute(ProcessStep, PipelineContext&) override {}
  void Execute(PassEvent, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override { return 0; }
  std::string_view featureClassName() const override { return "ConfiguredFeature"; }
};

TEST_F(PipelineFrameTest, AReplacedAssetTakesItsConfiguredFeaturesOutOfTheRegistry) {
  SRPEngine::StartUpEngine();
  auto* feature = Runtime::New<ConfiguredFeature>();
  // The null entry stands for an empty slot in the list and must be passed over.
  asset->renderFeatures = {nullptr, feature};
  Frame({});
  Frame({});
  // Two frames but one start-up, as the feature is no longer dirty at the second.
  EXPECT_EQ(feature->startups, 1);
  EXPECT_EQ(Features::Instance().linkList().size(), 1u);
  feature->MarkDirty();
  Frame({});
  EXPECT_EQ(feature->startups, 2);
  // Starting up again adds the feature once more, yet a single registration remains.
  EXPECT_EQ(Features::Instance().linkList().size(), 1u);
  auto* tier = Runtime::New<QelRenderPipelineAsset>();
  Runtime::QualitySettings::SetRenderPipeline(0, tier);
  // Checked before any frame runs: the registrations go when the asset is replaced, not at the
  // next frame.
  EXPECT_TRUE(Features::Instance().linkList().empty());
  Frame({});
  EXPECT_TRUE(Features::Instance().linkList().empty());
  Runtime::QualitySettings::SetRenderPipeline(0, nullptr);  // back: started again
  Frame({});
  EXPECT_EQ(feature->startups, 3);
  EXPECT_EQ(asset->defaultMaterial(), nullptr);
  EXPECT_EQ(asset->defaultShader(), nullptr);
  // One name for each bit of the 32-bit layer mask.
  EXPECT_EQ(asset->renderingLayerMaskNames().size(), 32u);
}

TEST_F(PipelineFrameTest, RegistrationsMadeWhileTheHostIsStoppedTakePartOnceItRuns) {
  Camera* main = MakeCamera("Main", "MainCamera");
  LogFeature before(&journal, "before");
  LogFeature scene(&journal, "scene");
  before.logSteps = false;
  Runtime::GameObject::Create("SRPEngine")->AddComponent<SRPEngine>();  // keeps the project's asset as its default
  SRPEngine::StartUpEngine();
  Frame({main});
  Features::Instance().AddFeature(&before, main, PassEvent::BeforeEarlyDrawPass);
  SRPEngine::DisposeEngine();  // the restart: everything registered so far is forgotten
  Features::Instance().AddFeature(&scene, main, PassEvent::BeforeEarlyDrawPass);  // the next scene's component
  Frame({main});  // the scene loads before the host starts: only the clear
  EXPECT_TRUE(journal.empty());
  SRPEngine::StartUpEngine();
  ASSERT_EQ(Features::Instance().linkList().size(), 1u);
  EXPECT_EQ(Features::Instance().linkList()[0].feature, &scene);
  journal.clear();
  Frame({main});  // the first frame with the host up runs the scene's feature at every step
  EXPECT_EQ(journal, (Journal{"scene MonitorRenderBegin", "scene CameraRenderBegin", "scene CamerRender",
                              "scene pass0 Main", "scene CamerRenderEnd", "scene MonitorRenderEnd"}));
}

// The registry's matching rules, one registration per case, asked for one camera.
TEST_F(PipelineFrameTest, RegistryMatchesCamerasByObjectMainMarkEditModeAndTagBit) {
  Camera* main = MakeCamera("Main", "MainCamera");
  Camera* ui = MakeCamera("UI", "UICamera");
  Camera* cg = MakeCamera("CG", "CGCamera");
  Camera* loading = MakeCamera("Load", "Loading");
  struct Case {
    const char* what;
    Camera* registeredCamera;  // null: a tag registration
    std::int32_t mask;
    bool mainExists;           // whether the frame has set a main camera at registration
    Camera* asked;
    bool runs;
  } cases[] = {
      {"own camera", ui, 0, true, ui, true},
      {"another camera", ui, 0, true, main, false},
      {"main-camera mark", main, 0, true, main, true},
      {"UICamera bit", nullptr, CameraTagFlag::UICamera, true, ui, true},
      {"UICamera bit, main camera", nullptr, CameraTagFlag::UICamera, true, main, false},
      {"UICamera bit made before any main camera", nullptr, CameraTagFlag::UICamera, false, main, false},
      {"unnamed bit 32 (Loading)", nullptr, 32, true, loading, true},
      {"unnamed bit 64 (CGCamera)", nullptr, 64, true, cg, true},
      {"bit 64, loading camera", nullptr, 64, true, loading, false},
      {"Untagged bit", nullptr, CameraTagFlag::Untagged, true, MakeCamera("Plain", "Untagged"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case's feature no longer exists, so the registry is emptied before anything
    // else touches it.
    Features::Instance().Dispose();
    Features::Instance().Initialize();
    if (c.mainExists) {
      Camera* frame[] = {main};
      Cameras::SetCameras(frame);
    } else {
      // The main camera is found by its tag, so removing the tag makes the registration take place
      // with no main camera at all.
      main->gameObject()->SetTag("Untagged");
      Cameras::Reset();
    }
    LogFeature feature(&journal, "f");
    if (c.registeredCamera) Features::Instance().AddFeature(&feature, c.registeredCamera, PassEvent::AfterRenderingOpaques);
    else Features::Instance().AddFeature(&feature, c.mask, PassEvent::AfterRenderingOpaques);
    // Restored for every case, so the question is always put with a main camera present, whatever
    // the state was at registration.
    main->gameObject()->SetTag("MainCamera");
    Camera* frame[] = {main};
    Cameras::SetCameras(frame);
    PipelineContext context;
    context.SetCamera(c.asked, Cameras::GetCameraTag(c.asked));
    journal.clear();
    Features::Instance().Execute(PassEvent::AfterRenderingOpaques, context);
    // Nothing is registered for this event, so a feature that ignored its pass event would leave
    // two lines instead of one.
    Features::Instance().Execute(PassEvent::AfterRenderingTransparents, context);
    EXPECT_EQ(journal.size(), c.runs ? 1u : 0u);
  }
}

TEST_F(PipelineFrameTest, RegistryRefusalsAndDeferredChanges) {
  Camera* main = MakeCamera("Main", "MainCamera");
  Features& features = Features::Instance();
  LogFeature a(&journal, "a"), b(&journal, "b");
  a.logSteps = b.logSteps = false;
  {
    LogCapture log;
    // The cast selects the camera overload. Six calls follow from here: four are refused with one
    // error each and two succeed, which gives the two registrations counted below.
    features.AddFeature(&a, static_cast<Camera*>(nullptr), PassEvent::BeforeEarlyDrawPass);
    features.AddFeature(&a, static_cast<Camera*>(nullptr), PassEvent::BeforeEarlyDrawPass, "Outline");
    features.AddFeature(nullptr, main, PassEvent::BeforeEarlyDrawPass);
    features.AddFeature(&a, main, PassEvent::BeforeEarlyDrawPass);
    features.AddFeature(&a, main, PassEvent::BeforeEarlyDrawPass);
    features.AddFeature(&a, main, PassEvent::AfterRenderingOpaques);  // another pass: allowed
    EXPECT_EQ(log.Texts(LogType::Error),
              (std::vector<std::string>{"[Features] camera 不存在，考虑改用带CameraTagFlag 参数的AddFeature接口",
                                        "[Features] camera 不存在，考虑改用带CameraTagFlag 参数的AddFeature接口 featureName:Outline",
                                        "[Features] AddFeature，feauter is null",
                                        "[Features] AddFeature，不允许重复添加Feature到同个pass中"}));
  }
  EXPECT_EQ(features.linkList().size(), 2u);

  PipelineContext context;
  context.SetCamera(main, CameraTag::MainCamera);
  // During a dispatch: a removed and re-added feature keeps its registration;
  // a new one waits for the frame's end.
  a.onPass = [&] {
    features.RemoveFeature(&a);
    features.AddFeature(&a, main, PassEvent::BeforeEarlyDrawPass);
    features.AddFeature(&b, main, PassEvent::BeforeEarlyDrawPass);
    a.onPass = nullptr;
  };
  journal.clear();
  features.Execute(PassEvent::BeforeEarlyDrawPass, context);
  // Only the first feature is heard, although the second was registered for this very event during
  // the call.
  EXPECT_EQ(journal, Journal{"a pass0 Main"});
  EXPECT_EQ(features.GetAttributeFlag(context), 0);
  // The end of the frame is where the waiting changes are applied, so the list is inspected only
  // after it.
  features.Execute(ProcessStep::MonitorRenderEnd, context);
  // Still two entries, but not the same two: the first feature lost its AfterRenderingOpaques
  // entry and kept the other, and the second feature was added behind it.
  ASSERT_EQ(features.linkList().size(), 2u);
  EXPECT_EQ(features.linkList()[0].feature, &a);
  EXPECT_EQ(features.linkList()[0].passEvent, PassEvent::BeforeEarlyDrawPass);
  EXPECT_EQ(features.linkList()[1].feature, &b);  // a's other pass went with the removal
  journal.clear();
  features.Execute(PassEvent::BeforeEarlyDrawPass, context);
  EXPECT_EQ(journal, (Journal{"a pass0 Main", "b pass0 Main"}));
}

TEST_F(PipelineFrameTest, ChangesOutsideADispatchTakeEffectAtTheNextOne) {
  Camera* main = MakeCamera("Main", "MainCamera");
  Features& features = Features::Instance();
  LogFeature a(&journal, "a"), b(&journal, "b");
  a.logSteps = b.logSteps = false;
  PipelineContext context;
  context.SetCamera(main, CameraTag::MainCamera);
  // Clears the journal, dispatches one event and returns a copy, so each comparison sees that
  // dispatch alone.
  auto pass = [&] {
    journal.clear();
    features.Execute(PassEvent::AfterRenderingOpaques, context);
    return journal;
  };
  features.AddFeature(&a, CameraTagFlag::MainCamera, PassEvent::AfterRenderingOpaques);
  EXPECT_EQ(pass(), Journal{"a pass1 Main"});
  features.AddFeature(&b, main, PassEvent::AfterRenderingOpaques);
  // This registration is for another event, so the dispatch that follows must not show the feature
  // twice.
  features.AddFeature(&a, CameraTagFlag::MainCamera, PassEvent::BeforeRenderingTransparents);
  EXPECT_EQ(pass(), (Journal{"a pass1 Main", "b pass1 Main"}));
  features.RemoveFeature(&a);
  EXPECT_EQ(pass(), Journal{"b pass1 Main"});
  journal.clear();
  // Removing a feature takes out its registrations for all events, so this one has nothing left to
  // run either.
  features.Execute(PassEvent::BeforeRenderingTransparents, context);
  EXPECT_TRUE(journal.empty());
  features.Dispose();
  features.Initialize();
  EXPECT_TRUE(pass().empty());
}

// With SingleInPassEvent, one feature of a type runs per camera and event, the first registered.
// So second gives way to first at pass 3 but runs at pass 2, where it is alone, and other runs at
// pass 3 as it has a different type.
TEST_F(PipelineFrameTest, SingleInPassEventTriggersOncePerFrameAndQualitySwitches) {
  Camera* main = MakeCamera("Main", "MainCamera");
  Camera* ui = MakeCamera("UI", "UICamera");
  Features& features = Features::Instance();
  LogFeature first(&journal, "first", AttributeFlag::SingleInPassEvent);
  LogFeature second(&journal, "second", AttributeFlag::SingleInPassEvent);
  OtherFeature other(&journal, "other", AttributeFlag::SingleInPassEvent);
  LogFeature gated(&journal, "gated");
  LogFeature named(&journal, "named");
  LogFeature unknown(&journal, "unknown");
  const std::int32_t both = CameraTagFlag::MainCamera | CameraTagFlag::UICamera;
  features.AddFeature(&first, both, PassEvent::AfterRenderingTransparents);
  features.AddFeature(&second, both, PassEvent::AfterRenderingTransparents);
  features.AddFeature(&second, both, PassEvent::BeforeRenderingTransparents);
  features.AddFeature(&other, both, PassEvent::AfterRenderingTransparents);
  CountingTrigger trigger;
  features.AddFeature(&gated, both, PassEvent::AfterRenderingTransparents, false, &trigger);
  auto* settings = Runtime::New<FeaturesSettings>();
  auto on = std::make_shared<BaseFeatureSetting>();
  on->enable = true;
  // A registration that carries a name runs only if the settings hold that name and it is enabled.
  settings->AddFeatureSetting("Outline", on);
  features.AddFeature(&named, both, PassEvent::AfterRenderingTransparents, "Outline");
  features.AddFeature(&unknown, both, PassEvent::AfterRenderingTransparents, "Nothing");

  PipelineContext context;
  context.featuresSetting = settings;
  LogCapture log;
  journal.clear();
  // Two cameras of one frame: no MonitorRenderEnd is sent between them, so a trigger's answer is
  // kept from the first to the second.
  for (Camera* camera : {main, ui}) {
    context.SetCamera(camera, Cameras::GetCameraTag(camera));
    features.Execute(PassEvent::BeforeRenderingTransparents, context);
    features.Execute(PassEvent::AfterRenderingTransparents, context);
  }
  EXPECT_EQ(journal, (Journal{"second pass2 Main", "first pass3 Main", "other pass3 Main", "gated pass3 Main",
                              "named pass3 Main", "second pass2 UI", "first pass3 UI", "other pass3 UI",
                              "gated pass3 UI", "named pass3 UI"}));
  EXPECT_EQ(trigger.asked, 1);  // asked once for the frame, whatever camera asks
  // A name without a setting keeps its feature from running and is reported at each attempt, here
  // once per camera.
  EXPECT_EQ(log.Count(LogType::Error, "[FeaturesSettings] 没有注册 Nothing!"), 2);
  // Adding the setting writes the name into it.
  EXPECT_EQ(on->featureName, "Outline");
  on->enable = false;
  trigger.answer = false;
  features.Execute(ProcessStep::MonitorRenderEnd, context);  // trigger answers reset
  // These features write step lines as well, so the journal is emptied after MonitorRenderEnd has
  // been sent.
  journal.clear();
  features.Execute(PassEvent::AfterRenderingTransparents, context);
  // The count rises from 1 to 2 because the end of the frame discarded the earlier answer.
  EXPECT_EQ(trigger.asked, 2);
  // The gated feature is stopped by its trigger and the named one by its disabled setting. The
  // context still holds the last camera of the loop, hence UI.
  EXPECT_EQ(journal, (Journal{"first pass3 UI", "other pass3 UI"}));
}

}  // namespace
