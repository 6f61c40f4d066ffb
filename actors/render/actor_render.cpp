/*
 * Controls how one actor is drawn: its renderers, attachments, material settings and timed
 * effects. Load progress arrives through SetRenderAttachLoadState, which lifts the hiding and
 * starts the attachments once the render data is there. Several independent reasons can hide the
 * actor, and they share one set of flags. For a partable actor, PreparePartableRenderInfo must run
 * before the calls that address body, head or hair. Effects are created on first use and kept, and
 * ResetAll brings the drawing state back to its defaults.
 */
#include "actors/render/actor_render.h"

#include "actors/animation/actor_anim_controller.h"
#include "actors/pool/actor_object_pool.h"
#include "actors/render/actor_render_effects.h"
#include "actors/render/ghost_shadow_effect.h"
#include "assets/actor_part_data_asset.h"
#include "assets/attach/material_mgr.h"
#include "assets/pools/pool_records.h"
#include "core/layer/game_layers.h"
#include "runtime/assets/asset_types.h"
#include "runtime/log.h"
#include "runtime/render/material.h"
#include "runtime/render/texture.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

using Runtime::Debug;
using Runtime::Format;
using SrpEngine::WebGL::MaterialMgr;

// The two corners are offsets from the actor's position: a box two units wide and deep, from one
// below to two above. An actor at (10, 0, 5) gets (9, -1, 4) to (11, 2, 6).
const Runtime::Vector3 ActorRender::s_BottomLeft{-1, -1, -1};
const Runtime::Vector3 ActorRender::s_TopRight{1, 2, 1};

namespace {

std::array<ActorRender::EffectMaker, 4>& EffectMakers() {
  // Built on first use, so a maker can be set even while other static objects are still being
  // initialized.
  static std::array<ActorRender::EffectMaker, 4> makers{};
  return makers;
}

const char* PartName(int part) {
  switch (part) {
    case 0: return "Body";
    case 1: return "Head";
    case 2: return "Hair";
    default: return "";
  }
}

}  // namespace

void RegisterActorTypes() {
  static const bool registered = [] {
    Runtime::AssetTypes::RegisterComponent<ActorRender>();
    Runtime::AssetTypes::Register<SrpEngine::WebGL::ActorPartDataAsset>("ActorPartDataAsset");
    RegisterActorAnimTypes();
    return true;
  }();
  (void)registered;
}

// A maker takes the place of the built-in effect of its type, and null brings the built-in one
// back. Effects an actor has already created are not replaced.
void ActorRender::SetEffectMaker(ActoRenderEffectType type, EffectMaker maker) {
  const int i = static_cast<int>(type);
  if (i >= 0 && i < 4) EffectMakers()[i] = maker;
}

ActorRender::~ActorRender() {
  // The record is borrowed from a pool. Exchanging the pointer for null makes sure it is given
  // back once, whether OnDestroy or the destructor comes first.
  if (partableRenderInfo) SrpEngine::WebGL::GiveRecord(std::exchange(partableRenderInfo, nullptr));
}

// Rebuilds the list on each call, so the result holds only until the next one. Missing renderers
// stay in as null, which keeps the indices equal to those in renderAttach.
const std::vector<Runtime::Renderer*>* ActorRender::GetRenderers() {
  renderers_.clear();
  for (const auto& r : renderAttach.renderers) renderers_.push_back(r.Get());
  // Null means the actor has no render setup at all: no renderers, no guid and no items. With a
  // guid or items but no renderers, the caller gets an empty list instead.
  if (renderers_.empty() && renderAttach.guidIndex == -1 && renderAttach.renderItems.empty()) return nullptr;
  return &renderers_;
}

const std::vector<Runtime::Renderer*>* ActorRender::GetActorPartableRenderers(ActorPart part) const {
  const int i = static_cast<int>(part);
  if (i < 0 || i > 2 || !isPartable || !partableRenderInfo) return nullptr;
  // Points into the pooled record, so it must not be kept past the actor's destruction.
  return &partableRenderInfo->rendererList[i];
}

const std::unordered_map<std::string, Runtime::Transform*>* ActorRender::GetSkeletonBones() const {
  return partableRenderInfo ? &partableRenderInfo->bones : nullptr;
}

namespace {
void AddBones(Runtime::Transform* t, std::unordered_map<std::string, Runtime::Transform*>& bones) {
  // try_emplace keeps the first entry, so of two nodes with the same name the one met first, depth
  // first, is used.
  bones.try_emplace(t->gameObject()->name(), t);
  for (int i = 0; i < t->childCount(); ++i) AddBones(t->GetChild(i), bones);
}
}  // namespace

// May be called repeatedly, as an existing record is kept. Part i is simply renderer i, which is
// why any count other than three is refused.
void ActorRender::PreparePartableRenderInfo() {
  if (!isPartable || partableRenderInfo) return;
  const auto& renderers = renderAttach.renderers;
  if (renderers.size() != 3) {
    Debug::LogError(Format("[ActorRender] PreparePartableRenderAttach renderer count of partable actor render is not "
                           "equal, {0}, {1}, {2}",
                           3, renderers.size(), gameObject()->name()));
    return;
  }
  partableRenderInfo = SrpEngine::WebGL::TakeRecord<PartableRenderInfo>();
  for (int i = 0; i < 3; ++i) partableRenderInfo->rendererList[i][0] = renderers[i].Get();
  // A snapshot of the nodes as they are now; bones added to the model later are not in it.
  AddBones(gameObject()->transform(), partableRenderInfo->bones);
}

// The state is stored before anything is started, so code reached from here already sees Loaded.
// Other states are only stored.
void ActorRender::SetRenderAttachLoadState(LoadState state) {
  renderAttachLoadState = state;
  if (state == LoadState::Loaded) {
    SetForceRenderingOff(RenderingReason::RenderAttach, false);
    StartGameObjectAttachs();
  }
}

// Tells whether a load should start now: the actor has a serial, no load has begun, it is visible,
// and at least one renderer exists. A hidden actor is refused here; SetDrawPartVisible asks for
// its data when it is shown.
bool ActorRender::CheckLoadActorRenderAttach() {
  if (actorObjectSerialId == 0 || renderAttachLoadState != LoadState::None || !drawPartVisible) return false;
  for (const auto& r : renderAttach.renderers)
    if (r) return true;
  return false;
}

void ActorRender::StartGameObjectAttachs() {
  for (std::size_t i = 0; i < gameObjectAttachs.size(); ++i) {
    if (Game::GameObjectAttach* a = gameObjectAttachs[i].Get()) {
      a->StartLoad();
    } else {
      Debug::LogError(Format("[ActorRender]StartGameObjectAttachs attach is null, {0}, {1}", i, gameObject()->name()));
    }
  }
}

// Each reason owns one bit, and the actor is drawn only when all are clear. If RenderAttach and
// DrawPart are both set, clearing one leaves the flags non-zero and the renderers off.
void ActorRender::SetForceRenderingOff(RenderingReason reason, bool forceRendererOff) {
  const int bit = 1 << (static_cast<int>(reason) & 31);
  const int old = forceRenderingOffFlag;
  forceRenderingOffFlag = forceRendererOff ? (old | bit) : (old & ~bit);
  // Renderers and attachments are touched only when the flags go from zero to non-zero or back.
  if ((old == 0) == (forceRenderingOffFlag == 0)) return;
  const bool off = forceRenderingOffFlag != 0;
  for (const auto& r : renderAttach.renderers)
    if (Runtime::Renderer* renderer = r.Get()) renderer->SetForceRenderingOff(off);
  for (const auto& a : gameObjectAttachs)
    if (Game::GameObjectAttach* attach = a.Get()) attach->SetIsForceRenderingOff(off);
}

void ActorRender::SetDrawPartVisible(bool visible) {
  if (visible == drawPartVisible) return;
  // Stored before the load is requested, since CheckLoadActorRenderAttach refuses an actor that is
  // not visible.
  drawPartVisible = visible;
  if (visible && actorObjectSerialId != 0 && renderAttach.guidIndex != -1 &&
      renderAttachLoadState == LoadState::None) {
    // Hidden for the missing data before the DrawPart reason is lifted below. In the other order
    // the flags would reach zero for a moment and switch on renderers without their data. If the
    // load is answered inside the call, the last line of this method is what shows the actor.
    SetForceRenderingOff(RenderingReason::RenderAttach, true);
    SrpEngine::WebGL::ActorObjectPool::Instance().LoadRenderAttach(actorObjectSerialId);
  }
  SetForceRenderingOff(RenderingReason::DrawPart, !visible);
}

// Clears what a previous use left behind, but not the load state or the serial. The effect objects
// stay too; they are only stopped.
void ActorRender::ResetAll() {
  for (const auto& a : gameObjectAttachs) {
    if (Game::GameObjectAttach* attach = a.Get()) {
      attach->SetIsForceRenderingOff(false);
      attach->SetIsDisableEffect(false);
      attach->SetEffectOverrideQualityLevel(-1);
      attach->SetEffectOverrideCalcRenderingFlag(-1);
    }
  }
  // The effects need not restore materials, because the loop below puts the shared ones back. They
  // are stopped first so that they are no longer running when that happens.
  StopAllRenderEffects(false);
  for (const auto& r : renderAttach.renderers) {
    if (Runtime::Renderer* renderer = r.Get()) {
      renderer->SetRenderingLayerMask(1);
      renderer->SetForceRenderingOff(false);
      MaterialMgr::Instance().ResumeSharedMaterials(renderer);
    }
  }
  SetIsCastShadow(false);
  isActorGray = false;
  isMainRole = false;
  isUI = false;
  drawPartVisible = true;
  // Can be zeroed directly, because the loops above have already switched renderers and
  // attachments back on.
  forceRenderingOffFlag = 0;
}

void ActorRender::SetActorGray(bool isGray) {
  // Repeating the same value does nothing, so a material that changed in the meantime is not
  // updated by it.
  if (isGray == isActorGray) return;
  isActorGray = isGray;
  for (const auto& r : renderAttach.renderers) {
    Runtime::Renderer* renderer = r.Get();
    if (!renderer) continue;
    if (Runtime::Material* m = MaterialMgr::Instance().GetClonedMaterial(renderer);
        m && m->HasProperty("_EnableGray"))
      m->SetFloat("_EnableGray", isGray ? 1.0f : 0.0f);
  }
}

// Applies the setting even when it is unchanged, which lets ResetAll force layer and shadow mode
// back to their defaults.
void ActorRender::SetIsCastShadow(bool cast) {
  isCastShadow = cast;
  // A project without the layer keeps the objects where they are.
  const int castLayer = GameLayers::CastShadow();
  for (const auto& r : renderAttach.renderers) {
    Runtime::Renderer* renderer = r.Get();
    if (!renderer) continue;
    if (castLayer >= 0) renderer->gameObject()->SetLayer(cast ? castLayer : GameLayers::Default());
    renderer->SetShadowCastingMode(cast ? Runtime::ShadowCastingMode::On : Runtime::ShadowCastingMode::Off);
  }
}

void ActorRender::SetScenePlanarShadow(bool on, float height) {
  isScenePlanarShadow = on;
  scenePlanarShadowHeight = height;
  UpdateScenePlanarShadow();
}

void ActorRender::UpdateScenePlanarShadow() {
  for (const auto& r : renderAttach.renderers) {
    Runtime::Renderer* renderer = r.Get();
    if (!renderer) continue;  // a missing renderer is passed over, as every other loop does
    for (Runtime::Material* m : MaterialMgr::Instance().GetClonedMaterials(renderer)) {
      if (!m || !m->HasProperty("_PlanarShadowPosition")) continue;
      Runtime::Vector4 p = m->GetVector("_PlanarShadowPosition");
      // Replaces only the height and sets w to 1: (2, 0, 5, 0) with a height of 1.5 becomes (2,
      // 1.5, 5, 1).
      m->SetVector("_PlanarShadowPosition", Runtime::Vector4(p.x, scenePlanarShadowHeight, p.z, 1.0f));
    }
  }
}

void ActorRender::SetRenderingLayerMask(std::uint32_t mask) {
  for (const auto& r : renderAttach.renderers)
    if (Runtime::Renderer* renderer = r.Get()) renderer->SetRenderingLayerMask(mask);
}

void ActorRender::SetIsDisableAllAttachEffects(bool disable) {
  for (const auto& a : gameObjectAttachs)
    if (Game::GameObjectAttach* attach = a.Get()) attach->SetIsDisableEffect(disable);
}

void ActorRender::SetQualityControlOverrideLevel(int level) {
  for (const auto& a : gameObjectAttachs)
    if (Game::GameObjectAttach* attach = a.Get()) attach->SetEffectOverrideQualityLevel(level);
}

void ActorRender::SetEffectOverrideCalcRenderingFlag(int flag) {
  for (const auto& a : gameObjectAttachs)
    if (Game::GameObjectAttach* attach = a.Get()) attach->SetEffectOverrideCalcRenderingFlag(flag);
}

void ActorRender::SetRimLightEffect(bool open, float shininess, float scale, float bias, float ratio,
                                    const Runtime::Color& color) {
  for (const auto& r : renderAttach.renderers) {
    Runtime::Renderer* renderer = r.Get();
    if (!renderer) continue;
    for (Runtime::Material* m : MaterialMgr::Instance().GetClonedMaterials(renderer)) {
      if (!m) continue;
      if (!open) {
        // Switching off changes only this flag; color and strengths stay in the material.
        m->SetFloat("_EnableRimLight", 0.0f);
        continue;
      }
      m->SetFloat("_EnableRimLight", 1.0f);
      m->SetColor("_RGColor", color);
      m->SetFloat("_RGShininess", shininess);
      m->SetFloat("_RGScale", scale);
      m->SetFloat("_RGBias", bias);
      m->SetFloat("_RGRatio", ratio);
    }
  }
}

// Finds the renderer of one part and logs the reason for each failure, so callers can simply
// return on null. The actor must be partable and already prepared, and the renderer must be a
// skinned one.
Runtime::Renderer* ActorRender::GetSkinnedMeshRenderer(ActorPart part) {
  const int i = static_cast<int>(part);
  const std::string& name = gameObject()->name();
  if (!isPartable) {
    Debug::LogError(Format("[ActorRender]GetSkinnedMeshRenderer is not partable actor render, {0}", name));
    return nullptr;
  }
  if (i < 0 || i > 2) {
    Debug::LogError(Format("[ActorRender]GetSkinnedMeshRenderer param actorPart is illegal, {0}, {1}", i, name));
    return nullptr;
  }
  if (!partableRenderInfo || partableRenderInfo->rendererList[i].empty() || !partableRenderInfo->rendererList[i][0]) {
    Debug::LogError(Format("[ActorRender]GetSkinnedMeshRenderer partable renderers array is null or empty, {0}, {1}",
                           i, name));
    return nullptr;
  }
  Runtime::Renderer* renderer = partableRenderInfo->rendererList[i][0];
  if (!renderer->IsA<Runtime::SkinnedMeshRenderer>()) {
    Debug::LogError(Format("[ActorRender]模型部位找不到蒙皮网格渲染组件，请检查资源：{0}, {1}", name, PartName(i)));
    return nullptr;
  }
  return renderer;
}

void ActorRender::SetMainTexture(int actorPart, Runtime::Texture* texture) {
  // A bad part index or a null texture is dropped here silently, before the lookup below would log
  // an error.
  if (actorPart < 0 || actorPart > 2 || !texture) return;
  Runtime::Renderer* renderer = GetSkinnedMeshRenderer(static_cast<ActorPart>(actorPart));
  if (!renderer) return;
  if (Runtime::Material* m = MaterialMgr::Instance().GetClonedMaterial(renderer)) m->SetTexture("_MainTex", texture);
}

void ActorRender::ResetPartMainTexture(int actorPart) {
  if (actorPart < 0 || actorPart > 2) return;
  Runtime::Renderer* renderer = GetSkinnedMeshRenderer(static_cast<ActorPart>(actorPart));
  if (!renderer) return;
  // The shared material still has the original texture, since SetMainTexture writes to the clone.
  // If the shared one has no texture, SetMainTexture ignores the null and the current texture
  // stays.
  if (Runtime::Material* shared = MaterialMgr::Instance().GetSharedMaterial(renderer))
    SetMainTexture(actorPart, shared->mainTexture());
}

void ActorRender::ApplyHSV(int actorPart, const char* what, float hue, float saturation, float value,
                           bool transition, float hueEnd, float saturationEnd, float valueEnd) {
  (void)what;
  Runtime::Renderer* renderer = GetSkinnedMeshRenderer(static_cast<ActorPart>(actorPart));
  Runtime::Material* m = renderer ? MaterialMgr::Instance().GetClonedMaterial(renderer) : nullptr;
  if (!m) return;
  m->SetFloat("_EnableHSV", 1.0f);
  // A plain change switches off both the transition and the extra transition. The transition case
  // leaves the extra one as it is, so the two can be combined.
  if (!transition) {
    m->DisableKeyword("ENABLE_HSV_TRANSITION");
    m->SetFloat("_EnableExtraHSVTransition", 0.0f);
  }
  m->SetFloat("_Hue", hue);
  m->SetFloat("_Saturation", saturation);
  m->SetFloat("_Value", value);
  if (transition) {
    m->EnableKeyword("ENABLE_HSV_TRANSITION");
    m->SetFloat("_HueEnd", hueEnd);
    m->SetFloat("_SaturationEnd", saturationEnd);
    m->SetFloat("_ValueEnd", valueEnd);
  }
}

void ActorRender::ChangeHSV(int actorPart, float hue, float saturation, float value) {
  ApplyHSV(actorPart, "change", hue, saturation, value, false, 0, 0, 0);
}

void ActorRender::TransitionHSV(int actorPart, float hue, float saturation, float value, float hueEnd,
                                float saturationEnd, float valueEnd) {
  ApplyHSV(actorPart, "transition", hue, saturation, value, true, hueEnd, saturationEnd, valueEnd);
}

void ActorRender::TransitionExtraHSV(int actorPart, float hue, float saturation, float value, float hueEnd,
                                     float saturationEnd, float valueEnd) {
  Runtime::Renderer* renderer = GetSkinnedMeshRenderer(static_cast<ActorPart>(actorPart));
  Runtime::Material* m = renderer ? MaterialMgr::Instance().GetClonedMaterial(renderer) : nullptr;
  if (!m) return;
  // Turns on the extra transition only. Whether HSV itself is enabled is left as ChangeHSV,
  // TransitionHSV or DisableTransitionColor last set it, and a later ChangeHSV turns the extra
  // transition off again.
  m->SetFloat("_EnableExtraHSVTransition", 1.0f);
  m->SetFloat("_ExtraHue", hue);
  m->SetFloat("_ExtraSaturation", saturation);
  m->SetFloat("_ExtraValue", value);
  m->SetFloat("_ExtraHueEnd", hueEnd);
  m->SetFloat("_ExtraSaturationEnd", saturationEnd);
  m->SetFloat("_ExtraValueEnd", valueEnd);
}

void ActorRender::DisableTransitionColor(int actorPart) {
  Runtime::Renderer* renderer = GetSkinnedMeshRenderer(static_cast<ActorPart>(actorPart));
  Runtime::Material* m = renderer ? MaterialMgr::Instance().GetClonedMaterial(renderer) : nullptr;
  if (!m) return;
  m->SetFloat("_EnableHSV", 0.0f);
  m->DisableKeyword("ENABLE_HSV_TRANSITION");
}

void ActorRender::ChangeHairShadowColor(float r, float g, float b) {
  Runtime::Renderer* renderer = GetSkinnedMeshRenderer(ActorPart::Hair);
  Runtime::Material* m = renderer ? MaterialMgr::Instance().GetClonedMaterial(renderer) : nullptr;
  // The hair shadow is tinted only while HSV is enabled on the hair, so ChangeHSV or TransitionHSV
  // has to come first.
  if (!m || m->GetFloat("_EnableHSV") == 0.0f) return;
  // Components come in as 0 to 255 and are scaled to 0 to 1: (255, 51, 0) becomes (1, 0.2, 0).
  m->SetColor("_FirstShadowMultColor", Runtime::Color{r / 255.0f, g / 255.0f, b / 255.0f, 1.0f});
}

// Returns the actor's one effect of this type, creating it on first request. The actor owns it,
// and the pointer stays valid when the list grows, since the list holds owning pointers rather
// than the effects themselves.
IActorRenderEffect* ActorRender::GetRenderEffect(ActoRenderEffectType type) {
  const int i = static_cast<int>(type);
  if (i < 0 || i > 3) return nullptr;
  for (const auto& e : rendEffects)
    if (e->GetEffectType() == type) return e.get();
  std::unique_ptr<IActorRenderEffect> effect;
  if (EffectMaker maker = EffectMakers()[i]) {
    effect = maker(*this);
  } else {
    switch (type) {
      case ActoRenderEffectType::DissolveEffect: effect = std::make_unique<ActorRenderDissolveEffect>(*this); break;
      case ActoRenderEffectType::FadeEffect: effect = std::make_unique<ActorRenderFadeEffect>(*this); break;
      case ActoRenderEffectType::BlinkEffect: effect = std::make_unique<ActorRenderBlinkEffect>(*this); break;
      case ActoRenderEffectType::GhostShadowEffect:
        effect = std::make_unique<ActorRenderGhostShadowEffect>(*this);
        break;
    }
  }
  // A maker may return nothing. That is not remembered, so the next request asks it again.
  if (!effect) return nullptr;
  rendEffects.push_back(std::move(effect));
  return rendEffects.back().get();
}

void ActorRender::UpdateAllRenderEffects() {
  // Goes by index because an update may lead to GetRenderEffect, which can append to this vector
  // and would invalidate iterators.
  for (std::size_t i = 0; i < rendEffects.size(); ++i) rendEffects[i]->UpdateEffect();
}

void ActorRender::StopAllRenderEffects(bool resetMaterials) {
  for (std::size_t i = 0; i < rendEffects.size(); ++i) rendEffects[i]->StopEffect(resetMaterials);
}

namespace {
template <class E>
E* EffectOf(ActorRender& hub, ActoRenderEffectType type) {
  // A maker may supply an effect of another class. The cast then gives null, and the play methods
  // that use it do nothing.
  return dynamic_cast<E*>(hub.GetRenderEffect(type));
}
}  // namespace

void ActorRender::PlayDissolveEffect(Runtime::Texture* texture) {
  if (auto* e = EffectOf<ActorRenderDissolveEffect>(*this, ActoRenderEffectType::DissolveEffect)) {
    e->SetTexture(texture);
    e->PlayEffect();
  }
}

void ActorRender::PlayDissolveEffect(const Runtime::Color& color, float outlineStep, float dissolveSpeed,
                                     bool isReverse, Runtime::Texture* texture) {
  auto* e = EffectOf<ActorRenderDissolveEffect>(*this, ActoRenderEffectType::DissolveEffect);
  if (!e) return;
  e->SetTexture(texture);
  const Runtime::Vector3 position = transform()->position();
  // The clip box is set from the position at the start and is not moved by this class afterwards.
  e->SetClip(position + s_BottomLeft, position + s_TopRight);
  e->PlayEffect(color, outlineStep, dissolveSpeed, isReverse);
}

void ActorRender::PlayFadeEffect(bool isFadeIn, float time, std::function<void()> callback) {
  // If no fade effect is available, the callback is dropped without being called.
  if (auto* e = EffectOf<ActorRenderFadeEffect>(*this, ActoRenderEffectType::FadeEffect))
    e->PlayEffect(isFadeIn, time, std::move(callback));
}

void ActorRender::PlayGhostShadowEffect(float lifeTime, float interval) {
  if (auto* e = EffectOf<ActorRenderGhostShadowEffect>(*this, ActoRenderEffectType::GhostShadowEffect)) {
    // The matrix is the actor's placement at the moment of the call, handed over before the effect
    // starts.
    e->SetLocalToWorldMatrix(transform()->localToWorldMatrix());
    e->PlayEffect(lifeTime, interval);
  }
}

void ActorRender::PlayGhostShadowEffectColor(int mode, int count, const Runtime::Color& mainColor,
                                             const Runtime::Color& rimColor, const Runtime::Color& flowColor,
                                             float lifeTime, float interval) {
  if (auto* e = EffectOf<ActorRenderGhostShadowEffect>(*this, ActoRenderEffectType::GhostShadowEffect)) {
    e->SetLocalToWorldMatrix(transform()->localToWorldMatrix());
    e->PlayEffect(mode, count, mainColor, rimColor, flowColor, lifeTime, interval);
  }
}

void ActorRender::StopGhostShadowEffect() {
  // Goes through GetRenderEffect, so stopping an effect that was never played creates it first.
  if (IActorRenderEffect* e = GetRenderEffect(ActoRenderEffectType::GhostShadowEffect)) e->StopEffect(false);
}

void ActorRender::PlayBlinkEffect() {
  auto* e = EffectOf<ActorRenderBlinkEffect>(*this, ActoRenderEffectType::BlinkEffect);
  // A blink in progress is left to run instead of being restarted.
  if (e && !e->isPlaying) e->PlayEffect();
}

void ActorRender::PreActiveAnimationClip(std::string_view clipName, bool isForceRenderingOff,
                                         std::function<void()> action) {
  if (ActorAnimController* c = actorAnimController.Get()) {
    c->PreActiveClip(clipName, isForceRenderingOff, std::move(action));
  } else if (action) {
    // Without an animation controller there is no clip to prepare, so the action runs at once and
    // the caller still gets its continuation.
    action();
  }
}

void ActorRender::SetIsMainRole(bool b) {
  isMainRole = b;
  // Passed on to the controller, which holds its own setting; ResetAll clears only the field here.
  if (ActorAnimController* c = actorAnimController.Get()) c->SetIsMainRole(b);
}

// Looked up once, so a controller added after Awake is not used by the methods above.
void ActorRender::Awake() { actorAnimController = gameObject()->GetComponent<ActorAnimController>(); }

void ActorRender::OnEnable() {
  // When an actor is enabled again with its data already loaded, no new Loaded state arrives to
  // start the attachments, so that happens here.
  if (renderAttachLoadState == LoadState::Loaded) StartGameObjectAttachs();
}

void ActorRender::OnDisable() {
  // Attachments of a parked actor must not reload by themselves.
  for (const auto& a : gameObjectAttachs)
    if (Game::GameObjectAttach* attach = a.Get()) attach->isAutoEnable = false;
}

void ActorRender::OnDestroy() {
  // After this the part renderers and bones are reported as null.
  if (partableRenderInfo) SrpEngine::WebGL::GiveRecord(std::exchange(partableRenderInfo, nullptr));
}
