// The boot loader on its own, against loopback servers serving the packed
// sample: the version texts, update-URL failover, the awaited shader step and
// the game Lua batch's refills.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "assets/asset_settings_types.h"
#include "assets/download/webgl_bundle_cache.h"
#include "assets/download/webgl_load_utility.h"
#include "assets/webgl_memory.h"
#include "host/webgl_loader.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/http/http_client.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/scene/scene.h"
#include "testsupport/http_test_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using SrpEngine::WebGL::WebGLBundleCache;
using SrpEngine::WebGL::WebGLLoader;
using SrpEngine::WebGL::WebGLLoadUtility;
using Step = WebGLLoader::LoadStepType;
using TestSupport::HttpBehaviour;
using TestSupport::HttpTestServer;

// The path comes from a build definition. SetUp reads the whole tree for each test, so tests can
// change what a server answers without touching the files on disk.
const fs::path kSample = GAME_SAMPLE_UPDATE_DIR;

// Binary mode keeps bundle bytes unchanged. A file that can't be opened gives an empty string, not
// an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two servers offer the same files, so a test can break one path on one of them and watch where
// the loader turns. The loader's callbacks write into members, and the tests pump frames until
// those members or the servers' hit counts show what they wait for.
class WebGLLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(primary.Start());
    ASSERT_TRUE(secondary.Start());
    for (HttpTestServer* s : {&primary, &secondary}) {
      for (const auto& entry : fs::recursive_directory_iterator(kSample)) {
        if (entry.is_regular_file()) {
          // The key is the path below the sample with a leading slash; generic_string gives
          // forward slashes on any platform, as a URL needs.
          s->SetContent("/" + fs::relative(entry.path(), kSample).generic_string(), ReadFile(entry.path()));
        }
      }
    }
    // The process id keeps test programs that run at the same time apart. Emptying the folder
    // first means no local copy from an earlier run can answer a request in place of the server.
    data = fs::temp_directory_path() / ("webgl-loader-test-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    Runtime::Paths::SetPersistentDataPath(data);
    SrpEngine::WebGL::RegisterAssetSettingsTypes();
    Runtime::SceneManager::ClearBuild();
    engine = std::make_unique<Runtime::Engine>(clock);
    // The hook looks the loader up in each frame because tests replace it, and TearDown resets it
    // while the engine still exists.
    engine->AddBeforeFrameHook([this] {
      WebGLBundleCache::Update();
      if (loader) loader->Update();
    });
    engine->Start();
    WebGLBundleCache::Initialize();
    loader = std::make_unique<WebGLLoader>();
    loader->loadStepCallback = [this](const std::string& name) { reports.push_back(name); };
  }
  // The loader goes first: its destructor releases bundles through WebGLBundleCache, which must
  // still be running then. The servers stop after the engine has gone.
  void TearDown() override {
    loader.reset();
    WebGLBundleCache::OnGameStop();
    engine.reset();
    primary.Stop();
    secondary.Stop();
    std::error_code ec;
    // The overload with an error code keeps a failed clean-up from throwing out of TearDown.
    fs::remove_all(data, ec);
  }

  // Builds the launch answer with the first server as update URL. An empty version sends the
  // loader to version.txt, and an empty url2 leaves it without a second URL to fail over to.
  void Query(const std::string& version, const std::string& url2 = "") {
    primary.SetContent("/query", "{\"param_list\":{\"update_url\":\"" + primary.Url() + "\",\"update_url2\":\"" +
                                     url2 + "\"},\"version_info\":{\"assets_info\":{\"version\":\"" + version +
                                     "\"}}}");
  }
  // The completion callback fills done, which stays empty while the boot runs. That lets a test
  // tell "not finished" from "failed", which is done holding false.
  void Start() {
    WebGLLoader::LoadParams params;
    params.queryUrls = {primary.Url() + "/query"};
    loader->StartLoad(
        params, [this](Step step, float p) { progress.emplace_back(step, p); }, [this](const auto&) { ++luaStarts; },
        [this](const WebGLLoader::LoadResult& r) {
          done = r.isSucc;
          reason = r.failedReason;
        });
  }
  // The bound is measured on the real clock, since the engine's fake clock says nothing about how
  // long a socket takes. The condition is tested before the first frame, so one that already holds
  // returns true at once.
  bool StepUntil(const std::function<bool()>& until, std::chrono::seconds bound = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!until()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Runtime::HttpClient::Main().Wait(5);
      engine->RunFrame();
    }
    return true;
  }
  // Joins the captured log so that a failed assertion can print it.
  std::string Lines() const {
    std::string all;
    for (const auto& line : capture.Lines()) all += line.text + "\n";
    return all;
  }
  // Waits for either outcome; a true result means the boot has ended, not that it succeeded.
  bool Finish() {
    return StepUntil([this] { return done.has_value(); });
  }

  Runtime::LogCapture capture;
  HttpTestServer primary, secondary;
  fs::path data;
  Runtime::FakeClock clock;
  std::unique_ptr<Runtime::Engine> engine;
  std::unique_ptr<WebGLLoader> loader;
  std::vector<std::string> reports;
  std::vector<std::pair<Step, float>> progress;
  std::optional<bool> done;
  std::string reason;
  int luaStarts = 0;
};

// "1.2_3.4|5.6_7.8" splits at the bar into two pairs, and each pair at the underscore into asset
// and Lua version. Plain web takes 1.2 and 3.4, while DXT or mobile web takes 5.6 and 7.8. DXT
// alone also moves the paths below "/dxt".
TEST_F(WebGLLoaderTest, VersionTextOfTheQueryPicksItsPair) {
  struct Case {
    bool dxt, mobile;
    const char* manifest;
    const char* luaList;
  };
  for (const Case& c : {Case{false, false, "/AssetBundle.txt_1.2.txt", "/LuaAssetBundle/lua_md5_list.txt_3.4"},
                        // DXT bundles live below "/dxt".
                        Case{true, false, "/dxt/AssetBundle.txt_5.6.txt", "/dxt/LuaAssetBundle/lua_md5_list.txt_7.8"},
                        Case{false, true, "/AssetBundle.txt_5.6.txt", "/LuaAssetBundle/lua_md5_list.txt_7.8"}}) {
    SCOPED_TRACE(c.manifest + std::to_string(c.dxt) + std::to_string(c.mobile));
    // Hits and the result of the previous round must not count for this one, and a stopped loader
    // has been disposed, so each round gets a new one.
    primary.ResetHits();
    done.reset();
    loader = std::make_unique<WebGLLoader>();
    loader->SetIsUseDxt(c.dxt);
    loader->SetIsMobileWeb(c.mobile);
    Query("1.2_3.4|5.6_7.8");
    Start();
    // What matters is that both paths were asked for; the test doesn't depend on what the server
    // answers.
    ASSERT_TRUE(StepUntil([&] { return primary.Hits(c.manifest) > 0 && primary.Hits(c.luaList) > 0; }));
    EXPECT_EQ(loader->GetAssetVersion(), c.dxt || c.mobile ? "5.6" : "1.2");
    EXPECT_EQ(loader->GetLuaVersion(), c.dxt || c.mobile ? "7.8" : "3.4");
    loader->StopLoad();
  }
}

TEST_F(WebGLLoaderTest, VersionFileCases) {
  // A single pair while DXT is in use: logged, and the pair is used.
  loader->SetIsUseDxt(true);
  // Without a version in the query the loader asks for version.txt, and with DXT in use the path
  // lies below "/dxt".
  primary.SetContent("/dxt/version.txt", "1.2_3.4");
  Query("");
  Start();
  ASSERT_TRUE(StepUntil([&] { return primary.Hits("/dxt/AssetBundle.txt_1.2.txt") > 0; })) << Lines();
  EXPECT_EQ(capture.Count(Runtime::LogType::Error,
                          "[WebGLLoader] LoadVersionTxt 失败，使用了DXT格式，却没有指定版本号, 1.2_3.4"),
            1);
  loader->StopLoad();

  // Underscore first: the boot fails with no step report and no reason.
  loader = std::make_unique<WebGLLoader>();
  loader->loadStepCallback = [this](const std::string& name) { reports.push_back(name); };
  done.reset();
  reports.clear();
  // An underscore at position 0 leaves no asset version, so the pair is refused. The launch answer
  // set above is used again, and the new loader runs without DXT, hence the path without "/dxt".
  primary.SetContent("/version.txt", "_3.4");
  Start();
  ASSERT_TRUE(Finish());
  EXPECT_FALSE(*done);
  EXPECT_EQ(reason, "");
  // The two reports come from the query and package steps. The version step has no report name,
  // and its failure is passed on without a step, so nothing follows them.
  EXPECT_EQ(reports, (std::vector<std::string>{"query_suc", "upgrade_apk_suc"}));
}

// Failure marks are shared by the version, manifest and Lua list requests. The version file marks
// the first URL, the manifest then marks the second, and with both marked there is nothing left to
// try.
TEST_F(WebGLLoaderTest, FailoverNeverReturnsToTheFirstUrl) {
  // The version file fails on the first URL and comes from the second; the
  // manifest then fails on the second: the boot fails, the first URL is not asked again.
  primary.SetBehaviour("/version.txt", HttpBehaviour::Status(500));
  secondary.RemoveContent("/AssetBundle.txt_1.0.0.txt");
  Query("", secondary.Url());
  Start();
  ASSERT_TRUE(Finish());
  EXPECT_FALSE(*done);
  EXPECT_GT(secondary.Hits("/version.txt"), 0);
  EXPECT_GT(secondary.Hits("/AssetBundle.txt_1.0.0.txt"), 0);
  // The first server still holds this manifest, so zero hits shows that it was not asked, rather
  // than asked in vain.
  EXPECT_EQ(primary.Hits("/AssetBundle.txt_1.0.0.txt"), 0);
  EXPECT_TRUE(capture.Has(Runtime::LogType::Error,
                          "[WebGLLoader] LoadAssetBundleTxt Fail " + secondary.Url() + "/AssetBundle.txt_1.0.0.txt"));
}

TEST_F(WebGLLoaderTest, AFailedShaderBundleFailsTheBoot) {
  for (const auto& entry : fs::directory_iterator(kSample)) {
    // The file name continues after "shaders_", so the bundle is found by its prefix instead of a
    // fixed name.
    const std::string name = entry.path().filename().string();
    if (name.starts_with("shaders_")) primary.SetBehaviour("/" + name, HttpBehaviour::Status(404));
  }
  Query("1.0.0_1.0.0");
  Start();
  ASSERT_TRUE(Finish());
  EXPECT_FALSE(*done);
  EXPECT_TRUE(capture.Has(Runtime::LogType::Error, "[WebGLLoader] TryLoadShader Fail shaders"));
}

// The batch holds the game bundle and 24 others, 25 in total. Ten start at once and 15 wait; when
// the first arrives, 9 are in flight and 6 more start, which makes 15 in flight and 9 waiting.
TEST_F(WebGLLoaderTest, GameLuaBatchRefillsQueuedMinusInFlight) {
  // The sample's list with its game bundle and 24 more that never arrive.
  const std::string listPath = "/LuaAssetBundle/lua_md5_list.txt_1.0.0";
  std::string list;
  {
    std::istringstream in(ReadFile(kSample / "LuaAssetBundle/lua_md5_list.txt_1.0.0"));
    std::string line;
    // The first line is kept as it stands; the filter below applies to the lines after it.
    std::getline(in, line);
    list = line + "\n";
    while (std::getline(in, line)) {
      if (line.starts_with("lua/login_ab ") || line.starts_with("lua/game_ab ")) list += line + "\n";
    }
  }
  for (int i = 0; i < 24; ++i) {
    const std::string name = "lua/never_" + std::to_string(i);
    // The fixed part has 30 hex digits, and the number is padded to two, so each name gets its own
    // text of 32 digits, the length of an MD5.
    const std::string md5 = "0123456789abcdef0123456789abcd" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    list += name + " " + md5 + " 100 1\n";
    // The delay of 60 seconds is longer than the 20 seconds StepUntil waits, so these bundles
    // can't arrive while the test looks on.
    primary.SetBehaviour("/LuaAssetBundle/" + name + "_" + md5 + ".ab", HttpBehaviour::Delay(60s));
  }
  primary.SetContent(listPath, list);
  Query("1.0.0_1.0.0");
  Start();
  ASSERT_TRUE(Finish());
  ASSERT_TRUE(*done) << reason;
  EXPECT_EQ(luaStarts, 1);

  std::vector<float> batchProgress;
  std::optional<bool> batchDone;
  loader->StartDownloadLuaAssetBundles([&](float p) { batchProgress.push_back(p); },
                                       [&](bool ok) { batchDone = ok; });
  EXPECT_EQ(loader->LoadingCount(), 10);
  EXPECT_EQ(loader->WaitingLuaBundleCount(), 15);
  // The game bundle is first in the queue and the only one that arrives:
  // 25 queued - 10 started - 9 still in flight = 6 more.
  ASSERT_TRUE(StepUntil([&] { return !batchProgress.empty(); }));
  // One of 25 bundles has arrived, so the first progress value is 1/25 = 0.04.
  EXPECT_FLOAT_EQ(batchProgress[0], 1.0f / 25.0f);
  EXPECT_EQ(loader->LoadingCount(), 15);
  EXPECT_EQ(loader->WaitingLuaBundleCount(), 9);
  EXPECT_FALSE(batchDone.has_value());
  loader->StopLoad();
}

// The failure comes from inside StartLoad, so done is checked without running a frame. The
// progress callback is null here, which the loader accepts.
TEST_F(WebGLLoaderTest, NoQueryUrlFailsTheBootWithItsReason) {
  loader->StartLoad({}, nullptr, [this](const auto&) { ++luaStarts; },
                    [this](const WebGLLoader::LoadResult& r) {
                      done = r.isSucc;
                      reason = r.failedReason;
                    });
  ASSERT_TRUE(done.has_value());
  EXPECT_FALSE(*done);
  EXPECT_EQ(reason, "没有可用的查询地址");
  EXPECT_EQ(reports, std::vector<std::string>{"query_fail"});
}

// A refused call runs neither its progress nor its completion callback. A caller that waits for an
// answer before the boot has ended would therefore wait for good.
TEST_F(WebGLLoaderTest, ScriptCallsBeforeTheBootEndAreRefused) {
  bool called = false;
  loader->StartDownloadLuaAssetBundles([&](float) { called = true; }, [&](bool) { called = true; });
  loader->PreDownloadBundles({"uis/common"}, 1, [&](bool) { called = true; });
  loader->StartDownloadSceneBundles("scene/a", [&](bool) { called = true; });
  EXPECT_FALSE(called);
  EXPECT_TRUE(capture.Has(Runtime::LogType::Error,
                          "[WebGLLoader] StartDownloadSceneBundles， 请在下载场景前先执行完WebGLLoader的所有Step!  scene/a"));
}

}  // namespace
