// Any Lua value carried through C++ as std::any (the user data of the load
// callbacks): kept by a reference to the value, pushed back as that value;
// nil and anything C++ put in travel as nil.
#pragma once

#include <any>
#include <lua.hpp>
#include <memory>

#include "runtime/lua/lua_ref.h"
#include "runtime/lua/stack.h"

namespace Runtime::Lua {

template <>
struct Stack<std::any> {
  using Held = std::shared_ptr<LuaRef>;
  static void Push(lua_State* L, const std::any& v) {
    const Held* held = std::any_cast<Held>(&v);
    if (held && *held) {
      (*held)->Push(L);
    } else {
      lua_pushnil(L);
    }
  }
  static bool Is(lua_State*, int) { return true; }
  static std::any Get(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return {};
    return std::any(std::make_shared<LuaRef>(L, i));
  }
  static const char* Name() { return "any"; }
};

}  // namespace Runtime::Lua
