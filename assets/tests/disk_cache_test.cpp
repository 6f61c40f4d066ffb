// The disk cache's write budget, paths and copies, the update-URL switch and
// the text requests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <limits>

#include "assets/tests/download_fixture.h"
#include "testsupport/refusing_port.h"

namespace AssetsTest {
namespace {

// Finished requests holding `size` bytes each, read through file:// URLs.
std::vector<std::unique_ptr<Runtime::WebRequest>> FinishedRequests(const fs::path& dir, int count,
                                                                   std::size_t size) {
  // The size is part of the name, so bodies of different sizes can share the folder.
  const fs::path file = dir / ("body_" + std::to_string(size));
  WriteFile(file, std::string(size, 'b'));
  std::vector<std::unique_ptr<Runtime::WebRequest>> requests;
  for (int i = 0; i < count; ++i) {
    requests.push_back(Runtime::WebRequest::Get("file://" + file.string()));
    requests.back()->Send();
  }
  // One deadline covers all the requests. When it passes, the unfinished ones are returned as they
  // are, and the callers' own checks fail.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    // Polls the client directly instead of running engine frames. The fixture's loading block
    // therefore does not run, and writes already queued stay queued.
    Runtime::HttpClient::Main().Poll();
    bool done = true;
    for (auto& r : requests) done = done && r->IsDone();
    if (done || std::chrono::steady_clock::now() > deadline) break;
    Runtime::HttpClient::Main().Wait(5);
  }
  return requests;
}

using DiskCacheTest = DownloadTest;

// Two limits apply to a frame. With 1 MiB bodies the bytes stop it after three writes; ten bodies
// of 100 KiB come to only 1000 KiB, so there the count stops it. A single 5 MiB body is still
// written, or an oversized file would wait forever.
TEST_F(DiskCacheTest, WriteBudgetPerFrame) {
  struct Case {
    const char* name;
    int count;
    std::size_t size;
    // How many writes each Update call is expected to finish, until the queue is empty.
    std::vector<int> perFrame;
  };
  const Case cases[] = {
      {"12 x 1 MiB", 12, 1048576, {3, 3, 3, 3}},
      {"12 x 100 KiB", 12, 102400, {10, 2}},
      {"one of 5 MiB", 1, 5 * 1048576, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto requests = FinishedRequests(packaged.path(), c.count, c.size);
    int written = 0;
    for (int i = 0; i < c.count; ++i) {
      // The length must match the size passed below, otherwise the write would be refused at once
      // and never reach the queue.
      ASSERT_EQ(requests[static_cast<std::size_t>(i)]->DownloadedBytes(), c.size);
      // The final false queues the write for Update; true, as in the next test, performs it within
      // the call. The index keeps the file names apart. The completion counts every answer
      // whatever its result, since these bodies are not bundles.
      WebGLLoadCache::TryWriteCache(
          std::string(c.name) + std::to_string(i), "m", ".bin", false, static_cast<std::int32_t>(c.size),
          std::move(requests[static_cast<std::size_t>(i)]),
          [&](Runtime::AssetBundle*, LoadResult) { ++written; }, false);
    }
    std::vector<int> perFrame;
    // Update is called by hand, so each turn of the loop stands for exactly one frame's budget.
    while (WebGLLoadCache::waitCacheCount() > 0) {
      const int before = written;
      WebGLLoadCache::Update();
      perFrame.push_back(written - before);
    }
    EXPECT_EQ(perFrame, c.perFrame);
  }
}

TEST_F(DiskCacheTest, WrongLengthIsNotWrittenAndBigResponsesGrowTheBuffer) {
  auto requests = FinishedRequests(packaged.path(), 1, 100);
  std::vector<LoadResult> results;
  auto record = [&](Runtime::AssetBundle*, LoadResult r) { results.push_back(r); };
  // The body has 100 bytes but 101 are announced. The refusal arrives within the call, so the
  // result can be checked on the next line.
  WebGLLoadCache::TryWriteCache("b", "m", ".ab", false, 101, std::move(requests[0]), record, true);
  EXPECT_EQ(results, (std::vector<LoadResult>{LoadResult::ErrorFile}));
  EXPECT_EQ(
      log.Count(Runtime::LogType::Error, "[WebGLLoadCache] TryWriteCache 失败, 大小不一致, b m 100 101"), 1);
  EXPECT_FALSE(fs::exists(persistent.path() / "b_m.ab"));

  // The write buffer is static and may have been grown by an earlier test in the same process, so
  // the checks below are relative to this starting size.
  const std::int64_t start = WebGLLoadCache::writeBufferSize();
  auto big = FinishedRequests(packaged.path(), 1, 10 * 1048576);
  WebGLLoadCache::TryWriteCache("big", "m", ".bin", false, 10 * 1048576, std::move(big[0]), record, true);
  // The buffer grows to the size of the response, 10 * 1048576 = 10485760 bytes, and never shrinks
  // below what it had.
  EXPECT_EQ(WebGLLoadCache::writeBufferSize(), std::max<std::int64_t>(start, 10 * 1048576));
  // 9 MiB fits in the buffer that the 10 MiB response left behind, so this write must not grow it
  // or log again.
  auto smaller = FinishedRequests(packaged.path(), 1, 9 * 1048576);
  WebGLLoadCache::TryWriteCache("smaller", "m", ".bin", false, 9 * 1048576, std::move(smaller[0]), record,
                                true);
  // One message if the buffer had to grow for the first response, none if it was large enough from
  // the start.
  EXPECT_LE(log.CountContaining(Runtime::LogType::Error, "file over big!!!!"), 1);
  // The message is logged only when the buffer grows, so it can be demanded only if it started
  // below 10 MiB.
  if (start < 10 * 1048576) {
    EXPECT_EQ(
        log.Count(Runtime::LogType::Error, "[WebGLLOadCache] WriteCache, file over big!!!! " +
                                               (persistent.path() / "big_m.bin").string() + "  10485760"),
        1);
  }
  // Written whole, but not bundles: they fail to open and are not kept.
  EXPECT_EQ(results.back(), LoadResult::ErrorFile);
  EXPECT_FALSE(fs::exists(persistent.path() / "big_m.bin"));
}

TEST_F(DiskCacheTest, DownloadsKeptBesideTheCacheAreRenamedByTheWriteOrDeleted) {
  const fs::path source = packaged.path() / "body";
  WriteFile(source, std::string(100, 'k'));
  // Downloads to a file in the cache folder instead of to memory. PrepareDownload has to come
  // before Send and takes the same name, md5 and extension as the later TryWriteCache.
  auto kept = [&](const std::string& name) {
    auto www = Runtime::WebRequest::Get("file://" + source.string());
    WebGLLoadCache::PrepareDownload(*www, name, "m", ".bin", false);
    www->Send();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!www->IsDone() && std::chrono::steady_clock::now() < deadline) {
      Runtime::HttpClient::Main().Poll();
      Runtime::HttpClient::Main().Wait(5);
    }
    EXPECT_EQ(www->Result(), Runtime::WebRequestResult::Success);
    EXPECT_FALSE(www->PendingDownload().empty());
    // The body went to the disk, so there is no text in memory.
    EXPECT_TRUE(www->Text().empty());
    return www;
  };
  std::vector<LoadResult> results;
  auto record = [&](Runtime::AssetBundle*, LoadResult r) { results.push_back(r); };

  // Written: the kept file takes its cache name (it opens as no bundle, so it is then dropped).
  bool renamed = false;
  // A file that fails to open is deleted, so the only moment to see it under its cache name is
  // inside the open call. The stub reads it there and then reports a failure.
  WebGLLoadCache::SetOpenBundle([&](const std::string&, const fs::path& path) -> Runtime::AssetBundle* {
    renamed = ReadFile(path) == std::string(100, 'k');
    return nullptr;
  });
  WebGLLoadCache::TryWriteCache("w", "m", ".bin", false, 100, kept("w"), record, false);
  // The write is only queued so far; the cache name appears no earlier than the next Update.
  EXPECT_FALSE(fs::exists(persistent.path() / "w_m.bin"));
  WebGLLoadCache::Update();
  EXPECT_TRUE(renamed);
  // Wrong length, or cleared while waiting for its write: deleted.
  WebGLLoadCache::TryWriteCache("short", "m", ".bin", false, 101, kept("short"), record, false);
  // No Update follows, so this request is still waiting when Clear runs.
  WebGLLoadCache::TryWriteCache("q", "m", ".bin", false, 100, kept("q"), record, false);
  WebGLLoadCache::Clear();
  // The stub is static state that refers to a local variable of this test, so it must not outlive
  // it.
  WebGLLoadCache::SetOpenBundle(nullptr);
  // In order: w from the open that failed in Update, short from the length check, q from Clear.
  EXPECT_EQ(results,
            (std::vector<LoadResult>{LoadResult::ErrorFile, LoadResult::ErrorFile, LoadResult::ErrorFile}));
  // Neither a cache file nor a temporary may remain from any of the three.
  EXPECT_TRUE(fs::is_empty(persistent.path()));
}

TEST_F(DiskCacheTest, StartUpDeletesTheTemporariesOfProcessesThatAreGone) {
  // No process ever has the largest id; this one and the first one run.
  const std::string gone = std::to_string(std::numeric_limits<pid_t>::max());
  // A temporary's name ends in .part-, a process id, a dash and a number.
  const std::string self = std::to_string(::getpid());
  // Kept in turn: a finished file, a temporary of this process, one of process 1, which is always
  // running, and two names whose part after .part- is not a process id.
  const std::vector<std::string> kept = {"ui/main_m.ab", "ui/main_m.ab.part-" + self + "-4",
                                         "ui/main_m.ab.part-1-2", "notes.part-two-1",
                                         "LuaAssetBundle/lua/a_m.ab.part-x"};
  // One in a subfolder, one deep in the Lua folder and one at the root, so the search has to cover
  // the whole tree.
  const std::vector<std::string> deleted = {"ui/main_m.ab.part-" + gone + "-3",
                                            "LuaAssetBundle/lua/a_m.ab.part-" + gone + "-1",
                                            "AssetBundle.txt_7.txt.part-" + gone + "-12"};
  for (const auto& name : kept) WriteFile(persistent.path() / name, "k");
  for (const auto& name : deleted) WriteFile(persistent.path() / name, "d");
  // SetUp has already called this once, but before these files existed; the second call is the one
  // under test.
  WebGLLoadCache::Initialize();
  std::vector<std::string> expected = kept;
  // FilesUnder returns sorted names, so the expected list needs the same order.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FilesUnder(persistent.path()), expected);
}

TEST_F(DiskCacheTest, LuaBundlesLiveUnderTheirOwnFolder) {
  // The name is the bundle's path, an underscore, the md5 and the extension; the Lua flag only
  // puts the folder in front.
  EXPECT_EQ(WebGLLoadCache::CacheFileName("lua/login_ab", "m", ".ab", true),
            "LuaAssetBundle/lua/login_ab_m.ab");
  EXPECT_EQ(WebGLLoadCache::CacheFileName("ui/main", "m", ".ab", false), "ui/main_m.ab");
}

TEST_F(DiskCacheTest, ClearAnswersQueuedWrites) {
  // Both bodies have the 10 bytes announced below, so an ErrorFile can come only from Clear and
  // not from the length check.
  auto requests = FinishedRequests(packaged.path(), 2, 10);
  std::vector<LoadResult> results;
  for (auto& r : requests) {
    WebGLLoadCache::TryWriteCache(
        "q", "m", ".ab", false, 10, std::move(r),
        [&](Runtime::AssetBundle*, LoadResult res) { results.push_back(res); }, false);
  }
  WebGLLoadCache::Clear();
  // Both writes have the same name and md5, yet each completion is answered: entries in the queue
  // are not merged.
  EXPECT_EQ(results, (std::vector<LoadResult>{LoadResult::ErrorFile, LoadResult::ErrorFile}));
  EXPECT_EQ(WebGLLoadCache::waitCacheCount(), 0);
}

TEST_F(DiskCacheTest, CopiesStayInsideTheCacheAndAreNeverOverwritten) {
  WebGLLoadCache::TryCacheTextToFile("AssetBundle.txt_3.txt", "first");
  // The existing copy wins, and the second text is dropped.
  WebGLLoadCache::TryCacheTextToFile("AssetBundle.txt_3.txt", "second");
  EXPECT_EQ(ReadFile(persistent.path() / "AssetBundle.txt_3.txt"), "first");
  EXPECT_EQ(WebGLLoadCache::TryGetCacheFilePath("AssetBundle.txt_3.txt"),
            (persistent.path() / "AssetBundle.txt_3.txt").string());
  const std::uint8_t bytes[] = {1, 2, 3};
  WebGLLoadCache::TryCacheBytesToFile("LuaAssetBundle/lua_md5_list.txt_3", bytes);
  EXPECT_EQ(ReadFile(persistent.path() / "LuaAssetBundle/lua_md5_list.txt_3"), std::string("\1\2\3"));

  // Where ../escaped.txt would land if it were joined to the cache folder without a check.
  const fs::path outside = persistent.path().parent_path() / "escaped.txt";
  // Three ways out of the cache folder: a parent step, an absolute path and a full URL. Each is
  // ignored without an error to the caller.
  WebGLLoadCache::TryCacheTextToFile("../escaped.txt", "no");
  WebGLLoadCache::TryCacheTextToFile("/etc/escaped.txt", "no");
  WebGLLoadCache::TryCacheTextToFile("http://elsewhere/x.txt", "no");
  // A bundle fetched as bytes: its md5 was never checked, so it must not pose as a cached bundle.
  WebGLLoadCache::TryCacheBytesToFile("ui/main_m.ab", bytes);
  EXPECT_FALSE(fs::exists(persistent.path() / "ui/main_m.ab"));
  EXPECT_FALSE(fs::exists(outside));
  // A path outside the cache gives the same empty string as a missing file, so callers have one
  // case to test.
  EXPECT_EQ(WebGLLoadCache::TryGetCacheFilePath("../escaped.txt"), "");
  EXPECT_EQ(WebGLLoadCache::TryGetCacheFilePath("missing.txt"), "");
  // Joined as a relative path, the URL above would have created a folder with this name.
  EXPECT_FALSE(fs::exists(persistent.path() / "http:"));
}

TEST(UpdateUrlTest, SwitchAlternatesOnlyWithABackup) {
  std::vector<std::string> cdn;
  WebGLUpdateUrl::Init("http://a/StreamingAssets", "http://b",
                       [&](const std::string& url) { cdn.push_back(url); });
  EXPECT_EQ(WebGLUpdateUrl::GetUpdateUrl(), "http://a/StreamingAssets");
  EXPECT_EQ(cdn, (std::vector<std::string>{"http://a/"}));
  WebGLUpdateUrl::SwitchUpdateUrl();
  EXPECT_EQ(WebGLUpdateUrl::GetUpdateUrl(), "http://b");
  WebGLUpdateUrl::SwitchUpdateUrl();
  EXPECT_EQ(WebGLUpdateUrl::GetUpdateUrl(), "http://a/StreamingAssets");
  // One call from Init and one from each of the two switches.
  EXPECT_EQ(cdn.size(), 3u);
  // The URL that is current already: no call.
  WebGLUpdateUrl::Init("http://a/StreamingAssets", "", [&](const std::string& url) { cdn.push_back(url); });
  EXPECT_EQ(cdn.size(), 3u);
  // With an empty backup there is nothing to switch to, so the current URL stays.
  WebGLUpdateUrl::SwitchUpdateUrl();
  EXPECT_EQ(WebGLUpdateUrl::GetUpdateUrl(), "http://a/StreamingAssets");
  // The URLs are static and would reach later tests; the null also stands in for a callback that
  // refers to the local list.
  WebGLUpdateUrl::Init("", "", nullptr);
}

TEST(UpdateUrlTest, SwitchFromAFailedUrlNeverMovesBackToIt) {
  struct Case {
    const char* name;
    std::vector<std::string> failed;  // the URL each failing request used, in order
    std::string current;
  };
  // A switch happens only if the failed URL is the current one. In the second case the first
  // failure moves from a to b, and the second still names a, so it changes nothing; a plain switch
  // would have gone back to a.
  const Case cases[] = {
      {"one failure", {"http://a"}, "http://b"},
      {"two on the primary", {"http://a", "http://a"}, "http://b"},
      {"primary, then backup", {"http://a", "http://b"}, "http://a"},
      {"a URL that is not current", {"http://b"}, "http://a"},
      {"no URL", {""}, "http://a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh start, since the one before may have ended on the backup.
    WebGLUpdateUrl::Init("http://a", "http://b", nullptr);
    for (const std::string& url : c.failed) WebGLUpdateUrl::SwitchUpdateUrlFrom(url);
    EXPECT_EQ(WebGLUpdateUrl::GetUpdateUrl(), c.current);
  }
  WebGLUpdateUrl::Init("", "", nullptr);
}

using RequestGetTest = DownloadTest;

TEST_F(RequestGetTest, TextIsFetchedStoredAndServedFromTheCopy) {
  primary.SetContent("/AssetBundle.txt_5.txt", "a m 1 1\n");
  std::vector<std::pair<bool, std::string>> got;
  auto complete = [&](bool ok, const std::string& text) { got.emplace_back(ok, text); };
  // Three tries, a time-out of 15, and leave to answer from a stored copy.
  WebGLLoadUtility::RequestGet(primary.Url() + "/AssetBundle.txt_5.txt", complete, 3, 15, true);
  ASSERT_TRUE(StepUntil([&] { return got.size() == 1; }));
  EXPECT_EQ(got[0], (std::pair<bool, std::string>{true, "a m 1 1\n"}));
  EXPECT_EQ(ReadFile(persistent.path() / "AssetBundle.txt_5.txt"), "a m 1 1\n");

  WebGLLoadUtility::RequestGet(primary.Url() + "/AssetBundle.txt_5.txt", complete, 3, 15, true);
  ASSERT_TRUE(StepUntil([&] { return got.size() == 2; }));
  EXPECT_EQ(got[1].second, "a m 1 1\n");
  // The second request was answered from the copy, so the server still counts one hit.
  EXPECT_EQ(primary.Hits("/AssetBundle.txt_5.txt"), 1);

  std::vector<std::pair<bool, std::size_t>> bytes;
  WebGLLoadUtility::RequestGetBytes(
      primary.Url() + "/AssetBundle.txt_5.txt",
      [&](bool ok, std::span<const std::uint8_t> data) { bytes.emplace_back(ok, data.size()); });
  ASSERT_TRUE(StepUntil([&] { return bytes.size() == 1; }));
  // The text is 8 bytes long, counting the newline.
  EXPECT_EQ(bytes[0], (std::pair<bool, std::size_t>{true, 8}));
  EXPECT_EQ(WebGLLoadUtility::textRequestCount(), 0);
}

TEST_F(RequestGetTest, CopiesAreFoundWhateverTheirNameHolds) {
  struct Case {
    const char* url;     // below the update URL
    const char* served;  // the path the server sees
    const char* stored;  // the copy's name: no query, no fragment
  };
  // The query and the fragment are cut from the stored name, while the escape %25 is kept as it is
  // and not decoded to a percent sign.
  const Case cases[] = {{"/list.txt?v=3", "/list.txt", "list.txt"},
                        {"/page.txt#top", "/page.txt", "page.txt"},
                        {"/100%25.txt", "/100%25.txt", "100%25.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // The URL itself is the body, so an answer from another case's copy would show.
    primary.SetContent(c.served, c.url);
    std::vector<std::string> got;
    // The first pass fetches and stores, and the second must find that copy by the same URL.
    for (int i = 0; i < 2; ++i) {
      WebGLLoadUtility::RequestGet(
          primary.Url() + c.url,
          [&](bool ok, const std::string& text) { got.push_back(ok ? text : "failed"); }, 3, 15, true);
      ASSERT_TRUE(StepUntil([&] { return got.size() == static_cast<std::size_t>(i + 1); }));
    }
    EXPECT_EQ(got, (std::vector<std::string>{c.url, c.url}));
    EXPECT_EQ(ReadFile(persistent.path() / c.stored), c.url);
    EXPECT_EQ(primary.Hits(c.served), 1);
  }
}

// A cache-buster in the query: every number reaches the server, and the data
// folder keeps one copy, under the plain name.
TEST_F(RequestGetTest, QueriesShareOneCopyNamedWithoutThem) {
  primary.SetContent("/version.txt", "1.0.0_1.0.0");
  int answered = 0;
  for (const char* query : {"?version=17", "?version=982869"}) {
    // The final false skips reading a stored copy, so both requests reach the server, but the
    // answer is still stored.
    WebGLLoadUtility::RequestGet(
        primary.Url() + "/version.txt" + query, [&](bool ok, const std::string&) { answered += ok; }, 3, 15,
        false);
  }
  ASSERT_TRUE(StepUntil([&] { return answered == 2; }));
  EXPECT_EQ(primary.Hits("/version.txt"), 2);
  std::vector<std::string> names;
  // Lists everything in the folder, so a leftover temporary would fail the comparison too.
  for (const auto& entry : fs::directory_iterator(persistent.path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, (std::vector<std::string>{"version.txt"}));
  EXPECT_EQ(ReadFile(persistent.path() / "version.txt"), "1.0.0_1.0.0");
}

TEST_F(RequestGetTest, ARefusedCopyIsDeletedUnderWhicheverUrlStoredIt) {
  // This layer does not judge the text: it is stored like any other, and the caller has to ask for
  // its deletion.
  primary.SetContent("/AssetBundle.txt_6.txt", "garbled");
  bool done = false;
  WebGLLoadUtility::RequestGet(
      primary.Url() + "/AssetBundle.txt_6.txt", [&](bool, const std::string&) { done = true; }, 3, 15, true);
  ASSERT_TRUE(StepUntil([&] { return done; }));
  ASSERT_TRUE(fs::exists(persistent.path() / "AssetBundle.txt_6.txt"));
  // Shows that only the named copy is deleted.
  WriteFile(persistent.path() / "other.txt", "kept");

  // The backup is now current, but the copy was stored under the primary's URL and must still be
  // found by it.
  WebGLUpdateUrl::SwitchUpdateUrl();
  // Deleting a copy that does not exist must do no harm.
  WebGLLoadUtility::DeleteLocalCopy(primary.Url() + "/missing.txt");
  WebGLLoadUtility::DeleteLocalCopy(primary.Url() + "/AssetBundle.txt_6.txt");
  EXPECT_FALSE(fs::exists(persistent.path() / "AssetBundle.txt_6.txt"));
  EXPECT_EQ(ReadFile(persistent.path() / "other.txt"), "kept");
}

TEST_F(RequestGetTest, FailuresRetryWithoutCopiesAndAnswerOnce) {
  // The error answer has a body, so the test would notice if it were taken for a success.
  primary.SetContent("/missing.txt", "not found here");
  primary.SetBehaviour("/missing.txt", HttpBehaviour::Status(404));
  std::vector<std::pair<bool, std::string>> got;
  auto complete = [&](bool ok, const std::string& text) { got.emplace_back(ok, text); };
  WebGLLoadUtility::RequestGet(primary.Url() + "/missing.txt", complete, 3, 15);
  // Waits until no request is left instead of for the first answer, so a completion called twice
  // would be seen in the size check.
  ASSERT_TRUE(StepUntil([&] { return WebGLLoadUtility::textRequestCount() == 0; }));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].first);
  EXPECT_EQ(primary.Hits("/missing.txt"), 3);

  // A dead server: three tries, one false.
  TestSupport::RefusingPort dead;
  // Port 0 means that no port was obtained, and the try would prove nothing.
  ASSERT_NE(dead.Port(), 0);
  WebGLLoadUtility::RequestGet(dead.Url() + "/v.txt", complete, 3, 15);
  ASSERT_TRUE(StepUntil([&] { return WebGLLoadUtility::textRequestCount() == 0; }));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_FALSE(got[1].first);
}

TEST_F(RequestGetTest, TimeOutCountsAsAFailedTry) {
  primary.SetContent("/slow.txt", "late");
  // The first answer never comes in time, however late the time-out fires.
  primary.SetBehaviours("/slow.txt", {HttpBehaviour::Delay(600s), HttpBehaviour::Ok()});
  std::vector<std::pair<bool, std::string>> got;
  // Two tries with a time-out of 1: the first runs out, the second is answered at once.
  WebGLLoadUtility::RequestGet(
      primary.Url() + "/slow.txt", [&](bool ok, const std::string& text) { got.emplace_back(ok, text); }, 2,
      1);
  ASSERT_TRUE(StepUntil([&] { return got.size() == 1; }));
  EXPECT_EQ(got[0], (std::pair<bool, std::string>{true, "late"}));
  EXPECT_EQ(primary.Hits("/slow.txt"), 2);
}

}  // namespace
}  // namespace AssetsTest
