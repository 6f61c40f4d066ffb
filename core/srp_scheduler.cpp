/*
 * Connects the shared scheduler design to the module engine, which supplies the time base and
 * hosts the routines.
 */
#include "core/srp_scheduler.h"

#include "core/srp_resource_engine.h"
#include "core/srp_time.h"

namespace SrpEngine::Modules {

SRPScheduler::SRPScheduler()
    : InstanceScheduler({Core::ListenerFailure::LogAndKeep, Core::TaskFailure::Log}) {
  isInitialized_ = true;
}

SRPScheduler& SRPScheduler::Instance() {
  static SRPScheduler* const impl = new SRPScheduler();
  return *impl;
}

float SRPScheduler::DelayBase() const {
  return SRPTime::GetFrameTime();
}

Runtime::RoutineHandle SRPScheduler::StartHostedRoutine(Runtime::Routine routine) {
  // Yields an invalid handle while the engine's persistent object does not exist.
  return SrpResourceEngine::ExecuteStartCoroutine(std::move(routine));
}

void SRPScheduler::StopHostedRoutine(const Runtime::RoutineHandle& handle) {
  SrpResourceEngine::ExecuteStopCoroutine(handle);
}

void SRPScheduler::StopAllHostedRoutines() {
  // Reaches every routine on that object, including those started directly through
  // SrpResourceEngine.
  SrpResourceEngine::ExecuteStopAllCoroutines();
}

}  // namespace SrpEngine::Modules
