// Background downloads by role level, the download-all run, the scripts'
// game events and the download collector, against the loopback servers.
#include <gtest/gtest.h>

#include <algorithm>
#include <lua.hpp>
#include <memory>

#include "assets/asset_settings_types.h"
#include "assets/tests/download_fixture.h"
#include "assets/text_warmup.h"
#include "assets/pools/webgl_asset_pools.h"
#include "assets/webgl_base_res.h"
#include "assets/download/webgl_download_all_bundles.h"
#include "assets/download/webgl_download_collect.h"
#include "assets/webgl_game_engine_event.h"
#include "assets/download/webgl_steal_download.h"
#include "assets/webgl_time.h"
#include "core/device/system_infos.h"
#include "runtime/assets/bundle_file.h"

namespace AssetsTest {
namespace {

using SrpEngine::SystemInfos;
using SrpEngine::WebGL::IDownloadCollectGui;
using SrpEngine::WebGL::TextWarmup;
using SrpEngine::WebGL::WebGLBaseRes;
using SrpEngine::WebGL::WebGLBaseResSetting;
using SrpEngine::WebGL::WebGLDownloadAllBundles;
using SrpEngine::WebGL::WebGLDownloadCollect;
using SrpEngine::WebGL::WebGLGameEngineEvent;
using SrpEngine::WebGL::WebGLStealDownload;
using SrpEngine::WebGL::WebGLStealDownloadSetting;

class BackgroundDownloadTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    SystemInfos::SetIsAssetBundle(true);
    // The wait in StepUntilIdle relies on this: at low levels nextDownloadTime equals the frame
    // time of the last completion, so at frame time 0 it could not be told from "not set".
    engine.RunFrame();  // frame time past 0, as in any running game
    // Stands in for the game loop. The peak is sampled after both updates, so it includes a
    // download they have just started; a maxLoading of 1 therefore proves that entries go one at a
    // time.
    engine.AddBeforeFrameHook([this] {
      WebGLStealDownload::Update();
      if (WebGLDownloadAllBundles::IsInitialized()) WebGLDownloadAllBundles::Update();
      maxLoading = std::max(maxLoading, WebGLLoadUtility::loadingCount());
    });
  }
  // The downloaders, the collector and the role facts are static and would carry over into the
  // next test, so they are reset here before the base fixture goes down.
  void TearDown() override {
    WebGLStealDownload::Clear();
    WebGLDownloadAllBundles::Clear();
    WebGLDownloadCollect::Reset();
    WebGLGameEngineEvent::ResetRoleFacts();
    SystemInfos::SetIsAssetBundle(false);
    DownloadTest::TearDown();
  }

  // Steal entries (name, level); each served unless its name starts with "ghost".
  void InitSteal(const std::vector<std::pair<std::string, int>>& entries) {
    WebGLStealDownloadSetting setting;
    for (const auto& [name, level] : entries) {
      // rfind with position 0 matches only at the start of the name. A ghost entry gets no bundle,
      // so the manifest does not know it, but it still goes into the list.
      if (name.rfind("ghost", 0) != 0) AddBundle(name);
      setting.abList.push_back({name, level, true});
    }
    WebGLStealDownload::Initialize(setting);
  }
  int Hits(const std::string& name) { return primary.Hits(bundles[name].path); }
  // Steps until the run has reached entry `index` and waits (for a level or
  // its end) with nothing in flight.
  bool StepUntilIdle(int index) {
    // The index alone is not enough, as the last download may still be running. Zero loads plus
    // either a finished run or a set nextDownloadTime means the step has settled.
    return StepUntil([index] {
      return WebGLStealDownload::stealDownloadIndex == index && WebGLLoadUtility::loadingCount() == 0 &&
             (!WebGLStealDownload::isStealDownloading || WebGLStealDownload::nextDownloadTime > 0);
    });
  }
  // The bundle is held now, still after `held` more seconds, and given back after `released`.
  void ExpectHeldFor(const std::string& name, double held, double released) {
    // Both times count from this call, not from the moment the download finished, so callers leave
    // slack around the real hold: 55 and 61 bracket 60 seconds. `released` must be larger than
    // `held`, and each advance needs a frame for the cache to act on it.
    EXPECT_EQ(WebGLBundleCache::RefCount(name), 1) << name;
    clock.AdvanceRealTime(held);
    engine.RunFrame();
    EXPECT_EQ(WebGLBundleCache::RefCount(name), 1) << name;
    clock.AdvanceRealTime(released - held);
    engine.RunFrame();
    EXPECT_LE(WebGLBundleCache::RefCount(name), 0) << name;
  }

  int maxLoading = 0;
};

TEST_F(BackgroundDownloadTest, InitializeKeepsEnabledEntriesSortedByLevel) {
  WebGLStealDownloadSetting setting;
  // Given as 9, 1, 2, 5 with the 1 disabled: what remains is 2, 5, 9, so the names read a, b, c.
  setting.abList = {{"c", 9, true}, {"off", 1, false}, {"a", 2, true}, {"b", 5, true}};
  WebGLStealDownload::Initialize(setting);
  ASSERT_TRUE(WebGLStealDownload::abList.has_value());
  std::vector<std::string> names;
  for (const auto& item : *WebGLStealDownload::abList) names.push_back(item.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(BackgroundDownloadTest, RoleLevelOneFetchesNothing) {
  InitSteal({{"lv/e3", 3}, {"lv/e5", 5}});
  WebGLGameEngineEvent::OnReqRoleLogin(1, 0, 0, 0);
  WebGLGameEngineEvent::OnRequireXinShouLuaBegin();
  // The run counts as started at level 1, yet it stays at index 0. A two-level window would
  // already reach the entry at 3, so level 1 holds the fetch back by itself.
  EXPECT_TRUE(WebGLStealDownload::isStealDownloading);
  engine.RunFrames(5);
  EXPECT_EQ(WebGLLoadUtility::loadingCount(), 0);
  EXPECT_EQ(WebGLStealDownload::stealDownloadIndex, 0);
}

TEST_F(BackgroundDownloadTest, LevelThreeFetchesTheTwoLevelWindowOneAtATimeThenMoreAfterALevelUp) {
  // At level 3 the window ends at 3 + 2 = 5: e3 and e5 are fetched, e6 is not, and the run waits
  // at index 2 without ending.
  InitSteal({{"lv/e3", 3}, {"lv/e5", 5}, {"lv/e6", 6}});
  WebGLGameEngineEvent::OnReqRoleLogin(3, 0, 0, 0);
  WebGLGameEngineEvent::OnRequireXinShouLuaBegin();
  EXPECT_TRUE(log.Has(Runtime::LogType::Error, "[WebGLStealDownload] StartStealDownload: 3, 0"));
  ASSERT_TRUE(StepUntilIdle(2));
  EXPECT_EQ(Hits("lv/e3"), 1);
  EXPECT_EQ(Hits("lv/e5"), 1);
  EXPECT_EQ(Hits("lv/e6"), 0);
  EXPECT_EQ(maxLoading, 1);
  EXPECT_EQ(WebGLStealDownload::stealDownloadSize,
            static_cast<std::int64_t>(bundles["lv/e3"].bytes.size() + bundles["lv/e5"].bytes.size()));
  // The hold is 60 seconds at this level. The last bundle fetched is checked, since the earlier
  // one has been held for longer.
  ExpectHeldFor("lv/e5", 55, 61);

  // The window end moves to 4 + 2 = 6 and takes in e6. As that is the last entry, the run
  // finishes, logs once and drops its list.
  WebGLGameEngineEvent::OnRoleLevelUp(4);
  ASSERT_TRUE(StepUntil([] { return !WebGLStealDownload::isStealDownloading; }));
  EXPECT_EQ(Hits("lv/e6"), 1);
  EXPECT_EQ(log.Count(Runtime::LogType::Error, "[WebGLStealDownload] 所有资源偷偷下载完成: 3, 4"), 1);
  EXPECT_FALSE(WebGLStealDownload::abList.has_value());
  // The list is gone: a later start finds nothing.
  WebGLStealDownload::StartStealXinshou();
  EXPECT_FALSE(WebGLStealDownload::isStealDownloading);
}

TEST_F(BackgroundDownloadTest, LevelsFiveToThirteenWidenTheWindowAndHoldLonger) {
  // At level 8 the window is five levels, 8 + 5 = 13, so the entry at exactly 13 is still inside
  // and 14 is not.
  InitSteal({{"lv/e8", 8}, {"lv/e13", 13}, {"lv/e14", 14}});
  WebGLGameEngineEvent::OnReqRoleLogin(8, 0, 0, 0);
  WebGLGameEngineEvent::OnRequireXinShouLuaBegin();
  ASSERT_TRUE(StepUntilIdle(2));
  EXPECT_EQ(Hits("lv/e8"), 1);
  EXPECT_EQ(Hits("lv/e13"), 1);
  EXPECT_EQ(Hits("lv/e14"), 0);
  // The hold is 180 seconds here, which 170 and 181 bracket.
  ExpectHeldFor("lv/e13", 170, 181);
}

TEST_F(BackgroundDownloadTest, FromLevelFourteenTheWindowIsTwoAgainAndEachCompletionWaits) {
  // Entries the manifest does not know complete inside the call; the step goes on.
  for (const auto& [level, wait] : std::vector<std::pair<int, float>>{{14, 0.01f}, {3, 0.0f}}) {
    SCOPED_TRACE(level);
    // Both passes share the static downloader, so the index and the list of the previous level
    // must go first.
    WebGLStealDownload::Clear();
    WebGLStealDownloadSetting setting;
    // For level 14 the entries sit at 14, 15 and 17 while the window ends at 16; for level 3 they
    // sit at 3, 4 and 6 against 5. Both stop at index 2, before the far one.
    setting.abList = {{"ghost/a", level, true}, {"ghost/b", level + 1, true}, {"ghost/far", level + 3, true}};
    WebGLStealDownload::Initialize(setting);
    WebGLGameEngineEvent::roleLevel = level;
    WebGLStealDownload::StartStealXinshou();
    // A single update walks both ghost entries, because a completion inside the call lets the step
    // continue with the next entry. What is left is the wait: 0.01 seconds at level 14, none at
    // level 3.
    WebGLStealDownload::Update();
    EXPECT_EQ(WebGLStealDownload::stealDownloadIndex, 2);
    EXPECT_NEAR(WebGLStealDownload::nextDownloadTime - SrpEngine::WebGL::WebGLFrameTime(), wait, 1e-4);
    EXPECT_EQ(WebGLStealDownload::WindowFor(level), 2);
    EXPECT_EQ(WebGLStealDownload::CacheTimeFor(level), 60.0f);
  }
  // 5 and 13 are both inside the wide band; the loop above has shown 3 and 14 outside it.
  EXPECT_EQ(WebGLStealDownload::WindowFor(5), 5);
  EXPECT_EQ(WebGLStealDownload::WindowFor(13), 5);
  EXPECT_EQ(WebGLStealDownload::CacheTimeFor(13), 180.0f);
}

TEST_F(BackgroundDownloadTest, StartNeedsABundleModeRunAListAndAnEntryAtOrAboveTheLevel) {
  InitSteal({{"ghost/a", 3}, {"ghost/b", 6}});
  // The highest entry is at 6, so at level 7 nothing is left to fetch and the run does not start.
  WebGLGameEngineEvent::roleLevel = 7;
  WebGLStealDownload::StartStealXinshou();
  EXPECT_FALSE(WebGLStealDownload::isStealDownloading);
  WebGLGameEngineEvent::roleLevel = 4;
  // Level 4 would do, but outside bundle mode the start is refused; the same call succeeds once
  // the mode is back.
  SystemInfos::SetIsAssetBundle(false);
  WebGLStealDownload::StartStealXinshou();
  EXPECT_FALSE(WebGLStealDownload::isStealDownloading);
  SystemInfos::SetIsAssetBundle(true);
  WebGLStealDownload::StartStealXinshou();
  EXPECT_TRUE(WebGLStealDownload::isStealDownloading);
  // ghost/a at 3 lies below level 4 and is skipped. The index stays on ghost/b, although that is
  // within the window, because starting only sets the position and fetching waits for Update.
  EXPECT_EQ(WebGLStealDownload::stealDownloadIndex, 1);
}

TEST_F(BackgroundDownloadTest, LevelChangeMovesTheWindowEnd) {
  InitSteal({{"ghost/3", 3}, {"ghost/5", 5}, {"ghost/6", 6}, {"ghost/9", 9}, {"ghost/12", 12}});
  WebGLGameEngineEvent::roleLevel = 1;
  WebGLStealDownload::StartStealXinshou();
  // The target is the first index beyond the window. Level 3 ends at 5, so index 2 (the entry at
  // 6) is the first outside; level 2 ends at 4, giving 1. Level 8 ends at 13 and nothing lies
  // beyond, so the target is the last index, 4, and not 5. Going from 8 to 2 also shows that it
  // can move back.
  for (const auto& [level, target] : std::vector<std::pair<int, int>>{{3, 2}, {8, 4}, {2, 1}}) {
    WebGLGameEngineEvent::OnRoleLevelUp(level);
    EXPECT_EQ(WebGLStealDownload::targetDownloadIndex, target) << level;
    EXPECT_EQ(WebGLStealDownload::calcRoleLevel, level);
  }
}

TEST_F(BackgroundDownloadTest, DownloadAllFetchesTheManifestOneByOneForFiveSeconds) {
  for (const char* name : {"all/a", "all/b", "all/c"}) AddBundle(name);
  WebGLDownloadAllBundles::Initialize();
  EXPECT_TRUE(log.Has(Runtime::LogType::Error, "[WebGLDownloadAllBundles] Initialize: 3"));
  EXPECT_TRUE(log.Has(Runtime::LogType::Error, "[WebGLDownloadAllBundles] StartDownload: 0"));
  ASSERT_TRUE(StepUntil([] { return !WebGLDownloadAllBundles::isDownloading; }));
  EXPECT_EQ(maxLoading, 1);
  // The message checked below is logged after the first bundle, so its total is the size of all/a
  // alone and its index is already 1.
  const std::int64_t total = static_cast<std::int64_t>(bundles["all/a"].bytes.size());
  EXPECT_TRUE(log.Has(Runtime::LogType::Error,
                      Runtime::Format("[WebGLDownloadAllBundles] 下载资源 all/a，index: 1，total: 3, "
                                      "totalDownloadSize: {0}",
                                      total)));
  EXPECT_EQ(log.Count(Runtime::LogType::Error, "[WebGLDownloadAllBundles] 所有资源下载完成: 3"), 1);
  // Bundles of this run are held for five seconds, far shorter than in the level-based run: still
  // there at 3, gone by 6.
  ExpectHeldFor("all/c", 3, 6);
}

TEST_F(BackgroundDownloadTest, DownloadAllOfAnEmptyManifestLogsAndDoesNotStart) {
  // An empty manifest leaves the downloader initialized but idle, so IsInitialized() alone does
  // not mean that a run is under way.
  WebGLAssetBundleManifest::Clear();
  WebGLDownloadAllBundles::Initialize();
  EXPECT_TRUE(log.Has(Runtime::LogType::Error, "资源信息读取失败，资源清单可能未初始化"));
  EXPECT_TRUE(WebGLDownloadAllBundles::IsInitialized());
  EXPECT_FALSE(WebGLDownloadAllBundles::isDownloading);
}

TEST_F(BackgroundDownloadTest, RoleLoginOfANewRolePutsBornSceneNamesFirstAndChoosesPreloadsOnce) {
  WebGLBaseResSetting setting;
  setting.enterGameSceneDownloadNames = {"scene/x"};
  setting.enterBornSceneDownloadNames = {"born/a", "born/b"};
  setting.enterBornScenePreloadAsset = {"1_0,prefabs/hero,hero.prefab", "2_0,prefabs/mage,mage.prefab"};
  auto baseRes = std::make_shared<WebGLBaseRes>();
  baseRes->Initialize(setting);
  // The login events work on the object stored here, so it must be set before the first one.
  WebGLBundleCache::baseRes = baseRes;

  // Level 2 is not a new role: the name list and the preloads stay as they were, while the role's
  // facts, such as the index 3, are still recorded.
  WebGLGameEngineEvent::OnReqRoleLogin(2, 1, 0, 3);
  EXPECT_EQ(baseRes->enterGameSceneResNames, std::vector<std::string>{"scene/x"});
  EXPECT_TRUE(baseRes->enterScenePreloadAssets.empty());
  EXPECT_EQ(WebGLGameEngineEvent::roleIndex, 3);

  // Level 1 marks a new role. Each born name is put at the front in turn, so "born/a", "born/b"
  // end up reversed ahead of "scene/x".
  WebGLGameEngineEvent::OnReqRoleLogin(1, 1, 0, 0);
  // A repeated login updates roleProf to 2 but must not add the born names again or switch the
  // preload: hero, chosen by the first login through its 1_0 key, stays the only one.
  WebGLGameEngineEvent::OnReqRoleLogin(1, 2, 0, 0);
  EXPECT_EQ(baseRes->enterGameSceneResNames, (std::vector<std::string>{"born/b", "born/a", "scene/x"}));
  ASSERT_EQ(baseRes->enterScenePreloadAssets.size(), 1u);
  EXPECT_EQ(baseRes->enterScenePreloadAssets[0].assetName, "hero.prefab");
  EXPECT_EQ(WebGLGameEngineEvent::roleProf, 2);

  WebGLGameEngineEvent::OnRequireGameLuaBegin();
  EXPECT_TRUE(baseRes->isLoadingEnterGameSceneRes);
}

TEST_F(BackgroundDownloadTest, LoadingScreenTurnsBudgetsOffAndWarmsUpUntilItCloses) {
  // The bundle entry below names its type as text, so the type has to be registered before the
  // asset is read.
  SrpEngine::WebGL::RegisterAssetSettingsTypes();
  Runtime::BundleFile::Contents contents;
  contents.bundleName = "events/setting";
  contents.entries.push_back({"textwarmup.asset",
                              "TextWarmupSetting",
                              R"({"textList": [{"fontName": "f", "fontSize": 12, "content": "hi"}]})",
                              {}});
  const auto bytes = Runtime::BundleFile::Encode(contents);
  Runtime::AssetBundle* bundle = Runtime::AssetBundle::LoadFromMemory(bytes);
  ASSERT_NE(bundle, nullptr);
  TextWarmup::Initialize(bundle);

  std::vector<bool> budgets;
  // The listener gets the new state of the limit, not of the screen: opening sends false, closing
  // sends true.
  const int handle = WebGLGameEngineEvent::AddBudgetLimitSwitch([&](bool on) { budgets.push_back(on); });
  WebGLGameEngineEvent::OnOpenLoadingSceneView();
  EXPECT_TRUE(TextWarmup::IsWarmuping());
  EXPECT_FALSE(SrpEngine::WebGL::WebGLAssetPools::isUseBudgetLimit);
  // Closing ends the warmup even with work left; the one text stays in the queue and is not
  // flushed.
  WebGLGameEngineEvent::OnCloseLoadingSceneView();
  EXPECT_FALSE(TextWarmup::IsWarmuping());
  EXPECT_TRUE(SrpEngine::WebGL::WebGLAssetPools::isUseBudgetLimit);
  EXPECT_EQ(TextWarmup::WaitCount(), 1);  // its delay had not passed
  WebGLGameEngineEvent::RemoveBudgetLimitSwitch(handle);
  // Opened again after the listener is removed: the recorded list must still be {false, true}.
  WebGLGameEngineEvent::OnOpenLoadingSceneView();
  EXPECT_EQ(budgets, (std::vector<bool>{false, true}));
  // Balances the second open, so the budget limit, which is static, is on again for later tests.
  WebGLGameEngineEvent::OnCloseLoadingSceneView();
  // The warmup lets go of its setting before Unload(true) destroys the objects loaded from the
  // bundle.
  TextWarmup::Clear();
  bundle->Unload(true);

  WebGLGameEngineEvent::SetIsInFullScreenView(true);
  EXPECT_TRUE(WebGLLoadUtility::IsUseUIHighPriority());
  EXPECT_TRUE(WebGLGameEngineEvent::isInFullScreenView);
  WebGLGameEngineEvent::SetIsInFullScreenView(false);
  EXPECT_FALSE(WebGLLoadUtility::IsUseUIHighPriority());
}

// The collector's file, read back by Lua: the names of the records, in order.
std::vector<std::string> ReadBackWithLua(const std::string& chunk) {
  std::vector<std::string> names;
  lua_State* L = luaL_newstate();
  // Running the chunk leaves its returned table on top of the stack, which the loop relies on.
  // Loading it for real catches a quoting error that a text comparison could miss.
  if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "config_predownload") != 0 ||
      lua_pcall(L, 0, 1, 0) != 0) {
    // The message belongs to the Lua state, so it is read before lua_close.
    ADD_FAILURE() << "not a Lua chunk: " << lua_tostring(L, -1);
    lua_close(L);
    return names;
  }
  // Lua arrays start at 1.
  for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
    lua_rawgeti(L, -1, i);
    lua_getfield(L, -1, "bundle");
    // The length is taken along, so the name is copied whole and does not stop at a zero byte.
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    names.emplace_back(text ? std::string(text, length) : std::string("<none>"));
    // The bundle value now sits on top, so the record is at -2.
    lua_getfield(L, -2, "level");
    names.back() += "@" + std::to_string(lua_tointeger(L, -1));
    // Drops level, bundle and record, so the returned table is on top again for the next round.
    lua_pop(L, 3);
  }
  lua_close(L);
  return names;
}

TEST_F(BackgroundDownloadTest, CollectorListsRecordsByLevelOnceEach) {
  WebGLDownloadCollect::OnCollectDownload("a", 12, 100);
  WebGLDownloadCollect::OnCollectDownload("b", 3, 50);
  // Had this one counted, "a" would move to level 1 and be listed before "b", and the total would
  // be 250 instead of 150.
  WebGLDownloadCollect::OnCollectDownload("a", 1, 100);  // only the first report counts
  EXPECT_EQ(WebGLDownloadCollect::Count(), 2);
  EXPECT_EQ(WebGLDownloadCollect::totalSize, 150);
  EXPECT_EQ(WebGLDownloadCollect::BuildFileText(),
            "return {\n{bundle=\"b\", level=3},\n{bundle=\"a\", level=12},\n}\n");

  ASSERT_TRUE(WebGLDownloadCollect::SaveFile());
  const std::string path = (persistent.path() / "config_predownload.lua").generic_string();
  EXPECT_EQ(WebGLDownloadCollect::savePath, path);
  EXPECT_EQ(ReadFile(path), WebGLDownloadCollect::BuildFileText());
  EXPECT_TRUE(log.Has(Runtime::LogType::Error, "[WebGLDownloadCollect] 保存文件到：" + path));
}

TEST_F(BackgroundDownloadTest, CollectorEscapesNamesByLuaStringRules) {
  // Each name would break a naive quoted string in its own way: closing it early, starting an
  // escape, splitting the line, or putting a digit right after a control character. Plain,
  // long-bracket and UTF-8 names must come through unchanged.
  const std::vector<std::string> names = {"plain/name",
                                          "quote\"}, os.exit(1) --",
                                          "back\\slash",
                                          "line\nbreak\r",
                                          "ctl\x01"
                                          "1 and \x7f",
                                          "]]long[[",
                                          "世界/ü"};
  int level = 0;
  std::vector<std::string> expected;
  for (const std::string& name : names) {
    // Rising levels keep the sorted output in the order of the input, so the two lists can be
    // compared directly.
    WebGLDownloadCollect::OnCollectDownload(name, ++level, 1);
    expected.push_back(name + "@" + std::to_string(level));
  }
  // With seven names the text must hold nine line breaks: one per record plus the opening and
  // closing lines. A break inside a name therefore has to be written as an escape and not as a raw
  // new line.
  const std::string text = WebGLDownloadCollect::BuildFileText();
  EXPECT_EQ(ReadBackWithLua(text), expected);
  // One record per line.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(names.size() + 2));
  // The control byte takes all three digits, \001. Lua reads up to three decimal digits, so a
  // short \1 followed by the 2 would turn into character 12.
  EXPECT_EQ(WebGLDownloadCollect::QuoteLuaString("a\"b\\c\x01"
                                                 "2"),
            "\"a\\\"b\\\\c\\0012\"");
}

// Records what the panel draws; clicks the button when told.
class RecordingGui final : public IDownloadCollectGui {
 public:
  float screenWidth() override { return 1000.0f; }
  // Neither skin style matches what the test expects of the panel: the button here is size 12,
  // upper left, padded and not bold, so the values checked later must have been set by the panel.
  Style skinLabelStyle() override { return {11, Anchor::MiddleCenter, {4, 4, 4, 4}, false}; }
  Style skinButtonStyle() override { return {12, Anchor::UpperLeft, {2, 2, 2, 2}, false}; }
  void BeginArea(float x, float y, float w, float h) override { area = {x, y, w, h}; }
  void EndArea() override {}
  void BeginHorizontal() override {}
  void EndHorizontal() override {}
  bool Button(std::string_view text, const Style& style) override {
    button = std::string(text);
    buttonStyle = style;
    // Returns the pending click once and clears it, so setting `click` presses the button for a
    // single draw.
    return std::exchange(click, false);
  }
  // Labels pile up over several draws; a test clears the list when it wants one draw only.
  void Label(std::string_view text, const Style&) override { labels.emplace_back(text); }

  bool click = false;
  std::string button;
  Style buttonStyle;
  std::vector<float> area;
  std::vector<std::string> labels;
};

TEST_F(BackgroundDownloadTest, CollectorPanelStartsCollectingDownloadsAndSavesWhenStopped) {
  AddBundle("col/a");
  AddBundle("col/b");
  RecordingGui gui;
  WebGLDownloadCollect::guiScaleSize = 1.5f;
  WebGLDownloadCollect::DrawCollectPanel(gui);
  EXPECT_EQ(gui.area, (std::vector<float>{390.0f, 20.0f, 300.0f, 200.0f}));
  EXPECT_EQ(gui.button, " Start ");
  EXPECT_EQ(gui.buttonStyle.fontSize, 30);
  EXPECT_EQ(gui.buttonStyle.alignment, IDownloadCollectGui::Anchor::MiddleCenter);
  EXPECT_TRUE(gui.buttonStyle.bold);
  EXPECT_EQ(gui.buttonStyle.padding[0], 0);
  EXPECT_EQ(WebGLDownloadCollect::WebGLCollectGUIStyle::ContentStyle().fontSize, 24);
  EXPECT_EQ(WebGLDownloadCollect::WebGLCollectGUIStyle::ContentStyle().alignment,
            IDownloadCollectGui::Anchor::UpperLeft);
  const std::string path = (persistent.path() / "config_predownload.lua").generic_string();
  EXPECT_EQ(gui.labels, (std::vector<std::string>{"Count: 0, Size: 0M", "Path: " + path}));

  gui.click = true;
  WebGLDownloadCollect::DrawCollectPanel(gui);
  EXPECT_TRUE(WebGLDownloadCollect::isCollecting);
  // The record takes its level from the current role level, which is why the saved file later
  // reads col/a@0.
  WebGLGameEngineEvent::roleLevel = 0;
  WebGLLoadUtility::DownloadAssetBundle("col/a", Record("a"));
  ASSERT_TRUE(StepUntil([&] { return Answered("a"); }));
  EXPECT_EQ(WebGLDownloadCollect::Count(), 1);

  gui.click = true;
  gui.labels.clear();
  WebGLDownloadCollect::DrawCollectPanel(gui);
  EXPECT_FALSE(WebGLDownloadCollect::isCollecting);
  // The caption is drawn before the click is handled, so the draw that stops collecting still
  // shows " Stop ". That same draw writes the file.
  EXPECT_EQ(gui.button, " Stop ");
  EXPECT_EQ(ReadBackWithLua(ReadFile(path)), std::vector<std::string>{"col/a@0"});
  // No longer collecting: later downloads are not recorded.
  WebGLLoadUtility::DownloadAssetBundle("col/b", Record("b"));
  ASSERT_TRUE(StepUntil([&] { return Answered("b"); }));
  // Stopping keeps the earlier record: the count stays at 1, neither cleared nor raised by col/b.
  EXPECT_EQ(WebGLDownloadCollect::Count(), 1);
}

}  // namespace
}  // namespace AssetsTest
