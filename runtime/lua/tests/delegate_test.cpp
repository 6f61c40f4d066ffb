/*
 * Checks how Lua functions become C++ callables and who cleans up when either side goes away
 * first. The Host functions park converted callbacks in file-level std::function objects, so a
 * test can call them after the script has finished. A callback holds references in the Lua state;
 * dropping its last copy only queues them, and ReleasePendingRefs then gives them back. TearDown
 * empties the parked callbacks before the state closes, while the last test reverses that order on
 * purpose.
 */
#include "runtime/lua/tests/lua_test.h"

namespace LuaTest {
namespace {

std::function<void(int)> kept;
std::function<int(int)> keptMapper;
void Keep(std::function<void(int)> fn) {
  kept = std::move(fn);
}
void KeepMapper(std::function<int(int)> fn) {
  keptMapper = std::move(fn);
}
// A nil from a script arrives as an empty function, and calling an empty std::function would
// throw, hence the test.
void CallNow(std::function<void(int)> fn, int value) {
  if (fn) fn(value);
}
// A binding's own code: the checked Get refuses what is not a callback.
int KeepByHand(lua_State* L) {
  return Guarded(L, [L] {
    Keep(Get<std::function<void(int)>>(L, 1));
    return 0;
  });
}

class DelegateTest : public LuaFixture {
 protected:
  void SetUp() override {
    LuaFixture::SetUp();
    state->BeginModule(nullptr);
    state->BeginModule("Events");
    state->RegFunction("IntAction", DelegateFactory<void(int)>);
    state->EndModule();
    state->BeginStaticLibs("Host");
    state->RegFunction("Keep", Function<&Keep>);
    state->RegFunction("KeepMapper", Function<&KeepMapper>);
    state->RegFunction("CallNow", Function<&CallNow>);
    state->RegFunction("KeepByHand", KeepByHand);
    state->EndStaticLibs();
    state->EndModule();
  }
  void TearDown() override {
    // Cleared here because these objects outlive the fixture and would carry a dead state's
    // callback into the next test.
    kept = nullptr;
    keptMapper = nullptr;
    LuaFixture::TearDown();
  }
};

TEST_F(DelegateTest, FactoryWithSelfPassesTheTableFirst) {
  state->DoString(
      "t = { name = 't' }\n"
      "local d = Events.IntAction(function(self, v) got = self.name .. v end, t)\n"
      "Host.CallNow(d, 7)\n"
      "Host.CallNow(Events.IntAction(function(v) plain = v end), 8)\n"
      "Host.CallNow(nil, 9)");
  EXPECT_EQ(Eval("got"), "t7");
  EXPECT_EQ(Eval("plain"), "8");
  EXPECT_EQ(Eval("Events.IntAction(1)"),
            "error: eval:1: bad argument #1 to 'Events.IntAction' (function expected, got number)");
  EXPECT_EQ(Eval("Events.IntAction(print, 1)"),
            "error: eval:1: bad argument #2 to 'Events.IntAction' (table expected, got number)");
  EXPECT_EQ(Eval("Host.CallNow(Events.IntAction(print))"),
            "error: eval:1: invalid arguments to method: Host.CallNow");
  // Anything but a function, nil or a callback of the parameter's own type.
  for (const char* call : {"Host.Keep({})", "Host.Keep('f')", "Host.Keep(1)", "Host.KeepMapper(Events.IntAction(print))",
                           "Host.CallNow(newproxy(), 1)", "Host.KeepByHand({})", "Host.KeepByHand(t)",
                           "Host.KeepByHand(true)"}) {
    // The expected error names the method, which is the call's text up to its first parenthesis:
    // "Host.Keep({})" gives Host.Keep.
    std::string name = std::string(call).substr(0, std::string(call).find('('));
    EXPECT_EQ(Eval(call), "error: eval:1: invalid arguments to method: " + name) << call;
  }
  EXPECT_EQ(Run("Host.KeepByHand(Events.IntAction(function(v) byHand = v end))"), "");
  kept(3);
  EXPECT_EQ(Eval("byHand"), "3");
  // The delegate userdata own their references until the collector frees them.
  EXPECT_GT(state->LiveRefCount(), baseRefs);
  state->DoString("collectgarbage()");
}

TEST_F(DelegateTest, HeldCallbackRunsLaterAndOwnerDyingFirstReleasesOnce) {
  state->DoString(
      "sum = 0\n"
      "Host.Keep(function(v) sum = sum + v end)\n"
      "Host.KeepMapper(function(v) return v * 3 end)");
  // One reference for each of the two callbacks, as neither has a self table.
  EXPECT_EQ(state->LiveRefCount(), baseRefs + 2);
  kept(2);
  kept(5);
  EXPECT_EQ(Eval("sum"), "7");
  EXPECT_EQ(keptMapper(4), 12);
  std::function<void(int)> copy = kept;  // copies share the one delegate
  kept = nullptr;
  // The copy still shares the delegate, so nothing may be queued yet.
  EXPECT_EQ(state->PendingReleaseCount(), 0);
  copy = nullptr;  // the owner goes away before the state
  keptMapper = nullptr;
  EXPECT_EQ(state->PendingReleaseCount(), 2);
  state->ReleasePendingRefs();
  EXPECT_EQ(state->LiveRefCount(), baseRefs);
}

TEST_F(DelegateTest, LuaErrorInsideBecomesLuaException) {
  state->DoString("Host.Keep(function(v) error('bad ' .. v) end)");
  try {
    kept(3);
    FAIL() << "no exception";
  } catch (const LuaException& e) {
    EXPECT_EQ(e.message(), "chunk:1: bad 3");
  }
  // The exception must leave the stack as it was before the call.
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(DelegateTest, DisposedDelegateDoesNothing) {
  state->DoString("calls = 0 function f() calls = calls + 1 return 5 end");
  lua_getglobal(L(), "f");
  std::shared_ptr<LuaDelegate> d = LuaDelegate::Create(L(), -1);
  lua_pop(L(), 1);
  auto fn = MakeDelegate<int()>(d);
  EXPECT_EQ(fn(), 5);
  d->Dispose();
  d->Dispose();  // once only
  EXPECT_FALSE(d->IsValid());
  // The wrapper still holds the disposed delegate and returns the default int without running the
  // script, so calls stays at 1.
  EXPECT_EQ(fn(), 0);
  EXPECT_EQ(Eval("calls"), "1");
  // Dispose gave the reference back directly, with no ReleasePendingRefs needed, and the second
  // Dispose did not release it again.
  EXPECT_EQ(state->LiveRefCount(), baseRefs);
}

TEST_F(DelegateTest, SameTargetComparesFunctionAndSelf) {
  state->DoString("function f() end t = {} u = {}");
  // Builds a new delegate each time, so the comparisons below are between separate objects. A null
  // self pushes nil, which counts as having none.
  auto make = [&](const char* fn, const char* self) {
    lua_getglobal(L(), fn);
    if (self) {
      lua_getglobal(L(), self);
    } else {
      lua_pushnil(L());
    }
    auto d = LuaDelegate::Create(L(), -2, -1);
    lua_pop(L(), 2);
    return d;
  };
  auto a = make("f", "t");
  EXPECT_TRUE(a->SameTarget(*make("f", "t")));
  EXPECT_FALSE(a->SameTarget(*make("f", "u")));
  EXPECT_FALSE(a->SameTarget(*make("f", nullptr)));
  EXPECT_TRUE(make("f", nullptr)->SameTarget(*make("f", nullptr)));
}

TEST(DelegateAfterClose, CallAfterTheStateClosedDoesNothing) {
  Runtime::LogCapture log;
  std::function<void(int)> callback;
  {
    LuaState state;
    state.BeginModule(nullptr);
    state.BeginStaticLibs("Host");
    state.RegFunction("Keep", Function<&Keep>);
    state.EndStaticLibs();
    state.EndModule();
    state.DoString("Host.Keep(function(v) error('must not run') end)");
    // The callback leaves the block, and so survives the state. Kept is then emptied explicitly
    // because a moved-from std::function has no specified content.
    callback = std::move(kept);
    kept = nullptr;
  }
  callback(1);  // no exception, no crash
  // Letting go after the state has closed must be as quiet as the call was, so the log is checked
  // only afterwards.
  callback = nullptr;
  EXPECT_EQ(log.Texts(Runtime::LogType::Error), std::vector<std::string>{});
}

}  // namespace
}  // namespace LuaTest
