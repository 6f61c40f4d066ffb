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

// Both sides of the comparison come from this folder: Serve publishes its files on the loopback
// server, and the tests read the same files again as the expected bytes.
const fs::path kServer = fs::path(GAME_TEST_DATA_DIR) / "server";

// A status of -1 means that the command did not exit by itself, for example because a signal ended
// it.
struct FetchRun {
  int status = -1;
  std::string output;
};

// Runs the real executable through the shell. Standard error is joined to standard output, and
// out.txt is truncated by every run, so the text belongs to this run alone.
FetchRun Fetch(const std::string& url, const fs::path& cache, const fs::path& scratch) {
  const fs::path out = scratch / "out.txt";
  const std::string command = std::string(BUNDLE_FETCH_EXE) + " --update-url '" + url +
                              "' --manifest-version 7 --timeout 60 --cache '" + cache.string() + "' > '" +
                              out.string() + "' 2>&1";
  // std::system returns a wait status, not an exit code, so the macros below must unpack it. The
  // call blocks until the command ends, while the server goes on answering.
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out)};
}

// The packed fixtures, as the update server holds them.
void Serve(TestSupport::HttpTestServer& server) {
  for (const auto& entry : fs::recursive_directory_iterator(kServer)) {
    if (entry.is_regular_file()) {
      // The path relative to the root, with forward slashes, becomes the URL path: a file x in the
      // ui folder is served as /ui/x.
      server.SetContent("/" + fs::relative(entry.path(), kServer).generic_string(), ReadFile(entry.path()));
    }
  }
}

// The path requested for --manifest-version 7. Without its slash it is also the name of the copy
// in the cache.
constexpr const char* kManifest = "/AssetBundle.txt_7.txt";

TEST(BundleFetchTest, SecondRunHitsOnlyTheDisk) {
  TestSupport::HttpTestServer server;
  ASSERT_TRUE(server.Start());
  Serve(server);
  ScratchDir scratch;
  const fs::path cache = scratch.path() / "cache";

  // This run passes the URL with a trailing slash and the second one without; both must lead to
  // the same server paths.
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
  // Still five, so the second run took even the manifest from the disk.
  EXPECT_EQ(server.TotalHits(), 5);
}

TEST(BundleFetchTest, AManifestDamagedInTransitIsFetchedAgainByTheNextRun) {
  TestSupport::HttpTestServer server;
  ASSERT_TRUE(server.Start());
  Serve(server);
  const std::string good = ReadFile(kServer / "AssetBundle.txt_7.txt");
  // Bytes lost in the middle of a line: it still parses, but one md5 is cut short.
  const std::size_t md5At = good.find(' ') + 1;
  std::string damaged = good;
  // An md5 has 32 hex digits. Erasing 12 from offset 20 removes the last ones and leaves 20, with
  // the rest of the line untouched.
  damaged.erase(md5At + 20, 12);
  server.SetContent(kManifest, damaged);
  ScratchDir scratch;
  const fs::path cache = scratch.path() / "cache";

  const FetchRun first = Fetch(server.Url(), cache, scratch.path());
  EXPECT_EQ(first.status, 1) << first.output;
  EXPECT_NE(first.output.find("the manifest from " + server.Url() + kManifest + " is damaged"),
            std::string::npos)
      << first.output;
  // A damaged manifest left in the cache would be read again by the next run, which could then
  // never recover.
  EXPECT_FALSE(fs::exists(cache / "AssetBundle.txt_7.txt"));
  // One hit: the damaged manifest was not retried, and no bundle was requested on its word.
  EXPECT_EQ(server.TotalHits(), 1);

  server.SetContent(kManifest, good);
  const FetchRun second = Fetch(server.Url(), cache, scratch.path());
  EXPECT_EQ(second.status, 0) << second.output;
  EXPECT_NE(second.output.find("already cached: 0, transfers: 4, failed: 0"), std::string::npos)
      << second.output;
  EXPECT_EQ(server.Hits(kManifest), 2);
  EXPECT_EQ(ReadFile(cache / "AssetBundle.txt_7.txt"), good);
}

TEST(BundleFetchTest, AManifestThatCannotBeFetchedIsNamedWithWhatFailed) {
  struct Case {
    const char* name;
    TestSupport::HttpBehaviour behaviour;
    std::string error;  // what follows "tries: "; empty: any transport error
  };
  const Case cases[] = {{"status", TestSupport::HttpBehaviour::Status(404), "HTTP/1.1 404 Not Found"},
                        {"transport", TestSupport::HttpBehaviour::Reset(), ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::HttpTestServer server;
    ASSERT_TRUE(server.Start());
    Serve(server);
    // Must follow Serve: the manifest's content exists, and only the way it is answered changes.
    server.SetBehaviour(kManifest, c.behaviour);
    ScratchDir scratch;
    const FetchRun run = Fetch(server.Url(), scratch.path() / "cache", scratch.path());
    EXPECT_EQ(run.status, 1) << run.output;
    const std::string head =
        "bundle-fetch: the manifest could not be fetched from " + server.Url() + kManifest + " in 3 tries: ";
    const std::size_t at = run.output.find(head);
    ASSERT_NE(at, std::string::npos) << run.output;
    // Takes the rest of the line after the head. With the head at 0 and 80 characters long and the
    // newline at 102, the length is 102 - 0 - 80 = 22, which fits the 404 status line.
    const std::string error =
        run.output.substr(at + head.size(), run.output.find('\n', at) - at - head.size());
    if (c.error.empty()) {
      EXPECT_FALSE(error.empty());
    } else {
      EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(server.Hits(kManifest), 3);
  }
}

}  // namespace
}  // namespace AssetsTest

#endif
