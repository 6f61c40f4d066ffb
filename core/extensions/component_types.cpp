/*
 * Keeps the table from script class names to component types, filled by the bindings and read when
 * a script passes a class table.
 */
#include "core/extensions/component_types.h"

#include <string>
#include <unordered_map>

namespace {

std::unordered_map<std::string, ComponentType>& Types() {
  // Built on first use, so registration does not depend on the initialisation order of other
  // globals.
  static std::unordered_map<std::string, ComponentType> types;
  return types;
}

}  // namespace

void AddComponentType(const char* scriptName, ComponentType type) {
  Types()[scriptName] = type;
}

const ComponentType* ComponentTypeOf(lua_State* L, int index) {
  if (!lua_istable(L, index)) return nullptr;
  lua_pushliteral(L, ".name");
  // Raw access bypasses metatables, so a name inherited from a base class is not mistaken for the
  // table's own.
  lua_rawget(L, index);
  std::size_t n = 0;
  // The type is tested first because lua_tolstring would also accept a number and convert it in
  // place.
  const char* name = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &n) : nullptr;
  const ComponentType* found = nullptr;
  if (name) {
    auto it = Types().find(std::string(name, n));
    // Pointers to unordered_map elements survive later insertions, so the result stays valid as
    // more types are added.
    if (it != Types().end()) found = &it->second;
  }
  lua_pop(L, 1);
  return found;
}

