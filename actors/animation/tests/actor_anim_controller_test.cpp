// The actor's animation controller over the real clip setting and clip
// pool, whose bundle downloads end on demand: hidden until the first clip,
// pre-activation, clips asked for as states are entered and blended to, the
// reference dropped on a low-memory disable, and a clip that never loads.
#include "actors/animation/actor_anim_controller.h"

#include <gtest/gtest.h>

#include "actors/render/actor_render.h"
#include "assets/pools/typed_asset_pools.h"
#include "assets/tests/pool_fixture.h"
#include "core/device/system_infos.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace {

using namespace SrpEngine::WebGL;
using AssetsTest::Clip;
using Runtime::AnimationClip;

// Builds a three-state animator whose clips each have a bundle behind them, and leaves the timing
// to the tests: a download stays open until Deliver or FinishSoon ends it. Frames and FramesUntil
// move time on, and the assertions look at the setting, the pool and the renderer in between.
class ActorAnimTest : public AssetsTest::PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    // A process-wide switch, turned off again in TearDown so that it does not leak into other
    // tests.
    SrpEngine::SystemInfos::s_isAssetBundle = true;
    // The registry is static too, so entries left by an earlier test would upset the counts.
    ActorAnimControllers::Clear();
    source.delayFrames = 1000;  // every download ends when a test says so
    AnimationClipPools::Instance().Initialize();
    // Adds the clip pool to those the fixture steps with each frame; without a step, its requests
    // would not be passed on.
    steppedPools.push_back(&clips());
    AddBundle("anim/idle", {Clip("idle.anim", 2.5f)});
    AddBundle("anim/run", {Clip("run.anim", 0.8f)});
    AddBundle("anim/jump", {Clip("jump.anim", 1.2f)});
    idle = NewClip("Idle");
    run = NewClip("Run");
    jump = NewClip("Jump");
    // One behaviour instance serves all three states, so entering any of them reports to the same
    // object.
    auto* behaviour = Runtime::New<ActorAnimStateMachineBehaviour>();
    auto state = [&](const char* name, AnimationClip* clip) {
      return Runtime::AnimatorStateData{name, {clip}, 0.0f, 1.0f, true, {behaviour}};
    };
    auto* controller = Runtime::New<Runtime::AnimatorController>();
    controller->SetLayers({Runtime::AnimatorLayerData{"Base", 0, {state("Idle", idle), state("Run", run),
                                                                   state("Jump", jump)}}});
    overrides = Runtime::New<Runtime::AnimatorOverrideController>();
    overrides->SetRuntimeAnimatorController(controller);
    setting = Runtime::New<ActorAnimControllerSetting>();
    setting->SetName("hero_controller");
    // The override controller is also what every actor's animator runs, so actors in one test
    // share the setting, its clips and its reference count.
    setting->sourceController = overrides;
    // Each entry ties a placeholder clip to the bundle, the asset and the length of the real one.
    // Bundle and asset names must match those given to AddBundle above.
    setting->overrideClipItems = {{idle, "anim/idle", "idle.anim", 2.5f},
                                  {run, "anim/run", "run.anim", 0.8f},
                                  {jump, "anim/jump", "jump.anim", 1.2f}};
  }
  void TearDown() override {
    SrpEngine::SystemInfos::s_isAssetBundle = false;
    PoolTest::TearDown();
  }

  static WebGLAssetPools& clips() { return AnimationClipPools::Instance().pools; }
  static AnimationClip* NewClip(const char* name) {
    auto* clip = Runtime::New<AnimationClip>();
    clip->SetName(name);
    // Deliberately different from the lengths in the setting (2.5, 0.8 and 1.2), so a test can
    // tell which source a length came from.
    clip->SetLength(0.1f);
    return clip;
  }

  struct Actor {
    Runtime::GameObject* go;
    Runtime::Animator* animator;
    ActorAnimController* controller;
    ActorRender* hub;
    Runtime::Renderer* renderer;
    // Reads the outcome on the renderer itself, whereas animReason looks at one cause kept in the
    // hub.
    bool hidden() const { return renderer->forceRenderingOff(); }
    // Tests bit 2, the value 4, of the hub's mask. A mask of 5 (binary 101) gives true, a mask of
    // 3 (binary 011) gives false, although other reasons are set there.
    bool animReason() const { return (hub->forceRenderingOffFlag & (1 << 2)) != 0; }
  };
  Actor MakeActor(const char* name = "hero") {
    Actor a{};
    a.go = Runtime::GameObject::Create(name);
    // Kept inactive while it is put together, so that the controller is first enabled with its
    // animator, setting and renderer already in place.
    a.go->SetActive(false);
    Runtime::GameObject* body = Runtime::GameObject::Create("body");
    body->transform()->SetParent(a.go->transform(), false);
    a.renderer = body->AddComponent<Runtime::SkinnedMeshRenderer>();
    a.animator = a.go->AddComponent<Runtime::Animator>();
    a.animator->SetRuntimeAnimatorController(overrides);
    a.controller = a.go->AddComponent<ActorAnimController>();
    a.controller->animator = a.animator;
    a.controller->setting = setting;
    a.hub = a.go->AddComponent<ActorRender>();
    a.hub->renderAttach.renderers.emplace_back(a.renderer);
    a.go->SetActive(true);
    return a;
  }
  bool Loaded(AnimationClip* clip) const { return setting->IsActiveClip(clip); }
  // The clip pool has a request or the clip for it.
  static bool Asked(const char* bundle, const char* asset) { return clips().FindAssetItem(bundle, asset) != nullptr; }
  // Lets a pending download end and waits for its clip.
  void Deliver(const char* bundle, AnimationClip* clip) {
    Frames(1);  // the pool passes the request on in its step
    source.FinishSoon(bundle);
    // A failed ASSERT returns from this helper only. The calling test carries on, so its later
    // failures may merely follow from this one.
    ASSERT_TRUE(FramesUntil([&] { return Loaded(clip); }, 5));
  }

  AnimationClip* idle = nullptr;
  AnimationClip* run = nullptr;
  AnimationClip* jump = nullptr;
  Runtime::AnimatorOverrideController* overrides = nullptr;
  ActorAnimControllerSetting* setting = nullptr;
};

// Covers the first clip from request to display. Just the clip being played may be asked for, and
// five frames without a delivery must not reveal the actor.
TEST_F(ActorAnimTest, AnActorIsHiddenUntilItsFirstClipArrivesAndShownTheFrameAfter) {
  Actor a = MakeActor();
  EXPECT_TRUE(a.controller->isInitialized);
  EXPECT_EQ(setting->refCount, 1);
  EXPECT_EQ(ActorAnimControllers::Find(a.animator), a.controller);
  EXPECT_TRUE(a.hidden());
  EXPECT_TRUE(Asked("anim/idle", "idle.anim"));  // the clip the animator plays
  EXPECT_FALSE(Asked("anim/run", "run.anim"));
  Frames(5);
  EXPECT_TRUE(a.hidden());

  // Deliver's extra frame is not needed, because the five frames above have already passed the
  // request on.
  source.FinishSoon("anim/idle");
  ASSERT_TRUE(FramesUntil([&] { return Loaded(idle); }, 5));
  // The check allows one more frame after the clip's arrival for the actor to be shown.
  Frames(1);
  EXPECT_FALSE(a.hidden());
  EXPECT_FALSE(a.animReason());
}

TEST_F(ActorAnimTest, PreActivationRunsItsActionInsideTheCallWhenNothingIsLeftToLoad) {
  Actor a = MakeActor();
  Deliver("anim/idle", idle);
  struct Case {
    const char* names;
    bool forceOff;
  };
  // The cases are a loaded clip, two names the controller does not have, a mix of both, and no
  // name at all. Unknown names must not hold the action back, and even with forceOff set the actor
  // stays visible because there is nothing to wait for.
  for (const Case& c : {Case{"Idle", true}, Case{"Walk,Swim", true}, Case{"Idle,Walk", false}, Case{"", false}}) {
    int ran = 0;
    a.controller->PreActiveClip(c.names, c.forceOff, [&] { ++ran; });
    // No frame passes between the call and this check, so a count of 1 proves that the action ran
    // inside the call.
    EXPECT_EQ(ran, 1) << c.names;
    EXPECT_FALSE(a.hidden()) << c.names;
  }
  EXPECT_FALSE(Asked("anim/run", "run.anim"));
}

TEST_F(ActorAnimTest, ASecondPreActivationReplacesTheFirstActionAndHidesUntilItsClipsLoad) {
  Actor a = MakeActor();
  Deliver("anim/idle", idle);
  ASSERT_FALSE(a.hidden());
  int first = 0, second = 0;
  a.controller->PreActiveClip("Run", true, [&] { ++first; });
  EXPECT_TRUE(a.hidden());  // waits for Run
  // Replaces the pending action and widens the wait to Jump and Run, but without asking for the
  // actor to be hidden.
  a.controller->PreActiveClip("Jump,Run", false, [&] { ++second; });
  Deliver("anim/run", run);
  Frames(1);
  // Run's arrival ends the hiding, although the second action still waits for Jump. Visibility and
  // the action are thus settled separately.
  EXPECT_FALSE(a.hidden());
  EXPECT_EQ(second, 0);  // Jump is still on its way
  Deliver("anim/jump", jump);
  Frames(1);
  // The replaced action must never run, even though the one clip it waited for has loaded.
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // Further frames show that the action is dropped after running once.
  Frames(3);
  EXPECT_EQ(second, 1);
}

TEST_F(ActorAnimTest, EnteringAStateAsksForItsClipsAndItsBlendTargetsUntilEveryClipHasLoaded) {
  Actor a = MakeActor();
  Runtime::AnimatorSequencer seq(*a.animator);
  seq.Enter("Run");
  EXPECT_TRUE(Asked("anim/run", "run.anim"));
  EXPECT_FALSE(Asked("anim/jump", "jump.anim"));
  // Jump is asked for when the blend towards it starts, before the state has been entered in full.
  seq.AdvanceTo(0.5f).BlendTo("Jump", 0.2f);
  EXPECT_TRUE(Asked("anim/jump", "jump.anim"));
  seq.Leave();

  Deliver("anim/idle", idle);
  Deliver("anim/run", run);
  Deliver("anim/jump", jump);
  ASSERT_TRUE(setting->IsAllOVerrided());
  // Both counts are taken because a new request waits in the pool until its next step. The
  // source's count alone would miss one made by the line that follows.
  const std::size_t requests = source.requests.size();
  const int pending = clips().PendingRequestCount();
  seq.Enter("Idle").BlendTo("Run").Leave().Enter("Jump");
  EXPECT_EQ(source.requests.size(), requests);
  EXPECT_EQ(clips().PendingRequestCount(), pending);
}

TEST_F(ActorAnimTest, ANonMainActorDisabledOnALowDeviceDropsItsReferenceAndStartsOverWhenEnabled) {
  // The low capacity is set before the actors exist, so it holds for all of their enabling and
  // disabling.
  WebGLMemory::memoryCapacity = WebGLMemory::MemoryCapacity::Low;
  Actor main = MakeActor("main");
  main.hub->SetIsMainRole(true);
  EXPECT_TRUE(main.controller->isMainRole);
  Actor npc = MakeActor("npc");
  EXPECT_EQ(setting->refCount, 2);
  Deliver("anim/idle", idle);

  main.go->SetActive(false);  // the main role keeps its reference
  EXPECT_EQ(setting->refCount, 2);
  main.go->SetActive(true);

  // Set by hand, so that the check after the disable proves the reason was cleared and not merely
  // absent.
  npc.hub->SetForceRenderingOff(ActorRender::RenderingReason::Anim, true);
  npc.go->SetActive(false);
  EXPECT_FALSE(npc.controller->isInitialized);
  EXPECT_FALSE(npc.animReason());
  // Of the two references the main actor's remains, and the npc has also left the registry.
  EXPECT_EQ(setting->refCount, 1);
  EXPECT_EQ(ActorAnimControllers::Find(npc.animator), nullptr);

  // The reference goes on a disable, so the actor gives up the main role while inactive and then
  // has to be enabled and disabled once more. The count goes from 1 to 0.
  main.go->SetActive(false);
  main.controller->SetIsMainRole(false);
  main.go->SetActive(true);
  main.go->SetActive(false);  // the last user: every clip goes back
  EXPECT_EQ(setting->refCount, 0);
  EXPECT_FALSE(setting->isInitialized);
  // The pool still holds the item with a count of 0, so giving a clip back does not remove it at
  // once.
  EXPECT_EQ(clips().FindAssetItem("anim/idle", "idle.anim")->refCount, 0);

  npc.go->SetActive(true);
  EXPECT_TRUE(npc.controller->isInitialized);
  EXPECT_EQ(setting->refCount, 1);
  // Its clip is asked for again (the pool still has it, so it may come at once).
  ASSERT_TRUE(FramesUntil([&] { return Loaded(idle); }, 10));
  // Back to exactly 1: starting over takes one reference to the clip, not one for each earlier
  // enable.
  EXPECT_EQ(clips().FindAssetItem("anim/idle", "idle.anim")->refCount, 1);
  Frames(1);
  EXPECT_FALSE(npc.hidden());
}

TEST_F(ActorAnimTest, AFailingClipKeepsTheActorHiddenWithOneLoadPendingAtATime) {
  // Overrides the long default delay for this bundle, so that failures come back within the loop
  // and retries can be seen.
  source.delays["anim/jump"] = 1;
  source.FailNext("anim/jump", LoadResult::NotExists, 1000);
  Actor a = MakeActor();
  Deliver("anim/idle", idle);
  int ran = 0;
  // Idle has loaded, so from here on the missing Jump alone keeps the actor hidden and the action
  // waiting.
  a.controller->PreActiveClip("Jump", true, [&] { ++ran; });
  int maxPending = 0;
  for (int i = 0; i < 100; ++i) {
    Frames(1);
    EXPECT_TRUE(a.hidden());
    maxPending = std::max(maxPending, clips().PendingRequestCount());
  }
  EXPECT_EQ(ran, 0);
  // Sampled after each of the 100 frames. Exactly 1 means a load was seen pending and no second
  // one was ever seen next to it.
  EXPECT_EQ(maxPending, 1);  // never a second one beside it
  EXPECT_GT(source.RequestCount("anim/jump"), 10);  // asked for again and again
}

TEST_F(ActorAnimTest, ClipLengthsComeFromTheSettingAndTheClipsOwnForOthers) {
  Actor a = MakeActor();
  AnimationClip* other = NewClip("Other");
  other->SetLength(3.0f);
  // The setting's 0.8 wins over the clip's own 0.1. A clip the setting does not list gives its own
  // length, here 3.0, and null gives 0.
  EXPECT_FLOAT_EQ(a.controller->GetAnimationClipLength(run), 0.8f);
  EXPECT_FLOAT_EQ(a.controller->GetAnimationClipLength(other), 3.0f);
  EXPECT_FLOAT_EQ(a.controller->GetAnimationClipLength(nullptr), 0.0f);
  // With asset bundles off the setting's length is passed over, so the same clip now reports its
  // own 0.1.
  SrpEngine::SystemInfos::s_isAssetBundle = false;
  EXPECT_FLOAT_EQ(a.controller->GetAnimationClipLength(run), 0.1f);
}

TEST_F(ActorAnimTest, TheInstanceFactorysPriorityReachesTheSetting) {
  Actor a = MakeActor();
  // Looked up through the interface, so the caller needs no knowledge of the controller's type.
  auto* attach = a.go->GetComponent<IAnimControllerAttach>();
  ASSERT_EQ(attach, a.controller);
  attach->SetLoadPriority(LoadPriority::High);
  EXPECT_EQ(setting->loadPriority, LoadPriority::High);
  // Idle has not been delivered, so this shows the new priority reaching a request made before the
  // change.
  EXPECT_EQ(clips().FindAssetItem("anim/idle", "idle.anim")->loadPriority, LoadPriority::High);
}

TEST_F(ActorAnimTest, TheRegistryKeepsTheFirstControllerOfAnAnimator) {
  Actor a = MakeActor();
  auto* second = a.go->AddComponent<ActorAnimController>();  // no setting: never registers
  second->animator = a.animator;
  // Both controllers name the same animator, and the entry already there must win.
  ActorAnimControllers::AddController(second);
  EXPECT_EQ(ActorAnimControllers::Find(a.animator), a.controller);
  // Removal has to compare the controller and not just the animator, or this call would throw out
  // the first one's entry.
  ActorAnimControllers::RemoveController(second);  // not the registered one
  EXPECT_EQ(ActorAnimControllers::Find(a.animator), a.controller);
  // Null is ignored: the count stays at 1.
  ActorAnimControllers::AddController(nullptr);
  EXPECT_EQ(ActorAnimControllers::Count(), 1);
  Runtime::Object::DestroyImmediate(a.controller);
  EXPECT_EQ(ActorAnimControllers::Count(), 0);
  EXPECT_EQ(setting->refCount, 0);

  // An animator that goes first leaves no entry behind once its controller goes.
  Actor b = MakeActor("other");
  // Confirms that the entry exists, so that the final count of 0 can only come from its removal.
  ASSERT_EQ(ActorAnimControllers::Count(), 1);
  // With the animator destroyed first, the controller must still find and remove its entry when
  // its own turn comes.
  Runtime::Object::DestroyImmediate(b.animator);
  Runtime::Object::DestroyImmediate(b.controller);
  EXPECT_EQ(ActorAnimControllers::Count(), 0);
}

// Without a controller there is no clip to wait for, so the action runs inside the call and is not
// lost. The main-role flag is still kept on the hub itself.
TEST_F(ActorAnimTest, AHubWithoutAControllerRunsThePreActivationAtOnce) {
  Runtime::GameObject* go = Runtime::GameObject::Create("prop");
  auto* hub = go->AddComponent<ActorRender>();
  int ran = 0;
  hub->PreActiveAnimationClip("Idle", true, [&] { ++ran; });
  EXPECT_EQ(ran, 1);
  hub->SetIsMainRole(true);  // nothing to copy to
  EXPECT_TRUE(hub->IsMainRole());
}

}  // namespace
