// Shared by the platform bridge tests: a fresh engine on a fake clock, the
// framework schedulers, a private persistent folder, and every process-wide
// piece of the bridges back at its start state.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <locale>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/json/json_convert.h"
#include "core/vantor_scheduler.h"
#include "platform/channel_agent.h"
#include "platform/engine_facts.h"
#include "platform/query_content.h"
#include "platform/report_mgr.h"
#include "platform/webgl_channel_agent.h"
#include "platform/webgl_device.h"
#include "platform/webgl_player_prefs.h"
#include "platform/wx_runtime.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/prefs.h"

namespace PlatformTest {

class PlatformFixture : public ::testing::Test {
 protected:
  PlatformFixture() {
    ResetBridges();
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    savedDataDir = Runtime::Paths::PersistentDataPath();
    Runtime::Paths::SetPersistentDataPath(dataDir);
    Runtime::PlayerPrefs::ResetForTests();
    Vantor::CreateFrameworkSchedulers();
  }
  ~PlatformFixture() override {
    engine.reset();
    ResetBridges();
    Runtime::PlayerPrefs::ResetForTests();
    Runtime::Paths::SetPersistentDataPath(savedDataDir);
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
  }

  static void ResetBridges() {
    WebGLChannelAgent::ResetForTests();
    WebGLDevice::ResetForTests();
    WebGLPlayerPrefs::ResetCountersForTests();
    ReportMgr::ResetForTests();
    Vantor::ChannelAgent::ResetForTests();
    Platform::QueryContent::SetSource({});
    Platform::EngineFacts::Reset();
    Platform::WxRuntime::Reset();
  }

  // Initialises the channel agent with a setting of this type.
  static void UseSetting(SrpEngine::WebGL::WebGLPlatType type, bool needSDK = false,
                         std::string queryUrl = "http://query.example/init-query.php") {
    SrpEngine::WebGL::WebGLPlatSetting setting;
    setting.platType = type;
    setting.needSDK = needSDK;
    setting.queryUrl = std::move(queryUrl);
    WebGLChannelAgent::SetSettingSource([setting] { return setting; });
    Runtime::LogCapture quiet;
    WebGLChannelAgent::Initialize();
  }

  // Makes the launch-query response `json` (an object) the host's.
  static void UseResponse(std::string_view json) {
    auto read = Json::Analysis::JsonConvert::AnalysisJson(json);
    ASSERT_TRUE(read.Ok()) << read.Message();
    std::shared_ptr<const Json::Analysis::JsonObject> table =
        Json::Analysis::JsonCast<Json::Analysis::JsonObject>(read.root);
    ASSERT_TRUE(table);
    Platform::QueryContent::SetSource([table] { return table; });
  }

  Runtime::FakeClock clock{0.1};
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
  std::filesystem::path dataDir = std::filesystem::temp_directory_path() /
                                  ("platform_test-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::path savedDataDir;
};

// Runs `check` under the "C" locale, then under each locale of this machine
// that writes numbers or classes bytes differently (made the C++ global
// locale, which sets the C locale too), and restores the locale in force.
inline void UnderEveryLocale(const std::function<void()>& check) {
  const std::locale saved = std::locale::global(std::locale::classic());
  check();
  for (const char* name : {"de_DE.ISO-8859-1", "fr_FR.ISO-8859-1", "tr_TR.ISO-8859-9", "ru_RU.KOI8-R",
                           "de_DE.UTF-8", "fr_FR.UTF-8"}) {
    std::locale other;
    try {
      other = std::locale(name);
    } catch (const std::runtime_error&) {
      continue;  // not installed here
    }
    SCOPED_TRACE(name);
    std::locale::global(other);
    check();
  }
  std::locale::global(saved);
}

}  // namespace PlatformTest
