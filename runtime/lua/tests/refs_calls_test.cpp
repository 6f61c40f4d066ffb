/*
 * Checks the handles that C++ holds on Lua functions and tables, and the protected calls made
 * through them. Each handle owns a reference in the state: Dispose frees it at once, while
 * destruction queues it until ReleasePendingRefs, and closing the state makes it invalid. A
 * failing call throws LuaException with message and traceback, or comes back as a CallResult from
 * TryCall. In both forms the stack must end at the height it had before.
 */
#include <functional>
#include <string>
#include <vector>

#include "runtime/lua/tests/lua_test.h"

namespace LuaTest {
namespace {

using RefsTest = LuaFixture;

TEST_F(RefsTest, CounterReturnsToBaselineAfterDisposeAndPerFrameRelease) {
  state->DoString("function f() return 1 end t = {}");
  {
    std::vector<LuaFunction> handles;
    for (int i = 0; i < 10; ++i) handles.push_back(state->GetFunction("f"));
    LuaTable t = state->GetTable("t");
    LuaTable copy = t.Clone();
    // Ten function handles, the table and its clone make 12. Each handle counts separately, even
    // though ten of them name the same function.
    EXPECT_EQ(state->LiveRefCount(), baseRefs + 12);
    for (int i = 0; i < 5; ++i) handles[i].Dispose();  // released at once
    EXPECT_EQ(state->LiveRefCount(), baseRefs + 7);
    EXPECT_EQ(state->PendingReleaseCount(), 0);
    // The move hands the reference over without adding one, so the emptied handles[9] must not
    // queue a release of its own.
    LuaFunction moved = std::move(handles[9]);
    EXPECT_FALSE(handles[9].IsValid());
    EXPECT_TRUE(moved.IsValid());
  }
  // Dropped handles wait for the per-frame release.
  EXPECT_EQ(state->PendingReleaseCount(), 7);
  // Handles 5 to 8, moved, t and copy make 4 + 1 + 2 = 7; the five disposed ones queue nothing
  // more. A queued reference still counts as live until it is released.
  EXPECT_EQ(state->LiveRefCount(), baseRefs + 7);
  EXPECT_EQ(state->ReleasePendingRefs(), 7);
  EXPECT_EQ(state->LiveRefCount(), baseRefs);
}

TEST_F(RefsTest, DottedLookupsAndMissLogs) {
  state->DoString("a = { b = { c = function(x) return x * 2 end } } n = 3");
  LuaFunction c = state->GetFunction("a.b.c");
  ASSERT_TRUE(c);
  EXPECT_EQ(c.Invoke<int>(21), 42);
  EXPECT_TRUE(state->GetTable("a.b"));
  EXPECT_FALSE(state->GetFunction("a.b.nope"));
  // n is a number, so looking for x inside it has to count as a miss and not raise an indexing
  // error.
  EXPECT_FALSE(state->GetFunction("n.x"));
  // The false turns off the warning for a miss, which the last check of this test confirms with a
  // count of 0.
  EXPECT_FALSE(state->GetTable("quiet", false));
  // n exists but is no table, and it is reported with the same "not exists" text as a missing
  // name.
  EXPECT_FALSE(state->GetTable("n"));
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Warning, "Lua function a.b.nope not exists"), 1);
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Warning, "Lua function n.x not exists"), 1);
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Warning, "Lua table n not exists"), 1);
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Warning, "quiet"), 0);
}

TEST_F(RefsTest, ProtectedCallErrorsCarryMessageAndTraceback) {
  state->DoString(
      "function inner() error('boom') end\n"
      "function outer() inner() end\n"
      "function throwsTable() error({}) end\n"
      "function three() return 'x' end");
  int top = lua_gettop(L());
  try {
    state->GetFunction("outer").Call();
    FAIL() << "no exception";
  } catch (const LuaException& e) {
    EXPECT_EQ(e.message(), "chunk:1: boom");
    std::string text = e.what();
    EXPECT_NE(text.find("stack traceback:"), std::string::npos) << text;
    EXPECT_NE(text.find("in function 'inner'"), std::string::npos) << text;
    EXPECT_NE(text.find("chunk:2:"), std::string::npos) << text;  // the caller's frame
  }
  try {
    state->GetFunction("throwsTable").Call();
    FAIL() << "no exception";
  } catch (const LuaException& e) {
    // A table has no text of its own, so the message names its type instead.
    EXPECT_EQ(e.message(), "(error object is a table value)");
  }
  try {
    // The Lua call itself succeeds here. Converting "x" to int fails afterwards, when the result
    // is already on the stack and has to be removed.
    state->GetFunction("three").Invoke<int>();
    FAIL() << "no exception";
  } catch (const LuaException& e) {
    EXPECT_EQ(e.message(), "Lua function returned string, number expected");
  }
  // Covers all three throws above: a slot left behind by any of them would raise the top.
  EXPECT_EQ(lua_gettop(L()), top);
  // The failure value form, and the state goes on afterwards.
  lua_getglobal(L(), "inner");
  // TryCall takes the pushed function off the stack and returns the failure as a value, without
  // throwing.
  CallResult r = state->TryCall(0, 0);
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("boom"), std::string::npos);
  EXPECT_EQ(lua_gettop(L()), top);
  EXPECT_EQ(Eval("1 + 1"), "2");
}

// The traceback handler is made once with the state: a call in any of the
// host's shapes leaves no garbage behind, and its errors still carry the
// message and the traceback, with the stack as it was.
TEST_F(RefsTest, CallsInTheHostShapesMakeNoGarbageAndKeepTheirErrorText) {
  state->DoString(
      "n = 0 function tick() n = n + 1 end function num(x) n = n + x end function text(s) n = n + #s end\n"
      "function fails(x) error('bad ' .. tostring(x)) end");
  LuaFunction tick = state->GetFunction("tick");
  LuaFunction num = state->GetFunction("num");
  LuaFunction text = state->GetFunction("text");
  LuaFunction fails = state->GetFunction("fails");
  fails.Push(L());
  // Create reads the function at index -1 but leaves it on the stack, so the pop that follows is
  // needed.
  auto delegate = MakeDelegate<void(double)>(LuaDelegate::Create(L(), -1));
  lua_pop(L(), 1);
  const std::string line = "a console line";
  // Traces the compiler would record are collectable objects too.
  luaJIT_setmode(L(), 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
  const auto callAll = [&](int times) {
    for (int i = 0; i < times; ++i) {
      tick.Call();
      num.Call(2.0);
      text.Call(line);
    }
  };
  lua_gc(L(), LUA_GCCOLLECT, 0);
  callAll(10);  // the text is interned, the stack has grown back after the collection
  // With the collector stopped nothing can be reclaimed, so garbage from the calls could not
  // vanish before the second reading.
  lua_gc(L(), LUA_GCSTOP, 0);
  const int kilobytes = lua_gc(L(), LUA_GCCOUNT, 0);
  // LUA_GCCOUNT gives whole kilobytes and LUA_GCCOUNTB the remaining bytes; a small allocation may
  // show only in the second.
  const int bytes = lua_gc(L(), LUA_GCCOUNTB, 0);
  callAll(1000);
  EXPECT_EQ(lua_gc(L(), LUA_GCCOUNT, 0), kilobytes);
  EXPECT_EQ(lua_gc(L(), LUA_GCCOUNTB, 0), bytes);
  lua_gc(L(), LUA_GCRESTART, 0);
  // 10 warm-up and 1000 measured rounds each add 1, 2 and the 14 characters of line: 1010 * 17 =
  // 17170. This proves that the calls really ran.
  EXPECT_EQ(Eval("n"), std::to_string(1010 * (1 + 2 + static_cast<int>(line.size()))));

  struct Case {
    const char* name;
    std::function<void()> call;
    const char* message;
  };
  // The lambdas capture by reference, so they must run while the handles and line are alive. "a
  // result" passes two arguments to a function that takes one; Lua drops the second, hence "bad
  // 1".
  const Case cases[] = {
      {"no argument", [&] { fails.Call(); }, "chunk:2: bad nil"},
      {"a number", [&] { fails.Call(7.0); }, "chunk:2: bad 7"},
      {"a text", [&] { fails.Call(line); }, "chunk:2: bad a console line"},
      {"a result", [&] { fails.Invoke<double>(1.0, 2.0); }, "chunk:2: bad 1"},
      {"a delegate", [&] { delegate(3.0); }, "chunk:2: bad 3"},
  };
  const int top = lua_gettop(L());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      // FAIL would return from the test and skip the remaining cases; ADD_FAILURE lets the loop go
      // on.
      ADD_FAILURE() << "no exception";
    } catch (const LuaException& e) {
      EXPECT_EQ(e.message(), c.message);
      const std::string what = e.what();
      EXPECT_NE(what.find("stack traceback:"), std::string::npos) << what;
      EXPECT_NE(what.find("chunk:2: in function"), std::string::npos) << what;
    }
    EXPECT_EQ(lua_gettop(L()), top);
  }
}

TEST_F(RefsTest, TablesReadAndWriteRaw) {
  // 10 and 20 fill the array slots 1 and 2 while name is a string key, so the length is 2.
  state->DoString("cfg = setmetatable({ name = 'x', 10, 20 }, { __index = function() error('no') end })");
  LuaTable cfg = state->GetTable("cfg");
  EXPECT_EQ(cfg.Get<std::string>("name"), "x");
  EXPECT_EQ(cfg.Get<int>("missing", 7), 7);  // raw: the failing __index never runs
  EXPECT_EQ(cfg.Get<int>(2), 20);
  EXPECT_EQ(cfg.Length(), 2);
  cfg.Set("count", 5);
  // The explicit length 3 keeps the embedded zero; built from the literal alone the string would
  // end after "a".
  cfg.Set("bytes", std::string("a\0b", 3));
  EXPECT_EQ(Eval("cfg.count"), "5");
  EXPECT_EQ(Eval("#cfg.bytes"), "3");
}

// A plain TEST without the fixture, because the state has to close in the middle of the test while
// the handles live on.
TEST(LuaStateClose, HandlesOutlivingTheStateAreInert) {
  LuaFunction fn;
  LuaTable table;
  {
    LuaState state;
    state.DoString("function f() called = true end t = {}");
    fn = state.GetFunction("f");
    table = state.GetTable("t");
    EXPECT_EQ(state.LiveRefCount(), 2);
  }
  EXPECT_FALSE(fn.IsValid());
  EXPECT_FALSE(table.IsValid());
  fn.Call();                       // does nothing
  EXPECT_EQ(fn.Invoke<int>(), 0);  // R{} when invalid
  // An invalid table answers with the caller's default, just as a missing key does.
  EXPECT_EQ(table.Get<int>("x", 3), 3);
  // Disposing after the close must be harmless, and so must the destructors of both handles at the
  // end of the test.
  fn.Dispose();
}

}  // namespace
}  // namespace LuaTest
