/*
 * Binds the static 64-bit helpers to the script state as plain functions, between one BeginClass
 * and its matching EndClass.
 */
#include "host/lua_uint64_lua.h"

#include "host/lua_uint64.h"
#include "runtime/lua/lua_runtime.h"

void RegisterLuaUInt64(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  L.BeginClass<LuaUInt64>("LuaUInt64");
  L.RegFunction("RShift", Function<&LuaUInt64::RShift>);
  L.RegFunction("DAnd", Function<&LuaUInt64::DAnd>);
  L.RegFunction("LongLongToLuaNumber", Function<&LuaUInt64::LongLongToLuaNumber>);
  L.EndClass();
}
