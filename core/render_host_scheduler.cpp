/*
 * Ties the shared scheduler base to the time since start-up and to a host component.
 * SetRoutineHost stores the component in the single instance, and the routine overrides fetch it
 * anew on each call, so a host destroyed between calls is noticed.
 */
#include "core/render_host_scheduler.h"

#include "runtime/clock.h"
#include "runtime/scene/component.h"

namespace Qel::Rendering::SRP::Modules {

SRPScheduler::SRPScheduler()
    : InstanceScheduler({Core::ListenerFailure::LogAndRemove, Core::TaskFailure::Log}) {
  isInitialized_ = true;
}

SRPScheduler& SRPScheduler::Instance() {
  static SRPScheduler* const impl = new SRPScheduler();
  return *impl;
}

void SRPScheduler::SetRoutineHost(Runtime::MonoBehaviour* host) {
  Instance().host_.Reset(host);
}

float SRPScheduler::DelayBase() const {
  return Runtime::Time::realtimeSinceStartup();
}

Runtime::RoutineHandle SRPScheduler::StartHostedRoutine(Runtime::Routine routine) {
  Runtime::MonoBehaviour* host = host_.Get();
  // With no live host the routine is dropped unstarted and the caller gets a default handle.
  return host ? host->StartRoutine(std::move(routine)) : Runtime::RoutineHandle();
}

void SRPScheduler::StopHostedRoutine(const Runtime::RoutineHandle& handle) {
  if (Runtime::MonoBehaviour* host = host_.Get()) host->StopRoutine(handle);
}

void SRPScheduler::StopAllHostedRoutines() {
  if (Runtime::MonoBehaviour* host = host_.Get()) host->StopAllRoutines();
}

}  // namespace Qel::Rendering::SRP::Modules
