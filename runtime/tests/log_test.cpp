/*
 * Follows log lines from the Debug calls through formatting, the length limit and the level filter
 * to the sinks that receive them. LogCapture collects what gets through, and one test also reads a
 * line back from a file. The filter and the sink list are shared static state, so a test that
 * changes them must undo it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/log.h"

namespace {

using namespace Runtime;

TEST(Log, CaptureMatchesBytesIncludingChinese) {
  LogCapture capture;
  Debug::LogFormat(LogType::Error, "【游戏启动失败】 {0}", "网络错误");
  // A placeholder may be used more than once, and a bool prints as True with a capital.
  Debug::LogFormat(LogType::Log, "[SrpResourceEngine] {0} {1} {0}", true, 3);
  Debug::LogWarning("plain");
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (LogLine{LogType::Error, "【游戏启动失败】 网络错误"}));
  EXPECT_EQ(lines[1].text, "[SrpResourceEngine] True 3 True");
  EXPECT_EQ(lines[2], (LogLine{LogType::Warning, "plain"}));
}

// A line over the limit keeps its head, cut at a character's start, and says
// how much went; one at the limit is kept whole.
TEST(Log, LongLinesAreCutAtACharacterWithTheCountOfCutBytes) {
  constexpr std::size_t kMax = Debug::kMaxLineBytes;
  const std::string atLimit(kMax, 'a');
  // "中" is three bytes: the limit falls inside the last one.
  const std::string straddling = std::string(kMax - 1, 'a') + "中" + std::string(10, 'b');
  const std::string huge(16 * 1024 * 1024, 'x');
  LogCapture capture;
  Debug::LogError(atLimit);
  Debug::LogError(straddling);
  Debug::Log(huge);
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, atLimit);
  // The input is (kMax - 1) + 3 + 10 = kMax + 12 bytes. The cut moves back to the start of the
  // split character, keeping kMax - 1 bytes and dropping 13.
  EXPECT_EQ(lines[1].text, std::string(kMax - 1, 'a') + " [log line cut: 13 more bytes]");
  EXPECT_EQ(lines[2].text, std::string(kMax, 'x') + " [log line cut: " + std::to_string(huge.size() - kMax) +
                               " more bytes]");
}

TEST(Log, FilterLevels) {
  LogCapture capture;
  Debug::SetFilter(LogFilter::ErrorsOnly);
  Debug::Log("dropped");
  Debug::LogWarning("dropped");
  Debug::LogError("kept");
  // Exceptions pass the ErrorsOnly level along with errors, whereas Off below stops errors too.
  Debug::LogException("NullReferenceException", "kept too", "at Foo");
  Debug::SetFilter(LogFilter::Off);
  Debug::LogError("dropped");
  // Left at Off, the filter would silence the log for tests that run later in this process.
  Debug::SetFilter(LogFilter::All);
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], (LogLine{LogType::Exception, "NullReferenceException: kept too\nat Foo"}));
}

TEST(Log, MalformedPatternIsKeptAndFileSinkWrites) {
  EXPECT_EQ(Format("value {0", 5), "value {0");
  EXPECT_EQ(Format("{1} {0}", "a", "b"), "b a");
  auto path = std::filesystem::temp_directory_path() / "runtime_log_test.txt";
  // A file left by an earlier run could otherwise supply the first line that is read back.
  std::filesystem::remove(path);
  {
    FileLogSink sink(path.string());
    ASSERT_TRUE(sink.IsOpen());
    LogCapture mute;
    Debug::AddSink(&sink);
    Debug::LogError("到文件");
    // The sink is registered by address, so it must be taken out before the block ends its life.
    Debug::RemoveSink(&sink);
  }
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "[Error] 到文件");
  std::filesystem::remove(path);
}

}  // namespace
