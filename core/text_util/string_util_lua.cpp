/*
 * Publishes GetCharacterCount to scripts; the registration has to sit between the Begin and End
 * calls.
 */
#include "core/text_util/string_util_lua.h"

#include "core/text_util/string_util.h"
#include "runtime/lua/lua_runtime.h"

void RegisterStringUtil(Runtime::Lua::LuaState& L) {
  L.BeginStaticLibs("StringUtil");
  L.RegFunction("GetCharacterCount", Runtime::Lua::Function<&StringUtil::GetCharacterCount>);
  L.EndStaticLibs();
}
