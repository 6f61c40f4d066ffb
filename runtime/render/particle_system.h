// The particle-system stand-in: play state, the culling mode and loop flag
// of its main module, and a log of the calls that changed its state, so
// that callers' effect on it can be read back. No particles are simulated.
#pragma once

#include <string>
#include <vector>

#include "runtime/scene/component.h"

namespace Runtime {

enum class ParticleSystemCullingMode : int { Automatic = 0, PauseAndCatchup = 1, Pause = 2, AlwaysSimulate = 3 };

class ParticleSystem final : public Component {
  RUNTIME_OBJECT(ParticleSystem, Component)
 public:
  struct MainModule {
    ParticleSystemCullingMode cullingMode = ParticleSystemCullingMode::Automatic;
    bool loop = true;
    float simulationSpeed = 1.0f;
  };

  ParticleSystem() = default;
  ParticleSystem(const ParticleSystem& other) : Component(other), main(other.main), playOnAwake(other.playOnAwake) {}

  MainModule main;
  bool playOnAwake = true;

  // withChildren also reaches the particle systems below this object.
  void Play(bool withChildren = true);
  void Pause(bool withChildren = true);
  void Stop(bool withChildren = true);

  // Advances the simulation by `t` seconds (from 0 with restart) and leaves
  // it paused; withChildren also reaches the systems below this object.
  void Simulate(float t, bool withChildren = true, bool restart = true);
  // Seconds simulated since the last restart.
  float time() const { return time_; }

  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  bool isStopped() const { return state_ == State::Stopped; }

  // "Play", "Pause" or "Stop" per call on this system (children log their own).
  const std::vector<std::string>& callLog() const { return callLog_; }
  void ClearCallLog() { callLog_.clear(); }

  void Awake() override;
  void VisitFields(FieldVisitor& v) override;

 private:
  enum class State { Stopped, Playing, Paused };
  void Apply(State state, const char* call, bool withChildren);
  State state_ = State::Stopped;
  float time_ = 0.0f;
  std::vector<std::string> callLog_;
};

}  // namespace Runtime
