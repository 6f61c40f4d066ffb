/*
 * Registers render features and runs them at process steps and pass events. linkList_ holds the
 * registrations; RebuildHot derives from it the compact hot_ and hotByEvent_ lists that dispatch
 * walks, so a change to linkList_ must set hotDirty_. Camera, quality and trigger checks decide
 * whether a feature runs in a camera's pass, and an exception from one is reported without
 * stopping the rest. Changes made while executing_ is set wait for the MonitorRenderEnd step,
 * which also publishes the frame's run records and resets trigger answers. FeaturesSettings
 * supplies the named on/off switches.
 */
#include "render/pipeline/features.h"

#include <algorithm>
#include <string_view>

#include "core/profilings.h"
#include "render/pipeline/cameras.h"
#include "render/pipeline/frame_failures.h"
#include "runtime/log.h"
#include "runtime/scene/game_object.h"

namespace Qel::Rendering::SRP {

using SrpEngine::Analyze::ProfilingLevel;
using SrpEngine::Analyze::Profilings;

void FeaturesSettings::AddFeatureSetting(const std::string& featureName,
                                         std::shared_ptr<BaseFeatureSetting> featureSetting) {
  // A missing record is ignored, which leaves an earlier entry under that name in place.
  if (!featureSetting) return;
  featureSetting->featureName = featureName;
  dic_[featureName] = std::move(featureSetting);
}

BaseFeatureSetting* FeaturesSettings::Find(const std::string& featureName) const {
  auto it = dic_.find(featureName);
  return it == dic_.end() ? nullptr : it->second.get();
}

bool FeaturesSettings::IsQualityEnable(const std::string& featureName) const {
  if (BaseFeatureSetting* setting = Find(featureName)) return setting->enable;
  Runtime::Debug::LogError(Runtime::Format("[FeaturesSettings] 没有注册 {0}!", featureName));
  return false;
}

// Created on first use and never deleted, so code running during static destruction can still
// reach it.
Features& Features::Instance() {
  static Features* const instance = [] {
    auto* f = new Features();
    f->Initialize();
    return f;
  }();
  return *instance;
}

void Features::Initialize() {
  if (isInitialized_) return;
  isInitialized_ = true;
  executing_ = false;
}

// The hot lists are not emptied but marked dirty, so the next dispatch rebuilds them from the
// empty linkList_. retired_ is cleared after the lists that may point at its features.
void Features::Dispose() {
  isInitialized_ = false;
  linkList_.clear();
  waitAdd_.clear();
  waitDel_.clear();
  held_.clear();
  runs_.clear();
  runsLastFrame_.clear();
  runNames_.clear();
  runNamesLastFrame_.clear();
  retired_.clear();
  hotDirty_ = true;
}

bool Features::Refers(const IFeature* feature) const {
  auto same = [feature](const auto& item) { return item.feature == feature; };
  return std::any_of(linkList_.begin(), linkList_.end(), same) || std::any_of(waitAdd_.begin(), waitAdd_.end(), same) ||
         std::any_of(held_.begin(), held_.end(), same);
}

// Call after RemoveFeature. During a dispatch the removal is still pending, so linkList_ refers to
// the feature and retired_ keeps it alive; with no reference left, the unique_ptr destroys it on
// return.
void Features::Retire(std::unique_ptr<IFeature> feature) {
  if (feature && Refers(feature.get())) retired_.push_back(std::move(feature));
}

void Features::DropRetired() {
  std::erase_if(retired_, [this](const std::unique_ptr<IFeature>& f) { return !Refers(f.get()); });
}

void Features::AddFeatureForMainCamera(IFeature* feature, PassEvent passEvent, bool isExecuteInEditMode,
                                       IFeatureTrigger* featureTrigger) {
  AddFeatureForMainCamera(feature, passEvent, std::string(), isExecuteInEditMode, featureTrigger);
}

// With no main camera yet, the request is parked in held_ and RegisterHeld replays it once one
// exists. Duplicates are checked here as well, by feature and pass event, because Add has not seen
// the request.
void Features::AddFeatureForMainCamera(IFeature* feature, PassEvent passEvent, const std::string& featureName,
                                       bool isExecuteInEditMode, IFeatureTrigger* featureTrigger) {
  if (Runtime::Camera* camera = Cameras::mainCamera()) {
    if (featureName.empty()) AddFeature(feature, camera, passEvent, isExecuteInEditMode, featureTrigger);
    else AddFeature(feature, camera, passEvent, featureName, isExecuteInEditMode, featureTrigger);
    return;
  }
  if (!feature) {
    Runtime::Debug::LogError("[Features] AddFeature，feauter is null");
    return;
  }
  if (std::any_of(held_.begin(), held_.end(),
                  [&](const HeldRequest& r) { return r.feature == feature && r.passEvent == passEvent; })) {
    Runtime::Debug::LogError("[Features] AddFeature，不允许重复添加Feature到同个pass中");
    return;
  }
  held_.push_back({feature, passEvent, featureName, isExecuteInEditMode, featureTrigger});
}

void Features::RegisterHeld() {
  if (held_.empty()) return;
  Runtime::Camera* camera = Cameras::mainCamera();
  if (!camera) return;
  // Swapped out first: a registration may not add to the list walked.
  heldScratch_.swap(held_);
  for (const HeldRequest& r : heldScratch_) {
    if (r.featureName.empty()) AddFeature(r.feature, camera, r.passEvent, r.isExecuteInEditMode, r.featureTrigger);
    else AddFeature(r.feature, camera, r.passEvent, r.featureName, r.isExecuteInEditMode, r.featureTrigger);
  }
  heldScratch_.clear();
}

void Features::AddFeature(IFeature* feature, std::int32_t cameraTagFlag, PassEvent passEvent, bool isExecuteInEditMode,
                          IFeatureTrigger* featureTrigger) {
  Add({}, feature, nullptr, false, cameraTagFlag, passEvent, isExecuteInEditMode, featureTrigger);
}

void Features::AddFeature(IFeature* feature, std::int32_t cameraTagFlag, PassEvent passEvent,
                          const std::string& featureName, bool isExecuteInEditMode, IFeatureTrigger* featureTrigger) {
  Add(featureName, feature, nullptr, false, cameraTagFlag, passEvent, isExecuteInEditMode, featureTrigger);
}

void Features::AddFeature(IFeature* feature, Runtime::Camera* camera, PassEvent passEvent, bool isExecuteInEditMode,
                          IFeatureTrigger* featureTrigger) {
  // Refused here because Add would find a null camera equal to an absent main camera and mark the
  // registration as the main camera's.
  if (!camera) {
    Runtime::Debug::LogError("[Features] camera 不存在，考虑改用带CameraTagFlag 参数的AddFeature接口");
    return;
  }
  Add({}, feature, camera, true, 0, passEvent, isExecuteInEditMode, featureTrigger);
}

void Features::AddFeature(IFeature* feature, Runtime::Camera* camera, PassEvent passEvent,
                          const std::string& featureName, bool isExecuteInEditMode, IFeatureTrigger* featureTrigger) {
  if (!camera) {
    Runtime::Debug::LogError(Runtime::Format(
        "[Features] camera 不存在，考虑改用带CameraTagFlag 参数的AddFeature接口 featureName:{0}", featureName));
    return;
  }
  Add(featureName, feature, camera, true, 0, passEvent, isExecuteInEditMode, featureTrigger);
}

void Features::Add(const std::string& featureName, IFeature* feature, Runtime::Camera* camera, bool hasCamera,
                   std::int32_t cameraTagFlag, PassEvent passEvent, bool isExecuteInEditMode, IFeatureTrigger* trigger) {
  if (!feature) {
    Runtime::Debug::LogError("[Features] AddFeature，feauter is null");
    return;
  }
  auto same = [&](const FeatureItem& i) { return i.feature == feature && i.passEvent == passEvent; };
  // Added again after a removal in the same dispatch: the removal is cancelled
  // for this pass event, so a component disabled and enabled while rendering
  // keeps its feature.
  auto pending = std::find_if(waitDel_.begin(), waitDel_.end(), [&](const PendingRemoval& r) { return r.feature == feature; });
  // True when a removal is queued and this event is not among those already re-added. If a feature
  // is removed and then added at its old event, kept gains that event; a second add there finds
  // removalPending false and is reported as a duplicate.
  const bool removalPending = pending != waitDel_.end() &&
                              std::find(pending->kept.begin(), pending->kept.end(), passEvent) == pending->kept.end();
  const bool active = std::any_of(linkList_.begin(), linkList_.end(), same);
  if (removalPending && active) {
    pending->kept.push_back(passEvent);
    return;
  }
  if ((active && !removalPending) || std::any_of(waitAdd_.begin(), waitAdd_.end(), same)) {
    Runtime::Debug::LogError("[Features] AddFeature，不允许重复添加Feature到同个pass中");
    return;
  }
  // Reached when the removed feature is not in linkList_ for this event. ApplyPending appends
  // waiting items before it deletes, so without this entry the new item would be deleted again.
  if (removalPending) pending->kept.push_back(passEvent);
  FeatureItem item;
  item.camera = camera;
  item.hasCamera = hasCamera;
  // A tag registration is never a main-camera registration: a UICamera
  // registration made before any main camera must not draw on it later.
  item.isMainCamera = hasCamera && camera == Cameras::mainCamera();
  item.isExecuteInEditMode = isExecuteInEditMode;
  item.passEvent = passEvent;
  item.feature = feature;
  item.featureType = typeid(*feature);
  item.featureName = featureName;
  item.cameraTagFlag = cameraTagFlag;
  item.featureTrigger = trigger;
  // Interned: a feature registered again (a configured feature restarts
  // every frame until it has run) builds no string.
  const std::string_view className = feature->featureClassName();
  auto known = std::find(classNames_.begin(), classNames_.end(), className);
  if (known == classNames_.end()) known = classNames_.insert(classNames_.end(), std::string(className));
  item.profillingName = *known;
  // The id is the index in classNames_, which is appended to and not reordered, so the integers in
  // runNames_ can be turned back into names a frame later.
  item.profillingNameId = static_cast<std::int32_t>(known - classNames_.begin());
  if (executing_) {
    waitAdd_.push_back(std::move(item));
  } else {
    linkList_.push_back(std::move(item));
    hotDirty_ = true;
  }
}

// Held requests go at once in either case. During a dispatch the linkList_ entry and its pointer
// stay until ApplyPending, so the feature object must live that long, for instance through Retire.
void Features::RemoveFeature(IFeature* feature) {
  if (!feature) return;
  std::erase_if(held_, [&](const HeldRequest& r) { return r.feature == feature; });
  if (!executing_) {
    if (std::erase_if(linkList_, [&](const FeatureItem& i) { return i.feature == feature; }) != 0) hotDirty_ = true;
    return;
  }
  std::erase_if(waitAdd_, [&](const FeatureItem& i) { return i.feature == feature; });
  auto pending = std::find_if(waitDel_.begin(), waitDel_.end(), [&](const PendingRemoval& r) { return r.feature == feature; });
  if (pending == waitDel_.end()) waitDel_.push_back({feature, {}});
  else pending->kept.clear();  // removed once more: nothing re-added survives
}

void Features::ApplyPending() {
  if (waitAdd_.empty() && waitDel_.empty()) return;
  hotDirty_ = true;
  for (FeatureItem& item : waitAdd_) linkList_.push_back(std::move(item));
  waitAdd_.clear();
  for (auto it = waitDel_.rbegin(); it != waitDel_.rend(); ++it) {
    const PendingRemoval& r = *it;
    std::erase_if(linkList_, [&](const FeatureItem& i) {
      return i.feature == r.feature && std::find(r.kept.begin(), r.kept.end(), i.passEvent) == r.kept.end();
    });
  }
  waitDel_.clear();
}

// One match is enough: the registered camera, the main-camera role, edit mode or a tag bit. The
// role is compared with the current main camera, so such a feature follows when another camera
// takes over.
bool Features::IsVisitCamera(const FeatureItem& item, const PipelineContext& context) const {
  Runtime::Camera* camera = context.camera.Get();
  // Testing item.camera keeps a destroyed camera from matching a context that has none, where both
  // sides would be null.
  if (item.hasCamera && item.camera && item.camera.Get() == camera) return true;
  if (item.isMainCamera && camera && camera == Cameras::mainCamera()) return true;
  if (item.isExecuteInEditMode && context.isEditModeCamera) return true;
  // A cameraTag of value 3 gives bit 8, so a cameraTagFlag of 10 matches and 4 does not. The mask
  // keeps the shift within 32 bits.
  const int bit = 1 << (static_cast<int>(context.cameraTag) & 31);
  return (item.cameraTagFlag & bit) != 0;
}

bool Features::IsQualityOpen(const FeatureItem& item, const PipelineContext& context) const {
  if (item.featureName.empty()) return true;
  FeaturesSettings* settings = context.featuresSetting.Get();
  if (!settings) {
    Runtime::Debug::LogError(Runtime::Format("[FeaturesSettings] 没有注册 {0}!", item.featureName));
    return false;
  }
  return settings->IsQualityEnable(item.featureName);
}

bool Features::IsTrigger(FeatureItem& item, PipelineContext& context) {
  if (!item.featureTrigger) return true;
  // Asked once per registration and frame: later cameras reuse the answer the first context
  // produced, until MonitorRenderEnd clears triggerAsked. Setting the flag before the call means a
  // throwing trigger is not asked again.
  if (!item.triggerAsked) {
    item.triggerAsked = true;
    item.triggerAnswer = false;  // a trigger that fails keeps its feature out for the frame
    item.triggerAnswer = item.featureTrigger->OnCheckTrigger(context);
  }
  return item.triggerAnswer;
}

void Features::RebuildHot() {
  hotDirty_ = false;
  hot_.clear();
  for (auto& list : hotByEvent_) list.clear();
  for (std::size_t i = 0; i < linkList_.size(); ++i) {
    const FeatureItem& item = linkList_[i];
    std::uint8_t flags = 0;
    if (item.hasCamera || item.isMainCamera) flags |= kCameraBound;
    if (item.isExecuteInEditMode) flags |= kEditMode;
    if (!item.featureName.empty()) flags |= kNamed;
    if (item.featureTrigger) flags |= kTriggered;
    // record is an index into linkList_, so it fits just as long as linkList_ keeps its order. The
    // other fields are copies, which spares the frequent checks a look at the full item.
    const HotItem h{item.feature, item.cameraTagFlag, static_cast<std::uint32_t>(i), item.profillingNameId, flags};
    hot_.push_back(h);
    const auto event = static_cast<std::size_t>(item.passEvent);
    // An event outside the range leaves the feature out of the per-event lists, though it still
    // receives process steps through hot_.
    if (event < kPassEventCount) hotByEvent_[event].push_back(h);
  }
}

void Features::Failed(const HotItem& h) const {
  const std::string_view name = h.record < linkList_.size() ? std::string_view(linkList_[h.record].profillingName) : "";
  FrameFailures::Report(h.feature, "Features", name);
}

namespace {
// The name is read only when the level gate lets the sample through.
void BeginSample(const FeatureItem& item) {
  if (Profilings::Passes(ProfilingLevel::Level3, false)) Profilings::Begin(item.profillingName, ProfilingLevel::Level3, false);
}
void EndSample(const FeatureItem& item) {
  if (Profilings::Passes(ProfilingLevel::Level3, false)) Profilings::End(item.profillingName, ProfilingLevel::Level3, false);
}
}  // namespace

template <class Runs, class Call>
void Features::Dispatch(const HotItem& h, Runs&& runs, Call&& call) {
  // Pairs End with Begin: a feature turned away by runs(), or one whose check throws, opened no
  // sample and must not close one.
  bool sampled = false;
  try {
    if (!runs()) return;
    BeginSample(linkList_[h.record]);
    sampled = true;
    call();
  } catch (...) {
    Failed(h);
  }
  if (sampled) EndSample(linkList_[h.record]);
}

// Records the type as well as testing it, so ask it last, when the other checks have passed;
// otherwise a feature that does not run would block a later one of its class. Execute clears
// ranTypes_ for each pass event.
bool Features::FirstRunOfType(const HotItem& h) {
  const std::type_index type = linkList_[h.record].featureType;
  if (std::find(ranTypes_.begin(), ranTypes_.end(), type) != ranTypes_.end()) return false;
  ranTypes_.push_back(type);
  return true;
}

void Features::Execute(PassEvent passEvent, PipelineContext& context) {
  if (hotDirty_) RebuildHot();
  executing_ = true;
  ranTypes_.clear();
  // Changes made by running features go to the wait lists, so the lists stay put.
  const auto event = static_cast<std::size_t>(passEvent);
  if (event < kPassEventCount) {
    const auto first = static_cast<std::uint32_t>(runNames_.size());
    for (const HotItem& h : hotByEvent_[event]) {
      // Most features skip most cameras, and this check runs no feature code.
      if (!Visits(h, context)) continue;
      Dispatch(h, [&] { return QualityOpen(h, context) && Triggered(h, context) && FirstOfItsType(h, context); },
               [&] {
                 // Noted before the call, so a feature that throws still appears among those that
                 // ran.
                 runNames_.push_back(h.nameId);
                 h.feature->Execute(passEvent, context);
               });
    }
    // One record per dispatch: the camera handle is taken once, not per feature.
    const auto end = static_cast<std::uint32_t>(runNames_.size());
    // first and end bracket this dispatch's slice of runNames_: with 5 names already there and 2
    // features run, the record covers 5 up to but not including 7. A dispatch that ran nothing
    // adds no record.
    if (end != first) runs_.push_back({context.camera, first, end});
  }
  ranTypes_.clear();
  executing_ = false;
}

void Features::Execute(ProcessStep step, PipelineContext& context) {
  if (hotDirty_) RebuildHot();
  executing_ = true;
  // For the other steps the quality switch alone decides; camera and trigger are not consulted.
  const bool perCamera =
      step == ProcessStep::CameraRenderBegin || step == ProcessStep::CamerRender || step == ProcessStep::CamerRenderEnd;
  for (const HotItem& h : hot_) {
    // The quality check comes first here: it logs for an unknown name even
    // when the camera does not match. An unnamed feature passes it, so its
    // camera is checked first, outside the guard.
    if (perCamera && !(h.flags & kNamed) && !Visits(h, context)) continue;
    Dispatch(
        h,
        [&] {
          return perCamera ? QualityOpen(h, context) && Visits(h, context) && Triggered(h, context)
                           : QualityOpen(h, context);
        },
        [&] { h.feature->Execute(step, context); });
  }
  executing_ = false;
  // Drops records left by a frame that did not reach MonitorRenderEnd.
  if (step == ProcessStep::MonitorRenderBegin) {
    runs_.clear();
    runNames_.clear();
  }
  if (step == ProcessStep::MonitorRenderEnd) {
    // Must precede ApplyPending, which can shift linkList_ so that the stored record indices no
    // longer fit.
    for (const HotItem& h : hot_)
      if (h.flags & kTriggered) linkList_[h.record].triggerAsked = false;
    // Both buffers are swapped together because a Run indexes its own frame's names.
    runsLastFrame_.swap(runs_);
    runNamesLastFrame_.swap(runNames_);
    runs_.clear();
    runNames_.clear();
    ApplyPending();
    // Comes after ApplyPending, since a retired feature is freed once no list refers to it.
    if (!retired_.empty()) DropRetired();
  }
}

// Cameras are matched by their game object's name, so several with one name are merged, and a
// camera destroyed since then is skipped. Names come back sorted and without repeats.
std::vector<std::string> Features::FeaturesRanLastFrame(std::string_view cameraName) const {
  std::vector<std::string> names;
  for (const Run& run : runsLastFrame_) {
    const Runtime::Camera* camera = run.camera.Get();
    const Runtime::GameObject* go = camera ? camera->gameObject() : nullptr;
    if (!go || go->name() != cameraName) continue;
    for (std::uint32_t i = run.begin; i < run.end; ++i)
      names.push_back(classNames_[static_cast<std::size_t>(runNamesLastFrame_[i])]);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::int32_t Features::GetAttributeFlag(PipelineContext& context) {
  if (hotDirty_) RebuildHot();
  std::int32_t flags = 0;
  for (const HotItem& h : hot_) {
    try {
      // If the call throws, flags keeps what was gathered before, so the failing feature adds
      // nothing.
      if (RunsInPass(h, context)) flags |= h.feature->GetAttributeFlag(context);
    } catch (...) {
      Failed(h);
    }
  }
  return flags;
}

std::int32_t Features::GetAttributeFlag(PassEvent passEvent, PipelineContext& context) {
  if (hotDirty_) RebuildHot();
  const auto event = static_cast<std::size_t>(passEvent);
  // An event outside the range has no list to index, so it contributes no flags.
  if (event >= kPassEventCount) return 0;
  std::int32_t flags = 0;
  for (const HotItem& h : hotByEvent_[event]) {
    try {
      if (RunsInPass(h, context)) flags |= h.feature->GetAttributeFlag(context);
    } catch (...) {
      Failed(h);
    }
  }
  return flags;
}

}  // namespace Qel::Rendering::SRP
