// Shared fixture of the host's Lua tests: an engine on a fake clock and one
// started Lua state built the way the host builds it (the pre-registry
// registrations run inside its construction). Every test must leave the
// live-reference counter (after the per-frame release) and the stack top
// where it found them; the fixture checks both at teardown.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/lua_binder.h"
#include "host/lua_binding_re_register.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/object.h"

namespace HostTest {

using namespace Runtime::Lua;

class HostLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LuaBindingReRegister::Install();
    state = std::make_unique<LuaState>();
    state->Start();
    baseRefs = state->LiveRefCount();
    baseTop = lua_gettop(L());
    stackFailures = StackCheck::FailureCount();
  }
  void TearDown() override {
    if (state && state->IsOpen()) {
      state->ReleasePendingRefs();
      EXPECT_EQ(state->LiveRefCount(), baseRefs) << "live references";
      EXPECT_EQ(lua_gettop(L()), baseTop) << "stack top";
    }
    state.reset();
    LuaBindingReRegister::Uninstall();
    Runtime::AssetBundle::UnloadAllAssetBundles(true);
    engine.reset();
    Runtime::ObjectRegistry::DestroyAll();
    EXPECT_EQ(StackCheck::FailureCount(), stackFailures);
  }

  lua_State* L() const { return state->L(); }
  LuaBinder::Counts Bind() { return LuaBinder::Bind(*state); }

  // Runs a chunk; "" on success, else the error message (no traceback).
  std::string Run(const std::string& code) {
    try {
      state->DoString(code);
      return "";
    } catch (const LuaException& e) {
      return e.message();
    }
  }
  // tostring of an expression's value, or "error: <message>".
  std::string Eval(const std::string& expr) {
    std::string chunk = "return tostring(" + expr + ")";
    if (luaL_loadbuffer(L(), chunk.data(), chunk.size(), "=eval") != 0) {
      std::string text = lua_tostring(L(), -1);
      lua_pop(L(), 1);
      return "compile error: " + text;
    }
    CallResult r = state->TryCall(0, 1);
    if (!r) return "error: " + LuaException(r.error).message();
    std::string value = lua_tostring(L(), -1);
    lua_pop(L(), 1);
    return value;
  }

  Runtime::LogCapture log;
  Runtime::FakeClock clock{0.1};
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
  std::unique_ptr<LuaState> state;
  int baseRefs = 0;
  int baseTop = 0;
  int stackFailures = 0;
};

}  // namespace HostTest
