// Native objects in Lua: one userdata per native object.
//
// Engine objects (Runtime::Object) are boxed with a weak RefBase and cached
// in a weak table keyed by instance id, so pushing the same object twice
// gives the same userdata. Once the object is destroyed its userdata reads
// as null: IsNil(obj) is true, it converts to nullptr for C++, member access
// raises "attempt to use a destroyed <Type> (member '<name>')", and it equals
// every other destroyed object. tostring gives "<name> (<Type>)", where a
// component's name is its scene object's.
//
// Plain C++ objects are boxed with a shared_ptr (the userdata co-owns the
// object) and cached in a weak table keyed by address.
#pragma once

#include <cstdint>
#include <lua.hpp>
#include <memory>
#include <type_traits>

#include "runtime/scene/object.h"

namespace Runtime::Lua {

// Identity of a bound class: &T::StaticType() for engine types, TypeKey<T>()
// for everything else.
using ClassKey = const void*;

namespace detail {
template <class T>
struct TypeTag {
  static constexpr char id = 0;
};
}  // namespace detail

template <class T>
ClassKey TypeKey() {
  return &detail::TypeTag<T>::id;
}

template <class T>
ClassKey KeyOf() {
  if constexpr (std::is_base_of_v<Runtime::Object, T>) {
    return static_cast<const void*>(&T::StaticType());
  } else {
    return TypeKey<T>();
  }
}

// Converts a pointer to a class into a pointer to its registered base.
using Upcast = void* (*)(void*);

namespace detail {

enum class BoxKind : std::uint8_t { Object, Shared, Collected };

// The payload of an object userdata. Its __gc releases the members and marks
// it Collected (a collected engine box reads as a destroyed object). `tag`
// comes first and proves the userdata ours (see ToBox).
struct Box {
  const void* tag;
  BoxKind kind;
  ClassKey key;                 // Shared: the type pushed; Object: unused
  Runtime::RefBase object;      // Object
  std::shared_ptr<void> owner;  // Shared
  void* ptr = nullptr;          // Shared: the object as `key`
};

// The box at `index`, or null for any other value: a light userdata, a
// userdata of another kind, or one that only wears a class's metatable.
Box* ToBox(lua_State* L, int index);
// `box` as a pointer to class `target` (following registered bases), or null.
void* CastShared(lua_State* L, const Box* box, ClassKey target);
// Pushes and returns "Foo", "destroyed Foo" or the Lua type name, for
// error texts.
const char* DescribeValue(lua_State* L, int index);
// The script name of a registered class, or null.
const char* ClassName(lua_State* L, ClassKey key);

}  // namespace detail

// Pushes the object's userdata (nil for null). Its metatable is the class of
// the nearest registered type in the object's type chain.
void PushObject(lua_State* L, Runtime::Object* object);
// The object at `index`; null for nil, non-objects and destroyed objects.
Runtime::Object* ToObject(lua_State* L, int index);
// True when the value is an engine-object userdata (live or destroyed).
bool IsObjectBox(lua_State* L, int index);

// Pushes a plain object; `key` names its class (TypeKey<T>()).
void PushShared(lua_State* L, std::shared_ptr<void> owner, void* ptr, ClassKey key);
template <class T>
void PushShared(lua_State* L, const std::shared_ptr<T>& object) {
  if (!object) {
    lua_pushnil(L);
    return;
  }
  PushShared(L, std::const_pointer_cast<void>(std::static_pointer_cast<const void>(object)),
             const_cast<void*>(static_cast<const void*>(object.get())), TypeKey<std::remove_cv_t<T>>());
}

// Nil and destroyed engine objects (the script global IsNil(v) answers this).
bool IsNilValue(lua_State* L, int index);

}  // namespace Runtime::Lua
