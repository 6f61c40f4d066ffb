// The int64 value type: a userdata carrying a signed 64-bit integer, with
// arithmetic (+ - * / % and unary minus, wrapping; / and % truncate like C
// and refuse a zero divisor), comparisons and tostring. The global table
// "int64" has new(number|string|int64), tonumber(v) and tostring(v).
//
// Lua 5.1 compares values of different types as unequal, so an int64 never
// equals a plain number; convert one side first.
#pragma once

#include <cstdint>
#include <lua.hpp>

namespace Runtime::Lua {

// A value that always travels as the int64 userdata.
struct LuaInt64 {
  std::int64_t value = 0;
  bool operator==(const LuaInt64&) const = default;
};

// Largest magnitude a Lua number carries exactly.
inline constexpr double kMaxExactInteger = 9007199254740992.0;  // 2^53

void PushInt64(lua_State* L, std::int64_t value);
bool IsInt64(lua_State* L, int index);
// The value of an int64 userdata; 0 for anything else.
std::int64_t ToInt64(lua_State* L, int index);
// An int64 userdata, or a number that is an integer of magnitude <= 2^53.
bool IsExactInteger(lua_State* L, int index);
std::int64_t ToExactInteger(lua_State* L, int index);

// Installs the metatable and the global "int64" table.
void OpenInt64(lua_State* L);

}  // namespace Runtime::Lua
