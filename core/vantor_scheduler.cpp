/*
 * Reaches the scheduler components: one call stops a routine, the other makes sure both objects
 * exist.
 */
#include "core/vantor_scheduler.h"

namespace Vantor {

void Scheduler::StopShcCoroutine(const Runtime::RoutineHandle& handle) {
  if (Scheduler* self = Instance()) self->StopRoutine(handle);
}

void CreateFrameworkSchedulers() {
  Scheduler::CheckInstance();
  SdkScheduler::CheckInstance();
}

}  // namespace Vantor
