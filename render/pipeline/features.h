// The render-feature registry: features registered for one camera or for a
// mask of camera tags at one of six pass events, optionally under a name
// the quality switches can turn off and behind a per-frame trigger. The
// pipeline asks it at every frame step and pass event. Changes made while
// features run wait for the end of the frame. Every call into a feature is
// guarded: a failing feature is logged once per frame (FrameFailures) and
// the others still run. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <deque>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "render/pipeline/pipeline_context.h"
#include "runtime/assets/scriptable_object.h"
#include "runtime/field_visitor.h"

namespace Qel::Rendering::SRP {

using SrpEngine::ProcessStep;

enum class PassEvent : std::int32_t {
  BeforeEarlyDrawPass = 0,
  AfterRenderingOpaques = 1,
  BeforeRenderingTransparents = 2,
  AfterRenderingTransparents = 3,
  BeforeRenderingPostProcessing = 4,
  AfterRenderingPostProcessing = 5,
};

namespace AttributeFlag {
enum : std::int32_t {
  None = 0,
  Intermediate = 1,
  DepthMap = 2,
  SingleInPassEvent = 4,
  IncludeTransparentDepthMap = 8,
  ExpensivePreDepthMap = 16,
  MotionVectors = 32,
};
}

// A participant of the pipeline's frame steps.
class IExecute {
 public:
  virtual ~IExecute() = default;
  virtual void Execute(ProcessStep processStep, PipelineContext& pipelineContext) = 0;
};

class IFeature : public IExecute {
 public:
  using IExecute::Execute;
  virtual void Execute(PassEvent passEvent, PipelineContext& pipelineContext) = 0;
  virtual std::int32_t GetAttributeFlag(PipelineContext& pipelineContext) = 0;
  // The profiler sample name; the class name by convention.
  virtual std::string_view featureClassName() const = 0;
};

class IFeatureTrigger {
 public:
  virtual ~IFeatureTrigger() = default;
  virtual bool OnCheckTrigger(PipelineContext& pipelineContext) = 0;
};

class ISkybox {
 public:
  virtual ~ISkybox() = default;
  virtual void Draw(PipelineContext& pipelineContext) = 0;
};

// One feature's switch. Off until the settings data turns it on.
class BaseFeatureSetting {
 public:
  virtual ~BaseFeatureSetting() = default;
  bool enable = false;
  std::string featureName;  // written when the switch is registered
  virtual void VisitFields(Runtime::FieldVisitor& v) { Runtime::Visit(v, "enable", enable); }
};

// The per-feature switches, by feature name.
class FeaturesSettings : public Runtime::ScriptableObject {
  RUNTIME_OBJECT(FeaturesSettings, Runtime::ScriptableObject)
 public:
  FeaturesSettings() = default;
  // A copy starts with an empty table, as a freshly loaded asset does.
  FeaturesSettings(const FeaturesSettings& other) : Runtime::ScriptableObject(other), qualityLevel(other.qualityLevel) {}

  SrpEngine::SRPQualityLevel qualityLevel = SrpEngine::SRPQualityLevel::Perfect;  // stored only
  void VisitFields(Runtime::FieldVisitor& v) override { Runtime::Visit(v, "qualityLevel", qualityLevel); }

  // Replaces an entry of that name; null is ignored.
  void AddFeatureSetting(const std::string& featureName, std::shared_ptr<BaseFeatureSetting> featureSetting);
  // An unknown name logs "[FeaturesSettings] 没有注册 {0}!" and counts as off.
  bool IsQualityEnable(const std::string& featureName) const;
  BaseFeatureSetting* Find(const std::string& featureName) const;
  const std::map<std::string, std::shared_ptr<BaseFeatureSetting>>& featureSettingDic() const { return dic_; }

 private:
  std::map<std::string, std::shared_ptr<BaseFeatureSetting>> dic_;
};

struct FeatureItem {
  Runtime::Ref<Runtime::Camera> camera;
  bool hasCamera = false;
  bool isMainCamera = false;
  bool isExecuteInEditMode = false;
  PassEvent passEvent = PassEvent::BeforeEarlyDrawPass;
  IFeature* feature = nullptr;
  std::type_index featureType = typeid(void);
  std::string featureName;
  std::int32_t cameraTagFlag = 0;
  bool triggerAsked = false;
  bool triggerAnswer = false;
  IFeatureTrigger* featureTrigger = nullptr;
  std::string_view profillingName;  // the interned class name
  std::int32_t profillingNameId = -1;  // the registry's interned copy of it
};

class Features final : public IExecute {
 public:
  static Features& Instance();

  bool isInitialized() const { return isInitialized_; }
  bool isFeaturesExecuing() const { return executing_; }
  // Marks the registry ready; registrations already made are kept.
  void Initialize();
  // Forgets every registration and held request made so far and marks the
  // registry stopped; registrations made while stopped take part once it
  // runs again.
  void Dispose();

  void AddFeature(IFeature* feature, std::int32_t cameraTagFlag, PassEvent passEvent, bool isExecuteInEditMode = false,
                  IFeatureTrigger* featureTrigger = nullptr);
  void AddFeature(IFeature* feature, std::int32_t cameraTagFlag, PassEvent passEvent, const std::string& featureName,
                  bool isExecuteInEditMode = false, IFeatureTrigger* featureTrigger = nullptr);
  void AddFeature(IFeature* feature, Runtime::Camera* camera, PassEvent passEvent, bool isExecuteInEditMode = false,
                  IFeatureTrigger* featureTrigger = nullptr);
  void AddFeature(IFeature* feature, Runtime::Camera* camera, PassEvent passEvent, const std::string& featureName,
                  bool isExecuteInEditMode = false, IFeatureTrigger* featureTrigger = nullptr);
  // A literal name must not pick the edit-mode overloads through bool.
  void AddFeature(IFeature* feature, std::int32_t cameraTagFlag, PassEvent passEvent, const char* featureName,
                  bool isExecuteInEditMode = false, IFeatureTrigger* featureTrigger = nullptr) {
    AddFeature(feature, cameraTagFlag, passEvent, std::string(featureName), isExecuteInEditMode, featureTrigger);
  }
  void AddFeature(IFeature* feature, Runtime::Camera* camera, PassEvent passEvent, const char* featureName,
                  bool isExecuteInEditMode = false, IFeatureTrigger* featureTrigger = nullptr) {
    AddFeature(feature, camera, passEvent, std::string(featureName), isExecuteInEditMode, featureTrigger);
  }
  // The camera form for the main camera (Cameras::mainCamera()) when there
  // is one. Otherwise the request is held, with no error line, and made at
  // the first frame start that has a main camera (RegisterHeld), so that it
  // runs and counts in that frame. A request held twice for the same pass
  // event is refused as a duplicate.
  void AddFeatureForMainCamera(IFeature* feature, PassEvent passEvent, bool isExecuteInEditMode = false,
                               IFeatureTrigger* featureTrigger = nullptr);
  void AddFeatureForMainCamera(IFeature* feature, PassEvent passEvent, const std::string& featureName,
                               bool isExecuteInEditMode = false, IFeatureTrigger* featureTrigger = nullptr);
  void AddFeatureForMainCamera(IFeature* feature, PassEvent passEvent, const char* featureName,
                               bool isExecuteInEditMode = false, IFeatureTrigger* featureTrigger = nullptr) {
    AddFeatureForMainCamera(feature, passEvent, std::string(featureName), isExecuteInEditMode, featureTrigger);
  }
  // Makes the held requests for the main camera, when there is one. The
  // pipeline calls it at each frame start, right after it picks the frame's
  // cameras and before the frame's first step.
  void RegisterHeld();
  std::size_t heldCount() const { return held_.size(); }
  // Every registration of the feature, at every pass event, and its held requests.
  void RemoveFeature(IFeature* feature);
  // Takes a feature its owner lets go of, after removing it. It is
  // destroyed at once unless a registration still refers to it (a removal
  // made during a dispatch takes effect at the frame's end); then it is
  // destroyed once that removal is applied, so no destroyed feature runs.
  void Retire(std::unique_ptr<IFeature> feature);
  std::size_t retiredCount() const { return retired_.size(); }

  void SetOverrideSkybox(ISkybox* skybox) { overrideSkybox_ = skybox; }
  ISkybox* GetOVerrideSkybox() const { return overrideSkybox_; }

  void Execute(PassEvent passEvent, PipelineContext& pipelineContext);
  void Execute(ProcessStep processStep, PipelineContext& pipelineContext) override;
  std::int32_t GetAttributeFlag(PipelineContext& pipelineContext);
  // The flags of the features that run for the current camera at one pass event.
  std::int32_t GetAttributeFlag(PassEvent passEvent, PipelineContext& pipelineContext);

  const std::vector<FeatureItem>& linkList() const { return linkList_; }
  std::size_t pendingCount() const { return waitAdd_.size() + waitDel_.size(); }
  // The class names of the features that ran at a pass event for the camera
  // of that object name in the last frame that reached its end, each once,
  // in alphabetical order.
  std::vector<std::string> FeaturesRanLastFrame(std::string_view cameraName) const;

 private:
  struct PendingRemoval {
    IFeature* feature;
    std::vector<PassEvent> kept;  // pass events re-added after the removal
  };
  // The fields every dispatch reads, packed so a walk over hundreds of
  // features stays in a few cache lines; the rest is read from the record
  // only for the features that need it.
  struct HotItem {
    IFeature* feature;
    std::int32_t cameraTagFlag;
    std::uint32_t record;  // index in linkList_
    std::int32_t nameId;
    std::uint8_t flags;
  };
  enum HotFlag : std::uint8_t {
    kCameraBound = 1,  // registered for a camera or the main camera
    kEditMode = 2,
    kNamed = 4,
    kTriggered = 8,
  };
  static constexpr std::size_t kPassEventCount = 6;
  Features() = default;
  void Add(const std::string& featureName, IFeature* feature, Runtime::Camera* camera, bool hasCamera,
           std::int32_t cameraTagFlag, PassEvent passEvent, bool isExecuteInEditMode, IFeatureTrigger* trigger);
  bool IsVisitCamera(const FeatureItem& item, const PipelineContext& context) const;
  bool IsQualityOpen(const FeatureItem& item, const PipelineContext& context) const;
  bool IsTrigger(FeatureItem& item, PipelineContext& context);
  void ApplyPending();
  void RebuildHot();
  // Asks whether the feature runs and runs it in its sample, all under one
  // guard: a failure is reported and the sample still closes.
  template <class Runs, class Call>
  void Dispatch(const HotItem& h, Runs&& runs, Call&& call);
  // Inside a catch block: reports the feature's failure for this frame.
  void Failed(const HotItem& h) const;
  // False for a SingleInPassEvent feature whose type already ran in this
  // dispatch; otherwise true, and a single-run type is marked as run.
  bool FirstOfItsType(const HotItem& h, PipelineContext& context) {
    return !(h.feature->GetAttributeFlag(context) & AttributeFlag::SingleInPassEvent) || FirstRunOfType(h);
  }
  // The single-run part of FirstOfItsType.
  bool FirstRunOfType(const HotItem& h);
  bool Visits(const HotItem& h, const PipelineContext& context) const {
    const int bit = 1 << (static_cast<int>(context.cameraTag) & 31);
    if (h.cameraTagFlag & bit) return true;
    if ((h.flags & kEditMode) && context.isEditModeCamera) return true;
    return (h.flags & kCameraBound) && IsVisitCamera(linkList_[h.record], context);
  }
  bool QualityOpen(const HotItem& h, const PipelineContext& context) const {
    return !(h.flags & kNamed) || IsQualityOpen(linkList_[h.record], context);
  }
  bool Triggered(const HotItem& h, PipelineContext& context) {
    return !(h.flags & kTriggered) || IsTrigger(linkList_[h.record], context);
  }
  bool RunsInPass(const HotItem& h, PipelineContext& context) {
    return Visits(h, context) && QualityOpen(h, context) && Triggered(h, context);
  }

  struct HeldRequest {
    IFeature* feature;
    PassEvent passEvent;
    std::string featureName;
    bool isExecuteInEditMode;
    IFeatureTrigger* featureTrigger;
  };
  // The features that ran at one pass-event dispatch: for which camera, and
  // the range of their class names (indexes of the interned names) in the
  // frame's name list.
  struct Run {
    Runtime::Ref<Runtime::Camera> camera;
    std::uint32_t begin;
    std::uint32_t end;
  };

  bool Refers(const IFeature* feature) const;
  void DropRetired();

  bool isInitialized_ = false;
  bool executing_ = false;
  std::vector<std::unique_ptr<IFeature>> retired_;
  std::vector<HeldRequest> held_;
  std::vector<HeldRequest> heldScratch_;
  std::vector<Run> runs_;          // this frame's, so far
  std::vector<Run> runsLastFrame_;  // the last frame that reached its end
  std::vector<std::int32_t> runNames_;  // the ranges of runs_
  std::vector<std::int32_t> runNamesLastFrame_;
  std::deque<std::string> classNames_;  // interned at registration; items view them
  ISkybox* overrideSkybox_ = nullptr;
  std::vector<FeatureItem> linkList_;
  std::vector<FeatureItem> waitAdd_;
  std::vector<PendingRemoval> waitDel_;
  std::vector<std::type_index> ranTypes_;
  // Mirrors linkList_, in its order: all of it, and per pass event.
  std::vector<HotItem> hot_;
  std::array<std::vector<HotItem>, kPassEventCount> hotByEvent_;
  bool hotDirty_ = true;
};

}  // namespace Qel::Rendering::SRP
