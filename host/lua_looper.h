// The per-frame Lua driver on the host's scene object: the update beat and
// "GameUpdate" from the host's main loop (LuaUpdate), the late-update beat
// and the reference collection after all updates, the fixed-step beat at
// every physics step.
#pragma once

#include "runtime/scene/component.h"
#include "runtime/lua/lua_ref.h"
#include "runtime/lua/lua_state.h"

class LuaLooper final : public Runtime::MonoBehaviour {
  RUNTIME_TYPE(LuaLooper, Runtime::MonoBehaviour)
 public:
  LuaLooper() = default;

  // The state to drive; the host sets it right after adding the component.
  // Not owned.
  Runtime::Lua::LuaState* luaState = nullptr;
  // "GameUpdate", or an empty handle when the scripts have none.
  Runtime::Lua::LuaFunction luaUpdate;

  // Handles on the runtime's beat tables, taken on the first frame.
  const Runtime::Lua::LuaTable& UpdateEvent() const { return updateEvent_; }
  const Runtime::Lua::LuaTable& LateUpdateEvent() const { return lateUpdateEvent_; }
  const Runtime::Lua::LuaTable& FixedUpdateEvent() const { return fixedUpdateEvent_; }

  // The update beat with the frame's delta and unscaled delta, then
  // "GameUpdate" (skipped when absent). A Lua error throws LuaException with
  // the Lua text; the caller (the host's main loop) logs it and goes on.
  void LuaUpdate();
  // Releases the three beat handles and "GameUpdate" and forgets the state.
  void Destroy();

 protected:
  // Takes the beat tables and "GameUpdate". A missing beat table ("Lua table
  // {0} not exists") or any other error destroys this component and is
  // raised again.
  void Start() override;
  // The late-update beat, then the release of dropped references and one
  // collector step; a beat failure is raised after them (the engine logs it).
  void LateUpdate() override;
  // The fixed-step beat with the fixed delta.
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  bool IsDriving() const { return luaState && luaState->IsOpen(); }
  Runtime::Lua::LuaTable updateEvent_;
  Runtime::Lua::LuaTable lateUpdateEvent_;
  Runtime::Lua::LuaTable fixedUpdateEvent_;
};
