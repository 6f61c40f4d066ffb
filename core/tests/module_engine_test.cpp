// The module engine: start-up and dispose, its frame, its time base, the
// job runner, the object-name cache and the profiling samples.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/object_names.h"
#include "core/profilings.h"
#include "core/srp_executers.h"
#include "core/srp_resource_engine.h"
#include "core/srp_scheduler.h"
#include "core/srp_time.h"
#include "core/webgl_jobs.h"
#include "frame_fixture.h"
#include "runtime/log.h"
#include "runtime/scene/scene.h"

namespace {

using Runtime::LogCapture;
using Runtime::LogType;
using SrpEngine::Executers;
using SrpEngine::SrpResourceEngine;
using SrpEngine::Modules::SRPScheduler;
using SrpEngine::Modules::SRPTime;
using SrpEngine::WebGL::WebGLJobs;

// Stands in for the render layer's effect and bounds-culling modules: it
// records what the module engine looked like when it was started or stopped,
// and registers as a participant as they do.
class RecordingModule final : public SrpEngine::IEngineModule, public SrpEngine::IExecute {
 public:
  // Keeps a reference to the caller's log, which must outlive the module. Two modules can share
  // one log, so their entries come out in call order.
  RecordingModule(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  void Initialize() override {
    // Records the state before joining the registry, so the entry shows which parts the engine had
    // already started by then.
    log_.push_back(name_ + ".Initialize registry=" + Flag(Executers::Instance().isInitialized()) +
                   " scheduler=" + Flag(SRPScheduler::Instance().isInitialized()) +
                   " jobs=" + Flag(WebGLJobs::Instance().isInitialized()));
    Executers::Instance().AddExecuter(this, true);
  }
  void Dispose() override {
    log_.push_back(name_ + ".Dispose registry=" + Flag(Executers::Instance().isInitialized()) +
                   " scheduler=" + Flag(SRPScheduler::Instance().isInitialized()) +
                   " jobs=" + Flag(WebGLJobs::Instance().isInitialized()));
    Executers::Instance().RemoveExectuter(this);
  }
  void Execute(SrpEngine::ProcessStep, SrpEngine::SrpEnginePipelineContext&) override {}

 private:
  static std::string Flag(bool on) { return on ? "on" : "off"; }
  std::string name_;
  std::vector<std::string>& log_;
};

class NullParticipant final : public SrpEngine::IExecute {
 public:
  void Execute(SrpEngine::ProcessStep, SrpEngine::SrpEnginePipelineContext&) override {}
};

class ModuleEngine : public CoreTest::ModuleEngineTest {
 protected:
  // Declared before the modules because members are built in this order and both modules take a
  // reference to it.
  std::vector<std::string> order;
  RecordingModule effects{"Effects", order};
  RecordingModule culling{"BoundsCullings", order};
  // Has to run before StartUpEngine, which is when the modules get their Initialize call. The
  // engine is given plain pointers to members of this fixture.
  void PlugModules() {
    SrpResourceEngine::SetEffectsModule(&effects);
    SrpResourceEngine::SetBoundsCullingsModule(&culling);
  }
};

// The flags spell out the order: registry, effects, scheduler, bounds culling, then jobs. Dispose
// runs it backwards, so at its turn a module sees the same flags as when it started.
TEST_F(ModuleEngine, StartsAndDisposesItsModulesInOrder) {
  PlugModules();
  LogCapture log;
  SrpResourceEngine::StartUpEngine();
  // A second start-up while running does nothing, hence the single log line and the single
  // Initialize entries.
  SrpResourceEngine::StartUpEngine();
  EXPECT_EQ(log.Count(LogType::Log, "[SrpResourceEngine] StartUp"), 1);
  EXPECT_TRUE(SrpResourceEngine::isEngineRunning);
  SrpResourceEngine::DisposeEngine();
  EXPECT_FALSE(SrpResourceEngine::isEngineRunning);
  const std::vector<std::string> expected = {
      "Effects.Initialize registry=on scheduler=off jobs=off",
      "BoundsCullings.Initialize registry=on scheduler=on jobs=off",
      "BoundsCullings.Dispose registry=on scheduler=on jobs=off",
      "Effects.Dispose registry=on scheduler=off jobs=off",
  };
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(Executers::Instance().isInitialized());
}

// Dispose empties the registry, so stale doesn't come back. The plugged modules do, since the next
// start-up initializes them again, and they register before host does.
TEST_F(ModuleEngine, RegistryStartsOverAcrossDisposeAndStartUp) {
  PlugModules();
  NullParticipant host, stale;
  SrpResourceEngine::StartUpEngine();
  Executers::Instance().AddExecuter(&stale, true);
  ASSERT_EQ(Executers::Instance().items().size(), 3u);
  SrpResourceEngine::DisposeEngine();
  SrpResourceEngine::StartUpEngine();
  Executers::Instance().AddExecuter(&host, true);
  std::vector<SrpEngine::IExecute*> now;
  for (const auto& item : Executers::Instance().items()) now.push_back(item.executer);
  EXPECT_EQ(now, (std::vector<SrpEngine::IExecute*>{&effects, &culling, &host}));
}

TEST_F(ModuleEngine, RuntimeLoadHookStartsTheEngineAndMakesThePersistentObject) {
  // Registering alone creates nothing; the hook does its work when the engine starts.
  SrpResourceEngine::RegisterRuntimeLoadHook(*engine);
  EXPECT_FALSE(SrpResourceEngine::impl);
  engine->Start();
  EXPECT_TRUE(SrpResourceEngine::isEngineRunning);
  ASSERT_TRUE(SrpResourceEngine::impl);
  Runtime::GameObject* go = SrpResourceEngine::impl->gameObject();
  EXPECT_EQ(go->name(), "SrpResourceEngine");
  EXPECT_EQ(go->sceneHandle(), Runtime::kPersistentScene);
  // Disposing keeps the object and the record.
  SrpResourceEngine::DisposeEngine();
  EXPECT_TRUE(SrpResourceEngine::impl);
}

// The object is found by its name and gets the component, so no second object is made. A further
// call adds nothing, and one live component remains.
TEST_F(ModuleEngine, CheckRuntimeInstanceAdoptsAnExistingObject) {
  Runtime::GameObject* existing = Runtime::GameObject::Create("SrpResourceEngine");
  SrpResourceEngine::CheckRuntimeInstance();
  ASSERT_TRUE(SrpResourceEngine::impl);
  EXPECT_EQ(SrpResourceEngine::impl->gameObject(), existing);
  SrpResourceEngine::CheckRuntimeInstance();
  EXPECT_EQ(Runtime::LiveObjects<SrpResourceEngine>(), 1);
}

// A tick needs two things, the persistent object and a running engine. The first call lacks both
// and the second lacks the running engine, so neither moves the counter.
TEST_F(ModuleEngine, FrameTicksOnlyWithTheObjectAndWhileRunning) {
  int passes = 0;
  SRPScheduler::Instance().AddFrameListener([&] { ++passes; });
  // The counter is static, so the checks go by the difference from its present value.
  const int frames = SRPTime::frameCount;
  SrpResourceEngine::ExecuteUpdate();  // no object yet
  EXPECT_EQ(SRPTime::frameCount, frames);

  SrpResourceEngine::CheckRuntimeInstance();
  SrpResourceEngine::ExecuteUpdate();  // object, but not started
  EXPECT_EQ(SRPTime::frameCount, frames);
  EXPECT_EQ(passes, 0);

  SrpResourceEngine::StartUpEngine();
  SRPScheduler::Instance().AddFrameListener([&] { ++passes; });
  SrpResourceEngine::ExecuteUpdate();
  EXPECT_EQ(SRPTime::frameCount, frames + 1);
  EXPECT_EQ(passes, 2);  // the listener added before start-up survives: only Dispose drops it

  SrpResourceEngine::DisposeEngine();
  SrpResourceEngine::ExecuteUpdate();
  EXPECT_EQ(SRPTime::frameCount, frames + 1);
}

// With the flag on, the engine ticks by itself and the host's hook ticks again, which gives 2
// ticks and one error. With it off only the hook is left, so the total becomes 3.
TEST_F(ModuleEngine, ExecuteUpdateWithAutoUpdateOnLogsAndTicksTwiceAFrame) {
  StartModuleEngine();  // ticks from a before-frame hook, as the host does
  SrpResourceEngine::isAutoUpdate = true;
  LogCapture log;
  const int frames = SRPTime::frameCount;
  engine->RunFrame();
  EXPECT_EQ(SRPTime::frameCount, frames + 2);
  EXPECT_EQ(log.Count(LogType::Error,
                      "[SrpResourceEngine] ExecuteUpdateEngine, 必须关掉isAutoUpdate才能调用该方法!"),
            1);

  SrpResourceEngine::isAutoUpdate = false;
  engine->RunFrame();
  EXPECT_EQ(SRPTime::frameCount, frames + 3);
}

// The time is fixed for a frame: half a second of clock time passes unseen until the next frame.
// That frame also adds its own step of 0.125, giving first + 0.625.
TEST_F(ModuleEngine, FrameTimeIsReadOncePerModuleEngineFrame) {
  StartModuleEngine();
  engine->RunFrame();
  const float first = SRPTime::GetFrameTime();
  clock.AdvanceRealTime(0.5);
  EXPECT_EQ(SRPTime::GetFrameTime(), first);
  engine->RunFrame();
  EXPECT_FLOAT_EQ(SRPTime::GetFrameTime(), first + 0.5f + 0.125f);
  EXPECT_EQ(SRPTime::GetFrameCount(), SRPTime::frameCount);
  EXPECT_EQ(SRPTime::GetNowTimeStr().size(), std::string("01/02/2024 13:04:05").size());
}

// ---- job runner ----

class RecordingJob final : public SrpEngine::WebGL::IWebGLJobParallelFor {
 public:
  std::vector<int> iterations;
  void Execute(int forIndex) override { iterations.push_back(forIndex); }
};

// Schedule takes the length and the number of iterations per frame: 10 in threes makes 3 + 3 + 3 +
// 1, so four frames. The job leaves the runner in the same frame that finishes it.
TEST_F(ModuleEngine, JobsRunABoundedSlicePerFrame) {
  StartModuleEngine();
  auto job = std::make_shared<RecordingJob>();
  auto handle = WebGLJobs::Instance().Schedule(job, 10, 3);
  const std::vector<std::vector<int>> perFrame = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9}};
  std::size_t seen = 0;
  for (std::size_t frame = 0; frame < perFrame.size(); ++frame) {
    SCOPED_TRACE(frame);
    engine->RunFrame();
    std::vector<int> slice(job->iterations.begin() + static_cast<long>(seen), job->iterations.end());
    EXPECT_EQ(slice, perFrame[frame]);
    seen = job->iterations.size();
    EXPECT_EQ(WebGLJobs::Instance().jobCount(), frame + 1 < perFrame.size() ? 1u : 0u);
  }
  EXPECT_TRUE(handle->IsCompleted());
}

// A length of 0 is finished without a single call. A batch of 0 makes no progress, so that job is
// still listed after three frames, until Complete runs iterations 0 to 3 at once. The next frame
// drops it without running it again.
TEST_F(ModuleEngine, EmptyAndStalledJobs) {
  StartModuleEngine();
  auto empty = std::make_shared<RecordingJob>();
  auto stalled = std::make_shared<RecordingJob>();
  WebGLJobs::Instance().Schedule(empty, 0, 5);
  auto stalledHandle = WebGLJobs::Instance().Schedule(stalled, 4, 0);
  engine->RunFrames(3);
  EXPECT_TRUE(empty->iterations.empty());
  EXPECT_TRUE(stalled->iterations.empty());
  EXPECT_EQ(WebGLJobs::Instance().jobCount(), 1u);

  stalledHandle->Complete();
  EXPECT_EQ(stalled->iterations, (std::vector<int>{0, 1, 2, 3}));
  engine->RunFrame();
  EXPECT_EQ(stalled->iterations.size(), 4u);
  EXPECT_EQ(WebGLJobs::Instance().jobCount(), 0u);
}

// Dispose drops waiting jobs unrun, and they don't return with the next start. The new job runs
// one iteration a frame and so needs two frames.
TEST_F(ModuleEngine, JobRunnerComesBackAfterARestart) {
  StartModuleEngine();
  auto dropped = std::make_shared<RecordingJob>();
  WebGLJobs::Instance().Schedule(dropped, 5, 1);
  SrpResourceEngine::DisposeEngine();
  EXPECT_EQ(WebGLJobs::Instance().jobCount(), 0u);
  SrpResourceEngine::StartUpEngine();
  auto job = std::make_shared<RecordingJob>();
  WebGLJobs::Instance().Schedule(job, 2, 1);
  engine->RunFrames(2);
  EXPECT_EQ(job->iterations, (std::vector<int>{0, 1}));
  EXPECT_TRUE(dropped->iterations.empty());
}

// ---- object names ----

TEST_F(ModuleEngine, ObjectNamesWrapAfter1024Slots) {
  auto& names = SrpEngine::ObjectNames::Instance();
  // Fill up to a known point: the cache is process-wide.
  std::vector<Runtime::GameObject*> objects;
  // The second condition forces one pass when the index already stands at 0; the loop then goes
  // all the way round. The objects are new, so their names take fresh slots.
  while (names.curSlotIndex() != 0 || objects.empty()) {
    objects.push_back(Runtime::GameObject::Create("filler"));
    names.GetObjectName(objects.back());
  }
  objects.clear();
  for (int i = 0; i < SrpEngine::ObjectNames::MAX_SLOT_SIZE; ++i) {
    objects.push_back(Runtime::GameObject::Create("o" + std::to_string(i)));
    EXPECT_EQ(names.GetObjectName(objects.back()), "o" + std::to_string(i));
  }
  Runtime::GameObject* last = objects.back();
  // Taking the last slot, 1023, sets the index back to 0 and clears the map, so even the object
  // just named has no slot until it is asked for again.
  EXPECT_EQ(names.curSlotIndex(), 0);
  EXPECT_EQ(names.SlotOf(last), -1);  // the map started over
  EXPECT_EQ(names.SlotOf(objects.front()), -1);

  EXPECT_EQ(names.GetObjectName(last), "o1023");
  EXPECT_EQ(names.SlotOf(last), 0);
  // Cached: a rename outside the cache is not seen, SetObjectName is.
  const std::string& cached = names.GetObjectName(last);
  last->SetName("renamed");
  EXPECT_EQ(names.GetObjectName(last), "o1023");
  names.SetObjectName(last, "again");
  EXPECT_EQ(cached, "again");
  EXPECT_EQ(last->name(), "again");
  EXPECT_EQ(names.GetObjectName(nullptr), "");
}

// ---- profiling samples ----

TEST_F(ModuleEngine, ProfilingSamplesAreGatedAndPooled) {
  using SrpEngine::Analyze::ProfilingLevel;
  using SrpEngine::Analyze::Profilings;
  LogCapture log;
  // The sampler count is static, so the test counts on from the number found here.
  const std::size_t samplers = Profilings::SamplerCount();
  // Level 3 is above the default maximum of 0: nothing happens.
  Profilings::Begin("gated", ProfilingLevel::Level3, false);
  EXPECT_EQ(Profilings::OpenSampleCount(), 0u);
  // Lua samples always pass, and reuse their sampler.
  for (int i = 0; i < 3; ++i) {
    // Samples nest, and the inner one ends first. Three rounds create only two samplers, because
    // an ended sample leaves its sampler idle under its name for the next Begin.
    Profilings::Begin("lua", ProfilingLevel::Level4, true);
    Profilings::Begin("inner", ProfilingLevel::Level4, true);
    EXPECT_EQ(Profilings::OpenSampleCount(), 2u);
    Profilings::End("inner", ProfilingLevel::Level4, true);
    Profilings::End("lua", ProfilingLevel::Level4, true);
  }
  EXPECT_EQ(Profilings::OpenSampleCount(), 0u);
  EXPECT_EQ(Profilings::SamplerCount(), samplers + 2);
  EXPECT_EQ(Profilings::IdleSamplerCount("lua"), 1u);

  Profilings::End("lua", ProfilingLevel::Level4, true);  // nothing open: nothing
  Profilings::Begin("lua", ProfilingLevel::Level4, true);
  // The name must match the open sample. A mismatch logs an error and leaves the sample open, so
  // "lua" can still be ended below.
  Profilings::End("never-begun", ProfilingLevel::Level4, true);
  EXPECT_EQ(log.Count(LogType::Error, "[ProfilingSamplers] 提供的名字不匹配"), 1);
  EXPECT_EQ(Profilings::OpenSampleCount(), 1u);
  Profilings::End("lua", ProfilingLevel::Level4, true);
  EXPECT_EQ(Profilings::OpenSampleCount(), 0u);
}

}  // namespace
