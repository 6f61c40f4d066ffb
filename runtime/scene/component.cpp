/*
 * Runs the enable, disable and destroy callbacks of components, supplies the memory behaviours
 * live in, and passes routine calls on to the running engine. enableCalled_ pairs the callbacks:
 * it is changed just before OnEnable or OnDisable runs, here and in GameObject, so whichever path
 * comes first makes the call and the others skip it.
 */
#include "runtime/scene/component.h"

#include <memory_resource>

#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"

namespace Runtime {

bool Component::isActiveAndEnabled() const {
  return gameObject_ && gameObject_->activeInHierarchy() && IsEnabledSelf();
}

void Component::ActiveOrEnabledChanged() {
  if (!inFramePasses_) return;
  if (Engine* engine = Engine::Current()) engine->BehaviourStateChanged(static_cast<MonoBehaviour*>(this));
}

void Component::OnObjectDestroy() {
  Ref<Component> self(this);
  if (enableCalled_) {
    enableCalled_ = false;
    OnDisable();
  }
  // A component that was never awoken gets no OnDestroy. Detaching comes last, so the callbacks
  // still find the component in its object's list.
  if (awoken_) OnDestroy();
  if (gameObject_) gameObject_->Detach(this);
}

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The frame driver is told even when the object is inactive and no callback follows.
  ActiveOrEnabledChanged();
  GameObject* go = gameObject();
  if (!go || !go->activeInHierarchy()) return;
  if (enabled) {
    if (!enableCalledFlag()) {
      // Set before the call: if OnEnable itself calls SetEnabled(false), the nested call sees the
      // flag and runs the matching OnDisable.
      setEnableCalled(true);
      OnEnable();
    }
  } else if (enableCalledFlag()) {
    setEnableCalled(false);
    OnDisable();
  }
}

#if defined(__SANITIZE_ADDRESS__)

// Under AddressSanitizer behaviours come from the heap, where a freed one is
// held back from reuse and a use after free is reported.
void* MonoBehaviour::operator new(std::size_t size) { return ::operator new(size); }
void* MonoBehaviour::operator new(std::size_t size, std::align_val_t align) {
  return ::operator new(size, align);
}
void MonoBehaviour::operator delete(void* p, std::size_t size) { ::operator delete(p, size); }
void MonoBehaviour::operator delete(void* p, std::size_t size, std::align_val_t align) {
  ::operator delete(p, size, align);
}

#else

namespace {

// Pools by size, kept for the life of the process: behaviours made one after
// another lie side by side, away from the other allocations of their objects.
std::pmr::unsynchronized_pool_resource& BehaviourStore() {
  // Never destroyed, so behaviours freed during static teardown still have a pool to return to.
  static auto* const store = new std::pmr::unsynchronized_pool_resource();
  return *store;
}

constexpr auto kDefaultAlign = std::size_t{__STDCPP_DEFAULT_NEW_ALIGNMENT__};

}  // namespace

void* MonoBehaviour::operator new(std::size_t size) { return BehaviourStore().allocate(size, kDefaultAlign); }
void* MonoBehaviour::operator new(std::size_t size, std::align_val_t align) {
  return BehaviourStore().allocate(size, static_cast<std::size_t>(align));
}
void MonoBehaviour::operator delete(void* p, std::size_t size) {
  // The pool must get back the same size and alignment it was asked for, and takes no null
  // pointer.
  if (p) BehaviourStore().deallocate(p, size, kDefaultAlign);
}
void MonoBehaviour::operator delete(void* p, std::size_t size, std::align_val_t align) {
  if (p) BehaviourStore().deallocate(p, size, static_cast<std::size_t>(align));
}

#endif

MonoBehaviour::MonoBehaviour() = default;
// Only the base is copied. started_ and passSlots_ keep their initial values, so a copy does not
// claim the original's places in the pass lists.
MonoBehaviour::MonoBehaviour(const MonoBehaviour& other) : Behaviour(other) {}
MonoBehaviour::~MonoBehaviour() = default;

void MonoBehaviour::OnObjectDestroy() {
  // OnDisable and OnDestroy run in here, before the engine is told to stop the routines and drop
  // this behaviour.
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
  // On refusal the routine is destroyed with the parameter. Its body has not run at all, since a
  // Routine is created suspended.
  if (!gameObject() || !gameObject()->activeInHierarchy() || IsDestroyPending()) {
    Debug::LogError(Format("Routine couldn't be started because the game object '{0}' is inactive!",
                           gameObject() ? gameObject()->name() : name()));
    return {};
  }
  return engine->StartRoutine(this, std::move(routine));
}

void MonoBehaviour::StopRoutine(const RoutineHandle& handle) {
  // A default handle has id 0 and is ignored.
  if (Engine* engine = Engine::Current(); engine && handle.valid()) engine->StopRoutine(handle.id());
}

void MonoBehaviour::StopAllRoutines() {
  if (Engine* engine = Engine::Current()) engine->StopAllRoutines(this);
}

}  // namespace Runtime
