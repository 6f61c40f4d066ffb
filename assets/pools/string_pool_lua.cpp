/*
 * Carries calls between the script stack and StringPool: arguments are checked by count and type,
 * results are pushed and their number returned. Absent and empty are kept apart on the way out,
 * where a slot never filled becomes nil. Reading or assigning the variable copies the whole table,
 * so a script changes it only by assigning a new list.
 */
#include "assets/pools/string_pool_lua.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/pools/string_pool.h"
#include "runtime/lua/lua_runtime.h"

namespace SrpEngine::WebGL {
namespace {

using namespace Runtime::Lua;

void StringPoolInitialize(WebGLStringPoolSetting* setting) {
  // A null setting leaves both the table and the ring as they were.
  if (setting) StringPool::Initialize(*setting);
}
// The slot's text; nil for a slot never filled.
int StringPoolIdToLuaString(lua_State* L) {
  if (lua_gettop(L) != 1 || !Is<int>(L, 1)) return InvalidArguments(L);
  std::optional<std::string_view> text = StringPool::IdToLuaString(Get<int>(L, 1));
  if (text) {
    lua_pushlstring(L, text->data(), text->size());
  } else {
    lua_pushnil(L);
  }
  return 1;
}
int StringPoolLuaStringToId(lua_State* L) {
  if (lua_gettop(L) != 1) return InvalidArguments(L);
  std::size_t n = 0;
  // The type is tested first because lua_tolstring would also accept a number; here a number
  // counts as absent and yields -1.
  const char* text = lua_type(L, 1) == LUA_TSTRING ? lua_tolstring(L, 1, &n) : nullptr;
  Push(L, StringPool::LuaStringToId(text ? std::optional<std::string_view>(std::string_view(text, n)) : std::nullopt));
  return 1;
}

int StringPoolStringsGet(lua_State* L) {
  Push(L, StringPool::strings);
  return 1;
}
int StringPoolStringsSet(lua_State* L) {
  constexpr int value = 1;  // the new list
  if (lua_gettop(L) != 1) return InvalidArguments(L);
  if (!lua_istable(L, value)) return BadArgument(L, value, "table");
  std::vector<std::string> strings;
  // Reads up to the first nil. Script index 1 becomes id 0, and an entry that is not a string
  // still takes its place as "", so later ids do not shift: {"a", 7, "c"} gives "a", "", "c".
  for (int i = 1;; ++i) {
    lua_rawgeti(L, value, i);
    if (lua_isnil(L, -1)) break;
    std::size_t n = 0;
    const char* text = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &n) : nullptr;
    strings.emplace_back(text ? std::string(text, n) : std::string());
    lua_pop(L, 1);
  }
  // Removes the nil that ended the loop, which the break left on the stack.
  lua_pop(L, 1);
  StringPool::strings = std::move(strings);
  return 0;
}

}  // namespace

void RegisterStringPool(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  L.BeginStaticLibs("StringPool");
  L.RegFunction("Initialize", Function<&StringPoolInitialize>);
  L.RegFunction("IdToLuaString", StringPoolIdToLuaString);
  L.RegFunction("LuaStringToId", StringPoolLuaStringToId);
  L.RegVar("strings", StringPoolStringsGet, StringPoolStringsSet);
  L.EndStaticLibs();
}

}  // namespace SrpEngine::WebGL
