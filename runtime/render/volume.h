// The volume framework: a Volume component on a scene object holds a
// profile of volume components, each a set of typed parameters with a value
// and an override state. A VolumeStack holds the evaluated values for one
// camera: VolumeManager::Update takes every component's defaults, then
// applies the overridden values of the enabled volumes that match the
// camera (its layer mask, and on the trigger's own object unless global), in
// the order they were enabled; no blending. A component type that no
// matching volume holds (active) is not on the stack: Get<T>() answers null.
// Main thread only; a steady update allocates nothing.
#pragma once

#include <algorithm>
#include <memory>
#include <typeindex>
#include <vector>

#include "runtime/assets/scriptable_object.h"
#include "runtime/math.h"
#include "runtime/scene/component.h"

namespace Runtime {

class Transform;

class VolumeParameterBase {
 public:
  virtual ~VolumeParameterBase() = default;
  bool overrideState = false;
  // Takes the other's value (same parameter of the same component type).
  virtual void SetValueFrom(const VolumeParameterBase& other) = 0;
};

template <class T>
class VolumeParameter : public VolumeParameterBase {
 public:
  explicit VolumeParameter(T value = T{}, bool overrideState = false) : value_(value) {
    this->overrideState = overrideState;
  }
  const T& value() const { return value_; }
  // The value alone; the override state stays.
  void SetValue(T value) { value_ = Limit(value); }
  // Sets the value and marks it overridden.
  void Override(T value) {
    overrideState = true;
    SetValue(value);
  }
  void SetValueFrom(const VolumeParameterBase& other) override {
    value_ = static_cast<const VolumeParameter<T>&>(other).value_;
  }

 protected:
  virtual T Limit(T value) const { return value; }
  T value_;
};

using FloatParameter = VolumeParameter<float>;

// Never below `min`.
class MinFloatParameter final : public VolumeParameter<float> {
 public:
  MinFloatParameter(float value, float min, bool overrideState = false)
      : VolumeParameter<float>(std::max(value, min), overrideState), min(min) {}
  const float min;

 protected:
  float Limit(float value) const override { return std::max(value, min); }
};

// Within min .. max.
class ClampedFloatParameter final : public VolumeParameter<float> {
 public:
  ClampedFloatParameter(float value, float min, float max, bool overrideState = false)
      : VolumeParameter<float>(std::clamp(value, min, max), overrideState), min(min), max(max) {}
  const float min;
  const float max;

 protected:
  float Limit(float value) const override { return std::clamp(value, min, max); }
};

// The editor hints are kept for the settings files; nothing here reads them.
class ColorParameter final : public VolumeParameter<Color> {
 public:
  explicit ColorParameter(Color value, bool hdr = false, bool showAlpha = true, bool showEyeDropper = true,
                          bool overrideState = false)
      : VolumeParameter<Color>(value, overrideState), hdr(hdr), showAlpha(showAlpha), showEyeDropper(showEyeDropper) {}
  const bool hdr;
  const bool showAlpha;
  const bool showEyeDropper;
};

template <class E>
using EnumParameter = VolumeParameter<E>;

// A set of parameters. Derived types register their parameters in their
// constructors, in field order, and derive through VolumeComponentOf.
class VolumeComponent {
 public:
  virtual ~VolumeComponent() = default;
  VolumeComponent(const VolumeComponent&) = delete;
  VolumeComponent& operator=(const VolumeComponent&) = delete;

  // Switched off, the component is not applied to any stack.
  bool active = true;
  const std::vector<VolumeParameterBase*>& parameters() const { return parameters_; }
  // Every parameter's override state.
  void SetAllOverridesTo(bool state);
  // A new component of the same type with this one's values and states.
  std::unique_ptr<VolumeComponent> Clone() const;
  virtual std::unique_ptr<VolumeComponent> MakeDefault() const = 0;

 protected:
  VolumeComponent() = default;
  template <class... P>
  void Register(P&... parameters) {
    (parameters_.push_back(&parameters), ...);
  }

 private:
  std::vector<VolumeParameterBase*> parameters_;
};

template <class T>
class VolumeComponentOf : public VolumeComponent {
 public:
  std::unique_ptr<VolumeComponent> MakeDefault() const override { return std::make_unique<T>(); }
};

// An ordered list of components, at most one of each type.
class VolumeProfile final : public ScriptableObject {
  RUNTIME_OBJECT(VolumeProfile, ScriptableObject)
 public:
  VolumeProfile() = default;
  // A deep copy: its own components with the same values and states.
  VolumeProfile(const VolumeProfile& other);

  // The component of that type, made when the profile has none.
  template <class T>
  T* Add(bool overrides = false) {
    if (T* existing = TryGet<T>()) return existing;
    auto component = std::make_unique<T>();
    component->SetAllOverridesTo(overrides);
    T* raw = component.get();
    components_.push_back(std::move(component));
    return raw;
  }
  template <class T>
  T* TryGet() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void Remove() {
    std::erase_if(components_, [](const auto& c) { return dynamic_cast<T*>(c.get()) != nullptr; });
  }
  const std::vector<std::unique_ptr<VolumeComponent>>& components() const { return components_; }

 private:
  std::vector<std::unique_ptr<VolumeComponent>> components_;
};

class Volume final : public Behaviour {
  RUNTIME_OBJECT(Volume, Behaviour)
 public:
  Volume() = default;
  Volume(const Volume&) = default;
  ~Volume() override;

  // A local volume (the default) applies only to the camera on its own
  // object; a global one to every camera whose mask holds its layer.
  bool isGlobal = false;
  VolumeProfile* sharedProfile() const { return profile_.Get(); }
  void SetSharedProfile(VolumeProfile* profile) { profile_ = profile; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<VolumeProfile> profile_;
};

// The evaluated components for one camera.
class VolumeStack {
 public:
  VolumeStack() = default;
  VolumeStack(const VolumeStack&) = delete;
  VolumeStack& operator=(const VolumeStack&) = delete;

  // Null when no volume of the last update held an active T.
  template <class T>
  T* Get() const {
    for (const Entry& e : entries_)
      if (e.type == typeid(T)) return e.present ? static_cast<T*>(e.value.get()) : nullptr;
    return nullptr;
  }

 private:
  friend class VolumeManager;
  struct Entry {
    std::type_index type;
    std::unique_ptr<VolumeComponent> value;
    std::unique_ptr<VolumeComponent> defaults;
    bool present = false;
  };
  Entry& EntryFor(const VolumeComponent& component);
  std::vector<Entry> entries_;
};

class VolumeManager {
 public:
  static VolumeManager& instance();

  // The stack the post effects read, updated for each camera.
  VolumeStack stack;

  // Defaults, then the overrides of every matching enabled volume.
  void Update(VolumeStack& target, const Transform* trigger, int layerMask);
  const std::vector<Volume*>& volumes() const { return volumes_; }

 private:
  friend class Volume;
  void Register(Volume* volume);
  void Unregister(Volume* volume);
  std::vector<Volume*> volumes_;  // in the order they were enabled
};

}  // namespace Runtime
