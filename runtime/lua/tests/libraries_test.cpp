/*
 * Checks the Lua libraries that scripts can reach: which bundled modules load, which native ones
 * are withheld, that compiled chunks are refused, and how int64 values calculate. Nearly all cases
 * are tables of an expression and the text Eval gives for it, so a new case is usually one more
 * row.
 */
#include "runtime/lua/tests/lua_test.h"

namespace LuaTest {
namespace {

using LibrariesTest = LuaFixture;

// The safe variant of cjson returns nil and a message for bad input, so select counts 2, while
// plain cjson raises. The bit library works on signed 32-bit values, so setting bit 31 gives
// -2147483648.
TEST_F(LibrariesTest, BundledModulesAreReachable) {
  struct Case {
    const char* expr;
    const char* value;
  } cases[] = {
      {"require('cjson').encode({1, 2, 'x'})", "[1,2,\"x\"]"},
      {"require('cjson').decode('{\"a\":[1,2]}').a[2]", "2"},
      {"select('#', require('cjson.safe').decode('{bad'))", "2"},
      {"require('cjson.safe').decode('{bad')", "nil"},
      {"require('mime.core').b64('hello')", "aGVsbG8="},
      {"require('mime.core').unb64('aGVsbG8=')", "hello"},
      {"bit.band(0xff, 0x0f)", "15"},
      {"bit.lshift(1, 31)", "-2147483648"},
      {"bit.tohex(255, 4)", "00ff"},
      {"type(struct.pack)", "function"},
      {"require('struct') == struct", "true"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Eval(c.expr), c.value) << c.expr;
  }
  EXPECT_NE(Eval("select(2, pcall(require('cjson').decode, '{bad'))").find("Expected"), std::string::npos);
}

TEST_F(LibrariesTest, NoRawMemoryOrNativeModulesForScripts) {
  struct Case {
    const char* expr;
    const char* value;
  } cases[] = {
      {"pcall(require, 'ffi')", "false"},
      {"package.loadlib", "nil"},
      {"#package.loaders", "2"},  // preload, then the file loader: no C searchers
      {"pcall(require, 'jit.util')", "false"},
      {"pcall(require, 'jit.profile')", "false"},
      {"pcall(require, 'jit.bcsave')", "false"},
      {"require('jit') == jit", "true"},
      {"type(io.open) .. type(os.time)", "functionfunction"},  // the game's scripts use them
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expr), c.value) << c.expr;
  // The refusal has its own message, so a script can tell a withheld module from a misspelled
  // name.
  std::string util = Eval("select(2, pcall(require, 'jit.util'))");
  EXPECT_NE(util.find("module 'jit.util' is not available to scripts"), std::string::npos) << util;
}

// Bytecode can be crafted to reach memory the VM never checks: every way a
// script compiles a string or a reader's pieces takes source text only.
TEST_F(LibrariesTest, BinaryChunksAreRefusedByLoadAndLoadstring) {
  // The dumped function would set the global ran if it were ever executed, which the last check of
  // this test relies on. Once gives a reader that returns its text on the first call and nil
  // afterwards, the signal that ends load's reading.
  ASSERT_EQ(Run("dumped = string.dump(function() ran = true end)\n"
                "function once(text) local done return function() if not done then done = true return text "
                "end end end"),
            "");
  struct Case {
    const char* expr;
    const char* value;
  } cases[] = {
      {"loadstring(dumped)", "nil"},
      {"load(dumped)", "nil"},
      {"load(dumped, 'x', 'b')", "nil"},  // asking for binary changes nothing
      {"load(dumped, 'x', 'bt', {})", "nil"},
      {"load(once(dumped))", "nil"},  // a reader's pieces
      {"select(2, loadstring(dumped))", "attempt to load chunk with wrong mode"},
      {"loadstring('return 1 + 1')()", "2"},
      {"load('return x', 'n', 'b', {x = 5})()", "5"},  // source under any mode, with its environment
      {"load(once('return 3'))()", "3"},
      {"select(2, loadstring('return ('))", "[string \"return (\"]:1: unexpected symbol near '<eof>'"},
      // Nothing behind them that a script could call with its own mode.
      {"select('#', debug.getupvalue(load, 1))", "0"},
      {"select('#', debug.getupvalue(loadstring, 1))", "0"},
      {"select(2, load(function() error('reader broke') end)):match('^[^\\n]*')", "eval:1: reader broke"},
      {"select(2, load(function() return {} end)):match('^[^\\n]*')",
       "eval:1: reader function must return a string"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expr), c.value) << c.expr;
  // No row may have executed the dumped function, whatever it returned.
  EXPECT_EQ(Eval("ran"), "nil");
}

// Division truncates toward zero and the remainder takes the sign of the left side, so -7 / 2 is
// -3 and -7 % 2 is -1, where plain Lua numbers floor and give 1 for the remainder. Results wrap at
// 64 bits: 4 * 3000000000000000000 is 12000000000000000000, and taking 2^64 away leaves
// -6446744073709551616.
TEST_F(LibrariesTest, Int64Arithmetic) {
  struct Case {
    const char* expr;
    const char* value;
  } cases[] = {
      {"int64.new('9007199254740993') + 1", "9007199254740994"},
      {"int64.new('9223372036854775807') + 1", "-9223372036854775808"},  // wraps
      {"int64.new(-7) / 2", "-3"},
      {"int64.new(-7) % 2", "-1"},
      {"-int64.new('-9223372036854775808')", "-9223372036854775808"},
      {"int64.new('-9223372036854775808') / -1", "-9223372036854775808"},
      {"int64.new(4) * int64.new('3000000000000000000')", "-6446744073709551616"},
      {"int64.new(5) == int64.new(5)", "true"},
      {"int64.new(5) < int64.new(6)", "true"},
      {"int64.new(5) <= int64.new(4)", "false"},
      {"int64.tonumber(int64.new(2^40))", "1099511627776"},
      {"int64.new(5) == 5", "false"},  // values of different types never compare equal
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Eval(c.expr), c.value) << c.expr;
  }
  // Zero as divisor raises a Lua error, since the native division has no result for it.
  EXPECT_EQ(Eval("int64.new(1) / 0"), "error: eval:1: int64 division by zero");
  EXPECT_EQ(Eval("int64.new('12x')"), "error: eval:1: invalid int64 text '12x'");
  // A number with a fraction is refused and not rounded.
  EXPECT_EQ(Eval("int64.new(1.5)"),
            "error: eval:1: bad argument #1 to 'int64.new' (integer or string expected)");
}

}  // namespace
}  // namespace LuaTest
