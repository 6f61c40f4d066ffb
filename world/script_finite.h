// Positions, speeds and distances from the scripts must be finite before
// they reach a transform or a cast: a field setter that refuses the rest
// with an error line, and the check itself.
#pragma once

#include <cmath>
#include <string>

#include "runtime/log.h"
#include "runtime/lua/binding.h"
#include "runtime/lua/script_math.h"
#include "runtime/math.h"

namespace WorldScript {

inline bool Finite(float v) { return std::isfinite(v); }
inline bool Finite(const Runtime::Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline bool Finite(const Runtime::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Finite(bool) { return true; }

// True when finite; otherwise logs "<what>: not a finite number".
template <class T>
bool Accept(const char* what, const T& v) {
  if (Finite(v)) return true;
  Runtime::Debug::LogError(std::string(what) + ": not a finite number");
  return false;
}

// FieldSet for members of number and vector types: a value that is not
// finite is refused with an error line and leaves the field as it was.
template <auto M>
int FiniteFieldSet(lua_State* L) {
  using namespace Runtime::Lua;
  using C = typename Runtime::Lua::detail::FieldOf<decltype(M)>::Class;
  using T = Plain<typename Runtime::Lua::detail::FieldOf<decltype(M)>::Type>;
  if (lua_gettop(L) != 2 || !Runtime::Lua::detail::SelfStack<C>::Is(L, 1)) return InvalidArguments(L);
  if (!Stack<T>::Is(L, 2)) return BadArgument(L, 2, Stack<T>::Name());
  return Guarded(L, [L] {
    const T v = Stack<T>::Get(L, 2);
    if (Accept("a field set by the scripts", v)) Runtime::Lua::detail::SelfStack<C>::Get(L, 1)->*M = v;
    return 0;
  });
}

}  // namespace WorldScript
