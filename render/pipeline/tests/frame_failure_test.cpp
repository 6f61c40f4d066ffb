// A feature or participant that throws while the first of two cameras
// renders: the failure is logged once per frame under its name, the other
// camera still draws, the frame closes, and the next frame runs the same.
#include <stdexcept>

#include "core/profilings.h"
#include "render/pipeline/tests/frame_scene.h"
#include "runtime/log.h"

namespace {

using namespace FrameScene;
using Runtime::LogCapture;
using Runtime::LogType;
using Strings = std::vector<std::string>;

// Where a thrower fails: only ever while the main camera is current.
enum class Fails { PassEvents, CameraSteps, Flags, Trigger, Participant };

bool OnMain(const PipelineContext& context) { return context.camera && context.isMainCamera; }

// Throws at the chosen kind of call for the main camera and counts the throws.
class Thrower final : public IFeature, public IFeatureTrigger {
 public:
  explicit Thrower(Fails where) : where_(where) {}
  int thrown = 0;
  void Execute(ProcessStep step, PipelineContext& context) override {
    const bool cameraStep = step == ProcessStep::CameraRenderBegin || step == ProcessStep::CamerRender ||
                            step == ProcessStep::CamerRenderEnd;
    if ((where_ == Fails::CameraSteps || where_ == Fails::Participant) && cameraStep) Throw(context);
  }
  void Execute(PassEvent, PipelineContext& context) override {
    if (where_ == Fails::PassEvents) Throw(context);
  }
  std::int32_t GetAttributeFlag(PipelineContext& context) override {
    if (where_ == Fails::Flags) Throw(context);
    return AttributeFlag::None;
  }
  bool OnCheckTrigger(PipelineContext& context) override {
    if (where_ == Fails::Trigger) Throw(context);
    return true;
  }
  std::string_view featureClassName() const override { return "Thrower"; }

 private:
  void Throw(const PipelineContext& context) {
    if (!OnMain(context)) return;
    ++thrown;
    throw std::runtime_error("boom");
  }
  Fails where_;
};

class FrameFailureTest : public SceneTest {
 protected:
  void TearDown() override {
    Executers::Instance().RemoveExectuter(thrower_);
    SceneTest::TearDown();
  }
  void Register(Thrower& thrower, Fails where) {
    thrower_ = &thrower;
    if (where == Fails::Participant) {
      Executers::Instance().AddExecuter(&thrower, false, "Thrower");
      return;
    }
    // At each pass event when the pass events fail; otherwise at the first only.
    IFeatureTrigger* trigger = where == Fails::Trigger ? &thrower : nullptr;
    const int events = where == Fails::PassEvents ? 4 : 1;
    for (int e = 0; e < events; ++e)
      Features::Instance().AddFeature(&thrower, kEveryCamera, static_cast<PassEvent>(e), false, trigger);
  }

 private:
  Thrower* thrower_ = nullptr;
};

TEST_F(FrameFailureTest, AFailureInTheFirstCameraIsLoggedOncePerFrameAndTheRestOfTheFrameRuns) {
  struct Case {
    const char* what;
    Fails where;
    int throwsPerFrame;  // failing calls in one frame
    const char* line;
  } const cases[] = {
      {"feature at its pass events", Fails::PassEvents, 4, "[Features] Thrower failed: std::runtime_error: boom"},
      {"feature at the camera steps", Fails::CameraSteps, 3, "[Features] Thrower failed: std::runtime_error: boom"},
      // Asked for the frame's flags and at its pass event's single-run check.
      {"feature asked for its flags", Fails::Flags, 2, "[Features] Thrower failed: std::runtime_error: boom"},
      {"feature's trigger", Fails::Trigger, 1, "[Features] Thrower failed: std::runtime_error: boom"},
      {"participant of the pipeline's registry", Fails::Participant, 3,
       "[ForwardRender] Executers failed: std::runtime_error: boom"},
  };
  MakeScene();
  Camera* main = MakeCamera("Main", "MainCamera");
  Camera* ui = MakeCamera("UI", "UICamera", 1.0f);
  asset->analyzeSetting.profillingLevel = 3;  // every sample taken, so their pairing shows
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Features::Instance().Dispose();
    Features::Instance().Initialize();
    Thrower thrower(c.where);
    Register(thrower, c.where);
    LogCapture log;
    for (int frame = 1; frame <= 2; ++frame) {
      SCOPED_TRACE(frame);
      Frame({main, ui});
      EXPECT_EQ(thrower.thrown, c.throwsPerFrame * frame);
      EXPECT_EQ(log.Count(LogType::Error, c.line), frame);
      EXPECT_EQ(log.Texts(LogType::Error).size(), static_cast<std::size_t>(frame));
      // Both cameras drew; the frame closed with its END line.
      EXPECT_EQ(Drawn("Main", "Opaques"), (Strings{"Rock:Forward", "Wall:Forward", "Grass:Forward"}));
      EXPECT_EQ(Drawn("UI", "Transparents"), (Strings{"Glass:Forward", "Halo:Outline"}));
      ASSERT_FALSE(Trace().records().empty());
      EXPECT_EQ(Trace().records().back().kind, TraceKind::End);
      EXPECT_EQ(Trace().Count(TraceKind::CameraEnd), 2);
      EXPECT_EQ(SrpEngine::Analyze::Profilings::OpenSampleCount(), 0u);
    }
    Executers::Instance().RemoveExectuter(&thrower);
    Features::Instance().RemoveFeature(&thrower);
  }
}

}  // namespace
