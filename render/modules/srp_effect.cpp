/*
 * Keeps a word of permit bits per renderer and one mask of the reasons in force; a renderer is on
 * while no reason in force lacks its permit and no forced switch-off applies. The quality,
 * distance, size and bounds rules each write their own bit, then call Reevaluate, which passes a
 * change on to the renderer and its particle system. The first OnEnable registers a non-UI effect
 * with the pass, and OnDestroy takes it out. The per-renderer lists share the indices of
 * cullingRendererList and come from pools on first need. MaterialPass follows the resulting on/off
 * states to load or drop materials.
 */
#include "render/modules/srp_effect.h"

#include <algorithm>

#include "assets/attach/attach_components.h"
#include "assets/attach/game_object_attach.h"
#include "assets/attach/material_mgr.h"
#include "assets/attach/render_attach_pool.h"
#include "core/list_pool.h"
#include "core/srp_resource_engine.h"
#include "render/modules/effects.h"
#include "render/pipeline/pipeline_settings.h"
#include "runtime/render/particle_system.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace SrpEngine::Modules {

using Runtime::Renderer;
using Runtime::Vector3;
using WebGL::RendererVisibles;
using Reason = WebGL::RendererVisibles::RenderingReason;
namespace Layer = Qel::Rendering::SRP::RenderingLayerMask;

namespace {

// The permit for a level and a renderer's layer bits: limited renderers
// draw only at and above the level they are limited to.
bool LayerPermits(int level, std::uint32_t mask) {
  // A larger number means lower quality. A negative bias can carry the level below Perfect, so
  // everything up to Perfect permits every renderer.
  if (level <= static_cast<int>(SRPQualityLevel::Perfect)) return true;
  if (level == static_cast<int>(SRPQualityLevel::Good)) return !(mask & Layer::DefaultLimitInPQ);
  if (level == static_cast<int>(SRPQualityLevel::Normal))
    return !(mask & (Layer::DefaultLimitInPQ | Layer::DefaultLimitInGQ));
  return !(mask & (Layer::DefaultLimitInPQ | Layer::DefaultLimitInGQ | Layer::DefaultLimitInNQ));
}

template <class T>
void GiveBack(std::unique_ptr<std::vector<T>>& list) {
  if (list) SrpEngine::ListPool<T>::Release(std::move(list));
}

}  // namespace

void SRPEffect::RenderCullingItem::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "renderer", renderer);
  Runtime::Visit(v, "size", size);
}

// Copies the serialized fields alone. Slots, permit lists and the active state start empty, so the
// copy registers and takes slots for itself; sharing slot ids would let one effect remove the
// other's.
SRPEffect::SRPEffect(const SRPEffect& other)
    : Runtime::MonoBehaviour(other),
      assetMask(other.assetMask),
      cullingFlag(other.cullingFlag),
      cullingNear(other.cullingNear),
      screenSizeCulling(other.screenSizeCulling),
      cullingRendererList(other.cullingRendererList) {}

SRPEffect::~SRPEffect() {
  // An effect torn down without its destroy callback must not stay in the
  // pass's table or hold slots.
  if (!destroyed_) {
    // EngineModule reaches the table without initialising the module, which a call to Instance
    // could do in the middle of a teardown.
    Effects::EngineModule()->RemoveEffect(this);
    if (cullingIds_)
      for (int id : *cullingIds_) WebGLBoundsCullings::EngineModule()->RemoveCullingBounds(id);
  }
}

void SRPEffect::InstallAttachHook() {
  Game::GameObjectAttach::effectOverrideSink = [](Runtime::GameObject* loaded, int qualityLevel, int flag) {
    SRPEffect* effect = loaded ? loaded->GetComponent<SRPEffect>() : nullptr;
    if (!effect) return;
    effect->SetOverrideQualityLevel(qualityLevel);
    effect->SetOverrideCalcRenderingFlag(flag);
  };
}

ModulesSetting& SRPEffect::CurrentSetting() {
  if (SrpResourceEnginePipelineAsset* asset = SrpResourceEngine::GetPipelineAsset())
    if (ModulesSetting* s = asset->modulesSetting.Get()) return *s;
  // Made again when the object registry was emptied (an engine torn down).
  static Runtime::Ref<ModulesSetting> defaults;
  if (!defaults) defaults = Runtime::New<ModulesSetting>();
  return *defaults.Get();
}

// Without a pipeline asset the level reads as Perfect, the level at which no layer limit applies.
SRPQualityLevel SRPEffect::CurrentQualityLevel() {
  const SrpResourceEnginePipelineAsset* asset = SrpResourceEngine::GetPipelineAsset();
  return asset ? asset->qualityLevel : SRPQualityLevel::Perfect;
}

void SRPEffect::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "assetMask", assetMask);
  Runtime::Visit(v, "cullingFlag", cullingFlag);
  Runtime::Visit(v, "cullingNear", cullingNear);
  Runtime::Visit(v, "screenSizeCulling", screenSizeCulling);
  Runtime::Visit(v, "cullingRendererList", cullingRendererList);
}

// Cached once. Without this component MaterialPass returns at once and the materials are left
// alone.
void SRPEffect::Awake() {
  materialAttach_ = gameObject() ? gameObject()->GetComponent<WebGL::MaterialAttach>() : nullptr;
}

void SRPEffect::OnEnable() {
  if (destroyed_ || activeState_ == ActiveState::Enable) return;
  const bool first = activeState_ == ActiveState::None;
  // Must come before the calls below: CanQualityLod reads this state, and SetQualityLevel would
  // return without applying the device level.
  activeState_ = ActiveState::Enable;
  // Registration happens on the first enable and lasts until destruction, so a disabled effect
  // keeps its place in the table. UI effects skip the table and both rules here.
  if (first && !(assetMask & AssetMaskFlag::UI)) {
    Effects::Instance().AddEffect(this);
    SetQualityLevel(CurrentQualityLevel());
    RunParticleSizeRule();
  }
  // OnDisable gave the culling slots back, so each enable asks TryEnableScreenSizeCulling to build
  // them anew.
  isDirtyScreenSizeCulling_ = true;
  if (materialActiveStates_) std::fill(materialActiveStates_->begin(), materialActiveStates_->end(), MaterialActiveState::None);
  isNeedUpdateMatActState_ = true;
  MaterialPass();
}

void SRPEffect::OnDisable() {
  // The scripts may run this beside the engine: only a change counts.
  if (destroyed_ || activeState_ != ActiveState::Enable) return;
  activeState_ = ActiveState::Disable;
  isHighQuality_ = false;
  // True lifts the screen-size permit on every slot's renderer, so none stays hidden for a slot
  // that no longer exists.
  TryDisableScreenSizeCulling(true);
  isDirtyScreenSizeCulling_ = true;
}

void SRPEffect::OnDestroy() {
  if (destroyed_) return;
  // Set first, so that later enable and disable callbacks do nothing and the destructor skips its
  // own clean-up.
  destroyed_ = true;
  for (const RenderCullingItem& item : cullingRendererList)
    if (Renderer* r = item.renderer.Get()) RendererVisibles::UnRegister(r);
  Effects::Instance().RemoveEffect(this);
  // Must precede ReleaseLists, which hands back the id list without removing the slots it names.
  // False leaves the renderers as they are, since the effect is going away.
  TryDisableScreenSizeCulling(false);
  ReleaseLists();
}

void SRPEffect::Update() { MaterialPass(); }

bool SRPEffect::CanQualityLod() const {
  return activeState_ == ActiveState::Enable && (cullingFlag & CullingFlag::QualityLod) && !cullingRendererList.empty();
}

bool SRPEffect::CanCull() const {
  return activeState_ == ActiveState::Enable && (cullingFlag & CullingFlag::ScreenSize) && !cullingRendererList.empty();
}

bool SRPEffect::RendererActive(int i) const {
  if (!rendereringActives_ || i < 0 || i >= static_cast<int>(rendereringActives_->size())) return true;
  return (*rendereringActives_)[i];
}

SRPEffect::MaterialActiveState SRPEffect::MaterialState(int i) const {
  if (!materialActiveStates_ || i < 0 || i >= static_cast<int>(materialActiveStates_->size()))
    return MaterialActiveState::None;
  return (*materialActiveStates_)[i];
}

// The flags list stands for both lists: they are made together. The value -1 has every bit set, so
// each reason starts out permitted; clearing ScreenSize (2) gives -3. The length is taken once, so
// cullingRendererList must not grow while the lists exist.
void SRPEffect::EnsureLists() {
  if (renderingFlags_) return;
  const std::size_t n = cullingRendererList.size();
  renderingFlags_ = SrpEngine::ListPool<int>::Get();
  renderingFlags_->assign(n, -1);
  rendereringActives_ = SrpEngine::ListPool<bool>::Get();
  rendereringActives_->assign(n, true);
}

void SRPEffect::ReleaseLists() {
  GiveBack(renderingFlags_);
  GiveBack(rendereringActives_);
  GiveBack(materialActiveStates_);
  GiveBack(cullingIds_);
}

// Turns the permit bits of renderer i into an on/off state and applies it if it changed. The cost
// is 0 for a missing renderer, otherwise kRendererCost, changed or not.
int SRPEffect::Reevaluate(int i) {
  Renderer* r = cullingRendererList[i].renderer.Get();
  if (!r) return 0;
  if (!renderingFlags_) return kRendererCost;
  const int f = EffectiveCalcRenderingFlag();
  const int b = (*renderingFlags_)[i];
  // A reason counts against the renderer when it is in force and its permit is missing. With f = 3
  // (Quality and ScreenSize) and b = -3, ScreenSize is lacking and Quality is not, so the renderer
  // goes off.
  auto lacks = [&](int reason) { return (f & reason) && !(b & reason); };
  // Chooses between stopping the particles and pausing them. With the quality LOD alone in force
  // (f = 4) this is false, so a renderer turned off by distance can pause and later resume.
  const bool stopping = (f & CalcRenderingFlag::ForceRenderingOff) || (f & CalcRenderingFlag::ScreenSize) ||
                        lacks(CalcRenderingFlag::Quality) || lacks(CalcRenderingFlag::ParticleSize);
  const bool active = !(f & CalcRenderingFlag::ForceRenderingOff) && !lacks(CalcRenderingFlag::ScreenSize) &&
                      !lacks(CalcRenderingFlag::QualityLod) && !lacks(CalcRenderingFlag::Quality) &&
                      !lacks(CalcRenderingFlag::ParticleSize);
  // Unchanged states end here, so repeated evaluations do not restart or stop a particle system
  // again.
  if ((*rendereringActives_)[i] == active) return kRendererCost;
  (*rendereringActives_)[i] = active;
  RendererVisibles::SetForceRenderingOff(r, !active, Reason::Culling);
  // The material has to follow the new state; the next MaterialPass enables or disables it.
  isNeedUpdateMatActState_ = true;
  if (Runtime::ParticleSystem* ps = r->gameObject() ? r->gameObject()->GetComponent<Runtime::ParticleSystem>() : nullptr) {
    if (!active && stopping) {
      ps->Stop(false);
    } else {
      const auto mode = ps->main.cullingMode;
      // Systems in other modes, and Automatic ones that do not loop, get neither Pause nor Play
      // here. One of those that was stopped is therefore not replayed when its renderer comes back
      // on.
      if (mode == Runtime::ParticleSystemCullingMode::Pause ||
          (mode == Runtime::ParticleSystemCullingMode::Automatic && ps->main.loop)) {
        if (active)
          ps->Play(false);
        else
          ps->Pause(false);
      }
    }
  }
  return kRendererCost;
}

int SRPEffect::ReevaluateAll() {
  int cost = 0;
  for (int i = 0; i < static_cast<int>(cullingRendererList.size()); ++i) cost += Reevaluate(i);
  return cost;
}

// Writes one reason's bit from the layer test, so device quality and distance LOD share the test
// without touching each other's permits. The caller must have run EnsureLists. Three live
// renderers cost 30.
int SRPEffect::ApplyLayerRule(int level, std::int32_t bit) {
  int cost = 0;
  for (int i = 0; i < static_cast<int>(cullingRendererList.size()); ++i) {
    const Renderer* r = cullingRendererList[i].renderer.Get();
    if (!r) continue;
    int& permits = (*renderingFlags_)[i];
    if (LayerPermits(level, r->renderingLayerMask()))
      permits |= bit;
    else
      permits &= ~bit;
    cost += Reevaluate(i);
  }
  return cost;
}

int SRPEffect::SetQualityLevel(SRPQualityLevel level) {
  hasVisitPosition_ = false;
  if (!CanQualityLod()) return 0;
  // Capped at the low end only: Low with a bias of 1 stays Low.
  const int l = std::min(static_cast<int>(level) + CurrentSetting().webGLEffect.qualityLodBias,
                         static_cast<int>(SRPQualityLevel::Low));
  // A new effect starts at Perfect, so a device at Perfect with no bias returns here without
  // taking any lists from the pool.
  if (l == static_cast<int>(qualityLevel_)) return 0;
  qualityLevel_ = static_cast<SRPQualityLevel>(l);
  // The level is stored even under an override, so that dropping the override later falls back to
  // the latest device level.
  if (overrideQualityLevel_ >= 0) return 0;
  EnsureLists();
  usingCalcRenderingFlag_ |= CalcRenderingFlag::Quality;
  return ApplyLayerRule(l, CalcRenderingFlag::Quality);
}

void SRPEffect::SetOverrideQualityLevel(int level) {
  if (level == overrideQualityLevel_) return;
  overrideQualityLevel_ = level;
  EnsureLists();
  usingCalcRenderingFlag_ |= CalcRenderingFlag::Quality;
  // A negative level ends the override and rewrites the permits from the stored device level.
  ApplyLayerRule(level >= 0 ? level : static_cast<int>(qualityLevel_), CalcRenderingFlag::Quality);
}

void SRPEffect::SetOverrideCalcRenderingFlag(int flags) {
  // Any negative value means no override. Zero is a real override: no reason is in force, so every
  // renderer is turned on.
  overrideCalcRenderingFlag_ = flags < 0 ? -1 : flags;
  EnsureLists();
  ReevaluateAll();
}

// This reason has no permit bit; Reevaluate reads it straight from the mask. On an inactive effect
// the request is just recorded for a later evaluation.
void SRPEffect::SetForceRendereringOff(bool off) {
  if (off)
    usingCalcRenderingFlag_ |= CalcRenderingFlag::ForceRenderingOff;
  else
    usingCalcRenderingFlag_ &= ~CalcRenderingFlag::ForceRenderingOff;
  if (!IsActive()) return;
  EnsureLists();
  ReevaluateAll();
}

void SRPEffect::UseHighQuality() {
  if (isHighQuality_) return;
  isHighQuality_ = true;
  // High quality uses other size thresholds, so the slots must be rebuilt with them and the
  // particle-size rule run again. The mode lasts until OnDisable.
  isDirtyScreenSizeCulling_ = true;
  RunParticleSizeRule();
  MaterialPass();
}

int SRPEffect::UpdateRendererOrder(int startOrder) {
  if (isRenderOrdered_ || cullingRendererList.empty()) return 0;
  // The offset is added to the current order, so a second run would shift it twice: order 3 with
  // offset 100 becomes 103 and must stay there. An empty list returns earlier and leaves the flag
  // unset.
  isRenderOrdered_ = true;
  int changed = 0;
  for (const RenderCullingItem& item : cullingRendererList) {
    if (Renderer* r = item.renderer.Get()) {
      r->SetSortingOrder(r->sortingOrder() + startOrder);
      ++changed;
    }
  }
  return changed;
}

int SRPEffect::UpdateQualityLod(const ModulesSetting& setting, const Vector3& cameraPosition, SRPQualityLevel level) {
  if (!CanQualityLod()) return 0;
  const Vector3 position = hasVisitPosition_ ? visitPositionWS_ : transform()->position();
  hasVisitPosition_ = false;
  const float d = glm::length(cameraPosition - position);
  SRPQualityLevel l = level;
  // The first match ends the search, so list order matters. With 50 for Low before 20 for Normal,
  // a distance of 60 from a Perfect device level gives Low; in the reverse order it would give
  // Normal. An item can only lower the quality below the device level, not raise it.
  for (const ModulesSetting::QualityLodItem& item : setting.effect.qualityLods) {
    if ((item.assetMask & assetMask) && item.distance < d && item.QualityLevel > l) {
      l = item.QualityLevel;
      break;
    }
  }
  if (l == qualityLodLevel_) return 1;
  EnsureLists();
  usingCalcRenderingFlag_ |= CalcRenderingFlag::QualityLod;
  qualityLodLevel_ = l;
  return 1 + ApplyLayerRule(static_cast<int>(l), CalcRenderingFlag::QualityLod);
}

void SRPEffect::TryDisableQualityLod() {
  // Reset so that the next UpdateQualityLod sees a lower level as a change and rewrites the
  // permits.
  qualityLodLevel_ = SRPQualityLevel::Perfect;
  usingCalcRenderingFlag_ &= ~CalcRenderingFlag::QualityLod;
  if (!renderingFlags_) return;
  for (int& permits : *renderingFlags_) permits &= ~CalcRenderingFlag::QualityLod;
  ReevaluateAll();
}

// Hides entries that are small next to the effect's average. Sizes 1, 2, 9 and 40 with a size
// limit of 20 average 4 over the first three; at a percentage of 1 the entries 1 and 2 lose their
// permit. At 0.2 the threshold is 0.8 and all stay.
void SRPEffect::RunParticleSizeRule() {
  const ModulesSetting::WebGLEffectSetting& w = CurrentSetting().webGLEffect;
  if (!(cullingFlag & CullingFlag::ParticleAvageSize) || !w.useParticleAvageSizeCulling) return;
  if (static_cast<int>(cullingRendererList.size()) <= w.avageSizeCountLimit) return;
  float sum = 0;
  int count = 0;
  for (const RenderCullingItem& item : cullingRendererList) {
    if (item.size < static_cast<float>(w.avageSizeCalceSizeLimit)) {
      sum += item.size;
      ++count;
    }
  }
  // With every entry at or above the size limit there is no average, and the division below would
  // be by zero.
  if (count == 0) return;
  const float threshold = sum / count * (isHighQuality_ ? w.highQualityAvageSizePercent : w.avageSizePercent);
  EnsureLists();
  usingCalcRenderingFlag_ |= CalcRenderingFlag::ParticleSize;
  for (int i = 0; i < static_cast<int>(cullingRendererList.size()); ++i) {
    int& permits = (*renderingFlags_)[i];
    if (cullingRendererList[i].size < threshold)
      permits &= ~CalcRenderingFlag::ParticleSize;
    else
      permits |= CalcRenderingFlag::ParticleSize;
    Reevaluate(i);
  }
}

// The first item sharing a mask bit wins. Without a match the previous defaults stay, which are 0
// at first.
void SRPEffect::PickCullingItem(const ModulesSetting& setting) {
  for (const ModulesSetting::CullingItem& item : setting.effect.cullings) {
    if (item.assetMask & assetMask) {
      defaultCullingNear_ = item.cullingNear;
      defaultCullingSize_ = item.screenSizeCulling;
      defaultHighCullingSize_ = item.highQualityScreenSizeCulling;
      return;
    }
  }
}

// Renderer i must exist; both callers check that first. The centre comes from the renderer's
// bounds, but the extents come from the stored size: size 4 at scale (1, 2, 1) gives (2, 4, 2).
void SRPEffect::SlotBounds(int i, Vector3& center, Vector3& extents, float& nearDistance, float& sizeThreshold) const {
  const RenderCullingItem& item = cullingRendererList[i];
  const Renderer* r = item.renderer.Get();
  center = r->bounds().center;
  const Vector3 scale = r->transform() ? r->transform()->lossyScale() : Vector3(1, 1, 1);
  extents = scale * (item.size * 0.5f);
  nearDistance = cullingNear > 0 ? cullingNear : defaultCullingNear_;
  // In high quality the effect's own screenSizeCulling is not consulted, even when set.
  sizeThreshold = isHighQuality_ ? defaultHighCullingSize_ : (screenSizeCulling > 0 ? screenSizeCulling : defaultCullingSize_);
}

int SRPEffect::TryEnableScreenSizeCulling(const ModulesSetting& setting) {
  if (!isDirtyScreenSizeCulling_) return 0;
  isDirtyScreenSizeCulling_ = false;
  const bool canCull = CanCull();
  // If slots are to be rebuilt, the old ones go without resetting renderers, because the loop
  // below restores the permits. If culling is no longer possible, the reset has to happen here.
  int cost = 1 + TryDisableScreenSizeCulling(!canCull);
  if (!canCull) return cost;
  PickCullingItem(setting);
  EnsureLists();
  cullingIds_ = SrpEngine::ListPool<int>::Get();
  WebGLBoundsCullings& cullings = WebGLBoundsCullings::Instance();
  for (int i = 0; i < static_cast<int>(cullingRendererList.size()); ++i) {
    int& permits = (*renderingFlags_)[i];
    const bool wasCulled = !(permits & CalcRenderingFlag::ScreenSize);
    permits |= CalcRenderingFlag::ScreenSize;
    if (!cullingRendererList[i].renderer.Get()) {
      cost += 1;
      continue;
    }
    // A renderer the old slots had hidden starts visible in its new slot,
    // which reports only changes: show it now, or it stays hidden.
    if (wasCulled) cost += Reevaluate(i);
    Vector3 center, extents;
    float nearDistance, sizeThreshold;
    SlotBounds(i, center, extents, nearDistance, sizeThreshold);
    // Missing renderers get no slot, so a position in cullingIds_ is not a renderer index. The
    // index i travels with the slot and comes back as observeParam and in OnCullingInvoke.
    cullingIds_->push_back(cullings.AddCullingBounds(center, extents, nearDistance, sizeThreshold, this, i));
    cost += kSlotCost;
  }
  if (!cullingIds_->empty()) usingCalcRenderingFlag_ |= CalcRenderingFlag::ScreenSize;
  return cost;
}

int SRPEffect::TryCalcBounds(const ModulesSetting& setting) {
  if (!cullingIds_ || !CanCull()) return 0;
  const Vector3 position = transform()->position();
  const Vector3 scale = transform()->lossyScale();
  visitPositionWS_ = position;
  hasVisitPosition_ = true;
  const Vector3 dp = position - oldPositionWS_, ds = scale - oldScaleWS_;
  // Squared lengths, so this ignores moves shorter than about 0.00001. The old values are not
  // updated on this path, so a slow drift adds up until it passes the limit.
  if (glm::dot(dp, dp) < 1e-10f && glm::dot(ds, ds) < 1e-10f) return 5;
  oldPositionWS_ = position;
  oldScaleWS_ = scale;
  PickCullingItem(setting);
  WebGLBoundsCullings& cullings = WebGLBoundsCullings::Instance();
  int cost = 10;
  for (int id : *cullingIds_) {
    const int i = cullings.cullingInfos()[id].observeParam;
    if (i < 0 || i >= static_cast<int>(cullingRendererList.size()) || !cullingRendererList[i].renderer.Get()) continue;
    Vector3 center, extents;
    float nearDistance, sizeThreshold;
    SlotBounds(i, center, extents, nearDistance, sizeThreshold);
    cullings.UpdateCullingBounds(id, center, extents, nearDistance, sizeThreshold);
    cost += kSlotCost;
  }
  return cost;
}

int SRPEffect::TryDisableScreenSizeCulling(bool isResetRender) {
  // Dropped before the loop, so that Reevaluate no longer counts screen size against the
  // renderers.
  usingCalcRenderingFlag_ &= ~CalcRenderingFlag::ScreenSize;
  if (!cullingIds_) return 0;
  WebGLBoundsCullings& cullings = WebGLBoundsCullings::Instance();
  int cost = 1;
  for (int id : *cullingIds_) {
    // Read before the removal, after which the slot no longer belongs to this effect.
    const int i = cullings.cullingInfos()[id].observeParam;
    cullings.RemoveCullingBounds(id);
    if (!isResetRender || !renderingFlags_ || i < 0 || i >= static_cast<int>(cullingRendererList.size())) continue;
    (*renderingFlags_)[i] |= CalcRenderingFlag::ScreenSize;
    cost += cullingRendererList[i].renderer.Get() ? Reevaluate(i) : 1;
  }
  GiveBack(cullingIds_);
  return cost;
}

// Receives a slot's visibility for renderer param and returns the cost of applying it. An index
// out of range or a missing renderer costs 1 and changes nothing.
int SRPEffect::OnCullingInvoke(bool active, int param) {
  if (param < 0 || param >= static_cast<int>(cullingRendererList.size()) || !cullingRendererList[param].renderer.Get())
    return 1;
  EnsureLists();
  int& permits = (*renderingFlags_)[param];
  if (active)
    permits |= CalcRenderingFlag::ScreenSize;
  else
    permits &= ~CalcRenderingFlag::ScreenSize;
  return Reevaluate(param);
}

void SRPEffect::MaterialPass() {
  if (!isNeedUpdateMatActState_ || cullingRendererList.empty()) return;
  WebGL::MaterialAttach* attach = materialAttach_.Get();
  if (!attach) return;
  const std::size_t n = cullingRendererList.size();
  if (!materialActiveStates_) {
    materialActiveStates_ = SrpEngine::ListPool<MaterialActiveState>::Get();
    materialActiveStates_->assign(n, MaterialActiveState::None);
  }
  bool allLoaded = true;
  for (std::size_t i = 0; i < n; ++i) {
    Renderer* r = cullingRendererList[i].renderer.Get();
    if (!r) continue;
    Runtime::Material* m = WebGL::MaterialMgr::Instance().GetSharedMaterial(r);
    MaterialActiveState& state = (*materialActiveStates_)[i];
    const bool active = RendererActive(static_cast<int>(i));
    if (active) {
      if (state == MaterialActiveState::None || state == MaterialActiveState::Disable) {
        attach->EnableMaterial(m, WebGL::MaterialAttach::SRPEffect);
        state = MaterialActiveState::EnableAndLoading;
      }
      // Also reached right after the request above, so a material that is ready at once is shown
      // in the same call. Until then the renderer is held off under the Material reason.
      if (state == MaterialActiveState::EnableAndLoading) {
        const bool ready = attach->IsMaterialCanRendering(m);
        RendererVisibles::SetForceRenderingOff(r, !ready, Reason::Material);
        if (ready) state = MaterialActiveState::EnableAndLoaded;
      }
    } else if (state == MaterialActiveState::EnableAndLoading || state == MaterialActiveState::EnableAndLoaded) {
      attach->DisableMaterial(m, WebGL::MaterialAttach::SRPEffect);
      state = MaterialActiveState::Disable;
    }
    // A renderer that is off counts as not loaded, so Update keeps running the pass until each
    // existing renderer is on and loaded.
    if (state != MaterialActiveState::EnableAndLoaded) allLoaded = false;
  }
  if (allLoaded) isNeedUpdateMatActState_ = false;
}

bool SRPQualityUtility::RendererIsShowInQualityLevel(const Renderer* renderer, SRPQualityLevel level) {
  if (!renderer) return false;
  const std::uint32_t m = renderer->renderingLayerMask();
  // The Default bit outranks the limits here, while LayerPermits does not look at it. A renderer
  // with none of the four bits is not shown at any level.
  if (m & Layer::Default) return true;
  if (m & Layer::DefaultLimitInPQ) return level == SRPQualityLevel::Perfect;
  if (m & Layer::DefaultLimitInGQ) return level == SRPQualityLevel::Perfect || level == SRPQualityLevel::Good;
  return (m & Layer::DefaultLimitInNQ) && level < SRPQualityLevel::Low;
}

// Level is the first one at which the renderer disappears: Good leaves it visible at Perfect
// alone, and Perfect leaves no bit, hiding it everywhere. The four bits are cleared first because
// a remaining Default would keep it shown; other bits survive.
void SRPQualityUtility::HideRenderer(Renderer* renderer, SRPQualityLevel level) {
  if (!renderer) return;
  std::uint32_t m = renderer->renderingLayerMask() &
                    ~(Layer::Default | Layer::DefaultLimitInPQ | Layer::DefaultLimitInGQ | Layer::DefaultLimitInNQ);
  switch (level) {
    case SRPQualityLevel::Perfect: break;
    case SRPQualityLevel::Good: m |= Layer::DefaultLimitInPQ; break;
    case SRPQualityLevel::Normal: m |= Layer::DefaultLimitInGQ; break;
    case SRPQualityLevel::Low: m |= Layer::DefaultLimitInNQ; break;
  }
  renderer->SetRenderingLayerMask(m);
}

namespace {
// Appends to the list without clearing it; a null effect adds nothing.
void CollectRenderers(const Runtime::GameObject* effect, SRPQualityLevel level, std::vector<Renderer*>& list,
                      bool includeInactive, bool shown) {
  if (!effect) return;
  std::vector<Renderer*> all;
  effect->GetComponentsInChildren(all, includeInactive);
  for (Renderer* r : all)
    if (SRPQualityUtility::RendererIsShowInQualityLevel(r, level) == shown) list.push_back(r);
}
}  // namespace

void SRPQualityUtility::GetShowRenderersInQualityLevel(const Runtime::GameObject* effect, SRPQualityLevel level,
                                                       std::vector<Renderer*>& list, bool includeInactive) {
  CollectRenderers(effect, level, list, includeInactive, true);
}

// Complements GetShowRenderersInQualityLevel: with equal arguments, each renderer found lands in
// exactly one of the two results.
void SRPQualityUtility::GetHideRenderersInQualityLevel(const Runtime::GameObject* effect, SRPQualityLevel level,
                                                       std::vector<Renderer*>& list, bool includeInactive) {
  CollectRenderers(effect, level, list, includeInactive, false);
}

}  // namespace SrpEngine::Modules
