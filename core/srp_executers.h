// The module engine's registry of render process-step participants (see
// StepRegistry for the run). A failing participant is logged at error level
// and the remaining participants of that step still run; a start-up after
// a dispose starts from an empty list.
#pragma once

#include "core/srp_pipeline_context.h"
#include "core/srp_step_registry.h"

namespace SrpEngine {

using ExecuterItem = StepRegistryItem<IExecute>;

class Executers final : public StepRegistry<IExecute, SrpEnginePipelineContext> {
 public:
  // Created on first use and initialised.
  static Executers& Instance();

  // Appends a participant under its class name (the sample label).
  void AddExecuter(IExecute* executer, bool isExecuteInEditMode);

 private:
  Executers() : StepRegistry({ParticipantFailure::Log, RegistryRestart::FreshList}) {}
};

}  // namespace SrpEngine
