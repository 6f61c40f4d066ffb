// The waiting list both warm-up services work off in time slices: start,
// stop, one slice per step, and a completion that runs once per stored
// callback when the list becomes empty. Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <utility>

#include "assets/webgl_time.h"
#include "core/failure_text.h"
#include "runtime/clock.h"

namespace SrpEngine::WebGL {

template <class Item>
class WarmupList {
 public:
  using Callback = std::function<void()>;
  // Warms one entry (already off the list).
  using WarmFn = void (*)(Item&);
  // Runs when the list has become empty; then the stored callback, once.
  using CompleteFn = void (*)();

  WarmupList(float sliceSeconds, WarmFn warm, CompleteFn onComplete)
      : sliceSeconds_(sliceSeconds), warm_(warm), onComplete_(onComplete) {}

  std::deque<Item> waitList;
  bool isWarmuping = false;
  Callback warmupAllCallback;
  float nextWarmupTime = 0.0f;
  float warmupTimeInterval = 0.0f;

  void Start(float delay, float interval) {
    if (isWarmuping || waitList.empty()) return;
    isWarmuping = true;
    nextWarmupTime = WebGLFrameTime() + delay;
    warmupTimeInterval = interval;
  }
  void Stop() { isWarmuping = false; }
  bool IsAllComplete() const { return waitList.empty(); }
  void WarmupAll(Callback callback) {
    Stop();
    Start(0.0f, 0.01f);
    warmupAllCallback = std::move(callback);
    if (IsAllComplete()) Complete();
  }
  // Takes the first entry off, warms it, and completes when the list is empty.
  void WarmFirst() {
    Item item = std::move(waitList.front());
    waitList.pop_front();
    warm_(item);
    if (waitList.empty()) Complete();
  }
  // At least one entry, then more while the slice's real time lasts.
  void Update() {
    if (!isWarmuping || waitList.empty() || WebGLFrameTime() < nextWarmupTime) return;
    const float start = Runtime::Time::realtimeSinceStartup();
    do {
      WarmFirst();
    } while (!waitList.empty() && Runtime::Time::realtimeSinceStartup() - start < sliceSeconds_);
    nextWarmupTime = WebGLFrameTime() + warmupTimeInterval;
  }
  // The completion: the service's hook, then the stored callback once.
  void Complete() {
    if (onComplete_) onComplete_();
    Callback callback = std::exchange(warmupAllCallback, nullptr);
    if (!callback) return;
    try {
      callback();
    } catch (...) {
      Core::LogCurrentFailure();
    }
  }
  // Empties the list and forgets the callback; not running.
  void Reset() {
    waitList.clear();
    warmupAllCallback = nullptr;
    isWarmuping = false;
  }

 private:
  float sliceSeconds_;
  WarmFn warm_;
  CompleteFn onComplete_;
};

}  // namespace SrpEngine::WebGL
