/*
 * Checks how the channel agent answers from the platform setting in force: type questions, channel
 * id, query URLs, frame rate, data folder and clipboard. A case first puts a setting in place,
 * through UseSetting or through SetSettingSource followed by Initialize, and then calls the
 * agent's static functions. Effects are read back from the shared EngineFacts and WxRuntime
 * records and from captured log lines, so the order of switching, clearing the log and asking
 * matters.
 */
#include <gtest/gtest.h>

#include "platform/viraz_manager_handler.h"
#include "platform_fixture.h"
#include "runtime/log.h"

namespace {

using PlatformTest::PlatformFixture;
using Runtime::LogCapture;
using Runtime::LogType;
using SrpEngine::WebGL::WebGLPlatSetting;
using SrpEngine::WebGL::WebGLPlatType;

class PlatformSettingTest : public PlatformFixture {};

TEST_F(PlatformSettingTest, QuestionsPerPlatformType) {
  struct Case {
    WebGLPlatType type;
    bool web, weixin, app;
  };
  // The flags are web, weixin and app. Android, IOS and Windows count as apps, while Editor
  // answers false to all three, so code that branches on these questions must allow for none of
  // them being true.
  const Case cases[] = {
      {WebGLPlatType::Web, true, false, false},     {WebGLPlatType::Weixin, false, true, false},
      {WebGLPlatType::Android, false, false, true}, {WebGLPlatType::IOS, false, false, true},
      {WebGLPlatType::Windows, false, false, true}, {WebGLPlatType::Editor, false, false, false},
  };
  LogCapture log;
  for (const Case& c : cases) {
    // Crossing needSDK with each type shows that the two are independent: Web must answer web=true
    // with an SDK and without one.
    for (bool needSDK : {false, true}) {
      SCOPED_TRACE(SrpEngine::WebGL::WebGLPlatTypeName(c.type) + (needSDK ? " with SDK" : ""));
      UseSetting(c.type, needSDK);
      EXPECT_EQ(WebGLChannelAgent::IsWeb(), c.web);
      EXPECT_EQ(WebGLChannelAgent::IsWeixin(), c.weixin);
      EXPECT_EQ(WebGLChannelAgent::IsApp(), c.app);
      EXPECT_EQ(WebGLChannelAgent::NeedSDK(), needSDK);
      EXPECT_EQ(WebGLChannelAgent::GetPlatType(), c.type);
    }
  }
}

TEST_F(PlatformSettingTest, DefaultInfoAndTheInitializeLine) {
  const WebGLPlatSetting defaults;
  EXPECT_EQ(defaults.GetInfo(),
            "querUrl=http://127.0.0.1:8000/init-query.php, channelId=dev, platType=Editor, needSdk = False");

  LogCapture log;
  WebGLPlatSetting android;
  android.platType = WebGLPlatType::Android;
  android.queryUrl = "http://a/q.php,http://b/q.php";
  // The lambda holds its own copy of the setting, so it does not depend on the local variable
  // staying alive.
  WebGLChannelAgent::SetSettingSource([android] { return android; });
  WebGLChannelAgent::Initialize();
  // Comparing the whole list also proves that nothing else was logged. The tail is the GetInfo
  // text, with the comma inside queryUrl left as it is.
  EXPECT_EQ(log.Lines(),
            (std::vector<Runtime::LogLine>{
                {LogType::Log,
                 "[WebGLChannelAgent] Initialize Scucess! querUrl=http://a/q.php,http://b/q.php, "
                 "channelId=dev, platType=Android, needSdk = False"}}));
  ASSERT_NE(WebGLChannelAgent::platSetting(), nullptr);
  // The scripts may write the channel id.
  WebGLChannelAgent::platSetting()->channelId = "1001";
  EXPECT_EQ(WebGLChannelAgent::GetChannelID(), "1001");
}

TEST_F(PlatformSettingTest, UnknownTypeValueIsNamedByItsNumber) {
  WebGLPlatSetting setting;
  // 9 lies outside the named types, so GetInfo falls back to the digits.
  setting.platType = static_cast<WebGLPlatType>(9);
  setting.needSDK = true;
  EXPECT_EQ(setting.GetInfo(),
            "querUrl=http://127.0.0.1:8000/init-query.php, channelId=dev, platType=9, needSdk = True");
}

TEST_F(PlatformSettingTest, MissingSettingLogsOnceAndAnswersFalse) {
  LogCapture log;
  WebGLChannelAgent::Initialize();  // no source: the application has no setting
  EXPECT_EQ(log.Lines(), (std::vector<Runtime::LogLine>{
                             {LogType::Error, "[WebGLChannelAgent] Error! 没有找到WebGLPlatSetting"}}));
  EXPECT_EQ(WebGLChannelAgent::platSetting(), nullptr);
  // Joined by || so that a single true answer fails the check.
  EXPECT_FALSE(WebGLChannelAgent::IsWeb() || WebGLChannelAgent::IsWeixin() || WebGLChannelAgent::IsApp() ||
               WebGLChannelAgent::NeedSDK());
  EXPECT_EQ(WebGLChannelAgent::GetPlatType(), WebGLPlatType::Editor);
  EXPECT_EQ(WebGLChannelAgent::GetChannelID(), "dev");
  // Nothing to query: the boot's request of it fails like an unreachable URL.
  EXPECT_EQ(WebGLChannelAgent::GetQueryUrls(),
            (std::vector<std::string>{"?os=android&plat=dev&pkg=&data=&device="}));
  // No navigation handler was registered.
  EXPECT_EQ(ViRAZ::ViRAZManagerHandler::Instance()->TqCallbackResultList(), nullptr);
}

TEST_F(PlatformSettingTest, SettingReadFromItsJsonRecord) {
  // The type is stored as a number, and 2 reads back as Android.
  auto setting = WebGLPlatSetting::FromJson(
      R"({"queryUrl":"http://q/init.php","platType":2,"needSDK":true,"preDownLoadAbList":["a","b"]})");
  ASSERT_TRUE(setting);
  EXPECT_EQ(setting->queryUrl, "http://q/init.php");
  EXPECT_EQ(setting->channelId, "dev");  // absent: the default
  EXPECT_EQ(setting->platType, WebGLPlatType::Android);
  EXPECT_TRUE(setting->needSDK);
  EXPECT_FALSE(setting->isDebug);
  EXPECT_EQ(setting->preDownLoadAbList, (std::vector<std::string>{"a", "b"}));

  LogCapture log;
  // The text breaks off after the colon, so parsing fails and the result is empty instead of a
  // half-filled setting.
  EXPECT_FALSE(WebGLPlatSetting::FromJson("{\"queryUrl\":"));
}

TEST_F(PlatformSettingTest, FrameRateGoesToTheEngineOffWeChat) {
  UseSetting(WebGLPlatType::Android);
  LogCapture log;
  WebGLChannelAgent::SetTargetFramerate(45);
  EXPECT_TRUE(log.Has(LogType::Log, "[WebGLChannelAgent] SetTargetFramerate 45"));
  EXPECT_EQ(Platform::EngineFacts::Current().targetFrameRate, 45);
  // Still the value from before the call, so the engine path leaves WeChat alone. The second half
  // checks the reverse: 30 goes to WeChat and the engine stays at 45.
  EXPECT_EQ(Platform::WxRuntime::Current().preferredFramesPerSecond, 60);

  UseSetting(WebGLPlatType::Weixin);
  WebGLChannelAgent::SetTargetFramerate(30);
  EXPECT_EQ(Platform::WxRuntime::Current().preferredFramesPerSecond, 30);
  EXPECT_EQ(Platform::EngineFacts::Current().targetFrameRate, 45);
}

TEST_F(PlatformSettingTest, UserDataFolderPerPlatform) {
  UseSetting(WebGLPlatType::Android);
  EXPECT_EQ(WebGLChannelAgent::GetUserDataPath(), dataDir.string());
  UseSetting(WebGLPlatType::Weixin);
  EXPECT_EQ(WebGLChannelAgent::GetUserDataPath(), "wxfile://usr");
}

TEST_F(PlatformSettingTest, ClipboardOnlyOnWeChatAndTheLineHidesTheText) {
  UseSetting(WebGLPlatType::Android);
  LogCapture log;
  WebGLChannelAgent::SetClipboardData("secret-token");
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(Platform::WxRuntime::Current().clipboard, "");

  UseSetting(WebGLPlatType::Weixin);
  // Drops whatever the switch of setting logged, so the exact comparison below sees the clipboard
  // call alone.
  log.Clear();
  WebGLChannelAgent::SetClipboardData("secret-token");
  EXPECT_EQ(Platform::WxRuntime::Current().clipboard, "secret-token");
  // The length stands in for the text: secret-token has 12 characters of one byte each, hence <12
  // bytes>.
  EXPECT_EQ(log.Lines(),
            (std::vector<Runtime::LogLine>{{LogType::Error, "一键复制测试打印 option:<12 bytes>"}}));
}

}  // namespace
