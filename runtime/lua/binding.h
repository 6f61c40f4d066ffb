// Turning C++ functions into Lua C functions.
//
//   RegFunction("Add", Function<&Foo::Add>);                 one signature
//   RegFunction("Set", Overloads<&Foo::SetA, &Foo::SetB>);   by count, then type
//   RegVar("x", FieldGet<&Foo::x>, FieldSet<&Foo::x>);
//   RegFunction("New", Construct<Foo, int>);
//
// A generated function first checks the argument count and every argument's
// type (Stack<T>::Is) and raises before any C++ object is built; then it
// converts, calls and pushes the result inside Guarded, which turns a C++
// exception into a Lua error carrying its text, raised outside the catch
// block. A member function takes its object as argument 1.
//
// Errors: a wrong count, or no fitting overload, raises
// "invalid arguments to method: Class.Member"; a wrong type with one
// signature raises "bad argument #N to 'Class.Member' (T expected, got U)".
// The "Class.Member" name is upvalue 1, which the registration API sets.
#pragma once

#include <exception>
#include <lua.hpp>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "runtime/lua/stack.h"

namespace Runtime::Lua {

// Runs `fn` (returning the number of results it pushed); a std::exception
// becomes a Lua error with its what() text. Lua errors pass through.
template <class Fn>
int Guarded(lua_State* L, Fn&& fn) {
  int results = 0;
  bool failed = false;
  try {
    results = fn();
  } catch (const std::exception& e) {
    failed = true;
    lua_pushstring(L, e.what());
  }
  if (failed) return lua_error(L);  // outside the catch block
  return results;
}

// "Class.Member" of the running bound function ("?" when unnamed).
const char* MemberName(lua_State* L);
// Raises "invalid arguments to method: Class.Member".
int InvalidArguments(lua_State* L);
// Raises "bad argument #index to 'Class.Member' (expected expected, got ...)".
int BadArgument(lua_State* L, int index, const char* expected);

namespace detail {

template <class F>
struct Signature;

template <class R, class... A>
struct Signature<R (*)(A...)> {
  using Ret = R;
  using Self = void;
  using Args = std::tuple<Plain<A>...>;
};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...)> {
  using Ret = R;
  using Self = C;
  using Args = std::tuple<Plain<A>...>;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) noexcept> : Signature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (C::*)(A...)> {};

// The object a member runs on: a live engine object or a plain object.
template <class C>
struct SelfStack {
  static bool Is(lua_State* L, int i) {
    if constexpr (std::is_base_of_v<Runtime::Object, C>) {
      Runtime::Object* o = ToObject(L, i);
      return o && o->GetType().IsA(C::StaticType());
    } else {
      return lua_type(L, i) != LUA_TNIL && Stack<C*>::Is(L, i);
    }
  }
  static C* Get(lua_State* L, int i) { return Stack<C*>::Get(L, i); }
  static const char* Name() {
    if constexpr (std::is_base_of_v<Runtime::Object, C>) {
      return C::StaticType().Name();
    } else {
      return "object";
    }
  }
};

template <class S>
constexpr int kSelfCount = std::is_void_v<typename S::Self> ? 0 : 1;
template <class S>
constexpr int kArity = kSelfCount<S> + static_cast<int>(std::tuple_size_v<typename S::Args>);

// Index of the first argument that does not convert, 0 when all do.
template <class S, std::size_t... I>
int FirstMismatch(lua_State* L, std::index_sequence<I...>) {
  constexpr int first = kSelfCount<S> + 1;
  int bad = 0;
  if constexpr (kSelfCount<S> == 1) {
    if (!SelfStack<typename S::Self>::Is(L, 1)) return 1;
  }
  ((bad == 0 && !Stack<std::tuple_element_t<I, typename S::Args>>::Is(L, first + static_cast<int>(I))
        ? (bad = first + static_cast<int>(I))
        : 0),
   ...);
  return bad;
}

template <class S, std::size_t... I>
const char* ExpectedName(int index, std::index_sequence<I...>) {
  if (kSelfCount<S> == 1 && index == 1) {
    if constexpr (kSelfCount<S> == 1) return SelfStack<typename S::Self>::Name();
  }
  const char* name = "value";
  constexpr int first = kSelfCount<S> + 1;
  ((index == first + static_cast<int>(I)
        ? (name = Stack<std::tuple_element_t<I, typename S::Args>>::Name(), 0)
        : 0),
   ...);
  return name;
}

template <class S>
bool Matches(lua_State* L) {
  using Seq = std::make_index_sequence<std::tuple_size_v<typename S::Args>>;
  return lua_gettop(L) == kArity<S> && FirstMismatch<S>(L, Seq{}) == 0;
}

template <class R>
int PushResult(lua_State* L, R&& value) {
  using T = Plain<R>;
  Lua::Push(L, value);
  if constexpr (requires { std::tuple_size<T>::value; }) {
    return static_cast<int>(std::tuple_size_v<T>);
  } else {
    return 1;
  }
}

// Converts, calls and pushes; arguments were checked.
template <auto F, std::size_t... I>
int CallChecked(lua_State* L, std::index_sequence<I...>) {
  using S = Signature<decltype(F)>;
  constexpr int first = kSelfCount<S> + 1;
  typename S::Args args{
      Stack<std::tuple_element_t<I, typename S::Args>>::Get(L, first + static_cast<int>(I))...};
  if constexpr (kSelfCount<S> == 1) {
    auto* self = SelfStack<typename S::Self>::Get(L, 1);
    if constexpr (std::is_void_v<typename S::Ret>) {
      (self->*F)(std::get<I>(args)...);
      return 0;
    } else {
      return PushResult(L, (self->*F)(std::get<I>(args)...));
    }
  } else {
    if constexpr (std::is_void_v<typename S::Ret>) {
      F(std::get<I>(args)...);
      return 0;
    } else {
      return PushResult(L, F(std::get<I>(args)...));
    }
  }
}

template <auto F>
int InvokeChecked(lua_State* L) {
  using S = Signature<decltype(F)>;
  using Seq = std::make_index_sequence<std::tuple_size_v<typename S::Args>>;
  return Guarded(L, [L] { return CallChecked<F>(L, Seq{}); });
}

template <auto F>
bool TryOverload(lua_State* L, int& results) {
  if (!Matches<Signature<decltype(F)>>(L)) return false;
  results = InvokeChecked<F>(L);
  return true;
}

template <class T, class... A>
auto Make(A... args) {
  if constexpr (std::is_base_of_v<Runtime::Object, T>) {
    return Runtime::New<T>(std::move(args)...);
  } else {
    return std::make_shared<T>(std::move(args)...);
  }
}

}  // namespace detail

// One signature: a free function, a static member or a member function.
template <auto F>
int Function(lua_State* L) {
  using S = detail::Signature<decltype(F)>;
  using Seq = std::make_index_sequence<std::tuple_size_v<typename S::Args>>;
  if (lua_gettop(L) != detail::kArity<S>) return InvalidArguments(L);
  if (int bad = detail::FirstMismatch<S>(L, Seq{}))
    return BadArgument(L, bad, detail::ExpectedName<S>(bad, Seq{}));
  return detail::InvokeChecked<F>(L);
}

// Several signatures: the first, in the order given, whose argument count and
// types fit.
template <auto... Fs>
int Overloads(lua_State* L) {
  int results = 0;
  if (!(detail::TryOverload<Fs>(L, results) || ...)) return InvalidArguments(L);
  return results;
}

// "New": an engine object through Runtime::New, a plain one through make_shared.
template <class T, class... A>
int Construct(lua_State* L) {
  return Function<&detail::Make<T, A...>>(L);
}

namespace detail {
template <class M>
struct FieldOf;
template <class C, class T>
struct FieldOf<T C::*> {
  using Class = C;
  using Type = T;
};
}  // namespace detail

// Getter and setter of a data member (instance, with the object as argument
// 1) or of a static variable (pointer to it, no object).
template <auto M>
int FieldGet(lua_State* L) {
  if constexpr (std::is_member_object_pointer_v<decltype(M)>) {
    using C = typename detail::FieldOf<decltype(M)>::Class;
    if (lua_gettop(L) != 1) return InvalidArguments(L);
    if (!detail::SelfStack<C>::Is(L, 1)) return BadArgument(L, 1, detail::SelfStack<C>::Name());
    return Guarded(L, [L] { return detail::PushResult(L, detail::SelfStack<C>::Get(L, 1)->*M); });
  } else {
    if (lua_gettop(L) != 0) return InvalidArguments(L);
    return Guarded(L, [L] { return detail::PushResult(L, *M); });
  }
}

template <auto M>
int FieldSet(lua_State* L) {
  if constexpr (std::is_member_object_pointer_v<decltype(M)>) {
    using C = typename detail::FieldOf<decltype(M)>::Class;
    using T = Plain<typename detail::FieldOf<decltype(M)>::Type>;
    if (lua_gettop(L) != 2) return InvalidArguments(L);
    if (!detail::SelfStack<C>::Is(L, 1)) return BadArgument(L, 1, detail::SelfStack<C>::Name());
    if (!Stack<T>::Is(L, 2)) return BadArgument(L, 2, Stack<T>::Name());
    return Guarded(L, [L] {
      detail::SelfStack<C>::Get(L, 1)->*M = Stack<T>::Get(L, 2);
      return 0;
    });
  } else {
    using T = Plain<std::remove_pointer_t<decltype(M)>>;
    if (lua_gettop(L) != 1) return InvalidArguments(L);
    if (!Stack<T>::Is(L, 1)) return BadArgument(L, 1, Stack<T>::Name());
    return Guarded(L, [L] {
      *M = Stack<T>::Get(L, 1);
      return 0;
    });
  }
}

}  // namespace Runtime::Lua
