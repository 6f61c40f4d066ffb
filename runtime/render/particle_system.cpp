/*
 * Records play-state changes and simulated time on a particle system and, on request, on those
 * below its object. Play, Pause and Stop share Apply, while Simulate also moves the clock.
 */
#include "runtime/render/particle_system.h"

#include "runtime/field_visitor.h"
#include "runtime/scene/game_object.h"

namespace Runtime {

void ParticleSystem::Play(bool withChildren) { Apply(State::Playing, "Play", withChildren); }
void ParticleSystem::Pause(bool withChildren) { Apply(State::Paused, "Pause", withChildren); }
void ParticleSystem::Stop(bool withChildren) { Apply(State::Stopped, "Stop", withChildren); }

// Children are written directly instead of through their own Apply, which would walk nested
// systems again and log the call more than once.
void ParticleSystem::Apply(State state, const char* call, bool withChildren) {
  state_ = state;
  callLog_.emplace_back(call);
  if (!withChildren || !gameObject()) return;
  std::vector<ParticleSystem*> all;
  gameObject()->GetComponentsInChildren(all, true);
  for (ParticleSystem* child : all) {
    // The gathered list can include this system, which has already been updated.
    if (child == this) continue;
    child->state_ = state;
    child->callLog_.emplace_back(call);
  }
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
  const auto step = [&](ParticleSystem* ps) {
    // From time 2, a step of 0.5 gives 0.5 with restart and 2.5 without.
    ps->time_ = restart ? t : ps->time_ + t;
    ps->state_ = State::Paused;
    ps->callLog_.emplace_back("Simulate");
  };
  step(this);
  if (!withChildren || !gameObject()) return;
  std::vector<ParticleSystem*> all;
  gameObject()->GetComponentsInChildren(all, true);
  for (ParticleSystem* child : all)
    if (child != this) step(child);
}

void ParticleSystem::Awake() {
  // Starting this way adds no log entry.
  if (playOnAwake) state_ = State::Playing;
}

void ParticleSystem::VisitFields(FieldVisitor& v) {
  Visit(v, "cullingMode", main.cullingMode);
  Visit(v, "loop", main.loop);
  Visit(v, "simulationSpeed", main.simulationSpeed);
  Visit(v, "playOnAwake", playOnAwake);
}

}  // namespace Runtime
