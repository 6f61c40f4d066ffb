/*
 * Publishes the actor hub to the scripts as the class ActorRender. Calls that fit as they stand
 * are bound straight to the hub's member functions; the others go through small free functions
 * that take the hub first and fix a part number, replace a null list or spell out optional
 * arguments. These functions keep no state and pass their values on at once. RegisterActorRender
 * ties each to its script name.
 */
#include "actors/render/actor_render_lua.h"

#include <functional>
#include <string>
#include <vector>

#include "actors/render/actor_render.h"
#include "core/extensions/component_types.h"
#include "runtime/lua/binding.h"
#include "runtime/lua/delegate.h"
#include "runtime/lua/lua_state.h"
#include "runtime/lua/script_math.h"
#include "runtime/render/texture.h"

namespace {

using ActorPart = SrpEngine::WebGL::ActorPart;

// GetRenderers may return null, and an empty list then takes its place. The result is a copy, so
// later changes to the hub's list do not show in it, and its plain pointers keep no renderer
// alive.
std::vector<Runtime::Renderer*> Renderers(ActorRender* a) {
  const auto* list = a->GetRenderers();
  return list ? *list : std::vector<Runtime::Renderer*>();
}
// The eye functions pass part number 1 and the hair functions 2. Scripts do not supply the number,
// so a change of numbering must be followed in each of them.
void ChangeEyeColor(ActorRender* a, float h, float s, float v) { a->ChangeHSV(1, h, s, v); }
void ChangeHairColor(ActorRender* a, float h, float s, float v) { a->ChangeHSV(2, h, s, v); }
// The start colour goes first and the end colour last. All six are floats, so a swapped pair would
// still compile.
void TransitionEyeColor(ActorRender* a, float h, float s, float v, float he, float se, float ve) {
  a->TransitionHSV(1, h, s, v, he, se, ve);
}
void TransitionHairColor(ActorRender* a, float h, float s, float v, float he, float se, float ve) {
  a->TransitionHSV(2, h, s, v, he, se, ve);
}
// Uses the same part number as the plain hair transition; only the hub method differs.
void TransitionExtraHairColor(ActorRender* a, float h, float s, float v, float he, float se, float ve) {
  a->TransitionExtraHSV(2, h, s, v, he, se, ve);
}
void DisableTransitionEyeColor(ActorRender* a) { a->DisableTransitionColor(1); }

// PlayDissolveEffect: a texture (plain), or a colour and an outline step
// with the trailing speed, direction and texture optional (role).
void DissolvePlain(ActorRender* a, Runtime::Texture* texture) { a->PlayDissolveEffect(texture); }
// A function pointer carries no default arguments, so every argument count open to scripts needs
// its own function. The hub fills in what is left out.
void DissolveRole2(ActorRender* a, Runtime::Color c, float step) { a->PlayDissolveEffect(c, step); }
void DissolveRole3(ActorRender* a, Runtime::Color c, float step, float speed) { a->PlayDissolveEffect(c, step, speed); }
void DissolveRole4(ActorRender* a, Runtime::Color c, float step, float speed, bool reverse) {
  a->PlayDissolveEffect(c, step, speed, reverse);
}
void DissolveRole5(ActorRender* a, Runtime::Color c, float step, float speed, bool reverse, Runtime::Texture* t) {
  a->PlayDissolveEffect(c, step, speed, reverse, t);
}
// The callback is moved on because nothing here uses it afterwards.
void PreActiveAnimationClip(ActorRender* a, std::string clipName, bool isForceRenderingOff,
                            std::function<void()> action) {
  a->PreActiveAnimationClip(clipName, isForceRenderingOff, std::move(action));
}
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
  // The five forms take one to five arguments after the object, no two the same number: a colour,
  // a step and a speed fit DissolveRole3. A further form must stay distinguishable from these.
  L.RegFunction("PlayDissolveEffect", Overloads<&DissolvePlain, &DissolveRole2, &DissolveRole3, &DissolveRole4,
                                                &DissolveRole5>);
  L.RegFunction("PlayFadeEffect", Function<&ActorRender::PlayFadeEffect>);
  L.RegFunction("PlayGhostShadowEffect", Function<&ActorRender::PlayGhostShadowEffect>);
  L.RegFunction("PlayGhostShadowEffectColor", Function<&ActorRender::PlayGhostShadowEffectColor>);
  L.RegFunction("StopGhostShadowEffect", Function<&ActorRender::StopGhostShadowEffect>);
  L.RegFunction("PlayBlinkEffect", Function<&ActorRender::PlayBlinkEffect>);
  L.RegFunction("SetRimLightEffect", Function<&ActorRender::SetRimLightEffect>);
  L.RegFunction("PreActiveAnimationClip", Function<&PreActiveAnimationClip>);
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
