/*
 * Drives PlayerPrefs through its static calls and checks what reaches playerprefs.json and what
 * comes back. ResetForTests stands for a restart: it drops the values in memory, and the next
 * access loads the file from the current persistent folder. Most tests therefore set values, save,
 * reset and read again. One test does this across a real second process, and others put damaged
 * content or something other than a file at the path.
 */
#include "runtime/prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>

#include "runtime/log.h"
#include "runtime/paths.h"
#include "testsupport/child_process.h"

namespace {

using namespace Runtime;
using namespace std::string_literals;
namespace fs = std::filesystem;

// Environment variable that hands the parent's folder to the child process. When it is unset, the
// child test skips itself.
constexpr const char* kChildDirVariable = "PLAYERPREFS_CHILD_DIR";

// Each test gets its own persistent folder and fresh in-memory preferences.
class PrefsTest : public ::testing::Test {
 protected:
  fs::path dir =
      fs::temp_directory_path() / ("prefs_test-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path file = dir / "playerprefs.json";
  // Read while the fixture is being built, before SetUp points the process-wide setting at the
  // test folder.
  fs::path savedFolder = Paths::PersistentDataPath();

  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The folder is set before the reset, so the first access afterwards loads from this test's
    // folder.
    Paths::SetPersistentDataPath(dir);
    PlayerPrefs::ResetForTests();
  }
  void TearDown() override {
    // Drops this test's values, so they can't show up in a later test of the same process.
    PlayerPrefs::ResetForTests();
    Paths::SetPersistentDataPath(savedFolder);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

TEST_F(PrefsTest, SurvivesASecondProcess) {
  PlayerPrefs::SetInt("count", INT_MIN);
  // 0.1f has no exact binary value, so the file must hold enough digits to give back the very same
  // float.
  PlayerPrefs::SetFloat("volume", 0.1f);
  PlayerPrefs::SetString("WebGLChannelAgent_QueryFallbackUrls1001", "http://a/q|http://b/q");
  PlayerPrefs::SetString("玩家名字", "张三 \"引号\" \\ \n 🎮");
  ASSERT_TRUE(PlayerPrefs::Save());

  // The child works on the same folder. The checks below look for changes only the child makes, so
  // a child that was skipped would be noticed.
  ASSERT_EQ(TestSupport::RunChildTest("PrefsChild.ReadsThenWrites", {{kChildDirVariable, dir.string()}}), 0);

  // Memory still holds the values from before the child ran. Without the reset the getters would
  // not see its file.
  PlayerPrefs::ResetForTests();
  EXPECT_EQ(PlayerPrefs::GetString("来自", "missing"), "子进程");
  EXPECT_EQ(PlayerPrefs::GetFloat("volume"), -INFINITY);
  EXPECT_FALSE(PlayerPrefs::HasKey("count"));
  EXPECT_EQ(PlayerPrefs::GetString("玩家名字"), "张三 \"引号\" \\ \n 🎮");
}

// The child half of SurvivesASecondProcess; skipped when run on its own.
TEST(PrefsChild, ReadsThenWrites) {
  const char* folder = std::getenv(kChildDirVariable);
  if (!folder) GTEST_SKIP() << "runs as the child of PrefsTest.SurvivesASecondProcess";
  Paths::SetPersistentDataPath(folder);
  PlayerPrefs::ResetForTests();
  // The default differs from the stored value, so a lost key can't pass for a good read.
  EXPECT_EQ(PlayerPrefs::GetInt("count", 5), INT_MIN);
  EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.1f);
  EXPECT_EQ(PlayerPrefs::GetString("WebGLChannelAgent_QueryFallbackUrls1001"), "http://a/q|http://b/q");
  EXPECT_EQ(PlayerPrefs::GetString("玩家名字"), "张三 \"引号\" \\ \n 🎮");
  PlayerPrefs::SetString("来自", "子进程");
  // JSON has no number for infinity, so this value tests the special case in the file format.
  PlayerPrefs::SetFloat("volume", -INFINITY);
  PlayerPrefs::DeleteKey("count");
  EXPECT_TRUE(PlayerPrefs::Save());
}

TEST_F(PrefsTest, NothingIsWrittenBeforeSave) {
  PlayerPrefs::SetInt("a", 1);
  EXPECT_FALSE(fs::exists(file));
  // Simulates an exit without Save: the value existed only in memory and is gone.
  PlayerPrefs::ResetForTests();
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  PlayerPrefs::SetInt("a", 2);
  ASSERT_TRUE(PlayerPrefs::Save());
  // Reading the first entry needs a folder that isn't empty, which the successful Save ensures.
  EXPECT_EQ(fs::directory_iterator(dir)->path().filename(), "playerprefs.json");
}

TEST_F(PrefsTest, GettersOfAnotherTypeReturnTheDefault) {
  PlayerPrefs::SetInt("k", 5);
  EXPECT_EQ(PlayerPrefs::GetInt("k", 3), 5);
  // There is no conversion between types: the stored int 5 read as a float gives the default 1.5,
  // not 5.0.
  EXPECT_EQ(PlayerPrefs::GetFloat("k", 1.5f), 1.5f);
  EXPECT_EQ(PlayerPrefs::GetString("k", "d"), "d");
  PlayerPrefs::SetString("k", "text");  // a set replaces the type too
  EXPECT_EQ(PlayerPrefs::GetInt("k", 3), 3);
  EXPECT_EQ(PlayerPrefs::GetString("k"), "text");
  EXPECT_EQ(PlayerPrefs::GetInt("missing"), 0);
  EXPECT_EQ(PlayerPrefs::GetString("missing"), "");
  // Types survive the file: an int stays an int, a whole float stays a float.
  PlayerPrefs::SetFloat("f", 2.0f);
  // NaN never equals itself, so the check after the reload uses isnan.
  PlayerPrefs::SetFloat("nan", NAN);
  PlayerPrefs::SetInt("max", INT_MAX);
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::ResetForTests();
  EXPECT_EQ(PlayerPrefs::GetInt("f", 9), 9);
  EXPECT_EQ(PlayerPrefs::GetFloat("f"), 2.0f);
  EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan")));
  EXPECT_EQ(PlayerPrefs::GetInt("max"), INT_MAX);
  // After the reload "k" still holds text, so a float read falls back to the default 7.
  EXPECT_EQ(PlayerPrefs::GetFloat("k", 7), 7);
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAllTakeEffectOnSave) {
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetString("b", "x");
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::DeleteKey("a");
  // Deleting an unknown key is harmless.
  PlayerPrefs::DeleteKey("never there");
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
  PlayerPrefs::ResetForTests();  // unsaved: the file still has both
  EXPECT_TRUE(PlayerPrefs::HasKey("a"));
  PlayerPrefs::DeleteAll();
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::ResetForTests();
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

TEST_F(PrefsTest, UnreadableFileWarnsOnceReadsEmptyAndIsRepairedBySave) {
  std::string good;
  {
    PlayerPrefs::SetString("name", "名字");
    PlayerPrefs::SetInt("n", 12345);
    ASSERT_TRUE(PlayerPrefs::Save());
    // The real saved text is kept, so the shortened variants below break the format Save actually
    // writes.
    good = *ReadAllText(file);
  }
  // Every entry must be refused as a whole: in the "ok"/"bad" case one wrong value also drops the
  // right one. The numbers sit just past a range: 4294967296 would wrap to 0 in 32 bits,
  // -2147483649 is one below INT_MIN, and 1e300 exceeds the largest float. The 100000 nested
  // brackets would exhaust the stack of a parser that recurses without a limit. The "s" suffix
  // keeps NUL bytes that a plain literal would end at.
  const std::string table[] = {
      "",
      "{",
      good.substr(0, good.size() / 2),
      good.substr(0, good.size() - 3),
      "not json",
      "[1, 2]",
      "null",
      "{\"a\": 5}",
      "{\"a\": {\"int\": \"5\"}}",
      "{\"a\": {\"int\": 1.5}}",
      "{\"a\": {\"int\": 4294967296}}",
      "{\"a\": {\"int\": -2147483649}}",
      "{\"a\": {\"float\": 1e300}}",
      "{\"a\": {\"float\": \"fast\"}}",
      "{\"a\": {\"bool\": true}}",
      "{\"a\": {\"int\": 1, \"float\": 2}}",
      "{\"a\": {}}",
      "{\"a\": {\"string\": \"\xff\xfe\"}}",
      "\xff\xfe{}",
      "{\"ok\": {\"int\": 1}, \"bad\": {\"int\": null}}",
      std::string(100000, '[') + std::string(100000, ']'),
      "{\"a\": {\"string\": \"x\0y\"}}"s,  // raw control byte inside a string
      "{\"ok\": {\"int\": 1}}\0garbage"s,     // a good start, then a NUL and anything
      good + "\0"s,
  };
  for (const std::string& content : table) {
    // Only the first 60 bytes go into the trace, as one entry is 200000 bytes long.
    SCOPED_TRACE(content.substr(0, 60));
    ASSERT_TRUE(AtomicWriteFile(file, std::string_view(content)));
    PlayerPrefs::ResetForTests();
    LogCapture capture;
    // The first access loads the file and warns; the two after it must add no line. No entry
    // stores 42, so a value that slipped through would show.
    EXPECT_EQ(PlayerPrefs::GetInt("a", 42), 42);
    EXPECT_FALSE(PlayerPrefs::HasKey("ok"));
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));
    EXPECT_EQ(
        capture.Lines(),
        (std::vector<LogLine>{{LogType::Warning, "PlayerPrefs: \"" + file.string() +
                                                     "\" is unreadable; starting with empty preferences"}}));
    PlayerPrefs::SetInt("b", 7);
    // Save replaces the unreadable file. The reload then adds no second warning, so the count
    // below is still 1.
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::ResetForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 7);
    EXPECT_EQ(capture.Lines().size(), 1u);
  }
  // A byte order mark in front of a good file is fine.
  ASSERT_TRUE(AtomicWriteFile(file, std::string_view("\xEF\xBB\xBF" + good)));
  PlayerPrefs::ResetForTests();
  EXPECT_EQ(PlayerPrefs::GetString("name"), "名字");
}

// A FIFO would block the first access for ever, a folder can never be read:
// neither is opened for reading, and Save puts a good file in the FIFO's place.
TEST_F(PrefsTest, AnythingButARegularFileIsRefusedWithoutBlocking) {
  const std::string refused =
      "PlayerPrefs: \"" + file.string() + "\" is not a regular file; starting with empty preferences";
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  LogCapture capture;
  EXPECT_EQ(PlayerPrefs::GetString("a", "d"), "d");
  EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{{LogType::Error, refused}}));
  PlayerPrefs::SetInt("b", 7);
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::ResetForTests();
  EXPECT_EQ(PlayerPrefs::GetInt("b"), 7);
  EXPECT_TRUE(fs::is_regular_file(file));

  // The FIFO is a regular file by now and has to go before a folder can take its name.
  fs::remove(file);
  fs::create_directory(file);
  PlayerPrefs::ResetForTests();
  // Drops the FIFO's message, so the line expected next can only come from the folder.
  capture.Clear();
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
  EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{{LogType::Error, refused}}));
}

TEST_F(PrefsTest, InvalidUtf8IsRefusedAndNoFolderMeansNoSave) {
  LogCapture capture;
  PlayerPrefs::SetString("bad\xC0\xAF", "v");          // overlong '/'
  // Here the value is malformed, in the calls around it the key: both are checked, and each
  // refusal logs one error.
  PlayerPrefs::SetString("k", "\xED\xA0\x80");         // a lone surrogate
  PlayerPrefs::SetInt(std::string("\xE4\xB8", 2), 1);  // cut off
  EXPECT_FALSE(PlayerPrefs::HasKey("k"));
  EXPECT_EQ(capture.CountContaining(LogType::Error, "is not valid UTF-8"), 3);
  EXPECT_TRUE(PlayerPrefs::Save());  // and nothing unwritable was stored

  // An empty path means there is no folder. Values still work in memory, and only Save reports
  // failure.
  Paths::SetPersistentDataPath({});
  PlayerPrefs::ResetForTests();
  PlayerPrefs::SetInt("a", 1);
  EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
  EXPECT_FALSE(PlayerPrefs::Save());
  EXPECT_TRUE(capture.Has(LogType::Warning, "PlayerPrefs: no persistent data folder; preferences not saved"));
}

}  // namespace
