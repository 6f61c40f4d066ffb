// Reports the average frame rate to its listeners once per sample period
// (5 s unless set). Each frame counts with its unscaled delta time, but at
// most the threshold (0.1 s), so one long stall does not sink a whole
// period. The average is rounded to the nearest whole number, halves to the
// even one. Lives on the host's object (GameRoot::GetFPSSampler). Main
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/scene/component.h"

class FPSSampler final : public Runtime::MonoBehaviour {
  RUNTIME_TYPE(FPSSampler, Runtime::MonoBehaviour)
 public:
  using Listener = std::function<void(std::int32_t fps)>;

  FPSSampler() = default;

  float SamplePeriod() const { return samplePeriod; }
  void SetSamplePeriod(float seconds) { samplePeriod = seconds; }
  float ThresholdDeltaTime() const { return thresholdDeltaTime; }
  void SetThresholdDeltaTime(float seconds) { thresholdDeltaTime = seconds; }

  // FPSEvent. `key` identifies the subscriber for removal (the bindings pass
  // the script's function). Returns an id for RemoveFPSListener.
  int AddFPSListener(Listener listener, std::shared_ptr<const void> key = nullptr);
  void RemoveFPSListener(int id);
  // Removes every subscriber whose key matches.
  void RemoveFPSListeners(const std::function<bool(const void* key)>& matches);
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  // One frame of `unscaledDeltaTime` seconds (the frame callback's step).
  void Sample(float unscaledDeltaTime);
  float sampleTimeLeft() const { return sampleTimeLeft_; }
  float sampleAccumTime() const { return sampleAccumTime_; }
  std::int32_t sampleFrameCount() const { return sampleFrameCount_; }

 protected:
  void Awake() override { StartSample(); }
  void Update() override;

 private:
  struct Entry {
    int id;
    Listener listener;
    std::shared_ptr<const void> key;
  };
  void StartSample();

  float samplePeriod = 5.0f;
  float thresholdDeltaTime = 0.1f;
  float sampleTimeLeft_ = 0;
  float sampleAccumTime_ = 0;
  std::int32_t sampleFrameCount_ = 0;
  std::vector<Entry> listeners_;
  int lastId_ = 0;
};
