// A child template instantiated when its holder is enabled; callers wait
// for the instance.
#pragma once

#include <functional>

#include "runtime/field_visitor.h"
#include "runtime/scene/component.h"
#include "runtime/scene/game_object.h"

namespace Vantor {

class UIPrefabLoader : public Runtime::MonoBehaviour {
  RUNTIME_TYPE(UIPrefabLoader, Runtime::MonoBehaviour)
 public:
  using WaitCallback = std::function<void(Runtime::GameObject*)>;
  virtual void Wait(WaitCallback callback) = 0;

 protected:
  UIPrefabLoader() = default;
  UIPrefabLoader(const UIPrefabLoader& other) : MonoBehaviour(other) {}
};

class UIPrefabLoaderSync final : public UIPrefabLoader {
  RUNTIME_OBJECT(UIPrefabLoaderSync, UIPrefabLoader)
 public:
  UIPrefabLoaderSync() = default;
  // A copy makes its own instance.
  UIPrefabLoaderSync(const UIPrefabLoaderSync& other) : UIPrefabLoader(other), prefab(other.prefab) {}

  Runtime::Ref<Runtime::GameObject> prefab;
  Runtime::Ref<Runtime::GameObject> instance;

  void OnEnable() override {
    if (instance.Get() || !prefab.Get()) return;
    instance.Reset(Runtime::Instantiate(prefab.Get(), transform(), false));
    WaitCallback waiting = std::move(waitLoad_);
    waitLoad_ = nullptr;
    if (waiting) waiting(instance.Get());
  }
  // With an instance at once; otherwise when it is made, replacing an earlier wait.
  void Wait(WaitCallback callback) override {
    if (Runtime::GameObject* go = instance.Get()) {
      if (callback) callback(go);
      return;
    }
    waitLoad_ = std::move(callback);
  }
  void VisitFields(Runtime::FieldVisitor& v) override {
    Visit(v, "prefab", prefab);
    Visit(v, "instance", instance);
  }

 private:
  WaitCallback waitLoad_;
};

}  // namespace Vantor
