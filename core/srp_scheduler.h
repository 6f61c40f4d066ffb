// The module engine's frame scheduler: created on first use, ticked once per
// module-engine frame, disposed with the module engine. Routines run on the
// module engine's persistent object. Its timed tasks count from the module
// engine's frame time, so they may end up to one frame early.
//
// Failures: a failing listener or task is logged at error level with its
// full text; the listener stays registered.
#pragma once

#include "core/instance_scheduler.h"

namespace SrpEngine::Modules {

class SRPScheduler final : public Core::InstanceScheduler {
 public:
  // The single instance, created (and marked initialised) on first use.
  // Safe from any thread; it is never destroyed, since socket threads may
  // still post while the process exits.
  static SRPScheduler& Instance();

 protected:
  float DelayBase() const override;
  Runtime::RoutineHandle StartHostedRoutine(Runtime::Routine routine) override;
  void StopHostedRoutine(const Runtime::RoutineHandle& handle) override;
  void StopAllHostedRoutines() override;

 private:
  SRPScheduler();
};

}  // namespace SrpEngine::Modules
