/*
 * Shuts down once per initialisation; hosted routines stop before the queue is emptied.
 */
#include "core/instance_scheduler.h"

#include "runtime/engine.h"

namespace Core {

void InstanceScheduler::Dispose() {
  if (!isInitialized_) return;
  isInitialized_ = false;
  if (Runtime::Application::isPlaying()) StopAllHostedRoutines();
  queue_.Clear();
}

}  // namespace Core
