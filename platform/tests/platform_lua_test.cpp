/*
 * Runs Lua chunks against the platform bindings and checks that scripts and C++ work on the same
 * static state. SetUp starts a state, registers the bindings and notes the number of live
 * references; tests then read results as text through Eval or look at the C++ members directly.
 * Functions set by scripts are held in static members that outlive the state, so TearDown clears
 * those first and closes the state last. In between it checks that no reference and no stack entry
 * is left over.
 */
#include "platform/platform_lua.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/android_bridges.h"
#include "platform_fixture.h"
#include "runtime/log.h"
#include "runtime/lua/lua_runtime.h"

namespace {

using PlatformTest::PlatformFixture;
using Runtime::Lua::CallResult;
using Runtime::Lua::LuaException;
using Runtime::Lua::LuaState;
using SrpEngine::WebGL::WebGLPlatType;

class PlatformLuaTest : public PlatformFixture {
 protected:
  void SetUp() override {
    state = std::make_unique<LuaState>();
    state->Start();
    RegisterPlatformBindings(*state);
    // Taken after the registration, so that references held by the bindings themselves belong to
    // the baseline.
    baseRefs = state->LiveRefCount();
    UseSetting(WebGLPlatType::Android);
  }
  void TearDown() override {
    // Drop the scripts' callbacks before their state closes.
    ResetBridges();
    // ResetBridges does not cover the network listener, which may also hold a Lua function.
    Vantor::NetWorkState::ResetForTests();
    // Collection and the release of pending references must both come before the count, or objects
    // already dropped would still be included.
    state->DoString("collectgarbage()");
    state->ReleasePendingRefs();
    EXPECT_EQ(state->LiveRefCount(), baseRefs);
    EXPECT_EQ(lua_gettop(state->L()), 0);
    state.reset();
  }

  // tostring of the expression, or "error: <text>".
  std::string Eval(const std::string& expr) {
    try {
      // The value passes through the global named result, so scripts must not use that name. Nil
      // and booleans arrive as the texts "nil" and "false".
      state->DoString("result = tostring(" + expr + ")");
    } catch (const LuaException& e) {
      return "error: " + e.message();
    }
    lua_getglobal(state->L(), "result");
    // Copied before the pop, because Lua guarantees the pointer only while the value is on the
    // stack.
    std::string value = lua_tostring(state->L(), -1);
    lua_pop(state->L(), 1);
    return value;
  }

  Runtime::LogCapture quiet;
  std::unique_ptr<LuaState> state;
  int baseRefs = 0;
};

TEST_F(PlatformLuaTest, ScriptsReachTheSwitchPreferencesAndDevice) {
  EXPECT_EQ(Eval("WebGLChannelAgent.IsWeb()"), "false");
  EXPECT_EQ(Eval("WebGLChannelAgent.GetChannelID()"), "dev");
  EXPECT_EQ(Eval("#WebGLChannelAgent.GetQueryUrls()"), "1");
  // SetString gives no usable value, so the "or ''" supplies an empty text to join and one
  // expression can write and then read.
  EXPECT_EQ(Eval("(WebGLPlayerPrefs.SetString('k', 'v') or '') .. WebGLPlayerPrefs.GetString('k')"), "v");
  EXPECT_EQ(Eval("WebGLPlayerPrefs.GetInt('absent')"), "0");
  EXPECT_EQ(Eval("WebGLPlayerPrefs.GetInt('absent', 5)"), "5");
  EXPECT_EQ(Eval("WebGLPlayerPrefs.HasKey('k')"), "true");
  // The six are the list read, SetString, GetString, two GetInt calls and HasKey. A further
  // preference call above this line changes the number.
  EXPECT_EQ(WebGLPlayerPrefs::totalTimes(), 6);  // GetQueryUrls read the saved list once

  WebGLDevice::Initialize();
  EXPECT_EQ(Eval("WebGLDevice.platform"), "Android");
  EXPECT_EQ(Eval("WebGLDevice.IsLowMem()"), "false");
  state->DoString("WebGLDevice.platform = 'pcWeb'");
  EXPECT_EQ(WebGLDevice::platform, "pcWeb");
  EXPECT_EQ(Eval("WebGLDevice.IsPCWeb()"), "true");
  EXPECT_EQ(Eval("WebGLDevice.GetDeviceInfo().memorySize"), "0");
  // No form of GetInt takes three arguments, so the call raises a Lua error that Eval turns into
  // text.
  EXPECT_EQ(Eval("WebGLPlayerPrefs.GetInt(1, 2, 3)"),
            "error: chunk:1: invalid arguments to method: WebGLPlayerPrefs.GetInt");
}

TEST_F(PlatformLuaTest, EventFieldsHoldLuaFunctions) {
  // The list reaches the script as a Lua table, which is why table.concat can join it.
  state->DoString(
      "got = {}\n"
      "WebGLChannelAgent.LoginEvent = function(text) got[#got + 1] = text end\n"
      "WebGLChannelAgent.FromJSCallbackEvent = function(list) got[#got + 1] = table.concat(list, '+') end\n"
      "WebGLChannelAgent.Login('{}')");
  WebGLChannelAgent::OnNavigaCallBack(R"(["share","a","b"])");
  EXPECT_EQ(Eval("table.concat(got, ' | ')"), "{error: \"Interface is invalid at editor mode\"} | share+a+b");
  EXPECT_EQ(Eval("WebGLChannelAgent.LogoutEvent"), "nil");
  // Assigning nil empties the C++ function, and an event that is not set reads as nil.
  state->DoString("WebGLChannelAgent.LoginEvent = nil");
  EXPECT_FALSE(WebGLChannelAgent::LoginEvent);
}

TEST_F(PlatformLuaTest, AndroidBridgesWithoutJava) {
  // No JVM in this process: neutral answers; the network callback still hears the pair at once.
  EXPECT_EQ(Eval("Vantor.DeviceTool.GetDeviceID()"), "");
  EXPECT_EQ(Eval("Vantor.DeviceTool.GetHomeSafeHeight()"), "0");
  state->DoString("Vantor.NetWorkState.SetNetWorkStateListener(function(s, m) net = s .. ':' .. m end)");
  EXPECT_EQ(Eval("net"), "0:");

  state->DoString(
      "info = Vantor.ChannelUserInfo.New()\n"
      "info.RoleName = 'hero'\n"
      "info.ZoneID = 3\n"
      "Vantor.ChannelAgent.Login(info)");
  EXPECT_EQ(Eval("info.RoleName .. info.ZoneID"), "hero3");
  // A text that was never set reads as nil in Lua, not as an empty string.
  EXPECT_EQ(Eval("info.GuildName"), "nil");
  // Counts the returned values: 0 means nothing at all, where a returned nil would count as 1.
  EXPECT_EQ(Eval("select('#', WebGLAnalyzeAdapter.SetIsAnalyze(true, false))"), "0");
  EXPECT_EQ(Eval("select('#', EmbedWebView.AddListener(function() end))"), "0");
  // Drops the global so that the record can be collected before TearDown compares the reference
  // counts.
  state->DoString("info = nil");
}

}  // namespace
