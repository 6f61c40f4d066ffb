/*
 * Makes the effect player usable from scripts by adding its component type and binding its
 * playback methods. It also triggers the registration of the small effect component types.
 * WaitFadout is not bound, so of the two callbacks a script can set only the finish one.
 */
#include "actors/motion/effect_control_lua.h"

#include "actors/motion/effect_components.h"
#include "actors/motion/effect_control.h"
#include "core/extensions/component_types.h"
#include "runtime/lua/binding.h"
#include "runtime/lua/delegate.h"
#include "runtime/lua/lua_state.h"

void RegisterEffectControl(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  using Vantor::EffectControl;
  RegisterEffectComponentTypes();  // so that bundle payloads can hold them
  AddComponentType<EffectControl>("EffectControl");
  L.BeginClass<EffectControl, Runtime::MonoBehaviour>("EffectControl");
  L.RegFunction("WaitFinsh", Function<&EffectControl::WaitFinsh>);
  L.RegFunction("Play", Function<&EffectControl::Play>);
  L.RegFunction("Pause", Function<&EffectControl::Pause>);
  L.RegFunction("Resume", Function<&EffectControl::Resume>);
  L.RegFunction("Stop", Function<&EffectControl::Stop>);
  L.RegFunction("Reset", Function<&EffectControl::Reset>);
  L.EndClass();
}
