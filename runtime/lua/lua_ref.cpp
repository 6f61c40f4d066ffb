/*
 * Ties a C++ handle to a registry slot: construction counts a reference through LuaState::Ref, and
 * release goes through the shared link, whose null state turns it into a no-op once the state has
 * closed.
 */
#include "runtime/lua/lua_ref.h"

#include "runtime/lua/lua_state.h"

namespace Runtime::Lua {

LuaRef::LuaRef(lua_State* L, int index) {
  if (lua_isnoneornil(L, index)) return;
  LuaState* state = LuaState::From(L);
  if (!state) return;
  link_ = state->link_;
  ref_ = state->Ref(L, index);
}

LuaRef::LuaRef(LuaRef&& other) noexcept
    : link_(std::move(other.link_)), ref_(std::exchange(other.ref_, LUA_NOREF)) {}

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept {
  if (this != &other) {
    // The slot held so far is queued before it is overwritten, or its reference would leak.
    if (ref_ != LUA_NOREF && link_ && link_->state) link_->state->QueueUnref(ref_);
    link_ = std::move(other.link_);
    ref_ = std::exchange(other.ref_, LUA_NOREF);
  }
  return *this;
}

LuaRef::~LuaRef() {
  if (ref_ != LUA_NOREF && link_ && link_->state) link_->state->QueueUnref(ref_);
}

void LuaRef::Dispose() {
  if (ref_ != LUA_NOREF && link_ && link_->state) link_->state->Unref(ref_);
  // Cleared so that the destructor does not queue the same slot again.
  ref_ = LUA_NOREF;
  link_.reset();
}

void LuaRef::Push(lua_State* L) const {
  if (IsValid()) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  } else {
    lua_pushnil(L);
  }
}

LuaRef LuaRef::CloneRef() const {
  lua_State* L = this->L();
  if (!L || !IsValid()) return {};
  Push(L);
  LuaRef copy(L, -1);
  lua_pop(L, 1);
  return copy;
}

int LuaTable::Length() const {
  lua_State* L = this->L();
  if (!L || !IsValid()) return 0;
  Push(L);
  int n = static_cast<int>(lua_objlen(L, -1));
  lua_pop(L, 1);
  return n;
}

LuaFunction LuaTable::GetFunction(std::string_view key) const {
  lua_State* L = this->L();
  if (!L || !IsValid()) return {};
  Push(L);
  lua_pushlstring(L, key.data(), key.size());
  // A raw read runs no __index, which could raise outside a protected call.
  lua_rawget(L, -2);
  LuaFunction fn = lua_isfunction(L, -1) ? LuaFunction(L, -1) : LuaFunction();
  lua_pop(L, 2);
  return fn;
}

}  // namespace Runtime::Lua
