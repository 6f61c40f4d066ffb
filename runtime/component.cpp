/*
 * Pairs the enable, disable and destroy callbacks of components, and passes routine requests to
 * the current engine. enableCalled_ records that OnEnable has run without its OnDisable;
 * SetEnabled and OnObjectDestroy both consult it, so one OnEnable is not answered by two OnDisable
 * calls. Changes of state are also reported to the engine, which keeps a ready flag per frame-pass
 * entry.
 */
#include "runtime/component.h"

#include "runtime/engine.h"
#include "runtime/game_object.h"
#include "runtime/log.h"

namespace Runtime {

bool Component::isActiveAndEnabled() const {
  return gameObject_ && gameObject_->activeInHierarchy() && IsEnabledSelf();
}

void Component::ActiveOrEnabledChanged() {
  // RegisterBehaviour sets this flag, and it takes a MonoBehaviour, so the cast below holds.
  if (!inFramePasses_) return;
  if (Engine* engine = Engine::Current()) engine->BehaviourStateChanged(static_cast<MonoBehaviour*>(this));
}

void Component::OnObjectDestroy() {
  Ref<Component> self(this);
  if (enableCalled_) {
    // Cleared first, so SetEnabled(false) called inside OnDisable does not call it again.
    enableCalled_ = false;
    OnDisable();
  }
  if (awoken_) OnDestroy();
  if (gameObject_) gameObject_->Detach(this);
}

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  ActiveOrEnabledChanged();
  GameObject* go = gameObject();
  if (!go || !go->activeInHierarchy()) return;
  if (enabled) {
    if (!enableCalledFlag()) {
      setEnableCalled(true);
      OnEnable();
    }
  } else if (enableCalledFlag()) {
    setEnableCalled(false);
    OnDisable();
  }
}

MonoBehaviour::MonoBehaviour() = default;
MonoBehaviour::MonoBehaviour(const MonoBehaviour& other) : Behaviour(other) {}
MonoBehaviour::~MonoBehaviour() = default;

void MonoBehaviour::OnObjectDestroy() {
  // Runs first so that routines still alive after OnDisable and OnDestroy are stopped below.
  Behaviour::OnObjectDestroy();
  if (Engine* engine = Engine::Current()) {
    engine->StopAllRoutines(this);
    engine->UnregisterBehaviour(this);
  }
}

RoutineHandle MonoBehaviour::StartRoutine(Routine routine) {
  Engine* engine = Engine::Current();
  if (!engine) {
    Debug::LogError("StartRoutine: no engine is running");
    return {};
  }
  if (!gameObject() || !gameObject()->activeInHierarchy() || IsDestroyPending()) {
    Debug::LogError(Format("Routine couldn't be started because the game object '{0}' is inactive!",
                           gameObject() ? gameObject()->name() : name()));
    return {};
  }
  // The routine runs up to its first suspension before this returns.
  return engine->StartRoutine(this, std::move(routine));
}

void MonoBehaviour::StopRoutine(const RoutineHandle& handle) {
  if (Engine* engine = Engine::Current(); engine && handle.valid()) engine->StopRoutine(handle.id());
}

void MonoBehaviour::StopAllRoutines() {
  if (Engine* engine = Engine::Current()) engine->StopAllRoutines(this);
}

}  // namespace Runtime
