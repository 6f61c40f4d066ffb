// Colours, vectors and quaternions as the scripts write them: tables
// {r = , g = , b = [, a = ]} (a defaults to 1) and {x = , y = , z = [, w = ]}.
// A table missing a field is an argument error. Pushed as new tables of
// the same fields.
#pragma once

#include <lua.hpp>

#include "runtime/lua/stack.h"
#include "runtime/math.h"

namespace Runtime::Lua {

namespace detail {
// The named fields of the table at `index` are numbers; `optional` may be absent.
inline bool HasNumberFields(lua_State* L, int index, const char* const* names, int count, const char* optional) {
  // Leaves the stack balanced on every path, as each field is popped before its result is used.
  if (lua_type(L, index) != LUA_TTABLE) return false;
  // A negative index is made absolute because later pushes would shift its meaning: with 5 values
  // on the stack, -2 becomes 4.
  const int at = index < 0 ? lua_gettop(L) + index + 1 : index;
  for (int i = 0; i < count; ++i) {
    lua_getfield(L, at, names[i]);
    // `optional` is compared by address, so the caller must pass the pointer from its own `names`
    // array, as the colour does with kFields[3]; null makes every field required. The type test
    // refuses numeric strings such as "1".
    const bool ok = lua_type(L, -1) == LUA_TNUMBER || (names[i] == optional && lua_isnil(L, -1));
    lua_pop(L, 1);
    if (!ok) return false;
  }
  return true;
}
// The fallback replaces any value that is not a number. After a successful Is it can matter only
// for a colour's alpha.
inline float NumberField(lua_State* L, int index, const char* name, float fallback) {
  lua_getfield(L, index, name);
  const float v = lua_type(L, -1) == LUA_TNUMBER ? static_cast<float>(lua_tonumber(L, -1)) : fallback;
  lua_pop(L, 1);
  return v;
}
// Expects the table on top of the stack; once the number is pushed, the table is at -2.
inline void SetNumberField(lua_State* L, const char* name, float v) {
  lua_pushnumber(L, v);
  lua_setfield(L, -2, name);
}
}  // namespace detail

// Alpha may be left out when reading, but Push always writes it. {r = 1, g = 0.5, b = 0} passes Is
// and comes back from Get with a = 1. An alpha that is present but not a number fails Is.
template <>
struct Stack<Runtime::Color> {
  static constexpr const char* kFields[] = {"r", "g", "b", "a"};
  static void Push(lua_State* L, const Runtime::Color& c) {
    lua_createtable(L, 0, 4);
    detail::SetNumberField(L, "r", c.r);
    detail::SetNumberField(L, "g", c.g);
    detail::SetNumberField(L, "b", c.b);
    detail::SetNumberField(L, "a", c.a);
  }
  static bool Is(lua_State* L, int i) { return detail::HasNumberFields(L, i, kFields, 4, kFields[3]); }
  static Runtime::Color Get(lua_State* L, int i) {
    const int at = i < 0 ? lua_gettop(L) + i + 1 : i;
    return {detail::NumberField(L, at, "r", 0), detail::NumberField(L, at, "g", 0), detail::NumberField(L, at, "b", 0),
            detail::NumberField(L, at, "a", 1)};
  }
  static const char* Name() { return "Color"; }
};

// Extra fields are ignored, so a table with x, y and z also passes Is here and loses its z in Get.
// Code that chooses between vector types by Is must test the larger one first.
template <>
struct Stack<Runtime::Vector2> {
  static constexpr const char* kFields[] = {"x", "y"};
  static void Push(lua_State* L, const Runtime::Vector2& v) {
    lua_createtable(L, 0, 2);
    detail::SetNumberField(L, "x", v.x);
    detail::SetNumberField(L, "y", v.y);
  }
  static bool Is(lua_State* L, int i) { return detail::HasNumberFields(L, i, kFields, 2, nullptr); }
  static Runtime::Vector2 Get(lua_State* L, int i) {
    const int at = i < 0 ? lua_gettop(L) + i + 1 : i;
    return Runtime::Vector2(detail::NumberField(L, at, "x", 0), detail::NumberField(L, at, "y", 0));
  }
  static const char* Name() { return "Vector2"; }
};

// All three fields are required, so a two-field vector is refused rather than given z = 0. A
// quaternion table passes too, as its w is not looked at.
template <>
struct Stack<Runtime::Vector3> {
  static constexpr const char* kFields[] = {"x", "y", "z"};
  static void Push(lua_State* L, const Runtime::Vector3& v) {
    lua_createtable(L, 0, 3);
    detail::SetNumberField(L, "x", v.x);
    detail::SetNumberField(L, "y", v.y);
    detail::SetNumberField(L, "z", v.z);
  }
  static bool Is(lua_State* L, int i) { return detail::HasNumberFields(L, i, kFields, 3, nullptr); }
  static Runtime::Vector3 Get(lua_State* L, int i) {
    const int at = i < 0 ? lua_gettop(L) + i + 1 : i;
    return Runtime::Vector3(detail::NumberField(L, at, "x", 0), detail::NumberField(L, at, "y", 0),
                            detail::NumberField(L, at, "z", 0));
  }
  static const char* Name() { return "Vector3"; }
};

// Is requires w as well, so a plain {x, y, z} table is not taken for a rotation.
template <>
struct Stack<Runtime::Quaternion> {
  static constexpr const char* kFields[] = {"x", "y", "z", "w"};
  static void Push(lua_State* L, const Runtime::Quaternion& q) {
    lua_createtable(L, 0, 4);
    detail::SetNumberField(L, "x", q.x);
    detail::SetNumberField(L, "y", q.y);
    detail::SetNumberField(L, "z", q.z);
    detail::SetNumberField(L, "w", q.w);
  }
  static bool Is(lua_State* L, int i) { return detail::HasNumberFields(L, i, kFields, 4, nullptr); }
  static Runtime::Quaternion Get(lua_State* L, int i) {
    const int at = i < 0 ? lua_gettop(L) + i + 1 : i;
    Runtime::Quaternion q;
    q.x = detail::NumberField(L, at, "x", 0);
    q.y = detail::NumberField(L, at, "y", 0);
    q.z = detail::NumberField(L, at, "z", 0);
    // The fallback 1 shows only when Get is called without Is; an empty table would then give 0,
    // 0, 0, 1, the identity rotation.
    q.w = detail::NumberField(L, at, "w", 1);
    return q;
  }
  static const char* Name() { return "Quaternion"; }
};

}  // namespace Runtime::Lua
