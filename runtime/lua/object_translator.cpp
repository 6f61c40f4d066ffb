#include "runtime/lua/object_translator.h"

#include <new>
#include <string_view>

#include "runtime/scene/component.h"
#include "runtime/scene/game_object.h"
#include "runtime/lua/internal.h"
#include "runtime/lua/lua_state.h"

namespace Runtime::Lua {

using detail::Box;
using detail::BoxKind;
using detail::Keys;

namespace detail {

Box* ToBox(lua_State* L, int index) {
  return static_cast<Box*>(TaggedUserdata(L, index, Keys::boxTag, sizeof(Box)));
}

void* CastShared(lua_State* L, const Box* box, ClassKey target) {
  if (!box || box->kind != BoxKind::Shared) return nullptr;
  LuaState* state = LuaState::From(L);
  ClassKey key = box->key;
  void* ptr = box->ptr;
  for (int depth = 0; key && depth < 64; ++depth) {
    if (key == target) return ptr;
    const LuaState::ClassInfo* info = state ? state->FindClass(key) : nullptr;
    if (!info || !info->base || !info->upcast) return nullptr;
    ptr = info->upcast(ptr);
    key = info->base;
  }
  return nullptr;
}

const char* ClassName(lua_State* L, ClassKey key) {
  LuaState* state = LuaState::From(L);
  const LuaState::ClassInfo* info = state ? state->FindClass(key) : nullptr;
  return info ? info->name.c_str() : nullptr;
}

const char* DescribeValue(lua_State* L, int index) {
  if (Box* box = ToBox(L, index)) {
    if (box->kind == BoxKind::Shared) {
      const char* name = ClassName(L, box->key);
      return lua_pushfstring(L, "%s", name ? name : "object");
    }
    Runtime::Object* object = box->kind == BoxKind::Object ? box->object.GetObject() : nullptr;
    if (!object) return lua_pushfstring(L, "%s", "destroyed object");
    return lua_pushfstring(L, "%s", object->GetType().Name());
  }
  return lua_pushfstring(L, "%s", luaL_typename(L, index));
}

namespace {

// The script name of the class table at `index` ("Object" for placeholders).
const char* TableName(lua_State* L, int index) {
  lua_pushliteral(L, ".name");
  lua_rawget(L, index);
  const char* name = lua_isstring(L, -1) ? lua_tostring(L, -1) : "Object";
  lua_pop(L, 1);  // the name stays alive in the class table
  return name;
}

bool IsDestroyedBox(const Box* box) {
  return box && (box->kind == BoxKind::Collected ||
                 (box->kind == BoxKind::Object && box->object.GetObject() == nullptr));
}

// Replaces the class table at `chain` with its base class table; false, with
// the stack as it was, at the root of the chain.
bool StepToBase(lua_State* L, int chain) {
  lua_pushliteral(L, ".base");
  lua_rawget(L, chain);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  lua_replace(L, chain);
  return true;
}

// Pushes the accessor of `key` (at 2) from the class table at `chain`:
// `accessors` names its getter (".get") or setter (".set") table. Nil when
// there is none.
void PushAccessor(lua_State* L, int chain, std::string_view accessors) {
  lua_pushlstring(L, accessors.data(), accessors.size());
  lua_rawget(L, chain);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  lua_remove(L, -2);
}

// Looks `key` (at 2) up along the class chain starting at the table at
// `chain`, which it replaces. Pushes the raw member or the getter's result
// (the getter is called with `self`, or with nothing when self is 0).
int LookUpMember(lua_State* L, int chain, int self) {
  for (int depth = 0; depth < 64; ++depth) {
    lua_pushvalue(L, 2);
    lua_rawget(L, chain);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
    PushAccessor(L, chain, ".get");
    if (lua_isfunction(L, -1)) {
      if (self) lua_pushvalue(L, self);
      lua_call(L, self ? 1 : 0, 1);
      return 1;
    }
    lua_pop(L, 1);
    if (!StepToBase(L, chain)) break;
  }
  lua_pushnil(L);
  return 1;
}

// Finds the setter of `key` (at 2) along the chain at `chain`. Pushes it and
// returns 1, or returns 0 (nothing pushed) with `readOnly` set when only a
// getter exists.
int FindSetter(lua_State* L, int chain, bool& readOnly) {
  readOnly = false;
  for (int depth = 0; depth < 64; ++depth) {
    PushAccessor(L, chain, ".set");
    if (lua_isfunction(L, -1)) return 1;
    lua_pop(L, 1);
    PushAccessor(L, chain, ".get");
    readOnly = readOnly || !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!StepToBase(L, chain)) break;
  }
  return 0;
}

// The member key (at 2) as error messages show it.
const char* KeyText(lua_State* L) {
  return lua_isstring(L, 2) ? lua_tostring(L, 2) : luaL_typename(L, 2);
}

int DestroyedError(lua_State* L) {
  // A script may have taken the metatable away (debug.setmetatable).
  const char* name = lua_getmetatable(L, 1) ? TableName(L, lua_gettop(L)) : "Object";
  const char* key = KeyText(L);
  return luaL_error(L, "attempt to use a destroyed %s (member '%s')", name, key);
}

// (object, key)
int InstanceIndex(lua_State* L) {
  lua_settop(L, 2);
  if (IsDestroyedBox(ToBox(L, 1))) return DestroyedError(L);
  if (!lua_getmetatable(L, 1)) return 0;
  return LookUpMember(L, 3, 1);
}

// (object, key, value). Scripts reach the metamethods of a class table and
// may call them with anything: a value without a metatable has no members.
int InstanceNewIndex(lua_State* L) {
  lua_settop(L, 3);
  if (IsDestroyedBox(ToBox(L, 1))) return DestroyedError(L);
  if (!lua_getmetatable(L, 1)) return luaL_error(L, "field or property %s does not exist", KeyText(L));
  // 4: the metatable
  const char* name = TableName(L, 4);
  lua_pushvalue(L, 4);  // 5: walked along the chain
  bool readOnly = false;
  if (FindSetter(L, 5, readOnly)) {
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 3);
    lua_call(L, 2, 0);
    return 0;
  }
  const char* key = KeyText(L);
  if (readOnly) return luaL_error(L, "property %s.%s is read-only", name, key);
  return luaL_error(L, "field or property %s does not exist in %s", key, name);
}

// (class table, key); nothing for a value that is no table.
int StaticIndex(lua_State* L) {
  lua_settop(L, 2);
  if (!lua_istable(L, 1)) return 0;
  lua_pushvalue(L, 1);
  return LookUpMember(L, 3, 0);
}

// (class table, key, value): setters first; other keys are stored in the table.
int StaticNewIndex(lua_State* L) {
  lua_settop(L, 3);
  if (!lua_istable(L, 1)) return luaL_error(L, "field or property %s does not exist", KeyText(L));
  lua_pushvalue(L, 1);  // 4
  bool readOnly = false;
  if (FindSetter(L, 4, readOnly)) {
    lua_pushvalue(L, 3);
    lua_call(L, 1, 0);
    return 0;
  }
  if (readOnly) {
    const char* name = TableName(L, 1);
    const char* key = KeyText(L);
    return luaL_error(L, "property %s.%s is read-only", name, key);
  }
  lua_settop(L, 3);
  lua_rawset(L, 1);
  return 0;
}

int BoxGc(lua_State* L) {
  Box* box = ToBox(L, 1);
  if (box && box->kind != BoxKind::Collected) {
    box->object.Reset();
    box->owner.reset();
    box->ptr = nullptr;
    box->kind = BoxKind::Collected;
  }
  return 0;
}

// A component goes by its scene object's name, as the engine shows it.
const std::string& DisplayName(const Runtime::Object& object) {
  if (object.IsA<Runtime::Component>()) {
    if (const Runtime::GameObject* go = static_cast<const Runtime::Component&>(object).gameObject())
      return go->name();
  }
  return object.name();
}

int BoxToString(lua_State* L) {
  Box* box = ToBox(L, 1);
  if (!box) {
    lua_pushstring(L, luaL_typename(L, 1));
  } else if (box->kind == BoxKind::Shared) {
    const char* name = lua_getmetatable(L, 1) ? TableName(L, lua_gettop(L)) : "object";
    lua_pushfstring(L, "%s: %p", name, box->ptr);
  } else {
    Runtime::Object* object = box->kind == BoxKind::Object ? box->object.GetObject() : nullptr;
    if (object) {
      lua_pushfstring(L, "%s (%s)", DisplayName(*object).c_str(), object->GetType().Name());
    } else {
      lua_pushliteral(L, "null");
    }
  }
  return 1;
}

int BoxEq(lua_State* L) {
  Box* a = ToBox(L, 1);
  Box* b = ToBox(L, 2);
  bool equal = false;
  if (a && b) {
    bool aShared = a->kind == BoxKind::Shared;
    bool bShared = b->kind == BoxKind::Shared;
    if (aShared && bShared) {
      equal = a->ptr == b->ptr;
    } else if (!aShared && !bShared) {
      auto object = [](Box* x) { return x->kind == BoxKind::Object ? x->object.GetObject() : nullptr; };
      equal = object(a) == object(b);
    }
  }
  lua_pushboolean(L, equal);
  return 1;
}

int LuaIsNil(lua_State* L) {
  lua_pushboolean(L, IsNilValue(L, 1));
  return 1;
}

void PushClassTableForType(lua_State* L, const Runtime::Type& type) {
  LuaState* state = LuaState::From(L);
  const Runtime::Type* t = &type;
  while (t && !(state && state->FindClass(t))) t = t->Base();
  PushClassTable(L,
                 t ? static_cast<const void*>(t) : static_cast<const void*>(&Runtime::Object::StaticType()));
}

}  // namespace

void PushClassTable(lua_State* L, const void* key) {
  PushRegistryTable(L, &Keys::classes);
  lua_pushlightuserdata(L, const_cast<void*>(key));
  lua_rawget(L, -2);
  if (lua_istable(L, -1)) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  lua_createtable(L, 0, 12);
  int cls = lua_gettop(L);
  const luaL_Reg meta[] = {{"__index", InstanceIndex},
                           {"__newindex", InstanceNewIndex},
                           {"__gc", BoxGc},
                           {"__tostring", BoxToString},
                           {"__eq", BoxEq},
                           {nullptr, nullptr}};
  for (const luaL_Reg* r = meta; r->name; ++r) {
    lua_pushcfunction(L, r->func);
    lua_setfield(L, cls, r->name);
  }
  lua_newtable(L);
  lua_setfield(L, cls, ".get");
  lua_newtable(L);
  lua_setfield(L, cls, ".set");
  PushRegistryTable(L, &Keys::staticMeta);
  lua_setmetatable(L, cls);
  lua_pushlightuserdata(L, const_cast<void*>(key));
  lua_pushvalue(L, cls);
  lua_rawset(L, -4);
  lua_remove(L, -2);
}

void OpenObjectTranslator(lua_State* L) {
  PushRegistryTable(L, &Keys::staticMeta);
  lua_pushcfunction(L, StaticIndex);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, StaticNewIndex);
  lua_setfield(L, -2, "__newindex");
  lua_pop(L, 1);
  PushRegistryTable(L, &Keys::objects, "v");
  PushRegistryTable(L, &Keys::shared, "v");
  lua_pop(L, 2);
  lua_pushcfunction(L, LuaIsNil);
  lua_setglobal(L, "IsNil");
}

}  // namespace detail

void PushObject(lua_State* L, Runtime::Object* object) {
  if (!object) {
    lua_pushnil(L);
    return;
  }
  detail::PushRegistryTable(L, &Keys::objects, "v");
  lua_rawgeti(L, -1, object->GetInstanceID());
  Box* found = detail::ToBox(L, -1);
  if (found && found->kind == BoxKind::Object && found->object.GetObject() == object) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  void* memory = lua_newuserdata(L, sizeof(Box));
  new (memory) Box{&Keys::boxTag, BoxKind::Object, nullptr, Runtime::RefBase(object), {}, nullptr};
  detail::PushClassTableForType(L, object->GetType());
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_rawseti(L, -3, object->GetInstanceID());
  lua_remove(L, -2);
}

Runtime::Object* ToObject(lua_State* L, int index) {
  Box* box = detail::ToBox(L, index);
  return box && box->kind == BoxKind::Object ? box->object.GetObject() : nullptr;
}

bool IsObjectBox(lua_State* L, int index) {
  Box* box = detail::ToBox(L, index);
  return box && box->kind != BoxKind::Shared;
}

void PushShared(lua_State* L, std::shared_ptr<void> owner, void* ptr, ClassKey key) {
  if (!ptr) {
    lua_pushnil(L);
    return;
  }
  detail::PushRegistryTable(L, &Keys::shared, "v");
  lua_pushlightuserdata(L, ptr);
  lua_rawget(L, -2);
  Box* found = detail::ToBox(L, -1);
  if (found && found->kind == BoxKind::Shared && found->ptr == ptr && found->key == key) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  void* memory = lua_newuserdata(L, sizeof(Box));
  new (memory) Box{&Keys::boxTag, BoxKind::Shared, key, {}, std::move(owner), ptr};
  LuaState* state = LuaState::From(L);
  detail::PushClassTable(L, state && state->FindClass(key) ? key : static_cast<const void*>(&Keys::shared));
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, ptr);
  lua_pushvalue(L, -2);
  lua_rawset(L, -4);
  lua_remove(L, -2);
}

bool IsNilValue(lua_State* L, int index) {
  if (lua_isnoneornil(L, index)) return true;
  Box* box = detail::ToBox(L, index);
  return box && box->kind != BoxKind::Shared && ToObject(L, index) == nullptr;
}

}  // namespace Runtime::Lua
