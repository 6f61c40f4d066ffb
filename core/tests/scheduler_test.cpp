// The frame scheduler design and its four copies, on the fake clock.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/frame_scheduler.h"
#include "core/render_host_scheduler.h"
#include "core/srp_scheduler.h"
#include "core/srp_time.h"
#include "core/vantor_scheduler.h"
#include "frame_fixture.h"
#include "runtime/clock.h"
#include "runtime/log.h"
#include "runtime/routine.h"
#include "runtime/scene/scene.h"

namespace {

using Core::Action;
using Core::FrameScheduler;
using Runtime::LogCapture;
using Runtime::LogType;

// Failing listeners stay registered and failures are logged. Tests on a local queue use this, so
// their results do not hang on the policy of one of the copies.
constexpr Core::FailurePolicy kKeep{Core::ListenerFailure::LogAndKeep, Core::TaskFailure::Log};

// The queue belongs to the fixture and no component drives it, so passes happen when a test calls
// Update. The trace collects marks in call order.
class SchedulerPassTest : public CoreTest::FrameTest {
 protected:
  FrameScheduler queue{kKeep};
  std::string trace;
  // The action copies the name but keeps a pointer to the fixture, so it must not be called after
  // the test ends.
  Action Mark(std::string name) {
    return [this, name] { trace += name; };
  }
};

// Work is queued in mixed order to show that a pass sorts it by kind: listeners, posted tasks,
// next-frame tasks, then due timed tasks. d1 runs before d2 although d2 was due a second earlier,
// because insertion order counts within a group, not due time.
TEST_F(SchedulerPassTest, GroupsRunInOrderEachInInsertionOrder) {
  const float now = Runtime::Time::realtimeSinceStartup();
  queue.DelayUntil(now, Mark("d1"));
  queue.Delay(Mark("n1"));
  queue.PostTask(Mark("p1"));
  queue.AddFrameListener(Mark("L1"));
  queue.DelayUntil(now + 10.0f, Mark("late"));
  queue.DelayUntil(now - 1.0f, Mark("d2"));
  queue.Delay(Mark("n2"));
  queue.PostTask(Mark("p2"));
  queue.AddFrameListener(Mark("L2"));
  queue.Update();
  EXPECT_EQ(trace, "L1L2p1p2n1n2d1d2");
  // Only "late" is left, due ten seconds ahead; the one-time tasks are gone and the listeners
  // remain.
  EXPECT_EQ(queue.delayTaskCount(), 1u);
  trace.clear();
  queue.Update();
  EXPECT_EQ(trace, "L1L2");
}

// Each case sets up listeners A, B, C (and whatever it needs) and reports
// what two passes called, separated by '|'.
struct WalkCase {
  const char* name;
  std::function<void(FrameScheduler&, std::string&)> setUp;
  const char* expected;
};

TEST_F(SchedulerPassTest, ListenerWalkEdgeCases) {
  using Handle = FrameScheduler::ListenerHandle;
  const WalkCase cases[] = {
      {"listener removes itself; the pass goes on with its successor",
       [](FrameScheduler& q, std::string& t) {
         q.AddFrameListener([&t] { t += "A"; });
         // The handle exists only once AddFrameListener has returned, after the lambda is built. A
         // shared slot is captured instead; it is filled by the assignment and read during the
         // pass.
         auto b = std::make_shared<Handle>();
         *b = q.AddFrameListener([&t, &q, b] {
           t += "B";
           q.RemoveFrameListener(*b);
         });
         q.AddFrameListener([&t] { t += "C"; });
       },
       "ABC|AC"},
      {"listener added by a listener that is not the last runs in the same pass",
       [](FrameScheduler& q, std::string& t) {
         auto added = std::make_shared<bool>(false);
         // B is still ahead when D is appended behind it, so the walk reaches D in the same pass.
         // The flag keeps later passes from adding another D.
         q.AddFrameListener([&t, &q, added] {
           t += "A";
           if (!*added) q.AddFrameListener([&t] { t += "D"; });
           *added = true;
         });
         q.AddFrameListener([&t] { t += "B"; });
       },
       "ABD|ABD"},
      {"listener added by the last listener first runs in the next pass",
       [](FrameScheduler& q, std::string& t) {
         auto added = std::make_shared<bool>(false);
         q.AddFrameListener([&t] { t += "A"; });
         // The walk takes the successor before it calls a listener. B has none at that moment, so
         // D is first seen by the second pass.
         q.AddFrameListener([&t, &q, added] {
           t += "B";
           if (!*added) q.AddFrameListener([&t] { t += "D"; });
           *added = true;
         });
       },
       "AB|ABD"},
      // Removing another listener: a removed listener is never called again,
      // not even when it was the successor the walk had already taken.
      {"removing the successor skips only the removed listener",
       [](FrameScheduler& q, std::string& t) {
         auto b = std::make_shared<Handle>();
         // B is the successor the walk already holds when A removes it. The walk must move on to C
         // without calling B and without ending early.
         q.AddFrameListener([&t, &q, b] {
           t += "A";
           q.RemoveFrameListener(*b);
         });
         *b = q.AddFrameListener([&t] { t += "B"; });
         q.AddFrameListener([&t] { t += "C"; });
       },
       "AC|AC"},
      {"removing a later listener that is not the successor",
       [](FrameScheduler& q, std::string& t) {
         auto c = std::make_shared<Handle>();
         q.AddFrameListener([&t, &q, c] {
           t += "A";
           q.RemoveFrameListener(*c);
         });
         q.AddFrameListener([&t] { t += "B"; });
         *c = q.AddFrameListener([&t] { t += "C"; });
       },
       "AB|AB"},
      {"removing a listener that already ran this pass",
       [](FrameScheduler& q, std::string& t) {
         auto a = std::make_shared<Handle>();
         *a = q.AddFrameListener([&t] { t += "A"; });
         q.AddFrameListener([&t] { t += "B"; });
         // A has already run when C removes it, so the first pass is unchanged and the second
         // starts at B.
         q.AddFrameListener([&t, &q, a] {
           t += "C";
           q.RemoveFrameListener(*a);
         });
       },
       "ABC|BC"},
      {"removing the successor and the one after it, then itself",
       [](FrameScheduler& q, std::string& t) {
         auto hs = std::make_shared<std::vector<Handle>>();
         // The hardest case for the walk: its current node and the next two are unlinked during
         // one call, and it must still find D. The indices are valid because the vector is full
         // before the first pass.
         hs->push_back(q.AddFrameListener([&t, &q, hs] {
           t += "A";
           q.RemoveFrameListener((*hs)[1]);
           q.RemoveFrameListener((*hs)[2]);
           q.RemoveFrameListener((*hs)[0]);
         }));
         hs->push_back(q.AddFrameListener([&t] { t += "B"; }));
         hs->push_back(q.AddFrameListener([&t] { t += "C"; }));
         hs->push_back(q.AddFrameListener([&t] { t += "D"; }));
       },
       "AD|D"},
      {"clearing from a listener stops the walk and drops queued work",
       [](FrameScheduler& q, std::string& t) {
         // Clear drops both the task queued just before it and the one queued during set-up, and B
         // is not reached. The second pass therefore adds nothing after the separator.
         q.AddFrameListener([&t, &q] {
           t += "A";
           q.Delay([&t] { t += "n"; });
           q.Clear();
         });
         q.AddFrameListener([&t] { t += "B"; });
         q.Delay([&t] { t += "x"; });
       },
       "A|"},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    FrameScheduler q(kKeep);
    std::string t;
    c.setUp(q, t);
    q.Update();
    // Keeps the two passes apart, so a listener that runs one pass late changes the text.
    t += "|";
    q.Update();
    EXPECT_EQ(t, c.expected);
  }
}

// Being linked somewhere is not enough for a removal: the foreign handle is live, but in another
// queue. The refusal must leave it there, which the F in the trace shows.
TEST_F(SchedulerPassTest, RemovalIsRefusedForStaleAndForeignHandles) {
  FrameScheduler other(kKeep);
  auto a = queue.AddFrameListener(Mark("A"));
  auto foreign = other.AddFrameListener(Mark("F"));
  EXPECT_FALSE(queue.RemoveFrameListener(foreign));
  EXPECT_FALSE(queue.RemoveFrameListener(nullptr));
  EXPECT_TRUE(queue.RemoveFrameListener(a));
  EXPECT_FALSE(queue.RemoveFrameListener(a));
  queue.Update();
  other.Update();
  EXPECT_EQ(trace, "F");
  // The handle still keeps the node after removal, so its state can be asked.
  EXPECT_FALSE(a->linked());
}

TEST_F(SchedulerPassTest, RemovedListenerReleasesWhatItCapturedAtOnce) {
  auto owner = std::make_shared<int>(7);
  std::weak_ptr<int> watch = owner;
  FrameScheduler::ListenerHandle self;
  // The handle is captured by reference, which is fine because it is declared before the pass and
  // outlives it. By the time the listener runs, the assignment has filled it.
  self = queue.AddFrameListener([this, owner, &self] {
    trace += "A";
    queue.RemoveFrameListener(self);
    EXPECT_EQ(*owner, 7);  // still alive while its own call runs
  });
  // From here the listener's captured copy keeps the integer alive, so the weak pointer shows when
  // the callback itself is released: after its own call returns, not when the handle goes.
  owner.reset();
  queue.Update();
  EXPECT_EQ(trace, "A");
  EXPECT_TRUE(watch.expired());  // though the handle still holds the node
  EXPECT_TRUE(self);
}

// Where a task is queued from decides the pass it runs in.
TEST_F(SchedulerPassTest, QueuingFromListenersAndTasks) {
  // Listeners run before the task lists are taken over, so what they queue joins the same pass. A
  // running task comes too late for that, and its work waits for the next pass.
  struct Case {
    const char* name;
    bool fromListener;
    std::function<void(FrameScheduler&, Action)> queueIt;
    int expectedPass;
  };
  const Case cases[] = {
      {"Delay from a listener", true, [](FrameScheduler& q, Action a) { q.Delay(std::move(a)); }, 1},
      {"Delay from a task", false, [](FrameScheduler& q, Action a) { q.Delay(std::move(a)); }, 2},
      {"PostTask from a listener", true, [](FrameScheduler& q, Action a) { q.PostTask(std::move(a)); }, 1},
      {"PostTask from a task", false, [](FrameScheduler& q, Action a) { q.PostTask(std::move(a)); }, 2},
      {"due timed task from a listener", true,
       [](FrameScheduler& q, Action a) { q.DelayUntil(Runtime::Time::realtimeSinceStartup(), std::move(a)); },
       1},
      {"due timed task from a task", false,
       [](FrameScheduler& q, Action a) { q.DelayUntil(Runtime::Time::realtimeSinceStartup(), std::move(a)); },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameScheduler q(kKeep);
    int pass = 0;
    int ranIn = 0;
    bool queued = false;
    // A listener runs in each pass and would queue again, overwriting the recorded pass number.
    // The flag limits it to one go; the inner task reads the pass number when it runs, not when it
    // is queued.
    Action queueOnce = [&] {
      if (queued) return;
      queued = true;
      c.queueIt(q, [&] { ranIn = pass; });
    };
    if (c.fromListener) {
      q.AddFrameListener(queueOnce);
    } else {
      // This task runs in pass 1, so "from a task" means work queued while pass 1 is already
      // running its tasks.
      q.Delay(queueOnce);
    }
    // The third pass is a margin: a task that comes a pass late shows up as 3 instead of staying
    // at 0.
    for (pass = 1; pass <= 3; ++pass) q.Update();
    EXPECT_EQ(ranIn, c.expectedPass);
  }
}

TEST_F(SchedulerPassTest, DueTimeComparisonIsLessOrEqual) {
  engine->RunFrame();
  const float now = Runtime::Time::realtimeSinceStartup();
  struct Case {
    // The fake clock stands still between reading the time and the pass, so offset 0 tests exact
    // equality and 0.001 is still in the future.
    float dueOffset;
    bool runs;
  } const cases[] = {{-0.5f, true}, {0.0f, true}, {0.001f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dueOffset);
    FrameScheduler q(kKeep);
    bool ran = false;
    q.DelayUntil(now + c.dueOffset, [&] { ran = true; });
    q.Update();
    EXPECT_EQ(ran, c.runs);
  }
  // The framework copy reads the clock at the call: a delay of 0 is due now.
  bool ran = false;
  Vantor::Scheduler::Delay([&] { ran = true; }, 0.0f);
  // Updating the queue by hand needs no component, and the time has not moved since the call, so
  // the due time equals the time of the pass.
  Vantor::Scheduler::queue().Update();
  EXPECT_TRUE(ran);
}

TEST_F(SchedulerPassTest, TimedTasksWaitForTheirTimeAndKeepTheirOrder) {
  // Creates the component that runs the static queue in each engine frame; without it the frames
  // below would pass with nothing called.
  Vantor::Scheduler::CheckInstance();
  std::vector<std::string> ran;
  Vantor::Scheduler::Delay([&] { ran.push_back("b@0.25"); }, 0.25f);
  Vantor::Scheduler::Delay([&] { ran.push_back("a@0.5"); }, 0.5f);
  Vantor::Scheduler::Delay([&] { ran.push_back("c@0.25"); }, 0.25f);
  engine->RunFrame();  // t = 0.125
  EXPECT_TRUE(ran.empty());
  engine->RunFrame();  // t = 0.25
  // Both tasks are due in the second frame and keep their insertion order, though the 0.5 task
  // queued between them is passed over.
  EXPECT_EQ(ran, (std::vector<std::string>{"b@0.25", "c@0.25"}));
  clock.AdvanceRealTime(10.0);  // a stall: real time, not game time, decides
  engine->RunFrame();
  EXPECT_EQ(ran.back(), "a@0.5");
  EXPECT_EQ(Vantor::Scheduler::queue().delayTaskCount(), 0u);
}

TEST_F(SchedulerPassTest, EmptyPassTakesTheLockOnceAndCallsNothing) {
  // The count is compared with its value before the pass, so the check pins one more lock for an
  // idle pass whatever was counted earlier.
  const auto before = queue.postLockCount();
  queue.Update();
  EXPECT_EQ(queue.postLockCount(), before + 1);
  EXPECT_EQ(queue.frameListenerCount() + queue.nextFrameTaskCount() + queue.delayTaskCount() +
                queue.postTaskCount(),
            0u);
}

// Task 3 is already in the list being run when task 2 clears the queue, so the run must stop
// there. The listener is dropped as well, which is why the second pass adds no L.
TEST_F(SchedulerPassTest, ClearFromATaskDropsTheRestOfTheRunList) {
  queue.AddFrameListener(Mark("L"));
  queue.Delay(Mark("1"));
  queue.Delay([this] {
    trace += "2";
    queue.Clear();
  });
  queue.Delay(Mark("3"));
  queue.Update();
  queue.Update();
  EXPECT_EQ(trace, "L12");
}

// Without the guard the listener would call itself through Update without end. The inner call
// returns after one logged error and the outer pass finishes.
TEST_F(SchedulerPassTest, NestedUpdateIsRefused) {
  LogCapture log;
  int passes = 0;
  queue.AddFrameListener([&] {
    ++passes;
    queue.Update();
  });
  queue.Update();
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(log.Count(LogType::Error, "[FrameScheduler] Update called inside a pass; ignored"), 1);
}

// ---- failure policies of the four copies ----

struct CopyUnderTest {
  const char* name;
  std::function<Core::FrameScheduler&()> queue;
  // Errors logged for the throwing listener over two passes: 2 if it is kept, 1 if it is dropped
  // after its first failure, 0 if failures are silent.
  int listenerLogsIn2Passes;
  // Tells keeping from dropping where the log cannot: 2 calls mean the listener stayed, 1 means it
  // was removed after the first throw.
  int failingListenerCalls;
  // 1 if a failing task is logged, 0 if it is swallowed.
  int taskLogs;
};

TEST_F(SchedulerPassTest, FailuresFollowEachCopysPolicy) {
  const std::string boom = "std::runtime_error: boom";
  const CopyUnderTest copies[] = {
      {"SrpEngine::Modules::SRPScheduler",
       []() -> FrameScheduler& { return SrpEngine::Modules::SRPScheduler::Instance().queue(); }, 2, 2, 1},
      {"Vantor::Scheduler", []() -> FrameScheduler& { return Vantor::Scheduler::queue(); }, 2, 2, 1},
      {"Vantor::SdkScheduler", []() -> FrameScheduler& { return Vantor::SdkScheduler::queue(); }, 0, 1, 0},
      {"Qel::Rendering::SRP::Modules::SRPScheduler",
       []() -> FrameScheduler& { return Qel::Rendering::SRP::Modules::SRPScheduler::Instance().queue(); }, 1,
       1, 1},
  };
  for (const CopyUnderTest& copy : copies) {
    SCOPED_TRACE(copy.name);
    FrameScheduler& q = copy.queue();
    // These queues are static and may hold work from an earlier test. The matching Clear at the
    // end matters too: the callbacks refer to locals of this loop body and must not be called
    // after it.
    q.Clear();
    LogCapture log;
    int failingCalls = 0;
    std::string ran;
    q.AddFrameListener([&] {
      ++failingCalls;
      throw std::runtime_error("boom");
    });
    q.AddFrameListener([&] { ran += "L"; });
    q.Delay([] { throw std::runtime_error("boom"); });
    q.Delay([&] { ran += "t"; });
    q.Update();
    q.Update();
    // Whatever the policy, one failure does not stop the others: the second listener runs in both
    // passes and the second task runs after the throwing one.
    EXPECT_EQ(ran, "LtL");
    EXPECT_EQ(failingCalls, copy.failingListenerCalls);
    // Listener and task failures share one text, so their counts are added: 2 + 1 = 3 for the
    // first copy, 1 + 1 = 2 for the render host.
    EXPECT_EQ(log.Count(LogType::Error, boom), copy.listenerLogsIn2Passes + copy.taskLogs);
    // An empty callback fails like any other.
    log.Clear();
    // Calling an empty std::function throws std::bad_function_call, so this goes through the task
    // policy. A listener that was kept throws again in this pass, but its text differs and is not
    // counted.
    q.Delay(Action());
    q.Update();
    EXPECT_EQ(log.Count(LogType::Error, "std::bad_function_call: bad_function_call"), copy.taskLogs);
    q.Clear();
  }
}

// ---- the module engine's copy ----

class SrpSchedulerTest : public CoreTest::ModuleEngineTest {};

// Runs a callback once from its Update, after the host's module-engine tick.
class RunInUpdate : public Runtime::MonoBehaviour {
  RUNTIME_TYPE(RunInUpdate, Runtime::MonoBehaviour)
 public:
  Action once;
  void Update() override {
    if (!once) return;
    // The callback is moved out before it is called, so it may set a new one for the next Update.
    // A moved-from std::function has an unspecified state, hence the explicit reset.
    Action f = std::move(once);
    once = nullptr;
    f();
  }
};

// Due timed tasks are collected in step 4 and run in step 5. A zero delay queued before that point
// runs in frame 1; one queued in step 5 or after the tick has missed the collection and runs in
// frame 2.
TEST_F(SrpSchedulerTest, DelayZeroBeforeAndAfterStepFour) {
  StartModuleEngine();
  auto& scheduler = SrpEngine::Modules::SRPScheduler::Instance();
  engine->RunFrame();
  // Each case queues Delay(task, 0) once, somewhere in or before frame 1,
  // whose module-engine frame is ticked first (as the host does).
  struct Case {
    const char* name;
    std::function<void(Action)> queueIt;
    int expectedFrame;
  };
  const Case cases[] = {
      {"between frames, before the module-engine frame", [&scheduler](Action a) { scheduler.Delay(a, 0.0f); },
       1},
      {"from a frame listener (step 1)",
       [&scheduler](Action a) {
         // The listener removes itself, so the task is queued once. Removal also releases the
         // callback, which breaks the loop of the handle keeping the node and the node's callback
         // keeping the handle.
         auto h = std::make_shared<Core::FrameScheduler::ListenerHandle>();
         *h = scheduler.AddFrameListener([&scheduler, h, a] {
           scheduler.Delay(a, 0.0f);
           scheduler.RemoveFrameListener(*h);
         });
       },
       1},
      {"from a task of the run list (step 5)",
       [&scheduler](Action a) { scheduler.Delay([&scheduler, a] { scheduler.Delay(a, 0.0f); }); }, 2},
      {"from a component's Update after the module-engine frame",
       [&scheduler](Action a) {
         // The callback fires in frame 1 and then leaves the component idle, so the object does
         // not disturb later frames.
         Runtime::GameObject::Create("later")->AddComponent<RunInUpdate>()->once = [&scheduler, a] {
           scheduler.Delay(a, 0.0f);
         };
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int frame = 0;
    int ranIn = 0;
    // The frame number is read when the task runs; it is still 0 during queuing, so a task called
    // on the spot would be recorded as 0.
    c.queueIt([&] { ranIn = frame; });
    for (frame = 1; frame <= 2; ++frame) engine->RunFrame();
    EXPECT_EQ(ranIn, c.expectedFrame);
  }
}

TEST_F(SrpSchedulerTest, DelayCountsFromTheFrameTimeSoItMayEndEarly) {
  StartModuleEngine();
  // The framework queue needs its component here, or its task would stay unrun for want of a pass
  // and the last check would prove nothing.
  Vantor::Scheduler::CheckInstance();
  auto& scheduler = SrpEngine::Modules::SRPScheduler::Instance();
  engine->RunFrame();  // real time 0.125
  EXPECT_FLOAT_EQ(SrpEngine::Modules::SRPTime::GetFrameTime(), 0.125f);
  clock.AdvanceRealTime(0.1);  // real time moves on within the frame: 0.225
  bool moduleRan = false;
  bool frameworkRan = false;
  // The module scheduler adds the delay to the time taken at the start of the frame, the framework
  // one to the current real time. At 0.35 the first task is past its 0.325 and has waited 0.125
  // instead of 0.2; the second is not yet due.
  scheduler.Delay([&] { moduleRan = true; }, 0.2f);              // due 0.325
  Vantor::Scheduler::Delay([&] { frameworkRan = true; }, 0.2f);  // due 0.425
  engine->RunFrame();                                            // real time 0.35
  EXPECT_TRUE(moduleRan);
  EXPECT_FALSE(frameworkRan);
}

TEST_F(SrpSchedulerTest, RunCoroutineNeedsTheModuleEngineObject) {
  auto& scheduler = SrpEngine::Modules::SRPScheduler::Instance();
  bool started = false;
  // The captures live in the lambda object, not in the coroutine frame, so the lambda is a named
  // local that outlives the routine it creates.
  auto routine = [&]() -> Runtime::Routine {
    started = true;
    co_await Runtime::NextFrame();
  };
  Runtime::RoutineHandle none = scheduler.RunCoroutine(routine());
  EXPECT_FALSE(none.valid());
  scheduler.StopShcCoroutine(none);  // nothing to stop, no object: no effect
  // Calling the lambda created the routine without entering its body, and the refused start did
  // not enter it either.
  EXPECT_FALSE(started);

  StartModuleEngine();
  Runtime::RoutineHandle handle = scheduler.RunCoroutine(routine());
  EXPECT_TRUE(handle.valid());
  // No frame has run since the start, so the body ran up to its first co_await inside
  // RunCoroutine.
  EXPECT_TRUE(started);
  EXPECT_TRUE(engine->IsRoutineAlive(handle.id()));
  scheduler.StopShcCoroutine(handle);
  EXPECT_FALSE(engine->IsRoutineAlive(handle.id()));
}

// One item goes into each of the four lists and a routine is running when Dispose is called. The
// manual Update afterwards finds nothing to call.
TEST_F(SrpSchedulerTest, DisposeDropsEverythingAndStopsRoutinesOnlyWhenInitialised) {
  StartModuleEngine();
  auto& scheduler = SrpEngine::Modules::SRPScheduler::Instance();
  auto forever = []() -> Runtime::Routine {
    for (;;) co_await Runtime::NextFrame();
  };
  Runtime::RoutineHandle handle = scheduler.RunCoroutine(forever());
  int calls = 0;
  scheduler.AddFrameListener([&] { ++calls; });
  scheduler.Delay([&] { ++calls; });
  scheduler.Delay([&] { ++calls; }, 5.0f);
  scheduler.PostTask([&] { ++calls; });
  scheduler.Dispose();
  EXPECT_FALSE(scheduler.isInitialized());
  EXPECT_FALSE(engine->IsRoutineAlive(handle.id()));
  scheduler.Update();
  EXPECT_EQ(calls, 0);

  // A second Dispose while not initialised leaves new work alone.
  scheduler.AddFrameListener([&] { ++calls; });
  // The scheduler is no longer initialised, so this call does nothing, and the listener added
  // after the first Dispose still gets its pass.
  scheduler.Dispose();
  scheduler.Update();
  EXPECT_EQ(calls, 1);
}

// ---- the two framework copies ----

class VantorSchedulerTest : public CoreTest::FrameTest {};

// The static queue accepts work without a component, but frames do not run it. Once the object
// exists, its first frame runs the task and the listener (2), the next one the listener alone (3).
TEST_F(VantorSchedulerTest, WorkQueuedBeforeTheObjectWaitsForIt) {
  int calls = 0;
  Vantor::Scheduler::Delay([&] { ++calls; });
  Vantor::Scheduler::AddFrameListener([&] { ++calls; });
  engine->RunFrames(2);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(Vantor::Scheduler::InstanceExists());  // queuing does not create it

  Vantor::CreateFrameworkSchedulers();
  engine->RunFrame();
  EXPECT_EQ(calls, 2);
  engine->RunFrame();
  EXPECT_EQ(calls, 3);
}

// Unlike the other framework copy, creating this object discards what was queued before. The late
// task adds 10 so the total tells which ran: 10 is the late one alone, 12 would mean all three.
TEST_F(VantorSchedulerTest, SdkSchedulerDropsWorkQueuedBeforeItsObject) {
  int calls = 0;
  Vantor::SdkScheduler::PostTask([&] { ++calls; });
  Vantor::SdkScheduler::Delay([&] { ++calls; });
  Vantor::SdkScheduler::CheckInstance();
  Vantor::SdkScheduler::PostTask([&] { calls += 10; });
  engine->RunFrame();
  EXPECT_EQ(calls, 10);
}

TEST_F(VantorSchedulerTest, ObjectsArePersistentNamedSchedulerAndCreatedOnce) {
  Vantor::CreateFrameworkSchedulers();
  Vantor::CreateFrameworkSchedulers();
  Vantor::Scheduler* framework = Vantor::Scheduler::Instance();
  Vantor::SdkScheduler* sdk = Vantor::SdkScheduler::Instance();
  ASSERT_TRUE(framework && sdk);
  // Both objects carry the same name, so a lookup by name could not tell them apart; the component
  // type does.
  EXPECT_NE(framework->gameObject(), sdk->gameObject());
  EXPECT_EQ(framework->gameObject()->name(), "Scheduler");
  EXPECT_EQ(sdk->gameObject()->name(), "Scheduler");
  EXPECT_EQ(framework->gameObject()->sceneHandle(), Runtime::kPersistentScene);
  EXPECT_EQ(Runtime::LiveObjects<Vantor::Scheduler>(), 1);
  EXPECT_EQ(Runtime::LiveObjects<Vantor::SdkScheduler>(), 1);
}

// Work from the destroyed component must not pass to its successor, even though the queue is
// static and the new component uses the same one.
TEST_F(VantorSchedulerTest, DestroyingTheComponentEmptiesTheListsAndTheNextInstanceIsNew) {
  Vantor::Scheduler::CheckInstance();
  Vantor::Scheduler* first = Vantor::Scheduler::Instance();
  int calls = 0;
  Vantor::Scheduler::AddFrameListener([&] { ++calls; });
  Vantor::Scheduler::Delay([&] { ++calls; }, 1.0f);
  Runtime::Object::DestroyImmediate(first->gameObject());
  EXPECT_FALSE(Vantor::Scheduler::InstanceExists());
  EXPECT_EQ(Vantor::Scheduler::queue().frameListenerCount(), 0u);
  EXPECT_EQ(Vantor::Scheduler::queue().delayTaskCount(), 0u);
  Vantor::Scheduler* second = Vantor::Scheduler::Instance();
  EXPECT_TRUE(second);
  EXPECT_EQ(Runtime::LiveObjects<Vantor::Scheduler>(), 1);
  // Twenty frames of 0.125 make 2.5 seconds, well past the 1.0 delay, so a surviving timed task
  // would have run by now.
  engine->RunFrames(20);
  EXPECT_EQ(calls, 0);
}

TEST_F(VantorSchedulerTest, ClearDropsEveryListenerAndQueuedTask) {
  Vantor::Scheduler::CheckInstance();
  int calls = 0;
  // Listeners of the engine layer are dropped too.
  Vantor::Scheduler::AddFrameListener([&] { ++calls; });
  Vantor::Scheduler::AddFrameListener([&] { ++calls; });
  Vantor::Scheduler::Delay([&] { ++calls; });
  // With a time argument, even 0, the task goes into the timed list; without one, as above, it
  // goes into the next-frame list.
  Vantor::Scheduler::Delay([&] { ++calls; }, 0.0f);
  Vantor::Scheduler::PostTask([&] { ++calls; });
  Vantor::Scheduler::Clear();
  engine->RunFrames(3);
  EXPECT_EQ(calls, 0);
  auto& q = Vantor::Scheduler::queue();
  // The counts are unsigned, so a sum of zero means that each list is empty.
  EXPECT_EQ(q.frameListenerCount() + q.nextFrameTaskCount() + q.delayTaskCount() + q.postTaskCount(), 0u);
}

TEST_F(VantorSchedulerTest, RoutinesRunOnTheComponentWhichRunCoroutineCreates) {
  int steps = 0;
  auto counting = [&]() -> Runtime::Routine {
    for (;;) {
      ++steps;
      co_await Runtime::NextFrame();
    }
  };
  // While the engine is not playing both copies refuse to start a routine, and the body is not
  // entered, as the step count shows.
  engine->SetPlaying(false);
  EXPECT_FALSE(Vantor::Scheduler::RunCoroutine(counting()).valid());
  EXPECT_FALSE(Vantor::SdkScheduler::RunCoroutine(counting()).valid());
  EXPECT_EQ(steps, 0);
  engine->SetPlaying(true);

  Runtime::RoutineHandle handle = Vantor::Scheduler::RunCoroutine(counting());
  EXPECT_TRUE(Vantor::Scheduler::InstanceExists());
  engine->RunFrames(2);
  // One step ran inside RunCoroutine and one in each of the two frames.
  EXPECT_EQ(steps, 3);
  Vantor::Scheduler::StopShcCoroutine(handle);
  engine->RunFrames(2);
  EXPECT_EQ(steps, 3);
}

TEST_F(VantorSchedulerTest, ObjectSurvivesASceneLoad) {
  Runtime::SceneManager::AddToBuild("first", [] {});
  Runtime::SceneManager::AddToBuild("second", [] {});
  engine->Start();
  Vantor::CreateFrameworkSchedulers();
  int calls = 0;
  Vantor::Scheduler::AddFrameListener([&] { ++calls; });
  // Scenes are numbered in the order they were added, so 1 is "second".
  Runtime::SceneManager::LoadScene(1);
  engine->RunFrames(2);
  EXPECT_TRUE(Vantor::Scheduler::InstanceExists());
  EXPECT_TRUE(Vantor::SdkScheduler::InstanceExists());
  // The listener ran in both frames, so the scene change cost it no pass.
  EXPECT_EQ(calls, 2);
}

// ---- the render host's copy ----

TEST_F(SchedulerPassTest, RenderHostCopyRunsRoutinesOnItsHostOnly) {
  auto& scheduler = Qel::Rendering::SRP::Modules::SRPScheduler::Instance();
  auto forever = []() -> Runtime::Routine {
    for (;;) co_await Runtime::NextFrame();
  };
  // The scheduler is a singleton that outlives the tests, so the host is cleared explicitly
  // instead of relying on what ran before.
  Qel::Rendering::SRP::Modules::SRPScheduler::SetRoutineHost(nullptr);
  EXPECT_FALSE(scheduler.RunCoroutine(forever()).valid());

  // Serves as a plain component to run routines on; its callback is left empty, so its Update does
  // nothing.
  RunInUpdate* host = Runtime::GameObject::Create("SRPEngine")->AddComponent<RunInUpdate>();
  Qel::Rendering::SRP::Modules::SRPScheduler::SetRoutineHost(host);
  scheduler.Initialize();
  Runtime::RoutineHandle handle = scheduler.RunCoroutine(forever());
  EXPECT_TRUE(engine->IsRoutineAlive(handle.id()));
  scheduler.Dispose();
  EXPECT_FALSE(engine->IsRoutineAlive(handle.id()));
  Runtime::Object::DestroyImmediate(host->gameObject());
  // The host was destroyed without being unset, and starting a routine must then be refused just
  // as with a null host.
  EXPECT_FALSE(scheduler.RunCoroutine(forever()).valid());
}

}  // namespace
