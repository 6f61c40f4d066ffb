/*
 * Reads and lists packaged files through a fake Android AssetManager that serves a real temporary
 * directory. Each test writes its files in SetUp, installs an activity over that directory and
 * then uses a new AndroidPackagedFiles. The fake's limits on available and read imitate streams
 * that deliver in pieces, while call counts show that streams are closed and listings reused.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "jni_fixture.h"
#include "platform/android_packaged_files.h"
#include "runtime/log.h"

namespace {

using Platform::AndroidPackagedFiles;
using PlatformTest::JniFixture;
using Runtime::LogCapture;
using Runtime::LogType;
namespace fs = std::filesystem;

class PackagedFilesJni : public JniFixture {
 protected:
  void SetUp() override {
    JniFixture::SetUp();
    // Clears what an earlier run with the same process id may have left, so the exact directory
    // listing tested below holds.
    fs::remove_all(root);
    fs::create_directories(root / "lua");
    Write("settings.txt", long_text);
    Write("lua/main.lua", "print('中文 ok')");
    Write("bom.txt", "\xEF\xBB\xBFmarked");
    Write("empty.txt", "");
  }
  void TearDown() override {
    JniFixture::TearDown();
    // The error_code form does not throw when the directory cannot be removed, so cleanup cannot
    // turn a finished test into a failure.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void Write(const std::string& name, const std::string& text) {
    // Binary mode writes the bytes as given, which the byte order mark and the exact text
    // comparisons rely on.
    std::ofstream(root / name, std::ios::binary) << text;
  }

  // The process id keeps test processes that run at the same time out of each other's directories.
  fs::path root = fs::temp_directory_path() / ("packaged_jni-" + std::to_string(::getpid()));
  // The lines add up to 208,890 bytes, so with the read limit of 1000 used below the file takes at
  // least 209 reads.
  std::string long_text = [] {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
  }();
};

TEST_F(PackagedFilesJni, TextReadWholeThroughTheAssetManager) {
  ASSERT_TRUE(FakeJava::InstallActivity(root));
  AndroidPackagedFiles files;
  EXPECT_EQ(files.ReadAllText("settings.txt").value, long_text);
  EXPECT_EQ(files.ReadAllText("lua/main.lua").value, "print('中文 ok')");  // not turned into '?'
  // The file starts with the three-byte UTF-8 mark EF BB BF, which the reader strips from the
  // text.
  EXPECT_EQ(files.ReadAllText("bom.txt").value, "marked");
  EXPECT_EQ(files.ReadAllText("empty.txt").value, "");
  EXPECT_EQ(FakeJava::CountCalls("InputStream.close"), 4);
  EXPECT_EQ(FakeJava::CountCalls("Activity.getAssets"), 1);  // taken once
}

TEST_F(PackagedFilesJni, ShortAvailableAndShortReadsLoseNothing) {
  ASSERT_TRUE(FakeJava::InstallActivity(root));
  // The stream claims 3 available bytes for a file of over 200,000, so available may serve as a
  // hint but not as the length.
  FakeJava::Set("AssetManager.availableLimit", 3);
  FakeJava::Set("AssetManager.readLimit", 1000);
  AndroidPackagedFiles files;
  EXPECT_EQ(files.ReadAllText("settings.txt").value, long_text);
  FakeJava::Set("AssetManager.availableLimit", 0);
  // One byte per read splits each three-byte Chinese character, so the text is right only if the
  // pieces are joined before they are decoded.
  FakeJava::Set("AssetManager.readLimit", 1);
  EXPECT_EQ(files.ReadAllText("lua/main.lua").value, "print('中文 ok')");
}

TEST_F(PackagedFilesJni, AStreamThatKeepsDeliveringNothingIsAnErrorNotAHang) {
  ASSERT_TRUE(FakeJava::InstallActivity(root));
  AndroidPackagedFiles files;
  FakeJava::Set("AssetManager.zeroReads", 3);  // a stream that pauses, then goes on
  EXPECT_EQ(files.ReadAllText("lua/main.lua").value, "print('中文 ok')");

  // In practice this stream never delivers, so the reader has to give up after a bounded number of
  // empty reads.
  FakeJava::Set("AssetManager.zeroReads", std::numeric_limits<std::int32_t>::max());
  auto stuck = files.ReadAllText("lua/main.lua");
  EXPECT_FALSE(stuck.value);
  EXPECT_NE(stuck.error.find("\"lua/main.lua\""), std::string::npos) << stuck.error;
  EXPECT_NE(stuck.error.find("delivered nothing"), std::string::npos) << stuck.error;
  EXPECT_EQ(FakeJava::CountCalls("InputStream.close"), 2);  // closed on the error too
}

TEST_F(PackagedFilesJni, MissingFileAndRefusedNames) {
  ASSERT_TRUE(FakeJava::InstallActivity(root));
  AndroidPackagedFiles files;
  LogCapture log;
  auto missing = files.ReadAllText("nope.txt");
  EXPECT_FALSE(missing.value);
  EXPECT_NE(missing.error.find("nope.txt"), std::string::npos);
  // Opening failed, so there was no stream to close.
  EXPECT_EQ(FakeJava::CountCalls("InputStream.close"), 0);
  auto refused = files.ReadAllText("../outside.txt");
  EXPECT_FALSE(refused.value);
  EXPECT_EQ(FakeJava::CountCalls("AssetManager.open"), 1);  // the refused name never reached Java
  EXPECT_FALSE(log.Texts(LogType::Error).empty());
}

TEST_F(PackagedFilesJni, NoActivityOrNoAssetManager) {
  {
    // The inner block gives this reader its own lifetime. The reader made after the activity is
    // installed starts without its earlier failure.
    AndroidPackagedFiles files;  // the player class publishes no activity
    LogCapture log;
    EXPECT_FALSE(files.ReadAllText("settings.txt").value);
    EXPECT_FALSE(files.ReadAllText("settings.txt").value);
    // Two failed reads leave a single log line, so the missing activity is reported once and not
    // per file.
    EXPECT_EQ(log.Lines(),
              (std::vector<Runtime::LogLine>{{LogType::Error, "Can not get method: currentActivity"}}));
    EXPECT_TRUE(files.GetFilesInDir("").empty());
  }
  ASSERT_TRUE(FakeJava::InstallActivity(std::nullopt));  // an activity without packaged files
  AndroidPackagedFiles files;
  LogCapture log;
  auto text = files.ReadAllText("settings.txt");
  EXPECT_FALSE(text.value);
  EXPECT_EQ(text.error, "Can not get assetManager.");
  EXPECT_EQ(log.Lines(), (std::vector<Runtime::LogLine>{{LogType::Error, "Can not get assetManager."}}));
}

TEST_F(PackagedFilesJni, ListingsAreCachedPerDirectory) {
  ASSERT_TRUE(FakeJava::InstallActivity(root));
  AndroidPackagedFiles files;
  EXPECT_EQ(files.GetFilesInDir(""), (std::set<std::string>{"bom.txt", "empty.txt", "lua", "settings.txt"}));
  // The name is split into a directory and a last part, and the last part is looked up in that
  // directory's listing. The listing of "lua" also answers for lua/other.lua below.
  EXPECT_TRUE(files.Existed("lua/main.lua"));
  EXPECT_TRUE(files.Existed("settings.txt"));
  EXPECT_FALSE(files.Existed("lua/other.lua"));
  EXPECT_FALSE(files.Existed("missing/x.lua"));
  Write("late.txt", "added after the listing");
  EXPECT_FALSE(files.Existed("late.txt"));                  // the root's listing is kept
  EXPECT_EQ(FakeJava::CountCalls("AssetManager.list"), 3);  // "", "lua", "missing"
}

}  // namespace
