// What the Android bridges work out on this side, without Java: the channel
// user record's JSON, notch texts, notification intervals, and the neutral
// answers of every bridge when no JVM runs in the process.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/json/json_convert.h"
#include "platform/android_bridges.h"
#include "platform/android_packaged_files.h"
#include "platform/channel_agent.h"
#include "platform/device_tool.h"
#include "platform/empty_hooks.h"
#include "platform_fixture.h"
#include "runtime/android/jvm.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/scene/scene.h"

namespace {

using Json::Analysis::JsonConvert;
using Json::Analysis::JsonObject;
using PlatformTest::PlatformFixture;
using Runtime::Rect;
using Vantor::ChannelUserInfo;

TEST(ChannelUserInfo, JsonReadsBackWithSixteenMembers) {
  ChannelUserInfo info;
  info.ZoneID = 3;
  info.ZoneName = "一区";
  info.RoleID = -7;
  info.RoleName = "Quote\" Back\\slash\nLine\x01";
  info.RoleLevel = 60;
  info.VIP = 2;
  info.UserID = "u1";
  info.CreateTime = 1700000000123;
  info.RoleCapability = "99999";
  const std::string json = info.GetJson();
  auto read = JsonConvert::AnalysisJson(json, {.strict = true});
  ASSERT_TRUE(read.Ok()) << read.Message() << " in " << json;
  const auto* root = read.root->As<JsonObject>();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->Keys(),
            (std::vector<std::string>{"ZoneID", "ZoneName", "RoleID", "RoleName", "RoleLevel", "Currency",
                                      "Diamond", "VIP", "GuildName", "UserID", "CreateTime", "ProductName",
                                      "ProductDesc", "Ratio", "paramStr", "roleCapability"}));
  EXPECT_EQ(root->Item("RoleName")->ToString(), R"(Quote\" Back\\slash\nLine\u0001)");  // raw, escapes kept
  EXPECT_EQ(root->Item("RoleID")->Kind(), Json::Analysis::JsonKind::Number);
  EXPECT_EQ(root->Item("CreateTime")->Kind(), Json::Analysis::JsonKind::String);
  EXPECT_EQ(root->Item("CreateTime")->ToString(), "1700000000123");
  // The escaping is the standard one: nlohmann's strict reader agrees on the text.
  EXPECT_EQ(nlohmann::json::parse(json)["RoleName"], *info.RoleName);
}

TEST(ChannelUserInfo, FreshRecord) {
  EXPECT_EQ(ChannelUserInfo().GetJson(),
            R"({"ZoneID":0,"ZoneName":"","RoleID":0,"RoleName":"","RoleLevel":0,"Currency":0,"Diamond":0,)"
            R"("VIP":0,"GuildName":"","UserID":"","CreateTime":"0","ProductName":"","ProductDesc":"",)"
            R"("Ratio":"","paramStr":"","roleCapability":""})");
}

TEST(NotchInfo, Parsing) {
  struct Case {
    const char* text;
    Rect rect;
    int width, height;
  };
  const Case cases[] = {
      {"0_0_2340_1080_2400_1080", {0, 0, 2340, 1080}, 2400, 1080},
      {"30.5_0_2339.5_1080_2400_1080_extra", {30.5f, 0, 2339.5f, 1080}, 2400, 1080},
      {"10_0_2000_1080", {}, 0, 0},  // four pieces
      {"", {}, 0, 0},
      {"0__2340_1080_2400_1080", {}, 0, 0},   // an empty piece is no number
      {"0_0_2340_1080_24.5_1080", {}, 0, 0},  // the resolution is whole
      {"a_0_2340_1080_2400_1080", {}, 0, 0},
      // Numbers, but no edge: not a number, infinite, beyond any float.
      {"nan_0_2340_1080_2400_1080", {}, 0, 0},
      {"0_NaN_2340_1080_2400_1080", {}, 0, 0},
      {"0_0_inf_1080_2400_1080", {}, 0, 0},
      {"0_0_2340_-infinity_2400_1080", {}, 0, 0},
      {"1e39_0_2340_1080_2400_1080", {}, 0, 0},
  };
  // The Java side writes '.' whatever the phone's locale; so does the reader.
  PlatformTest::UnderEveryLocale([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      Rect rect{1, 2, 3, 4};
      int w = -1, h = -1;
      Vantor::DeviceTool::ParseNotchInfo(c.text, rect, w, h);
      EXPECT_EQ(rect, c.rect);
      EXPECT_EQ(w, c.width);
      EXPECT_EQ(h, c.height);
    }
  });
}

TEST(LocalNotification, RepeatIntervals) {
  using Unit = Vantor::LocalNotification::CalendarUnit;
  const std::pair<int, std::int64_t> cases[] = {
      {0, 3153600000000}, {1, 31536000000}, {2, 2592000000}, {3, 86400000}, {4, 3600000}, {5, 60000},
      {6, 1000},          {7, 604800000},   {8, 900000},     {9, 0},        {-1, 0},
  };
  for (const auto& [unit, millis] : cases)
    EXPECT_EQ(Vantor::LocalNotification::RepeatIntervalMillis(static_cast<Unit>(unit)), millis) << unit;
}

class NoJavaTest : public PlatformFixture {};

// Processes without a JVM (most tests, tools) get neutral answers and start none.
TEST_F(NoJavaTest, BridgesAnswerNeutrallyWithoutAJvm) {
  Runtime::LogCapture log;
  EXPECT_EQ(Vantor::DeviceTool::GetDeviceID(), "");
  EXPECT_FALSE(Vantor::DeviceTool::UpdateApk("{}"));
  Vantor::DeviceTool::OpenWebView("http://a/", 1, "t");
  EXPECT_EQ(Vantor::ChannelAgent::GetChannelID(), "");
  EXPECT_FALSE(Vantor::ChannelAgent::IsAttached());
  EXPECT_TRUE(Vantor::ChannelAgent::GetOutlog());
  EXPECT_EQ(Vantor::ClipboardTool::GetTextClipboard(), "");
  EXPECT_FALSE(Vantor::ImageTool::IsPhotoPurview());
  EXPECT_EQ(Vantor::ApplicationBrightness::GetApplicationBrightness(), -1.0f);
  // The network callback still hears the stored pair at once.
  std::vector<std::pair<int, std::string>> heard;
  Vantor::NetWorkState::SetNetWorkStateListener(
      [&](std::int32_t state, const std::string& msg) { heard.emplace_back(state, msg); });
  EXPECT_EQ(heard, (std::vector<std::pair<int, std::string>>{{0, ""}}));
  Vantor::NetWorkState::ResetForTests();
  // The safe area falls back to the empty notch rectangle.
  UseSetting(SrpEngine::WebGL::WebGLPlatType::Android);
  WebGLDevice::Initialize();
  Rect rect{1, 1, 1, 1};
  int w = -1, h = -1;
  WebGLDevice::GetScreenSafeArea(rect, w, h);
  EXPECT_EQ(rect, Rect{});
  EXPECT_EQ(w, 0);
  log.Clear();
  Platform::AndroidPackagedFiles files;
  EXPECT_FALSE(files.ReadAllText("a.txt").value);
  EXPECT_TRUE(log.Has(Runtime::LogType::Error, "Can not get method: currentActivity"));
  EXPECT_FALSE(files.Existed("a.txt"));
  EXPECT_FALSE(Runtime::Jni::Jvm::Running());
}

TEST_F(NoJavaTest, LaunchMarkerAndEmptyHooks) {
  Vantor::HideLoadingPage* marker = Vantor::HideLoadingPage::Place();
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->gameObject()->name(), "HideLoadingPage");
  EXPECT_EQ(marker->gameObject()->sceneHandle(), Runtime::kPersistentScene);

  EXPECT_FALSE(WebGLAnalyzeAdapter::IsOpening());
  WebGLAnalyzeAdapter::SetIsAnalyze(true, true);
  WebGLAnalyzeAdapter::RegisterAssetsAnalyzeLog([] { FAIL() << "never called"; });
  WebGLAnalyzeAdapter::OnDownloadAssetBundle("ui", 10, false);
  EXPECT_FALSE(WebGLAnalyzeAdapter::IsOpening());
  EmbedWebView::AddListener([](const std::string&) { FAIL() << "never called"; });
  EmbedWebView::Open("http://a/", 0, 0, 10, 10, 100, 100, false);
  EmbedWebView::Close();

  // The log watcher subscribes from its Start until it is destroyed.
  Runtime::GameObject* holder = Runtime::GameObject::Create("Watcher");
  auto* watcher = holder->AddComponent<WatchException>();
  EXPECT_FALSE(watcher->IsSubscribed());
  engine->RunFrame();
  EXPECT_TRUE(watcher->IsSubscribed());
  Runtime::Debug::Log("heard and ignored");
  Runtime::Object::DestroyImmediate(holder);
  Runtime::Debug::Log("after the watcher");
}

}  // namespace
