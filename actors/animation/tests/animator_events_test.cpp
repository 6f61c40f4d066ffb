// Animator events against the real animator: the timeline rule as a table
// of normalised-time walks, enter and exit actions, trigger resets, the
// one-shot waits, the guarded cross-fades, the preservation across a
// disable and the delayed start.
#include "actors/animation/animator_events.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/anim/animator.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/scene/game_object.h"

namespace ActorsTest {
namespace {

using Runtime::Animator;
using Runtime::AnimatorStateInfo;
using Runtime::GameObject;
using Vantor::AnimatorAction;
using Vantor::AnimatorTimelineBehaviour;
using T = Runtime::AnimatorControllerParameterType;

// With a length of 1, one second of play equals one loop of normalised time.
Runtime::AnimatorStateData State(const std::string& name, std::vector<Runtime::StateMachineBehaviour*> behaviours = {}) {
  Runtime::AnimatorStateData s;
  s.name = name;
  s.length = 1.0f;
  for (auto* b : behaviours) s.behaviours.emplace_back(b);
  return s;
}

Runtime::AnimatorControllerParameter Param(const char* name, T type, float f = 0, int i = 0) {
  Runtime::AnimatorControllerParameter p;
  p.name = name;
  p.type = type;
  p.defaultFloat = f;
  p.defaultInt = i;
  return p;
}

// The action's parameter is empty, so Listen logs this event with a bare space before the time, as
// in "e @0.40".
AnimatorTimelineBehaviour::TimelineEvent Event(float t, const char* name) {
  AnimatorTimelineBehaviour::TimelineEvent e;
  e.normalizedTime = t;
  e.action = {name, ""};
  return e;
}

Runtime::AnimatorLayerData Layer(const char* name, std::vector<Runtime::AnimatorStateData> states) {
  Runtime::AnimatorLayerData l;
  l.name = name;
  l.states = std::move(states);
  return l;
}

class AnimatorEventsTest : public ::testing::Test {
 protected:
  // Each call creates a new object and points go and animator at it. A test may call it once per
  // table row, but has to call Listen again after each call, because a listener belongs to one
  // animator.
  void Build(std::vector<Runtime::AnimatorLayerData> layers) {
    // Earlier animators of a table still point at their controllers.
    if (controller) oldControllers.push_back(std::move(controller));
    controller = std::make_unique<Runtime::AnimatorController>();
    controller->SetLayers(std::move(layers));
    controller->SetParameters({Param("f", T::Float, 0.5f), Param("i", T::Int, 0, 2), Param("b", T::Bool), Param("hit", T::Trigger)});
    go = GameObject::Create("hero");
    animator = go->AddComponent<Animator>();
    animator->SetRuntimeAnimatorController(controller.get());
  }
  // Records every dispatch of `name` as "name param@time".
  void Listen(const std::string& name) {
    handles.push_back(Vantor::AnimatorExtensions::ListenEvent(
        *animator, name, [this, name](const std::string& param, const AnimatorStateInfo& info) {
          log.push_back(name + " " + param + Runtime::Format("@{:.2f}", info.normalizedTime));
        }));
  }
  // The order matters: listeners leave while their animators still exist, and the engine goes
  // before the controllers because the animators were given raw pointers to them.
  void TearDown() override {
    for (auto& h : handles) h.Dispose();
    engine.reset();
    controller.reset();
    oldControllers.clear();
  }
  // Declared before engine, whose initialiser uses it; members are initialised in declaration
  // order.
  Runtime::FakeClock clock{0.1};
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
  std::unique_ptr<Runtime::AnimatorController> controller;
  std::vector<std::unique_ptr<Runtime::AnimatorController>> oldControllers;
  GameObject* go = nullptr;
  Animator* animator = nullptr;
  std::vector<std::string> log;
  std::vector<Vantor::SignalHandle> handles;
};

// Walks one looping state through chosen normalised times and compares the times at which its
// single event fires. The whole part of a time is the loop number and the fraction is the place
// within that loop.
TEST_F(AnimatorEventsTest, TimelineFiresOncePerLoop) {
  struct Case {
    const char* what;
    float eventTime;
    std::vector<float> walk;  // normalised times reached by successive updates
    std::vector<std::string> fired;
  };
  // In the first row 1.2 is loop 1 at 0.2, short of 0.4, so that loop fires at 1.5. In the second
  // row 1.3 fires for loop 0, which ended without the event, and 2.1 does the same for loop 1; 2.4
  // then fires for loop 2 itself. An event at 1.5 gets nothing even from the missed-loop rule,
  // unlike one at exactly 1.0.
  const Case cases[] = {
      {"each loop at 0.4", 0.4f, {0.3f, 0.4f, 0.9f, 1.2f, 1.5f, 2.0f, 2.5f}, {"e@0.40", "e@1.50", "e@2.50"}},
      {"a missed loop fires at once, then again for the new loop", 0.4f, {1.3f, 2.1f, 2.4f},
       {"e@1.30", "e@2.10", "e@2.40"}},
      {"left at 0.9 before 0.95", 0.95f, {0.5f, 0.9f}, {}},
      {"1.0 only by the missed-loop rule", 1.0f, {0.5f, 0.99f, 1.0f, 1.5f, 2.2f}, {"e@1.00", "e@2.20"}},
      {"negative: the first update of every loop", -0.5f, {0.1f, 0.5f, 1.1f, 1.6f}, {"e@0.10", "e@1.10"}},
      {"above 1 never", 1.5f, {0.5f, 1.6f, 2.9f}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* timeline = Runtime::New<AnimatorTimelineBehaviour>();
    timeline->timelineEvents = {Event(c.eventTime, "e")};
    Build({Layer("base", {State("idle"), State("loop", {timeline})})});
    log.clear();
    Listen("e");
    Runtime::AnimatorSequencer seq(*animator);
    // Entering alone does not run the timeline: the row with the negative time expects its first
    // event at 0.10, not at 0.00.
    seq.Enter("loop");
    for (float t : c.walk) seq.AdvanceTo(t);
    std::vector<std::string> fired;
    for (const std::string& line : log) fired.push_back(line.substr(0, 1) + line.substr(line.find('@')));
    EXPECT_EQ(fired, c.fired);
    // The next row builds another animator, so this row's listeners are removed before it starts.
    for (auto& h : handles) h.Dispose();
    handles.clear();
  }
}

TEST_F(AnimatorEventsTest, EnterAndExitActionsInOrderAndTriggersResetByHash) {
  auto* actions = Runtime::New<Vantor::AnimatorStateBehaviour>();
  actions->enterActions = {{"a", "1"}, {"b", "2"}};
  actions->exitActions = {{"a", "out"}};
  auto* resets = Runtime::New<Vantor::AnimatorResetBehaviour>();
  resets->enterResets = {"hit"};
  Build({Layer("base", {State("idle"), State("attack", {actions, resets})})});
  Listen("a");
  Listen("b");
  animator->SetTrigger("hit");
  Runtime::AnimatorSequencer seq(*animator);
  // Entering at 0.2 gives the log lines a time that differs from a default of zero.
  seq.Enter("attack", 0.2f);
  EXPECT_FALSE(animator->IsTriggerSet(Animator::StringToHash("hit")));
  EXPECT_TRUE(resets->enterResets.empty());  // hashed once and dropped
  EXPECT_EQ(resets->enterResetKeys, (std::vector<int>{Animator::StringToHash("hit")}));
  seq.Enter("idle");
  EXPECT_EQ(log, (std::vector<std::string>{"a 1@0.20", "b 2@0.20", "a out@0.20"}));
  // Again: still hashed once.
  animator->SetTrigger("hit");
  seq.Enter("attack");
  // The name list was emptied on the first entry, so the second one adds no duplicate key and the
  // reset works from the stored hash.
  EXPECT_EQ(resets->enterResetKeys.size(), 1u);
  EXPECT_FALSE(animator->IsTriggerSet(Animator::StringToHash("hit")));
}

// The enter action does run here, but sending an event must not add the dispatcher component to an
// object that no one listens to.
TEST_F(AnimatorEventsTest, NobodyListeningMeansNoDispatcher) {
  auto* actions = Runtime::New<Vantor::AnimatorStateBehaviour>();
  actions->enterActions = {{"a", ""}};
  Build({Layer("base", {State("idle", {actions})})});
  Runtime::AnimatorSequencer(*animator).Enter("idle");
  EXPECT_EQ(go->GetComponent<Vantor::AnimatorEventDispatcher>(), nullptr);
}

// Both callbacks wait for the same name and must complete in the same dispatch, so a wait that
// ends must not cause its neighbour to be skipped. The third wait has no callback and is polled
// through keepWaiting.
TEST_F(AnimatorEventsTest, WaitsCompleteOnceEachAndListenersMayLeaveDuringTheCall) {
  Build({Layer("base", {State("idle")})});
  int first = 0, second = 0;
  Vantor::AnimatorExtensions::WaitEvent(*animator, "hit", [&](const std::string&, const AnimatorStateInfo&) { ++first; });
  Vantor::AnimatorExtensions::WaitEvent(*animator, "hit", [&](const std::string&, const AnimatorStateInfo&) { ++second; });
  auto wait = Vantor::AnimatorExtensions::WaitEvent(*animator, "hit");
  EXPECT_TRUE(wait->keepWaiting());
  auto* dispatcher = go->GetComponent<Vantor::AnimatorEventDispatcher>();
  ASSERT_NE(dispatcher, nullptr);
  // Comparing the masked value with the flag itself, instead of testing for non-zero, demands
  // every bit of DontSave.
  EXPECT_TRUE((dispatcher->hideFlags() & Runtime::HideFlags::DontSave) == Runtime::HideFlags::DontSave);
  dispatcher->DispatchEvent("other", "", {});
  EXPECT_EQ(first + second, 0);
  dispatcher->DispatchEvent("hit", "", {});
  // The second dispatch finds the waits already completed, so both counters stay at 1.
  dispatcher->DispatchEvent("hit", "", {});
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(wait->keepWaiting());
  EXPECT_EQ(dispatcher->nameCount(), 1u);  // dispatching "other" added no name
}

// A cross-fade is passed on only if the animator is enabled and the state exists on the requested
// layer. A rejected request leaves no entry in crossFades.
TEST_F(AnimatorEventsTest, CrossFadeGuards) {
  Build({Layer("base", {State("idle"), State("attack")}), Layer("upper", {State("wave")})});
  const int attack = Animator::StringToHash("attack"), wave = Animator::StringToHash("wave");
  struct Case {
    const char* what;
    bool disable;
    int hash, layer;
    bool expected;
  };
  const Case cases[] = {
      {"on layer 0", false, attack, 0, true},
      {"missing on layer 0", false, wave, 0, false},
      {"on its own layer", false, wave, 1, true},
      {"layer -1 is not checked", false, Animator::StringToHash("nowhere"), -1, true},
      {"disabled animator", true, attack, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    animator->SetEnabled(!c.disable);
    // Emptying the record for each row makes the expected size 1 or 0, whatever the rows before it
    // did.
    animator->ClearCrossFades();
    AnimatorExtensionsEx::CrossFadeInFixedTimeEx(*animator, c.hash, 0.2f, c.layer, 0.1f, 0.5f);
    ASSERT_EQ(animator->crossFades().size(), c.expected ? 1u : 0u);
    if (c.expected) {
      const Runtime::AnimatorCrossFade& f = animator->crossFades()[0];
      EXPECT_EQ(f.stateNameHash, c.hash);
      EXPECT_EQ(f.layer, c.layer);
      EXPECT_EQ(f.fixedTransitionDuration, 0.2f);
      EXPECT_EQ(f.fixedTimeOffset, 0.1f);
      EXPECT_EQ(f.normalizedTransitionTime, 0.5f);
    }
  }
  // The last row left the animator disabled, and the guard would reject the call below.
  animator->SetEnabled(true);
  // The overload taking a name and no layer must also start a real transition, seen here on layer
  // 0.
  AnimatorExtensionsEx::CrossFadeInFixedTimeEx(*animator, "attack", 0.2f);
  EXPECT_TRUE(animator->IsInTransition(0));
  EXPECT_EQ(animator->GetNextAnimatorStateInfo(0).shortNameHash, attack);
}

TEST_F(AnimatorEventsTest, GetAnimationClipPlainAndOverridden) {
  Runtime::AnimationClip run, runHeavy;
  run.SetName("run");
  runHeavy.SetName("run_heavy");
  Build({Layer("base", {State("idle")})});
  controller->SetClips({&run});
  EXPECT_EQ(Vantor::AnimatorExtensions::GetAnimationClip(*animator, "run"), &run);
  EXPECT_EQ(Vantor::AnimatorExtensions::GetAnimationClip(*animator, "walk"), nullptr);
  Runtime::AnimatorOverrideController over;
  over.SetRuntimeAnimatorController(controller.get());
  over.SetOverride(&run, &runHeavy);
  animator->SetRuntimeAnimatorController(&over);
  // The lookup still uses the original clip's name, "run", and returns the replacement although
  // that one is called "run_heavy".
  EXPECT_EQ(Vantor::AnimatorExtensions::GetAnimationClip(*animator, "run"), &runHeavy);
  // Covers the case without a controller, and also detaches the animator from the local override
  // controller before that goes out of scope.
  animator->SetRuntimeAnimatorController(nullptr);
  EXPECT_EQ(Vantor::AnimatorExtensions::GetAnimationClip(*animator, "run"), nullptr);
  EXPECT_FALSE(AnimatorExtensionsEx::HasController(*animator));
}

TEST_F(AnimatorEventsTest, PreserveRestoresValuesAndStatesButNotTriggers) {
  Build({Layer("base", {State("idle"), State("run")}), Layer("upper", {State("rest"), State("wave")})});
  auto* preserve = go->AddComponent<Vantor::PreserveAnimatorOnDisable>();
  engine->RunFrame();  // starts
  // These values differ both from the defaults in Build (0.5, 2, false) and from the zeros written
  // while disabled, so only a real restore can pass.
  animator->SetFloat("f", 2.5f);
  animator->SetInteger("i", 7);
  animator->SetBool("b", true);
  animator->SetTrigger("hit");
  animator->Play("run", 0);
  animator->Play("wave", 1);
  go->SetActive(false);
  // The trigger is recorded along with the other three parameters, but it is left out when the
  // values are restored.
  EXPECT_EQ(preserve->parameters().size(), 4u);
  // What a pooled object may have meanwhile.
  animator->SetFloat("f", 0);
  animator->SetInteger("i", 0);
  animator->SetBool("b", false);
  // With the trigger cleared here, finding it set after enabling could only come from the restore.
  animator->ResetTrigger("hit");
  go->SetActive(true);
  EXPECT_EQ(animator->GetFloat("f"), 2.5f);
  EXPECT_EQ(animator->GetInteger("i"), 7);
  EXPECT_TRUE(animator->GetBool("b"));
  EXPECT_FALSE(animator->IsTriggerSet(Animator::StringToHash("hit")));
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("run"));
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).IsName("wave"));
  // The snapshot is dropped once applied, so old values cannot be applied a second time.
  EXPECT_TRUE(preserve->parameters().empty());
}

// Each frame counts as one fixed step however long it really lasts. Counting real time, 5 s would
// take 150 frames at 1/30, 300 at 1/60 and 20 at 0.25, so the three rows could not agree on 250.
TEST_F(AnimatorEventsTest, DelayAnimatorCountsFramesNotSeconds) {
  Runtime::Time::SetFixedDeltaTime(0.02f);
  for (double frame : {1.0 / 30.0, 1.0 / 60.0, 0.25}) {
    SCOPED_TRACE(frame);
    clock.SetFrameDelta(frame);
    Build({Layer("base", {State("idle")})});
    auto* delay = go->AddComponent<DelayAnimator>();
    int frames = 0;
    engine->RunFrame();
    EXPECT_FALSE(animator->enabled());
    ++frames;
    // The limit turns an animator that is never enabled into a failed expectation instead of an
    // endless loop.
    while (!animator->enabled() && frames < 1000) {
      engine->RunFrame();
      ++frames;
    }
    // The tolerance of one frame allows for rounding when 0.02f is added up repeatedly.
    EXPECT_NEAR(frames, 250, 1);  // 5 s of 0.02 s steps, one a frame
    EXPECT_FALSE(delay->needDelay);
  }
}

}  // namespace
}  // namespace ActorsTest
