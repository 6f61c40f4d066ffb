// The generic asset pool on the fake clock: merging, answers inside the
// call, cancel, life times, bundle drops, retries and the load budgets, plus
// the faults it mends (retries kept in the sweep, failed bundles answered,
// wrong types refused, shared sprite textures kept).
#include <gtest/gtest.h>

#include "assets/tests/pool_fixture.h"
#include "assets/webgl_base_res.h"
#include "runtime/assets/resources.h"
#include "runtime/assets/sprite.h"
#include "runtime/assets/text_asset.h"
#include "runtime/render/texture.h"

namespace AssetsTest {
namespace {

using Runtime::LogType;
using SrpEngine::ObjectPools;
using MemoryCapacity = WebGLMemory::MemoryCapacity;

// Exercises the pool one rule at a time on a fake download source and a clock that the test moves.
// A test adds bundles, makes a pool, asks through Load, which returns a serial id, and runs frames
// until the answer is recorded. AnswerOf gives null while there is no answer, which differs from
// an answer whose asset is null. Many bundles carry a text that is not requested, because a bundle
// is dropped early once all its counted assets are loaded. Memory class, budgets and some counters
// are static and shared by every pool, so the tests set them directly.
const Runtime::Type& TextType() {
  return Runtime::TextAsset::StaticType();
}

TEST_F(PoolTest, RequestsForOneAssetShareARecordAndRaiseItsPriority) {
  AddBundle("b", {Text("a.txt"), Text("other.txt")});
  AddBundle("dep", {Text("d.txt")});
  AddBundle("withdep", {Text("w.txt"), Text("v.txt")}, {"dep"});
  auto& pool = MakePool(TextType(), LoadRequester::TexturePool);

  // The low request comes first, so the record starts at Low and the second request has to raise
  // it rather than add a record.
  const auto first = Load(pool, "b", "a.txt", LoadPriority::Low);
  const auto second = Load(pool, "b", "a.txt", LoadPriority::UISprite);
  Load(pool, "withdep", "w.txt", LoadPriority::Low);
  Load(pool, "withdep", "w.txt", LoadPriority::UISprite);
  const auto* item = pool.FindAssetItem("b", "a.txt");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->loadPriority, LoadPriority::UISprite);
  EXPECT_EQ(pool.FindBundleItem("b")->loadPriority, LoadPriority::UISprite);
  // A bundle with dependency records keeps its priority; its asset is raised.
  EXPECT_EQ(pool.FindBundleItem("withdep")->loadPriority, LoadPriority::Low);
  EXPECT_EQ(pool.FindAssetItem("withdep", "w.txt")->loadPriority, LoadPriority::UISprite);
  EXPECT_EQ(pool.PendingRequestCount(), 4);

  ASSERT_TRUE(FramesUntil([&] { return answers.size() == 4; }));
  // Requests merged into one record are answered in the order they were made.
  EXPECT_EQ(answers[0].serialId, first);
  EXPECT_EQ(answers[1].serialId, second);
  ASSERT_NE(answers[0].asset, nullptr);
  EXPECT_EQ(answers[0].asset, answers[1].asset);
  // Each answer takes its own reference: two requests on one record make two, and both must be
  // released.
  EXPECT_EQ(item->refCount, 2);
  // Raised to UISprite, b overtakes the Low bundle, and it is asked for once although two requests
  // wanted it.
  EXPECT_EQ(source.requests[0].bundleName, "b");
  EXPECT_EQ(source.requests[0].priority, LoadPriority::UISprite);
  EXPECT_EQ(source.requests[0].requester, LoadRequester::TexturePool);
  // The dependency went first, under the dependency bit, at the bundle's priority.
  EXPECT_EQ(source.requests[1].bundleName, "dep");
  EXPECT_EQ(source.requests[1].requester, LoadRequester::Dependence);
  EXPECT_EQ(source.requests[1].priority, LoadPriority::Low);
  EXPECT_EQ(source.requests[2].bundleName, "withdep");
  // The dependency is held once for the withdep record, not once per request or per asset.
  EXPECT_EQ(pool.HeldBundleReferences("dep"), 1);
  EXPECT_EQ(WebGLBundleCache::RefCount("dep"), 1);
  EXPECT_EQ(pool.Validate(), "");
}

TEST_F(PoolTest, ARaiseDuringTheDownloadGoesToTheScheduler) {
  source.delayFrames = 5;
  AddBundle("b", {Text("a.txt"), Text("c.txt")});
  auto& pool = MakePool(TextType());
  Load(pool, "b", "a.txt", LoadPriority::Low);
  // One step hands the bundle to the source; with a delay of five frames it is still on its way
  // when the next request comes.
  Frames(1);
  ASSERT_EQ(pool.FindBundleItem("b")->loadState, LoadState::Loading);
  Load(pool, "b", "c.txt", LoadPriority::High);
  // The second asset needs the same bundle, so the running download is raised and not started
  // anew.
  ASSERT_EQ(source.raises.size(), 1u);
  EXPECT_EQ(source.raises[0].priority, LoadPriority::High);
  EXPECT_EQ(source.Priority("b"), static_cast<int>(LoadPriority::High));
  // The record keeps the priority of its list; the download was raised.
  EXPECT_EQ(pool.FindBundleItem("b")->loadPriority, LoadPriority::Low);
}

TEST_F(PoolTest, LoadedAndFailedAssetsAreAnsweredInsideTheCall) {
  AddBundle("b", {Text("a.txt"), Text("c.txt")});
  auto& pool = MakePool(TextType());
  Load(pool, "b", "a.txt");
  // The bundle arrives but has no such asset: the load fails while the bundle record stays good.
  Load(pool, "b", "missing.txt");
  ASSERT_TRUE(FramesUntil([&] { return answers.size() == 2; }));
  EXPECT_EQ(log.Count(LogType::Error, "[WebGLAssetPools] UpdateLoadAssetItem 加载失败 b, missing.txt, b"), 1);
  EXPECT_EQ(pool.FindAssetItem("b", "missing.txt")->loadState, LoadState::LoadFail);

  // A settled record is answered the same way at each of these priorities. No frame runs between
  // Load and AnswerOf, so the answer must come from inside the call.
  for (const LoadPriority priority : {LoadPriority::Steal, LoadPriority::Normal, LoadPriority::WxSync}) {
    const auto loaded = Load(pool, "b", "a.txt", priority);
    const auto failed = Load(pool, "b", "missing.txt", priority);
    ASSERT_NE(AnswerOf(loaded), nullptr);
    EXPECT_EQ(AnswerOf(loaded)->asset, answers[0].asset);
    ASSERT_NE(AnswerOf(failed), nullptr);
    EXPECT_EQ(AnswerOf(failed)->asset, nullptr);
  }
  // One reference from the first answer and three from the loop. The failed answers took none on
  // their own record.
  EXPECT_EQ(pool.FindAssetItem("b", "a.txt")->refCount, 4);
  EXPECT_EQ(pool.PendingRequestCount(), 0);
}

TEST_F(PoolTest, HighPrioritiesAreWorkedInsideTheCall) {
  struct Case {
    LoadPriority priority;
    bool budgetsUsed;
    bool answeredInside;
  };
  const Case cases[] = {
      {LoadPriority::Sync, true, true},         // never held back
      {LoadPriority::WxSync, true, true},       //
      {LoadPriority::RenderSync, false, true},  // worked at once, within the budgets
      {LoadPriority::RenderSync, true, false},  // held back by the shared budget
      {LoadPriority::High, false, false},       // answered by a later step
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    const std::string bundle = "cached" + std::to_string(n++);
    // The bundle is open already, so only the asset load is left and it can finish inside the
    // call.
    HoldInCache(bundle, {Text("a.txt"), Text("b.txt")});
    auto& pool = MakePool(TextType());
    // Sets the shared counter by hand: at its maximum there is no room left for RenderSync, while
    // Sync and WxSync load regardless; at 0 RenderSync has room.
    WebGLAssetPools::curTotalPoolsLoadCountInFrame =
        c.budgetsUsed ? WebGLAssetPools::maxTotalPoolsLoadCountInFrame : 0;
    const auto id = Load(pool, bundle, "a.txt", c.priority);
    EXPECT_EQ(AnswerOf(id) != nullptr, c.answeredInside);
    // The cases held back get their answer from a later frame, where the shared counter starts
    // again.
    ASSERT_TRUE(FramesUntil([&] { return AnswerOf(id) != nullptr; }));
    EXPECT_NE(AnswerOf(id)->asset, nullptr);
  }
}

TEST_F(PoolTest, CancelWithdrawsTheRequesterBitAndNeverCallsBack) {
  source.delayFrames = 5;
  AddBundle("b", {Text("a.txt"), Text("c.txt")});
  auto& pool = MakePool(TextType(), LoadRequester::TexturePool);
  const auto id = Load(pool, "b", "a.txt");
  Frames(1);
  // The source keeps a set of requester bits per bundle, and the pool is known there only by the
  // bit it was made with.
  EXPECT_EQ(source.RequesterBits("b"), static_cast<int>(LoadRequester::TexturePool));
  pool.CancleLoadAsset(id);
  ASSERT_EQ(source.cancels.size(), 1u);
  EXPECT_EQ(source.cancels[0].requester, LoadRequester::TexturePool);
  // No bit is left, so nobody wants the download any more and it can be given up.
  EXPECT_EQ(source.RequesterBits("b"), 0);
  // The only request is gone, so the bundle record goes at once and does not wait for the sweep.
  EXPECT_EQ(pool.FindBundleItem("b"), nullptr);
  EXPECT_EQ(pool.PendingRequestCount(), 0);
  // Twice the five-frame delay, so a late arrival or a stray answer would have shown by now.
  Frames(10);
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(source.InFlight(), 0);
  EXPECT_EQ(WebGLBundleCache::RefCount("b"), -1);  // never opened
  EXPECT_EQ(pool.Validate(), "");
}

TEST_F(PoolTest, ABundleThatStillArrivesAfterACancelIsGivenBack) {
  source.delayFrames = 5;
  AddBundle("b", {Text("a.txt"), Text("c.txt")});
  // The two pools need different bits: with a shared one, the cancel of the first would withdraw
  // the request of the second as well.
  auto& cancelling = MakePool(TextType(), LoadRequester::TexturePool);
  auto& other = MakePool(TextType(), LoadRequester::MeshPool);
  const auto id = Load(cancelling, "b", "a.txt");
  const auto kept = Load(other, "b", "a.txt");
  Frames(1);
  cancelling.CancleLoadAsset(id);
  // Only the bit of the cancelling pool is cleared; the download goes on for the other.
  EXPECT_EQ(source.RequesterBits("b"), static_cast<int>(LoadRequester::MeshPool));
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(kept) != nullptr; }));
  EXPECT_EQ(AnswerOf(id), nullptr);
  EXPECT_EQ(cancelling.HeldBundleReferences("b"), 0);
  EXPECT_EQ(other.HeldBundleReferences("b"), 1);
  // The single reference belongs to the pool that still waited. A count of 2 would mean that the
  // cancelled pool had kept one.
  EXPECT_EQ(WebGLBundleCache::RefCount("b"), 1);
  EXPECT_EQ(cancelling.BundleRecordCount(), 0);
  EXPECT_EQ(cancelling.Validate(), "");
}

TEST_F(PoolTest, UnreferencedAssetsGoAfterTheLifeTimeOfTheirMemoryClass) {
  struct Case {
    MemoryCapacity capacity;
    float life;
  };
  const Case cases[] = {{MemoryCapacity::Big, 300}, {MemoryCapacity::Normal, 120}, {MemoryCapacity::Low, 30}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    WebGLMemory::memoryCapacity = c.capacity;
    WebGLMemory::isNeedUnloadAsset =
        c.capacity == MemoryCapacity::Low;  // Low devices unload under the monitor
    // A new name per case, since the pools and bundles of earlier cases are still there.
    const std::string bundle = "life" + std::to_string(n++);
    AddBundle(bundle, {Text("a.txt"), Text("b.txt")});
    auto& pool = MakePool(TextType());
    const auto id = Load(pool, bundle, "a.txt");
    ASSERT_TRUE(FramesUntil([&] { return AnswerOf(id) != nullptr; }));
    // This Ref only watches: it does not keep the object alive and turns false when the pool
    // destroys it.
    Runtime::Ref<Runtime::Object> asset(AnswerOf(id)->asset);
    pool.ReleaseAsset(bundle, "a.txt");
    // Looks one second before the end and half a second after it: on Normal at 119 s and at 120.5
    // s after the release.
    Wait(c.life - 1.0);
    EXPECT_TRUE(asset);
    EXPECT_EQ(pool.assetCount, 1);
    Wait(1.5);
    EXPECT_FALSE(asset);
    EXPECT_EQ(pool.assetCount, 0);
    EXPECT_EQ(pool.FindAssetItem(bundle, "a.txt"), nullptr);
    EXPECT_EQ(pool.Validate(), "");
  }
}

TEST_F(PoolTest, ARequestBeforeTheLifeTimeEndsRevivesTheAssetWithoutLoading) {
  WebGLMemory::memoryCapacity = MemoryCapacity::Big;
  AddBundle("b", {Text("a.txt"), Text("b.txt")});
  auto& pool = MakePool(TextType());
  const auto id = Load(pool, "b", "a.txt");
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(id) != nullptr; }));
  Runtime::Ref<Runtime::Object> asset(AnswerOf(id)->asset);
  pool.ReleaseAsset("b", "a.txt");
  // Two thirds of the 300 s life on Big: the asset is unreferenced but still loaded.
  Wait(200);
  const auto again = Load(pool, "b", "a.txt");
  ASSERT_NE(AnswerOf(again), nullptr);
  EXPECT_EQ(AnswerOf(again)->asset, asset.Get());
  // Still the one load from the start, so the second answer came from the record.
  EXPECT_EQ(pool.totalLoadAssetTimes, 1);
  // 400 s have passed since the release, well over the 300 s life. Only the reference taken by the
  // second answer keeps the asset.
  Wait(200);  // held: the life time does not run
  EXPECT_TRUE(asset);
}

TEST_F(PoolTest, AnAssetKeptByItsPolicyLosesItsExperience) {
  WebGLBundleCache::baseRes = std::make_shared<SrpEngine::WebGL::WebGLBaseRes>();
  WebGLBundleCache::baseRes->assetUnloadPolicyDic["keep.txt"] = WebGLMemory::AssetUnloadPolicy::NotUnload;
  AddBundle("b", {Text("keep.txt"), Text("b.txt")});
  auto& pool = MakePool(TextType());
  Wait(5);  // uses add experience at most once per 3 s from time 0
  const auto id = Load(pool, "b", "keep.txt");
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(id) != nullptr; }));
  const auto* item = pool.FindAssetItem("b", "keep.txt");
  // The first answer counts as a use and adds 10. Without the wait above it would fall into the
  // first 3 s and add nothing, leaving no experience to lose.
  EXPECT_EQ(item->lifeExp, 10);
  EXPECT_EQ(WebGLAssetPools::totalAssetMemPolicyCount, 1);
  pool.ReleaseAsset("b", "keep.txt");
  Wait(121);
  // The same record, still loaded: at the end of its life the policy keeps the asset and only its
  // experience is set back to 0.
  ASSERT_EQ(pool.FindAssetItem("b", "keep.txt"), item);
  EXPECT_EQ(item->lifeExp, 0);
  EXPECT_EQ(item->loadState, LoadState::LoadSucc);
}

TEST_F(PoolTest, LifeLevelsRiseWithUsesAndLengthenTheLife) {
  AddBundle("b", {Text("a.txt"), Text("b.txt")});
  auto& pool = MakePool(TextType());
  const auto id = Load(pool, "b", "a.txt");
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(id) != nullptr; }));
  const auto* item = pool.FindAssetItem("b", "a.txt");
  // Level 1 comes at 50 points, the fifth addition, and level 2 at 100, the tenth.
  const int expected[] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 2};  // after 1..10 additions (the first at 3 s)
  for (int use = 0; use < 10; ++use) {
    // Just over the 3 s between counted uses, so the first TryGetAsset of each round adds 10 and
    // the second, in the same moment, adds nothing.
    Wait(3.05);
    ASSERT_NE(pool.TryGetAsset("b", "a.txt"), nullptr);
    // The answer to Load came within the first 3 s and added nothing, so the first round ends at
    // 10 and not at 20.
    EXPECT_EQ(item->lifeExp, 10 * (use + 1));
    EXPECT_EQ(item->lifeLevel, expected[use]) << use;
    pool.TryGetAsset("b", "a.txt");  // a second use within 3 s adds nothing
    EXPECT_EQ(item->lifeExp, 10 * (use + 1));
  }
  for (int i = 0; i < 21; ++i) pool.ReleaseAsset("b", "a.txt");  // the answer's and 20 uses
  Wait(200);                                                     // level 2 on Normal: 240 s
  // At level 0 the life would have ended after 120 s; the check at 200 s shows that the level
  // lengthens it.
  EXPECT_NE(pool.FindAssetItem("b", "a.txt"), nullptr);
  // 241 s since the release, one more than the 240 s of level 2.
  Wait(41);
  EXPECT_EQ(pool.FindAssetItem("b", "a.txt"), nullptr);
}

TEST_F(PoolTest, ABundleIsDroppedOnceEveryCountedAssetIsLoaded) {
  AddBundle("three", {Text("a.txt"), Text("b.txt"), Text("c.txt")});
  auto& pool = MakePool(TextType());
  const auto a = Load(pool, "three", "a.txt");
  Load(pool, "three", "b.txt");
  Load(pool, "three", "c.txt");
  ASSERT_TRUE(FramesUntil([&] { return answers.size() == 3; }));
  // All three counted assets are loaded, so the pool gives its reference up for an unload that
  // leaves the loaded assets alive.
  EXPECT_EQ(pool.FindBundleItem("three")->loadState, LoadState::LoadSuccButUnloadFlase);
  EXPECT_EQ(pool.HeldBundleReferences("three"), 0);
  Frames(1);  // the bundle cache's unload step
  // The cache reports -1 for a bundle that is not open, as opposed to 0 references.
  EXPECT_EQ(WebGLBundleCache::RefCount("three"), -1);
  for (const auto& answer : answers) EXPECT_NE(answer.asset, nullptr);
  // Taken after the bundle was unloaded, so a true Ref shows that the asset outlived it.
  Runtime::Ref<Runtime::Object> first(AnswerOf(a)->asset);
  EXPECT_TRUE(first);

  // Once one of them has gone, asking for it again fetches the bundle again.
  pool.ReleaseAsset("three", "a.txt");
  Wait(121);
  EXPECT_FALSE(first);
  const auto again = Load(pool, "three", "a.txt");
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(again) != nullptr; }));
  EXPECT_NE(AnswerOf(again)->asset, nullptr);
  // The first fetch and one more: the bundle was closed, so the swept asset could not come from it
  // any longer.
  EXPECT_EQ(source.RequestCount("three"), 2);
  EXPECT_EQ(pool.Validate(), "");
}

TEST_F(PoolTest, ABundleWithAnotherHolderIsNotDropped) {
  // The cache entry has a holder besides the pool. Dropping the bundle here would pull it from
  // under that holder.
  HoldInCache("two", {Text("a.txt"), Text("b.txt")});
  auto& pool = MakePool(TextType());
  Load(pool, "two", "a.txt");
  Load(pool, "two", "b.txt");
  ASSERT_TRUE(FramesUntil([&] { return answers.size() == 2; }));
  Frames(3);
  EXPECT_EQ(pool.FindBundleItem("two")->loadState, LoadState::LoadSucc);
  // One reference of the outside holder and one of the pool, which keeps its own although both
  // counted assets are loaded.
  EXPECT_EQ(WebGLBundleCache::RefCount("two"), 2);
}

TEST_F(PoolTest, LowDevicesDropIdleBundles) {
  WebGLMemory::memoryCapacity = MemoryCapacity::Low;
  WebGLBundleCache::baseRes = std::make_shared<SrpEngine::WebGL::WebGLBaseRes>();
  // Bundles whose name starts with this prefix count as icons and are dropped after 5 s without a
  // load, others after 60 s.
  WebGLBundleCache::baseRes->iconDir = "uis/icon_";
  struct Case {
    std::string bundle;
    float idle;
  };
  const Case cases[] = {{"uis/icon_items", 5.0f}, {"scene/forest", 60.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bundle);
    // Three texts of which one is loaded, so the drop can only come from the idle time and not
    // from the bundle being complete.
    AddBundle(c.bundle, Texts("t", 3));
    auto& pool = MakePool(TextType());
    const auto id = Load(pool, c.bundle, "t0.txt");
    ASSERT_TRUE(FramesUntil([&] { return AnswerOf(id) != nullptr; }));
    // For icons this looks at 4 s and then at 5.5 s; for the other bundle at 59 s and at 60.5 s.
    Wait(c.idle - 1.0);
    EXPECT_EQ(pool.FindBundleItem(c.bundle)->loadState, LoadState::LoadSucc);
    Wait(1.5);
    EXPECT_EQ(pool.FindBundleItem(c.bundle)->loadState, LoadState::LoadSuccButUnloadFlase);
    // The time of the last load is cleared together with the drop; a later load has to set it
    // anew.
    EXPECT_EQ(pool.FindBundleItem(c.bundle)->lastLoadAssetEndTime, 0.0f);
    Runtime::Ref<Runtime::Object> asset(AnswerOf(id)->asset);
    Frames(1);
    EXPECT_TRUE(asset);  // the loaded asset lives on without its bundle
    EXPECT_EQ(WebGLBundleCache::RefCount(c.bundle), -1);
  }
}

// The idle drop looks at the last load only; an asset still waiting for its
// load budget then brings its bundle back instead of waiting for good.
TEST_F(PoolTest, AnAssetWaitingWhenItsBundleIsDroppedIdleStillLoads) {
  WebGLMemory::memoryCapacity = MemoryCapacity::Low;
  AddBundle("b", Texts("t", 3));
  auto& pool = MakePool(TextType());
  const auto first = Load(pool, "b", "t0.txt", LoadPriority::Steal);
  const auto second = Load(pool, "b", "t1.txt", LoadPriority::Steal);  // one Steal load per step
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(first) != nullptr; }));
  // The budget for Steal let one load through, so the second request is still waiting with its
  // bundle open.
  ASSERT_EQ(AnswerOf(second), nullptr);
  // Past the 60 s idle time of a bundle that is not an icon, so the bundle goes while the second
  // asset waits for it.
  Wait(61);
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(second) != nullptr; }));
  EXPECT_NE(AnswerOf(second)->asset, nullptr);
  // The second fetch shows that the bundle really was dropped and was asked for again on behalf of
  // the waiting asset.
  EXPECT_EQ(source.RequestCount("b"), 2);
}

TEST_F(PoolTest, AWaitingBundleHoldsTheBundleSweepAtItsPlace) {
  // So many frames that it does not arrive by itself during the test; FinishSoon below lets it
  // through.
  source.delays["slow"] = 1000000;
  AddBundle("slow", {Text("x.txt")});
  AddBundle("quick", {Text("y.txt"), Text("z.txt")});
  auto& pool = MakePool(TextType());
  // Asked for first, so it stands ahead of quick in the sweep and can hold it up.
  const auto slow = Load(pool, "slow", "x.txt");
  const auto quick = Load(pool, "quick", "y.txt");
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(quick) != nullptr; }));
  pool.ReleaseAsset("quick", "y.txt");
  Wait(121);
  EXPECT_EQ(pool.FindAssetItem("quick", "y.txt"), nullptr);  // the asset sweep is not held
  Frames(5);
  // The bundle has no asset left and could go, but the sweep has not got past the waiting one in
  // front of it.
  ASSERT_NE(pool.FindBundleItem("quick"), nullptr);  // the bundle sweep is
  EXPECT_EQ(WebGLBundleCache::RefCount("quick"), 1);
  source.FinishSoon("slow");
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(slow) != nullptr; }));
  // Once slow has arrived the sweep moves on and reaches quick within a few frames.
  ASSERT_TRUE(FramesUntil([&] { return pool.FindBundleItem("quick") == nullptr; }, 5));
  EXPECT_EQ(pool.HeldBundleReferences("quick"), 0);
}

TEST_F(PoolTest, BadErrorDownloadsAreRetriedAfterTheDelayOfTheirPriority) {
  struct Case {
    LoadPriority priority;
    float delay;
  };
  const Case cases[] = {
      {LoadPriority::High, 0.1f}, {LoadPriority::Normal, 1.0f}, {LoadPriority::UIRawImage, 1.0f}};
  // Frames must be much shorter than the 0.1 s delay of High, or the gap between two tries could
  // not be told from the frame length.
  clock.SetFrameDelta(0.02);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    const std::string bundle = "flaky" + std::to_string(n++);
    AddBundle(bundle, {Text("a.txt"), Text("b.txt")});
    // Five failures are as many as the retries allow, so the sixth try brings the bundle.
    source.FailNext(bundle, LoadResult::BadError, 5);
    auto& pool = MakePool(TextType());
    const auto id = Load(pool, bundle, "a.txt", c.priority);
    // 2000 frames of 0.02 s are 40 s, ample for five delays of 1 s.
    ASSERT_TRUE(FramesUntil([&] { return AnswerOf(id) != nullptr; }, 2000));
    EXPECT_NE(AnswerOf(id)->asset, nullptr);
    std::vector<float> times;
    for (const auto& r : source.requests)
      if (r.bundleName == bundle) times.push_back(r.time);
    // The first try and five retries.
    ASSERT_EQ(times.size(), 6u);
    for (std::size_t i = 1; i < times.size(); ++i) {
      // The failure arrives a frame later; the retry is asked for in the step after the delay.
      EXPECT_GE(times[i] - times[i - 1], c.delay);
      // The margin covers the frames in which a failure arrives and the retry is issued: for High,
      // two tries lie 0.1 to 0.17 s apart.
      EXPECT_LE(times[i] - times[i - 1], c.delay + 0.07f);
    }
    EXPECT_EQ(pool.FindBundleItem(bundle)->downloadRetryCount, 5);
  }
}

TEST_F(PoolTest, ADownloadFailingPastItsRetriesAnswersItsRequestsWithNull) {
  AddBundle("broken", {Text("a.txt"), Text("b.txt")});
  // One failure more than the five retries, so the bundle fails for good and the source would
  // serve it after that.
  source.FailNext("broken", LoadResult::BadError, 6);
  auto& pool = MakePool(TextType());
  const auto a = Load(pool, "broken", "a.txt", LoadPriority::High);
  const auto b = Load(pool, "broken", "b.txt", LoadPriority::High);
  // Both requests hang on the one bundle record, and its final failure must answer each of them.
  ASSERT_TRUE(FramesUntil([&] { return answers.size() == 2; }, 400));
  EXPECT_EQ(AnswerOf(a)->asset, nullptr);
  EXPECT_EQ(AnswerOf(b)->asset, nullptr);
  EXPECT_EQ(source.RequestCount("broken"), 6);
  EXPECT_EQ(log.Count(LogType::Error, "[WebGLAssetPools] UpdateDownloading 下载失败 broken 5"), 1);
  EXPECT_EQ(pool.PendingRequestCount(), 0);
  // Later requests are answered at once, unless they ask for a retry.
  const auto later = Load(pool, "broken", "a.txt");
  ASSERT_NE(AnswerOf(later), nullptr);
  EXPECT_EQ(AnswerOf(later)->asset, nullptr);
  // The last argument asks for a retry: the settled failure is set aside and the bundle is queued
  // again instead of being answered inside the call.
  const auto retry = Load(pool, "broken", "a.txt", LoadPriority::Normal, true);
  EXPECT_EQ(AnswerOf(retry), nullptr);
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(retry) != nullptr; }));
  // The six arranged failures are used up, so this fetch succeeds and the failed record recovers.
  EXPECT_NE(AnswerOf(retry)->asset, nullptr);
  EXPECT_EQ(pool.Validate(), "");
}

TEST_F(PoolTest, BundlesMissingFromTheSourceOrWithAFailedDependencyAnswerWithNull) {
  AddBundle("absent", {Text("a.txt")}, {}, -1, /*serve=*/false);
  AddBundle("missingdep", {Text("d.txt")}, {}, -1, /*serve=*/false);
  AddBundle("needsdep", {Text("n.txt"), Text("m.txt")}, {"missingdep"});
  auto& pool = MakePool(TextType());
  const auto absent = Load(pool, "absent", "a.txt");
  const auto needsDep = Load(pool, "needsdep", "n.txt");
  // Ten frames are enough because these failures are final at once; no retry delay runs.
  ASSERT_TRUE(FramesUntil([&] { return answers.size() == 2; }, 10));
  EXPECT_EQ(AnswerOf(absent)->asset, nullptr);
  EXPECT_EQ(AnswerOf(needsDep)->asset, nullptr);
  EXPECT_EQ(pool.FindBundleItem("needsdep")->loadState, LoadState::LoadFail);
  EXPECT_EQ(source.RequestCount("needsdep"), 0);  // never asked for without its dependency
  // Answered inside the call when the request is worked at once, too.
  const auto sync = Load(pool, "absent", "a.txt", LoadPriority::Sync, true);
  ASSERT_NE(AnswerOf(sync), nullptr);
  EXPECT_EQ(AnswerOf(sync)->asset, nullptr);
  EXPECT_EQ(pool.PendingRequestCount(), 0);
  EXPECT_EQ(pool.Validate(), "");
}

// The bundle sweep passes failed records by; a retried one must be watched
// again, or its bundle-cache reference would never be given back.
TEST_F(PoolTest, ABundleFailingForGoodGivesItsDependenciesBack) {
  AddBundle("dep", {Text("d.txt"), Text("e.txt")});
  AddBundle("main", {Text("m.txt")}, {"dep"});
  // Unlike BadError, an ErrorFile is final at the first failure, so main goes straight to its
  // failed state without a retry.
  source.FailNext("main", LoadResult::ErrorFile);
  auto& pool = MakePool(TextType());
  const auto id = Load(pool, "main", "m.txt");
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(id) != nullptr; }));
  EXPECT_EQ(AnswerOf(id)->asset, nullptr);
  // The failed record stays to answer later requests, but it must not keep dep open; its list of
  // dependencies is emptied as well.
  EXPECT_EQ(pool.HeldBundleReferences("dep"), 0);
  EXPECT_TRUE(pool.FindBundleItem("main")->depAbItems.empty());
  // With the last reference returned, the cache closes dep within a few frames.
  ASSERT_TRUE(FramesUntil([&] { return WebGLBundleCache::RefCount("dep") == -1; }, 5));
}

TEST_F(PoolTest, ARetriedBadErrorBundleIsSweptAgainAndReleased) {
  AddBundle("flaky", {Text("a.txt")}, {}, /*count=*/2);  // never all loaded: no early drop
  source.FailNext("flaky", LoadResult::BadError, 1);
  auto& pool = MakePool(TextType());
  const auto id = Load(pool, "flaky", "a.txt", LoadPriority::High);
  // Enough for the request to go out and its failure to come back, but too short for the 0.1 s
  // retry delay to end.
  Frames(2);
  // A non-null iterator here means that the record is in the list of failed downloads that wait
  // for their retry.
  ASSERT_NE(pool.FindBundleItem("flaky")->downloadFailIter, nullptr);
  EXPECT_FALSE(pool.FindBundleItem("flaky")->waitUnloadLink.linked);  // passed by while failed
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(id) != nullptr; }));
  EXPECT_NE(AnswerOf(id)->asset, nullptr);
  // The retry has put the record back into the sweep list. Left out of it, the reference checked
  // below would stay for good.
  EXPECT_TRUE(pool.FindBundleItem("flaky")->waitUnloadLink.linked);
  EXPECT_EQ(WebGLBundleCache::RefCount("flaky"), 1);

  pool.ReleaseAsset("flaky", "a.txt");
  Wait(121);
  // The asset goes at the end of its life, then the sweep has to find the empty bundle and return
  // its reference.
  ASSERT_TRUE(FramesUntil([&] { return WebGLBundleCache::RefCount("flaky") == -1; }, 5));
  EXPECT_EQ(pool.BundleRecordCount(), 0);
}

TEST_F(PoolTest, ARetryingRequestDuringTheRetryDelayQueuesTheBundleOnce) {
  // The count of 3 is more than the two texts that are loaded, so the bundle is not dropped early
  // and has to go through the sweep.
  AddBundle("flaky", {Text("a.txt"), Text("b.txt")}, {}, /*count=*/3);
  source.FailNext("flaky", LoadResult::BadError, 1);
  auto& pool = MakePool(TextType());
  const auto a = Load(pool, "flaky", "a.txt", LoadPriority::High);
  Frames(2);
  ASSERT_NE(pool.FindBundleItem("flaky")->downloadFailIter, nullptr);
  // Asks for a retry while the first one is still being timed. The record must leave the failed
  // list for the download list and not stand in both.
  const auto b = Load(pool, "flaky", "b.txt", LoadPriority::High, true);
  const auto* bundle = pool.FindBundleItem("flaky");
  EXPECT_EQ(bundle->downloadFailIter, nullptr);
  EXPECT_NE(bundle->waitDownloadIter, nullptr);
  EXPECT_TRUE(bundle->waitUnloadLink.linked);
  EXPECT_EQ(pool.Validate(), "");
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(a) && AnswerOf(b); }));
  Frames(10);  // past the old retry time
  // The failed fetch and one retry. A record left in the failed list would have been queued a
  // second time when the old delay ended.
  EXPECT_EQ(source.RequestCount("flaky"), 2);
  EXPECT_EQ(pool.Validate(), "");
  pool.ReleaseAsset("flaky", "a.txt");
  pool.ReleaseAsset("flaky", "b.txt");
  Wait(121);
  ASSERT_TRUE(FramesUntil([&] { return WebGLBundleCache::RefCount("flaky") == -1; }, 5));
}

TEST_F(PoolTest, ARequestOfAnotherTypeGetsNoObjectOfTheWrongType) {
  AddBundle("mixed", {Text("icon.png"), Texture("tex.png")});
  // A pool of the base type takes any asset, so only the type given with a request can refuse one.
  auto& pool = MakePool(Runtime::Object::StaticType());
  const auto* texture2D = &Runtime::Texture2D::StaticType();
  const auto pendingWrong = Load(pool, "mixed", "icon.png");
  // Merges with the request before it: both wait on one record, and the type is compared for each
  // request when the answer is given.
  pool.LoadAsset(7, "mixed", "icon.png", LoadPriority::Normal, false, Recorder(), {}, texture2D);
  // Texture2D derives from Texture, so a request for the base type accepts it; the check is not
  // for an exact match.
  pool.LoadAsset(8, "mixed", "tex.png", LoadPriority::Normal, false, Recorder(), {},
                 &Runtime::Texture::StaticType());
  ASSERT_TRUE(FramesUntil([&] { return answers.size() == 3; }));
  EXPECT_NE(AnswerOf(pendingWrong)->asset, nullptr);
  EXPECT_EQ(AnswerOf(7)->asset, nullptr);
  ASSERT_NE(AnswerOf(8)->asset, nullptr);
  EXPECT_TRUE(AnswerOf(8)->asset->IsA<Runtime::Texture2D>());
  // Only the request without a type took a reference. The refused one got null and has nothing to
  // release.
  EXPECT_EQ(pool.FindAssetItem("mixed", "icon.png")->refCount, 1);
  EXPECT_EQ(log.CountContaining(LogType::Error, "the asset is not a Texture2D: mixed, icon.png, TextAsset"),
            1);

  // The same refusal on the other path: the asset is loaded already and the answer comes inside
  // the call.
  pool.LoadAsset(9, "mixed", "icon.png", LoadPriority::Normal, false, Recorder(), {}, texture2D);
  ASSERT_NE(AnswerOf(9), nullptr);
  EXPECT_EQ(AnswerOf(9)->asset, nullptr);
  // TryGetAsset compares the type too, and a refusal leaves the count at 1.
  EXPECT_EQ(pool.TryGetAsset("mixed", "icon.png", texture2D), nullptr);
  EXPECT_EQ(pool.FindAssetItem("mixed", "icon.png")->refCount, 1);
}

TEST_F(PoolTest, SpritesSharingATextureKeepItWhileOneIsInUse) {
  AddBundle("atlas", {Texture("page.png"), SpriteOf("a.png", "page.png"), SpriteOf("b.png", "page.png")});
  auto& sprites = MakePool(Runtime::Sprite::StaticType());
  const auto a = Load(sprites, "atlas", "a.png");
  const auto b = Load(sprites, "atlas", "b.png");
  ASSERT_TRUE(FramesUntil([&] { return answers.size() == 2; }));
  auto* spriteA = static_cast<Runtime::Sprite*>(AnswerOf(a)->asset);
  auto* spriteB = static_cast<Runtime::Sprite*>(AnswerOf(b)->asset);
  // Both sprites show one texture object, which this pool was not asked for and has no request on.
  ASSERT_EQ(spriteA->texture(), spriteB->texture());
  Runtime::Ref<Runtime::Object> page(spriteA->texture()), refA(spriteA), refB(spriteB);

  sprites.ReleaseAsset("atlas", "a.png");
  Wait(121);
  EXPECT_FALSE(refA);
  // Unloading a sprite takes its texture along only when no other pooled sprite still shows it.
  EXPECT_TRUE(page);  // sprite b still shows it
  sprites.ReleaseAsset("atlas", "b.png");
  Wait(121);
  EXPECT_FALSE(refB);
  // The last sprite is gone, so its page goes with it.
  EXPECT_FALSE(page);
}

TEST_F(PoolTest, APooledSpritesTextureOutlivesTheTexturePoolsUnload) {
  AddBundle("atlas", {Texture("page.png"), SpriteOf("a.png", "page.png"), Text("pad.txt")});
  auto& textures = MakePool(Runtime::Texture::StaticType());
  auto& sprites = MakePool(Runtime::Sprite::StaticType());
  const auto page = Load(textures, "atlas", "page.png");
  const auto sprite = Load(sprites, "atlas", "a.png");
  ASSERT_TRUE(FramesUntil([&] { return answers.size() == 2; }));
  Runtime::Ref<Runtime::Object> pageRef(AnswerOf(page)->asset), spriteRef(AnswerOf(sprite)->asset);
  // One object reached through two pools: the texture pool holds it as an asset, the sprite pool
  // only through the sprite.
  ASSERT_EQ(static_cast<Runtime::Sprite*>(spriteRef.Get())->texture(), pageRef.Get());

  textures.ReleaseAsset("atlas", "page.png");
  Wait(121);
  // The texture pool has given up its record, although the object itself must stay for the sprite.
  EXPECT_EQ(textures.assetCount, 0);
  EXPECT_TRUE(pageRef);  // the pooled sprite still shows it
  // Gives the page a record in the texture pool again before the sprite goes, so that the sprite's
  // unload meets a texture in use elsewhere.
  const auto again = Load(textures, "atlas", "page.png");
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(again) != nullptr; }));
  sprites.ReleaseAsset("atlas", "a.png");
  Wait(121);
  EXPECT_FALSE(spriteRef);
  EXPECT_TRUE(pageRef);  // held by the texture pool again
}

// Requests below RenderSync, so that every load happens in the step.
TEST_F(PoolTest, LoadBudgetsPerPoolAndOverAllPools) {
  // The bundle is open from the start, so the counts below show the load budgets alone and not any
  // download time.
  HoldInCache("many", Texts("t", 40));
  auto& first = MakePool(TextType());
  auto& second = MakePool(TextType());
  const auto name = [](int i) { return "t" + std::to_string(i) + ".txt"; };
  // Four High and two UIRawImage loads stay below the limits of their priorities and together
  // reach the limit of six per pool, which is why the seventh request has to wait although its own
  // priority has room.
  for (int i = 0; i < 4; ++i) Load(first, "many", name(i), LoadPriority::High);        // per priority: 5
  for (int i = 4; i < 6; ++i) Load(first, "many", name(i), LoadPriority::UIRawImage);  // per priority: 4
  Load(first, "many", name(6), LoadPriority::SceneActorNormal);                        // the seventh
  for (int i = 10; i < 14; ++i) Load(second, "many", name(i), LoadPriority::High);
  for (int i = 14; i < 16; ++i) Load(second, "many", name(i), LoadPriority::UIRawImage);
  Frames(1);
  EXPECT_EQ(first.totalLoadAssetTimes, 6);
  // The first pool used six of the shared eight, which leaves two for this one although its own
  // limits would allow more.
  EXPECT_EQ(second.totalLoadAssetTimes, 2);  // 8 over all pools
  EXPECT_EQ(WebGLAssetPools::curTotalPoolsLoadCountInFrame, 8);
  EXPECT_EQ(first.FindAssetItem("many", name(6))->loadState, LoadState::WaitLoad);
  Frames(1);
  // In the next frame the one request left over is loaded here and the four left over in the
  // second pool, five in all and within every limit.
  EXPECT_EQ(first.totalLoadAssetTimes, 7);
  EXPECT_EQ(second.totalLoadAssetTimes, 6);
}

TEST_F(PoolTest, PrioritiesFourteenAndFifteenAreNeverHeldBack) {
  HoldInCache("many", Texts("t", 40));
  auto& first = MakePool(TextType());
  auto& second = MakePool(TextType());
  auto& third = MakePool(TextType());
  const auto name = [](int i) { return "t" + std::to_string(i) + ".txt"; };
  // Six loads of the first pool and two of the second use up the shared budget of eight before the
  // third pool has its turn.
  for (int i = 0; i < 4; ++i) Load(first, "many", name(i), LoadPriority::High);
  for (int i = 4; i < 6; ++i) Load(first, "many", name(i), LoadPriority::UIRawImage);
  for (int i = 6; i < 8; ++i) Load(second, "many", name(i), LoadPriority::High);
  // Queued low and raised, so that nothing is worked inside a call.
  for (int i = 10; i < 20; ++i) Load(third, "many", name(i), LoadPriority::Low);
  // Five records go to Sync and five to WxSync, more than a pool may otherwise load in one frame.
  for (int i = 10; i < 20; ++i) {
    third.TryChangeLoadPriority("many", name(i), i < 15 ? LoadPriority::Sync : LoadPriority::WxSync);
  }
  Load(third, "many", name(20), LoadPriority::Normal);
  Frames(1);
  // Eight loads within the budget and ten outside it: loads that are not held back are still
  // counted.
  EXPECT_EQ(WebGLAssetPools::curTotalPoolsLoadCountInFrame, 18);
  EXPECT_EQ(third.totalLoadAssetTimes, 10);
  // The Normal request finds the budget used up and waits, although it belongs to the same pool as
  // the ten that went through.
  EXPECT_EQ(third.FindAssetItem("many", name(20))->loadState, LoadState::WaitLoad);

  WebGLAssetPools::isUseBudgetLimit = false;  // a loading screen
  // Nineteen requests at Steal, a priority that otherwise gets one load per step.
  for (int i = 21; i < 40; ++i) Load(first, "many", name(i), LoadPriority::Steal);
  Frames(1);
  // The six from before and all nineteen in a single frame.
  EXPECT_EQ(first.totalLoadAssetTimes, 25);
}

TEST_F(PoolTest, AnAssetDestroyedFromOutsideIsLoadedAgain) {
  AddBundle("b", {Text("a.txt"), Text("c.txt")});
  auto& pool = MakePool(TextType());
  const auto id = Load(pool, "b", "a.txt");
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(id) != nullptr; }));
  // Goes behind the pool's back: its record still says loaded and has a reference, but the object
  // is gone.
  Runtime::Object::DestroyImmediate(AnswerOf(id)->asset);
  const auto again = Load(pool, "b", "a.txt");
  EXPECT_EQ(
      log.Count(
          LogType::Error,
          "[AssetLoadPools]LoadAsset, load state is succ but asset is null, maybe destroyed by outside, "
          "try recover state, load again, b a.txt refCount:1"),
      1);
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(again) != nullptr; }));
  // The record is loaded anew from its bundle, which is still open because c.txt was not loaded.
  EXPECT_NE(AnswerOf(again)->asset, nullptr);
  // The lost object must be taken out of both counts before the reload adds it again; otherwise
  // they would read 2.
  EXPECT_EQ(pool.assetCount, 1);
  EXPECT_EQ(pool.FindBundleItem("b")->loadedAssetCount, 1);
  EXPECT_EQ(pool.Validate(), "");
}

// Released, then destroyed by other code, then asked for again: the record
// waits for its bundle like a new one. The sweep that runs meanwhile, past
// the old release's life time, must leave the waiting record alone rather
// than unload it a second time and cut it off from its bundle.
TEST_F(PoolTest, ADestroyedAssetAskedForAgainIsNotSweptWhileItWaits) {
  // Keeps the second download under way long enough for a sweep to run in between.
  source.delayFrames = 3;
  AddBundle("b", {Text("a.txt")});
  auto& pool = MakePool(TextType());
  const auto id = Load(pool, "b", "a.txt");
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(id) != nullptr; }));
  // The bundle has a single text, so it is complete after one load and dropped. The later request
  // therefore needs a new download.
  ASSERT_EQ(pool.FindBundleItem("b")->loadState, LoadState::LoadSuccButUnloadFlase);
  Frames(1);  // the bundle cache lets the bundle go
  ASSERT_EQ(WebGLBundleCache::RefCount("b"), -1);
  // Released before it is destroyed, so the record has no references and an end of life is already
  // running.
  pool.ReleaseAsset("b", "a.txt");
  Runtime::Object::DestroyImmediate(AnswerOf(id)->asset);

  Wait(119);  // within the 120 s life of Normal devices
  const auto again = Load(pool, "b", "a.txt");
  // The new request clears the release time. With the old one left in place the record would look
  // expired after 120 s.
  EXPECT_EQ(pool.FindAssetItem("b", "a.txt")->lastReleaseTime, 0.0f);
  // 119 and 2 make 121 s since the release, so a sweep going by the old time would take the record
  // now.
  Wait(2);  // the sweep runs past the old release's life while the bundle downloads
  ASSERT_EQ(AnswerOf(again), nullptr);
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(again) != nullptr; }));
  EXPECT_NE(AnswerOf(again)->asset, nullptr);
  EXPECT_EQ(source.RequestCount("b"), 2);
  EXPECT_EQ(pool.assetCount, 1);
  // Only the new request's reference; the old one was released before the object was destroyed.
  EXPECT_EQ(pool.FindAssetItem("b", "a.txt")->refCount, 1);
  EXPECT_EQ(log.CountContaining(LogType::Error, "BigBug"), 0);
  EXPECT_EQ(pool.Validate(), "");
}

// A callback may stop its pool (a restart from inside an answer). What it
// was handed must still read as its request afterwards, and the pool must
// not touch its freed records once the callback returns. Names are longer
// than any short-string buffer, so a cleared record really loses them.
TEST_F(PoolTest, ACallbackThatDestroysThePoolStillReadsItsArguments) {
  const std::string bundle = "scene/forest/terrain_bundle_0001";
  const std::string missing = "scene/forest/missing_bundle_0001";
  const std::string heights = "terrain_heights_0001.txt";
  const std::string colours = "terrain_colours_0001.txt";
  const std::string unknown = "no_such_asset_in_bundle_0001.txt";
  AddBundle(bundle, {Text(heights), Text(colours)});
  AddBundle(missing, {Text(heights), Text(colours)}, {}, -1, /*serve=*/false);
  // The reference members point at the strings above, which outlive the table. Only the first
  // asset is a copy, since it may be empty.
  struct Case {
    const char* path;
    const std::string& bundle;
    std::string first;  // requested and settled before, when not empty
    const std::string& asset;
    LoadPriority priority;
  };
  const Case cases[] = {
      {"answered in a step", bundle, "", heights, LoadPriority::Normal},
      {"loaded already", bundle, heights, heights, LoadPriority::Normal},
      {"failed to load already", bundle, unknown, unknown, LoadPriority::Normal},
      {"bundle failed for good", missing, heights, colours, LoadPriority::Normal},
      {"worked inside the call", bundle, heights, colours, LoadPriority::Sync},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Each case needs its own pool because the callback destroys it.
    auto& pool = MakePool(TextType());
    // Brings the record or its bundle into the wanted state first, loaded or failed, so that the
    // call under test takes the named path.
    if (!c.first.empty()) {
      const auto first = Load(pool, c.bundle, c.first);
      ASSERT_TRUE(FramesUntil([&] { return AnswerOf(first) != nullptr; }));
    }
    bool answered = false;
    std::string seenBundle, seenAsset;
    int spareAssets = -1, spareBundles = -1;
    pool.LoadAsset(nextSerial++, c.bundle, c.asset, c.priority, false,
                   [&](std::uint64_t, const std::string& bundleName, const std::string& assetName,
                       Runtime::Object*, const std::any&) {
                     pool.Destroy();
                     // Taken right after Destroy, when the pool's records have gone back to the
                     // spare lists. A record returned once more after the callback would change
                     // the count.
                     spareAssets = ObjectPools::SpareCount<WebGLAssetPools::AssetItem>();
                     spareBundles = ObjectPools::SpareCount<WebGLAssetPools::AssetBundleItem>();
                     answered = true;
                     // Copied only after Destroy: if the arguments still referred to the cleared
                     // records, the names would be lost here.
                     seenBundle = bundleName;
                     seenAsset = assetName;
                   });
    ASSERT_TRUE(FramesUntil([&] { return answered; }));
    // One more frame, so that work left over for the destroyed pool would show in the counts
    // below.
    Frames(1);
    EXPECT_EQ(seenBundle, c.bundle);
    EXPECT_EQ(seenAsset, c.asset);
    EXPECT_EQ(ObjectPools::SpareCount<WebGLAssetPools::AssetItem>(), spareAssets);
    EXPECT_EQ(ObjectPools::SpareCount<WebGLAssetPools::AssetBundleItem>(), spareBundles);
    EXPECT_FALSE(pool.IsInitialized());
  }
}

TEST_F(PoolTest, MisuseIsLoggedAndRefused) {
  AddBundle("b", {Text("a.txt"), Text("c.txt")});
  auto& pool = MakePool(TextType());
  // Refused before anything is stored, so neither a bundle record nor a pending request is left
  // behind.
  pool.LoadAsset(1, "b", "a.txt", LoadPriority::Normal, false, nullptr);
  EXPECT_EQ(log.Count(LogType::Error, "[AssetLoadPools]LoadAsset callback can not be null b, a.txt"), 1);
  EXPECT_EQ(pool.BundleRecordCount(), 0);

  pool.LoadAsset(2, "b", "a.txt", LoadPriority::Normal, false, Recorder());
  // Serial ids name requests for cancelling, so one id cannot stand for two. The first request
  // stays as it was and is answered once.
  pool.LoadAsset(2, "b", "c.txt", LoadPriority::Normal, false, Recorder());  // still pending: refused
  EXPECT_EQ(log.CountContaining(LogType::Error, "serial id 2 is pending already, b, c.txt"), 1);
  ASSERT_TRUE(FramesUntil([&] { return !answers.empty(); }));
  Frames(3);
  EXPECT_EQ(AnswerCount(2), 1);

  pool.ReleaseAsset("b", "a.txt");
  // One release too many: it is logged, and the count stays at 0 instead of going negative, which
  // would cancel out a later reference.
  pool.ReleaseAsset("b", "a.txt");
  EXPECT_EQ(log.Count(LogType::Error, "[WebGLAssetPools] BigBug!!! b a.txt，引用小于0"), 1);
  EXPECT_EQ(pool.FindAssetItem("b", "a.txt")->refCount, 0);
}

TEST_F(PoolTest, AfterDestroyLateBundlesGoBackToTheCache) {
  source.delayFrames = 3;
  AddBundle("b", {Text("a.txt"), Text("c.txt")});
  auto& pool = MakePool(TextType());
  const auto id = Load(pool, "b", "a.txt");
  Frames(1);
  // The download is still running, so its bundle arrives for a pool that has no records any more.
  pool.Destroy();
  EXPECT_FALSE(pool.IsInitialized());
  // The number of waiting loads is shared by all pools, so Destroy has to take out what this pool
  // had added.
  EXPECT_EQ(WebGLAssetPools::totalPoolWaitLoadCount, 0);
  // Past the delay of three frames, with time for the cache to unload the bundle that came back.
  Frames(5);
  EXPECT_EQ(AnswerOf(id), nullptr);
  EXPECT_EQ(WebGLBundleCache::RefCount("b"), -1);  // given back and unloaded
  // Started again, the pool works afresh.
  pool.Initialize(TextType(), WebGLAssetPools::Setting());
  // Must not be mixed up with the request from before Destroy, which stays unanswered; only this
  // new id gets an answer.
  const auto again = Load(pool, "b", "a.txt");
  ASSERT_TRUE(FramesUntil([&] { return AnswerOf(again) != nullptr; }));
  EXPECT_NE(AnswerOf(again)->asset, nullptr);
}

}  // namespace
}  // namespace AssetsTest
