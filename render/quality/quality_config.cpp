/*
 * Applies the settings of the chosen quality tier to the engine and tells listeners about a
 * change. The tier is static and outlives the config asset, so a config enabled later picks it up.
 * On a change the installed config applies its level first, and the listeners run after that.
 * QualityControlActive is such a listener: it switches its targets by tier, unless an override
 * holds it.
 */
#include "render/quality/quality_config.h"

#include <algorithm>
#include <exception>

#include "render/pipeline/cameras.h"
#include "runtime/assets/resources.h"
#include "runtime/log.h"
#include "runtime/scene/game_object.h"

namespace Vantor {

using Runtime::QualitySettings;
using Runtime::Visit;

namespace {

// Engine limits for values read from a downloaded record.
struct Limit {
  // Used in the warning text.
  const char* field;
  // Both ends are inclusive, and low must not exceed high, as std::clamp requires.
  std::int32_t low, high;
};

}  // namespace

// The strings are the keys of the record, so renaming one cuts it off from data already stored
// under the old key.
void QualityLevel::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "name", name);
  Visit(v, "renderPipeline", renderPipeline);
  Visit(v, "anisotropicFiltering", anisotropicFiltering);
  Visit(v, "antiAliasing", antiAliasing);
  Visit(v, "billboardsFaceCameraPosition", billboardsFaceCameraPosition);
  Visit(v, "blendWeights", blendWeights);
  Visit(v, "vSyncCount", vSyncCount);
  Visit(v, "lodBias", lodBias);
  Visit(v, "maximumLODLevel", maximumLODLevel);
  Visit(v, "particleRaycastBudget", particleRaycastBudget);
  Visit(v, "maxQueuedFrames", maxQueuedFrames);
  Visit(v, "asyncUploadTimeSlice", asyncUploadTimeSlice);
  Visit(v, "asyncUploadBufferSize", asyncUploadBufferSize);
  Visit(v, "realtimeReflectionProbes", realtimeReflectionProbes);
}

void QualityLevel::Active() {
  auto clamp = [&](std::int32_t value, const Limit& limit) {
    const std::int32_t clamped = std::clamp(value, limit.low, limit.high);
    // One warning per level object, whichever field comes first; later values are still clamped,
    // but silently.
    if (clamped != value && !clampWarned_) {
      clampWarned_ = true;
      Runtime::Debug::LogWarning(Runtime::Format("[QualityConfig] tier '{0}': {1} {2} is outside {3}..{4}; clamped",
                                                 name, limit.field, value, limit.low, limit.high));
    }
    return clamped;
  };
  Qel::Rendering::SRP::QelRenderPipelineAsset* asset = renderPipeline.Get();
  // The pipeline is set both for the engine's current quality level and as the graphics default,
  // so the two agree.
  QualitySettings::SetRenderPipeline(QualitySettings::GetQualityLevel(), asset);
  Runtime::Graphics::SetRenderPipelineAsset(asset);
  QualitySettings::SetAnisotropicFiltering(anisotropicFiltering);
  QualitySettings::SetAntiAliasing(antiAliasing);
  QualitySettings::SetBillboardsFaceCameraPosition(billboardsFaceCameraPosition);
  QualitySettings::SetSkinWeights(blendWeights);
  // A vSyncCount of 7, for example, is applied as 4; the stored field keeps its 7.
  QualitySettings::SetVSyncCount(clamp(vSyncCount, {"vSyncCount", 0, 4}));
  QualitySettings::SetLodBias(lodBias);
  QualitySettings::SetMaximumLODLevel(maximumLODLevel);
  QualitySettings::SetParticleRaycastBudget(clamp(particleRaycastBudget, {"particleRaycastBudget", 0, 65536}));
  QualitySettings::SetMaxQueuedFrames(clamp(maxQueuedFrames, {"maxQueuedFrames", 1, 10}));
  QualitySettings::SetAsyncUploadBufferSize(clamp(asyncUploadBufferSize, {"asyncUploadBufferSize", 1, 256}));
  QualitySettings::SetAsyncUploadTimeSlice(clamp(asyncUploadTimeSlice, {"asyncUploadTimeSlice", 1, 33}));
  QualitySettings::SetRealtimeReflectionProbes(realtimeReflectionProbes);
}

void QualityConfig::VisitFields(Runtime::FieldVisitor& v) { Visit(v, "levels", levels); }

void QualityConfig::SetQualityLevel(int value) {
  // Setting the same tier again neither reapplies the settings nor calls a listener.
  if (value == qualityLevel_) return;
  // Stored before anything is notified, and kept even when it is out of range or no config is
  // installed.
  qualityLevel_ = value;
  if (QualityConfig* config = instance_.Get()) {
    if (value < 0 || value >= config->GetLevelCount())
      Runtime::Debug::LogWarning(Runtime::Format(
          "[QualityConfig] tier {0} is not in the installed list of {1}; nothing applied", value, config->GetLevelCount()));
    config->OnQualityLevelChanged();
  }
  // A copy: listeners added or removed meanwhile count from the next change.
  std::vector<Listener> calls;
  calls.reserve(listeners_.size());
  for (const ListenerNode& node : listeners_)
    if (node.callback) calls.push_back(node.callback);
  for (const Listener& call : calls) {
    ++listenerCallCount_;
    // One listener that throws must not keep the others from hearing of the change.
    try {
      call();
    } catch (const std::exception& e) {
      Runtime::Debug::LogError(Runtime::Format("[QualityConfig] a quality listener failed: {0}", e.what()));
    } catch (...) {
      Runtime::Debug::LogError("[QualityConfig] a quality listener failed");
    }
  }
}

QualityConfig::ListenHandle QualityConfig::ListenQualityChanged(Listener callback) {
  // Handles come from a running counter, so an old one does not match a newer listener.
  const ListenHandle id = nextListenerId_++;
  listeners_.push_back({id, std::move(callback)});
  return id;
}

void QualityConfig::UnlistenQualtiy(ListenHandle handle) {
  listeners_.remove_if([handle](const ListenerNode& node) { return node.id == handle; });
}

void QualityConfig::SetMainCameraScale(float value) { Qel::Rendering::SRP::Cameras::SetMainCameraScale(value); }

void QualityConfig::ClearInstance() {
  QualityConfig* config = instance_.Get();
  if (!config) return;
  // Unregistered before the unload, so nobody can reach the asset through instance_ while it goes.
  instance_.Reset(nullptr);
  Runtime::Resources::UnloadAsset(config);
}

void QualityConfig::OnGameStop() {
  // Assigned directly: no settings are applied and no listener is called on the way out.
  qualityLevel_ = 2;
  listeners_.clear();
}

// Null outside the list. The pointer leads into levels, so it must not be kept across a change of
// that list.
QualityLevel* QualityConfig::GetLevel(int index) {
  if (index < 0 || index >= GetLevelCount()) return nullptr;
  return &levels[index];
}

// Names compare exactly; among duplicates the first one wins.
QualityLevel* QualityConfig::GetLevel(const std::string& levelName) {
  for (QualityLevel& level : levels)
    if (level.name == levelName) return &level;
  return nullptr;
}

void QualityConfig::OnQualityLevelChanged() {
  QualityLevel* level = GetLevel(qualityLevel_);
  // An unknown tier leaves the engine settings as they were and does not count as applied.
  if (!level) return;
  ++appliedCount_;
  level->Active();
}

// The config enabled last becomes the installed one. It applies the stored tier at once, as that
// may have been set before any config existed; listeners are not called.
void QualityConfig::OnEnable() {
  instance_ = this;
  OnQualityLevelChanged();
}

void QualityConfig::OnDisable() {
  // If another config has been enabled since, that one stays installed.
  if (instance_.Get() == this) instance_.Reset(nullptr);
}

// The handle counter is not put back, so handles from an earlier test match no new listener.
void QualityConfig::ResetForTest() {
  instance_.Reset(nullptr);
  qualityLevel_ = 0;
  listeners_.clear();
  appliedCount_ = 0;
  listenerCallCount_ = 0;
}

void QualityControlActive::ControlItem::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "Target", Target);
  const std::size_t n = v.BeginList("EnabledLevels", EnabledLevels.size());
  // Takes the count the visitor returned, so the list has room for every element visited below.
  EnabledLevels.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    // A real bool is visited and written back, which also works for std::vector<bool>, whose
    // elements cannot bind to a bool reference.
    bool on = EnabledLevels[i];
    v.Field(nullptr, on);
    EnabledLevels[i] = on;
  }
  v.EndList();
}

void QualityControlActive::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "controls", controls);
  Visit(v, "isBestFlagByArt", isBestFlagByArt);
}

void QualityControlActive::Awake() {
  listenNode_ = QualityConfig::ListenQualityChanged([this] { OnQualityLevelChanged(); });
  // Listeners hear of changes only, so the present tier is applied here by hand.
  OnQualityLevelChanged();
}

void QualityControlActive::OnDestroy() {
  // 0 stands for not registered, which makes a second call harmless.
  if (listenNode_ == 0) return;
  QualityConfig::UnlistenQualtiy(listenNode_);
  listenNode_ = 0;
}

void QualityControlActive::OnQualityLevelChanged() {
  // A negative override means none. While one is set, tier changes pass by here without effect.
  if (overrideLevel_ < 0) Apply(QualityConfig::GetQualityLevelValue());
}

void QualityControlActive::SetOverrideLevel(int level) {
  overrideLevel_ = level;
  if (level != QualityConfig::GetQualityLevelValue()) Apply(level);
}

void QualityControlActive::ResetOverrideLevel() {
  // Catches up with changes skipped meanwhile: with override 0 and a tier that moved from 2 to 1,
  // this applies 1.
  if (QualityConfig::GetQualityLevelValue() != overrideLevel_) Apply(QualityConfig::GetQualityLevelValue());
  overrideLevel_ = -1;
}

// Leaves the override as it is, so without one the next tier change replaces this level.
void QualityControlActive::ForceSetQualityLevel(int level) { Apply(level); }

void QualityControlActive::Apply(int level) {
  // Repeating the current level does nothing, so targets switched by other code since then stay as
  // they are.
  if (level == currentLevel_) return;
  currentLevel_ = level;
  for (const ControlItem& control : controls) {
    // A level beyond the list counts as off: with {false, true, true}, level 2 is on, while 0 and
    // 3 are off.
    const bool on = level >= 0 && level < static_cast<int>(control.EnabledLevels.size()) && control.EnabledLevels[level];
    Runtime::Object* target = control.Target.Get();
    // A component is enabled or disabled alone, a game object as a whole. A null target fails both
    // casts and is skipped.
    if (auto* behaviour = dynamic_cast<Runtime::Behaviour*>(target)) {
      behaviour->SetEnabled(on);
    } else if (auto* go = dynamic_cast<Runtime::GameObject*>(target)) {
      go->SetActive(on);
    }
  }
}

}  // namespace Vantor
