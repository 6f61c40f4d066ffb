#include "host/lua_binding_call_lua.h"

#include "assets/pools/string_pool.h"
#include "host/lua_binding_call.h"
#include "runtime/lua/lua_runtime.h"

void RegisterLuaBindingCall(Runtime::Lua::LuaState& L) {
  // The texts LuaBindingCall sets are the ones the scripts stored in the ring.
  LuaBindingCall::SetStringRing(&SrpEngine::WebGL::StringPool::IdToLuaString);
  L.BeginClass<LuaBindingCall>("LuaBindingCall");
  L.RegFunction("SetGoName", Runtime::Lua::Function<&LuaBindingCall::SetGoName>);
  L.RegFunction("SetTextStr", Runtime::Lua::Function<&LuaBindingCall::SetTextStr>);
  L.EndClass();
}
