// Lazily created single instances: a plain object (Vantor::Singleton,
// SrpEngine::Singleton) or a component on its own persistent scene object
// (Vantor::ComponentSingleton).
#pragma once

#include "runtime/scene/game_object.h"
#include "runtime/scene/object.h"

namespace Vantor {

// The single T, made with its argument-less constructor on first use and
// never replaced or destroyed. A T with a private constructor befriends
// Singleton<T>. Main thread only.
template <class T>
class Singleton {
 public:
  static T& Instance() {
    static T* const instance = new T();
    return *instance;
  }

 protected:
  Singleton() = default;
};

// A component reached through a lazily created, persistent scene object
// named after T. Derive as `class AudioManager : public
// ComponentSingleton<AudioManager>` and declare the type with
// RUNTIME_TYPE(AudioManager, Runtime::MonoBehaviour).
template <class T>
class ComponentSingleton : public Runtime::MonoBehaviour {
 public:
  // The component; when none is alive, creates the object (named after T),
  // makes it persistent and records its new T.
  static T* Instance() {
    if (!instance()) {
      Runtime::GameObject* go = Runtime::GameObject::Create(T::StaticType().Name());
      T* component = go->AddComponent<T>();
      Runtime::DontDestroyOnLoad(go);
      instance().Reset(component);
    }
    return instance().Get();
  }
  // True while the recorded component is alive.
  static bool InstanceExisted() { return static_cast<bool>(instance()); }

  // Forgets the record when the recorded component goes.
  void OnDestroy() override {
    if (instance().Get() == static_cast<T*>(this)) instance().Reset();
  }
  // When the application quits, the object is destroyed at once.
  void OnApplicationQuit() override {
    if (Runtime::GameObject* go = gameObject()) Runtime::Object::DestroyImmediate(go);
  }

 protected:
  ComponentSingleton() = default;

 private:
  static Runtime::Ref<T>& instance() {
    static Runtime::Ref<T> recorded;
    return recorded;
  }
};

}  // namespace Vantor

namespace SrpEngine {
// The engine layer's singleton is the same design.
template <class T>
using Singleton = Vantor::Singleton<T>;
}  // namespace SrpEngine
