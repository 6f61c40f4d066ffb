// Quality tiers: a tier is a pipeline settings asset plus a set of the
// engine's quality settings; the list of tiers is a settings asset shipped
// in the settings bundle. The current tier is one process-wide index that
// the scripts read and set; setting it applies the tier and tells the
// listeners. QualityControlActive switches listed components and objects
// per tier. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "render/pipeline/pipeline_asset.h"
#include "runtime/assets/scriptable_object.h"
#include "runtime/field_visitor.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/scene/component.h"

namespace Vantor {

class QualityLevel {
 public:
  std::string name;
  Runtime::Ref<Qel::Rendering::SRP::QelRenderPipelineAsset> renderPipeline;
  Runtime::AnisotropicFiltering anisotropicFiltering = Runtime::AnisotropicFiltering::Enable;
  std::int32_t antiAliasing = 0;
  bool billboardsFaceCameraPosition = true;
  Runtime::SkinWeights blendWeights = Runtime::SkinWeights::FourBones;
  std::int32_t vSyncCount = 1;
  float lodBias = 2;
  std::int32_t maximumLODLevel = 0;
  std::int32_t particleRaycastBudget = 4096;
  std::int32_t maxQueuedFrames = 2;
  std::int32_t asyncUploadTimeSlice = 2;
  std::int32_t asyncUploadBufferSize = 4;
  bool realtimeReflectionProbes = false;

  const std::string& Name() const { return name; }
  // Writes the fourteen settings in order; values outside what the engine
  // takes are clamped (one warning per record).
  void Active();
  void VisitFields(Runtime::FieldVisitor& v);

 private:
  bool clampWarned_ = false;
};

class QualityConfig final : public Runtime::ScriptableObject {
  RUNTIME_OBJECT(QualityConfig, Runtime::ScriptableObject)
 public:
  using Listener = std::function<void()>;
  struct ListenerNode {
    std::uint64_t id = 0;
    Listener callback;
  };
  // The registration handle; 0 is none.
  using ListenHandle = std::uint64_t;

  QualityConfig() = default;
  QualityConfig(const QualityConfig&) = default;

  std::vector<QualityLevel> levels;

  static QualityConfig* Instance() { return instance_.Get(); }
  static int GetQualityLevelValue() { return qualityLevel_; }
  static void SetQualityLevel(int value);
  static int GetMaxQualityLevel() { return 0; }
  static ListenHandle ListenQualityChanged(Listener callback);
  static void UnlistenQualtiy(ListenHandle handle);
  static void SetMainCameraScale(float value);
  static void ClearInstance();
  static void OnGameStop();

  int GetLevelCount() const { return static_cast<int>(levels.size()); }
  QualityLevel* GetLevel(int index);
  QualityLevel* GetLevel(const std::string& name);
  void OnQualityLevelChanged();

  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

  // For the summary and the tests: tiers applied and listener calls made
  // since start-up (or the last ResetForTest).
  static int appliedCount() { return appliedCount_; }
  static int listenerCallCount() { return listenerCallCount_; }
  static int listenerCount() { return static_cast<int>(listeners_.size()); }
  static void ResetForTest();

 private:
  static inline Runtime::Ref<QualityConfig> instance_;
  static inline int qualityLevel_ = 0;
  static inline std::list<ListenerNode> listeners_;
  static inline std::uint64_t nextListenerId_ = 1;
  static inline int appliedCount_ = 0;
  static inline int listenerCallCount_ = 0;
};

class QualityControlActive final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(QualityControlActive, Runtime::MonoBehaviour)
 public:
  struct ControlItem {
    Runtime::Ref<Runtime::Object> Target;
    std::vector<bool> EnabledLevels;
    void VisitFields(Runtime::FieldVisitor& v);
  };

  QualityControlActive() = default;
  QualityControlActive(const QualityControlActive& other)
      : Runtime::MonoBehaviour(other), controls(other.controls), isBestFlagByArt(other.isBestFlagByArt) {}

  std::vector<ControlItem> controls;
  bool isBestFlagByArt = false;

  void SetOverrideLevel(int level);
  void ResetOverrideLevel();
  void ForceSetQualityLevel(int level);
  int GetQualityLevel() const { return currentLevel_; }
  int overrideLevel() const { return overrideLevel_; }

  void Awake() override;
  void OnDestroy() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

 private:
  void OnQualityLevelChanged();
  void Apply(int level);
  int overrideLevel_ = -1;
  int currentLevel_ = -1;
  QualityConfig::ListenHandle listenNode_ = 0;
};

}  // namespace Vantor
