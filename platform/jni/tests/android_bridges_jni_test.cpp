#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_util.h"
#include "jni_fixture.h"
#include "platform/core_hooks.h"
#include "platform/device_tool.h"

namespace {

using PlatformTest::JniFixture;
using Runtime::Rect;
using Runtime::Android::FakeCall;
using Runtime::Jni::Value;
using SrpEngine::WebGL::WebGLPlatType;
using Texts = std::vector<std::optional<std::string>>;

class AndroidBridgesJni : public JniFixture {};

TEST_F(AndroidBridgesJni, DeviceToolCallsAndAnswers) {
  FakeJava::Set("DeviceTool.getDeviceID", "device-42");
  FakeJava::Set("DeviceTool.getVersion", "3.1");
  FakeJava::Set("DeviceTool.UpdateApk", true);
  FakeJava::Set("DeviceTool.isEmulator2", "no");
  FakeJava::Set("DeviceTool.getObbFilePath", "/obb/main.obb");
  EXPECT_EQ(Vantor::DeviceTool::GetDeviceID(), "device-42");
  EXPECT_EQ(Vantor::DeviceTool::GetVersion(), "3.1");
  EXPECT_TRUE(Vantor::DeviceTool::GetNetworkAccessibility());
  EXPECT_TRUE(Vantor::DeviceTool::IsAndroid64());
  EXPECT_FALSE(Vantor::DeviceTool::IsEmulator());
  EXPECT_EQ(Vantor::DeviceTool::IsEmulator2("probe"), "no");
  EXPECT_EQ(Vantor::DeviceTool::GetObbFilePath(), "/obb/main.obb");
  const std::string apk = R"({"ApkUrl":"http://cdn/a.apk","ApkMD5":"00","ApkVersion":"2"})";
  EXPECT_TRUE(Vantor::DeviceTool::UpdateApk(apk));
  Vantor::DeviceTool::SetScreenBrightness(0.75f);
  EXPECT_EQ(Vantor::DeviceTool::GetScreenBrightness(), 0.75f);
  Vantor::DeviceTool::OpenWebView("http://page/", 2, "公告");
  Vantor::DeviceTool::Quit();
  Vantor::DeviceTool::RestartApplication();
  EXPECT_EQ(Vantor::DeviceTool::GetHomeSafeHeight(), 0);
  // The script utilities' web view reaches the same Java call once the hooks are in.
  Platform::InstallCoreHooks();
  GameUtil::OpenWebView("http://hooked/", 1, "t");
  GameUtil::hooks() = {};
  EXPECT_EQ(FakeJava::CallsNamed("DeviceTool.UpdateApk"),
            (std::vector<FakeCall>{{"DeviceTool.UpdateApk", {apk}}}));
  EXPECT_EQ(FakeJava::CallsNamed("DeviceTool.openWeb"),
            (std::vector<FakeCall>{{"DeviceTool.openWeb", {"http://page/", "2", "公告"}},
                                   {"DeviceTool.openWeb", {"http://hooked/", "1", "t"}}}));
  EXPECT_EQ(FakeJava::CountCalls("DeviceTool.finish"), 1);
  EXPECT_EQ(FakeJava::CountCalls("DeviceTool.restartApplication"), 1);
}

TEST_F(AndroidBridgesJni, SafeAreasFromTheNotch) {
  Platform::EngineFacts::Current().screenWidth = 2400;
  Platform::EngineFacts::Current().screenHeight = 1080;
  FakeJava::Set("DeviceTool.getNotchScreenHeight", 80.0f);
  Rect rect;
  int w = -1, h = -1;
  Vantor::DeviceTool::GetScreenSafeArea(rect, w, h);
  EXPECT_EQ(rect, (Rect{80, 0, 2240, 1080}));
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);

  // The Android app's facade takes the notch information text.
  UseSetting(WebGLPlatType::Android);
  WebGLDevice::Initialize();
  FakeJava::Set("DeviceTool.getNotchScreenInfo", "0_0_2340_1080_2400_1080");
  WebGLDevice::GetScreenSafeArea(rect, w, h);
  EXPECT_EQ(rect, (Rect{0, 0, 2340, 1080}));
  EXPECT_EQ(w, 2400);
  EXPECT_EQ(h, 1080);
  FakeJava::Set("DeviceTool.getNotchScreenInfo", "10_0_2000_1080");
  WebGLDevice::GetScreenSafeArea(rect, w, h);
  EXPECT_EQ(rect, Rect{});
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

// The launch-query lists as the boot loader gets them, with the device id from Java.
TEST_F(AndroidBridgesJni, QueryUrlListsCarryTheDeviceId) {
  FakeJava::Set("DeviceTool.getDeviceID", "D");
  UseSetting(WebGLPlatType::Android, false, "C");
  Runtime::PlayerPrefs::SetString("WebGLChannelAgent_QueryFallbackUrlsdev", "http://A,http://B");
  const std::string query = "?os=android&plat=dev&pkg=&data=&device=D";
  EXPECT_EQ(WebGLChannelAgent::GetQueryUrls(),
            (std::vector<std::string>{"http://A" + query, "http://B" + query, "C" + query}));
  EXPECT_EQ(WebGLChannelAgent::GetAuditQueryUrl(), "");

  Runtime::PlayerPrefs::SetString("WebGLChannelAgent_QueryFallbackUrlsdev",
                                  "http://T?p={{plat}}&o={{os}}&s={{speed}}&d={{device}}");
  EXPECT_EQ(WebGLChannelAgent::GetAuditQueryUrl(), "http://T?p=dev&o=android&s=&d=D");
  EXPECT_EQ(WebGLChannelAgent::GetQueryUrls(), (std::vector<std::string>{"C" + query}));
}

TEST_F(AndroidBridgesJni, NetworkStateCallbackAtOnceThenReportsInOrder) {
  std::vector<std::pair<int, std::string>> heard;
  auto callback = [&](std::int32_t state, const std::string& msg) {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    heard.emplace_back(state, msg);
  };
  Vantor::NetWorkState::SetNetWorkStateListener(callback);
  EXPECT_EQ(heard, (std::vector<std::pair<int, std::string>>{{0, ""}}));
  ASSERT_TRUE(FakeJava::HasListener("NetWorkState"));

  ASSERT_TRUE(FakeJava::Emit("NetWorkState", "onComplete", {1, "wifi"}));
  ASSERT_TRUE(FakeJava::Emit("NetWorkState", "onComplete", {2, "4g"}));
  ASSERT_TRUE(FakeJava::Drain(std::chrono::seconds(5)));
  EXPECT_EQ(Vantor::NetWorkState::curState(), 0);  // written on the main thread only
  engine->RunFrame();
  EXPECT_EQ(heard, (std::vector<std::pair<int, std::string>>{{0, ""}, {1, "wifi"}, {2, "4g"}}));
  EXPECT_EQ(Vantor::NetWorkState::curState(), 2);
  EXPECT_EQ(Vantor::NetWorkState::curMsg(), "4g");

  // A later callback first hears the stored pair; the listener is handed over on every call.
  heard.clear();
  Vantor::NetWorkState::SetNetWorkStateListener(callback);
  EXPECT_EQ(heard, (std::vector<std::pair<int, std::string>>{{2, "4g"}}));
  EXPECT_EQ(FakeJava::CountCalls("NetWorkState.setListener"), 2);
  Vantor::NetWorkState::SetNetWorkStateListener(nullptr);
  ASSERT_TRUE(FakeJava::Emit("NetWorkState", "onComplete", {3, "none"}));
  DrainAndRunFrame();
  EXPECT_EQ(heard.size(), 1u);
  EXPECT_EQ(Vantor::NetWorkState::curState(), 3);
}

TEST_F(AndroidBridgesJni, PhotoAlbumAnswersGoToTheLatestCallback) {
  std::vector<std::string> heard;
  Vantor::ImageTool::AddToPhoto("/sdcard/a.png", [&](bool ok, const std::string& j) {
    heard.push_back(std::string("first ") + (ok ? "true " : "false ") + j);
  });
  Vantor::ImageTool::RequestPhotoPurview([&](bool ok, const std::string& j) {
    heard.push_back(std::string("second ") + (ok ? "true " : "false ") + j);
  });
  ASSERT_TRUE(FakeJava::Emit("ImageTool", "onCallback", {true, "saved"}));
  ASSERT_TRUE(FakeJava::Emit("ImageTool", "onCallback", {false, "granted"}));
  DrainAndRunFrame();
  EXPECT_EQ(heard, (std::vector<std::string>{"second true saved"}));
  EXPECT_EQ(FakeJava::CallsNamed("ImageTool.addToPhoto").at(0).args.at(0), "/sdcard/a.png");
}

TEST_F(AndroidBridgesJni, DialogButtonsAndImagePicks) {
  int confirmed = 0;
  Vantor::DialogManager::ShowMessage("t", "m", "ok", nullptr);
  Vantor::DialogManager::ShowConfirm(
      "t", "m", "yes", [&] { ++confirmed; }, "no", nullptr);
  ASSERT_TRUE(FakeJava::Emit("DialogManager.message", "onPick"));  // no listener: nothing
  ASSERT_TRUE(FakeJava::Emit("DialogManager.cancel", "onPick"));
  ASSERT_TRUE(FakeJava::Emit("DialogManager.confirm", "onPick"));
  DrainAndRunFrame();
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(FakeJava::CallsNamed("DialogManager.showConfirm").at(0).args.at(2), "yes");

  std::vector<std::string> picks;
  auto complete = [&](const std::optional<std::string>& picked, const std::optional<std::string>& scaled) {
    picks.push_back(picked.value_or("null") + "|" + scaled.value_or("null"));
  };
  Vantor::ImagePicker::PickFromPhoto(512, 128, complete);
  ASSERT_TRUE(FakeJava::Emit("ImagePicker", "onPick", {"/p/a.png", nullptr}));
  Vantor::ImagePicker::PickFromCamera(1024, 256, complete);
  ASSERT_TRUE(FakeJava::Emit("ImagePicker", "onPick", {Value(7), "/p/b.png"}));  // an object: its toString()
  DrainAndRunFrame();
  EXPECT_EQ(picks, (std::vector<std::string>{"/p/a.png|null", "7|/p/b.png"}));
  EXPECT_EQ(FakeJava::CallsNamed("ImagePicker.pickFromCamera").at(0).args.at(0), "1024");
}

TEST_F(AndroidBridgesJni, NotificationsClipboardAndWebView) {
  using Unit = Vantor::LocalNotification::CalendarUnit;
  Vantor::LocalNotification::SendNotification(3, 1700000000000, "title", "body");
  Vantor::LocalNotification::SendRepeatingNotification(4, 5, Unit::Quarter, "t", "m");
  Vantor::LocalNotification::SendRepeatingNotification(5, 6, static_cast<Unit>(42), "t", "m");
  Vantor::LocalNotification::CancelNotification(3);
  Vantor::LocalNotification::CancelAllNotifications(10);
  EXPECT_EQ(FakeJava::CallsNamed("LocalNotification.SetNotification"),
            (std::vector<FakeCall>{
                {"LocalNotification.SetNotification", {"3", "1700000000000", "title", "body", "body"}}}));
  const auto repeating = FakeJava::CallsNamed("LocalNotification.SetRepeatingNotification");
  ASSERT_EQ(repeating.size(), 2u);
  EXPECT_EQ(repeating[0].args, (Texts{"4", "5", "900000", "t", "m", "m"}));
  EXPECT_EQ(repeating[1].args.at(2), "0");
  EXPECT_EQ(FakeJava::CountCalls("LocalNotification.CancelNotification"), 1);
  EXPECT_EQ(FakeJava::CallsNamed("LocalNotification.CancelAllNotifications").at(0).args, (Texts{"10"}));

  Vantor::ClipboardTool::CopyTextToClipboard("复制");
  EXPECT_EQ(Vantor::ClipboardTool::GetTextClipboard(), "复制");
  Vantor::WebView::Open("http://page/");
  EXPECT_EQ(FakeJava::CallsNamed("GameWebView.open").at(0).args, (Texts{"http://page/"}));
}

TEST_F(AndroidBridgesJni, WindowBrightnessChangesOnTheUiThread) {
  // No activity: nothing happens.
  Vantor::ApplicationBrightness::SetApplicationBrightnessTo(0.5f);
  EXPECT_EQ(Vantor::ApplicationBrightness::GetApplicationBrightness(), -1.0f);
  EXPECT_EQ(FakeJava::CountCalls("Activity.runOnUiThread"), 0);

  ASSERT_TRUE(FakeJava::InstallActivity(std::nullopt));
  EXPECT_EQ(Vantor::ApplicationBrightness::GetApplicationBrightness(), -1.0f);  // the system's
  Vantor::ApplicationBrightness::SetApplicationBrightnessTo(0.3f);
  EXPECT_EQ(FakeJava::CountCalls("Activity.runOnUiThread"), 1);
  ASSERT_TRUE(FakeJava::Drain(std::chrono::seconds(5)));
  EXPECT_EQ(Vantor::ApplicationBrightness::GetApplicationBrightness(), 0.3f);
  EXPECT_EQ(FakeJava::CallsNamed("Window.setAttributes"),
            (std::vector<FakeCall>{{"Window.setAttributes", {"0.3", std::string(FakeJava::kThreadName)}}}));
}

}  // namespace
