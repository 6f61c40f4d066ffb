// The client's command line as a user types it: bad frame counts are named
// plainly and end the run with a non-zero status.
#include "app/client_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// Holds the outcome of one parse. When parsing succeeds, error and printed stay empty and exitCode
// stays 0, so a test can check all of them without knowing which path was taken.
struct Parsed {
  App::ClientOptions options;
  std::string error;  // CLI11's message, empty when the line parsed
  int exitCode = 0;   // what the client exits with
  std::string printed;
};

// Runs one command line through a fresh CLI::App, so no option value carries over between cases.
// The arguments come by value because the program name is put in front of them.
Parsed Parse(std::vector<std::string> args) {
  Parsed parsed;
  CLI::App app;
  App::AddClientOptions(app, parsed.options);
  // CLI11 takes argv[0] as the program name and not as an argument; without this entry the first
  // option would be lost.
  args.insert(args.begin(), "client");
  std::vector<const char*> argv;
  // These pointers borrow from the strings in args, so args must not change from here until the
  // parse is over.
  for (const std::string& a : args) argv.push_back(a.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    parsed.error = e.what();
    std::ostringstream out, err;
    // Passing both streams keeps the message off the real stderr and lets the test read it.
    parsed.exitCode = app.exit(e, out, err);
    parsed.printed = err.str();
  }
  return parsed;
}

TEST(ClientOptionsTest, FrameCountsThatAreNotWholeNumbersAreNamedPlainly) {
  const std::string frames = "--frames: expected a whole number of frames, 0 or more";
  const std::string traceFrame = "--trace-frame: expected a frame number, 0 or more";
  struct Case {
    std::vector<std::string> args;
    // Refers to one of the two strings above, which outlive the table.
    const std::string& message;
  };
  // The numeric limits sit at the edge of a 32-bit int: 2147483648 is one more than the largest
  // value, and 400 nines are beyond even a double.
  const Case cases[] = {
      {{"--frames", "abc"}, frames},
      {{"--frames", ""}, frames},
      {{"--frames=-1"}, frames},
      {{"--frames", "1.5"}, frames},
      {{"--frames", "1e3"}, frames},
      {{"--frames", "12abc"}, frames},
      {{"--frames", " 5"}, frames},
      {{"--frames", "+5"}, frames},
      {{"--frames", "0x10"}, frames},
      {{"--frames", "nan"}, frames},
      {{"--frames", "inf"}, frames},
      {{"--frames", "2147483648"}, frames},
      {{"--frames", std::string(400, '9')}, frames},
      {{"--trace-frame", "abc"}, traceFrame},
      {{"--trace-frame=-1"}, traceFrame},
      {{"--trace-frame", "99999999999"}, traceFrame},
  };
  for (const Case& c : cases) {
    const std::string line = c.args.back();
    const Parsed parsed = Parse(c.args);
    EXPECT_EQ(parsed.error, c.message) << line;
    EXPECT_NE(parsed.exitCode, 0) << line;
    // Compares just the first printed line, as more text may follow it; without a line break, find
    // gives npos and substr takes the whole text.
    EXPECT_EQ(parsed.printed.substr(0, parsed.printed.find('\n')), c.message) << line;
  }
}

TEST(ClientOptionsTest, WholeFrameCountsAreReadInDecimal) {
  struct Case {
    std::vector<std::string> args;
    int frames;
    int traceFrame;
  };
  // An option that is not given keeps its default, 600 for frames and -1 for traceFrame, so the
  // row for "--trace-frame 0" still expects 600 frames.
  const Case cases[] = {
      {{}, 600, -1},
      {{"--frames", "0"}, 0, -1},
      {{"--frames", "42"}, 42, -1},
      {{"--frames", "010"}, 10, -1},  // not octal
      {{"--frames", "2147483647"}, 2147483647, -1},
      {{"--trace-frame", "0"}, 600, 0},
      {{"--frames", "5", "--trace-frame", "3"}, 5, 3},
  };
  for (const Case& c : cases) {
    const Parsed parsed = Parse(c.args);
    EXPECT_EQ(parsed.error, "") << ::testing::PrintToString(c.args);
    EXPECT_EQ(parsed.options.frames, c.frames) << ::testing::PrintToString(c.args);
    EXPECT_EQ(parsed.options.traceFrame, c.traceFrame) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
