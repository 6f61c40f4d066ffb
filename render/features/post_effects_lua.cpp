/*
 * Makes three components known to scripts, each first as an addable component type and then as a
 * class under MonoBehaviour, with its functions registered between BeginClass and EndClass.
 */
#include "render/features/post_effects_lua.h"

#include "core/extensions/component_types.h"
#include "render/features/post_effect_helper.h"
#include "render/features/water_wave.h"
#include "runtime/lua/lua_runtime.h"

namespace Qel::Rendering::SRP::Lua {

void RegisterMipmapControl(Runtime::Lua::LuaState& L) {
  AddComponentType<MipmapControl>("MipmapControl");
  L.BeginClass<MipmapControl, Runtime::MonoBehaviour>("MipmapControl");
  L.EndClass();
}

void RegisterPostEffectHelper(Runtime::Lua::LuaState& L) {
  AddComponentType<PostEffectHelper>("PostEffectHelper");
  L.BeginClass<PostEffectHelper, Runtime::MonoBehaviour>("PostEffectHelper");
  // Only the start is bound here; EnablePostEffect and the effect's StopPostEffect get no script
  // function of their own.
  L.RegFunction("StartDistortion", Runtime::Lua::Overloads<&PostEffectHelper::StartDistortion>);
  L.EndClass();
}

void RegisterWaterWaveCom(Runtime::Lua::LuaState& L) {
  AddComponentType<WaterWaveCom>("WaterWaveCom");
  L.BeginClass<WaterWaveCom, Runtime::MonoBehaviour>("WaterWaveCom");
  L.RegFunction("StartWave", Runtime::Lua::Overloads<&WaterWaveCom::StartWave>);
  L.EndClass();
}

}  // namespace Qel::Rendering::SRP::Lua
