// Settings records: data objects whose subclasses list their fields with
// VisitFields, so that a bundle's JSON description fills them.
//
// A subclass uses RUNTIME_OBJECT, has a public default constructor and is
// registered once with AssetTypes::Register<T>() (asset_types.h) before a
// bundle holding it is read.
#pragma once

#include <string_view>

#include "runtime/scene/object.h"

namespace Runtime {

class ScriptableObject : public Object {
  RUNTIME_TYPE(ScriptableObject, Object)
 public:
  // Runs once the fields are filled: for a bundle asset when the outermost
  // LoadAsset call finishes, for CreateInstance before it returns.
  virtual void OnEnable() {}
  // Runs when the object is destroyed (a settings asset unloaded or
  // destroyed is disabled first).
  virtual void OnDisable() {}
  // The editor calls it after an edit of the fields; tests call it directly.
  virtual void OnValidate() {}

  // A new object of the type registered under `typeName`; null with an error
  // line for a name that is not registered or not a settings type.
  static ScriptableObject* CreateInstance(std::string_view typeName);
  template <class T>
  static T* CreateInstance() {
    T* object = New<T>();
    Ref<T> alive(object);
    object->OnEnable();
    return alive.Get();
  }

 protected:
  ScriptableObject() = default;
  ScriptableObject(const ScriptableObject& other) = default;
  void OnObjectDestroy() override { OnDisable(); }
};

}  // namespace Runtime
