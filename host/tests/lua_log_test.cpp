/*
 * Runs the Lua print functions through real scripts and compares the logged text, level by level.
 * The fixture registers the functions and fixes the time of day, so the prefix of a line can be
 * computed and cut off. Most tests go through one helper that runs a piece of code, expects a
 * single line at the given level and returns its text.
 */
#include "host/lua_log.h"

#include "host/tests/host_lua_test.h"

namespace HostTest {
namespace {

class LuaLogTest : public HostLuaTest {
 protected:
  void SetUp() override {
    HostLuaTest::SetUp();
    LuaLog::OpenLibs(L());
    // 01:02:03.004 local time.
    Logger::SetTimeOfDaySource([] { return ((1 * 60 + 2) * 60 + 3) * 1000 + 4; });
  }
  void TearDown() override {
    // The time source is static, so the fixed one is removed before other tests log.
    Logger::SetTimeOfDaySource({});
    HostLuaTest::TearDown();
  }
  // The text of the only line logged by `code`, without the prefix.
  std::string Printed(const std::string& code, Runtime::LogType type = Runtime::LogType::Log) {
    log.Clear();
    std::string error = Run(code);
    // Failures come back as descriptive text, so a comparison that fails shows what went wrong.
    if (!error.empty()) return "error: " + error;
    std::vector<std::string> lines = log.Texts(type);
    if (lines.size() != 1) return "lines: " + std::to_string(lines.size());
    const std::string prefix = Logger::Prefix();
    if (lines[0].rfind(prefix, 0) != 0) return "no prefix: " + lines[0];
    return lines[0].substr(prefix.size());
  }
};

// Tables print four levels deep and a fifth becomes "{...}". Numbers keep fourteen significant
// digits: 2^53 is 9007199254740992, which rounds to 9.0071992547410e+15 and loses its trailing
// zero.
TEST_F(LuaLogTest, ValuesAreJoinedByFourBlanks) {
  struct Case {
    const char* code;
    const char* text;
  } cases[] = {
      {"print_log(1, 'a', nil, true, {})", "1    a    nil    true    {}"},
      {"print_log()", ""},
      {"print_log(1.5, -0.25, 1e100, 2^53)", "1.5    -0.25    1e+100    9.007199254741e+15"},
      {"print_log(false, nil)", "false    nil"},
      {"print_log({10, 20})", "{1 = 10, 2 = 20}"},
      {"print_log({a = {b = 'c'}})", "{a = {b = c}}"},
      {"print_log({[{1}] = 'k'})", "{{1 = 1} = k}"},  // a table key prints as a table
      {"print_log({{{{{'five'}}}}})", "{1 = {1 = {1 = {1 = {...}}}}}"},
      {"print_log({{{{'four'}}}})", "{1 = {1 = {1 = {1 = four}}}}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Printed(c.code), c.text) << c.code;
  // The length is given because a plain literal would end at the embedded zero; the logger must
  // keep all three characters.
  EXPECT_EQ(Printed("print_log('a\\0b')"), std::string("a\0b", 3));
}

TEST_F(LuaLogTest, NumericKeysKeepTheWalkIntact) {
  // Converting a number key in place would break lua_next; every entry prints.
  std::string text = Printed("local t = {} for i = 1, 40 do t[i * 0.5] = i end print_log(t)");
  // Every entry prints one "=", so forty of them mean the walk neither stopped early nor repeated
  // a key.
  EXPECT_EQ(std::count(text.begin(), text.end(), '='), 40) << text;
}

TEST_F(LuaLogTest, OtherValuesPrintTypeAndAddress) {
  // The address in upper-case hexadecimal without leading zeros.
  auto isAddress = [](const std::string& text, const std::string& type) {
    std::string head = type + ":0x";
    // The size comparison comes before the index, so a head with no digits after it is rejected
    // without reading past the text.
    if (text.rfind(head, 0) != 0 || text.size() == head.size() || text[head.size()] == '0') return false;
    return text.find_first_not_of("0123456789ABCDEF", head.size()) == std::string::npos;
  };
  std::string text = Printed("print_log(print, coroutine.create(function() end))");
  std::size_t gap = text.find("    ");
  ASSERT_NE(gap, std::string::npos) << text;
  EXPECT_TRUE(isAddress(text.substr(0, gap), "function")) << text;
  EXPECT_TRUE(isAddress(text.substr(gap + 4), "thread")) << text;
  EXPECT_TRUE(isAddress(Printed("print_log(LuaBindingProfile.New())"), "userdata"));
}

TEST_F(LuaLogTest, FourFunctionsWriteAtTheirLevels) {
  EXPECT_EQ(Printed("print_warning('w', 1)", Runtime::LogType::Warning), "w    1");
  EXPECT_EQ(Printed("print_error('e')", Runtime::LogType::Error), "e");
  EXPECT_EQ(Printed("c_print('c', {x = 1})"), "c    {x = 1}");
  EXPECT_EQ(Logger::Prefix(), "01:02:03.004-0: ");
}

TEST_F(LuaLogTest, StackTraceIsTheTextOfDebugTraceback) {
  EXPECT_EQ(LuaLog::GetStackTrace(L()).rfind("stack traceback:", 0), 0u);
  // The call must leave the Lua stack as it found it.
  EXPECT_EQ(lua_gettop(L()), 0);
}

}  // namespace
}  // namespace HostTest
