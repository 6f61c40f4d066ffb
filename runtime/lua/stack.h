// Typed values on the Lua stack. Stack<T> has:
//   Push(L, value)  pushes the Lua counterpart;
//   Is(L, index)    true when the value converts to T (no allocation, never raises);
//   Get(L, index)   the converted value (call only after Is; the free
//                   Get<T> below checks and throws);
//   Name()          the expected type, for error texts.
// Bindings check every argument with Is before converting any (binding.h).
//
// Conversions: numbers to integers truncate toward zero and must fit the
// type; 64-bit integers are numbers of magnitude <= 2^53 or the int64
// userdata (pushed as a number when exact, else as int64); strings keep
// embedded zeros and accept nil as empty; engine objects accept nil and
// destroyed objects as nullptr.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <lua.hpp>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "runtime/lua/int64.h"
#include "runtime/lua/lua_exception.h"
#include "runtime/lua/lua_ref.h"
#include "runtime/lua/object_translator.h"

namespace Runtime::Lua {

template <class T, class Enable = void>
struct Stack;

template <class T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

template <class T>
void Push(lua_State* L, const T& value) {
  Stack<Plain<T>>::Push(L, value);
}
inline void Push(lua_State* L, const char* value) {
  if (value) {
    lua_pushstring(L, value);
  } else {
    lua_pushnil(L);
  }
}
template <std::size_t N>
void Push(lua_State* L, const char (&value)[N]) {
  lua_pushstring(L, value);
}
template <class T>
bool Is(lua_State* L, int index) {
  return Stack<Plain<T>>::Is(L, index);
}
// Checked: a value that does not convert throws InvalidArgumentsError,
// which a bound function's Guarded turns into its standard error.
template <class T>
Plain<T> Get(lua_State* L, int index) {
  if (!Stack<Plain<T>>::Is(L, index)) throw InvalidArgumentsError();
  return Stack<Plain<T>>::Get(L, index);
}

namespace detail {
// Protected call of the function below `nargs` arguments with the handler
// of `link`; see LuaState::TryCall.
CallResult TryCall(lua_State* L, const StateLink& link, int nargs, int nresults);
void PushEnumValue(lua_State* L, ClassKey key, std::int64_t value);
bool IsEnumValue(lua_State* L, int index, ClassKey key);
std::int64_t ToEnumValue(lua_State* L, int index);
// Number at `index` truncated, when finite and within [lo, hi].
inline bool NumberInRange(lua_State* L, int index, double lo, double hi) {
  if (lua_type(L, index) != LUA_TNUMBER) return false;
  double d = std::trunc(lua_tonumber(L, index));
  return d >= lo && d <= hi;  // false for NaN
}
}  // namespace detail

template <>
struct Stack<bool> {
  static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TBOOLEAN; }
  static bool Get(lua_State* L, int i) { return lua_toboolean(L, i) != 0; }
  static const char* Name() { return "boolean"; }
};

// Integers up to 32 bits.
template <class T>
struct Stack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && (sizeof(T) <= 4)>> {
  static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
  static bool Is(lua_State* L, int i) {
    return detail::NumberInRange(L, i, static_cast<double>(std::numeric_limits<T>::min()),
                                 static_cast<double>(std::numeric_limits<T>::max()));
  }
  static T Get(lua_State* L, int i) { return static_cast<T>(std::trunc(lua_tonumber(L, i))); }
  static const char* Name() { return "number"; }
};

// 64-bit integers. Unsigned values above INT64_MAX travel as the int64 of
// the same bits.
template <class T>
struct Stack<T, std::enable_if_t<std::is_integral_v<T> && (sizeof(T) == 8)>> {
  static void Push(lua_State* L, T v) {
    if constexpr (std::is_signed_v<T>) {
      if (v >= -static_cast<T>(1LL << 53) && v <= static_cast<T>(1LL << 53)) {
        lua_pushnumber(L, static_cast<lua_Number>(v));
        return;
      }
    } else {
      if (v <= (1ULL << 53)) {
        lua_pushnumber(L, static_cast<lua_Number>(v));
        return;
      }
    }
    PushInt64(L, static_cast<std::int64_t>(v));
  }
  static bool Is(lua_State* L, int i) {
    if (IsInt64(L, i)) return true;
    return detail::NumberInRange(L, i, std::is_signed_v<T> ? -kMaxExactInteger : 0.0, kMaxExactInteger);
  }
  static T Get(lua_State* L, int i) { return static_cast<T>(ToExactInteger(L, i)); }
  static const char* Name() { return "integer"; }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
  static T Get(lua_State* L, int i) {
    double d = lua_tonumber(L, i);
    if constexpr (std::is_same_v<T, float>) {
      // Keeps the conversion defined for values beyond float's range.
      constexpr double kMax = std::numeric_limits<float>::max();
      if (d > kMax) return std::numeric_limits<float>::infinity();
      if (d < -kMax) return -std::numeric_limits<float>::infinity();
    }
    return static_cast<T>(d);
  }
  static const char* Name() { return "number"; }
};

template <>
struct Stack<LuaInt64> {
  static void Push(lua_State* L, LuaInt64 v) { PushInt64(L, v.value); }
  static bool Is(lua_State* L, int i) { return IsExactInteger(L, i); }
  static LuaInt64 Get(lua_State* L, int i) { return {ToExactInteger(L, i)}; }
  static const char* Name() { return "int64"; }
};

template <>
struct Stack<std::string> {
  static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
  static bool Is(lua_State* L, int i) {
    int t = lua_type(L, i);
    return t == LUA_TSTRING || t == LUA_TNIL;
  }
  static std::string Get(lua_State* L, int i) {
    std::size_t n = 0;
    const char* s = lua_type(L, i) == LUA_TSTRING ? lua_tolstring(L, i, &n) : nullptr;
    return s ? std::string(s, n) : std::string();
  }
  static const char* Name() { return "string"; }
};

// Valid only while the value stays on the stack.
template <>
struct Stack<std::string_view> {
  static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
  static bool Is(lua_State* L, int i) { return Stack<std::string>::Is(L, i); }
  static std::string_view Get(lua_State* L, int i) {
    std::size_t n = 0;
    const char* s = lua_type(L, i) == LUA_TSTRING ? lua_tolstring(L, i, &n) : nullptr;
    return s ? std::string_view(s, n) : std::string_view();
  }
  static const char* Name() { return "string"; }
};

// Null for nil; valid only while the value stays on the stack.
template <>
struct Stack<const char*> {
  static void Push(lua_State* L, const char* v) { Lua::Push(L, v); }
  static bool Is(lua_State* L, int i) { return Stack<std::string>::Is(L, i); }
  static const char* Get(lua_State* L, int i) {
    return lua_type(L, i) == LUA_TSTRING ? lua_tostring(L, i) : nullptr;
  }
  static const char* Name() { return "string"; }
};

// Byte buffers travel as Lua strings.
template <>
struct Stack<std::vector<std::uint8_t>> {
  static void Push(lua_State* L, const std::vector<std::uint8_t>& v) {
    lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
  }
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static std::vector<std::uint8_t> Get(lua_State* L, int i) {
    std::size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    return std::vector<std::uint8_t>(s, s + n);
  }
  static const char* Name() { return "string"; }
};
template <>
struct Stack<std::span<const std::uint8_t>> {
  static void Push(lua_State* L, std::span<const std::uint8_t> v) {
    lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
  }
};

template <>
struct Stack<LuaFunction> {
  static void Push(lua_State* L, const LuaFunction& v) { v.Push(L); }
  static bool Is(lua_State* L, int i) {
    int t = lua_type(L, i);
    return t == LUA_TFUNCTION || t == LUA_TNIL;
  }
  static LuaFunction Get(lua_State* L, int i) { return LuaFunction(L, i); }
  static const char* Name() { return "function"; }
};

template <>
struct Stack<LuaTable> {
  static void Push(lua_State* L, const LuaTable& v) { v.Push(L); }
  static bool Is(lua_State* L, int i) {
    int t = lua_type(L, i);
    return t == LUA_TTABLE || t == LUA_TNIL;
  }
  static LuaTable Get(lua_State* L, int i) { return LuaTable(L, i); }
  static const char* Name() { return "table"; }
};

// Enums: the enum's userdata when the enum is registered in the state (see
// LuaState::BeginEnum), else a number. Numbers in range are accepted too.
template <class T>
struct Stack<T, std::enable_if_t<std::is_enum_v<T>>> {
  using U = std::underlying_type_t<T>;
  static void Push(lua_State* L, T v) {
    detail::PushEnumValue(L, TypeKey<T>(), static_cast<std::int64_t>(static_cast<U>(v)));
  }
  static bool Is(lua_State* L, int i) {
    return detail::IsEnumValue(L, i, TypeKey<T>()) || Stack<U>::Is(L, i);
  }
  static T Get(lua_State* L, int i) {
    if (lua_type(L, i) == LUA_TNUMBER) return static_cast<T>(Stack<U>::Get(L, i));
    return static_cast<T>(static_cast<U>(detail::ToEnumValue(L, i)));
  }
  static const char* Name() { return "enum"; }
};

// Engine objects by pointer.
template <class T>
struct Stack<T*, std::enable_if_t<std::is_base_of_v<Runtime::Object, T>>> {
  static void Push(lua_State* L, T* v) {
    PushObject(L, const_cast<Runtime::Object*>(static_cast<const Runtime::Object*>(v)));
  }
  static bool Is(lua_State* L, int i) {
    if (lua_type(L, i) == LUA_TNIL) return true;
    if (!IsObjectBox(L, i)) return false;
    Runtime::Object* o = ToObject(L, i);
    return !o || o->GetType().IsA(std::remove_cv_t<T>::StaticType());
  }
  static T* Get(lua_State* L, int i) { return static_cast<T*>(ToObject(L, i)); }
  static const char* Name() { return std::remove_cv_t<T>::StaticType().Name(); }
};

template <class T>
struct Stack<Runtime::Ref<T>> {
  static void Push(lua_State* L, const Runtime::Ref<T>& v) { PushObject(L, v.Get()); }
  static bool Is(lua_State* L, int i) { return Stack<T*>::Is(L, i); }
  static Runtime::Ref<T> Get(lua_State* L, int i) { return Runtime::Ref<T>(Stack<T*>::Get(L, i)); }
  static const char* Name() { return Stack<T*>::Name(); }
};

// Plain objects shared with Lua.
template <class T>
struct Stack<std::shared_ptr<T>, std::enable_if_t<!std::is_base_of_v<Runtime::Object, T>>> {
  static void Push(lua_State* L, const std::shared_ptr<T>& v) { PushShared(L, v); }
  static bool Is(lua_State* L, int i) {
    if (lua_type(L, i) == LUA_TNIL) return true;
    detail::Box* box = detail::ToBox(L, i);
    return box && detail::CastShared(L, box, TypeKey<std::remove_cv_t<T>>()) != nullptr;
  }
  static std::shared_ptr<T> Get(lua_State* L, int i) {
    detail::Box* box = detail::ToBox(L, i);
    if (!box) return nullptr;
    return std::shared_ptr<T>(box->owner,
                              static_cast<T*>(detail::CastShared(L, box, TypeKey<std::remove_cv_t<T>>())));
  }
  static const char* Name() { return "object"; }
};

// Plain objects by pointer (the userdata keeps them alive while on the stack).
template <class T>
struct Stack<T*, std::enable_if_t<std::is_class_v<T> && !std::is_base_of_v<Runtime::Object, T>>> {
  static void Push(lua_State* L, T* v) = delete;  // push a shared_ptr instead
  static bool Is(lua_State* L, int i) { return Stack<std::shared_ptr<T>>::Is(L, i); }
  static T* Get(lua_State* L, int i) {
    detail::Box* box = detail::ToBox(L, i);
    return box ? static_cast<T*>(detail::CastShared(L, box, TypeKey<std::remove_cv_t<T>>())) : nullptr;
  }
  static const char* Name() { return "object"; }
};

// Several results.
template <class... Ts>
struct Stack<std::tuple<Ts...>> {
  static void Push(lua_State* L, const std::tuple<Ts...>& v) {
    std::apply([L](const auto&... e) { (Lua::Push(L, e), ...); }, v);
  }
};

// Arrays push as sequences.
template <class T>
struct Stack<std::vector<T>, std::enable_if_t<!std::is_same_v<T, std::uint8_t>>> {
  static void Push(lua_State* L, const std::vector<T>& v) {
    lua_createtable(L, static_cast<int>(v.size()), 0);
    for (std::size_t k = 0; k < v.size(); ++k) {
      Lua::Push(L, v[k]);
      lua_rawseti(L, -2, static_cast<int>(k + 1));
    }
  }
};

// ---- LuaFunction and LuaTable templates ----

namespace detail {
inline constexpr int kUncheckedCallSlots = 4;
static_assert(kUncheckedCallSlots <= LUA_MINSTACK);
}  // namespace detail

template <class... Args>
bool LuaFunction::ProtectedCall(const char* caller, const LuaRef* self, int nresults, const Args&... args) const {
  const detail::StateLink* link = OpenLink();
  if (!link) return false;
  lua_State* L = link->L;
  const bool withSelf = self && self->IsValid();
  const int nargs = static_cast<int>(sizeof...(Args)) + (withSelf ? 1 : 0);
  // Calls of up to two arguments (the host's shapes: none, a number, a
  // text) push at most four values, which the LUA_MINSTACK (20) free slots
  // every user of the C API is given cover, as they cover lua_getfield and
  // the API's other pushes; longer calls check.
  if (nargs + 2 > detail::kUncheckedCallSlots) luaL_checkstack(L, nargs + 2, caller);
  lua_rawgeti(L, LUA_REGISTRYINDEX, link->traceback);
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref());
  if (withSelf) self->Push(L);
  (Lua::Push(L, args), ...);
  // The handler lies below the function and its arguments.
  if (lua_pcall(L, nargs, nresults, -(nargs + 2)) != 0) [[unlikely]]
    detail::ThrowCallError(L);
  return true;
}

template <class... Args>
void LuaFunction::Call(const Args&... args) const {
  if (ProtectedCall("LuaFunction::Call", nullptr, 0, args...)) lua_pop(L(), 1);
}

template <class R, class... Args>
R LuaFunction::Invoke(const Args&... args) const {
  if (!ProtectedCall("LuaFunction::Invoke", nullptr, 1, args...)) return R{};
  lua_State* L = this->L();
  if (!Stack<R>::Is(L, -1)) {
    const char* got = luaL_typename(L, -1);
    std::string text = std::string("Lua function returned ") + got + ", " + Stack<R>::Name() + " expected";
    lua_pop(L, 2);
    throw LuaException(text);
  }
  R value = Stack<R>::Get(L, -1);
  lua_pop(L, 2);  // the result and the handler
  return value;
}

template <class T>
T LuaTable::Get(std::string_view key, T fallback) const {
  lua_State* L = this->L();
  if (!L || !IsValid()) return fallback;
  Push(L);
  lua_pushlstring(L, key.data(), key.size());
  lua_rawget(L, -2);
  T value = Stack<T>::Is(L, -1) && !lua_isnil(L, -1) ? Stack<T>::Get(L, -1) : std::move(fallback);
  lua_pop(L, 2);
  return value;
}

template <class T>
T LuaTable::Get(int index, T fallback) const {
  lua_State* L = this->L();
  if (!L || !IsValid()) return fallback;
  Push(L);
  lua_rawgeti(L, -1, index);
  T value = Stack<T>::Is(L, -1) && !lua_isnil(L, -1) ? Stack<T>::Get(L, -1) : std::move(fallback);
  lua_pop(L, 2);
  return value;
}

template <class T>
void LuaTable::Set(std::string_view key, const T& value) const {
  lua_State* L = this->L();
  if (!L || !IsValid()) return;
  Push(L);
  lua_pushlstring(L, key.data(), key.size());
  Lua::Push(L, value);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

}  // namespace Runtime::Lua
