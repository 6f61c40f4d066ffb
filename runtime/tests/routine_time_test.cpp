/*
 * Runs coroutines and time on an engine whose fake clock moves only when told, so frame numbers
 * and times are exact. A routine runs at once up to its first wait, and later steps happen inside
 * RunFrame. The tests therefore change flags, the time scale or the host between frames and then
 * look at logs and counters. The routines write into locals of the test by reference, so those
 * must outlive them.
 */
#include <string>
#include <vector>

#include "runtime/log.h"
#include "runtime/routine.h"
#include "runtime/tests/test_engine.h"

namespace {

using namespace Runtime;
using RuntimeTest::EngineTest;

class Host : public MonoBehaviour {
  RUNTIME_OBJECT(Host, MonoBehaviour)
};

// An operation the test finishes by hand; WaitDone needs only IsDone from it.
struct FakeOperation {
  bool done = false;
  bool IsDone() const { return done; }
};

// Passes through each kind of wait and notes the frame in which it resumed. The parameters are
// references, and the coroutine keeps them as such across its waits.
Routine Waits(std::vector<std::string>& log, FakeOperation& op, bool& flag) {
  log.push_back("begin");
  co_await NextFrame();
  log.push_back("next:" + std::to_string(Time::frameCount()));
  co_await WaitSeconds(0.25);
  log.push_back("seconds:" + std::to_string(Time::frameCount()));
  co_await WaitUntil([&flag] { return flag; });
  log.push_back("until:" + std::to_string(Time::frameCount()));
  co_await WaitDone(op);
  log.push_back("done:" + std::to_string(Time::frameCount()));
  co_await WaitEndOfFrame();
  log.push_back("end-of-frame:" + std::to_string(Time::frameCount()));
}

TEST_F(EngineTest, RoutineWaitKinds) {
  std::vector<std::string> log;
  FakeOperation op;
  bool flag = false;
  Host* host = GameObject::Create("host")->AddComponent<Host>();
  engine->RunFrame();  // frame 1
  RoutineHandle h = host->StartRoutine(Waits(log, op, flag));
  EXPECT_TRUE(h.valid());
  EXPECT_EQ(log, std::vector<std::string>{"begin"});  // runs at once to the first wait
  engine->RunFrame();                                 // frame 2: next frame, then 0.25 s from t=0.2
  engine->RunFrames(2);                               // frames 3, 4 (t = 0.4 >= 0.45? no)
  engine->RunFrame();                                 // frame 5 (t = 0.5)
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "next:2", "seconds:5"}));
  // Set between frames 5 and 6, so the wait ends in frame 6. The operation is done before frame 7,
  // and the end-of-frame wait finishes within that same frame.
  flag = true;
  engine->RunFrame();
  op.done = true;
  engine->RunFrame();
  EXPECT_EQ(log.back(), "end-of-frame:7");
  EXPECT_EQ(log[3], "until:6");
  EXPECT_EQ(log[4], "done:7");
  EXPECT_EQ(engine->routineCount(), 0);
}

// Never returns, so only stopping it ends it. It counts once at the start and once per frame.
Routine Forever(int& ticks) {
  for (;;) {
    ++ticks;
    co_await NextFrame();
  }
}

TEST_F(EngineTest, RoutinesStopByHandleAllAndWithHost) {
  int a = 0, b = 0;
  GameObject* go = GameObject::Create("host");
  Host* host = go->AddComponent<Host>();
  RoutineHandle ha = host->StartRoutine(Forever(a));
  host->StartRoutine(Forever(b));
  engine->RunFrames(2);
  // One tick at the start plus two frames.
  EXPECT_EQ(a, 3);
  host->StopRoutine(ha);
  engine->RunFrames(2);
  EXPECT_EQ(a, 3);
  // The other routine on the same host goes on: 3 + 2 ticks. Stopping by handle affects just the
  // one.
  EXPECT_EQ(b, 5);
  host->StopAllRoutines();
  engine->RunFrame();
  EXPECT_EQ(b, 5);

  host->StartRoutine(Forever(a));
  go->SetActive(false);  // deactivation stops routines
  engine->RunFrame();
  EXPECT_EQ(engine->routineCount(), 0);

  LogCapture capture;
  // The refusal shows as an invalid handle and one error line.
  EXPECT_FALSE(host->StartRoutine(Forever(a)).valid());  // inactive host refuses
  EXPECT_EQ(capture.Texts(LogType::Error).size(), 1u);

  go->SetActive(true);
  host->StartRoutine(Forever(a));
  // No frame runs between the destruction and the count, so the routine must be gone at once.
  Object::DestroyImmediate(host);  // dies with its host
  EXPECT_EQ(engine->routineCount(), 0);
}

Routine Child(std::vector<int>& out) {
  out.push_back(1);
  co_await NextFrame();
  out.push_back(2);
}
// Awaiting another routine runs it straight away to its first wait, so 1 is recorded before any
// frame. The parent goes on only when the child has finished.
Routine Parent(std::vector<int>& out) {
  co_await Child(out);
  out.push_back(3);
}
// Waits first, so the exception is thrown inside RunFrame and not inside StartRoutine. It must end
// up in the log and not reach the caller.
Routine Throws() {
  co_await NextFrame();
  throw std::runtime_error("routine failed");
}

TEST_F(EngineTest, NestedRoutineAndFailingRoutine) {
  std::vector<int> out;
  Host* host = GameObject::Create("host")->AddComponent<Host>();
  host->StartRoutine(Parent(out));
  EXPECT_EQ(out, std::vector<int>{1});
  engine->RunFrame();
  // The second frame leaves room for the parent to resume one frame after its child.
  engine->RunFrame();
  EXPECT_EQ(out, (std::vector<int>{1, 2, 3}));

  LogCapture capture;
  host->StartRoutine(Throws());
  engine->RunFrame();
  EXPECT_EQ(capture.CountContaining(LogType::Exception, "routine failed"), 1);
  EXPECT_EQ(engine->routineCount(), 0);
}

TEST_F(EngineTest, TimeScaleAndRealTimeWhilePaused) {
  clock.SetFrameDelta(0.1);
  engine->RunFrame();
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
  Time::SetTimeScale(2.0f);
  engine->RunFrame();
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.2f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
  // 0.1 from the first frame plus 0.1 doubled from the second.
  EXPECT_NEAR(Time::time(), 0.3f, 1e-6);

  // Paused: no frames run, scaled time stands still, real time moves on.
  Time::SetTimeScale(0.0f);
  engine->SendPause(true);
  float before = Time::realtimeSinceStartup();
  clock.AdvanceRealTime(5.0);
  EXPECT_NEAR(Time::realtimeSinceStartup() - before, 5.0f, 1e-5);
  engine->SendPause(false);
  engine->RunFrame();
  EXPECT_NEAR(Time::time(), 0.3f, 1e-6);
  // The first frame after the pause carries the paused time too, 5.0 + 0.1. Scaled time stays put
  // because the scale is still 0.
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 5.1f);
  EXPECT_EQ(Time::frameCount(), 3);
}

TEST_F(EngineTest, FixedStepsFollowScaledTime) {
  struct Fixed : MonoBehaviour {
    RUNTIME_OBJECT(Fixed, MonoBehaviour)
    int steps = 0;
    // The delta read inside a fixed step is the step length 0.02, not the frame's 0.05.
    float seen = 0;
    void FixedUpdate() override {
      ++steps;
      seen = Time::deltaTime();
    }
  };
  clock.SetFrameDelta(0.05);
  Fixed* f = GameObject::Create("f")->AddComponent<Fixed>();
  engine->RunFrames(4);  // 0.2 s of scaled time: 10 steps of 0.02
  EXPECT_EQ(f->steps, 10);
  EXPECT_FLOAT_EQ(f->seen, 0.02f);
  Time::SetTimeScale(0);
  // With a scale of 0 no scaled time builds up, so no fixed step comes due.
  engine->RunFrames(3);
  EXPECT_EQ(f->steps, 10);
}

TEST_F(EngineTest, ApplicationEventsReachComponents) {
  struct Listener : MonoBehaviour {
    RUNTIME_OBJECT(Listener, MonoBehaviour)
    std::vector<std::string> seen;
    void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
    void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
    void OnApplicationQuit() override { seen.push_back("quit"); }
  };
  Listener* l = GameObject::Create("l")->AddComponent<Listener>();
  int lowMemory = 0;
  // Low memory goes to functions registered with the engine, which is why the component's list has
  // three entries for four events.
  engine->AddLowMemoryListener([&] { ++lowMemory; });
  engine->SendFocus(false);
  engine->SendPause(true);
  engine->SendQuit();
  engine->SendLowMemory();
  EXPECT_EQ(l->seen, (std::vector<std::string>{"blur", "pause", "quit"}));
  EXPECT_EQ(lowMemory, 1);
  // Sending quit only informs the components; the application still counts as playing.
  EXPECT_TRUE(Application::isPlaying());
}

}  // namespace
