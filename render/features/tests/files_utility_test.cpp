// The pipeline's file deletion: whole trees, read-only files, and links
// that point outside the tree.
#include "render/features/files_utility.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "runtime/log.h"

namespace {

namespace fs = std::filesystem;
using Qel::Rendering::SRP::FilesUtility;

// Each test works in a temporary folder of its own, named after the process and the test, so runs
// side by side do not touch each other's files.
class FilesUtilityTest : public ::testing::Test {
 protected:
  // Evaluated while the fixture is constructed; GoogleTest has already set the current test by
  // then, so its name can be read here.
  fs::path root = fs::temp_directory_path() / ("files_utility_test-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    // A run that ended early may have left a folder with the same name, so the test starts from an
    // empty one.
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override {
    std::error_code ec;
    // Entries can only be removed from a folder its owner may write to, so access to the root is
    // restored first. The error_code overloads keep a failed cleanup from throwing.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
  }
  static void Write(const fs::path& file) {
    fs::create_directories(file.parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // call returns.
    std::ofstream(file) << "data";
  }
};

TEST_F(FilesUtilityTest, DeletesATreeButNothingALinkPointsTo) {
  // Lies beside the tree rather than in it, so only a deletion that follows a link could reach it,
  // and TearDown still removes it.
  const fs::path outside = root / "outside";
  Write(outside / "keep.txt");
  Write(outside / "deep" / "keep2.txt");
  const fs::path tree = root / "cache";
  Write(tree / "a.txt");
  Write(tree / "sub" / "b.txt");
  Write(tree / "sub" / "deeper" / "c.txt");
  const fs::path readOnly = tree / "sub" / "locked.txt";
  Write(readOnly);
  fs::permissions(readOnly, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // One link leads to a folder and one to a file, at different depths. Both must be removed as
  // entries without touching their targets.
  fs::create_directory_symlink(outside, tree / "sub" / "link");
  fs::create_symlink(outside / "keep.txt", tree / "file_link");

  Runtime::LogCapture log;
  FilesUtility::DeleteDirectory(tree.string());
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  EXPECT_TRUE(fs::exists(outside / "deep" / "keep2.txt"));
  // The outside files keep their own permissions.
  EXPECT_NE(fs::status(outside / "keep.txt").permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_TRUE(log.Texts(Runtime::LogType::Error).empty());
}

TEST_F(FilesUtilityTest, ALinkGivenAsTheFolderGoesAsALink) {
  const fs::path outside = root / "outside";
  Write(outside / "keep.txt");
  fs::create_directory_symlink(outside, root / "link");
  FilesUtility::DeleteDirectory((root / "link").string());
  // symlink_status looks at the link itself. Plain exists() follows it, and would also report a
  // link as gone if its target had been deleted.
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / "link")));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST_F(FilesUtilityTest, MissingPathsDoNothing) {
  Runtime::LogCapture log;
  FilesUtility::DeleteFile((root / "missing.txt").string());
  FilesUtility::DeleteDirectory((root / "missing").string());
  // A file named as a folder is not a folder.
  Write(root / "plain.txt");
  FilesUtility::DeleteDirectory((root / "plain.txt").string());
  EXPECT_TRUE(fs::exists(root / "plain.txt"));
  FilesUtility::DeleteFile((root / "plain.txt").string());
  EXPECT_FALSE(fs::exists(root / "plain.txt"));
  // Lines() is checked rather than the errors alone, so a missing path may not cause a message of
  // any kind.
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(FilesUtilityTest, AFailureIsLoggedWithTheSystemsMessage) {
  // A file no one may unlink, root included.
  const std::string refused = "/proc/self/status";
  Runtime::LogCapture log;
  // The proc file system refuses to unlink this entry even for root, so the failure does not
  // depend on who runs the test.
  FilesUtility::DeleteFile(refused);
  EXPECT_TRUE(fs::exists(refused));
  const auto errors = log.Texts(Runtime::LogType::Error);
  ASSERT_EQ(errors.size(), 1u);
  // The expected text is built from EPERM because the wording belongs to the C library. With glibc
  // it reads "Operation not permitted: /proc/self/status".
  EXPECT_EQ(errors[0], std::error_code(EPERM, std::generic_category()).message() + ": " + refused);
}

}  // namespace
