/*
 * Runs path confinement, atomic file replacement and whole-file reading against a real temporary
 * folder. The fixture gives each test an empty folder, and the tests compare its exact listing to
 * show that a write leaves nothing extra behind. Messages are checked through a LogCapture that is
 * alive while the call under test runs. The last test touches no disk: it sets process-wide
 * folders, so it has to put them back.
 */
#include "runtime/paths.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "runtime/log.h"

namespace {

using namespace Runtime;
namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class PathsTest : public ::testing::Test {
 protected:
  // The process id keeps simultaneous runs apart and the test name keeps the tests of one run
  // apart. gtest sets the current test before it builds the fixture, so a member initialiser may
  // ask for it.
  fs::path dir =
      fs::temp_directory_path() / ("paths_test-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    // Clears what a killed run with the same process id may have left, since the listings below
    // must be exact.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The error_code overload does not throw, so a folder that can't be removed does not fail the
    // test.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Directory iteration has no defined order, so the names are sorted before they are compared.
  std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A file that can't be read gives a text no test writes, so the comparison fails with a readable
  // message instead of using an empty optional.
  static std::string Slurp(const fs::path& path) { return ReadAllText(path).value_or("<missing>"); }
};

TEST_F(PathsTest, ConfineAcceptsRelativeNamesUnderRoot) {
  struct Case {
    const char* name;
    const char* relative;
  };
  // Only a segment that is exactly ".." counts as a parent, so "..." and "..a" are ordinary names.
  // "ab:c" passes because two letters stand before the colon, while "c:x" in the next test is a
  // drive prefix. Dot segments, double slashes and trailing slashes vanish: "a//b/" becomes "a/b".
  const Case table[] = {{"a", "a"},
                        {"a/b.txt", "a/b.txt"},
                        {"a/./b", "a/b"},
                        {"a//b/", "a/b"},
                        {"./x", "x"},
                        {"...", "..."},
                        {"..a/b..", "..a/b.."},
                        {"lua/Main.lua.bytes", "lua/Main.lua.bytes"},
                        {"资源/界面.ab", "资源/界面.ab"},
                        {"ab:c", "ab:c"}};
  LogCapture capture;
  const fs::path root = dir / "root";
  for (const Case& c : table) {
    auto result = ConfinePath(root, c.name);
    ASSERT_TRUE(result.has_value()) << c.name;
    EXPECT_EQ(*result, root / c.relative) << c.name;
    // A second check that does not lean on the table: seen from the root, the result must not
    // start by climbing out. The empty test comes first because an empty path has no first element
    // to read.
    const fs::path rel = result->lexically_normal().lexically_relative(root.lexically_normal());
    EXPECT_FALSE(rel.empty() || *rel.begin() == "..") << c.name;
  }
  EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(PathsTest, ConfineRefusesEscapesWithOneErrorLine) {
  struct Case {
    std::string name;
    const char* logged;
  };
  // A parent segment is refused even where the result would stay under the root, as "a/../b"
  // would. Control bytes appear in the message as hex, so a newline in a name can't split the log
  // line. The explicit length 3 keeps the NUL inside the string, and the literal after \x01 is
  // split because "b" would otherwise be read as a hex digit.
  const Case table[] = {
      {"a/../../b", "Refused path \"a/../../b\": parent segment"},
      {"..", "Refused path \"..\": parent segment"},
      {"a/..", "Refused path \"a/..\": parent segment"},
      {"/etc/x", "Refused path \"/etc/x\": absolute name"},
      {"a\\b", "Refused path \"a\\b\": backslash"},
      {"..\\..\\x", "Refused path \"..\\..\\x\": backslash"},
      {"C:/Windows", "Refused path \"C:/Windows\": drive prefix"},
      {"c:x", "Refused path \"c:x\": drive prefix"},
      {"a\x01"
       "b",
       "Refused path \"a\\x01b\": control character"},
      {std::string("a\0b", 3), "Refused path \"a\\x00b\": control character"},
      {"a\x7f", "Refused path \"a\\x7f\": control character"},
      {"line\n", "Refused path \"line\\x0a\": control character"},
      {"", "Refused path \"\": empty name"},
      {".", "Refused path \".\": names no file"},
      {"./", "Refused path \"./\": names no file"},
      {"a/../b", "Refused path \"a/../b\": parent segment"},
  };
  for (const Case& c : table) {
    // A new capture per name, so the comparison demands exactly one line for each refusal.
    LogCapture capture;
    EXPECT_FALSE(ConfinePath(dir, c.name).has_value()) << c.name;
    EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{{LogType::Error, c.logged}}));
  }
}

TEST_F(PathsTest, AtomicWriteCreatesFoldersReplacesAndLeavesNoTemporary) {
  // Neither "a" nor "b" exists yet, so the write has to create both.
  const fs::path target = dir / "a" / "b" / "file.bin";
  const std::vector<std::uint8_t> bytes = {0, 1, 2, 255};
  ASSERT_TRUE(AtomicWriteFile(target, std::span<const std::uint8_t>(bytes)));
  EXPECT_EQ(ReadAllBytes(target), bytes);
  ASSERT_TRUE(AtomicWriteFile(target, std::string_view("replaced")));
  EXPECT_EQ(Slurp(target), "replaced");
  ASSERT_TRUE(AtomicWriteFile(target, std::string_view()));
  // Empty data still makes a file: the result is an empty vector, not the nullopt of a missing
  // file.
  EXPECT_EQ(ReadAllBytes(target), std::vector<std::uint8_t>());
  EXPECT_EQ(Listing(target.parent_path()), std::vector<std::string>{"file.bin"});
}

TEST_F(PathsTest, AtomicWriteUnderARegularFileFails) {
  const fs::path blocker = dir / "blocker";
  ASSERT_TRUE(AtomicWriteFile(blocker, std::string_view("keep")));
  LogCapture capture;
  // The parent of x.txt is a regular file, so no folder can be made there. The file in the way
  // must keep its contents.
  EXPECT_FALSE(AtomicWriteFile(blocker / "x.txt", std::string_view("data")));
  EXPECT_EQ(
      capture.CountContaining(LogType::Error, "Could not write \"" + (blocker / "x.txt").string() + "\""), 1);
  EXPECT_EQ(Slurp(blocker), "keep");
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"blocker"});
}

TEST_F(PathsTest, AtomicWriteOverADirectoryFailsAndCleansUp) {
  fs::create_directories(dir / "target" / "inside");
  LogCapture capture;
  // A regular file can't take the place of a folder, so the replacement fails and the folder's
  // contents stay.
  EXPECT_FALSE(AtomicWriteFile(dir / "target", std::string_view("data")));
  EXPECT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"target"});
  EXPECT_TRUE(fs::is_directory(dir / "target" / "inside"));
}

// A file-size limit makes the write itself fail half way, even as root.
TEST_F(PathsTest, AtomicWriteFailingMidWayKeepsTheOldFile) {
  const fs::path target = dir / "prefs.json";
  ASSERT_TRUE(AtomicWriteFile(target, std::string_view("old contents")));
  // 262144 bytes against a limit of 4096, so the write can begin but not finish.
  const std::string big(256 * 1024, 'x');

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit drops. The hard limit stays, so the process may raise the soft one again
  // without privileges.
  small.rlim_cur = 4096;
  // By default SIGXFSZ ends the process. Ignored, the oversized write returns an error that the
  // code under test can handle.
  auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool written;
  {
    LogCapture capture;
    // The result is kept and checked later, because the limit holds for every file the process
    // writes, including redirected test output. It is lifted before the first expectation.
    written = AtomicWriteFile(target, std::string_view(big));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(capture.CountContaining(LogType::Error, "Could not write"), 1);
  }
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(Slurp(target), "old contents");
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"prefs.json"});
}

TEST_F(PathsTest, ReadsWholeFilesAndStripsByteOrderMark) {
  const fs::path path = dir / "t.txt";
  ASSERT_TRUE(AtomicWriteFile(path, std::string_view("\xEF\xBB\xBF"
                                                     "中文 text")));
  EXPECT_EQ(ReadAllText(path), "中文 text");
  // The mark takes 3 bytes, the two Chinese characters 3 each, and " text" 5, which makes 3 + 11.
  EXPECT_EQ(ReadAllBytes(path)->size(), 3u + 11u);                   // bytes keep the mark
  ASSERT_TRUE(AtomicWriteFile(path, std::string_view("\xEF\xBB")));  // a partial mark stays
  EXPECT_EQ(ReadAllText(path), "\xEF\xBB");
  const std::string big(200 * 1024 + 7, 'z');  // more than one read buffer
  ASSERT_TRUE(AtomicWriteFile(path, std::string_view(big)));
  EXPECT_EQ(ReadAllText(path), big);
  EXPECT_EQ(ReadAllBytes(dir / "missing"), std::nullopt);
  EXPECT_EQ(ReadAllText(dir), std::nullopt);  // a folder is not a file
}

TEST(Paths, FoldersAreProcessWide) {
  // Other tests in this process use the same setting, so the old value is restored at the end.
  const fs::path before = Paths::PersistentDataPath();
  Paths::SetPersistentDataPath("/data/persistent");
  Paths::SetPackagedFilesPath("/data/package");
  Paths::SetTemporaryCachePath("/data/cache");
  EXPECT_EQ(Paths::PersistentDataPath(), "/data/persistent");
  EXPECT_EQ(Paths::PackagedFilesPath(), "/data/package");
  EXPECT_EQ(Paths::TemporaryCachePath(), "/data/cache");
  Paths::SetPersistentDataPath(before);
  Paths::SetPackagedFilesPath({});
  Paths::SetTemporaryCachePath({});
}

}  // namespace
