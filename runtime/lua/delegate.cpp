#include "runtime/lua/delegate.h"

namespace Runtime::Lua {

std::shared_ptr<LuaDelegate> LuaDelegate::Create(lua_State* L, int fnIndex, int selfIndex) {
  if (lua_type(L, fnIndex) != LUA_TFUNCTION) return nullptr;
  LuaFunction fn(L, fnIndex);
  LuaRef self = selfIndex != 0 ? LuaRef(L, selfIndex) : LuaRef();
  return std::shared_ptr<LuaDelegate>(new LuaDelegate(std::move(fn), std::move(self)));
}

void LuaDelegate::Dispose() {
  fn_.Dispose();
  self_.Dispose();
}

bool LuaDelegate::Targets(lua_State* L, int fnIndex, int selfIndex) const {
  if (!IsValid()) return false;
  fnIndex = fnIndex < 0 ? lua_gettop(L) + fnIndex + 1 : fnIndex;
  if (selfIndex < 0) selfIndex = lua_gettop(L) + selfIndex + 1;
  fn_.Push(L);
  bool same = lua_rawequal(L, -1, fnIndex) != 0;
  lua_pop(L, 1);
  if (!same) return false;
  bool otherHasSelf = selfIndex != 0 && !lua_isnoneornil(L, selfIndex);
  if (otherHasSelf != HasSelf()) return false;
  if (!otherHasSelf) return true;
  self_.Push(L);
  same = lua_rawequal(L, -1, selfIndex) != 0;
  lua_pop(L, 1);
  return same;
}

bool LuaDelegate::SameTarget(const LuaDelegate& other) const {
  lua_State* L = fn_.L();
  if (!L || !IsValid() || other.fn_.L() != L) return false;
  other.fn_.Push(L);
  if (other.HasSelf()) {
    other.self_.Push(L);
  } else {
    lua_pushnil(L);
  }
  bool same = Targets(L, -2, -1);
  lua_pop(L, 2);
  return same;
}

}  // namespace Runtime::Lua
