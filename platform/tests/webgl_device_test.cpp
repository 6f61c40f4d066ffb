/*
 * Checks the device layer: the platform string and memory class, screen safe areas, WeChat file
 * cache, launch options, buttons and authorization. Most cases fill in the WxRuntime or
 * EngineFacts record, choose a platform type with UseSetting, then call WebGLDevice and read the
 * result back from the same records or from the log. Initialize works out the platform string
 * first and derives the memory class from it, while questions such as IsMobileWeb read the string
 * at the time of the call. The same functions are also called off WeChat, where they must change
 * nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/json/json_convert.h"
#include "platform_fixture.h"
#include "runtime/log.h"

namespace {

using Capacity = WebGLDevice::MemoryCapacity;
using Platform::RuntimePlatform;
using Platform::WxRuntime;
using PlatformTest::PlatformFixture;
using Runtime::LogCapture;
using Runtime::LogType;
using Runtime::Rect;
using SrpEngine::WebGL::WebGLPlatType;

class WebGLDeviceTest : public PlatformFixture {};

TEST_F(WebGLDeviceTest, MemoryClassTable) {
  // Names are matched exactly, including case: ios is Low, iOS is Big and IOS matches nothing. A
  // name without an entry, the empty one included, falls back to Normal.
  const std::pair<const char*, Capacity> cases[] = {
      {"ios", Capacity::Low},
      {"WxDevTools", Capacity::Low},
      {"iosWeb", Capacity::Low},
      {"windows", Capacity::Big},
      {"android", Capacity::Big},
      {"iOS", Capacity::Big},
      {"androidWeb", Capacity::Big},
      {"WindowsPlayer", Capacity::Big},
      {"pcWeb", Capacity::Normal},
      {"WindowsEditor", Capacity::Normal},
      // The Android app's engine name matches no entry (the table has "android").
      {"Android", Capacity::Normal},
      {"IOS", Capacity::Normal},
      {"", Capacity::Normal},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(WebGLDevice::MemoryCapacityOf(name), expected);
  }
}

TEST_F(WebGLDeviceTest, AndroidAppIsNormalAndNotWeb) {
  UseSetting(WebGLPlatType::Android);
  std::vector<Capacity> told;
  // The sink records each class it is told, so the comparison below also shows that one Initialize
  // reports exactly once.
  WebGLDevice::memoryCapacitySink = [&](Capacity c) { told.push_back(c); };
  // Until the facade has answered, the class is the cautious one.
  EXPECT_EQ(WebGLDevice::memoryCapacity, Capacity::Low);
  EXPECT_TRUE(WebGLDevice::IsLowMem());
  WebGLDevice::Initialize();
  EXPECT_TRUE(WebGLDevice::IsInitialized());
  EXPECT_EQ(WebGLDevice::platform, "Android");
  EXPECT_EQ(WebGLDevice::memoryCapacity, Capacity::Normal);
  EXPECT_EQ(told, (std::vector<Capacity>{Capacity::Normal}));
  EXPECT_FALSE(WebGLDevice::IsLowMem() || WebGLDevice::IsWeb() || WebGLDevice::IsMobileWeb() ||
               WebGLDevice::IsUseDXT() || WebGLDevice::IsWxAndroid() || WebGLDevice::IsCloudTest());

  // The scripts may overwrite the string: the questions follow, the class stays.
  WebGLDevice::platform = "androidWeb";
  EXPECT_TRUE(WebGLDevice::IsMobileWeb());
  EXPECT_EQ(WebGLDevice::memoryCapacity, Capacity::Normal);
}

TEST_F(WebGLDeviceTest, PlatformStringFromTheTypeAndTheEngine) {
  // For the Editor type the string is the engine's own platform name, so it has to be set before
  // Initialize.
  Platform::EngineFacts::Current().platform = RuntimePlatform::WindowsEditor;
  UseSetting(WebGLPlatType::Editor);
  WebGLDevice::Initialize();
  EXPECT_EQ(WebGLDevice::platform, "WindowsEditor");
  EXPECT_EQ(WebGLDevice::memoryCapacity, Capacity::Normal);

  // The engine still says WindowsEditor here. The Web type takes precedence, and a second
  // Initialize works the string out afresh.
  UseSetting(WebGLPlatType::Web);
  WebGLDevice::Initialize();
  EXPECT_EQ(WebGLDevice::platform, "pcWeb");
  EXPECT_TRUE(WebGLDevice::IsWeb() && WebGLDevice::IsPCWeb());
  EXPECT_FALSE(WebGLDevice::IsMobileWeb());
}

TEST_F(WebGLDeviceTest, WeChatSafeAreaRule) {
  struct Case {
    const char* name;
    double width, height, left, right, safeWidth, safeHeight;
    bool pc;
    Rect rect;
  };
  // On a phone the inset is taken from both sides: portrait gives 390 - 2 * 40 = 310, and
  // landscape with right edge 800 gives 844 - 800 = 44 and a width of 844 - 88 = 756. A left edge
  // other than 0 is the inset itself, as with 30. The PC client subtracts it once, 1280 - 10 =
  // 1270. The height is the full screen height, even where safeHeight is smaller.
  const Case cases[] = {
      // Portrait: inset 40 whatever the edges say.
      {"phone portrait", 390, 844, 0, 390, 390, 800, false, {40, 0, 310, 844}},
      // Landscape with left edge 0: the inset is the width minus the right edge.
      {"phone landscape", 844, 390, 0, 800, 800, 390, false, {44, 0, 756, 390}},
      {"phone landscape left edge", 844, 390, 30, 814, 784, 390, false, {30, 0, 784, 390}},
      // The PC client keeps the inset and takes it once.
      {"pc landscape", 1280, 720, 0, 1280, 1280, 720, true, {0, 0, 1280, 720}},
      {"pc landscape inset", 1280, 720, 10, 1280, 1270, 720, true, {10, 0, 1270, 720}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Platform::WxSystemInfo info;
    info.screenWidth = c.width;
    info.screenHeight = c.height;
    info.safeArea.left = c.left;
    info.safeArea.right = c.right;
    info.safeArea.width = c.safeWidth;
    info.safeArea.height = c.safeHeight;
    Rect rect;
    // Starting from -1 makes an output that was never written fail the comparison.
    int w = -1, h = -1;
    WebGLDevice::WxSafeArea(info, c.pc, rect, w, h);
    EXPECT_EQ(rect, c.rect);
    EXPECT_EQ(w, static_cast<int>(c.width));
    EXPECT_EQ(h, static_cast<int>(c.height));
  }
}

TEST_F(WebGLDeviceTest, WeChatOnIosLogsTheClassBeforeDecidingIt) {
  auto& info = WxRuntime::Current().systemInfo;
  info.platform = "ios";
  // The fraction shows that sizes are cut to whole pixels and not rounded: 390.7 must appear as
  // 390 in the log and in GetWxSysScreenWidth.
  info.screenWidth = 390.7;
  info.screenHeight = 844;
  // The order is left, right, top, bottom, width, height, so the height 763 is 810 - 47.
  info.safeArea = {0, 390, 47, 810, 390, 763};
  UseSetting(WebGLPlatType::Weixin);
  std::vector<Capacity> told;
  WebGLDevice::memoryCapacitySink = [&](Capacity c) { told.push_back(c); };
  LogCapture log;
  WebGLDevice::Initialize();
  EXPECT_TRUE(WebGLDevice::IsLowMem());
  // The first answer is told even though the class was already Low.
  EXPECT_EQ(told, (std::vector<Capacity>{Capacity::Low}));
  // Order counts: the raw safe area is logged first, then the summary. The summary's rectangle has
  // the portrait inset of 40 on both sides, 390 - 80 = 310, although the reported left edge is 0.
  EXPECT_EQ(
      log.Texts(LogType::Error),
      (std::vector<std::string>{
          "safeWidth=390,safeHeight=763,left=0,right=390,screenWidth=390,screenHeight=844,landscape=portrait",
          "[WebGLDevice] Weixin Initialize, platform=ios, (x:40.00, y:0.00, width:310.00, height:844.00), "
          "390, 844, dxt=False, lowmen=True"}));
  EXPECT_TRUE(WxRuntime::Current().keepScreenOn);
  EXPECT_EQ(WxRuntime::Current().systemInfoFetches, 1);  // cached after the first call
  EXPECT_EQ(WebGLDevice::GetWxSysScreenWidth(), 390);
}

TEST_F(WebGLDeviceTest, WeChatPcClientUsesDxtAndRunsInTheBackground) {
  auto& info = WxRuntime::Current().systemInfo;
  info.platform = "windows";
  info.screenWidth = 1280;
  info.screenHeight = 720;
  // The safe area covers the whole screen, so the landscape inset is 1280 - 1280 = 0 and the
  // rectangle checked below is the full 1280 by 720.
  info.safeArea = {0, 1280, 0, 720, 1280, 720};
  info.deviceOrientation = "landscape";
  UseSetting(WebGLPlatType::Weixin);
  LogCapture log;
  WebGLDevice::Initialize();
  EXPECT_TRUE(WebGLDevice::IsUseDXT());
  EXPECT_TRUE(WebGLDevice::IsWxPC());
  EXPECT_EQ(WebGLDevice::memoryCapacity, Capacity::Big);
  // The PC client differs from the phone case here: the screen is not kept on, and the engine runs
  // in the background instead.
  EXPECT_FALSE(WxRuntime::Current().keepScreenOn);
  EXPECT_TRUE(Platform::EngineFacts::Current().runInBackground);
  Rect rect;
  int w = 0, h = 0;
  WebGLDevice::GetScreenSafeArea(rect, w, h);
  EXPECT_EQ(rect, (Rect{0, 0, 1280, 720}));

  // Show and hide reach the Lua focus function.
  std::vector<bool> focus;
  WebGLDevice::SetLuaFocusFunction([&](bool f) { focus.push_back(f); });
  // The test assigns neither handler itself, so both must be in place once Initialize has run.
  // Hiding reports false and showing reports true.
  WxRuntime::Current().onHide();
  WxRuntime::Current().onShow();
  EXPECT_EQ(focus, (std::vector<bool>{false, true}));
}

TEST_F(WebGLDeviceTest, MobileBrowserSafeArea) {
  Platform::EngineFacts::Current().screenWidth = 1080;
  Platform::EngineFacts::Current().screenHeight = 1920;
  UseSetting(WebGLPlatType::Web);
  // Set after UseSetting, since the Web type gives pcWeb by default. The safe area follows the
  // string as it is now, without a new Initialize.
  WebGLDevice::platform = "androidWeb";
  Rect rect;
  int w = 0, h = 0;
  WebGLDevice::GetScreenSafeArea(rect, w, h);
  // The mobile browser inset is 80 on each side: 1080 - 2 * 80 = 920. The reported width and
  // height remain those of the full screen.
  EXPECT_EQ(rect, (Rect{80, 0, 920, 1920}));
  EXPECT_EQ(w, 1080);
  EXPECT_EQ(h, 1920);
}

TEST_F(WebGLDeviceTest, LaunchOptionsAreJoinedAndTheLineNamesKeysOnly) {
  EXPECT_EQ(WebGLDevice::JoinQueryPairs({{"a", "1"}, {"b", "2"}}), "a=1&b=2");
  EXPECT_EQ(WebGLDevice::JoinQueryPairs({}), "");

  UseSetting(WebGLPlatType::Weixin);
  WxRuntime::Current().launchQuery = {{"a", "1"}, {"token", "s3cr3t"}};
  LogCapture log;
  EXPECT_EQ(WebGLDevice::GetQueryOptionsStrSync(), "a=1&token=s3cr3t");
  // The caller gets the values but the log gets the keys alone, so the token's value does not end
  // up in the log.
  EXPECT_EQ(log.Texts(LogType::Error),
            (std::vector<std::string>{"LaunchOptionsGame GetLaunchOptionsSync: <keys: a,token>"}));

  // Off WeChat: empty text, still logged.
  UseSetting(WebGLPlatType::Android);
  log.Clear();
  EXPECT_EQ(WebGLDevice::GetQueryOptionsStrSync(), "");
  EXPECT_EQ(log.Count(LogType::Error, "LaunchOptionsGame GetLaunchOptionsSync: <keys: >"), 1);
}

TEST_F(WebGLDeviceTest, GuardedOperationsAreNeutralOffWeChat) {
  UseSetting(WebGLPlatType::Android);
  // The file and the benchmark level are really there, so the negative answers below come from the
  // platform check and not from missing data.
  WxRuntime::Current().files["ab_0123"] = "bytes";
  WxRuntime::Current().systemInfo.benchmarkLevel = 30;
  LogCapture log;
  EXPECT_FALSE(WebGLDevice::IsExistABInWxCache("ab", "0123"));
  EXPECT_FALSE(WebGLDevice::TryLoadABInWxCache("ab", "0123", "", false, 5));
  EXPECT_FALSE(WebGLDevice::TryLoadBytesInWxCache("ab_0123"));
  EXPECT_EQ(WebGLDevice::GetBenchmarkLevel(), 0);
  WebGLDevice::DelFile("ab_0123");
  WebGLDevice::SetDataCDN("http://cdn/");
  EXPECT_TRUE(log.Lines().empty());
  // The entry is still there, so DelFile returned without touching the store.
  EXPECT_EQ(WxRuntime::Current().files.size(), 1u);
  EXPECT_EQ(WxRuntime::Current().dataCdn, "");
}

TEST_F(WebGLDeviceTest, WeChatFileCache) {
  UseSetting(WebGLPlatType::Weixin);
  // A reference to the live store, so the deletion further down shows up in it.
  auto& files = WxRuntime::Current().files;
  files["ui_abc.ab"] = "UI";
  files["LuaAssetBundle/lua_abc.ab"] = "LUA";
  files["empty_abc.ab"] = "";
  files["ui_abc"] = "x";
  // The existence check uses name, underscore and hash with no suffix, so it is the entry ui_abc
  // that answers here and not ui_abc.ab.
  EXPECT_TRUE(WebGLDevice::IsExistABInWxCache("ui", "abc"));
  // The file name is built as ui + _ + abc + .ab. The last argument equals the byte count of the
  // stored file, 2 for UI and 3 for LUA.
  EXPECT_EQ(WebGLDevice::TryLoadABInWxCache("ui", "abc", ".ab", false, 2), "UI");
  EXPECT_EQ(WebGLDevice::TryLoadABInWxCache("lua", "abc", ".ab", true, 3), "LUA");
  // The flag picks the LuaAssetBundle folder. Without it the search is for lua_abc.ab at the top
  // level, which does not exist.
  EXPECT_FALSE(WebGLDevice::TryLoadABInWxCache("lua", "abc", ".ab", false, 3));
  EXPECT_FALSE(WebGLDevice::TryLoadABInWxCache("empty", "abc", ".ab", false, 0));  // zero bytes: absent

  LogCapture log;
  WebGLDevice::DelFile("ui_abc.ab");
  EXPECT_TRUE(log.Has(LogType::Error, "[WebGLDevice] DelFile 删除异常文件: ui_abc.ab"));
  EXPECT_FALSE(files.contains("ui_abc.ab"));
}

TEST_F(WebGLDeviceTest, SaveFileStaysInsideTheDataFolder) {
  UseSetting(WebGLPlatType::Android);
  LogCapture log;
  // The test does not create the notes folder, so a file name may contain subfolders.
  WebGLDevice::SaveFile("notes/a.txt", "hello");
  const std::string path = dataDir.string() + "/notes/a.txt";
  EXPECT_TRUE(log.Has(LogType::Error, "[WebGLChannelAgent] 保存文件成功 " + path));
  EXPECT_EQ(Runtime::ReadAllText(path), "hello");

  log.Clear();
  WebGLDevice::SaveFile("../escape.txt", "x");
  // The parent folder is checked directly, since one step up from the data folder is where the
  // refused name points.
  EXPECT_FALSE(std::filesystem::exists(dataDir.parent_path() / "escape.txt"));
  EXPECT_EQ(log.CountContaining(LogType::Error, "保存文件成功"), 0);
  EXPECT_FALSE(log.Texts(LogType::Error).empty());  // the refusal

  UseSetting(WebGLPlatType::Weixin);
  WebGLDevice::SaveFile("b.txt", "wx");
  // On WeChat the same call stores under the user folder that GetUserDataPath reports, not in the
  // data folder on disk.
  EXPECT_EQ(WxRuntime::Current().files["wxfile://usr/b.txt"], "wx");
}

TEST_F(WebGLDeviceTest, ButtonsAreReplacedAndForgotten) {
  UseSetting(WebGLPlatType::Weixin);
  WebGLDevice::CreateGameClubBtn(1, 2, 3, 4, "http://img/a.png");
  WebGLDevice::CreateGameClubBtn(5, 6, 7, 8, "http://img/b.png");
  // Creating a second button must destroy the first, or it would stay on screen with nothing left
  // to hide or remove it.
  EXPECT_EQ(WxRuntime::Current().liveButtons, 1);
  ASSERT_TRUE(WebGLDevice::gameClubBtn());
  EXPECT_EQ(WebGLDevice::gameClubBtn()->imageUrl, "http://img/b.png");
  WebGLDevice::HideGameClubBtn();
  // Hiding keeps the button object, so it can be shown again; destroying it is what empties
  // gameClubBtn.
  EXPECT_FALSE(WebGLDevice::gameClubBtn()->shown);
  WebGLDevice::DestoryGameClubBtn();
  WebGLDevice::ShowGameClubBtn();  // no button: nothing
  EXPECT_FALSE(WebGLDevice::gameClubBtn());
  EXPECT_EQ(WxRuntime::Current().liveButtons, 0);

  std::vector<std::vector<std::string>> taps;
  WebGLDevice::CreateAuthorizeButton(0, 0, 10, 10,
                                     [&](const std::vector<std::string>& t) { taps.push_back(t); });
  Platform::WxUserInfoResponse response;
  response.userInfo.nickName = "张三";
  response.iv = "iv";
  response.encryptedData = "enc";
  response.signature = "sig";
  response.cloudID = "cloud";
  response.rawData = "raw";
  WebGLDevice::OnAuthorizeButtonClick(response);
  ASSERT_EQ(taps.size(), 1u);
  // The listener gets a flat list whose positions are fixed: index 1 is the user info as JSON, and
  // 2 to 6 are iv, encrypted data, signature, cloud id and raw data.
  ASSERT_EQ(taps[0].size(), 7u);
  EXPECT_EQ(std::vector<std::string>(taps[0].begin() + 2, taps[0].end()),
            (std::vector<std::string>{"iv", "enc", "sig", "cloud", "raw"}));
  // Parsed back instead of compared as text, so the check depends on the nickname surviving and
  // not on the JSON layout.
  auto user = Json::Analysis::JsonConvert::AnalysisJson(taps[0][1]);
  ASSERT_TRUE(user.Ok());
  EXPECT_EQ(user.root->As<Json::Analysis::JsonObject>()->Item("nickName")->ToString(), "张三");

  WebGLDevice::DestoryAuthorizeButton();
  EXPECT_FALSE(WebGLDevice::HasAuthorizeButton());
  WebGLDevice::OnAuthorizeButtonClick(response);  // the event went with the button
  EXPECT_EQ(taps.size(), 1u);
}

TEST_F(WebGLDeviceTest, AuthorizeStateAndClipboardAnswers) {
  std::vector<bool> answers;
  // Each call adds exactly one answer, so the final list shows that failures are also answered and
  // no caller is left waiting.
  auto record = [&](bool b) { answers.push_back(b); };
  WebGLDevice::TryGetWXAuthorizeState(record);  // no setting: false
  WxRuntime::Current().settings->emplace("scope.userInfo", true);
  WebGLDevice::TryGetWXAuthorizeState(record);
  // An empty optional stands for a failed settings query, which answers false just like a missing
  // permission.
  WxRuntime::Current().settings.reset();  // the query fails
  WebGLDevice::TryGetWXAuthorizeState(record);
  WebGLDevice::WX_SetClipboardData("copy", record);
  WxRuntime::Current().clipboardFails = true;
  WebGLDevice::WX_SetClipboardData("again", record);
  EXPECT_EQ(answers, (std::vector<bool>{false, true, false, true, false}));
  // The failed second write answered false and left the earlier text in place.
  EXPECT_EQ(WxRuntime::Current().clipboard, "copy");
}

TEST_F(WebGLDeviceTest, BrowserFunctionsAreNeutral) {
  EXPECT_EQ(WebGLJSUtility::GetPlatformName(), "pcWeb");
  EXPECT_EQ(WebGLJSUtility::WebJS_GetPlatformNameId(), 0);
  WebGLJSUtility::WebJS_SetDevicePixelRatio(2.0);
  // The ratio of 2.0 set just before is not kept, so a caller reading the ratio must cope with 0,
  // for instance before dividing by it.
  EXPECT_EQ(WebGLJSUtility::WebJS_GetDevicePixelRatio(), 0);
}

}  // namespace
