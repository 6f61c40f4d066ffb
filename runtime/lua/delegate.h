// Lua functions turned into C++ callables.
//
// A LuaDelegate owns the references to one Lua function and its optional
// self value; it is the one owner of both and releases them exactly once:
// at Dispose(), or queued when the last holder drops it (also when that
// holder is destroyed before the state). Every call first checks that the
// delegate is still valid: after Dispose() or once the state is closed a
// call does nothing and returns R{}, silently.
//
// MakeDelegate<Sig> wraps a delegate as std::function<Sig>; copies of the
// function share the one delegate. A Lua error inside throws LuaException.
// With a self value the function is called as fn(self, args...).
#pragma once

#include <functional>
#include <lua.hpp>
#include <memory>

#include "runtime/lua/binding.h"
#include "runtime/lua/lua_ref.h"
#include "runtime/lua/stack.h"

namespace Runtime::Lua {

class LuaDelegate {
 public:
  // From the function at `fnIndex` and the self value at `selfIndex` (0 or a
  // nil value for none). Null when the value at `fnIndex` is not a function.
  static std::shared_ptr<LuaDelegate> Create(lua_State* L, int fnIndex, int selfIndex = 0);
  LuaDelegate(const LuaDelegate&) = delete;
  LuaDelegate& operator=(const LuaDelegate&) = delete;

  bool IsValid() const { return fn_.IsValid(); }
  bool HasSelf() const { return self_.IsValid(); }
  // Releases both references now; later calls do nothing.
  void Dispose();
  // Same function and same self value (raw equality) as those on the stack.
  bool Targets(lua_State* L, int fnIndex, int selfIndex) const;
  bool SameTarget(const LuaDelegate& other) const;

  template <class R, class... Args>
  R Invoke(const Args&... args) const;

 private:
  LuaDelegate(LuaFunction fn, LuaRef self) : fn_(std::move(fn)), self_(std::move(self)) {}
  LuaFunction fn_;
  LuaRef self_;
};

template <class R, class... Args>
R LuaDelegate::Invoke(const Args&... args) const {
  lua_State* L = fn_.L();
  if (!L || !IsValid()) {
    if constexpr (std::is_void_v<R>) {
      return;
    } else {
      return R{};
    }
  }
  constexpr int kResults = std::is_void_v<R> ? 0 : 1;
  fn_.ProtectedCall("LuaDelegate::Invoke", &self_, kResults, args...);
  if constexpr (!std::is_void_v<R>) {
    R value{};
    if (Stack<R>::Is(L, -1)) value = Stack<R>::Get(L, -1);
    lua_pop(L, 2);  // the result and the handler
    return value;
  } else {
    lua_pop(L, 1);
  }
}

namespace detail {
template <class Sig>
struct DelegateMaker;
template <class R, class... A>
struct DelegateMaker<R(A...)> {
  static std::function<R(A...)> Make(std::shared_ptr<LuaDelegate> d) {
    if (!d) return {};
    return [d = std::move(d)](A... args) -> R { return d->template Invoke<R, Plain<A>...>(args...); };
  }
};
}  // namespace detail

template <class Sig>
std::function<Sig> MakeDelegate(std::shared_ptr<LuaDelegate> delegate) {
  return detail::DelegateMaker<Sig>::Make(std::move(delegate));
}

// A Lua function (made into a delegate), a delegate userdata made by a
// factory, or nil (an empty function).
template <class R, class... A>
struct Stack<std::function<R(A...)>> {
  using Fn = std::function<R(A...)>;
  static void Push(lua_State* L, const Fn& v) {
    if (!v) {
      lua_pushnil(L);
      return;
    }
    PushShared(L, std::make_shared<Fn>(v));
  }
  static bool Is(lua_State* L, int i) {
    int t = lua_type(L, i);
    if (t == LUA_TFUNCTION || t == LUA_TNIL) return true;
    detail::Box* box = detail::ToBox(L, i);
    return box && box->kind == detail::BoxKind::Shared && box->key == TypeKey<Fn>();
  }
  static Fn Get(lua_State* L, int i) {
    int t = lua_type(L, i);
    if (t == LUA_TFUNCTION) return MakeDelegate<R(A...)>(LuaDelegate::Create(L, i));
    if (!Is(L, i) || t == LUA_TNIL) return {};
    return *static_cast<Fn*>(detail::ToBox(L, i)->ptr);
  }
  static const char* Name() { return "function"; }
};

// The delegate itself, for C++ code that must find it again (event removal).
template <>
struct Stack<std::shared_ptr<LuaDelegate>> {
  static bool Is(lua_State* L, int i) {
    int t = lua_type(L, i);
    return t == LUA_TFUNCTION || t == LUA_TNIL;
  }
  static std::shared_ptr<LuaDelegate> Get(lua_State* L, int i) { return LuaDelegate::Create(L, i); }
  static const char* Name() { return "function"; }
};

// A callback-type factory: Lua calls it with (function [, self table]) and
// gets a delegate userdata of signature Sig, which bound functions taking a
// std::function<Sig> accept.
template <class Sig>
int DelegateFactory(lua_State* L) {
  int top = lua_gettop(L);
  if (top < 1 || top > 2) return InvalidArguments(L);
  if (lua_type(L, 1) != LUA_TFUNCTION) return BadArgument(L, 1, "function");
  if (top == 2 && !lua_isnil(L, 2) && lua_type(L, 2) != LUA_TTABLE) return BadArgument(L, 2, "table");
  return Guarded(L, [L, top] {
    Lua::Push(L, MakeDelegate<Sig>(LuaDelegate::Create(L, 1, top == 2 ? 2 : 0)));
    return 1;
  });
}

}  // namespace Runtime::Lua
