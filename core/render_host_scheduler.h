// The render host's copy of the frame scheduler: created, ticked and
// disposed by the render host, with routines on the render host's object.
// Nothing queues work on it yet; it is built and ticked but stays empty.
//
// Failures: a failing listener is logged at error level and removed; a
// failing task is logged at error level.
#pragma once

#include "core/instance_scheduler.h"
#include "runtime/scene/component.h"

namespace Qel::Rendering::SRP::Modules {

class SRPScheduler final : public Core::InstanceScheduler {
 public:
  // The single instance, created (and marked initialised) on first use.
  static SRPScheduler& Instance();

  // The render host registers its persistent component here at start-up;
  // while none is set (or it was destroyed) routines are refused.
  static void SetRoutineHost(Runtime::MonoBehaviour* host);

 protected:
  float DelayBase() const override;
  Runtime::RoutineHandle StartHostedRoutine(Runtime::Routine routine) override;
  void StopHostedRoutine(const Runtime::RoutineHandle& handle) override;
  void StopAllHostedRoutines() override;

 private:
  SRPScheduler();
  Runtime::Ref<Runtime::MonoBehaviour> host_;
};

}  // namespace Qel::Rendering::SRP::Modules
