/*
 * Checks the file helpers: cutting and relating paths, reading and writing text, copying, deleting
 * and listing. The path functions work on strings alone and are tested without a disk, while the
 * other tests use a directory of their own that the fixture creates and removes. Failures are
 * expected as false, empty or zero results, and LogCapture collects the messages where logging is
 * part of the behaviour.
 */
#include "core/file_util/files_utility.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/log.h"

namespace {

namespace fs = std::filesystem;
using SrpEngine::FilesUtility;
using SrpEngine::SearchOption;

class FilesUtilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name together keep tests apart, also when they run in parallel. Anything
    // left under that name is removed first, so each test starts with an empty directory.
    root_ = fs::temp_directory_path() / ("files_utility_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ec;
    // The owner's rights are given back before the removal, and the error_code forms keep a failed
    // clean-up from throwing.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }
  std::string Path(const std::string& rel) const { return (root_ / rel).string(); }
  // Creates the parent directories as needed; binary mode keeps line ends and marks byte for byte
  // as given.
  void Write(const std::string& rel, const std::string& bytes) const {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(root_ / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path root_;
};

TEST(FilesUtilityPathsTest, DirectoryCuts) {
  // Counting from the left keeps the first depth directories; counting from the right cuts off the
  // last depth parts, and the name is the last part of what remains. For a/b/c/d.txt and depth 2
  // both give a/b. A depth that is too large stops at the last possible cut, so 7 gives the same
  // as 3. Depth 0, or a path without a slash, returns the path whole.
  struct Case {
    const char* path;
    int depth;
    const char* l2r;
    const char* r2l;
    const char* r2lName;
  } cases[] = {
      {"a/b/c/d.txt", 1, "a", "a/b/c", "c"},
      {"a/b/c/d.txt", 2, "a/b", "a/b", "b"},
      {"a/b/c/d.txt", 3, "a/b/c", "a", "a"},
      {"a/b/c/d.txt", 7, "a/b/c", "a", "a"},
      {"a/b/c/d.txt", 0, "a/b/c/d.txt", "a/b/c/d.txt", "d.txt"},
      {"plain.txt", 2, "plain.txt", "plain.txt", "plain.txt"},
      {"/root.txt", 1, "", "", ""},
      {"a/b/", 1, "a", "a/b", "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " depth " + std::to_string(c.depth));
    EXPECT_EQ(FilesUtility::GetL2RDirPath(c.path, c.depth), c.l2r);
    EXPECT_EQ(FilesUtility::GetR2LDirPath(c.path, c.depth), c.r2l);
    EXPECT_EQ(FilesUtility::GetR2LDirName(c.path, c.depth), c.r2lName);
  }
  EXPECT_EQ(FilesUtility::GetR2LDirName("/abc/d.txt", 1), "/abc");  // no '/' after the first character
  EXPECT_EQ(FilesUtility::GetDirectoryName("a/b/c.txt"), "a/b");
  // A doubled slash is dropped as a whole, but the root directory keeps its single one.
  EXPECT_EQ(FilesUtility::GetDirectoryName("a//c.txt"), "a");
  EXPECT_EQ(FilesUtility::GetDirectoryName("/c.txt"), "/");
  EXPECT_EQ(FilesUtility::GetDirectoryName("c.txt"), "");
  EXPECT_EQ(FilesUtility::GetFileName("a/b/c.txt"), "c.txt");
  EXPECT_EQ(FilesUtility::GetFileName("a/b/"), "");
}

TEST(FilesUtilityPathsTest, RelativeForms) {
  EXPECT_EQ(FilesUtility::RelativePath("/data/cache/", "/data/cache/ab/c.bundle"), "ab/c.bundle");
  // The cut depends on the root's length: /data/cache has 11 characters and its slash makes 12, so
  // the text from index 12 on is returned.
  EXPECT_EQ(FilesUtility::RelativePath("/data/cache", "/data/cache/x"), "x");
  // Not checked to lie inside: the position is all that counts.
  EXPECT_EQ(FilesUtility::RelativePath("/data/cache", "/other/place/longer/than"), "/longer/than");
  // A path shorter than the cut gives an empty text.
  EXPECT_EQ(FilesUtility::RelativePath("/data/cache", "/d"), "");
  // The start is the directory of the first file, /a/b, so one step up reaches /a. The result is
  // written like a URI reference, with a space as %20 and # as %23.
  EXPECT_EQ(FilesUtility::FileRelativePath("/a/b/c.txt", "/a/d/e.txt"), "../d/e.txt");
  EXPECT_EQ(FilesUtility::FileRelativePath("/a/b/c.txt", "/a/b/f.txt"), "f.txt");
  EXPECT_EQ(FilesUtility::FileRelativePath("/a/b.txt", "/a/b/c d#.txt"), "b/c%20d%23.txt");
  EXPECT_EQ(FilesUtility::FileRelativePath("/a/x/y/z.txt", "/a/w.txt"), "../../w.txt");
  EXPECT_EQ(FilesUtility::FileRelativePath("/a/b.txt", "/a/b.txt"), "");
}

TEST_F(FilesUtilityTest, SizesInUnits) {
  Write("f.bin", std::string(1536, 'x'));
  EXPECT_EQ(FilesUtility::GetFileSize(Path("f.bin"), ""), 1536.0f);
  // The kb result drops its fraction, 1536 / 1024 giving 1, while mb keeps it: 1536 / 1048576 is
  // 0.00146484375. Units are case-sensitive, and KB falls back to plain bytes.
  EXPECT_EQ(FilesUtility::GetFileSize(Path("f.bin"), "kb"), 1.0f);
  EXPECT_EQ(FilesUtility::GetFileSize(Path("f.bin"), "mb"), 0.00146484375f);
  EXPECT_EQ(FilesUtility::GetFileSize(Path("f.bin"), "KB"), 1536.0f);
  EXPECT_EQ(FilesUtility::GetFileSize(Path("missing"), "kb"), 0.0f);
}

TEST_F(FilesUtilityTest, TextsLinesAndMarks) {
  Write("utf8bom.txt",
        "\xEF\xBB\xBF"
        "\xE4\xB8\xAD"
        "a");
  // The length is given because the text contains a zero byte, at which a plain literal would end.
  // Both UTF-16 files hold the same two characters in opposite byte orders.
  Write("utf16le.txt", std::string("\xFF\xFE\x2D\x4E\x41\x00", 6));
  Write("utf16be.txt", std::string("\xFE\xFF\x4E\x2D\x00\x41", 6));
  // FF cannot occur in UTF-8 and is read as U+FFFD, bytes EF BF BD. The literal is split because b
  // is a hex digit and would otherwise join the escape.
  Write("bad.txt",
        "a\xFF"
        "b");
  EXPECT_EQ(FilesUtility::ReadAllText(Path("utf8bom.txt")),
            "\xE4\xB8\xAD"
            "a");
  EXPECT_EQ(FilesUtility::ReadAllText(Path("utf16le.txt")),
            "\xE4\xB8\xAD"
            "A");
  EXPECT_EQ(FilesUtility::ReadAllText(Path("utf16be.txt")),
            "\xE4\xB8\xAD"
            "A");
  EXPECT_EQ(FilesUtility::ReadAllText(Path("bad.txt")),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(FilesUtility::ReadAllText(Path("missing.txt")), "");

  // CR LF, a lone CR and a lone LF each end one line. The blank line counts, but the final line
  // end does not start a sixth.
  Write("lines.txt", "one\r\ntwo\rthree\n\nfive\n");
  EXPECT_EQ(FilesUtility::ReadLines(Path("lines.txt")),
            (std::vector<std::string>{"one", "two", "three", "", "five"}));
  EXPECT_TRUE(FilesUtility::ReadAllLines(Path("missing.txt")).empty());

  ASSERT_TRUE(FilesUtility::WriteAllText(Path("deep/er/out.txt"), "\xE4\xB8\xAD"));
  EXPECT_EQ(Read("deep/er/out.txt"), "\xE4\xB8\xAD");  // no mark written
  ASSERT_TRUE(FilesUtility::WriteAllLines(Path("deep/lines.txt"), {"a", "b"}));
  EXPECT_EQ(Read("deep/lines.txt"), "a\nb\n");
  ASSERT_TRUE(FilesUtility::WriteAllText(Path("deep/er/out.txt"), "new"));
  EXPECT_EQ(Read("deep/er/out.txt"), "new");
}

TEST_F(FilesUtilityTest, BomCheckLogsTheFirstBytes) {
  // Up to four leading bytes are logged as decimal numbers, then isBom if the mark is there. The
  // last check of this test shows that the file keeps its mark.
  Write("bom.txt", "\xEF\xBB\xBFxyz");
  Write("two.txt", "\xEF\xBB");
  Runtime::LogCapture log;
  EXPECT_TRUE(FilesUtility::TryDelBom(Path("bom.txt")));
  EXPECT_EQ(log.Texts(Runtime::LogType::Error),
            (std::vector<std::string>{"239", "187", "191", "120", "isBom"}));
  log.Clear();
  EXPECT_FALSE(FilesUtility::TryDelBom(Path("two.txt")));
  EXPECT_EQ(log.Texts(Runtime::LogType::Error), (std::vector<std::string>{"239", "187"}));
  EXPECT_FALSE(FilesUtility::TryDelBom(Path("missing.txt")));
  EXPECT_EQ(Read("bom.txt"), "\xEF\xBB\xBFxyz");
}

TEST_F(FilesUtilityTest, CopyKeepsOrReplacesAtEveryDepth) {
  Write("src/a.txt", "new a");
  Write("src/sub/b.txt", "new b");
  Write("src/sub/deeper/c.txt", "new c");
  // The target already has a.txt and the deepest c.txt but not b.txt, so the first copy must keep,
  // add and keep again on its way down.
  Write("dst/a.txt", "old a");
  Write("dst/sub/deeper/c.txt", "old c");
  ASSERT_TRUE(FilesUtility::CopyDirectory(Path("src"), Path("dst"), false));
  EXPECT_EQ(Read("dst/a.txt"), "old a");
  EXPECT_EQ(Read("dst/sub/b.txt"), "new b");
  EXPECT_EQ(Read("dst/sub/deeper/c.txt"), "old c");
  ASSERT_TRUE(FilesUtility::CopyDirectory(Path("src"), Path("dst"), true));
  EXPECT_EQ(Read("dst/a.txt"), "new a");
  EXPECT_EQ(Read("dst/sub/deeper/c.txt"), "new c");

  Runtime::LogCapture log;
  EXPECT_FALSE(FilesUtility::CopyDirectory(Path("nowhere"), Path("dst2"), true));
  EXPECT_EQ(log.Lines().size(), 1u);

  EXPECT_FALSE(FilesUtility::CopyFile(Path("src/a.txt"), Path("dst/a.txt"), false));
  // The copy above left both files equal, so different bytes are written first to make the
  // replacement visible.
  Write("dst/a.txt", "old again");
  EXPECT_TRUE(FilesUtility::CopyFile(Path("src/a.txt"), Path("dst/a.txt"), true));
  EXPECT_EQ(Read("dst/a.txt"), "new a");
  // Missing target directories are created.
  EXPECT_TRUE(FilesUtility::CopyFile(Path("src/a.txt"), Path("fresh/dir/a.txt"), false));
  EXPECT_FALSE(FilesUtility::CopyFile(Path("missing"), Path("fresh/x"), true));
}

TEST_F(FilesUtilityTest, DeleteDirectoryWithAndWithoutItsRoot) {
  Write("d/a.txt", "a");
  Write("d/sub/b.txt", "b");
  fs::permissions(root_ / "d/sub/b.txt", fs::perms::owner_read);  // read-only files go too
  ASSERT_TRUE(FilesUtility::DeleteDirectory(Path("d"), false));
  EXPECT_TRUE(fs::is_directory(root_ / "d"));
  EXPECT_TRUE(fs::is_empty(root_ / "d"));
  ASSERT_TRUE(FilesUtility::DeleteDirectory(Path("d"), true));
  EXPECT_FALSE(fs::exists(root_ / "d"));
  // Deleting what is not there counts as success, for directories as for files.
  EXPECT_TRUE(FilesUtility::DeleteDirectory(Path("d"), true));  // missing: nothing to do

  Write("f.txt", "x");
  EXPECT_TRUE(FilesUtility::DeleteFile(Path("f.txt")));
  EXPECT_FALSE(FilesUtility::IsFileExists(Path("f.txt")));
  EXPECT_TRUE(FilesUtility::DeleteFile(Path("f.txt")));
  // Root is not bound by permission bits, so the deletion would succeed there.
  if (::geteuid() != 0) {
    // A directory we may not change: the file deletion fails and stops the walk.
    Write("locked/x.txt", "x");
    // Without the write right the entries can be listed but not removed.
    fs::permissions(root_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(FilesUtility::DeleteDirectory(Path("locked"), true));
    // TearDown restores rights on the top directory alone, so this one must be unlocked here.
    fs::permissions(root_ / "locked", fs::perms::owner_all);
  }
}

TEST_F(FilesUtilityTest, GetFilesByPattern) {
  Write("g/a.txt", "");
  Write("g/b.TXT", "");
  Write("g/ab.txt.bak", "");
  Write("g/sub/c.txt", "");
  Write("g/sub/x/d.txt", "");
  const std::string g = Path("g");
  // The pattern has to match the whole name and is case-sensitive, which rules out ab.txt.bak and
  // b.TXT.
  EXPECT_EQ(FilesUtility::GetFiles(g, "*.txt", SearchOption::TopDirectoryOnly),
            (std::vector<std::string>{g + "/a.txt"}));
  EXPECT_EQ(FilesUtility::GetFiles(g, "*.txt", SearchOption::AllDirectories),
            (std::vector<std::string>{g + "/a.txt", g + "/sub/c.txt", g + "/sub/x/d.txt"}));
  // The ? stands for exactly one character, so ab.txt.bak does not match.
  EXPECT_EQ(FilesUtility::GetFiles(g, "?.*", SearchOption::TopDirectoryOnly),
            (std::vector<std::string>{g + "/a.txt", g + "/b.TXT"}));
  // A trailing slash on the directory is accepted, and sub itself is not counted among the files.
  EXPECT_EQ(FilesUtility::GetAllFiles(g + "/", SearchOption::TopDirectoryOnly).size(), 3u);
  EXPECT_EQ(FilesUtility::GetAllFiles(g, SearchOption::AllDirectories).size(), 5u);
  EXPECT_TRUE(FilesUtility::GetFiles(Path("none"), "*", SearchOption::AllDirectories).empty());
}

}  // namespace
