// Shared fixture of the Lua tests (the host's derive from it): a started Lua
// state per test. At teardown it checks that the live-reference counter is
// back to its baseline (after the per-frame release), the stack is empty and
// no stack guard fired.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/log.h"
#include "runtime/lua/binding.h"
#include "runtime/lua/delegate.h"
#include "runtime/lua/lua_state.h"
#include "runtime/lua/stack_check.h"
#include "runtime/scene/object.h"

namespace LuaTest {

using namespace Runtime::Lua;

class LuaFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    state = std::make_unique<LuaState>();
    state->Start();
    baseRefs = state->LiveRefCount();
    stackFailures = StackCheck::FailureCount();
  }
  void TearDown() override {
    if (state && state->IsOpen()) {
      state->ReleasePendingRefs();
      EXPECT_EQ(state->LiveRefCount(), baseRefs) << "live references";
      EXPECT_EQ(lua_gettop(L()), 0) << "stack top";
    }
    state.reset();
    AfterStateClosed();
    Runtime::ObjectRegistry::DestroyAll();
    EXPECT_EQ(StackCheck::FailureCount(), stackFailures);
  }
  // Runs at teardown once the state is closed, before every object is destroyed.
  virtual void AfterStateClosed() {}

  lua_State* L() const { return state->L(); }

  // Runs a chunk; "" on success, else the error message (no traceback).
  std::string Run(const std::string& code) {
    try {
      state->DoString(code);
      return "";
    } catch (const LuaException& e) {
      return e.message();
    }
  }

  // tostring of an expression's value, or "error: <text>".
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

  // The raw bytes of a string expression.
  std::string Bytes(const std::string& expr) {
    std::string chunk = "return " + expr;
    EXPECT_EQ(luaL_loadbuffer(L(), chunk.data(), chunk.size(), "=bytes"), 0);
    CallResult r = state->TryCall(0, 1);
    if (!r) return "error: " + LuaException(r.error).message();
    std::size_t n = 0;
    const char* s = lua_tolstring(L(), -1, &n);
    std::string value = s ? std::string(s, n) : std::string("(not a string)");
    lua_pop(L(), 1);
    return value;
  }

  Runtime::LogCapture log;
  std::unique_ptr<LuaState> state;
  int baseRefs = 0;
  int stackFailures = 0;
};

}  // namespace LuaTest
