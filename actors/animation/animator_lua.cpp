/*
 * Exposes the animator and its extensions to scripts as one class, filled in by RegisterAnimator.
 * Calls with a fixed parameter list go through the Function<> wrapper. Calls whose argument count
 * or types vary are raw Lua functions that check the stack themselves and return InvalidArguments
 * before they use the animator. Waiting without a completion hands the script a closure to poll,
 * which carries its wait object as an upvalue.
 */
#include "actors/animation/animator_lua.h"

#include <memory>
#include <string>

#include "actors/animation/animator_events.h"
#include "core/extensions/component_types.h"
#include "runtime/lua/binding.h"
#include "runtime/lua/delegate.h"
#include "runtime/lua/lua_state.h"

namespace Runtime::Lua {
// State information reaches the scripts as a table of its values.
template <>
struct Stack<Runtime::AnimatorStateInfo> {
  // Leaves one new table on top of the stack. Each lua_setfield pops the value just pushed, so the
  // table is back on top and sits at -2 again after the next push. The table is a copy, so a
  // script that writes to it changes nothing in the animator.
  static void Push(lua_State* L, const Runtime::AnimatorStateInfo& info) {
    lua_createtable(L, 0, 5);
    lua_pushinteger(L, info.shortNameHash);
    lua_setfield(L, -2, "shortNameHash");
    lua_pushnumber(L, info.normalizedTime);
    lua_setfield(L, -2, "normalizedTime");
    lua_pushnumber(L, info.length);
    lua_setfield(L, -2, "length");
    lua_pushnumber(L, info.speed);
    lua_setfield(L, -2, "speed");
    lua_pushboolean(L, info.loop);
    lua_setfield(L, -2, "loop");
  }
};
}  // namespace Runtime::Lua

namespace {

using Runtime::Animator;
using namespace Runtime::Lua;

// The handle goes on the heap under shared ownership, so holders of the pointer share one handle
// and it lives until the last of them lets go.
std::shared_ptr<Vantor::SignalHandle> ListenEvent(Animator* a, std::string name, Vantor::AnimatorEventDelegate d) {
  return std::make_shared<Vantor::SignalHandle>(Vantor::AnimatorExtensions::ListenEvent(*a, name, std::move(d)));
}

// The routine's waitable: a function that is true while the event has not come.
int KeepWaiting(lua_State* L) {
  auto wait = Stack<std::shared_ptr<Vantor::AnimatorEventWait>>::Get(L, lua_upvalueindex(1));
  // A null wait counts as finished, so a routine polling it goes on instead of hanging.
  lua_pushboolean(L, wait && wait->keepWaiting());
  return 1;
}

// WaitEvent(name) or WaitEvent(name, complete).
int WaitEvent(lua_State* L) {
  const int top = lua_gettop(L);
  // lua_type is strict on purpose of the name: the number 5 is refused here, although lua_tostring
  // would turn it into "5".
  if ((top != 2 && top != 3) || !Stack<Animator*>::Is(L, 1) || lua_type(L, 2) != LUA_TSTRING)
    return InvalidArguments(L);
  Animator* a = Stack<Animator*>::Get(L, 1);
  if (!a) return InvalidArguments(L);
  const std::string name = lua_tostring(L, 2);
  if (top == 3) {
    if (lua_type(L, 3) != LUA_TFUNCTION) return InvalidArguments(L);
    Vantor::AnimatorExtensions::WaitEvent(*a, name, Stack<Vantor::AnimatorEventDelegate>::Get(L, 3));
    return 0;
  }
  // The wait object is pushed first because lua_pushcclosure pops it and stores it as upvalue 1,
  // the index KeepWaiting reads. The closure keeps the wait object alive for as long as the script
  // holds it.
  Push(L, Vantor::AnimatorExtensions::WaitEvent(*a, name));
  lua_pushcclosure(L, &KeepWaiting, 1);
  return 1;
}

// (hash or name, duration [, layer [, fixedTimeOffset [, normalizedTransitionTime]]]).
int CrossFadeInFixedTimeEx(lua_State* L) {
  const int top = lua_gettop(L);
  if (top < 3 || top > 6 || !Stack<Animator*>::Is(L, 1) || !Stack<Animator*>::Get(L, 1)) return InvalidArguments(L);
  // Checked before any conversion, since lua_tonumber quietly gives 0 for a value that is not a
  // number.
  for (int i = 3; i <= top; ++i)
    if (lua_type(L, i) != LUA_TNUMBER) return InvalidArguments(L);
  Animator* a = Stack<Animator*>::Get(L, 1);
  int hash = 0;
  // The type decides, not the content: the string "123" is hashed as a name, while the number 123
  // is taken as the hash itself.
  if (lua_type(L, 2) == LUA_TSTRING)
    hash = Animator::StringToHash(lua_tostring(L, 2));
  else if (lua_type(L, 2) == LUA_TNUMBER)
    hash = static_cast<int>(lua_tointeger(L, 2));
  else
    return InvalidArguments(L);
  // Arguments past the top take the fallback. With (animator, "Run", 0.25, 1) top is 4, so the
  // duration is 0.25, the layer 1, and indices 5 and 6 both give 0.
  auto number = [&](int i, float fallback) { return i <= top ? static_cast<float>(lua_tonumber(L, i)) : fallback; };
  const int layer = top >= 4 ? static_cast<int>(lua_tointeger(L, 4)) : 0;
  AnimatorExtensionsEx::CrossFadeInFixedTimeEx(*a, hash, number(3, 0), layer, number(5, 0), number(6, 0));
  return 0;
}

Runtime::AnimationClip* GetAnimationClip(Animator* a, std::string name) {
  return Vantor::AnimatorExtensions::GetAnimationClip(*a, name);
}
bool HasController(Animator* a) { return AnimatorExtensionsEx::HasController(*a); }

}  // namespace

void RegisterAnimator(Runtime::Lua::LuaState& L) {
  RegisterAnimatorEventTypes();
  AddComponentType<Animator>("Animator");
  // The functions registered up to EndClass belong to this class, which has Behaviour as its base.
  L.BeginClass<Animator, Runtime::Behaviour>("Animator");
  L.RegFunction("ListenEvent", Function<&ListenEvent>);
  L.RegFunction("WaitEvent", &WaitEvent);
  L.RegFunction("GetAnimationClip", Function<&GetAnimationClip>);
  L.RegFunction("CrossFadeInFixedTimeEx", &CrossFadeInFixedTimeEx);
  L.RegFunction("HasController", Function<&HasController>);
  L.EndClass();
}
