// Handles on Lua values held by C++: a registry reference (luaL_ref) plus a
// link to the state, so a handle outliving its state is inert.
//
// Every reference counts in its state's live-reference counter until it is
// released. Dispose() releases at once; a handle destroyed without Dispose()
// queues its reference, and LuaState::ReleasePendingRefs() (once a frame)
// releases the queue. Move-only; Clone() makes a second reference.
#pragma once

#include <lua.hpp>
#include <memory>
#include <string>
#include <string_view>

namespace Runtime::Lua {

class LuaState;

namespace detail {
// Shared by a state and every handle on it; cleared when the state closes.
struct StateLink {
  lua_State* L = nullptr;
  LuaState* state = nullptr;
  // Registry reference of the traceback handler, made once with the state:
  // every protected call pushes it rather than a new closure.
  int traceback = LUA_NOREF;
};
// After a protected call failed: the error text, with the error and the
// handler below it dropped.
std::string TakeCallError(lua_State* L);
// The same text thrown as LuaException.
[[noreturn]] void ThrowCallError(lua_State* L);
}  // namespace detail

class LuaRef {
 public:
  LuaRef() = default;
  // References the value at `index` (the stack is unchanged). Nil gives an
  // empty handle and counts nothing.
  LuaRef(lua_State* L, int index);
  LuaRef(LuaRef&& other) noexcept;
  LuaRef& operator=(LuaRef&& other) noexcept;
  LuaRef(const LuaRef&) = delete;
  LuaRef& operator=(const LuaRef&) = delete;
  ~LuaRef();  // queues the release

  // Holds a value and its state is still open.
  bool IsValid() const { return link_ && link_->L && ref_ != LUA_NOREF; }
  explicit operator bool() const { return IsValid(); }
  // Releases the reference now (no-op when empty or the state is gone).
  void Dispose();
  // Pushes the value, or nil when invalid. `L` may be any thread of the state.
  void Push(lua_State* L) const;
  // The main thread of the state, or null once it is closed.
  lua_State* L() const { return link_ ? link_->L : nullptr; }
  int ref() const { return ref_; }

 protected:
  LuaRef CloneRef() const;
  // The link of a valid handle, else null.
  const detail::StateLink* OpenLink() const { return IsValid() ? link_.get() : nullptr; }

 private:
  std::shared_ptr<detail::StateLink> link_;
  int ref_ = LUA_NOREF;
};

// A Lua function. Calls are protected with the traceback handler; a Lua
// error throws LuaException carrying the Lua text. Arguments are pushed with
// Stack<T> (stack.h).
class LuaFunction : public LuaRef {
 public:
  using LuaRef::LuaRef;
  LuaFunction() = default;
  explicit LuaFunction(LuaRef&& ref) : LuaRef(std::move(ref)) {}
  LuaFunction Clone() const { return LuaFunction(CloneRef()); }

  // Calls with the arguments and drops the results. Does nothing when invalid.
  template <class... Args>
  void Call(const Args&... args) const;
  // Calls and converts the first result; R{} when invalid, LuaException when
  // the result is not an R.
  template <class R, class... Args>
  R Invoke(const Args&... args) const;

 private:
  friend class LuaDelegate;
  // Pushes the traceback handler, the function, `self` when it is valid and
  // the arguments, and calls with `nresults` results, which then lie above
  // the handler (the caller pops both). False when this handle is invalid.
  // A Lua error throws LuaException; `caller` names the call in the error of
  // a stack that cannot grow.
  template <class... Args>
  bool ProtectedCall(const char* caller, const LuaRef* self, int nresults, const Args&... args) const;
};

// A Lua table. Reads and writes are raw (no metamethods run).
class LuaTable : public LuaRef {
 public:
  using LuaRef::LuaRef;
  LuaTable() = default;
  explicit LuaTable(LuaRef&& ref) : LuaRef(std::move(ref)) {}
  LuaTable Clone() const { return LuaTable(CloneRef()); }

  // The field converted to T, or `fallback` when absent or of another type.
  template <class T>
  T Get(std::string_view key, T fallback = T{}) const;
  template <class T>
  T Get(int index, T fallback = T{}) const;
  template <class T>
  void Set(std::string_view key, const T& value) const;
  // The function in field `key`, or an empty handle.
  LuaFunction GetFunction(std::string_view key) const;
  // lua_objlen of the table; 0 when invalid.
  int Length() const;
};

}  // namespace Runtime::Lua

#include "runtime/lua/stack.h"
