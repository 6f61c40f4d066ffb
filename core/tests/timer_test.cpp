// One-shot and repeating timers on the framework scheduler, with frames of
// 0.125 s on the fake clock.
#include "core/timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "core/vantor_scheduler.h"
#include "frame_fixture.h"
#include "runtime/clock.h"
#include "runtime/log.h"

namespace {

using Vantor::DelayTimer;
using Vantor::RepeatedTimer;

// Timers run from the scheduler's pass over its queue, so the scheduler object has to exist before
// a frame can fire one.
class TimerTest : public CoreTest::FrameTest {
 protected:
  TimerTest() { Vantor::Scheduler::CheckInstance(); }
  // Frames (from now, 1-based) in which `count` went up, over `frames` frames.
  std::vector<int> FramesThatRan(const int& count, int frames) {
    std::vector<int> ran;
    for (int f = 1; f <= frames; ++f) {
      int before = count;
      engine->RunFrame();
      // Compares before and after, so a frame in which the task ran twice would still be listed
      // once.
      if (count != before) ran.push_back(f);
    }
    return ran;
  }
};

// A delay counts scaled time. At scale 1 a frame adds 0.125 s and 1 s is reached in frame 8; at
// scale 2 it adds 0.25 s and frame 4 is enough.
TEST_F(TimerTest, OneShotAtTimeScales) {
  struct Case {
    float timeScale;
    std::vector<int> ranIn;  // over 12 frames (1.5 s of real time)
  } const cases[] = {
      {0.0f, {}},
      {1.0f, {8}},  // 1 s of game time
      {2.0f, {4}},  // 0.5 s of real time
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeScale);
    Runtime::Time::SetTimeScale(c.timeScale);
    int count = 0;
    auto timer = DelayTimer::Delay(1.0f, [&] { ++count; });
    EXPECT_EQ(FramesThatRan(count, 12), c.ranIn);
    // A timer that has fired unhooks itself; at scale 0 it never came due and is still waiting.
    EXPECT_EQ(timer->registered(), c.timeScale == 0.0f);
    // Needed for the scale 0 case: the task refers to this iteration's count and would otherwise
    // stay hooked after count is gone.
    timer->Dispose();
  }
  Runtime::Time::SetTimeScale(1.0f);
}

TEST_F(TimerTest, ZeroDelayRunsInTheFirstPassEvenWhenTimeStands) {
  Runtime::Time::SetTimeScale(0.0f);
  int count = 0;
  // The returned pointer is dropped at once, and the task still runs.
  DelayTimer::Delay(0.0f, [&] { ++count; });
  EXPECT_EQ(FramesThatRan(count, 3), std::vector<int>{1});
  Runtime::Time::SetTimeScale(1.0f);
}

TEST_F(TimerTest, FiredAndForgottenTimerIsReleasedAfterItRuns) {
  int count = 0;
  std::weak_ptr<DelayTimer> watch = DelayTimer::Delay(0.25f, [&] { ++count; });
  EXPECT_FALSE(watch.expired());  // its listener keeps it
  // 0.25 s is reached in the second frame. Running the task removes the listener, and with it the
  // last owner of the timer.
  engine->RunFrames(3);
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(Vantor::Scheduler::queue().frameListenerCount(), 0u);
}

// Speed scales the timer's own clock: at 2 the 1 s interval takes 0.5 s, which is 4 frames, and at
// 0 it never elapses.
TEST_F(TimerTest, RepeatingAtSpeeds) {
  struct Case {
    float speed;
    std::vector<int> ranIn;  // over 16 frames (2 s)
  } const cases[] = {
      {0.0f, {}},
      {1.0f, {8, 16}},
      {2.0f, {4, 8, 12, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    int count = 0;
    auto timer = RepeatedTimer::Repeat(1.0f, [&] { ++count; });
    timer->SetSpeed(c.speed);
    EXPECT_EQ(FramesThatRan(count, 16), c.ranIn);
    timer->Dispose();
  }
}

TEST_F(TimerTest, FirstDelayThenInterval) {
  int count = 0;
  auto timer = RepeatedTimer::Repeat(0.5f, 2.0f, [&] { ++count; });
  // Before the first run the time left is the first delay; the repeat interval is kept apart and
  // takes over afterwards.
  EXPECT_FLOAT_EQ(timer->LeftTime(), 0.5f);
  EXPECT_FLOAT_EQ(timer->RepeatTime(), 2.0f);
  // 0.5 s, then every 2 s: frames 4, 20, 36.
  EXPECT_EQ(FramesThatRan(count, 40), (std::vector<int>{4, 20, 36}));
  timer->Dispose();
}

TEST_F(TimerTest, LongFrameRunsOnceAndThenWaitsAFullInterval) {
  // The longest allowed frame time has to be raised first, or the 5 s frame below would reach the
  // timer cut down to that limit.
  Runtime::Time::SetMaximumDeltaTime(10.0f);
  int count = 0;
  auto timer = RepeatedTimer::Repeat(1.0f, [&] { ++count; });
  clock.SetFrameDelta(5.0);
  engine->RunFrame();
  // Five intervals fit into this frame, but the task runs once.
  EXPECT_EQ(count, 1);
  EXPECT_FLOAT_EQ(timer->LeftTime(), 1.0f);  // the overshoot is dropped
  clock.SetFrameDelta(0.125);
  EXPECT_EQ(FramesThatRan(count, 8), std::vector<int>{8});
  timer->Dispose();
  // The limit is global to the process, so the value for the other tests is put back.
  Runtime::Time::SetMaximumDeltaTime(1.0f / 3.0f);
}

TEST_F(TimerTest, FailingTasksAreLoggedAndTimersCarryOn) {
  Runtime::LogCapture log;
  int repeats = 0;
  auto once = DelayTimer::Delay(0.0f, [] { throw std::runtime_error("timer task"); });
  auto repeating = RepeatedTimer::Repeat(0.25f, [&] {
    ++repeats;
    throw std::runtime_error("timer task");
  });
  engine->RunFrames(4);
  EXPECT_FALSE(once->registered());
  EXPECT_EQ(repeats, 2);
  // One from the single timer and two from the repeating one, which comes due in frames 2 and 4.
  // The exception neither keeps the first hooked nor stops the second.
  EXPECT_EQ(log.Count(Runtime::LogType::Error, "std::runtime_error: timer task"), 3);
  repeating->Dispose();
}

TEST_F(TimerTest, DisposeTwiceAndClearFromAScript) {
  int count = 0;
  auto once = DelayTimer::Delay(0.25f, [&] { ++count; });
  once->Dispose();
  once->Dispose();
  auto repeating = RepeatedTimer::Repeat(0.25f, [&] { ++count; });
  Vantor::Scheduler::Clear();  // unhooks every timer
  engine->RunFrames(4);
  EXPECT_EQ(count, 0);
  repeating->Dispose();  // already unhooked: nothing happens
  repeating->Start();    // and it can be hooked again
  // Two frames make up the 0.25 s interval, so the restarted timer runs once. The disposed one
  // adds nothing.
  engine->RunFrames(2);
  EXPECT_EQ(count, 1);
  repeating->Start();  // a second Start does not register twice
  EXPECT_EQ(Vantor::Scheduler::queue().frameListenerCount(), 1u);
  repeating->Dispose();
}

TEST_F(TimerTest, TimersStandStillWithoutTheSchedulerObject) {
  // Destroys the object that drives the queue while the process goes on, so frames pass with
  // nothing running the timers.
  Runtime::Object::DestroyImmediate(Vantor::Scheduler::Instance()->gameObject());
  int count = 0;
  auto timer = DelayTimer::Delay(0.0f, [&] { ++count; });
  engine->RunFrames(3);
  EXPECT_EQ(count, 0);
  // Brings the scheduler object back. The timer created in the meantime was kept in the queue, and
  // so it runs in the very next frame.
  Vantor::Scheduler::CheckInstance();
  engine->RunFrame();
  EXPECT_EQ(count, 1);
}

}  // namespace
