// The base resources' early loading against the loopback update servers:
// pre-download, background fetching of the enter-scene bundles and the
// born-scene preloads.
#include <gtest/gtest.h>

#include <memory>

#include "assets/tests/download_fixture.h"
#include "assets/webgl_base_res.h"
#include "assets/pools/webgl_preload.h"
#include "core/device/system_infos.h"
#include "runtime/scene/game_object.h"

namespace AssetsTest {
namespace {

using SrpEngine::SystemInfos;
using SrpEngine::WebGL::IPreloadAssetLoader;
using SrpEngine::WebGL::LoadAssetCallback;
using SrpEngine::WebGL::WebGLBaseRes;
using SrpEngine::WebGL::WebGLBaseResSetting;
using SrpEngine::WebGL::WebGLPreLoad;
using Item = WebGLBaseRes::PreloadAssetItem;

// Fixture for the base resources on top of the download fixture. Make() builds a WebGLBaseRes from
// four name lists, and PreDownload() records its answers in two vectors. Progress and completion
// are kept apart, so a test can check the exact values and the number of calls of each.
class BaseResLoadingTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    // This switch is static, so TearDown has to turn it off again or it would carry over into
    // later tests. StartLoadEnterGameSceneRes does nothing while it is off.
    SystemInfos::SetIsAssetBundle(true);
    engine.RunFrame();  // frame time past 0, as in any running game
  }
  void TearDown() override {
    SystemInfos::SetIsAssetBundle(false);
    DownloadTest::TearDown();
  }

  // Lists left out stay empty, so a test switches on only the stage it is about. The result is a
  // shared_ptr the test can reset early, which is how destruction during a download is tried out.
  std::shared_ptr<WebGLBaseRes> Make(std::vector<std::string> preDownload,
                                     std::vector<std::string> enterScene = {},
                                     std::vector<std::string> born = {},
                                     std::vector<std::string> preloads = {}) {
    WebGLBaseResSetting setting;
    setting.preDownloadNames = std::move(preDownload);
    setting.enterGameSceneDownloadNames = std::move(enterScene);
    setting.enterBornSceneDownloadNames = std::move(born);
    setting.enterBornScenePreloadAsset = std::move(preloads);
    auto baseRes = std::make_shared<WebGLBaseRes>();
    baseRes->Initialize(setting);
    return baseRes;
  }

  // PreDownload with recording callbacks.
  void PreDownload(WebGLBaseRes& baseRes) {
    // The callbacks capture the fixture and not baseRes, so a late answer would still be recorded
    // after baseRes is gone.
    baseRes.PreDownload([this](float p) { progress.push_back(p); },
                        [this](bool ok) { completions.push_back(ok); });
  }

  std::vector<float> progress;
  std::vector<bool> completions;
};

TEST_F(BaseResLoadingTest, PreDownloadWithoutNamesReportsTrueBeforeItReturns) {
  auto baseRes = Make({});
  // No frame is run after this call, so the answer has to be recorded by the time it returns.
  PreDownload(*baseRes);
  EXPECT_EQ(completions, std::vector<bool>{true});
  EXPECT_TRUE(progress.empty());
}

TEST_F(BaseResLoadingTest, PreDownloadReportsProgressThenTrueAndKeepsTheBundles) {
  for (const char* name : {"pre/a", "pre/b", "pre/c", "pre/d"}) AddBundle(name);
  auto baseRes = Make({"pre/a", "pre/b", "pre/c", "pre/d"});
  PreDownload(*baseRes);
  // Every name goes out at once, at Sync.
  EXPECT_EQ(WebGLLoadUtility::loadingCount(), 4);
  EXPECT_EQ(WebGLLoadUtility::ItemPriority("pre/c"), static_cast<int>(LoadPriority::Sync));
  ASSERT_TRUE(StepUntil([&] { return !completions.empty(); }));
  // Each arrival adds one of four names, giving steps of 0.25. These fractions are exact in
  // binary, so comparing floats with == is fine here.
  EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  EXPECT_EQ(completions, std::vector<bool>{true});
  // One reference per bundle stays with baseRes after completion, which keeps the bundles out of
  // the unload queue.
  for (const char* name : {"pre/a", "pre/b", "pre/c", "pre/d"})
    EXPECT_EQ(WebGLBundleCache::RefCount(name), 1);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(BaseResLoadingTest, PreDownloadReportsFalseOncePerFailedBundle) {
  AddBundle("pre/ok");
  AddBundle("pre/missing", 256, /*serve=*/false);  // in the manifest, but both servers answer 404
  // Keeps the retries for the 404 answers few, so that the failure is reported within the wait
  // below.
  WebGLLoadUtility::SetMaxRetryCount(1);
  auto baseRes = Make({"pre/unknown", "pre/ok", "pre/missing"});
  PreDownload(*baseRes);
  // Not in the manifest: refused inside the call.
  EXPECT_EQ(completions, std::vector<bool>{false});
  // Waits for both outcomes, as pre/ok and pre/missing may finish in either order.
  ASSERT_TRUE(StepUntil([&] { return completions.size() == 2 && !progress.empty(); }));
  EXPECT_EQ(completions, (std::vector<bool>{false, false}));
  // Only pre/ok counts as progress, one name of three. The two failures add nothing, so progress
  // stops at 1/3 and no true is reported.
  EXPECT_EQ(progress, std::vector<float>{1.0f / 3.0f});
  EXPECT_EQ(log.Count(Runtime::LogType::Error, "[WebGLBaseRes] DownloadAssetBundle 加载失败：pre/unknown"),
            1);
  EXPECT_EQ(log.Count(Runtime::LogType::Error, "[WebGLBaseRes] DownloadAssetBundle 加载失败：pre/missing"),
            1);
}

TEST_F(BaseResLoadingTest, PreDownloadAnsweredAfterDisposeOrDestructionGivesTheBundleBack) {
  AddBundle("pre/x");
  AddBundle("pre/y");
  auto disposed = Make({"pre/x"});
  auto dropped = Make({"pre/y"});
  PreDownload(*disposed);
  PreDownload(*dropped);
  // Both downloads are still running here. One owner is disposed but stays alive, the other is
  // destroyed, and neither may be called back.
  disposed->Dispose();
  dropped.reset();
  // No callback will signal the end, so the test watches the loader's own count.
  ASSERT_TRUE(StepUntil([&] { return WebGLLoadUtility::loadingCount() == 0; }));
  engine.RunFrame();  // the unload step
  for (const char* name : {"pre/x", "pre/y"}) {
    // One request per bundle shows that the download did take place. The count checked next is
    // therefore low because the bundle was given back, not because it never came.
    EXPECT_EQ(primary.Hits(bundles[name].path), 1) << name;
    EXPECT_LE(WebGLBundleCache::RefCount(name), 0) << name;
  }
  EXPECT_TRUE(progress.empty());
  EXPECT_TRUE(completions.empty());
}

TEST_F(BaseResLoadingTest, TenEnterSceneNamesStartEightThenTheNinthWhenOneHasFinished) {
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) {
    names.push_back("scene/n" + std::to_string(i));
    AddBundle(names.back());
  }
  // One transfer at a time: n0 finishes alone, and the next starts only in a later frame.
  WebGLLoadUtility::SetMaxDownloadCount(1);
  auto baseRes = Make({}, names);
  baseRes->Update();  // not switched on yet
  EXPECT_EQ(baseRes->curLoadingEnterSceneResIndex, 0);
  // Only sets the loading flag. The requests themselves go out in Update, which is why the index
  // was still 0 after the earlier call.
  baseRes->StartLoadEnterGameSceneRes();
  baseRes->Update();
  // At most eight fetches run at once, so one Update takes n0 to n7 of the ten names and leaves
  // the index at 8.
  EXPECT_EQ(baseRes->curLoadingEnterSceneResCount, 8);
  EXPECT_EQ(baseRes->curLoadingEnterSceneResIndex, 8);
  EXPECT_EQ(WebGLLoadUtility::loadingCount(), 8);
  EXPECT_EQ(WebGLLoadUtility::ItemPriority("scene/n0"), static_cast<int>(LoadPriority::Steal));
  // With all eight places taken, a further Update starts nothing.
  baseRes->Update();
  EXPECT_EQ(baseRes->curLoadingEnterSceneResIndex, 8);

  // baseRes->Update is left out of this wait on purpose: it would refill the free place at once
  // and the drop from 8 to 7 could not be seen.
  ASSERT_TRUE(StepUntil([&] { return baseRes->curLoadingEnterSceneResCount < 8; }));
  EXPECT_EQ(baseRes->curLoadingEnterSceneResCount, 7);
  baseRes->Update();
  // One free place lets one name start: the index goes from 8 to 9 and the count from 7 back to 8.
  EXPECT_EQ(baseRes->curLoadingEnterSceneResIndex, 9);
  EXPECT_EQ(baseRes->curLoadingEnterSceneResCount, 8);
  // Here Update has to run within the wait, because n9 starts only once another place is free.
  // Index 10 with count 0 means all names were started and answered.
  ASSERT_TRUE(StepUntil([&] {
    baseRes->Update();
    return baseRes->curLoadingEnterSceneResIndex == 10 && baseRes->curLoadingEnterSceneResCount == 0;
  }));
  // Each arrival is held 30 s, then given back.
  EXPECT_EQ(WebGLBundleCache::RefCount("scene/n9"), 1);
  // Moving the clock releases nothing by itself; the frame that follows acts on the expired holds.
  clock.AdvanceRealTime(30.0);
  engine.RunFrame();
  // A released bundle reads 0 while it waits to be unloaded and -1 once its entry is gone, so both
  // are accepted.
  for (const std::string& name : names) EXPECT_LE(WebGLBundleCache::RefCount(name), 0) << name;
  for (const std::string& name : names) EXPECT_EQ(primary.Hits(bundles[name].path), 1) << name;
}

TEST_F(BaseResLoadingTest, FetchingNeedsAssetBundleModeAndStops) {
  // Outside asset bundle mode the start is refused and leaves no trace, so the same object can be
  // started later.
  SystemInfos::SetIsAssetBundle(false);
  auto baseRes = Make({}, {"scene/a"});
  baseRes->StartLoadEnterGameSceneRes();
  EXPECT_FALSE(baseRes->isLoadingEnterGameSceneRes);
  SystemInfos::SetIsAssetBundle(true);
  baseRes->StartLoadEnterGameSceneRes();
  EXPECT_TRUE(baseRes->isLoadingEnterGameSceneRes);
  baseRes->StopLoadEnterGameSceneRes();
  // Update after a stop must not take a name, so the index stays at 0.
  baseRes->Update();
  EXPECT_EQ(baseRes->curLoadingEnterSceneResIndex, 0);
}

TEST_F(BaseResLoadingTest, BornSceneNamesGoInFrontOnceAndNeverBehindTheIndex) {
  auto baseRes = Make({}, {"x", "a", "y"}, {"a", "b"});
  baseRes->TryAddBornSceneDownload();
  // Names are put in one at a time at the current index, so they end up in reverse order. "a"
  // moves from the middle to give a, x, y, then "b" goes before it: b, a, x, y. A name already
  // listed is moved, not doubled.
  EXPECT_EQ(baseRes->enterGameSceneResNames, (std::vector<std::string>{"b", "a", "x", "y"}));
  baseRes->TryAddBornSceneDownload();  // a second login of a new role adds nothing
  EXPECT_EQ(baseRes->enterGameSceneResNames, (std::vector<std::string>{"b", "a", "x", "y"}));
  // Fetching has passed "b": "a" comes to the front of what is left, "b" is not fetched again.
  baseRes->curLoadingEnterSceneResIndex = 1;
  baseRes->enterBornSceneDownloadNames = {"y", "b"};
  // The insertion point is now 1. "y" moves there from the end, giving b, y, a, x, while "b" at
  // position 0 has been passed and is left alone.
  baseRes->TryAddBornSceneDownload();
  EXPECT_EQ(baseRes->enterGameSceneResNames, (std::vector<std::string>{"b", "y", "a", "x"}));
}

TEST_F(BaseResLoadingTest, BornScenePreloadLinesAreChosenForTheRoleOnce) {
  // A line is "bundle,asset" for every role, or "profession_sex,bundle,asset" for one role.
  // Malformed lines are skipped without a log entry, and the lines after them are still read.
  const std::vector<std::string> lines = {"1_0,prefabs/hero,hero.prefab",
                                          "scene/born,born.prefab",
                                          "1_0_2,b,a",  // the role part does not split in two: skipped
                                          "x,y,z,w",    // four fields: skipped
                                          "2_1,prefabs/mage,mage.prefab",
                                          " 1_0 ,b1,a1"};
  struct Case {
    int prof, sex;
    std::vector<std::string> assets;
  };
  // Role 1_0 takes the first, second and last lines in list order; the spaces around " 1_0 " do
  // not matter. Role 3_3 matches no role line and gets only the one meant for everybody.
  for (const Case& c : std::vector<Case>{{1, 0, {"hero.prefab", "born.prefab", "a1"}},
                                         {2, 1, {"born.prefab", "mage.prefab"}},
                                         {3, 3, {"born.prefab"}}}) {
    auto baseRes = Make({}, {}, {}, lines);
    baseRes->TryAddBornScenePreloadAsset(c.prof, c.sex);
    std::vector<std::string> assets;
    for (const Item& item : baseRes->enterScenePreloadAssets) assets.push_back(item.assetName);
    EXPECT_EQ(assets, c.assets) << c.prof << "_" << c.sex;
    // Chosen once: another role changes nothing.
    baseRes->TryAddBornScenePreloadAsset(9, 9);
    EXPECT_EQ(baseRes->enterScenePreloadAssets.size(), c.assets.size());
  }
  auto baseRes = Make({}, {}, {}, lines);
  baseRes->TryAddBornScenePreloadAsset(2, 1);
  // A line without a role part is stored with profession -1.
  EXPECT_EQ(baseRes->enterScenePreloadAssets[0].prof, -1);
  EXPECT_EQ(baseRes->enterScenePreloadAssets[1].prof, 2);
  EXPECT_EQ(baseRes->enterScenePreloadAssets[1].bundleName, "prefabs/mage");
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(BaseResLoadingTest, ANonNumericRoleStopsTheRemainingLines) {
  auto baseRes = Make({}, {}, {}, {"b0,a0", "x_0,b1,a1", "b2,a2"});
  // "x_0" does split in two, so it gets as far as number parsing and fails there. That ends the
  // whole pass: "b2,a2" would suit any role but is never reached, while "b0,a0", chosen before it,
  // stays.
  baseRes->TryAddBornScenePreloadAsset(1, 0);
  ASSERT_EQ(baseRes->enterScenePreloadAssets.size(), 1u);
  EXPECT_EQ(baseRes->enterScenePreloadAssets[0].assetName, "a0");
  EXPECT_EQ(log.Count(Runtime::LogType::Error,
                      "[WebGLBaseRes] TryAddBornScenePreloadAsset, bad profession or sex: x_0,b1,a1"),
            1);
}

// Records template preloads; the test answers them.
class TemplateLoader final : public IPreloadAssetLoader {
 public:
  // Stores the request and does not answer it, so a load stays under way until the test calls
  // AnswerFirst. The type is compared by address, as StaticType() returns a reference.
  void LoadAsset(std::uint64_t serialId, const std::string& bundleName, const std::string& assetName,
                 const Runtime::Type& type, LoadPriority loadPriority, LoadAssetCallback callback,
                 std::any userData) override {
    EXPECT_EQ(&type, &Runtime::GameObject::StaticType());
    EXPECT_EQ(loadPriority, LoadPriority::Normal);
    pending.push_back({serialId, bundleName, assetName, std::move(callback), std::move(userData)});
    // Kept apart from pending, which shrinks with each answer; this list holds the full order of
    // requests.
    names.push_back(assetName);
  }
  void ReleaseAsset(std::uint64_t serialId) override { released.push_back(serialId); }
  void CancleLoadAsset(std::uint64_t) override {}
  void AnswerFirst(Runtime::Object* asset) {
    // The request is moved out and erased before its callback runs. A callback that asked for
    // another asset would add to pending and could invalidate a reference into it.
    auto p = std::move(pending.front());
    pending.erase(pending.begin());
    p.callback(p.serialId, p.bundleName, p.assetName, asset, p.userData);
  }
  struct Pending {
    std::uint64_t serialId;
    std::string bundleName, assetName;
    LoadAssetCallback callback;
    std::any userData;
  };
  std::vector<Pending> pending;
  std::vector<std::string> names;
  std::vector<std::uint64_t> released;
};

TEST_F(BaseResLoadingTest, EnterScenePreloadsRunOneAtATimeAndAreHeldThirtySeconds) {
  TemplateLoader loader;
  // WebGLPreLoad keeps a pointer to this local object, so it must be cleared before the test
  // returns.
  WebGLPreLoad::SetAssetLoader(&loader);
  auto baseRes = Make({}, {}, {}, {"prefabs/a,a.prefab", "prefabs/b,b.prefab"});
  baseRes->TryAddBornScenePreloadAsset(0, 0);
  baseRes->StartLoadEnterGameSceneRes();
  baseRes->Update();
  // The second Update comes while a.prefab is still unanswered and must not request b.prefab.
  baseRes->Update();
  EXPECT_EQ(loader.names, std::vector<std::string>{"a.prefab"});
  Runtime::GameObject* asset = Runtime::GameObject::Create("a");
  loader.AnswerFirst(asset);
  // The answer frees the place but does not start the next load itself; that takes another Update.
  EXPECT_EQ(baseRes->curLoadingEnterScenePreloadAssetCount, 0);
  baseRes->Update();
  EXPECT_EQ(loader.names, (std::vector<std::string>{"a.prefab", "b.prefab"}));
  loader.AnswerFirst(nullptr);  // a template that does not come still moves the count
  EXPECT_EQ(baseRes->curLoadingEnterScenePreloadAssetCount, 0);
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "asset is null prefabs/b, b.prefab"), 1);

  clock.AdvanceRealTime(30.0);
  engine.RunFrame();
  WebGLPreLoad::Update();
  // Two requests but one release: b.prefab delivered no template, so there is nothing to give back
  // for it.
  EXPECT_EQ(loader.released.size(), 1u);
  // Runs while the loader is still set; only then is the pointer to the local removed.
  WebGLPreLoad::OnGameStop();
  WebGLPreLoad::SetAssetLoader(nullptr);
}

}  // namespace
}  // namespace AssetsTest
