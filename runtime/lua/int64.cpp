/*
 * Gives Lua scripts a wrapping signed 64-bit integer, held in a tagged userdata that PushInt64
 * makes and ToBox recognises. The metamethods read their operands through Operand, which also
 * takes whole Lua numbers, compute in C++ and push a new box, so a value is not changed in place.
 * OpenInt64 has to run before the first PushInt64, since a box made earlier gets no metatable and
 * so no operators.
 */
#include "runtime/lua/int64.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "runtime/lua/internal.h"

namespace Runtime::Lua {

using detail::Keys;

namespace {

// The tag has to stay first and the size fixed: TaggedUserdata compares both before it accepts a
// block.
struct Int64Box {
  const void* tag;
  std::int64_t value;
};

Int64Box* ToBox(lua_State* L, int index) {
  return static_cast<Int64Box*>(detail::TaggedUserdata(L, index, Keys::int64Tag, sizeof(Int64Box)));
}

// An operand: an int64, or a number that is an integer in int64's range.
bool Operand(lua_State* L, int index, std::int64_t& out) {
  if (Int64Box* box = ToBox(L, index)) {
    out = box->value;
    return true;
  }
  // Tested by type because lua_tonumber would also convert a string such as "5".
  if (lua_type(L, index) != LUA_TNUMBER) return false;
  // The negated test also refuses NaN, and it comes before the cast because converting an
  // out-of-range double is undefined. 3.0 passes as 3; 2.5 fails the trunc comparison.
  double d = lua_tonumber(L, index);
  // 2^63 is the first double outside the range.
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || std::trunc(d) != d) return false;
  out = static_cast<std::int64_t>(d);
  return true;
}

std::int64_t CheckOperand(lua_State* L, int index) {
  std::int64_t v = 0;
  if (!Operand(L, index, v)) {
    luaL_error(L, "int64 operand expected, got %s", luaL_typename(L, index));
  }
  return v;
}

// Sums, differences and products are formed unsigned, where overflow wraps modulo 2^64 instead of
// being undefined: 9223372036854775807 + 1 comes back as -9223372036854775808.
std::int64_t Wrap(std::uint64_t bits) {
  return static_cast<std::int64_t>(bits);
}

int Add(lua_State* L) {
  std::int64_t a = CheckOperand(L, 1), b = CheckOperand(L, 2);
  PushInt64(L, Wrap(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b)));
  return 1;
}
int Sub(lua_State* L) {
  std::int64_t a = CheckOperand(L, 1), b = CheckOperand(L, 2);
  PushInt64(L, Wrap(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b)));
  return 1;
}
int Mul(lua_State* L) {
  std::int64_t a = CheckOperand(L, 1), b = CheckOperand(L, 2);
  PushInt64(L, Wrap(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b)));
  return 1;
}
int Div(lua_State* L) {
  std::int64_t a = CheckOperand(L, 1), b = CheckOperand(L, 2);
  if (b == 0) return luaL_error(L, "int64 division by zero");
  // The smallest int64 divided by -1 has no int64 result and is undefined in C++, so a divisor of
  // -1 negates unsigned, which gives the smallest value back.
  PushInt64(L, (b == -1) ? Wrap(0 - static_cast<std::uint64_t>(a)) : a / b);
  return 1;
}
int Mod(lua_State* L) {
  std::int64_t a = CheckOperand(L, 1), b = CheckOperand(L, 2);
  if (b == 0) return luaL_error(L, "int64 division by zero");
  // The same overflow is avoided for the remainder, which is 0 for any a. The sign follows the
  // dividend: -7 % 3 is -1, where Lua's own % gives 2.
  PushInt64(L, b == -1 ? 0 : a % b);
  return 1;
}
int Unm(lua_State* L) {
  PushInt64(L, Wrap(0 - static_cast<std::uint64_t>(CheckOperand(L, 1))));
  return 1;
}
int Eq(lua_State* L) {
  std::int64_t a = 0, b = 0;
  // Operand rather than CheckOperand: comparing with a foreign userdata yields false, not an
  // error.
  lua_pushboolean(L, Operand(L, 1, a) && Operand(L, 2, b) && a == b);
  return 1;
}
int Lt(lua_State* L) {
  lua_pushboolean(L, CheckOperand(L, 1) < CheckOperand(L, 2));
  return 1;
}
int Le(lua_State* L) {
  lua_pushboolean(L, CheckOperand(L, 1) <= CheckOperand(L, 2));
  return 1;
}
int ToString(lua_State* L) {
  char text[24];
  std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(CheckOperand(L, 1)));
  lua_pushstring(L, text);
  return 1;
}

// int64.new(number | decimal string | int64)
int New(lua_State* L) {
  if (lua_type(L, 1) == LUA_TSTRING) {
    const char* text = lua_tostring(L, 1);
    char* end = nullptr;
    // strtoll sets errno only on failure, so an old value must be cleared first. "12x" stops
    // before the x and an empty text consumes nothing; both are refused, as is a value out of
    // range.
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0') return luaL_error(L, "invalid int64 text '%s'", text);
    PushInt64(L, v);
    return 1;
  }
  std::int64_t v = 0;
  if (!Operand(L, 1, v)) return luaL_error(L, "bad argument #1 to 'int64.new' (integer or string expected)");
  PushInt64(L, v);
  return 1;
}

int ToNumber(lua_State* L) {
  lua_pushnumber(L, static_cast<lua_Number>(CheckOperand(L, 1)));
  return 1;
}

}  // namespace

void PushInt64(lua_State* L, std::int64_t value) {
  new (lua_newuserdata(L, sizeof(Int64Box))) Int64Box{&Keys::int64Tag, value};
  luaL_getmetatable(L, "int64");
  // Scripts can reach the registry (debug.getregistry): only a table is
  // ever a metatable.
  if (lua_istable(L, -1)) {
    lua_setmetatable(L, -2);
  } else {
    lua_pop(L, 1);
  }
}

bool IsInt64(lua_State* L, int index) {
  return ToBox(L, index) != nullptr;
}

std::int64_t ToInt64(lua_State* L, int index) {
  Int64Box* box = ToBox(L, index);
  return box ? box->value : 0;
}

bool IsExactInteger(lua_State* L, int index) {
  if (IsInt64(L, index)) return true;
  if (lua_type(L, index) != LUA_TNUMBER) return false;
  // Unlike Operand, the fraction is dropped before the test: 2.5 passes here, and ToExactInteger
  // gives 2.
  double d = std::trunc(lua_tonumber(L, index));
  return d >= -kMaxExactInteger && d <= kMaxExactInteger;
}

std::int64_t ToExactInteger(lua_State* L, int index) {
  if (Int64Box* box = ToBox(L, index)) return box->value;
  // lua_tonumber converts numeric strings too, so "5" gives 5 here although IsExactInteger refuses
  // it.
  double d = std::trunc(lua_tonumber(L, index));
  if (!(d >= -kMaxExactInteger && d <= kMaxExactInteger)) return 0;
  return static_cast<std::int64_t>(d);
}

void OpenInt64(lua_State* L) {
  luaL_newmetatable(L, "int64");
  const luaL_Reg meta[] = {{"__add", Add}, {"__sub", Sub},           {"__mul", Mul},    {"__div", Div},
                           {"__mod", Mod}, {"__unm", Unm},           {"__eq", Eq},      {"__lt", Lt},
                           {"__le", Le},   {"__tostring", ToString}, {nullptr, nullptr}};
  luaL_setfuncs(L, meta, 0);
  lua_pop(L, 1);
  lua_createtable(L, 0, 3);
  const luaL_Reg lib[] = {{"new", New}, {"tonumber", ToNumber}, {"tostring", ToString}, {nullptr, nullptr}};
  luaL_setfuncs(L, lib, 0);
  lua_setglobal(L, "int64");
}

}  // namespace Runtime::Lua
