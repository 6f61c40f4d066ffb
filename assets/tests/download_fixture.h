// Two loopback update servers, a disk cache in a scratch folder, an engine
// on a fake clock whose frames run the host's loading block, and a manifest
// of test bundles.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "assets/tests/bundle_fixture.h"
#include "assets/download/webgl_asset_bundle_manifest.h"
#include "assets/download/webgl_bundle_cache.h"
#include "assets/download/webgl_load_cache.h"
#include "assets/download/webgl_load_utility.h"
#include "assets/download/webgl_update_url.h"
#include "runtime/engine.h"
#include "runtime/http/http_client.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "testsupport/http_test_server.h"

namespace AssetsTest {

using SrpEngine::WebGL::LoadPriority;
using SrpEngine::WebGL::LoadRequester;
using SrpEngine::WebGL::LoadResult;
using SrpEngine::WebGL::WebGLAssetBundleManifest;
using SrpEngine::WebGL::WebGLBundleCache;
using SrpEngine::WebGL::WebGLLoadCache;
using SrpEngine::WebGL::WebGLLoadUtility;
using TestSupport::HttpBehaviour;

// One bundle as the servers, the manifest and the cache should agree on it; AddBundle fills it in.
struct TestBundle {
  std::string name;
  std::string bytes;
  std::string md5;
  std::string path;  // on the servers
};

// The regular files below a folder, relative and sorted (download temporaries included).
inline std::vector<std::string> FilesUnder(const fs::path& root) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root).generic_string());
  }
  // Directory iteration has no fixed order, so sorting makes the lists comparable.
  std::sort(files.begin(), files.end());
  return files;
}

// What one completion received.
struct Answer {
  Runtime::AssetBundle* bundle = nullptr;
  LoadResult result = LoadResult::Succ;
  // The part of the frame in which the completion ran, copied from the fixture's phase.
  std::string phase;
};

// The loading classes keep static state, so the fixture sets it up before each test and resets it
// afterwards. Tests add bundles, start loads with Record completions and step frames with
// StepUntil.
class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(primary.Start());
    ASSERT_TRUE(backup.Start());
    ASSERT_FALSE(persistent.path().empty());
    ASSERT_FALSE(packaged.path().empty());
    // The paths must be set before the Initialize calls below, because the cache's start-up
    // already scans the persistent folder.
    Runtime::Paths::SetPersistentDataPath(persistent.path());
    Runtime::Paths::SetPackagedFilesPath(packaged.path());
    TickModuleFrames(engine);
    engine.AddBeforeFrameHook([this] { LoadingBlock(); });
    engine.Start();
    WebGLAssetBundleManifest::Clear();
    WebGLLoadCache::Initialize();
    WebGLBundleCache::Initialize();
    WebGLUpdateUrl::Init(primary.Url(), backup.Url(), nullptr);
    WebGLLoadUtility::Initialize("10.0.0.7");
  }

  void TearDown() override {
    // The fixture's members still exist here, so a completion answered by these calls can still
    // record itself.
    WebGLLoadUtility::Clear();
    WebGLLoadCache::Clear();
    WebGLBundleCache::OnGameStop();
    WebGLAssetBundleManifest::Clear();
    // These settings are static too; a test that changed them would otherwise pass its values on
    // to the next one.
    WebGLLoadUtility::SetMaxRetryCount(10);
    WebGLLoadUtility::SetMaxDownloadCount(15);
    WebGLLoadUtility::SetTimeout(10);
    WebGLLoadUtility::DebugNetOff(false);
    WebGLLoadCache::SetMaxWritingCount(WebGLLoadCache::kDefaultMaxWritingCount);
    WebGLLoadCache::SetMaxWritingSize(WebGLLoadCache::kDefaultMaxWritingSize);
    primary.Stop();
    backup.Stop();
  }

  // The host's loading block, once per frame after the HTTP poll.
  void LoadingBlock() {
    // Each label is set just before its step, and the last assignment covers everything outside
    // the block, such as completions called from the HTTP poll.
    phase = "scheduler";
    WebGLLoadUtility::Update();
    phase = "write";
    WebGLLoadCache::Update();
    phase = "bundles";
    WebGLBundleCache::Update();
    phase = "poll";
  }

  // Adds bundles to the servers and the manifest (parsed again each call).
  const TestBundle& AddBundle(const std::string& name, std::size_t payload = 256, bool serve = true) {
    TestBundle b;
    b.name = name;
    b.bytes = MakeBundle(name, payload);
    b.md5 = Md5Hex(b.bytes);
    // The same form as a cache name that is not for Lua, with a slash in front.
    b.path = "/" + name + "_" + b.md5 + ".ab";
    // With serve false the manifest lists a bundle that neither server has.
    if (serve) {
      primary.SetContent(b.path, b.bytes);
      backup.SetContent(b.path, b.bytes);
    }
    bundles[name] = b;
    manifestLines.push_back(name + " " + b.md5 + " " + std::to_string(b.bytes.size()) + " 1");
    ParseManifest();
    // A reference into a map stays valid when further bundles are added.
    return bundles[name];
  }
  void ParseManifest() {
    std::string text;
    for (const auto& line : manifestLines) text += line + "\n";
    WebGLAssetBundleManifest::Clear();
    // A fatal assertion returns only from the function it is in and needs a void one; AddBundle
    // carries on after a failure here.
    ASSERT_TRUE(WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(text));
  }
  fs::path CacheFile(const TestBundle& b, bool isLua = false) const {
    return persistent.path() / WebGLLoadCache::CacheFileName(b.name, b.md5, ".ab", isLua);
  }

  // A completion that records into `answers[key]`.
  WebGLLoadUtility::Complete Record(const std::string& key) {
    // The key is copied, but the phase is read through this when the completion runs, not when it
    // is made.
    return [this, key](Runtime::AssetBundle* bundle, LoadResult result) {
      answers[key].push_back({bundle, result, phase});
      order.push_back(key);
    };
  }

  // Steps frames until `done` holds; false when 10 s of wall-clock time ran out.
  bool StepUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = 10s) {
    // Frames run on the fake clock, so a hang has to be bounded by real time.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // The condition is tested first, so one that already holds costs no frame.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Gives the sockets real time to deliver before the next frame.
      Runtime::HttpClient::Main().Wait(5);
      engine.RunFrame();
    }
    return true;
  }
  // An unknown key gets an empty list and counts as zero answers.
  bool Answered(const std::string& key, std::size_t count = 1) { return answers[key].size() >= count; }

  // Declared first and so destroyed last: it captures messages during the whole life of the other
  // members.
  Runtime::LogCapture log;
  TestSupport::HttpTestServer primary;
  TestSupport::HttpTestServer backup;
  ScratchDir persistent;
  ScratchDir packaged;
  // Must stay above the engine, which is constructed from it.
  Runtime::FakeClock clock{1.0 / 30.0};
  Runtime::Engine engine{clock};
  std::string phase = "poll";
  std::map<std::string, TestBundle> bundles;
  std::vector<std::string> manifestLines;
  std::map<std::string, std::vector<Answer>> answers;
  // The keys in the order of their completions, which the map of answers cannot show.
  std::vector<std::string> order;
};

}  // namespace AssetsTest
