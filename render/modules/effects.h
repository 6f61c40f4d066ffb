// The effect pass: every registered effect component in a slot table,
// walked in turn once per frame at the main camera's render begin within a
// work budget, resuming where the last frame stopped. It also hands out
// sorting-order offsets per effect name. Main thread only.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "core/srp_pipeline_context.h"
#include "core/srp_resource_engine.h"
#include "runtime/math.h"

namespace SrpEngine::Modules {

class ModulesSetting;
class SRPEffect;

class Effects final : public IExecute, public IEngineModule {
 public:
  static constexpr int kOrderWrapAbove = 29999;
  static constexpr int kOrderWrapTo = -30000;

  // The process-wide module: created on first use, initialised then.
  static Effects& Instance();
  // The same module for the module engine's start-up, made without
  // initialising it (start-up initialises it once the participants are).
  static Effects* EngineModule();
  // A separate table, not registered (tests).
  Effects() = default;

  void Initialize() override;
  void Dispose() override;
  bool isInitialized() const { return isInitialized_; }

  void AddEffect(SRPEffect* effect);
  void RemoveEffect(SRPEffect* effect);

  void Execute(ProcessStep processStep, SrpEnginePipelineContext& pipelineContext) override;
  // The pass with explicit inputs.
  void Pass(ModulesSetting& setting, SRPQualityLevel level, const Runtime::Vector3& cameraPosition);

  int registeredCount() const { return static_cast<int>(effectDic_.size()); }
  int tableSize() const { return static_cast<int>(effectList_.size()); }
  int cullingUpdateOffset() const { return cullingUpdateOffset_; }
  int curOrderOffset() const { return curOrderOffset_; }
  void SetCurOrderOffset(int offset) { curOrderOffset_ = offset; }
  int SlotOf(const SRPEffect* effect) const;
  // Frames the last completed sweep took (the sweep that returned to 0).
  int framesPerSweep() const { return framesPerSweep_; }

 private:
  static inline Effects* impl_ = nullptr;
  void TryOrder(SRPEffect* effect);

  bool isInitialized_ = false;
  std::unordered_map<const SRPEffect*, int> effectDic_;
  std::vector<SRPEffect*> effectList_;
  std::vector<int> freeSlotIndices_;
  int cullingUpdateOffset_ = 0;
  std::unordered_map<std::string, int> offsetOrderDic_;
  int curOrderOffset_ = 0;
  int framesThisSweep_ = 0;
  int framesPerSweep_ = 0;
};

}  // namespace SrpEngine::Modules
