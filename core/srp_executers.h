// The registry of render process-step participants, run in registration
// order at each step. A failing participant is logged at error level and
// the remaining participants of that step still run.
#pragma once

#include <string>
#include <vector>

#include "core/srp_pipeline_context.h"

namespace SrpEngine {

struct ExecuterItem {
  IExecute* executer = nullptr;  // not owned; must leave before it dies
  bool isExecuteInEditMode = false;
  std::string name;  // the participant's class name, its sample label
};

class Executers final : public IExecute {
 public:
  // Created on first use and initialised.
  static Executers& Instance();

  bool isInitialized() const { return isInitialized_; }
  // When not initialised: sets the flag and starts a new, empty list, so
  // registrations made before a dispose are gone after the next start-up.
  void Initialize();
  // Only clears the flag; the old list stays until the next Initialize().
  void Dispose() { isInitialized_ = false; }

  // Appends a participant; a second registration of the same object logs
  // "[Executers] AddExecuter，不允许重复添加Executer" and changes nothing.
  void AddExecuter(IExecute* executer, bool isExecuteInEditMode);
  // Removes the first item of that participant; nothing when there is none.
  void RemoveExectuter(IExecute* executer);
  // Runs every item (the count is read before each item). At
  // CameraRenderBegin and CamerRenderEnd an edit-mode camera skips items not
  // registered for edit mode.
  void Execute(ProcessStep processStep, SrpEnginePipelineContext& pipelineContext) override;

  const std::vector<ExecuterItem>& items() const { return list_; }

 private:
  Executers() = default;
  bool isInitialized_ = false;
  std::vector<ExecuterItem> list_;
};

}  // namespace SrpEngine
