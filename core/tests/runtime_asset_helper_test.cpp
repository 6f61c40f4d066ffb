#include "core/file_util/runtime_asset_helper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/tests/frame_fixture.h"
#include "runtime/http/http_client.h"
#include "runtime/http/web_request.h"

namespace {

namespace fs = std::filesystem;
using Runtime::WebRequest;

class RuntimeAssetHelperTest : public CoreTest::FrameTest {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart; remove_all then clears what
    // an earlier process with the same id may have left.
    dir_ = fs::temp_directory_path() / ("asset_helper_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    FrameTest::TearDown();
  }

  // A finished request whose body is `bytes` (read through a file:// URL).
  std::unique_ptr<WebRequest> Finished(const std::string& bytes) {
    // The running number gives each request of a test its own source file, so a second body does
    // not overwrite the first.
    const fs::path source = dir_ / ("source" + std::to_string(++sources_));
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the request opens the file.
    std::ofstream(source, std::ios::binary) << bytes;
    auto request = WebRequest::Get("file://" + source.string());
    request->Send(client_);
    // Bounds the wait: a request that gets stuck fails the expectations below after ten seconds
    // instead of hanging the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!request->IsDone() && std::chrono::steady_clock::now() < deadline) {
      client_.Poll();
      client_.Wait(10);
    }
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Text(), bytes);
    return request;
  }
  std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Lists folders as well as files below "out". The order of siblings is unspecified, but a folder
  // comes before its contents, which the expected {"sub", "data.bin"} relies on.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir_ / "out"))
      names.push_back(e.path().filename().string());
    return names;
  }

  fs::path dir_;
  Runtime::HttpClient client_;
  int sources_ = 0;
};

// Three bytes at one per step: the call leaves "a", the first frame "ab", the second frame still
// reports nothing, and the third frame has the target complete and reports true.
TEST_F(RuntimeAssetHelperTest, OneByteAFrameReportsInTheFourthStep) {
  auto request = Finished("abc");
  const fs::path target = dir_ / "out/sub/data.bin";
  std::vector<bool> calls;
  auto handle = RuntimeAssetHelper::TryWriteWebRequestDataByStream(
      target.string(), request.get(), [&](bool ok) { calls.push_back(ok); }, 1);
  ASSERT_TRUE(handle.co.valid());
  request.reset();  // the body was copied when the write started
  // Step 1 wrote the first byte into the temporary beside the target.
  EXPECT_EQ(Read(target.string() + ".part"), "a");
  EXPECT_FALSE(fs::exists(target));
  engine->RunFrame();  // step 2
  EXPECT_EQ(Read(target.string() + ".part"), "ab");
  engine->RunFrame();  // step 3
  EXPECT_TRUE(calls.empty());
  engine->RunFrame();  // step 4
  EXPECT_EQ(calls, std::vector<bool>{true});
  EXPECT_EQ(Read(target), "abc");
  // No ".part" entry remains, so the temporary is gone once the target exists.
  EXPECT_EQ(Names(), (std::vector<std::string>{"sub", "data.bin"}));
  engine->RunFrame();
  EXPECT_EQ(calls.size(), 1u);
}

// Ten bytes at four per step: the call and one frame cover eight, so Stop arrives with two still
// unwritten. The old target must survive, the temporary must go and the callback must stay silent.
TEST_F(RuntimeAssetHelperTest, StoppedWriteLeavesNoPartialFile) {
  const fs::path target = dir_ / "out/data.bin";
  fs::create_directories(target.parent_path());
  std::ofstream(target) << "old";
  auto request = Finished("0123456789");
  int calls = 0;
  auto handle = RuntimeAssetHelper::TryWriteWebRequestDataByStream(
      target.string(), request.get(), [&](bool) { ++calls; }, 4);
  engine->RunFrame();
  handle.Stop();
  engine->RunFrames(3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"data.bin"});
  RuntimeAssetHelper::WriteHandle{}.Stop();  // no routine: nothing happens
}

TEST_F(RuntimeAssetHelperTest, RefusedWritesReportFalseAtOnce) {
  auto empty = Finished("");
  auto body = Finished("xyz");
  // A regular file in the parent's place makes the path unwritable for root too, which permission
  // bits would not.
  std::ofstream(dir_ / "blocker") << "a file where a folder should be";
  struct Case {
    const char* what;
    const WebRequest* request;
    std::string path;
    int count;
  } cases[] = {
      {"null request", nullptr, (dir_ / "a").string(), 1},
      {"empty body", empty.get(), (dir_ / "b").string(), 1},
      {"count 0", body.get(), (dir_ / "c").string(), 0},
      {"negative count", body.get(), (dir_ / "d").string(), -5},
      {"unwritable target", body.get(), (dir_ / "blocker/e").string(), 1},
  };
  Runtime::LogCapture log;
  // No frame runs in this loop, so the single false must have been reported during the call
  // itself.
  for (const Case& c : cases) {
    std::vector<bool> calls;
    RuntimeAssetHelper::TryWriteWebRequestDataByStream(
        c.path, c.request, [&](bool ok) { calls.push_back(ok); }, c.count);
    EXPECT_EQ(calls, std::vector<bool>{false}) << c.what;
    EXPECT_FALSE(fs::exists(c.path)) << c.what;
  }
  // The two hits come from the counts 0 and -5.
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "must be positive"), 2);

  // The one-shot form gives its result as a return value. It refuses the same kinds of input and
  // creates the missing folder "g" on success.
  EXPECT_FALSE(RuntimeAssetHelper::TryWriteWebRequestData((dir_ / "f").string(), nullptr));
  EXPECT_FALSE(RuntimeAssetHelper::TryWriteWebRequestData((dir_ / "f").string(), empty.get()));
  EXPECT_FALSE(RuntimeAssetHelper::TryWriteWebRequestData((dir_ / "blocker/f").string(), body.get()));
  EXPECT_TRUE(RuntimeAssetHelper::TryWriteWebRequestData((dir_ / "g/h.bin").string(), body.get()));
  EXPECT_EQ(Read(dir_ / "g/h.bin"), "xyz");
  // Backslashes separate folders for the directory part.
  EXPECT_TRUE(RuntimeAssetHelper::InsureDirectory((dir_ / "x\\y\\z.bin").string()));
  EXPECT_TRUE(fs::is_directory(dir_ / "x/y"));
  EXPECT_TRUE(RuntimeAssetHelper::WriteWebRequestData((dir_ / "i/j.bin").string(), *body));
  EXPECT_EQ(Read(dir_ / "i/j.bin"), "xyz");
}

TEST_F(RuntimeAssetHelperTest, DeletesLogTheirFailures) {
  fs::create_directories(dir_ / "d/sub");
  std::ofstream(dir_ / "d/a") << "a";
  std::ofstream(dir_ / "d/sub/b") << "b";
  Runtime::LogCapture log;
  RuntimeAssetHelper::DeleteDirectory((dir_ / "d").string());
  EXPECT_FALSE(fs::exists(dir_ / "d"));
  // Deleting something that does not exist is not treated as a failure: neither this call nor the
  // next one logs.
  RuntimeAssetHelper::DeleteDirectory((dir_ / "d").string());
  RuntimeAssetHelper::DeleteFile((dir_ / "missing").string());
  EXPECT_TRUE(log.Lines().empty());
  // Root ignores permission bits and would delete the folder without an error, so this part runs
  // for ordinary users.
  if (::geteuid() != 0) {
    fs::create_directories(dir_ / "locked");
    std::ofstream(dir_ / "locked/x") << "x";
    // Without write permission the folder can be listed but its entry cannot be removed, and a
    // folder that still has an entry cannot be removed either: two errors.
    fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    RuntimeAssetHelper::DeleteDirectory((dir_ / "locked").string());
    EXPECT_EQ(log.Texts(Runtime::LogType::Error).size(), 2u);  // the file, then the folder
    // Gives the write permission back; otherwise remove_all in TearDown would throw on the locked
    // folder.
    fs::permissions(dir_ / "locked", fs::perms::owner_all);
  }
}

// In D formats the width counts digits without the sign, so -42 with D4 gives -0042. X shows the
// 32-bit two's complement pattern, N alone adds two decimals, "#" turns zero into empty text, and
// an unknown format falls back to plain digits. The last value is written as a subtraction because
// 2147483648 does not fit an int.
TEST(RuntimeAssetHelperFormatTest, IntToString) {
  struct Case {
    int value;
    const char* format;
    const char* text;
  } cases[] = {
      {42, "", "42"},
      {42, "D5", "00042"},
      {-42, "D4", "-0042"},
      {255, "X", "FF"},
      {255, "x4", "00ff"},
      {-1, "X", "FFFFFFFF"},
      {1234567, "N0", "1,234,567"},
      {-1234, "N", "-1,234.00"},
      {7, "F1", "7.0"},
      {7, "G", "7"},
      {5, "000", "005"},
      {0, "#", ""},
      {12, "#0", "12"},
      {9, "weird", "9"},
      {-2147483647 - 1, "D", "-2147483648"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RuntimeAssetHelper::IntToString(c.value, c.format), c.text) << c.format;
}

}  // namespace
