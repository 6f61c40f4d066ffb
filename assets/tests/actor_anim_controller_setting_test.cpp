// The lazily loaded animation controller over the clip pool: interim clips,
// raised priorities, the last user's release, stored lengths and failures.
#include "assets/actor_anim_controller_setting.h"

#include <gtest/gtest.h>

#include "assets/tests/pool_fixture.h"
#include "assets/pools/typed_asset_pools.h"
#include "runtime/assets/animation_assets.h"

namespace AssetsTest {
namespace {

using namespace SrpEngine::WebGL;
using Runtime::AnimationClip;
using Runtime::LogType;

// Works on the shared AnimationClipPools instance with one setting that has two slots, idle and
// run, each backed by a clip in a bundle of its own.
class AnimControllerTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    // Keeps a request pending for a while after TryActiveClip, so that the tests can look at the
    // state before the clip arrives.
    source.delayFrames = 2;
    AnimationClipPools::Instance().Initialize();
    steppedPools.push_back(&clips());
    AddBundle("anim/idle", {Clip("idle.anim", 2.5f), Clip("pad.anim", 1.0f)});
    AddBundle("anim/run", {Clip("run.anim", 0.8f), Clip("pad.anim", 1.0f)});
    // The placeholders are 0.1 long while the items below store 2.5 and 0.8, so a length query
    // shows which of the two it read.
    idle = NewClip("Idle", 0.1f);
    run = NewClip("Run", 0.1f);
    auto* controller = Runtime::New<Runtime::AnimatorController>();
    controller->SetClips({idle, run});
    auto* overrides = Runtime::New<Runtime::AnimatorOverrideController>();
    overrides->SetRuntimeAnimatorController(controller);
    setting = Runtime::New<ActorAnimControllerSetting>();
    setting->SetName("hero_controller");
    setting->sourceController = overrides;
    // The order matters to the failure test, which changes the run item through index 1.
    setting->overrideClipItems = {{idle, "anim/idle", "idle.anim", 2.5f},
                                  {run, "anim/run", "run.anim", 0.8f}};
  }

  static WebGLAssetPools& clips() { return AnimationClipPools::Instance().pools; }
  static AnimationClip* NewClip(const char* name, float length) {
    auto* clip = Runtime::New<AnimationClip>();
    clip->SetName(name);
    clip->SetLength(length);
    return clip;
  }
  // Reads what the override controller has for a placeholder at this moment: null, an interim clip
  // or the loaded one.
  AnimationClip* Slot(const AnimationClip* placeholder) const {
    return setting->sourceController->GetOverride(placeholder);
  }
  // The clip the pool loaded for (bundle, asset), or null.
  static Runtime::Object* Pooled(const char* bundle, const char* asset) {
    const auto* item = clips().FindAssetItem(bundle, asset);
    return item ? item->asset.Get() : nullptr;
  }

  // These are the placeholders that serve as keys for the slots, not the clips that get loaded.
  AnimationClip* idle = nullptr;
  AnimationClip* run = nullptr;
  ActorAnimControllerSetting* setting = nullptr;
};

// Follows both slots from empty to loaded. With no real clip at hand the idle slot stays null; by
// the time run is asked for, the idle clip is there and fills in for it.
TEST_F(AnimControllerTest, TheFirstClipPlaysNothingAndLaterOnesPlayTheLatestRealClip) {
  setting->IncRef();
  ASSERT_TRUE(setting->isInitialized);
  EXPECT_FALSE(setting->IsHaveDefaultClip());  // the actor stays hidden
  setting->TryActiveClip(idle);
  EXPECT_EQ(Slot(idle), nullptr);
  EXPECT_FALSE(setting->IsActiveClip(idle));
  EXPECT_EQ(clips().PendingRequestCount(), 1);
  EXPECT_EQ(clips().FindAssetItem("anim/idle", "idle.anim")->loadPriority, LoadPriority::ActorAnimationClip);

  ASSERT_TRUE(FramesUntil([&] { return setting->IsActiveClip(idle); }));
  auto* realIdle = static_cast<AnimationClip*>(Pooled("anim/idle", "idle.anim"));
  ASSERT_NE(realIdle, nullptr);
  EXPECT_EQ(Slot(idle), realIdle);
  EXPECT_TRUE(setting->IsHaveDefaultClip());
  EXPECT_FALSE(setting->IsAllOVerrided());

  setting->TryActiveClip(run);
  EXPECT_EQ(Slot(run), realIdle);  // the interim clip
  setting->TryActiveClip(run);     // already loading: nothing more
  EXPECT_EQ(clips().PendingRequestCount(), 1);
  ASSERT_TRUE(FramesUntil([&] { return setting->IsActiveClip(run); }));
  EXPECT_EQ(Slot(run), Pooled("anim/run", "run.anim"));
  // The default moves on to the clip that was loaded last, so a further slot would get the run
  // clip as its interim.
  EXPECT_EQ(setting->defaultClip.Get(), Pooled("anim/run", "run.anim"));
  EXPECT_TRUE(setting->IsAllOVerrided());
  EXPECT_EQ(setting->overridedCount, 2);
  // Still one reference, although the idle clip also stood in for run: interim use takes none of
  // its own.
  EXPECT_EQ(clips().FindAssetItem("anim/idle", "idle.anim")->refCount, 1);
  // The search goes by the placeholder's name, "Run", and returns the placeholder, not the loaded
  // clip.
  EXPECT_EQ(setting->GetActiveClipInName("Run"), run);
  EXPECT_EQ(setting->GetActiveClipInName("Walk"), nullptr);
}

TEST_F(AnimControllerTest, TheLastUserCancelsPendingClipsReleasesLoadedOnesAndResetsTheSlots) {
  // A delay for this bundle alone: idle loads within the usual two frames while run is still
  // pending when the users leave, so one test covers both the release and the cancel.
  source.delays["anim/run"] = 1000;
  setting->IncRef();
  setting->IncRef();
  setting->TryActiveClip(idle);
  ASSERT_TRUE(FramesUntil([&] { return setting->IsActiveClip(idle); }));
  setting->TryActiveClip(run);
  Frames(2);
  ASSERT_EQ(clips().PendingRequestCount(), 1);

  setting->DecRef();  // one user is left: nothing changes
  EXPECT_TRUE(setting->isInitialized);
  setting->DecRef();
  EXPECT_FALSE(setting->isInitialized);
  EXPECT_EQ(clips().PendingRequestCount(), 0);
  // The pool still has the item after its last reference is gone; only the count has dropped to 0.
  EXPECT_EQ(clips().FindAssetItem("anim/idle", "idle.anim")->refCount, 0);
  EXPECT_EQ(Slot(idle), nullptr);
  EXPECT_EQ(Slot(run), nullptr);
  EXPECT_FALSE(setting->defaultClip);
  EXPECT_EQ(setting->overridedCount, 0);
  // Lets the bundle of the cancelled request arrive after all, to show that a late load no longer
  // reaches the slot.
  source.FinishSoon("anim/run");
  Frames(5);
  EXPECT_EQ(Slot(run), nullptr);  // the cancelled request never answers

  // One DecRef more than there were IncRefs: it is logged, and the count stays at 0 instead of
  // going to -1.
  setting->DecRef();
  EXPECT_EQ(log.Count(LogType::Error, "[ActorAnimControllerSetting] BigBug!!! hero_controller，引用小于0"),
            1);
  EXPECT_EQ(setting->refCount, 0);

  // The next user starts afresh, with the kept index.
  setting->IncRef();
  setting->TryActiveClip(idle);
  ASSERT_TRUE(FramesUntil([&] { return setting->IsActiveClip(idle); }));
  EXPECT_EQ(clips().FindAssetItem("anim/idle", "idle.anim")->refCount, 1);
}

TEST_F(AnimControllerTest, AHigherPriorityRaisesPendingRequestsALowerOneIsOnlyStored) {
  // Long enough that both requests are pending for the whole test, as a priority can only be
  // raised on a request that still waits.
  source.delayFrames = 1000;
  setting->IncRef();
  setting->TryActiveClip(idle);
  setting->TryActiveClip(run);
  setting->SetLoadPriority(LoadPriority::High);
  EXPECT_EQ(clips().FindAssetItem("anim/idle", "idle.anim")->loadPriority, LoadPriority::High);
  EXPECT_EQ(clips().FindAssetItem("anim/run", "run.anim")->loadPriority, LoadPriority::High);
  // The setting's own value and that of its requests part here: the setting now says Low, the two
  // pending requests stay at High.
  setting->SetLoadPriority(LoadPriority::Low);
  EXPECT_EQ(setting->loadPriority, LoadPriority::Low);
  EXPECT_EQ(clips().FindAssetItem("anim/idle", "idle.anim")->loadPriority, LoadPriority::High);
}

// Covers three sources of a length: 2.5 and 0.8 come from the override items, 3.0 from a clip that
// is no placeholder of the setting, and a null clip gives 0. No IncRef is made, so the query
// itself has to initialize the setting. Exact float comparison works because the values are passed
// on, not computed.
TEST_F(AnimControllerTest, LengthsOfPlaceholdersAreTheStoredOnes) {
  auto* other = NewClip("Other", 3.0f);
  EXPECT_EQ(setting->GetAnimationClipLength(idle), 2.5f);
  EXPECT_EQ(setting->GetAnimationClipLength(run), 0.8f);
  EXPECT_EQ(setting->GetAnimationClipLength(other), 3.0f);
  EXPECT_EQ(setting->GetAnimationClipLength(nullptr), 0.0f);
  EXPECT_TRUE(setting->isInitialized);  // built by the length query
}

TEST_F(AnimControllerTest, AFailedClipKeepsTheInterimClipAndIsAskedForAgain) {
  // No bundle of this name was added, so the load fails. The name is changed before IncRef
  // initializes the setting.
  setting->overrideClipItems[1].overrideBundleName = "anim/missing";
  setting->IncRef();
  setting->TryActiveClip(idle);
  ASSERT_TRUE(FramesUntil([&] { return setting->IsActiveClip(idle); }));
  setting->TryActiveClip(run);
  // Waits for the request to end rather than for IsActiveClip, which stays false after a failure.
  ASSERT_TRUE(FramesUntil([&] { return clips().PendingRequestCount() == 0; }));
  EXPECT_FALSE(setting->IsActiveClip(run));
  EXPECT_EQ(Slot(run), Pooled("anim/idle", "idle.anim"));
  EXPECT_EQ(
      log.Count(LogType::Error,
                "[ActorAnimControllerSetting] StaticLoadClipCallback callback asset is null anim/missing, "
                "run.anim"),
      1);
  // The failure is not remembered as final: the second try logs once more and asks the source for
  // the bundle again, which brings both counts to 2.
  setting->TryActiveClip(run);  // asked for again, with a retry of the bundle
  ASSERT_TRUE(FramesUntil([&] { return clips().PendingRequestCount() == 0; }));
  EXPECT_EQ(log.CountContaining(LogType::Error, "callback asset is null anim/missing"), 2);
  EXPECT_EQ(source.RequestCount("anim/missing"), 2);
}

// Without a source controller IncRef logs and leaves the setting uninitialized, and a later
// TryActiveClip sends no request.
TEST_F(AnimControllerTest, AMisconfiguredSettingNeverStarts) {
  setting->sourceController = nullptr;
  setting->IncRef();
  EXPECT_FALSE(setting->isInitialized);
  EXPECT_EQ(log.Count(LogType::Error, "[ActorAnimControllerSetting] 配置出错 hero_controller"), 1);
  setting->TryActiveClip(idle);
  EXPECT_EQ(clips().PendingRequestCount(), 0);
}

// There is no DecRef here: destroying the setting has to cancel the pending run request and return
// the idle reference by itself.
TEST_F(AnimControllerTest, ASettingDestroyedWhileLoadingGivesEverythingBack) {
  source.delays["anim/run"] = 3;
  setting->IncRef();
  setting->TryActiveClip(idle);
  ASSERT_TRUE(FramesUntil([&] { return setting->IsActiveClip(idle); }));
  setting->TryActiveClip(run);
  Runtime::Object::DestroyImmediate(setting);
  setting = nullptr;
  EXPECT_EQ(clips().PendingRequestCount(), 0);
  EXPECT_EQ(clips().FindAssetItem("anim/idle", "idle.anim")->refCount, 0);
  // Goes past the three frames of the run bundle, so an answer to the destroyed setting would have
  // come by now. Validate returns an empty text when it finds nothing to report.
  Frames(6);
  EXPECT_EQ(clips().Validate(), "");
}

}  // namespace
}  // namespace AssetsTest
