/*
 * Drives the Lua state from the engine's frame callbacks. Start takes the handles, the update
 * methods run the beats, and Destroy lets go of everything. Each step does nothing without an open
 * state, and Lua failures leave as LuaException.
 */
#include "host/lua_looper.h"

#include <exception>

#include "runtime/clock.h"
#include "runtime/lua/lua_exception.h"

using Runtime::Lua::CallResult;
using Runtime::Lua::LuaException;
using Runtime::Lua::LuaTable;

namespace {

void RaiseOnFailure(const CallResult& result) {
  if (!result) throw LuaException(result.error);
}

LuaTable GetBeatTable(Runtime::Lua::LuaState& state, const char* name) {
  LuaTable table = state.GetTable(name, false);
  if (!table) throw LuaException(std::string("Lua table ") + name + " not exists");
  return table;
}

}  // namespace

void LuaLooper::Start() {
  if (!IsDriving()) return;
  try {
    updateEvent_ = GetBeatTable(*luaState, "UpdateBeat");
    lateUpdateEvent_ = GetBeatTable(*luaState, "LateUpdateBeat");
    fixedUpdateEvent_ = GetBeatTable(*luaState, "FixedUpdateBeat");
    luaUpdate = luaState->GetFunction("GameUpdate");
  } catch (...) {
    // The qualified call destroys the component itself; the class's own Destroy only drops the
    // handles and the state.
    Runtime::Object::Destroy(this);
    throw;
  }
}

void LuaLooper::LuaUpdate() {
  if (!IsDriving()) return;
  // A failing beat throws here, so "GameUpdate" is not called in that frame.
  RaiseOnFailure(luaState->UpdateBeat(Runtime::Time::deltaTime(), Runtime::Time::unscaledDeltaTime()));
  luaUpdate.Call();
}

void LuaLooper::LateUpdate() {
  if (!IsDriving()) return;
  CallResult beat = luaState->LateUpdateBeat();
  // The collection runs even after a failing beat, so one broken handler
  // cannot hold every dropped reference for good.
  luaState->ReleasePendingRefs();
  luaState->StepCollector();
  // Raised last, once the collection is done.
  RaiseOnFailure(beat);
}

void LuaLooper::FixedUpdate() {
  if (!IsDriving()) return;
  RaiseOnFailure(luaState->FixedUpdateBeat(Runtime::Time::fixedDeltaTime()));
}

void LuaLooper::Destroy() {
  updateEvent_.Dispose();
  lateUpdateEvent_.Dispose();
  fixedUpdateEvent_.Dispose();
  luaUpdate.Dispose();
  luaState = nullptr;
}

void LuaLooper::OnDestroy() {
  // An earlier explicit Destroy has cleared the state, so the handles are not released again.
  if (luaState) Destroy();
}
