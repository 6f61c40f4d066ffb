// The registration API of LuaState: modules, classes, enums, static
// libraries, functions, variables and events.
#include <new>
#include <stdexcept>

#include "runtime/lua/binding.h"
#include "runtime/lua/internal.h"
#include "runtime/lua/lua_state.h"

namespace Runtime::Lua {

using detail::Keys;

// Reads the name from upvalue 1, where PushMemberUpvalues and RegEvent put it for the closures
// they build. A closure without that upvalue gives a null string, and the "?" keeps the error
// texts printable.
const char* MemberName(lua_State* L) {
  const char* name = lua_tostring(L, lua_upvalueindex(1));
  return name ? name : "?";
}

// luaL_error does not return; the int result only lets a binding write `return
// InvalidArguments(L);` as its last step.
int InvalidArguments(lua_State* L) {
  return luaL_error(L, "invalid arguments to method: %s", MemberName(L));
}

int BadArgument(lua_State* L, int index, const char* expected) {
  const char* got = detail::DescribeValue(L, index);
  return luaL_error(L, "bad argument #%d to '%s' (%s expected, got %s)", index, MemberName(L), expected, got);
}

namespace detail {

// Tells whether the running closure was registered on `target` or on a class deriving from it. It
// starts at the class key in upvalue 2, which PushMemberUpvalues adds in class scopes only, so
// module functions fail the first test.
bool RegisteredOnClassOf(lua_State* L, ClassKey target) {
  if (lua_type(L, lua_upvalueindex(2)) != LUA_TLIGHTUSERDATA) return false;
  ClassKey key = lua_touserdata(L, lua_upvalueindex(2));
  LuaState* state = LuaState::From(L);
  // The key is compared before it is looked up, so a base that was named in BeginClass but never
  // registered still matches. With A deriving from B and B from C, target C is found at depth 2.
  // The limit of 64 ends the walk even if the bases form a cycle.
  for (int depth = 0; key && state && depth < 64; ++depth) {
    if (key == target) return true;
    const LuaState::ClassInfo* info = state->FindClass(key);
    if (!info) return false;
    key = info->base;
  }
  return false;
}

// Payload of an enum userdata. The tag is the same address for every enum and only says that this
// is an enum box; `key` says which enum, so code that accepts one particular enum must compare it
// too.
struct EnumBox {
  const void* tag;
  ClassKey key;
  std::int64_t value;
};

namespace {

// Pushes the enum metatable of `key`, or nil when the enum is not registered.
void PushEnumMeta(lua_State* L, ClassKey key) {
  PushRegistryTable(L, &Keys::enums);
  lua_pushlightuserdata(L, const_cast<void*>(key));
  lua_rawget(L, -2);
  lua_remove(L, -2);
}

// Pushes table[field] and returns true when `table` (an absolute or pseudo
// index) and that field are both tables; pushes nothing otherwise. Scripts
// reach an enum's tables through debug.getmetatable and debug.getregistry,
// so their shape is checked before any raw access.
bool PushTableField(lua_State* L, int table, const char* field) {
  if (!lua_istable(L, table)) return false;
  lua_pushstring(L, field);
  lua_rawget(L, table);
  if (lua_istable(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

// Accepts a box of any enum and gives null for other values, which the callers test before reading
// fields.
EnumBox* ToEnumBox(lua_State* L, int index) {
  return static_cast<EnumBox*>(TaggedUserdata(L, index, Keys::enumTag, sizeof(EnumBox)));
}

// (enum table, key): the visible values, then the enum's functions.
int EnumIndex(lua_State* L) {
  lua_settop(L, 2);
  if (!lua_istable(L, lua_upvalueindex(1))) return 0;
  // Values are looked up before functions, so a visible value hides a function of the same name.
  // Both lookups are raw, so a missing key gives nil without running a metamethod.
  if (PushTableField(L, lua_upvalueindex(1), ".values")) {
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 2);
  }
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  return 1;
}

// The enum table that scripts hold stays empty, so every ordinary assignment is to a missing key
// and ends up here, even for an existing value name.
int EnumNewIndex(lua_State* L) {
  lua_getfield(L, lua_upvalueindex(1), ".name");
  return luaL_error(L, "enum %s is read-only", lua_tostring(L, -1));
}

int EnumToString(lua_State* L) {
  EnumBox* box = ToEnumBox(L, 1);
  if (!box) return 0;
  PushEnumMeta(L, box->key);
  // With no metatable the top of the stack is nil, PushTableField pushes nothing, and the number
  // is printed instead. The same happens to a value without a name: an unnamed 7 prints as "7".
  if (PushTableField(L, lua_gettop(L), ".names")) {
    lua_pushnumber(L, static_cast<lua_Number>(box->value));
    lua_rawget(L, -2);
    if (lua_type(L, -1) == LUA_TSTRING) return 1;
  }
  lua_pushfstring(L, "%d", static_cast<int>(box->value));
  return 1;
}

// Both key and value must agree, so value 1 of one enum never equals value 1 of another.
int EnumEq(lua_State* L) {
  EnumBox* a = ToEnumBox(L, 1);
  EnumBox* b = ToEnumBox(L, 2);
  lua_pushboolean(L, a && b && a->key == b->key && a->value == b->value);
  return 1;
}

int EnumToInt(lua_State* L) {
  EnumBox* box = ToEnumBox(L, 1);
  if (!box) return luaL_error(L, "bad argument #1 to 'ToInt' (enum expected, got %s)", luaL_typename(L, 1));
  lua_pushnumber(L, static_cast<lua_Number>(box->value));
  return 1;
}

// IntToEnum(number) -> the enum value; upvalue 1 is the name, 2 the key.
int IntToEnum(lua_State* L) {
  if (lua_gettop(L) != 1) return InvalidArguments(L);
  // The bounds span the signed and unsigned 32-bit ranges together. The test truncates first, as
  // the cast below does, so 2.7 becomes 2. Numeric strings are refused, and the value needs no
  // registered name.
  if (!NumberInRange(L, 1, -2147483648.0, 4294967295.0)) return BadArgument(L, 1, "number");
  auto value = static_cast<std::int64_t>(lua_tonumber(L, 1));
  PushEnumValue(L, lua_touserdata(L, lua_upvalueindex(2)), value);
  return 1;
}

// ---- events ----

// Getter: (object) or () -> a proxy {self, add, remove}.
int EventGet(lua_State* L) {
  lua_createtable(L, 0, 3);
  // The new table is already on the stack, so a top of 2 or more means that an object was passed
  // at index 1. Without one, `self` stays unset and CallEventOp leaves it out of the call.
  if (lua_gettop(L) >= 2) {
    lua_pushvalue(L, 1);
    lua_setfield(L, -2, "self");
  }
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_setfield(L, -2, "add");
  lua_pushvalue(L, lua_upvalueindex(3));
  lua_setfield(L, -2, "remove");
  // This shared metatable supplies + and - as well as Add and Remove, and it is also what
  // IsEventProxy recognises.
  PushRegistryTable(L, &Keys::eventMeta);
  lua_setmetatable(L, -2);
  return 1;
}

// Identifies a proxy by its metatable being the very table in the registry. The stack is left as
// it was on both outcomes.
bool IsEventProxy(lua_State* L, int index) {
  if (!lua_istable(L, index) || !lua_getmetatable(L, index)) return false;
  PushRegistryTable(L, &Keys::eventMeta);
  bool is = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return is;
}

// Setter: the proxy an event operator returned is accepted (a no-op); any
// other value goes to the event's assign function (upvalue 2) when it has
// one, with the setter's arguments.
int EventSet(lua_State* L) {
  const int top = lua_gettop(L);
  // In `obj.Changed = obj.Changed + f` the + has already added f and returned the proxy, so the
  // assignment that follows has nothing left to do. Without this case that usual form would end in
  // the error below.
  if (top > 0 && IsEventProxy(L, top)) return 0;
  if (!lua_isfunction(L, lua_upvalueindex(2)))
    return luaL_error(L, "event %s can only be changed with + and -", MemberName(L));
  lua_pushvalue(L, lua_upvalueindex(2));
  // The assign function must lie below its arguments for lua_call, hence the insert at index 1,
  // which shifts the `top` arguments up by one.
  lua_insert(L, 1);
  lua_call(L, top, 0);
  return 0;
}

// Calls proxy[which](self?, args from `first` on).
void CallEventOp(lua_State* L, const char* which, int first) {
  // Taken before anything is pushed, so the loop below copies only the caller's arguments and not
  // the function or `self`.
  int top = lua_gettop(L);
  lua_getfield(L, 1, which);
  lua_getfield(L, 1, "self");
  int n = 0;
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
  } else {
    n = 1;
  }
  for (int i = first; i <= top; ++i) lua_pushvalue(L, i);
  // For `proxy + f` on an object, top is 2, first is 2 and n is 1, which gives 2 arguments: self
  // and f. For a static event n is 0 and only f is passed.
  lua_call(L, n + top - first + 1, 0);
}

int EventAddOp(lua_State* L) {
  lua_settop(L, 2);
  CallEventOp(L, "add", 2);
  // Leaves the proxy as the result, so that operators can be chained and EventSet recognises the
  // assigned value.
  lua_settop(L, 1);
  return 1;
}
int EventSubOp(lua_State* L) {
  lua_settop(L, 2);
  CallEventOp(L, "remove", 2);
  lua_settop(L, 1);
  return 1;
}
// Unlike the operator, `proxy:Add(...)` forwards every argument after the proxy and returns
// nothing.
int EventAddMethod(lua_State* L) {
  CallEventOp(L, "add", 2);
  return 0;
}
int EventRemoveMethod(lua_State* L) {
  CallEventOp(L, "remove", 2);
  return 0;
}

}  // namespace

// Pushes exactly one value: the cached box of `value`, a new box, or a plain number when the enum
// has no usable metatable. Thanks to the cache, repeated pushes of a value give the same userdata,
// so it also works as a table key in scripts.
void PushEnumValue(lua_State* L, ClassKey key, std::int64_t value) {
  PushEnumMeta(L, key);
  const int meta = lua_gettop(L);
  if (!PushTableField(L, meta, ".cache")) {
    lua_settop(L, meta - 1);
    lua_pushnumber(L, static_cast<lua_Number>(value));
    return;
  }
  const int cache = meta + 1;
  lua_pushnumber(L, static_cast<lua_Number>(value));
  lua_rawget(L, cache);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    // Lua owns this memory and frees it on collection. The box holds only pointers and a number,
    // so no __gc is needed. The cache has ordinary strong references, which keep the box alive as
    // long as the cache itself.
    new (lua_newuserdata(L, sizeof(EnumBox))) EnumBox{&Keys::enumTag, key, value};
    if (PushTableField(L, meta, ".valueMeta")) lua_setmetatable(L, -2);
    lua_pushnumber(L, static_cast<lua_Number>(value));
    lua_pushvalue(L, -2);
    lua_rawset(L, cache);  // cache[value] = box
  }
  // The stack is now metatable, cache, box. Moving the box into the metatable's slot and cutting
  // the stack there leaves the box alone.
  lua_replace(L, meta);
  lua_settop(L, meta);
}

bool IsEnumValue(lua_State* L, int index, ClassKey key) {
  EnumBox* box = ToEnumBox(L, index);
  return box && box->key == key;
}

// Gives 0 for anything that is not an enum box, which looks the same as a real value 0; check with
// IsEnumValue first.
std::int64_t ToEnumValue(lua_State* L, int index) {
  EnumBox* box = ToEnumBox(L, index);
  return box ? box->value : 0;
}

}  // namespace detail

const LuaState::ClassInfo* LuaState::FindClass(ClassKey key) const {
  auto it = classes_.find(key);
  return it == classes_.end() ? nullptr : &it->second;
}

// Checks the state, then the innermost scope only. After it returns, `scopes_` is not empty, which
// PushScopeName and PushMemberUpvalues rely on when they read its last entry. Misuse throws
// std::logic_error before the caller has touched the Lua stack.
void LuaState::RequireScope(std::initializer_list<Scope> allowed, const char* what) {
  if (!L_) throw std::logic_error(std::string(what) + ": the Lua state is closed");
  if (scopes_.empty()) throw std::logic_error(std::string(what) + " outside any module");
  for (Scope s : allowed) {
    if (scopes_.back().kind == s) return;
  }
  throw std::logic_error(std::string(what) + " is not allowed in scope " + scopes_.back().name);
}

// Uses the innermost scope name alone: member Open in module UI inside Game becomes "UI.Open", and
// a member of the root module is just "Open".
void LuaState::PushScopeName(const char* member) {
  const std::string& scope = scopes_.back().name;
  if (scope.empty()) {
    lua_pushstring(L_, member);
  } else {
    lua_pushfstring(L_, "%s.%s", scope.c_str(), member);
  }
}

// Pushes the upvalues and returns how many there are, so it can be written as the count argument
// of lua_pushcclosure: arguments are evaluated before the call, when the values must already be on
// the stack. The order is fixed, with the name at 1 and the class key at 2.
int LuaState::PushMemberUpvalues(const char* member) {
  PushScopeName(member);
  if (scopes_.back().kind != Scope::Class) return 1;
  lua_pushlightuserdata(L_, const_cast<void*>(scopes_.back().type));
  return 2;
}

// An open scope keeps its table on top of the Lua stack until the matching End call pops it.
// Registration methods find their target there, so each must leave the stack as it found it.
void LuaState::BeginModule(const char* name) {
  if (!L_) throw std::logic_error("BeginModule: the Lua state is closed");
  ++counts_.modules;
  if (!name || !*name) {
    if (!scopes_.empty()) throw std::logic_error("the root module opens only at the top");
    lua_pushvalue(L_, LUA_GLOBALSINDEX);
    scopes_.push_back({Scope::Module, ""});
    return;
  }
  RequireScope({Scope::Module, Scope::Class}, "BeginModule");
  lua_getfield(L_, -1, ".name");
  std::string parent = lua_isstring(L_, -1) ? lua_tostring(L_, -1) : "";
  lua_pop(L_, 1);
  // The stored ".name" is the dotted path, for example "Game.UI" for UI inside Game, while the
  // scope entry keeps only "UI". LazyIndex builds its lookup key from the stored path.
  std::string full = parent.empty() ? name : parent + "." + name;
  lua_pushstring(L_, name);
  lua_rawget(L_, -2);
  // An existing table is reopened with its contents, so one module can be filled in several
  // places. Only a missing or non-table entry is replaced.
  if (!lua_istable(L_, -1)) {
    lua_pop(L_, 1);
    lua_newtable(L_);
    lua_pushstring(L_, full.c_str());
    lua_setfield(L_, -2, ".name");
    // The stack is parent, new table, name, new table, so the parent is at -4; one copy is stored
    // and the other stays as the open scope.
    lua_pushstring(L_, name);
    lua_pushvalue(L_, -2);
    lua_rawset(L_, -4);
  }
  scopes_.push_back({Scope::Module, name});
}

void LuaState::EndModule() {
  RequireScope({Scope::Module}, "EndModule");
  lua_pop(L_, 1);
  scopes_.pop_back();
}

// All checks come before the first push, so a rejected class leaves the stack unchanged. The base
// is recorded without requiring that it is registered already.
void LuaState::BeginClass(ClassKey type, ClassKey base, const char* name, Upcast upcast) {
  RequireScope({Scope::Module, Scope::Class}, "BeginClass");
  if (!type || !name || !*name) throw std::logic_error("BeginClass needs a type and a name");
  if (classes_.count(type)) throw std::logic_error(std::string("class registered twice: ") + name);
  ++counts_.classes;
  classes_[type] = ClassInfo{name, base, upcast};
  detail::PushClassTable(L_, type);
  lua_pushstring(L_, name);
  lua_setfield(L_, -2, ".name");
  if (base) {
    detail::PushClassTable(L_, base);
    lua_setfield(L_, -2, ".base");
  }
  lua_pushstring(L_, name);
  lua_pushvalue(L_, -2);
  lua_rawset(L_, -4);
  // The type in the scope entry is what PushMemberUpvalues binds to each member as its class key.
  scopes_.push_back({Scope::Class, name, type});
}

void LuaState::EndClass() {
  RequireScope({Scope::Class}, "EndClass");
  lua_pop(L_, 1);
  scopes_.pop_back();
}

// Always creates a new table, so a second call with the same name replaces the first library,
// where BeginModule would reopen it. RegVar and RegEvent need the ".get" and ".set" tables made
// here.
void LuaState::BeginStaticLibs(const char* name) {
  RequireScope({Scope::Module, Scope::Class}, "BeginStaticLibs");
  if (!name || !*name) throw std::logic_error("BeginStaticLibs needs a name");
  ++counts_.staticLibs;
  lua_createtable(L_, 0, 4);
  lua_pushstring(L_, name);
  lua_setfield(L_, -2, ".name");
  lua_newtable(L_);
  lua_setfield(L_, -2, ".get");
  lua_newtable(L_);
  lua_setfield(L_, -2, ".set");
  detail::PushRegistryTable(L_, &Keys::staticMeta);
  lua_setmetatable(L_, -2);
  lua_pushstring(L_, name);
  lua_pushvalue(L_, -2);
  lua_rawset(L_, -4);
  scopes_.push_back({Scope::StaticLib, name});
}

void LuaState::EndStaticLibs() {
  RequireScope({Scope::StaticLib}, "EndStaticLibs");
  lua_pop(L_, 1);
  scopes_.pop_back();
}

void LuaState::BeginEnum(ClassKey type, const char* name) {
  RequireScope({Scope::Module, Scope::Class}, "BeginEnum");
  if (!type || !name || !*name) throw std::logic_error("BeginEnum needs a type and a name");
  ++counts_.enums;
  // The enum metatable: values, names, the value cache and the value metatable.
  lua_createtable(L_, 0, 8);
  // The enclosing scope's table lies just below, at `meta - 1`; the final store uses that index.
  int meta = lua_gettop(L_);
  lua_pushstring(L_, name);
  lua_setfield(L_, meta, ".name");
  lua_newtable(L_);
  lua_setfield(L_, meta, ".values");
  lua_newtable(L_);
  lua_setfield(L_, meta, ".names");
  lua_newtable(L_);
  lua_setfield(L_, meta, ".cache");
  lua_createtable(L_, 0, 3);  // value metatable
  lua_pushcfunction(L_, detail::EnumToString);
  lua_setfield(L_, -2, "__tostring");
  lua_pushcfunction(L_, detail::EnumEq);
  lua_setfield(L_, -2, "__eq");
  lua_createtable(L_, 0, 1);
  lua_pushcfunction(L_, detail::EnumToInt);
  lua_setfield(L_, -2, "ToInt");
  // Makes `value:ToInt()` work, since a method call on the userdata looks in this table.
  lua_setfield(L_, -2, "__index");
  lua_setfield(L_, meta, ".valueMeta");
  lua_pushvalue(L_, meta);
  lua_pushcclosure(L_, detail::EnumIndex, 1);
  lua_setfield(L_, meta, "__index");
  lua_pushvalue(L_, meta);
  lua_pushcclosure(L_, detail::EnumNewIndex, 1);
  lua_setfield(L_, meta, "__newindex");
  lua_pushfstring(L_, "%s.IntToEnum", name);
  lua_pushlightuserdata(L_, const_cast<void*>(type));
  lua_pushcclosure(L_, detail::IntToEnum, 2);
  lua_setfield(L_, meta, "IntToEnum");
  // This entry must exist before the first RegEnumValue: PushEnumValue finds the enum through it
  // and would otherwise store plain numbers.
  detail::PushRegistryTable(L_, &Keys::enums);
  lua_pushlightuserdata(L_, const_cast<void*>(type));
  lua_pushvalue(L_, meta);
  lua_rawset(L_, -3);
  lua_pop(L_, 1);
  // The table the scripts see is empty: every read goes through the metatable.
  lua_newtable(L_);
  lua_pushvalue(L_, meta);
  lua_setmetatable(L_, -2);
  lua_pushstring(L_, name);
  lua_pushvalue(L_, -2);
  lua_rawset(L_, meta - 1);
  // Only the empty table stays on the stack as the open scope. RegEnumValue and RegFunction reach
  // the metatable through it.
  lua_remove(L_, meta);
  scopes_.push_back({Scope::Enum, name});
  currentEnum_ = type;
}

// Stores the number-to-name entry for every value, and the name-to-box entry for visible ones
// only.
void LuaState::RegEnumValue(const char* name, std::int64_t value, bool visible) {
  RequireScope({Scope::Enum}, "RegEnumValue");
  lua_getmetatable(L_, -1);
  lua_getfield(L_, -1, ".names");
  lua_pushnumber(L_, static_cast<lua_Number>(value));
  lua_rawget(L_, -2);
  bool named = !lua_isnil(L_, -1);
  lua_pop(L_, 1);
  // The first name registered for a number wins. With Low = 1 and then Default = 1, tostring gives
  // "Low", while both names, if visible, lead to the same cached box.
  if (!named) {
    lua_pushnumber(L_, static_cast<lua_Number>(value));
    lua_pushstring(L_, name);
    lua_rawset(L_, -3);
  }
  lua_pop(L_, 1);
  if (visible) {
    lua_getfield(L_, -1, ".values");
    lua_pushstring(L_, name);
    detail::PushEnumValue(L_, currentEnum_, value);
    lua_rawset(L_, -3);
    lua_pop(L_, 1);
    ++counts_.variables;
  }
  lua_pop(L_, 1);
}

void LuaState::EndEnum() {
  RequireScope({Scope::Enum}, "EndEnum");
  lua_pop(L_, 1);
  scopes_.pop_back();
  currentEnum_ = nullptr;
}

void LuaState::RegFunction(const char* name, lua_CFunction fn) {
  RequireScope({Scope::Module, Scope::Class, Scope::StaticLib, Scope::Enum}, "RegFunction");
  ++counts_.functions;
  if (scopes_.back().kind == Scope::Enum) {
    lua_getmetatable(L_, -1);  // enum functions live beside IntToEnum
  } else {
    // Copies the scope's table so that both branches leave one extra value for the shared pop at
    // the end.
    lua_pushvalue(L_, -1);
  }
  lua_pushstring(L_, name);
  lua_pushcclosure(L_, fn, PushMemberUpvalues(name));
  // The raw store bypasses the metatable of a static library, which would otherwise see the
  // assignment.
  lua_rawset(L_, -3);
  lua_pop(L_, 1);
}

// Accessors go into separate tables by direction. A null getter or setter simply adds no entry for
// that direction.
void LuaState::RegVar(const char* name, lua_CFunction getter, lua_CFunction setter) {
  RequireScope({Scope::Class, Scope::StaticLib}, "RegVar");
  ++counts_.variables;
  if (getter) {
    lua_getfield(L_, -1, ".get");
    lua_pushstring(L_, name);
    lua_pushcclosure(L_, getter, PushMemberUpvalues(name));
    lua_rawset(L_, -3);
    lua_pop(L_, 1);
  }
  if (setter) {
    lua_getfield(L_, -1, ".set");
    lua_pushstring(L_, name);
    lua_pushcclosure(L_, setter, PushMemberUpvalues(name));
    lua_rawset(L_, -3);
    lua_pop(L_, 1);
  }
}

void LuaState::RegEvent(const char* name, lua_CFunction add, lua_CFunction remove, lua_CFunction assign) {
  RequireScope({Scope::Class, Scope::StaticLib}, "RegEvent");
  if (!add || !remove) throw std::logic_error("RegEvent needs add and remove");
  ++counts_.events;
  detail::PushRegistryTable(L_, &Keys::eventMeta);
  // The event metatable is shared by all events and filled by the first RegEvent; the presence of
  // "__add" marks it as done.
  lua_getfield(L_, -1, "__add");
  bool ready = !lua_isnil(L_, -1);
  lua_pop(L_, 1);
  if (!ready) {
    lua_pushcfunction(L_, detail::EventAddOp);
    lua_setfield(L_, -2, "__add");
    lua_pushcfunction(L_, detail::EventSubOp);
    lua_setfield(L_, -2, "__sub");
    lua_createtable(L_, 0, 2);
    lua_pushcfunction(L_, detail::EventAddMethod);
    lua_setfield(L_, -2, "Add");
    lua_pushcfunction(L_, detail::EventRemoveMethod);
    lua_setfield(L_, -2, "Remove");
    lua_setfield(L_, -2, "__index");
  }
  lua_pop(L_, 1);
  lua_getfield(L_, -1, ".get");
  lua_pushstring(L_, name);
  // Pushed in the order EventGet reads its upvalues: name, add, remove. Each inner closure takes
  // its own name and class key off the stack, so the upvalues are pushed again for each.
  PushScopeName(name);
  lua_pushcclosure(L_, add, PushMemberUpvalues(name));
  lua_pushcclosure(L_, remove, PushMemberUpvalues(name));
  lua_pushcclosure(L_, detail::EventGet, 3);
  lua_rawset(L_, -3);
  lua_pop(L_, 1);
  // A setter is installed even without `assign`, because `e = e + f` ends in an assignment. The
  // nil then makes EventSet refuse other values.
  lua_getfield(L_, -1, ".set");
  lua_pushstring(L_, name);
  PushScopeName(name);
  if (assign) {
    lua_pushcclosure(L_, assign, PushMemberUpvalues(name));
  } else {
    lua_pushnil(L_);
  }
  lua_pushcclosure(L_, detail::EventSet, 2);
  lua_rawset(L_, -3);
  lua_pop(L_, 1);
}

namespace {
// Only its address matters, as a unique registry key.
const char kLazyMeta = 0;
}

void LuaState::AddLazyType(std::string_view module, std::string_view typeName, Hook open) {
  if (!L_) throw std::logic_error("AddLazyType: the Lua state is closed");
  if (!open) throw std::logic_error("AddLazyType needs an opener");
  // Finds the module table along the dotted path from the globals.
  lua_pushvalue(L_, LUA_GLOBALSINDEX);
  std::size_t start = 0;
  while (!module.empty() && start <= module.size()) {
    std::size_t dot = module.find('.', start);
    std::string part(module.substr(start, dot == std::string_view::npos ? module.npos : dot - start));
    lua_pushstring(L_, part.c_str());
    lua_rawget(L_, -2);
    // Drops the parent, so one table is on the stack at each step: for "Game.UI" first the
    // globals, then Game, then UI. An empty path skips the loop and leaves the globals.
    lua_remove(L_, -2);
    if (!lua_istable(L_, -1)) {
      lua_pop(L_, 1);
      throw std::logic_error("AddLazyType: no module " + std::string(module));
    }
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // A table has a single metatable, so one with a foreign metatable is refused rather than
  // overwritten. The shared lazy metatable is accepted, which allows several lazy types in one
  // module.
  if (lua_getmetatable(L_, -1)) {
    lua_pushlightuserdata(L_, const_cast<char*>(&kLazyMeta));
    lua_rawget(L_, LUA_REGISTRYINDEX);
    bool ours = lua_rawequal(L_, -1, -2) != 0;
    lua_pop(L_, 3);
    if (!ours) throw std::logic_error("AddLazyType: " + std::string(module) + " is not a plain module");
  } else {
    detail::PushRegistryTable(L_, &kLazyMeta);
    lua_pushcfunction(L_, LazyIndex);
    lua_setfield(L_, -2, "__index");
    lua_setmetatable(L_, -2);
    lua_pop(L_, 1);
  }
  std::string full =
      module.empty() ? std::string(typeName) : std::string(module) + "." + std::string(typeName);
  // Registering the same full name again replaces the opener.
  lazyTypes_[full] = std::move(open);
}

// Runs the opener of `fullName` once, with its module (on the main thread's
// stack top, popped here) as the scope. False when there is none.
bool LuaState::OpenLazyType(const std::string& fullName) {
  auto it = lazyTypes_.find(fullName);
  if (it == lazyTypes_.end()) {
    lua_pop(L_, 1);
    return false;
  }
  // Moved out and erased before it runs, so a lookup of the same name from inside the opener finds
  // none and does not start it again.
  Hook open = std::move(it->second);
  lazyTypes_.erase(it);
  std::string scopeName =
      fullName.substr(0, fullName.rfind('.') == std::string::npos ? 0 : fullName.rfind('.'));
  // A lazy type can be touched while other registration is in progress. The opener must see only
  // its own module as the scope, so the open scopes are set aside and restored on both exits.
  auto saved = std::move(scopes_);
  scopes_.clear();
  // Takes the last part of the path: "Game.UI.Button" gives "Game.UI" and then "UI". With no dot,
  // npos + 1 wraps to 0 and the whole string is used.
  scopes_.push_back({Scope::Module, scopeName.substr(scopeName.rfind('.') + 1)});
  int top = lua_gettop(L_);  // the module, consumed here
  try {
    open(*this);
  } catch (...) {
    lua_settop(L_, top - 1);
    scopes_ = std::move(saved);
    throw;
  }
  // Cuts the stack below the module, which also removes anything the opener left above it.
  lua_settop(L_, top - 1);
  scopes_ = std::move(saved);
  return true;
}

// __index of a module with lazy types: (module, key).
int LuaState::LazyIndex(lua_State* L) {
  lua_settop(L, 2);
  LuaState* state = From(L);
  if (!state || !lua_istable(L, 1) || lua_type(L, 2) != LUA_TSTRING) return 0;
  lua_getfield(L, 1, ".name");
  // Registration works on the main thread; the module goes there as the scope.
  lua_pushvalue(L, 1);
  if (L != state->L_) lua_xmove(L, state->L_, 1);
  int found = Guarded(L, [L, state] {
    const char* module = lua_tostring(L, 3);
    std::string full =
        module ? std::string(module) + "." + lua_tostring(L, 2) : std::string(lua_tostring(L, 2));
    return state->OpenLazyType(full) ? 1 : 0;
  });
  if (!found) return 0;
  // The opener is expected to have stored the type in the module, so the key is read again. The
  // read is raw because a normal one would re-enter this function if the key is still missing.
  // Later reads find the entry directly and never come here.
  lua_settop(L, 2);
  lua_rawget(L, 1);
  return 1;
}

}  // namespace Runtime::Lua
