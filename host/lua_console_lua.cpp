/*
 * Exposes the console's append function to scripts, registering it between the begin and end calls
 * of its library.
 */
#include "host/lua_console_lua.h"

#include "host/lua_console.h"
#include "runtime/lua/lua_runtime.h"

void RegisterLuaConsole(Runtime::Lua::LuaState& L) {
  L.BeginStaticLibs("LuaConsole");
  L.RegFunction("SendLuaCmdToCSharp", Runtime::Lua::Function<&LuaConsole::SendLuaCmdToCSharp>);
  L.EndStaticLibs();
}
