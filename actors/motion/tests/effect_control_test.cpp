// The effect player on a fake clock with recorded parts: the timeline of a
// default effect at speeds 1 and 2, looping, replay, pause, the two error
// logs and the calls each part receives.
#include "actors/motion/effect_control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/anim/animation.h"
#include "runtime/anim/animator.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/render/particle_system.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace ActorsTest {
namespace {

using Runtime::GameObject;
using Vantor::EffectControl;

// One effect with a part of each kind: a particle system and a legacy animation on one child, an
// animator on an inactive one. Both callbacks write their name and the time to the log, so a test
// can compare the whole timeline at once.
class EffectControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = GameObject::Create("skill_fx");
    GameObject* child = GameObject::Create("sparks");
    child->transform()->SetParent(root->transform());
    particles = child->AddComponent<Runtime::ParticleSystem>();
    GameObject* hidden = GameObject::Create("ring");
    hidden->transform()->SetParent(root->transform());
    hidden->SetActive(false);  // inactive parts are gathered too
    animator = hidden->AddComponent<Runtime::Animator>();
    clip = std::make_unique<Runtime::AnimationClip>();
    clip->SetName("spin");
    clip->SetLength(2.0f);
    legacy = child->AddComponent<Runtime::Animation>();
    legacy->SetClip(clip.get());
    // The effect drives a legacy animation differently depending on this flag: with it off the
    // animation gets Stop and Play calls, with it on it is disabled and enabled.
    legacy->SetPlayAutomatically(false);
    fx = root->AddComponent<EffectControl>();
    fx->WaitFadout([this] { log.push_back("fadeout " + Time()); });
    fx->WaitFinsh([this] { log.push_back("finish " + Time()); });
  }
  std::string Time() const { return Runtime::Format("{:.2f}", elapsed); }
  // Game time counts from the last PlayFx.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Advanced before the frame runs, so a callback fired inside the frame is logged with the
      // time at that frame's end.
      elapsed += 0.25;
      engine->RunFrame();
    }
  }
  void PlayFx() {
    // Only the time used in the log goes back to zero. The effect's own timer is left alone, so
    // the two differ when an effect is played again without a Reset.
    elapsed = 0;
    fx->Play();
  }
  // Runs frames until the finish callback, at most `limit`.
  void RunUntilFinished(int limit = 40) {
    // The limit of 40 frames, 10 s, keeps a test from hanging when the effect never stops.
    for (int i = 0; i < limit && !fx->IsStopped(); ++i) Frames(1);
  }

  // Each frame lasts 0.25 s. The clock comes before the engine, which is built on it.
  Runtime::FakeClock clock{0.25};
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
  double elapsed = 0;
  GameObject* root = nullptr;
  Runtime::ParticleSystem* particles = nullptr;
  Runtime::Animator* animator = nullptr;
  Runtime::Animation* legacy = nullptr;
  std::unique_ptr<Runtime::AnimationClip> clip;
  EffectControl* fx = nullptr;
  std::vector<std::string> log;
};

TEST_F(EffectControlTest, DefaultEffectFadesAtDurationAndFinishesAfterFadeout) {
  Frames(1);  // awake, idle
  PlayFx();
  EXPECT_EQ(fx->state(), EffectControl::PlayState::Pending);
  // Play only marks the effect as pending. Clearing the calls here shows that the particles are
  // started by the next frame, and just once.
  particles->ClearCallLog();
  Frames(1);
  EXPECT_EQ(fx->state(), EffectControl::PlayState::Playing);
  EXPECT_EQ(particles->callLog(), (std::vector<std::string>{"Play"}));
  RunUntilFinished();
  // The default duration is 5 s and the fade-out takes 1 s more, which is 20 and then 24 frames.
  EXPECT_EQ(log, (std::vector<std::string>{"fadeout 5.00", "finish 6.00"}));
  EXPECT_EQ(fx->timer(), 6.0f);  // the timer is not rewound
}

TEST_F(EffectControlTest, PlaybackSpeedStretchesEveryTime) {
  // Takes effect at once on all three kinds of part, before the effect is played.
  fx->SetPlaybackSpeed(2.0f);
  EXPECT_EQ(particles->main.simulationSpeed, 2.0f);
  EXPECT_EQ(animator->speed(), 2.0f);
  EXPECT_EQ((*legacy)["spin"]->speed, 2.0f);
  PlayFx();
  RunUntilFinished();
  // Both times are divided by the speed: 5 / 2 = 2.5 and 6 / 2 = 3.
  EXPECT_EQ(log, (std::vector<std::string>{"fadeout 2.50", "finish 3.00"}));
}

TEST_F(EffectControlTest, SpeedIsAppliedWhenThePartsAreGathered) {
  // Set before any part exists in the arrays: the first gathering applies it.
  GameObject* other = GameObject::Create("other");
  auto* ps = other->AddComponent<Runtime::ParticleSystem>();
  auto* late = other->AddComponent<EffectControl>();
  late->SetPlaybackSpeed(3.0f);
  EXPECT_EQ(ps->main.simulationSpeed, 3.0f);
  // Only the system below its own object is gathered, not the one under the fixture's root.
  EXPECT_EQ(late->ParticleSystems().size(), 1u);
}

TEST_F(EffectControlTest, LoopingPlaysUntilStopAndThenFinishesAtOnceWhenPastItsTime) {
  fx->SetIsLooping(true);
  PlayFx();
  // 40 frames are 10 s, well past the 6 s at which the same effect would have finished without
  // looping.
  Frames(40);
  EXPECT_EQ(fx->state(), EffectControl::PlayState::Playing);
  EXPECT_TRUE(log.empty());
  fx->Stop();
  // The fade-out is reported from inside Stop, without waiting for a frame.
  EXPECT_EQ(log, (std::vector<std::string>{"fadeout 10.00"}));
  Frames(1);  // timer past 6: ends on the next step
  EXPECT_EQ(log.back(), "finish 10.25");
  EXPECT_TRUE(fx->IsStopped());
}

TEST_F(EffectControlTest, PlayWhilePlayingStopsAndRestartsWithoutRewinding) {
  PlayFx();
  Frames(8);  // timer 2
  particles->ClearCallLog();
  // On a running effect Play first stops it, which fires the fade-out callback at 8 × 0.25 = 2 s,
  // and then waits for the next frame to start. The finish callback isn't called.
  fx->Play();
  EXPECT_EQ(log, (std::vector<std::string>{"fadeout 2.00"}));
  EXPECT_EQ(particles->callLog(), (std::vector<std::string>{"Stop"}));
  EXPECT_EQ(fx->state(), EffectControl::PlayState::Pending);
  EXPECT_EQ(fx->timer(), 2.0f);
  Frames(1);
  EXPECT_EQ(fx->state(), EffectControl::PlayState::Playing);
  // The timer goes on from 2, so the replay has only the rest of the duration left.
  EXPECT_EQ(fx->timer(), 2.25f);
}

TEST_F(EffectControlTest, PlayOnAFinishedEffectWithoutResetStopsAtOnce) {
  PlayFx();
  RunUntilFinished();
  log.clear();
  // Only the finish callback is set again, and the log below shows no second fade-out.
  fx->WaitFinsh([this] { log.push_back("finish again"); });
  PlayFx();
  // The timer still stands at 6 from the first run, so both limits are already behind it.
  Frames(1);  // timer past duration and fade-out: stopped and finished in one step
  EXPECT_EQ(log, (std::vector<std::string>{"finish again"}));
  fx->Reset();
  EXPECT_EQ(fx->timer(), 0.0f);
}

TEST_F(EffectControlTest, PauseFreezesTheTimerAndResumeContinuesExactly) {
  PlayFx();
  Frames(3);
  // Three frames in, the timer is at 0.75; the ten paused frames would add 2.5 if it kept running.
  const float before = fx->timer();
  particles->ClearCallLog();
  fx->Pause();
  EXPECT_TRUE(fx->IsPaused());
  EXPECT_EQ(particles->callLog(), (std::vector<std::string>{"Pause"}));
  // The animator and the legacy animation are frozen through a speed of zero, while the particle
  // system gets a Pause call; Resume has to bring the speeds back to 1.
  EXPECT_EQ(animator->speed(), 0.0f);
  EXPECT_EQ((*legacy)["spin"]->speed, 0.0f);
  Frames(10);
  EXPECT_EQ(fx->timer(), before);
  fx->Resume();
  EXPECT_EQ(animator->speed(), 1.0f);
  EXPECT_EQ((*legacy)["spin"]->speed, 1.0f);
  EXPECT_EQ(particles->callLog(), (std::vector<std::string>{"Pause", "Play"}));
  Frames(1);
  EXPECT_EQ(fx->timer(), before + 0.25f);
}

TEST_F(EffectControlTest, PartsReceiveTheirCalls) {
  // Added after the effect component but before the first Play, and still picked up. It keeps the
  // default of playing automatically, unlike the one from the set-up.
  auto* automatic = particles->gameObject()->AddComponent<Runtime::Animation>();
  automatic->SetClip(clip.get());
  // The animator's object starts out inactive; it is switched on here so the animator takes part.
  animator->gameObject()->SetActive(true);
  PlayFx();
  legacy->ClearCallLog();
  automatic->ClearCallLog();
  Frames(1);
  EXPECT_TRUE(animator->enabled());
  EXPECT_EQ(legacy->callLog(), (std::vector<std::string>{"Stop", "Play"}));
  // Disabling and enabling restarts an animation that plays by itself on enable.
  EXPECT_EQ(automatic->callLog(), (std::vector<std::string>{"Disable", "Enable"}));
  legacy->ClearCallLog();
  automatic->ClearCallLog();
  particles->ClearCallLog();
  // Stopping leaves the animator and the automatic animation disabled, while the other animation
  // is only stopped.
  fx->Stop();
  EXPECT_EQ(particles->callLog(), (std::vector<std::string>{"Stop"}));
  EXPECT_FALSE(animator->enabled());
  EXPECT_EQ(legacy->callLog(), (std::vector<std::string>{"Stop"}));
  EXPECT_FALSE(automatic->enabled());
}

TEST_F(EffectControlTest, StopWithoutChildrenLeavesNestedSystemsToTheirOwnCall) {
  GameObject* nested = GameObject::Create("nested");
  nested->transform()->SetParent(particles->transform());
  auto* inner = nested->AddComponent<Runtime::ParticleSystem>();
  GameObject* fresh = GameObject::Create("fresh_fx");
  // Takes the nested system along, so the new effect gathers both the outer and the inner one.
  particles->transform()->SetParent(fresh->transform());
  auto* own = fresh->AddComponent<EffectControl>();
  own->Play();
  Frames(1);
  inner->ClearCallLog();
  own->Stop();
  EXPECT_EQ(inner->callLog(), (std::vector<std::string>{"Stop"}));  // once: its own entry, not its parent's
}

// One error is logged when a finish callback is set on a looping effect, the other when an effect
// finishes with no such callback. Both end with the name of the effect's object.
TEST_F(EffectControlTest, TheTwoErrorLines) {
  Runtime::LogCapture capture;
  fx->SetIsLooping(true);
  int fired = 0;
  fx->WaitFinsh([&] { ++fired; });
  EXPECT_EQ(capture.Count(Runtime::LogType::Error, "该特效已设置循环，Finsh不会回调。可能造成内存泄露 skill_fx"), 1);
  PlayFx();
  Frames(2);
  // Stop ends the loop, so the effect can run out and call the finish callback after all.
  fx->Stop();
  RunUntilFinished();
  EXPECT_EQ(fired, 1);  // kept despite the warning

  fx->Reset();
  fx->SetIsLooping(false);
  PlayFx();
  RunUntilFinished();
  // Further frames after the end must not repeat the error. The count of one covers the first run
  // too, which had a callback and so added none.
  Frames(3);
  EXPECT_EQ(capture.Count(Runtime::LogType::Error,
                          "没有设置WaitFinsh回调将会很容易导致内存泄露，请添加回调并主动删除。不然就不要添加EffecControl, "
                          "skill_fx"),
            1);
}

}  // namespace
}  // namespace ActorsTest
