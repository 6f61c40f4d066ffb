// Debug guard for the Lua stack: checks on scope exit that lua_gettop moved
// by exactly the expected amount, and reports the file and line when not.
//
// A Lua error unwinds through the guard, so code that raises must go through
// StackCheck::Error (which disarms the guard first) rather than luaL_error.
#pragma once

#include <lua.hpp>

namespace Runtime::Lua {

class StackCheck {
 public:
  StackCheck(lua_State* L, int expectedDiff, const char* file, int line);
  ~StackCheck();
  StackCheck(const StackCheck&) = delete;
  StackCheck& operator=(const StackCheck&) = delete;

  // Stops checking; for a scope that is about to raise a Lua error.
  void Disarm() { L_ = nullptr; }
  // Disarms, then raises a Lua error with the formatted text. Never returns.
  int Error(const char* format, ...);

  // Mismatches seen so far in this process (each one is also logged).
  static int FailureCount();

 private:
  lua_State* L_;
  int expectedTop_;
  const char* file_;
  int line_;
};

}  // namespace Runtime::Lua

// The check is a developer's aid (it reports, it does not repair), so
// release builds leave it out; the raise macro works the same in both.
#ifndef NDEBUG
#define RUNTIME_LUA_STACK_CHECK(L, diff) \
  ::Runtime::Lua::StackCheck runtimeLuaStackCheck_((L), (diff), __FILE__, __LINE__)
#define RUNTIME_LUA_STACK_ERROR(...) return runtimeLuaStackCheck_.Error(__VA_ARGS__)
#else
#define RUNTIME_LUA_STACK_CHECK(L, diff) [[maybe_unused]] lua_State* const runtimeLuaStackState_ = (L)
#define RUNTIME_LUA_STACK_ERROR(...) \
  return (lua_pushfstring(runtimeLuaStackState_, __VA_ARGS__), lua_error(runtimeLuaStackState_))
#endif

namespace Runtime::Lua {
// Whether RUNTIME_LUA_STACK_CHECK checks anything in this build.
#ifndef NDEBUG
inline constexpr bool kStackChecksCompiledIn = true;
#else
inline constexpr bool kStackChecksCompiledIn = false;
#endif
}  // namespace Runtime::Lua
