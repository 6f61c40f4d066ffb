// The animator: default states on enable, time advanced by speed and
// length, blends with current and next clip information, and the
// behaviours' calls as a sequencer drives the states.
#include "runtime/anim/animator.h"

#include <string>
#include <vector>

#include "runtime/tests/test_engine.h"

namespace {

using namespace Runtime;

// Filled from inside the behaviours' callbacks and compared whole, so the order of calls is
// checked too. SetUp empties it, as it outlives a single test.
std::vector<std::string> calls;

// Writes one line per callback, such as "Idle:enter L0 cur 1 next 0": state, call, layer, then the
// number of current and next clips.
class Journal : public StateMachineBehaviour {
  RUNTIME_OBJECT(Journal, StateMachineBehaviour)
 public:
  void OnStateEnter(Animator&, const AnimatorStateInfo& info, int layer, const AnimatorControllerPlayable& p) override {
    Note("enter", info, layer, p);
  }
  void OnStateUpdate(Animator&, const AnimatorStateInfo& info, int layer, const AnimatorControllerPlayable& p) override {
    Note("update", info, layer, p);
  }
  void OnStateExit(Animator&, const AnimatorStateInfo& info, int layer, const AnimatorControllerPlayable& p) override {
    Note("exit", info, layer, p);
  }
  // The state this behaviour is attached to, set by Behaviour(); Note checks that the info passed
  // in names the same one.
  std::string state;

 private:
  void Note(const char* what, const AnimatorStateInfo& info, int layer, const AnimatorControllerPlayable& p) {
    // Read through the playable during the callback, so the counts show whether a blend was under
    // way at that very moment.
    std::vector<AnimatorClipInfo> current, next;
    p.GetCurrentAnimatorClipInfo(layer, current);
    p.GetNextAnimatorClipInfo(layer, next);
    EXPECT_TRUE(info.IsName(state));
    calls.push_back(state + ":" + what + " L" + std::to_string(layer) + " cur " + std::to_string(current.size()) +
                    " next " + std::to_string(next.size()));
  }
};

class AnimatorTest : public RuntimeTest::EngineTest {
 protected:
  void SetUp() override {
    calls.clear();
    idleClip = Clip("idle", 2.0f);
    runClip = Clip("run", 0.5f);
    // Idle and Run give 0 as their own length and take the clip's. Wave has no clip and keeps its
    // own 4 seconds; it has no behaviour either, so entering it adds no line to the journal.
    AnimatorStateData idle{"Idle", {idleClip}, 0.0f, 1.0f, true, {Behaviour("Idle")}};
    AnimatorStateData run{"Run", {runClip}, 0.0f, 2.0f, true, {Behaviour("Run")}};
    AnimatorStateData wave{"Wave", {}, 4.0f, 1.0f, false, {}};
    controller = New<AnimatorController>();
    controller->SetLayers({AnimatorLayerData{"Base", 0, {idle, run}}, AnimatorLayerData{"Upper", 0, {wave}}});
    go = GameObject::Create("actor");
    // No controller is set yet, so no state has been entered; the tests assign one themselves.
    animator = go->AddComponent<Animator>();
  }
  static AnimationClip* Clip(const char* name, float length) {
    auto* clip = New<AnimationClip>();
    clip->SetName(name);
    clip->SetLength(length);
    return clip;
  }
  static Ref<StateMachineBehaviour> Behaviour(const char* state) {
    auto* b = New<Journal>();
    b->state = state;
    return Ref<StateMachineBehaviour>(b);
  }

  AnimationClip* idleClip = nullptr;
  AnimationClip* runClip = nullptr;
  AnimatorController* controller = nullptr;
  GameObject* go = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, EnablingEntersTheDefaultStatesAndTheFrameAdvancesThemBySpeedOverLength) {
  animator->SetRuntimeAnimatorController(controller);
  // Both layers enter their first state, but only Idle has a behaviour to report it.
  EXPECT_EQ(calls, (std::vector<std::string>{"Idle:enter L0 cur 1 next 0"}));
  ASSERT_EQ(animator->layerCount(), 2);
  AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("Idle"));
  EXPECT_FLOAT_EQ(info.length, 2.0f);  // the clip's
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(1).length, 4.0f);  // its own

  animator->SetSpeed(2.0f);
  engine->RunFrame();  // 0.1 s × 2 over 2 s
  // 0.1 s at speed 2 is 0.2 s: 0.2 / 2 = 0.1 on the first layer and 0.2 / 4 = 0.05 on the second.
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f, 1e-5);
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(1).normalizedTime, 0.05f, 1e-5);

  calls.clear();
  go->SetActive(false);
  engine->RunFrame();  // a disabled animator is not stepped
  go->SetActive(true);
  // The single line also shows that disabling sent no exit and the skipped frame no update.
  EXPECT_EQ(calls, (std::vector<std::string>{"Idle:enter L0 cur 1 next 0"}));
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);  // restarted
}

TEST_F(AnimatorTest, TheSequencerEntersAdvancesBlendsAndLeaves) {
  animator->SetRuntimeAnimatorController(controller);
  calls.clear();
  AnimatorSequencer seq(*animator);
  seq.Enter("Run", 0.25f);
  // A direct switch: the old state leaves before the new one enters, and neither call sees a next
  // clip.
  EXPECT_EQ(calls, (std::vector<std::string>{"Idle:exit L0 cur 1 next 0", "Run:enter L0 cur 1 next 0"}));
  EXPECT_EQ(animator->GetCurrentAnimatorClipInfo(0)[0].clip, runClip);

  calls.clear();
  // The argument is the normalized time to reach, not a step: from 0.25 the state ends at 0.75,
  // not at 1.
  seq.AdvanceTo(0.75f);
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f, 1e-5);
  EXPECT_EQ(calls, (std::vector<std::string>{"Run:update L0 cur 1 next 0"}));

  calls.clear();
  seq.BlendTo("Idle", 0.5f);
  EXPECT_TRUE(animator->IsInTransition(0));
  // Run gets no exit yet, since it stays current while Idle blends in as next.
  EXPECT_EQ(calls, (std::vector<std::string>{"Idle:enter L0 cur 1 next 1"}));
  const auto next = animator->GetNextAnimatorClipInfo(0);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].clip, idleClip);
  EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Idle"));

  calls.clear();
  seq.Leave();
  EXPECT_FALSE(animator->IsInTransition(0));
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  // By the time Run hears its exit the blend is already over, so next is 0; Idle, now current, is
  // then updated and not entered a second time.
  EXPECT_EQ(calls, (std::vector<std::string>{"Run:exit L0 cur 1 next 0", "Idle:update L0 cur 1 next 0"}));
}

TEST_F(AnimatorTest, AControllerThatGoesFirstLeavesTheAnimatorWithoutLayers) {
  animator->SetRuntimeAnimatorController(controller);
  // Destroyed while the animator still uses it. The frame and the calls after it must cope with
  // the missing controller, and Play has only to return.
  Object::DestroyImmediate(controller);
  engine->RunFrame();
  EXPECT_EQ(animator->layerCount(), 0);
  EXPECT_TRUE(animator->GetCurrentAnimatorClipInfo(0).empty());
  animator->Play("Idle");
}

TEST_F(AnimatorTest, UnknownStatesAndLayersChangeNothing) {
  animator->SetRuntimeAnimatorController(controller);
  calls.clear();
  animator->Play("Jump");
  // Run exists, but the controller has just two layers, so layer 5 must be ignored.
  animator->CrossFadeInFixedTime(Animator::StringToHash("Run"), 0.2f, 5);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(animator->GetCurrentAnimatorClipInfo(7).empty());
  EXPECT_FALSE(animator->HasState(1, Animator::StringToHash("Run")));
  EXPECT_TRUE(animator->HasState(0, Animator::StringToHash("Run")));
  animator->Play("Wave");  // found on the second layer
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(1).normalizedTime, 0.0f);
}

TEST_F(AnimatorTest, AnOverrideControllerPlaysItsBaseLayersWithTheSlotClipsLengths) {
  auto* over = New<AnimatorOverrideController>();
  over->SetRuntimeAnimatorController(controller);
  AnimationClip* realIdle = Clip("real_idle", 5.0f);
  over->SetOverride(idleClip, realIdle);
  animator->SetRuntimeAnimatorController(over);
  EXPECT_EQ(animator->layerCount(), 2);
  // The replacement's 5 seconds, not the placeholder's 2.
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).length, 5.0f);
  // The clip information names the state's own clip: the placeholder.
  EXPECT_EQ(animator->GetCurrentAnimatorClipInfo(0)[0].clip, idleClip);
  // The override is kept apart from the base controller, which still lists its own clips in state
  // order.
  EXPECT_EQ(controller->animationClips(), (std::vector<AnimationClip*>{idleClip, runClip}));
}

}  // namespace
