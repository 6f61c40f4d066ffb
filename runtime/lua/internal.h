// Private to the binding runtime: registry keys and the pieces the state
// assembles at construction.
#pragma once

#include <lua.hpp>

namespace Runtime::Lua::detail {

// Addresses used as light-userdata keys in the registry and in metatables.
struct Keys {
  static const char state;        // registry: the owning LuaState*
  static const char classes;      // registry: ClassKey -> class table (also the instance metatable)
  static const char enums;        // registry: ClassKey -> enum metatable
  static const char objects;      // registry, weak values: instance id -> userdata
  static const char shared;       // registry, weak values: address -> userdata
  static const char staticMeta;   // registry: metatable of class tables and static libraries
  static const char eventMeta;    // registry: metatable of event proxies
  static const char runtime;      // registry: beat tables and routine functions
  static const char boxMarker;    // metatable field of object userdata
  static const char int64Marker;  // metatable field of int64 userdata
  static const char enumMarker;   // metatable field of enum userdata
};

// Pushes the registry table under `key`, creating it (with __mode `mode`).
void PushRegistryTable(lua_State* L, const void* key, const char* mode = nullptr);
// True when the value's metatable has `marker` set.
bool HasMarker(lua_State* L, int index, const void* marker);

// Pushes the class table of `key`, creating an unnamed placeholder.
void PushClassTable(lua_State* L, const void* key);
void OpenObjectTranslator(lua_State* L);
int OpenStruct(lua_State* L);
const char* StartupScript();

}  // namespace Runtime::Lua::detail
