/*
 * Reads packaged files through two separate readers, SrpEngine's and Vantor's, over a temporary
 * folder that stands in for the package. Both decode text alike but report failure differently:
 * the first gives an empty text, the second an empty optional with a message. Each reader caches
 * directory listings for the life of the process, so the fixture must point the path at its folder
 * and make both forget their listings before a test asks anything.
 */
#include "core/file_util/streaming_assets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/log.h"
#include "runtime/paths.h"

namespace {

namespace fs = std::filesystem;
using Runtime::LogCapture;
using Runtime::LogType;

// The packaged path is process-wide, so it is saved first and put back at the end.
class StreamingAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Runtime::Paths::PackagedFilesPath();
    // The process id keeps test programs running side by side out of each other's folder.
    root_ = fs::temp_directory_path() / ("packaged_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "conf");
    Runtime::Paths::SetPackagedFilesPath(root_);
    // The folder has the same path in each test of this process, so listings cached by an earlier
    // test would otherwise answer for the new, empty one.
    SrpEngine::StreamingAssets::reader().ForgetListings();
    Vantor::StreamingAssets::reader().ForgetListings();
  }
  void TearDown() override {
    Runtime::Paths::SetPackagedFilesPath(saved_);
    fs::remove_all(root_);
  }
  // The target directory must exist already, as a file stream creates files but no folders. Binary
  // mode keeps the bytes exactly as given.
  void Write(const std::string& rel, const std::string& bytes) {
    std::ofstream(root_ / rel, std::ios::binary) << bytes;
  }

  fs::path root_, saved_;
};

TEST_F(StreamingAssetsTest, WholeFileDecodedAsUtf8) {
  // Far beyond one read's worth, with non-ASCII text at the very end; a mark
  // at the start is dropped.
  std::string body;
  while (body.size() < 300 * 1024) body += "bundle_" + std::to_string(body.size()) + ".ab\n";
  body += "\xE4\xB8\xAD\xE6\x96\x87.ab";
  Write("file_list.txt", "\xEF\xBB\xBF" + body);
  EXPECT_EQ(SrpEngine::StreamingAssets::ReadAllText("file_list.txt"), body);
  const auto text = Vantor::StreamingAssets::ReadAllText("file_list.txt");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, body);
  // C3 opens a two-byte sequence that the end of the file cuts off; it is decoded as one
  // replacement character.
  Write("conf/bad.txt", "ok\xC3");
  EXPECT_EQ(SrpEngine::StreamingAssets::ReadAllText("conf/bad.txt"), "ok\xEF\xBF\xBD");
}

TEST_F(StreamingAssetsTest, FailuresByCopy) {
  LogCapture log;
  EXPECT_EQ(SrpEngine::StreamingAssets::ReadAllText("missing.txt"), "");
  std::string error;
  EXPECT_FALSE(Vantor::StreamingAssets::ReadAllText("missing.txt", &error).has_value());
  EXPECT_EQ(error, "Vantor.StreamingAssets: cannot read packaged file \"missing.txt\"");
  EXPECT_FALSE(Vantor::StreamingAssets::ReadAllText("conf", &error).has_value());  // a directory

  // Names that would leave the package are refused.
  Write("../outside.txt", "secret");
  EXPECT_EQ(SrpEngine::StreamingAssets::ReadAllText("../outside.txt"), "");
  EXPECT_FALSE(Vantor::StreamingAssets::ReadAllText("/etc/passwd", &error).has_value());
  EXPECT_EQ(log.CountContaining(LogType::Error, "Refused path"), 2);
  // Lies outside the root, where the clean-up in TearDown does not reach.
  fs::remove(root_.parent_path() / "outside.txt");

  // No packaged folder: the set-up error once, then plain failures.
  Runtime::Paths::SetPackagedFilesPath({});
  log.Clear();
  EXPECT_EQ(SrpEngine::StreamingAssets::ReadAllText("file_list.txt"), "");
  EXPECT_EQ(SrpEngine::StreamingAssets::ReadAllText("file_list.txt"), "");
  EXPECT_FALSE(Vantor::StreamingAssets::ReadAllText("file_list.txt", &error).has_value());
  EXPECT_EQ(error, "Can not get assetManager.");
  // Once per copy and process.
  EXPECT_GE(log.Count(LogType::Error, "Can not get assetManager."), 1);
  EXPECT_LE(log.Count(LogType::Error, "Can not get assetManager."), 2);
  EXPECT_FALSE(SrpEngine::StreamingAssets::Existed("file_list.txt"));
}

TEST_F(StreamingAssetsTest, ListingsAreCachedPerDirectory) {
  Write("conf/a.json", "{}");
  fs::create_directories(root_ / "conf/inner");
  EXPECT_TRUE(Vantor::StreamingAssets::Existed("conf/a.json"));
  EXPECT_TRUE(Vantor::StreamingAssets::Existed("conf/inner"));
  // Answered from the listing of "conf" taken by the first question, which is why creating this
  // file later does not change the answer.
  EXPECT_FALSE(Vantor::StreamingAssets::Existed("conf/b.json"));
  EXPECT_EQ(Vantor::StreamingAssets::GetFilesInDir("conf"), (std::set<std::string>{"a.json", "inner"}));
  EXPECT_TRUE(Vantor::StreamingAssets::GetFilesInDir("nope").empty());
  // Kept for the process: files added later are not seen, empty listings included.
  Write("conf/b.json", "{}");
  fs::create_directories(root_ / "nope");
  Write("nope/x", "");
  EXPECT_FALSE(Vantor::StreamingAssets::Existed("conf/b.json"));
  EXPECT_FALSE(Vantor::StreamingAssets::Existed("nope/x"));
  // Each copy has its own cache, and the root is the empty directory.
  EXPECT_TRUE(SrpEngine::StreamingAssets::Existed("conf/b.json"));
  EXPECT_TRUE(SrpEngine::StreamingAssets::Existed("conf"));
  EXPECT_FALSE(SrpEngine::StreamingAssets::Existed("../packaged"));
}

}  // namespace
