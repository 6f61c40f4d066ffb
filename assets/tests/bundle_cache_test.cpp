// The bundle cache over real bundles of the runtime.
#include <gtest/gtest.h>

#include <memory>

#include "assets/tests/bundle_fixture.h"
#include "assets/webgl_base_res.h"
#include "assets/download/webgl_bundle_cache.h"
#include "runtime/assets/text_asset.h"
#include "runtime/engine.h"
#include "runtime/log.h"

namespace AssetsTest {
namespace {

using SrpEngine::WebGL::WebGLBundleCache;
using UnloadType = WebGLBundleCache::AssetBundleUnloadType;
using BundleState = WebGLBundleCache::AssetBundleState;

// Fixture for the static bundle cache, fed with small bundles opened from memory. A bundle is
// cached with no holder, GetAssetBundle takes a reference and ReleaseAssetBundle drops one. The
// last release only queues the bundle, and a later Update closes it. Tests keep a Runtime::Ref to
// a bundle because it turns false once the bundle is unloaded.
class BundleCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TickModuleFrames(engine);
    engine.Start();
    // The cache is static, so whatever an earlier test left is dropped first. Initialize must
    // follow, since a stopped cache refuses bundles.
    WebGLBundleCache::OnGameStop();
    WebGLBundleCache::Initialize();
  }
  void TearDown() override { WebGLBundleCache::OnGameStop(); }

  // Caches a fresh bundle under `name`; returns it.
  Runtime::AssetBundle* Cache(const std::string& name, std::int32_t size = 100) {
    // EXPECT is used because the ASSERT macros return without a value and cannot be used in a
    // function that returns one. The size is only the number the cache adds to its totals, not the
    // bundle's real length.
    Runtime::AssetBundle* bundle = OpenInMemory(MakeBundle(name));
    EXPECT_NE(bundle, nullptr);
    EXPECT_TRUE(WebGLBundleCache::CacheAssetBundle(name, bundle, size));
    return bundle;
  }

  Runtime::LogCapture log;
  Runtime::FakeClock clock{0.1};
  Runtime::Engine engine{clock};
};

TEST_F(BundleCacheTest, ReleasedAndTakenAgainBeforeTheStepStaysOpen) {
  Runtime::Ref<Runtime::AssetBundle> bundle = Cache("a");
  // Caching takes no reference; the first comes from GetAssetBundle.
  EXPECT_EQ(WebGLBundleCache::RefCount("a"), 0);
  EXPECT_EQ(WebGLBundleCache::GetAssetBundle("a"), bundle.Get());
  WebGLBundleCache::ReleaseAssetBundle("a");
  EXPECT_EQ(WebGLBundleCache::UnloadType("a"), UnloadType::UnloadTrue);
  EXPECT_EQ(WebGLBundleCache::QueuedCount(), 1);
  // Taking the bundle again removes it from the queue and resets its unload type, so the Update
  // below finds nothing to close.
  EXPECT_EQ(WebGLBundleCache::GetAssetBundle("a"), bundle.Get());
  EXPECT_EQ(WebGLBundleCache::UnloadType("a"), UnloadType::None);
  EXPECT_EQ(WebGLBundleCache::QueuedCount(), 0);
  WebGLBundleCache::Update();
  EXPECT_TRUE(bundle);
  EXPECT_EQ(WebGLBundleCache::RefCount("a"), 1);
  EXPECT_EQ(WebGLBundleCache::totalAbCount(), 1);
  EXPECT_EQ(WebGLBundleCache::totalABMemSize(), 100);
}

TEST_F(BundleCacheTest, UnloadsTwoPerStepAndKeepsTheCursor) {
  std::vector<Runtime::Ref<Runtime::AssetBundle>> bundles;
  for (const char* name : {"b0", "b1", "b2", "b3", "b4"}) {
    bundles.emplace_back(Cache(name));
    WebGLBundleCache::GetAssetBundle(name);
    WebGLBundleCache::ReleaseAssetBundle(name);
  }
  // Counts the bundles that are really open, independent of the cache's own bookkeeping.
  auto openCount = [&] {
    int n = 0;
    for (auto& b : bundles) n += b ? 1 : 0;
    return n;
  };
  WebGLBundleCache::Update();
  // Five are queued and a step closes two, oldest first, so b2, b3 and b4 remain.
  EXPECT_EQ(openCount(), 3);
  EXPECT_FALSE(bundles[0]);
  EXPECT_FALSE(bundles[1]);
  // Taking b2 back off the queue: the step goes on with b3.
  WebGLBundleCache::GetAssetBundle("b2");
  WebGLBundleCache::Update();
  // The place b2 left in the queue does not use up the step's limit: b3 and b4 both go, and only
  // b2 stays open.
  EXPECT_EQ(openCount(), 1);
  EXPECT_TRUE(bundles[2]);
  // b2 joins the queue again at the end, and the third step closes it.
  WebGLBundleCache::ReleaseAssetBundle("b2");
  WebGLBundleCache::Update();
  EXPECT_EQ(openCount(), 0);
  EXPECT_EQ(WebGLBundleCache::Count(), 0);
  EXPECT_EQ(WebGLBundleCache::totalABMemSize(), 0);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(BundleCacheTest, ForcedStepUnloadsEverythingQueued) {
  for (const char* name : {"f0", "f1", "f2", "f3"}) {
    Cache(name);
    WebGLBundleCache::GetAssetBundle(name);
    WebGLBundleCache::ReleaseAssetBundle(name);
  }
  // Passing true lifts the limit of two, so all four go in one call.
  WebGLBundleCache::UpdateUnloadAssetBundles(true);
  EXPECT_EQ(WebGLBundleCache::Count(), 0);
  // Asks the runtime too, as an empty cache alone would not prove that the bundles were closed.
  EXPECT_TRUE(Runtime::AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(BundleCacheTest, KeepListBundlesSurviveUntilGameStop) {
  auto baseRes = std::make_shared<SrpEngine::WebGL::WebGLBaseRes>();
  auto* setting = Runtime::New<SrpEngine::WebGL::WebGLBaseResSetting>();
  setting->cacheAbNames = {"keep"};
  baseRes->Initialize(*setting);
  // Must be set before "keep" is cached, because the state is chosen at caching time from the base
  // resources' list.
  WebGLBundleCache::baseRes = baseRes;

  Runtime::Ref<Runtime::AssetBundle> kept = Cache("keep", 70);
  EXPECT_EQ(WebGLBundleCache::State("keep"), BundleState::LoadedAndDontDestroy);
  // Bundles on the keep list are also summed in this separate total, here 70 for the only one.
  EXPECT_EQ(WebGLBundleCache::totalABSizeInMemPolicy(), 70);
  for (int i = 0; i < 3; ++i) WebGLBundleCache::GetAssetBundle("keep");
  EXPECT_EQ(WebGLBundleCache::RefCount("keep"), 3);
  // Takes are counted for a kept bundle but releases are ignored: three takes and five releases
  // leave the count at 3 and the queue empty.
  for (int i = 0; i < 5; ++i) WebGLBundleCache::ReleaseAssetBundle("keep");
  EXPECT_EQ(WebGLBundleCache::RefCount("keep"), 3);
  EXPECT_EQ(WebGLBundleCache::QueuedCount(), 0);
  EXPECT_FALSE(WebGLBundleCache::TryAssetBundleUnloadFalse("keep"));
  for (int i = 0; i < 5; ++i) WebGLBundleCache::Update();
  EXPECT_TRUE(kept);

  // Stopping closes even kept bundles, whatever their count, and drops the cache's hold on the
  // base resources.
  WebGLBundleCache::OnGameStop();
  EXPECT_FALSE(kept);
  EXPECT_EQ(WebGLBundleCache::baseRes, nullptr);
  EXPECT_EQ(WebGLBundleCache::totalABSizeInMemPolicy(), 0);
  // Without base resources nothing is kept.
  WebGLBundleCache::Initialize();
  Cache("keep");
  EXPECT_EQ(WebGLBundleCache::State("keep"), BundleState::Loaded);
}

TEST_F(BundleCacheTest, UnloadFalseKeepsLoadedObjectsAndUnloadTrueKillsThem) {
  Runtime::Ref<Runtime::AssetBundle> keeping = Cache("keeping");
  Runtime::Ref<Runtime::AssetBundle> killing = Cache("killing");
  // Both objects are loaded while their bundles are open; what becomes of them depends on the
  // unload type used later.
  Runtime::Ref<Runtime::TextAsset> kept = keeping->LoadAsset<Runtime::TextAsset>("text0.txt");
  Runtime::Ref<Runtime::TextAsset> killed = killing->LoadAsset<Runtime::TextAsset>("text0.txt");
  ASSERT_TRUE(kept);
  ASSERT_TRUE(killed);

  WebGLBundleCache::GetAssetBundle("keeping");
  WebGLBundleCache::GetAssetBundle("keeping");
  EXPECT_FALSE(WebGLBundleCache::TryAssetBundleUnloadFalse("keeping"));  // two holders
  EXPECT_EQ(WebGLBundleCache::QueuedCount(), 0);
  WebGLBundleCache::ReleaseAssetBundle("keeping");
  EXPECT_TRUE(WebGLBundleCache::TryAssetBundleUnloadFalse("keeping"));
  // The last holder's reference is not taken off the count when it agrees to the unload. The
  // bundle is queued with count 1.
  EXPECT_EQ(WebGLBundleCache::RefCount("keeping"), 1);
  EXPECT_EQ(WebGLBundleCache::UnloadType("keeping"), UnloadType::UnloadFalse);

  WebGLBundleCache::GetAssetBundle("killing");
  WebGLBundleCache::ReleaseAssetBundle("killing");
  // Both bundles fit into one step of two. "keeping" closes without its objects, "killing" takes
  // them along.
  WebGLBundleCache::Update();
  EXPECT_FALSE(keeping);
  EXPECT_FALSE(killing);
  EXPECT_TRUE(kept);
  // Reading the text shows that the object still has its data, not merely that the reference is
  // valid.
  EXPECT_EQ(kept->text(), std::string(64, 'a'));
  EXPECT_FALSE(killed);
}

TEST_F(BundleCacheTest, TakingAnUnloadFalseBundleInheritsTheGivenUpReference) {
  Cache("u");
  WebGLBundleCache::GetAssetBundle("u");
  ASSERT_TRUE(WebGLBundleCache::TryAssetBundleUnloadFalse("u"));
  // The old holder gave its reference up; the new taker holds the only one.
  ASSERT_NE(WebGLBundleCache::GetAssetBundle("u"), nullptr);
  // The count stays at 1 and does not rise to 2, because the previous holder will not release any
  // more.
  EXPECT_EQ(WebGLBundleCache::RefCount("u"), 1);
  EXPECT_EQ(WebGLBundleCache::UnloadType("u"), UnloadType::None);
  // With the count at 1, this single release is enough to queue the bundle. An extra count would
  // keep it open for good.
  WebGLBundleCache::ReleaseAssetBundle("u");
  WebGLBundleCache::Update();
  EXPECT_EQ(WebGLBundleCache::Count(), 0);
}

// The pool's sweep asks about the same bundle again and again through an
// EntryRef: it must answer about the bundle it names, live, and never about
// another bundle that reuses the entry's storage later.
TEST_F(BundleCacheTest, UnloadAskThroughAnEntryRefFollowsItsBundle) {
  Cache("held");
  WebGLBundleCache::GetAssetBundle("held");
  WebGLBundleCache::GetAssetBundle("held");
  // Starts out empty; the first ask below looks the bundle up by name and fills it.
  WebGLBundleCache::EntryRef ref;
  EXPECT_FALSE(WebGLBundleCache::TryAssetBundleUnloadFalse("held", ref));  // two holders
  WebGLBundleCache::ReleaseAssetBundle("held");
  EXPECT_TRUE(WebGLBundleCache::TryAssetBundleUnloadFalse("held", ref));  // the count as it is now
  EXPECT_EQ(WebGLBundleCache::UnloadType("held"), UnloadType::UnloadFalse);
  // Unloads "held" and removes its entry, which leaves ref pointing at storage that can be used
  // again.
  WebGLBundleCache::Update();
  ASSERT_EQ(WebGLBundleCache::Count(), 0);

  // The next bundle takes the unloaded entry's storage; the old ref is stale.
  Cache("other");
  WebGLBundleCache::GetAssetBundle("other");
  // The stale ref is noticed and the name looked up instead. "held" no longer exists, so the
  // answer is false with an error, and "other" is left untouched.
  EXPECT_FALSE(WebGLBundleCache::TryAssetBundleUnloadFalse("held", ref));
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "释放一个不存在的AB, held"), 1);
  EXPECT_EQ(WebGLBundleCache::UnloadType("other"), UnloadType::None);
  EXPECT_EQ(WebGLBundleCache::RefCount("other"), 1);

  // Asked again once queued, it refuses; after a stop the same name, cached
  // again, is found by name again.
  WebGLBundleCache::EntryRef otherRef;
  EXPECT_TRUE(WebGLBundleCache::TryAssetBundleUnloadFalse("other", otherRef));
  EXPECT_FALSE(WebGLBundleCache::TryAssetBundleUnloadFalse("other", otherRef));
  WebGLBundleCache::OnGameStop();
  WebGLBundleCache::Initialize();
  Cache("other");
  WebGLBundleCache::GetAssetBundle("other");
  // otherRef still dates from before the stop, yet the ask succeeds because the name leads to the
  // new entry.
  EXPECT_TRUE(WebGLBundleCache::TryAssetBundleUnloadFalse("other", otherRef));
  EXPECT_EQ(WebGLBundleCache::UnloadType("other"), UnloadType::UnloadFalse);
}

TEST_F(BundleCacheTest, DelayedReleaseHappensOnTime) {
  Runtime::Ref<Runtime::AssetBundle> bundle = Cache("d");
  WebGLBundleCache::GetAssetBundle("d");
  engine.RunFrame();
  // The start is read just before the delayed release is requested, so both count from the same
  // frame time.
  const float start = Runtime::Time::realtimeSinceStartup();
  WebGLBundleCache::DelayReleaseAssetBundle("d", 30);
  EXPECT_EQ(WebGLBundleCache::DelayedCount(), 1);
  int frames = 0;
  for (;;) {
    engine.RunFrame();
    ++frames;
    // Leaves before Update in the frame where the time is up. Each Update inside the loop
    // therefore runs too early and must leave the count at 1.
    if (Runtime::Time::realtimeSinceStartup() >= start + 30.0f) break;
    WebGLBundleCache::Update();
    ASSERT_EQ(WebGLBundleCache::RefCount("d"), 1);
  }
  // 30 s in frames of 0.1 s make 300 frames; the margin of one allows for float rounding.
  EXPECT_NEAR(frames, 300, 1);
  WebGLBundleCache::Update();
  EXPECT_EQ(WebGLBundleCache::DelayedCount(), 0);
  EXPECT_EQ(WebGLBundleCache::RefCount("d"), -1);  // released, queued and unloaded in the same step
  EXPECT_FALSE(bundle);
}

TEST_F(BundleCacheTest, MisuseIsLoggedAndChangesNoCount) {
  // Asking for an unknown bundle is an ordinary miss and is not logged, while releasing one is
  // reported as an error.
  EXPECT_EQ(WebGLBundleCache::GetAssetBundle("never"), nullptr);
  EXPECT_TRUE(log.Lines().empty());
  WebGLBundleCache::ReleaseAssetBundle("never");
  EXPECT_EQ(log.Count(Runtime::LogType::Error,
                      "[WebGLBundleCache] BigBug!!! ReleaseAssetBundle 释放一个不存在的AB, never"),
            1);

  Runtime::Ref<Runtime::AssetBundle> first = Cache("a");
  // Nobody holds "a", so this release would take the count to -1. That value is logged, and the
  // count is put back to 0.
  WebGLBundleCache::ReleaseAssetBundle("a");
  EXPECT_EQ(log.Count(Runtime::LogType::Error,
                      "[WebGLBundleCache] BigBug!!! ReleaseAssetBundle 释放引用小于0， a, -1"),
            1);
  EXPECT_EQ(WebGLBundleCache::RefCount("a"), 0);
  // The bundle can still be taken and released normally.
  WebGLBundleCache::GetAssetBundle("a");
  WebGLBundleCache::ReleaseAssetBundle("a");
  EXPECT_EQ(WebGLBundleCache::QueuedCount(), 1);
  // Leaves "a" held once, which the release near the end of the test relies on.
  WebGLBundleCache::GetAssetBundle("a");

  Runtime::Ref<Runtime::AssetBundle> second = OpenInMemory(MakeBundle("a2"));
  // A second bundle under a used name is refused and the first one stays. The refused bundle still
  // belongs to the caller, so the test unloads it itself.
  EXPECT_FALSE(WebGLBundleCache::CacheAssetBundle("a", second.Get(), 5));
  EXPECT_EQ(log.Count(Runtime::LogType::Error, "[WebGLBundleCache] BigBug!!! CacheAssetBundle 重复Cache, a"),
            1);
  // PeekAssetBundle returns the bundle without taking a reference, so the counts below are not
  // changed.
  EXPECT_EQ(WebGLBundleCache::PeekAssetBundle("a"), first.Get());
  second->Unload(true);

  first->Unload(true);  // behind the cache's back
  // The failed take adds no reference, so the count is still 1 from the take further up.
  EXPECT_EQ(WebGLBundleCache::GetAssetBundle("a"), nullptr);
  EXPECT_EQ(log.Count(Runtime::LogType::Error,
                      "[WebGLBundleCache] BigBug!!! GetAssetBundle, AssetBundle已被其他地方非法释放, a"),
            1);
  // Brings the count from 1 to 0, which is the 0 at the end of the message.
  WebGLBundleCache::ReleaseAssetBundle("a");
  EXPECT_EQ(log.Count(Runtime::LogType::Error,
                      "[WebGLBundleCache] BigBug!!! ReleaseAssetBundle， AssetBunle被非法释放了 a, 0"),
            1);
}

TEST_F(BundleCacheTest, NothingIsCachedOrReleasedWhileStopped) {
  WebGLBundleCache::OnGameStop();
  Runtime::Ref<Runtime::AssetBundle> bundle = OpenInMemory(MakeBundle("s"));
  EXPECT_FALSE(WebGLBundleCache::CacheAssetBundle("s", bundle.Get()));
  EXPECT_FALSE(WebGLBundleCache::TryAssetBundleUnloadFalse("s"));
  // While the cache is stopped even an unknown name is not logged, unlike in the test above, so
  // releases that arrive after a stop stay quiet.
  WebGLBundleCache::ReleaseAssetBundle("s");
  EXPECT_TRUE(log.Lines().empty());
  // The cache refused the bundle, so closing it is left to the test.
  bundle->Unload(true);
}

}  // namespace
}  // namespace AssetsTest
