// The bundle-fetch command fills a disk cache from the loopback server; a
// second run sends nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "assets/tests/bundle_fixture.h"
#include "testsupport/http_test_server.h"

#ifdef BUNDLE_FETCH_EXE

namespace AssetsTest {
namespace {

const fs::path kServer = fs::path(GAME_TEST_DATA_DIR) / "server";

struct FetchRun {
  int status = -1;
  std::string output;
};

FetchRun Fetch(const std::string& url, const fs::path& cache, const fs::path& scratch) {
  const fs::path out = scratch / "out.txt";
  const std::string command = std::string(BUNDLE_FETCH_EXE) + " --update-url '" + url +
                              "' --manifest-version 7 --timeout 60 --cache '" + cache.string() + "' > '" +
                              out.string() + "' 2>&1";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out)};
}

TEST(BundleFetchTest, SecondRunHitsOnlyTheDisk) {
  TestSupport::HttpTestServer server;
  ASSERT_TRUE(server.Start());
  for (const auto& entry : fs::recursive_directory_iterator(kServer)) {
    if (entry.is_regular_file()) {
      server.SetContent("/" + fs::relative(entry.path(), kServer).generic_string(), ReadFile(entry.path()));
    }
  }
  ScratchDir scratch;
  const fs::path cache = scratch.path() / "cache";

  const FetchRun first = Fetch(server.Url() + "/", cache, scratch.path());
  EXPECT_EQ(first.status, 0) << first.output;
  EXPECT_NE(first.output.find("4/4 bundles"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("already cached: 0, transfers: 4, failed: 0"), std::string::npos)
      << first.output;
  EXPECT_EQ(server.TotalHits(), 5);  // the manifest and four bundles
  EXPECT_TRUE(fs::exists(cache / "AssetBundle.txt_7.txt"));
  for (const auto& entry : fs::directory_iterator(kServer / "ui")) {
    EXPECT_EQ(ReadFile(cache / "ui" / entry.path().filename()), ReadFile(entry.path()));
  }

  const FetchRun second = Fetch(server.Url(), cache, scratch.path());
  EXPECT_EQ(second.status, 0) << second.output;
  EXPECT_NE(second.output.find("already cached: 4, transfers: 0, failed: 0"), std::string::npos)
      << second.output;
  EXPECT_EQ(server.TotalHits(), 5);

  // Without a server and without a cache there is nothing to fetch.
  server.Stop();
  const FetchRun none = Fetch("http://127.0.0.1:9", scratch.path() / "empty", scratch.path());
  EXPECT_EQ(none.status, 1) << none.output;
}

}  // namespace
}  // namespace AssetsTest

#endif
