/*
 * Logs a failure with its place and name, and remembers the pointer `who` so that its later
 * failures in the same frame return early.
 */
#include "render/pipeline/frame_failures.h"

#include <algorithm>

#include "core/failure_text.h"
#include "runtime/log.h"

namespace Qel::Rendering::SRP {

void FrameFailures::Report(const void* who, std::string_view where, std::string_view name) {
  if (std::find(failed_.begin(), failed_.end(), who) != failed_.end()) return;
  failed_.push_back(who);
  Runtime::Debug::LogError(Runtime::Format("[{0}] {1} failed: {2}", where, name, Core::CurrentFailureText()));
}

}  // namespace Qel::Rendering::SRP
