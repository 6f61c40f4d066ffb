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

// The frame's time, as the scripts and services see it.
class Time {
 public:
  static float deltaTime();            // scaled, capped by maximumDeltaTime; fixedDeltaTime inside FixedUpdate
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
