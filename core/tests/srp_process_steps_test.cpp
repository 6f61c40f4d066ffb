// The render process steps: the participant registry driven by the
// pipeline's adapter, with tagged cameras through the engine's render hook.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/srp_executers.h"
#include "core/srp_resource_engine.h"
#include "core/srp_resource_manager.h"
#include "frame_fixture.h"
#include "runtime/render/camera.h"
#include "runtime/log.h"

namespace {

using Runtime::LogCapture;
using Runtime::LogType;
using SrpEngine::CameraTag;
using SrpEngine::Executers;
using SrpEngine::ProcessStep;
using SrpEngine::SrpEnginePipelineContext;

// One entry per Execute call. The defaulted equality compares participant, step and camera name
// together, so a whole vector can be checked for content and order at once.
struct Call {
  std::string who;
  ProcessStep step;
  std::string camera;  // name of the context's camera object, "" for none
  bool operator==(const Call&) const = default;
};

// Participant that writes down what it is given. Several recorders share one vector by reference,
// so the list also shows the order between participants; the vector must outlive them.
class Recorder final : public SrpEngine::IExecute {
 public:
  Recorder(std::string name, std::vector<Call>& calls) : name_(std::move(name)), calls_(calls) {}
  void Execute(ProcessStep step, SrpEnginePipelineContext& context) override {
    Runtime::Camera* camera = context.camera.Get();
    // The entry is added before the throw below, so a participant that fails still shows up in the
    // list. The camera is null until a camera has begun, and is then recorded as an empty name.
    calls_.push_back({name_, step, camera ? camera->gameObject()->name() : ""});
    if (failAt == static_cast<int>(step)) throw std::runtime_error("participant failed");
  }
  // Number of the step at which Execute throws. The steps driven here are numbered from 0, so the
  // default of -1 matches none of them.
  int failAt = -1;

 private:
  std::string name_;
  std::vector<Call>& calls_;
};

class ProcessSteps : public CoreTest::ModuleEngineTest {
 protected:
  // The registry is a single instance shared by all tests in the process, so entries left in it
  // would also receive the steps of this test and spoil the counts.
  ProcessSteps() {
    Executers::Instance().Dispose();
    Executers::Instance().Initialize();
  }
  // Recorders are registered by address and are locals of the test body, already gone when this
  // runs, so the list must not carry over into the next test.
  ~ProcessSteps() override {
    Executers::Instance().Dispose();
    Executers::Instance().Initialize();
  }
  Runtime::Camera* MakeCamera(const std::string& name, const std::string& tag, float depth) {
    Runtime::GameObject* go = Runtime::GameObject::Create(name);
    go->SetTag(tag);
    auto* camera = go->AddComponent<Runtime::Camera>();
    camera->SetDepth(depth);
    return camera;
  }
  std::vector<Call> calls;
};

// One manager serves all the cases in turn, so a flag set for one camera has to be cleared for the
// next: isMainCamera is true in the first case and must be false again in the second.
TEST_F(ProcessSteps, CameraTagsAndContextFlags) {
  struct Case {
    const char* tag;
    CameraTag expected;
    bool main, ui, cg;
  } const cases[] = {
      {"MainCamera", CameraTag::MainCamera, true, false, false},
      {"UICamera", CameraTag::UICamera, false, true, false},
      {"Loading", CameraTag::Loading, false, false, false},
      {"CGCamera", CameraTag::CGCamera, false, false, true},
      {"SceneCamera", CameraTag::Untagged, false, false, false},  // never produced in the player
      {"Untagged", CameraTag::Untagged, false, false, false},
      {"Minimap", CameraTag::Untagged, false, false, false},
  };
  SrpEngine::SrpResourceManager manager(nullptr);
  int index = -1;
  EXPECT_EQ(manager.pipelineContext.cameraRenderIndex, -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    Runtime::Camera* camera = MakeCamera(c.tag, c.tag, 0);
    // Set to something other than None beforehand, so the check for None below proves that
    // CameraRenderBegin resets it.
    manager.pipelineContext.calcedFlag = SrpEngine::CameraCalcedFlag::FrustumPlanes;
    manager.CameraRenderBegin(camera);
    const SrpEnginePipelineContext& ctx = manager.pipelineContext;
    EXPECT_EQ(SrpEngine::SrpResourceManager::GetCameraTag(camera), c.expected);
    EXPECT_EQ(ctx.cameraTag, c.expected);
    EXPECT_EQ(ctx.camera.Get(), camera);
    EXPECT_EQ(ctx.isMainCamera, c.main);
    EXPECT_EQ(ctx.isUIcamera, c.ui);
    EXPECT_EQ(ctx.isCGCamera, c.cg);
    EXPECT_FALSE(ctx.isEditModeCamera);
    EXPECT_EQ(ctx.calcedFlag, SrpEngine::CameraCalcedFlag::None);
    // The increment sits inside the check: index goes from -1 to 0 for the first camera and
    // reaches 6 for the seventh.
    EXPECT_EQ(ctx.cameraRenderIndex, ++index);
  }
  EXPECT_EQ(SrpEngine::SrpResourceManager::GetCameraTag(nullptr), CameraTag::Untagged);
}

TEST_F(ProcessSteps, EditModeCamerasSkipOnlyAtCameraBeginAndEnd) {
  Recorder always("always", calls), playerOnly("playerOnly", calls);
  Executers::Instance().AddExecuter(&always, true);
  Executers::Instance().AddExecuter(&playerOnly, false);
  SrpEnginePipelineContext context(nullptr);
  context.isEditModeCamera = true;
  // Runs all six steps by number. The edit mode flag is on the context, so each participant's own
  // registration flag decides whether it is skipped.
  for (int step = 0; step <= 5; ++step)
    Executers::Instance().Execute(static_cast<ProcessStep>(step), context);
  std::vector<int> playerOnlySteps;
  for (const Call& c : calls)
    if (c.who == "playerOnly") playerOnlySteps.push_back(static_cast<int>(c.step));
  EXPECT_EQ(playerOnlySteps, (std::vector<int>{0, 2, 4, 5}));
  // Six calls from the recorder registered for edit mode, plus four from the other, which misses
  // steps 1 and 3.
  EXPECT_EQ(calls.size(), 10u);
}

TEST_F(ProcessSteps, RegistrationRules) {
  LogCapture log;
  Recorder a("a", calls), b("b", calls);
  Executers::Instance().AddExecuter(&a, true);
  // The same object again with a different flag: it is refused with an error, and the entry keeps
  // the flag of the first registration.
  Executers::Instance().AddExecuter(&a, false);
  EXPECT_EQ(log.Count(LogType::Error, "[Executers] AddExecuter，不允许重复添加Executer"), 1);
  ASSERT_EQ(Executers::Instance().items().size(), 1u);
  EXPECT_TRUE(Executers::Instance().items()[0].isExecuteInEditMode);
  // The entry is named after the participant's class, without its namespace, and not after the "a"
  // given to the constructor.
  EXPECT_EQ(Executers::Instance().items()[0].name, "Recorder");
  Executers::Instance().RemoveExectuter(&b);  // not registered: nothing
  Executers::Instance().RemoveExectuter(&a);
  EXPECT_TRUE(Executers::Instance().items().empty());
}

TEST_F(ProcessSteps, FailingParticipantIsLoggedAndTheOthersStillRun) {
  LogCapture log;
  Recorder first("first", calls), failing("failing", calls), last("last", calls);
  failing.failAt = static_cast<int>(ProcessStep::CamerRender);
  for (Recorder* r : {&first, &failing, &last}) Executers::Instance().AddExecuter(r, true);
  SrpEnginePipelineContext context(nullptr);
  Executers::Instance().Execute(ProcessStep::CamerRender, context);
  // The failing recorder sits in the middle, so three entries with "last" at the end show that the
  // loop went on past the exception.
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls.back().who, "last");
  EXPECT_EQ(log.Count(LogType::Error, "std::runtime_error: participant failed"), 1);
}

// The whole frame through the engine's render hook, as the render pipeline
// drives it, with the participant list changing while it runs.
TEST_F(ProcessSteps, RenderedFrameRunsTheSixStepsPerCamera) {
  auto* asset = Runtime::New<SrpEngine::SrpResourceEnginePipelineAsset>();
  asset->qualityLevel = SrpEngine::SRPQualityLevel::Low;
  SrpEngine::SrpResourceManager manager(asset);
  EXPECT_EQ(SrpEngine::SrpResourceEngine::GetPipelineAsset(), asset);
  Recorder host("host", calls);
  Executers::Instance().AddExecuter(&host, true);
  // Created first but with the greater depth. The expected list has "main" before "ui", so the
  // hook gets its cameras by depth and not by creation order.
  MakeCamera("ui", "UICamera", 10);
  MakeCamera("main", "MainCamera", 0);
  engine->SetRenderHook([&](std::span<Runtime::Camera* const> cameras) {
    manager.MonitorRenderBegin(cameras);
    for (Runtime::Camera* camera : cameras) {
      manager.CameraRenderBegin(camera);
      manager.CameraRender(camera);
      manager.CameraRenderEnd(camera);
    }
    manager.MonitorRenderEnd();
  });
  engine->RunFrame();
  EXPECT_EQ(manager.pipelineContext.qualityLevel, SrpEngine::SRPQualityLevel::Low);
  EXPECT_FALSE(asset->isDirty);
  // The first step has no camera yet. The closing one still names "ui", because the context keeps
  // the last camera after its CameraRenderEnd.
  const std::vector<Call> expected = {
      {"host", ProcessStep::MonitorRenderBegin, ""},  {"host", ProcessStep::CameraRenderBegin, "main"},
      {"host", ProcessStep::CamerRender, "main"},     {"host", ProcessStep::CamerRenderEnd, "main"},
      {"host", ProcessStep::CameraRenderBegin, "ui"}, {"host", ProcessStep::CamerRender, "ui"},
      {"host", ProcessStep::CamerRenderEnd, "ui"},    {"host", ProcessStep::MonitorRenderEnd, "ui"},
  };
  EXPECT_EQ(calls, expected);
  // Two cameras counted from -1: "main" got 0 and "ui" got 1.
  EXPECT_EQ(manager.pipelineContext.cameraRenderIndex, 1);

  asset->MarkDirty();
  // Emptied so that the comparison below sees just what Dispose sends out.
  calls.clear();
  manager.Dispose();
  EXPECT_EQ(calls, (std::vector<Call>{{"host", ProcessStep::PipelineDispose, "ui"}}));
  // The hook captures the manager by reference, and the manager is a local, so the hook has to go
  // before the test body ends.
  engine->SetRenderHook(nullptr);
}

}  // namespace
