// Components: the parts of a scene object, with the engine's callbacks.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <new>

#include "runtime/scene/object.h"

namespace Runtime {

class GameObject;
class Transform;
class Engine;

// Something attached to a scene object. Its life-cycle callbacks run from
// the frame driver; see engine.h for the order.
class Component : public Object {
  RUNTIME_TYPE(Component, Object)
 public:
  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;

  // Creation callback: once, when first active in the hierarchy.
  virtual void Awake() {}
  // Enable and disable callbacks; also fired by hierarchy activation.
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  // Runs when the component is destroyed (after OnDisable if it was enabled).
  virtual void OnDestroy() {}

  // Hierarchy events, sent at once to the components of objects active in
  // the hierarchy: after a re-parent (to the moved object and everything
  // below it, once its active state is settled), and after a canvas group at
  // or above the object changed (see runtime/ui/canvas_group.h).
  virtual void OnTransformParentChanged() {}
  virtual void OnCanvasGroupChanged() {}

  // Application events, delivered between frames to every live component.
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  // Enabled flag of behaviours; always true for plain components.
  virtual bool IsEnabledSelf() const { return true; }
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

 protected:
  Component() = default;
  Component(const Component& other) : Object(other) {}
  void OnObjectDestroy() override;
  bool enableCalledFlag() const { return enableCalled_; }
  void setEnableCalled(bool value) { enableCalled_ = value; }

 private:
  friend class GameObject;
  friend class Engine;
  friend class Behaviour;
  // Tells the frame driver that isActiveAndEnabled() may have changed.
  void ActiveOrEnabledChanged();
  GameObject* gameObject_ = nullptr;
  bool awoken_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
  bool inFramePasses_ = false;  // a behaviour held by the engine's pass lists
};

// A component that can be switched on and off.
class Behaviour : public Component {
  RUNTIME_TYPE(Behaviour, Component)
 public:
  bool enabled() const { return enabled_; }
  // Runs OnEnable/OnDisable at once when the object is active.
  void SetEnabled(bool enabled);
  // Final: the frame driver mirrors this flag beside its pass entries.
  bool IsEnabledSelf() const final { return enabled_; }

 protected:
  Behaviour() = default;
  Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}

 private:
  bool enabled_ = true;
};

class RoutineHandle;
class Routine;

// A scripted component with per-frame callbacks and routines.
class MonoBehaviour : public Behaviour {
  RUNTIME_TYPE(MonoBehaviour, Behaviour)
 public:
  // First-frame callback: before the first Update, at the start of the
  // first frame after the component was added (and enabled).
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}

  // The per-frame callbacks a class may define. A pass visits only the
  // behaviours whose class defines its callback.
  enum FrameCallback : std::uint32_t {
    kFixedUpdate = 1u << 0,
    kUpdate = 1u << 1,
    kLateUpdate = 1u << 2,
    kAllFrameCallbacks = kFixedUpdate | kUpdate | kLateUpdate,
  };
  // Which of them T defines, itself or through a class between it and
  // MonoBehaviour. A callback T cannot name plainly (hidden, overloaded)
  // counts as defined.
  template <class T>
  static constexpr std::uint32_t DefinedFrameCallbacks() {
    using Inherited = void (MonoBehaviour::*)();
    std::uint32_t bits = 0;
    if constexpr (!requires { { &T::FixedUpdate } -> std::same_as<Inherited>; }) bits |= kFixedUpdate;
    if constexpr (!requires { { &T::Update } -> std::same_as<Inherited>; }) bits |= kUpdate;
    if constexpr (!requires { { &T::LateUpdate } -> std::same_as<Inherited>; }) bits |= kLateUpdate;
    return bits;
  }

  // Runs the routine at once up to its first wait; it then resumes in the
  // routine phase of later frames. Refused (invalid handle, error logged)
  // while the object is inactive. Routines die with this component and stop
  // when its object is deactivated.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

  // Behaviours are stored side by side, away from their scene objects' other
  // allocations, so that a frame pass walks memory in order. Main thread only.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, std::align_val_t align);
  static void operator delete(void* p, std::size_t size);
  static void operator delete(void* p, std::size_t size, std::align_val_t align);

 protected:
  MonoBehaviour();
  MonoBehaviour(const MonoBehaviour& other);
  ~MonoBehaviour() override;
  void OnObjectDestroy() override;

 private:
  friend class Engine;
  bool started_ = false;
  int passSlots_[3] = {-1, -1, -1};  // index in each of the engine's pass lists
};

}  // namespace Runtime
