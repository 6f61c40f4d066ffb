// Running a chunk of Lua from a test and reading a global back, for tests
// that drive bindings from real scripts.
#pragma once

#include <lua.hpp>

#include <string>

#include "runtime/lua/lua_exception.h"
#include "runtime/lua/lua_state.h"

namespace TestSupport {

// Runs `code`; "" when it ran, else the error's message.
inline std::string RunLua(Runtime::Lua::LuaState& state, const std::string& code) {
  try {
    state.DoString(code);
    return "";
  } catch (const Runtime::Lua::LuaException& e) {
    return e.message();
  }
}

// A global as text ("nil" when it is neither a string nor a number).
inline std::string LuaGlobal(Runtime::Lua::LuaState& state, const char* name) {
  lua_getglobal(state.L(), name);
  std::string v = lua_isstring(state.L(), -1) ? lua_tostring(state.L(), -1) : "nil";
  lua_pop(state.L(), 1);
  return v;
}

}  // namespace TestSupport
