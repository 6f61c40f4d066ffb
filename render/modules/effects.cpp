/*
 * Keeps the registered effects in a slot list and updates them a few at a time when the main
 * camera starts rendering. AddEffect gives an effect a slot and a renderer order offset; Execute
 * reads the settings and camera position and calls Pass, which walks the slots from a saved cursor
 * until the frame's budget is spent. A changed setting restarts that walk, so effects already
 * visited are evaluated again.
 */
#include "render/modules/effects.h"

#include "core/srp_executers.h"
#include "render/modules/modules_setting.h"
#include "render/modules/srp_effect.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace SrpEngine::Modules {

Effects& Effects::Instance() {
  if (!impl_) {
    impl_ = new Effects();  // process-wide, never freed
    impl_->Initialize();
  }
  return *impl_;
}

Effects* Effects::EngineModule() {
  if (!impl_) impl_ = new Effects();
  return impl_;
}

void Effects::Initialize() {
  // A first use before the module engine's start-up initialises the module
  // early; the start-up's fresh participant list must still get it.
  isInitialized_ = true;
  // Instance and the start-up may both get here; the scan keeps the module from being registered
  // twice.
  for (const ExecuterItem& item : Executers::Instance().items())
    if (item.executer == this) return;
  Executers::Instance().AddExecuter(this, true);
}

void Effects::Dispose() {
  if (!isInitialized_) return;
  isInitialized_ = false;
  Executers::Instance().RemoveExectuter(this);
}

void Effects::AddEffect(SRPEffect* effect) {
  if (!effect) return;
  if (!effectDic_.contains(effect)) {
    int slot;
    if (!freeSlotIndices_.empty()) {
      slot = freeSlotIndices_.back();
      freeSlotIndices_.pop_back();
      effectList_[slot] = effect;
    } else {
      slot = static_cast<int>(effectList_.size());
      effectList_.push_back(effect);
    }
    effectDic_[effect] = slot;
  }
  // Reached for an effect already in the list too: it keeps its slot, but its order is applied
  // again.
  TryOrder(effect);
}

void Effects::RemoveEffect(SRPEffect* effect) {
  auto it = effectDic_.find(effect);
  if (it == effectDic_.end()) return;
  // The slot is emptied, not erased, so the indices in effectDic_ and the sweep cursor stay valid.
  effectList_[it->second] = nullptr;
  freeSlotIndices_.push_back(it->second);
  effectDic_.erase(it);
}

int Effects::SlotOf(const SRPEffect* effect) const {
  auto it = effectDic_.find(effect);
  return it == effectDic_.end() ? -1 : it->second;
}

void Effects::TryOrder(SRPEffect* effect) {
  const SrpResourceEnginePipelineAsset* asset = SrpResourceEngine::GetPipelineAsset();
  const ModulesSetting* setting = asset ? asset->modulesSetting.Get() : nullptr;
  if (!setting || !setting->effect.useOrder) return;
  if (effect->assetMask & AssetMaskFlag::Scene) return;
  const std::string& name = effect->gameObject() ? effect->gameObject()->name() : effect->name();
  auto it = offsetOrderDic_.find(name);
  // Effects with the same object name share the offset given to the first one. If that was 0 and
  // its update returned 3, the next new name gets 3, while another effect of the first name gets 0
  // again and still advances the running offset.
  if (it == offsetOrderDic_.end()) it = offsetOrderDic_.emplace(name, curOrderOffset_).first;
  curOrderOffset_ += effect->UpdateRendererOrder(it->second);
  // Wrapping affects only names seen later; known names keep their stored offsets.
  if (curOrderOffset_ > kOrderWrapAbove) curOrderOffset_ = kOrderWrapTo;
}

void Effects::Execute(ProcessStep processStep, SrpEnginePipelineContext& pipelineContext) {
  if (processStep != ProcessStep::CameraRenderBegin || !pipelineContext.isMainCamera) return;
  ModulesSetting* setting = pipelineContext.modulesSetting.Get();
  if (!setting) return;
  const Runtime::Camera* camera = pipelineContext.camera.Get();
  const Runtime::Vector3 position =
      camera && camera->transform() ? camera->transform()->position() : Runtime::Vector3(0, 0, 0);
  Pass(*setting, pipelineContext.qualityLevel, position);
}

void Effects::Pass(ModulesSetting& setting, SRPQualityLevel level, const Runtime::Vector3& cameraPosition) {
  ModulesSetting::EffectSetting& s = setting.effect;
  if (s.isDirty) {
    s.isDirty = false;
    cullingUpdateOffset_ = 0;
    framesThisSweep_ = 0;
    for (SRPEffect* e : effectList_)
      if (e) e->SetDirtyScreenSizeCulling();
    // With a feature switched off, the loop below no longer calls its methods, so what it did to
    // the effects has to be undone here, for all slots at once.
    if (!s.useCulling)
      for (SRPEffect* e : effectList_)
        if (e) e->TryDisableScreenSizeCulling(true);
    if (!s.useQualityLod)
      for (SRPEffect* e : effectList_)
        if (e) e->TryDisableQualityLod();
  }
  int budget = s.budgetPerFrame;
  const int n = static_cast<int>(effectList_.size());
  ++framesThisSweep_;
  while (cullingUpdateOffset_ < n) {
    SRPEffect* e = effectList_[cullingUpdateOffset_++];
    if (!e || !e->IsActive()) continue;
    budget -= e->SetQualityLevel(level);
    if (s.useCulling) {
      budget -= e->TryCalcBounds(setting);
      budget -= e->TryEnableScreenSizeCulling(setting);
    }
    if (s.useQualityLod) budget -= e->UpdateQualityLod(setting, cameraPosition, level);
    // Checked after the work, so even a zero budget handles one active effect per pass. With a
    // budget of 10 and a cost of 4 each, three effects run: 6, 2, -2.
    if (budget <= 0) break;
  }
  if (cullingUpdateOffset_ >= n) {
    cullingUpdateOffset_ = 0;
    // A sweep that needs three passes to reach the end of the list records 3.
    framesPerSweep_ = framesThisSweep_;
    framesThisSweep_ = 0;
  }
}

}  // namespace SrpEngine::Modules
