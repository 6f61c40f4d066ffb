// Helpers on scene objects and components that the scripts call with plain
// values: get-or-add by type, presence tests, the parent walk that ignores
// active flags, recursive layers. A null object gives null or false.
#pragma once

#include "runtime/render/camera.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/object.h"
#include "runtime/scene/transform.h"

// A component type known at run time (the scripts pass types as values):
// its runtime type and how to add one to an object.
struct ComponentType {
  const Runtime::Type* type = nullptr;
  Runtime::Component* (*add)(Runtime::GameObject*) = nullptr;

  template <class T>
  static ComponentType Of() {
    return {&T::StaticType(),
            [](Runtime::GameObject* go) -> Runtime::Component* { return go->AddComponent<T>(); }};
  }
};

class GameObjectExtensions {
 public:
  // The object's first component that is a T, else a new one added to it.
  template <class T>
  static T* GetOrAddComponent(Runtime::GameObject* obj) {
    return obj ? obj->GetOrAddComponent<T>() : nullptr;
  }
  // By run-time type; null when the type cannot be added.
  static Runtime::Component* GetOrAddComponent(Runtime::GameObject* obj, const ComponentType& type);
  template <class T>
  static bool HasComponent(const Runtime::GameObject* obj) {
    return obj && obj->GetComponent<T>() != nullptr;
  }
  static bool HasComponent(const Runtime::GameObject* obj, const Runtime::Type& type);
  // The first T on the object or an ancestor, active or not.
  template <class T>
  static T* GetComponentInParentHard(const Runtime::GameObject* obj) {
    return obj ? obj->GetComponentInParent<T>(true) : nullptr;
  }
  // The object and all its descendants, depth first.
  static void SetLayerRecursively(Runtime::GameObject* obj, int layer);
};

class ComponentExtensions {
 public:
  template <class T>
  static T* GetOrAddComponent(const Runtime::Component* obj) {
    return obj ? GameObjectExtensions::GetOrAddComponent<T>(obj->gameObject()) : nullptr;
  }
  static Runtime::Component* GetOrAddComponent(const Runtime::Component* obj, const ComponentType& type) {
    return obj ? GameObjectExtensions::GetOrAddComponent(obj->gameObject(), type) : nullptr;
  }
  // As GetOrAddComponent; a component that had to be added is marked "do not
  // save" (not saved with the scene, not unloaded when unreferenced).
  template <class T>
  static T* GetOrAddComponentDontSave(const Runtime::Component* obj) {
    if (!obj || !obj->gameObject()) return nullptr;
    if (T* existing = obj->gameObject()->GetComponent<T>()) return existing;
    T* added = obj->gameObject()->AddComponent<T>();
    added->SetHideFlags(added->hideFlags() | Runtime::HideFlags::DontSave);
    return added;
  }
  template <class T>
  static bool HasComponent(const Runtime::Component* obj) {
    return obj && GameObjectExtensions::HasComponent<T>(obj->gameObject());
  }
  static bool HasComponent(const Runtime::Component* obj, const Runtime::Type& type) {
    return obj && GameObjectExtensions::HasComponent(obj->gameObject(), type);
  }
};

class CameraExtensions {
 public:
  // The texture the camera is rendering into, as the engine reports it.
  static Runtime::Texture* GetActiveTexture(const Runtime::Camera* camera) {
    return camera ? camera->activeTexture() : nullptr;
  }
};

namespace Vantor {

// The framework's copy: the same get-or-add and presence tests, plus the
// hard parent walk.
class ComponentExtensions : public ::ComponentExtensions {
 public:
  template <class T>
  static T* GetComponentInParentHard(const Runtime::Component* obj) {
    return obj ? GameObjectExtensions::GetComponentInParentHard<T>(obj->gameObject()) : nullptr;
  }
};

}  // namespace Vantor
