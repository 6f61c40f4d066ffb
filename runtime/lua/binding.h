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
// "invalid arguments to method: Class.Member"; so does, with one signature,
// a self that is not a live instance of the class or a callback parameter
// given anything but a function (nil aside), and any value a binding's own
// code refuses (InvalidArgumentsError, thrown by the checked Get among
// others). Another wrong type with one signature raises
// "bad argument #N to 'Class.Member' (T expected, got U)".
// The "Class.Member" name is upvalue 1, which the registration API sets.
//
// The self: argument 1 of a member function, and of a free function
// registered on a class when its first parameter is an object of that class
// or of a base of it (the class key is upvalue 2, set for members of a
// class). Nil, a destroyed object and anything but an instance are refused.
#pragma once

#include <exception>
#include <functional>
#include <lua.hpp>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "runtime/lua/stack.h"

namespace Runtime::Lua {

// Runs `fn` (returning the number of results it pushed); a std::exception
// becomes a Lua error with its what() text. Lua errors pass through.
// "Class.Member" of the running bound function ("?" when unnamed).
const char* MemberName(lua_State* L);
// Raises "invalid arguments to method: Class.Member".
int InvalidArguments(lua_State* L);
// Raises "bad argument #index to 'Class.Member' (expected expected, got ...)".
int BadArgument(lua_State* L, int index, const char* expected);

template <class Fn>
int Guarded(lua_State* L, Fn&& fn) {
  int results = 0;
  enum { kOk, kRefused, kFailed } outcome = kOk;
  try {
    results = fn();
  } catch (const InvalidArgumentsError&) {
    outcome = kRefused;
  } catch (const std::exception& e) {
    outcome = kFailed;
    lua_pushstring(L, e.what());
  }
  // Raised outside the catch blocks.
  if (outcome == kRefused) return InvalidArguments(L);
  if (outcome == kFailed) return lua_error(L);
  return results;
}

namespace detail {
// True when the running bound function was registered on a class that is
// `target` or derives from it (upvalue 2; see the self above).
bool RegisteredOnClassOf(lua_State* L, ClassKey target);
}  // namespace detail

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

}  // namespace detail

// A live instance of T, as a member's self must be: not nil, not a destroyed
// object, nothing that only wears T's metatable. For hand-written members.
template <class T>
bool IsInstance(lua_State* L, int index) {
  return detail::SelfStack<T>::Is(L, index);
}

namespace detail {

template <class S>
constexpr int kSelfCount = std::is_void_v<typename S::Self> ? 0 : 1;
template <class S>
constexpr int kArity = kSelfCount<S> + static_cast<int>(std::tuple_size_v<typename S::Args>);

// A parameter that holds an object of a class: the self of a free function
// registered on that class when it comes first.
template <class P>
struct ObjectParam {
  static constexpr bool value = false;
};
template <class T>
struct ObjectParam<T*> {
  static constexpr bool value = std::is_class_v<T>;
  using Class = std::remove_cv_t<T>;
};
template <class T>
struct ObjectParam<Runtime::Ref<T>> {
  static constexpr bool value = true;
  using Class = std::remove_cv_t<T>;
};
template <class T>
struct ObjectParam<std::shared_ptr<T>> {
  static constexpr bool value = std::is_class_v<T>;
  using Class = std::remove_cv_t<T>;
};

template <class S>
constexpr bool FirstParamIsObject() {
  if constexpr (std::tuple_size_v<typename S::Args> == 0) {
    return false;
  } else {
    return ObjectParam<std::tuple_element_t<0, typename S::Args>>::value;
  }
}

// Whether argument 1 is the self (see the top of this file).
template <class S>
bool IsSelfArgument(lua_State* L) {
  if constexpr (kSelfCount<S> == 1) {
    return true;
  } else if constexpr (FirstParamIsObject<S>()) {
    using C = typename ObjectParam<std::tuple_element_t<0, typename S::Args>>::Class;
    return RegisteredOnClassOf(L, KeyOf<C>());
  } else {
    return false;
  }
}

// A free function's object parameter accepts nil and destroyed objects; as
// the self it takes only a live instance.
inline bool IsNoObject(lua_State* L, int i) {
  return lua_type(L, i) == LUA_TNIL || (IsObjectBox(L, i) && ToObject(L, i) == nullptr);
}

// Index of the first argument that does not convert, 0 when all do.
template <class S, std::size_t... I>
int FirstMismatch(lua_State* L, std::index_sequence<I...>) {
  constexpr int first = kSelfCount<S> + 1;
  int bad = 0;
  if constexpr (kSelfCount<S> == 1) {
    if (!SelfStack<typename S::Self>::Is(L, 1)) return 1;
  } else if constexpr (FirstParamIsObject<S>()) {
    if (IsNoObject(L, 1) && IsSelfArgument<S>(L)) return 1;
  }
  ((bad == 0 && !Stack<std::tuple_element_t<I, typename S::Args>>::Is(L, first + static_cast<int>(I))
        ? (bad = first + static_cast<int>(I))
        : 0),
   ...);
  return bad;
}

template <class P>
struct IsCallbackParam : std::false_type {};
template <class Sig>
struct IsCallbackParam<std::function<Sig>> : std::true_type {};

// Whether argument `index` is a callback parameter.
template <class S, std::size_t... I>
bool IsCallbackArgument(int index, std::index_sequence<I...>) {
  constexpr int first = kSelfCount<S> + 1;
  return ((index == first + static_cast<int>(I) &&
           IsCallbackParam<std::tuple_element_t<I, typename S::Args>>::value) ||
          ...);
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
  if (int bad = detail::FirstMismatch<S>(L, Seq{})) {
    if ((bad == 1 && detail::IsSelfArgument<S>(L)) || detail::IsCallbackArgument<S>(bad, Seq{}))
      return InvalidArguments(L);
    return BadArgument(L, bad, detail::ExpectedName<S>(bad, Seq{}));
  }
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
    if (lua_gettop(L) != 1 || !detail::SelfStack<C>::Is(L, 1)) return InvalidArguments(L);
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
    if (lua_gettop(L) != 2 || !detail::SelfStack<C>::Is(L, 1)) return InvalidArguments(L);
    if (!Stack<T>::Is(L, 2)) {
      if (detail::IsCallbackParam<T>::value) return InvalidArguments(L);
      return BadArgument(L, 2, Stack<T>::Name());
    }
    return Guarded(L, [L] {
      detail::SelfStack<C>::Get(L, 1)->*M = Stack<T>::Get(L, 2);
      return 0;
    });
  } else {
    using T = Plain<std::remove_pointer_t<decltype(M)>>;
    if (lua_gettop(L) != 1) return InvalidArguments(L);
    if (!Stack<T>::Is(L, 1)) {
      if (detail::IsCallbackParam<T>::value) return InvalidArguments(L);
      return BadArgument(L, 1, Stack<T>::Name());
    }
    return Guarded(L, [L] {
      *M = Stack<T>::Get(L, 1);
      return 0;
    });
  }
}

}  // namespace Runtime::Lua
