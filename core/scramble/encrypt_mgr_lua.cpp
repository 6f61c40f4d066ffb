/*
 * Registers six EncryptMgr methods as a script class. The two that return an optional text go
 * through OptionalText, which checks for exactly one string argument before it calls the method;
 * the other four use the general Function wrapper.
 */
#include "core/scramble/encrypt_mgr_lua.h"

#include <optional>
#include <string>
#include <string_view>

#include "core/scramble/encrypt_mgr.h"
#include "runtime/lua/lua_runtime.h"

namespace {

using namespace Runtime::Lua;

// A text result that may be absent: nil then.
template <std::optional<std::string> (*F)(std::string_view)>
int OptionalText(lua_State* L) {
  if (lua_gettop(L) != 1) return InvalidArguments(L);
  if (!Is<std::string_view>(L, 1)) return BadArgument(L, 1, "string");
  return Guarded(L, [L] {
    std::optional<std::string> text = F(Get<std::string_view>(L, 1));
    if (text) {
      Push(L, *text);
    } else {
      // Nil marks a failure, while "" is still pushed as a string. Lua treats "" as true, so a
      // plain truth test in a script separates only the failure.
      lua_pushnil(L);
    }
    return 1;
  });
}

}  // namespace

void RegisterEncryptMgr(Runtime::Lua::LuaState& L) {
  L.BeginClass<EncryptMgr>("EncryptMgr");
  L.RegFunction("InitEncryptKey", Function<&EncryptMgr::InitEncryptKey>);
  L.RegFunction("IsEncryptAsset", Function<&EncryptMgr::IsEncryptAsset>);
  L.RegFunction("GetEncryptPath", Function<&EncryptMgr::GetEncryptPath>);
  L.RegFunction("ReadEncryptFile", OptionalText<&EncryptMgr::ReadEncryptFile>);
  L.RegFunction("DecryptAgentAssets", OptionalText<&EncryptMgr::DecryptAgentAssets>);
  L.RegFunction("GetAliasResPath", Function<&EncryptMgr::GetAliasResPath>);
  L.EndClass();
}
