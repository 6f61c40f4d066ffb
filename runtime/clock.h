// Clocks and frame time. The frame driver samples its clock once at the
// start of every frame; everything reads the sampled values through Time.
#pragma once

#include <chrono>
#include <cstdint>

namespace Runtime {

// Source of real (unscaled, wall) time in seconds since the clock started.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Now() const = 0;
  // Called by the frame driver before it samples a frame's time.
  virtual void BeginFrame() {}
};

// Wall time from the monotonic clock.
class RealClock final : public Clock {
 public:
  RealClock() : start_(std::chrono::steady_clock::now()) {}
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// A clock for tests: each frame moves real time by the frame delta, and
// AdvanceRealTime moves it between frames (as a pause or a stall would).
class FakeClock final : public Clock {
 public:
  explicit FakeClock(double frameDelta = 1.0 / 30.0) : frameDelta_(frameDelta) {}
  double Now() const override { return now_; }
  void BeginFrame() override { now_ += frameDelta_; }

  void SetFrameDelta(double seconds) { frameDelta_ = seconds; }
  double frameDelta() const { return frameDelta_; }
  void AdvanceRealTime(double seconds) { now_ += seconds; }

 private:
  double now_ = 0.0;
  double frameDelta_;
};

// The values the frame driver samples each frame.
struct FrameTime {
  float deltaTime = 0.0f;
  float unscaledDeltaTime = 0.0f;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  float timeScale = 1.0f;
  double time = 0.0;
  double unscaledTime = 0.0;
  double fixedTime = 0.0;
  double frameStartReal = 0.0;
  int frameCount = 0;
  bool inFixedStep = false;
  std::uint64_t phase = 0;
};

namespace detail {
// The running engine's frame time, else defaults. Read inline: components
// ask for the delta in every callback.
extern FrameTime* currentFrameTime;
}  // namespace detail

// The frame's time, as the scripts and services see it.
class Time {
 public:
  // scaled, capped by maximumDeltaTime; fixedDeltaTime inside FixedUpdate
  static float deltaTime() {
    const FrameTime& t = *detail::currentFrameTime;
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
  }
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  static float maximumDeltaTime();
  static void SetMaximumDeltaTime(float seconds);
  static float timeScale();
  static void SetTimeScale(float scale);
  static float time();                 // scaled seconds since start-up, at the frame start
  static float unscaledTime();
  static float realtimeSinceStartup(); // 32-bit, read live; keeps running while paused
  static double realtimeSinceStartupAsDouble();
  static int frameCount();             // frames started so far
  static bool inFixedTimeStep();
};

}  // namespace Runtime
