// The tweening stand-in: eased float tweens stepped by the frame clock,
// their callbacks, kills with and without completing, and their driver's life.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/tests/test_engine.h"
#include "runtime/anim/tween.h"

namespace {

using namespace Runtime::Tweening;
using RuntimeTest::EngineTest;

TEST(TweenEaseTest, CurvesStartAtZeroEndAtOneAndOutSineIsTheQuarterSine) {
  for (Ease e : {Ease::Linear, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InQuad, Ease::OutQuad,
                 Ease::InOutQuad, Ease::InCubic, Ease::OutCubic, Ease::InOutCubic}) {
    EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
    EXPECT_EQ(Evaluate(e, -1.0f), 0.0f);
    EXPECT_EQ(Evaluate(e, 2.0f), 1.0f);
    // This amounts to a midpoint between 0.125 and 0.875. InCubic and OutCubic sit exactly on
    // those two limits.
    EXPECT_NEAR(Evaluate(e, 0.5f) + Evaluate(e, 0.5f), 1.0f, 0.75f);
  }
  // OutSine is sin(t * pi / 2): t = 0.5 gives sin(pi / 4), and t = 1/3 gives sin(pi / 6) = 0.5.
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutSine, 0.5f), std::sin(0.25f * 3.14159265f));
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutSine, 1.0f / 3.0f), 0.5f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InOutQuad, 0.25f), 0.125f);
  // The second half is 1 - 4 * (1 - t)^3, so 0.75 gives 1 - 4 * 0.015625 = 0.9375.
  EXPECT_FLOAT_EQ(Evaluate(Ease::InOutCubic, 0.75f), 0.9375f);
}

class TweenTest : public EngineTest {
 protected:
  void SetUp() override {
    // A quarter second is exact in binary, which lets the tests compare stepped values with
    // EXPECT_EQ.
    clock.SetFrameDelta(0.25);
    engine->Start();
  }
  float value = 0.0f;
  std::vector<float> updates;
  int completes = 0;
  TweenerHandle Make(float to, float duration) {
    TweenerHandle t = Tweens::To([this] { return value; }, [this](float v) { value = v; }, to, duration);
    // The update callback runs after the setter, so it records the value already moved in that
    // step.
    t->OnUpdate([this] { updates.push_back(value); }).OnComplete([this] { ++completes; });
    return t;
  }
};

TEST_F(TweenTest, RunsOverItsDurationOnTheFrameClockAndCompletesOnce) {
  TweenerHandle t = Make(10.0f, 1.0f);
  t->SetEase(Ease::Linear);
  value = 2.0f;  // the start is read on the first step, not at creation
  engine->RunFrames(6);
  // From 2 to 10 in four quarter steps is 2 per frame. Six frames ran, so the last two must add no
  // update.
  EXPECT_EQ(updates, (std::vector<float>{4.0f, 6.0f, 8.0f, 10.0f}));
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t->IsActive());
  EXPECT_TRUE(t->IsComplete());
  EXPECT_EQ(t->StartValue(), 2.0f);
  EXPECT_EQ(Tweens::TotalPlayingTweens(), 0);
}

TEST_F(TweenTest, ScaledTimeDrivesItUnlessIndependent) {
  TweenerHandle scaled = Make(1.0f, 1.0f);
  scaled->SetEase(Ease::Linear);
  float other = 0.0f;
  TweenerHandle independent = Tweens::To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0f);
  // SetUpdate(true) detaches this tween from the time scale. After three frames it has had 0.75 s,
  // while the scaled one has had 3 * 0.25 * 0.5 = 0.375 s.
  independent->SetEase(Ease::Linear).SetUpdate(true);
  Runtime::Time::SetTimeScale(0.5f);
  engine->RunFrames(3);
  Runtime::Time::SetTimeScale(1.0f);
  EXPECT_FLOAT_EQ(value, 0.375f);
  EXPECT_FLOAT_EQ(other, 0.75f);
}

TEST_F(TweenTest, KillWithoutCompletingStopsWhereItStandsWithCompletingJumpsToTheEnd) {
  struct Case {
    bool complete;
    float value;
    int completes;
  };
  for (const Case c : {Case{false, 5.0f, 0}, Case{true, 10.0f, 1}}) {
    SCOPED_TRACE(c.complete);
    // Both cases share the fixture's value and counters, so these are reset before each new tween
    // reads its start.
    value = 0.0f;
    updates.clear();
    completes = 0;
    TweenerHandle t = Make(10.0f, 1.0f);
    t->SetEase(Ease::Linear);
    engine->RunFrames(2);
    ASSERT_EQ(value, 5.0f);
    t->Kill(c.complete);
    // With completing, a second completion here would raise the count to 2.
    t->Kill(c.complete);  // nothing on a dead tween
    engine->RunFrames(5);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(completes, c.completes);
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(t->IsComplete(), c.complete);
  }
}

TEST_F(TweenTest, KillAllCountsTheLiveOnesAndACallbackMayKillAndStartTweens) {
  TweenerHandle a = Make(10.0f, 1.0f);
  float b = 0.0f;
  TweenerHandle second;
  TweenerHandle other = Tweens::To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f);
  // The first tween's update kills the second and starts a third mid-pass.
  a->OnUpdate([&] {
    other->Kill();
    // The guard starts the third tween once only, however often the update runs.
    if (!second) second = Tweens::To([] { return 0.0f; }, [](float) {}, 1.0f, 5.0f);
  });
  engine->RunFrame();
  EXPECT_FALSE(other->IsActive());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Elapsed(), 0.0f);  // it waits for the next pass
  // The first tween and the newly started one; the killed one no longer counts.
  EXPECT_EQ(Tweens::TotalPlayingTweens(), 2);
  EXPECT_EQ(Tweens::KillAll(), 2);
  EXPECT_EQ(Tweens::TotalPlayingTweens(), 0);
  EXPECT_EQ(Tweens::KillAll(), 0);
}

TEST_F(TweenTest, ATweenKilledByItsOwnUpdateStopsThereWithOrWithoutCompleting) {
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete);
    value = 0.0f;
    completes = 0;
    TweenerHandle t = Make(8.0f, 1.0f);
    t->SetEase(Ease::Linear);
    std::vector<float> seen;
    // The closure holds state, so destroying it mid-call would be caught.
    t->OnUpdate([this, t = t.get(), complete, &seen, big = std::vector<int>(64, 1)] {
      // big[0] - 1 is 0, so the value is unchanged, but the callback has to read its captured
      // storage to compute it.
      seen.push_back(value + static_cast<float>(big[0] - 1));
      // Completing jumps to 8 and runs this update again from inside Kill. That nested call
      // records 8 and calls Kill on a tween already dead, which does nothing.
      if (value >= 4.0f) t->Kill(complete);
    });
    engine->RunFrames(4);
    EXPECT_EQ(seen, complete ? (std::vector<float>{2.0f, 4.0f, 8.0f}) : (std::vector<float>{2.0f, 4.0f}));
    EXPECT_EQ(value, complete ? 8.0f : 4.0f);
    EXPECT_EQ(completes, complete ? 1 : 0);
    EXPECT_FALSE(t->IsActive());
  }
}

TEST_F(TweenTest, TweensDieWithTheirEngineWithoutCompleting) {
  TweenerHandle t = Make(1.0f, 1.0f);
  engine->RunFrames(2);
  engine.reset();
  // The handle may still be queried after the engine that ran the tween is gone.
  EXPECT_FALSE(t->IsActive());
  EXPECT_EQ(completes, 0);
  // Without an engine the result is a null handle, so code that may run then has to check it
  // before chaining calls.
  EXPECT_EQ(Tweens::To([] { return 0.0f; }, [](float) {}, 1.0f, 1.0f), nullptr);  // no engine
  engine = std::make_unique<Runtime::Engine>(clock);
  engine->Start();
  TweenerHandle fresh = Make(1.0f, 0.25f);
  engine->RunFrames(2);
  // One frame covers the whole 0.25 s. The count of 1 is the new tween's alone, as the old one
  // added nothing.
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(fresh->IsActive());
}

}  // namespace
