#include "actors/render/actor_render_lua.h"

#include <vector>

#include "actors/render/actor_render.h"
#include "core/extensions/component_types.h"
#include "runtime/lua/binding.h"
#include "runtime/lua/lua_state.h"
#include "runtime/lua/script_math.h"
#include "runtime/render/texture.h"

namespace {

using ActorPart = SrpEngine::WebGL::ActorPart;

std::vector<Runtime::Renderer*> Renderers(ActorRender* a) {
  const auto* list = a->GetRenderers();
  return list ? *list : std::vector<Runtime::Renderer*>();
}
void ChangeEyeColor(ActorRender* a, float h, float s, float v) { a->ChangeHSV(1, h, s, v); }
void ChangeHairColor(ActorRender* a, float h, float s, float v) { a->ChangeHSV(2, h, s, v); }
void TransitionEyeColor(ActorRender* a, float h, float s, float v, float he, float se, float ve) {
  a->TransitionHSV(1, h, s, v, he, se, ve);
}
void TransitionHairColor(ActorRender* a, float h, float s, float v, float he, float se, float ve) {
  a->TransitionHSV(2, h, s, v, he, se, ve);
}
void TransitionExtraHairColor(ActorRender* a, float h, float s, float v, float he, float se, float ve) {
  a->TransitionExtraHSV(2, h, s, v, he, se, ve);
}
void DisableTransitionEyeColor(ActorRender* a) { a->DisableTransitionColor(1); }
void DisableTransitionHairColor(ActorRender* a) { a->DisableTransitionColor(2); }

}  // namespace

void RegisterActorRender(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<ActorRender>("ActorRender");
  L.BeginClass<ActorRender, Runtime::MonoBehaviour>("ActorRender");
  L.RegFunction("GetRenderers", Function<&Renderers>);
  L.RegFunction("ResetAll", Function<&ActorRender::ResetAll>);
  L.RegFunction("SetActorGray", Function<&ActorRender::SetActorGray>);
  L.RegFunction("SetIsCastShadow", Function<&ActorRender::SetIsCastShadow>);
  L.RegFunction("SetDrawPartVisible", Function<&ActorRender::SetDrawPartVisible>);
  L.RegFunction("SetIsDisableAllAttachEffects", Function<&ActorRender::SetIsDisableAllAttachEffects>);
  L.RegFunction("SetQualityControlOverrideLevel", Function<&ActorRender::SetQualityControlOverrideLevel>);
  L.RegFunction("SetEffectOverrideCalcRenderingFlag", Function<&ActorRender::SetEffectOverrideCalcRenderingFlag>);
  L.RegFunction("SetRenderingLayerMask", Function<&ActorRender::SetRenderingLayerMask>);
  L.RegFunction("StopAllRenderEffects", Function<&ActorRender::StopAllRenderEffects>);
  L.RegFunction("SetRimLightEffect", Function<&ActorRender::SetRimLightEffect>);
  L.RegFunction("SetMainTexture", Function<&ActorRender::SetMainTexture>);
  L.RegFunction("ResetPartMainTexture", Function<&ActorRender::ResetPartMainTexture>);
  L.RegFunction("ChangeEyeColor", Function<&ChangeEyeColor>);
  L.RegFunction("ChangeHairColor", Function<&ChangeHairColor>);
  L.RegFunction("TransitionEyeColor", Function<&TransitionEyeColor>);
  L.RegFunction("TransitionHairColor", Function<&TransitionHairColor>);
  L.RegFunction("TransitionExtraHairColor", Function<&TransitionExtraHairColor>);
  L.RegFunction("DisableTransitionEyeColor", Function<&DisableTransitionEyeColor>);
  L.RegFunction("DisableTransitionHairColor", Function<&DisableTransitionHairColor>);
  L.RegFunction("ChangeHairShadowColor", Function<&ActorRender::ChangeHairShadowColor>);
  L.EndClass();
}
