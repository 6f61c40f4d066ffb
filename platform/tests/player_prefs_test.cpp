/*
 * Checks where preferences end up on each platform and how calls and sizes are counted. In a
 * browser nothing is stored, apps write to the engine preferences, and WeChat uses the mini-game
 * storage. The cases write through WebGLPlayerPrefs and look into the underlying store directly,
 * which leaves the counters untouched.
 */
#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "runtime/log.h"

namespace {

using PlatformTest::PlatformFixture;
using Runtime::LogCapture;
using Runtime::LogType;
using SrpEngine::WebGL::WebGLPlatType;

class PlayerPrefsTest : public PlatformFixture {
 protected:
  // Both counters are running totals, so each expectation includes the calls made earlier in the
  // same case.
  void ExpectCounters(int times, int size) {
    EXPECT_EQ(WebGLPlayerPrefs::totalTimes(), times);
    EXPECT_EQ(WebGLPlayerPrefs::totalSize(), size);
  }
};

TEST_F(PlayerPrefsTest, BrowserKeepsNothingButCountsEveryCall) {
  UseSetting(WebGLPlatType::Web);
  WebGLPlayerPrefs::SetString("k", "v");
  EXPECT_EQ(WebGLPlayerPrefs::GetString("k", "d"), "d");
  // The write counts one unit for v and the read one for the returned default d.
  ExpectCounters(2, 2);
  EXPECT_FALSE(Runtime::PlayerPrefs::HasKey("k"));

  WebGLPlayerPrefs::SetInt("i", 5);
  EXPECT_EQ(WebGLPlayerPrefs::GetInt("i", 7), 7);
  EXPECT_EQ(WebGLPlayerPrefs::GetFloat("f", 1.5f), 1.5f);
  EXPECT_FALSE(WebGLPlayerPrefs::HasKey("i"));
  // Four more calls: the int write, int read and float read add 4 each and HasKey adds 0, so 2 +
  // 12 = 14.
  ExpectCounters(6, 14);
}

TEST_F(PlayerPrefsTest, BrowserRefusesDeleteAll) {
  // Written before the switch and past the wrapper, so it is not counted and would be lost if
  // DeleteAll went through.
  Runtime::PlayerPrefs::SetInt("kept", 1);
  UseSetting(WebGLPlatType::Web);
  LogCapture log;
  WebGLPlayerPrefs::DeleteAll();
  EXPECT_EQ(log.Texts(LogType::Error), (std::vector<std::string>{"[WebGLPlayerPrefs]DeleteAll， Web不支持"}));
  EXPECT_TRUE(Runtime::PlayerPrefs::HasKey("kept"));
  ExpectCounters(1, 0);
}

TEST_F(PlayerPrefsTest, AppsUseTheEnginePreferencesAndCountUtf16Lengths) {
  UseSetting(WebGLPlatType::Android);
  WebGLPlayerPrefs::SetString("name", "玩家😀");  // 2 + 2 UTF-16 units
  EXPECT_EQ(Runtime::PlayerPrefs::GetString("name"), "玩家😀");
  ExpectCounters(1, 4);
  EXPECT_EQ(WebGLPlayerPrefs::GetString("absent", ""), "");
  ExpectCounters(2, 4);
  EXPECT_EQ(WebGLPlayerPrefs::GetString("name", "x"), "玩家😀");
  ExpectCounters(3, 8);

  WebGLPlayerPrefs::SetInt("level", 12);
  WebGLPlayerPrefs::SetFloat("volume", 0.25f);
  EXPECT_EQ(WebGLPlayerPrefs::GetInt("level", 0), 12);
  EXPECT_EQ(WebGLPlayerPrefs::GetFloat("volume", 0), 0.25f);
  EXPECT_TRUE(WebGLPlayerPrefs::HasKey("level"));
  WebGLPlayerPrefs::DeleteKey("level");
  EXPECT_FALSE(Runtime::PlayerPrefs::HasKey("level"));
  // Six calls after 3 and 8: four number writes and reads add 16, while HasKey and DeleteKey add
  // no size.
  ExpectCounters(9, 24);

  WebGLPlayerPrefs::Save();
  ExpectCounters(9, 24);
  EXPECT_TRUE(std::filesystem::exists(dataDir / "playerprefs.json"));
}

TEST_F(PlayerPrefsTest, WeChatUsesTheMiniGameStorage) {
  UseSetting(WebGLPlatType::Weixin);
  WebGLPlayerPrefs::SetInt("i", 3);
  WebGLPlayerPrefs::SetString("s", "text");
  EXPECT_EQ(WebGLPlayerPrefs::GetInt("i", 0), 3);
  EXPECT_EQ(WebGLPlayerPrefs::GetFloat("i", 9.0f), 9.0f);  // another type: the default
  EXPECT_EQ(WebGLPlayerPrefs::GetString("s", ""), "text");
  EXPECT_FALSE(Runtime::PlayerPrefs::HasKey("i"));
  WebGLPlayerPrefs::DeleteAll();
  EXPECT_TRUE(Platform::WxRuntime::Current().storage.empty());
}

}  // namespace
