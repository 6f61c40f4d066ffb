/*
 * Accumulates clamped frame times until a period runs out, then divides frames by time, calls the
 * listeners and starts the next period. Without listeners the average is not computed, but periods
 * still roll over.
 */
#include "host/fps_sampler.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/failure_text.h"
#include "runtime/clock.h"
#include "runtime/log.h"

int FPSSampler::AddFPSListener(Listener listener, std::shared_ptr<const void> key) {
  listeners_.push_back({++lastId_, std::move(listener), std::move(key)});
  return lastId_;
}

void FPSSampler::RemoveFPSListener(int id) {
  std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

void FPSSampler::RemoveFPSListeners(const std::function<bool(const void*)>& matches) {
  // Listeners added without a key are passed over and leave by id.
  std::erase_if(listeners_, [&](const Entry& e) { return e.key && matches(e.key.get()); });
}

void FPSSampler::StartSample() {
  sampleTimeLeft_ = samplePeriod;
  sampleAccumTime_ = 0;
  sampleFrameCount_ = 0;
}

void FPSSampler::Update() { Sample(Runtime::Time::unscaledDeltaTime()); }

void FPSSampler::Sample(float unscaledDeltaTime) {
  // Both counters take the clamped value: at the default 0.1 s limit, a 2 s stall adds 0.1 s and
  // one frame.
  const float dt = std::min(unscaledDeltaTime, thresholdDeltaTime);
  sampleTimeLeft_ -= dt;
  sampleAccumTime_ += dt;
  ++sampleFrameCount_;
  if (sampleTimeLeft_ > 0) return;
  if (!listeners_.empty()) {
    // The default rounding mode rounds halves to the even number.
    const auto fps =
        static_cast<std::int32_t>(std::nearbyint(static_cast<float>(sampleFrameCount_) / sampleAccumTime_));
    // A listener may subscribe or leave while the event runs.
    std::vector<Entry> snapshot = listeners_;
    for (const Entry& e : snapshot) {
      // A listener that throws is counted and logged, and the next one still runs.
      try {
        e.listener(fps);
      } catch (const std::exception& ex) {
        Core::CountCurrentLuaFailure();
        Runtime::Debug::LogError(Runtime::Format("[FPSSampler] {0}", ex.what()));
      }
    }
  }
  StartSample();
}
