/*
 * Exposes CGController to Lua through small functions that take the controller as their first
 * argument and forward to its methods. RegisterCGController ties them to script names, with both
 * AddActor forms under one name. ModifyFlyCurve alone reads the Lua stack by hand, because it has
 * to keep nil apart from an empty text.
 */
#include "world/cut_scene_controller_lua.h"

#include <optional>
#include <string>

#include "core/extensions/component_types.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/scene/game_object.h"
#include "world/cut_scene_controller.h"

namespace {

using Runtime::GameObject;
using C = CGController;

bool AddActor2(C* c, GameObject* actor, std::string track) { return c->AddActor(actor, track); }
// The director: nil for the controller's own, else a timeline director.
bool AddActor3(C* c, Runtime::Component* director, GameObject* actor, std::string track) {
  auto* d = dynamic_cast<Runtime::Timeline::PlayableDirector*>(director);
  // Null passes and selects the controller's own director; only a component of another type is an
  // argument error.
  if (director && !d) throw Runtime::Lua::InvalidArgumentsError();
  return c->AddActor(d, actor, track);
}
bool SetMoveBhv(C* c, GameObject* actor, float x, float y, float height) { return c->SetMoveBhv(actor, x, y, height); }
bool ModifyCurve(C* c, std::string track, std::string property, std::string values) {
  return c->ModifyCurve(track, property, values);
}
void SetTrackMute(C* c, std::string track, bool mute) { c->SetTrackMute(track, mute); }
// The callback serves one playback: RunEnd and Stop both drop it, so a script sets it again for
// the next.
void SetPlayEndCallback(C* c, std::function<void()> callback) { c->SetPlayEndCallback(std::move(callback)); }
void Play(C* c) { c->Play(); }
void Stop(C* c) { c->Stop(); }
void SetRoleTransform(C* c, Runtime::Transform* role) { c->SetRoleTransform(role); }

// (self, x, y, z): each a text or nil.
int ModifyFlyCurve(lua_State* L) {
  using Runtime::Lua::Stack;
  if (lua_gettop(L) != 4 || !Stack<C*>::Is(L, 1) || !Stack<C*>::Get(L, 1)) return Runtime::Lua::InvalidArguments(L);
  std::optional<std::string> texts[3];
  for (int i = 0; i < 3; ++i) {
    // Index 1 is the controller, so the texts sit at 2, 3 and 4.
    const int at = i + 2;
    if (lua_isnil(L, at)) continue;
    // lua_isstring would also accept numbers, so the exact type is compared.
    if (lua_type(L, at) != LUA_TSTRING) return Runtime::Lua::InvalidArguments(L);
    std::size_t n = 0;
    const char* s = lua_tolstring(L, at, &n);
    // Copying by length keeps embedded zero bytes and makes the text independent of Lua's own
    // string.
    texts[i] = std::string(s, n);
  }
  C* c = Stack<C*>::Get(L, 1);
  // ParseCurve's exceptions arise inside this call, where they become script errors instead of
  // crossing Lua's C frames.
  return Runtime::Lua::Guarded(L, [&] {
    lua_pushboolean(L, c->ModifyFlyCurve(texts[0], texts[1], texts[2]));
    return 1;
  });
}

}  // namespace

void RegisterCGController(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<CGController>("CGController");
  L.BeginClass<CGController, Runtime::MonoBehaviour>("CGController");
  L.RegFunction("AddActor", Overloads<&AddActor2, &AddActor3>);
  L.RegFunction("SetMoveBhv", Function<&SetMoveBhv>);
  L.RegFunction("ModifyFlyCurve", ModifyFlyCurve);
  L.RegFunction("ModifyCurve", Function<&ModifyCurve>);
  L.RegFunction("SetTrackMute", Function<&SetTrackMute>);
  L.RegFunction("SetPlayEndCallback", Function<&SetPlayEndCallback>);
  L.RegFunction("Play", Function<&Play>);
  L.RegFunction("Stop", Function<&Stop>);
  L.RegFunction("SetRoleTransform", Function<&SetRoleTransform>);
  L.EndClass();
}
