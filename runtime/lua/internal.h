// Private to the binding runtime: registry keys and the pieces the state
// assembles at construction.
#pragma once

#include <cstddef>
#include <cstring>
#include <lua.hpp>

namespace Runtime::Lua::detail {

// Addresses used as light-userdata keys in the registry and in metatables.
struct Keys {
  static const char state;       // registry: the owning LuaState*
  static const char classes;     // registry: ClassKey -> class table (also the instance metatable)
  static const char enums;       // registry: ClassKey -> enum metatable
  static const char objects;     // registry, weak values: instance id -> userdata
  static const char shared;      // registry, weak values: address -> userdata
  static const char staticMeta;  // registry: metatable of class tables and static libraries
  static const char eventMeta;   // registry: metatable of event proxies
  static const char runtime;     // registry: the routine functions
  static const char boxTag;      // first word of object userdata
  static const char int64Tag;    // first word of int64 userdata
  static const char enumTag;     // first word of enum userdata
};

// Pushes the registry table under `key`, creating it (with __mode `mode`).
void PushRegistryTable(lua_State* L, const void* key, const char* mode = nullptr);

// The userdata at `index` when it is one of ours of the kind `tag` names:
// exactly `size` bytes that start with the tag's address. Scripts can give
// any userdata any metatable (debug.setmetatable), but cannot write these
// bytes, so the metatable alone proves nothing. Null for any other value.
inline void* TaggedUserdata(lua_State* L, int index, const char& tag, std::size_t size) {
  if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != size) return nullptr;
  void* memory = lua_touserdata(L, index);
  const void* first = nullptr;
  std::memcpy(&first, memory, sizeof first);
  return first == &tag ? memory : nullptr;
}

// Pushes the class table of `key`, creating an unnamed placeholder.
void PushClassTable(lua_State* L, const void* key);
void OpenObjectTranslator(lua_State* L);
int OpenStruct(lua_State* L);
const char* StartupScript();

}  // namespace Runtime::Lua::detail
