/*
 * Makes the effect component usable from scripts. One call registers the component type by name,
 * then opens a script class derived from MonoBehaviour, fills it and closes it, so each
 * RegFunction has to sit between BeginClass and EndClass. The life-cycle handlers and the activity
 * query pass through small free functions that take the effect as a pointer, while the quality and
 * override functions are bound directly to the members.
 */
#include "render/modules/srp_effect_lua.h"

#include "core/extensions/component_types.h"
#include "render/modules/srp_effect.h"
#include "runtime/lua/lua_runtime.h"

namespace SrpEngine::Modules::Lua {

namespace {
// The scripts run the life-cycle handlers themselves; the component ignores
// repeats.
void Destroy(SRPEffect* effect) { effect->OnDestroy(); }
void Enable(SRPEffect* effect) { effect->OnEnable(); }
void Disable(SRPEffect* effect) { effect->OnDisable(); }
bool IsActive(SRPEffect* effect) { return effect->IsActive(); }
}  // namespace

void RegisterSRPEffect(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<SRPEffect>("SRPEffect");
  L.BeginClass<SRPEffect, Runtime::MonoBehaviour>("SRPEffect");
  L.RegFunction("OnDestroy", Function<&Destroy>);
  L.RegFunction("OnEnable", Function<&Enable>);
  L.RegFunction("OnDisable", Function<&Disable>);
  L.RegFunction("IsActive", Function<&IsActive>);
  L.RegFunction("UseHighQuality", Function<&SRPEffect::UseHighQuality>);
  L.RegFunction("SetOverrideCalcRenderingFlag", Function<&SRPEffect::SetOverrideCalcRenderingFlag>);
  L.RegFunction("SetOverrideQualityLevel", Function<&SRPEffect::SetOverrideQualityLevel>);
  L.EndClass();
}

}  // namespace SrpEngine::Modules::Lua
