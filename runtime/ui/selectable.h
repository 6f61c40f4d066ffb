// Interactive UI controls: the selectable base with its interactable flag,
// the button with its click event and the slider with its value. Main
// thread only.
#pragma once

#include <algorithm>
#include <cmath>

#include "runtime/scene/component.h"
#include "runtime/field_visitor.h"
#include "runtime/ui/event_system.h"
#include "runtime/ui/ui_event.h"

namespace Runtime::UI {

class Selectable : public Behaviour {
  RUNTIME_TYPE(Selectable, Behaviour)
 public:
  bool interactable() const { return interactable_; }
  void SetInteractable(bool value) { interactable_ = value; }
  // Interactable, enabled and on an active object.
  bool IsInteractable() const { return interactable_ && isActiveAndEnabled(); }

  void VisitFields(FieldVisitor& v) override { Visit(v, "interactable", interactable_); }

 protected:
  Selectable() = default;
  Selectable(const Selectable& other) : Behaviour(other), interactable_(other.interactable_) {}

 private:
  bool interactable_ = true;
};

class Button final : public Selectable, public IPointerClickHandler {
  RUNTIME_OBJECT(Button, Selectable)
 public:
  using ButtonClickedEvent = UIEvent<>;

  Button() = default;
  // Listeners added in code are not copied, as with the engine's runtime listeners.
  Button(const Button& other) : Selectable(other) {}

  ButtonClickedEvent& onClick() { return onClick_; }
  // Raises the click when the button is interactable.
  void OnPointerClick(PointerEventData&) override {
    if (IsInteractable()) onClick_.Invoke();
  }

 private:
  ButtonClickedEvent onClick_;
};

class Slider final : public Selectable {
  RUNTIME_OBJECT(Slider, Selectable)
 public:
  using SliderEvent = UIEvent<float>;

  Slider() = default;
  Slider(const Slider& other)
      : Selectable(other), minValue_(other.minValue_), maxValue_(other.maxValue_),
        wholeNumbers_(other.wholeNumbers_), value_(other.value_) {}

  float minValue() const { return minValue_; }
  void SetMinValue(float v) {
    minValue_ = v;
    Set(value_, false);
  }
  float maxValue() const { return maxValue_; }
  void SetMaxValue(float v) {
    maxValue_ = v;
    Set(value_, false);
  }
  bool wholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool v) {
    wholeNumbers_ = v;
    Set(value_, false);
  }

  float value() const { return value_; }
  // Clamped to the range (and rounded with whole numbers); a change raises onValueChanged.
  void SetValue(float v) { Set(v, true); }
  // Sets the value without raising the event.
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float normalizedValue() const {
    return maxValue_ == minValue_ ? 0.0f : (value_ - minValue_) / (maxValue_ - minValue_);
  }
  SliderEvent& onValueChanged() { return onValueChanged_; }

  void VisitFields(FieldVisitor& v) override {
    Selectable::VisitFields(v);
    Visit(v, "minValue", minValue_);
    Visit(v, "maxValue", maxValue_);
    Visit(v, "wholeNumbers", wholeNumbers_);
    Visit(v, "value", value_);
  }

 private:
  void Set(float v, bool notify) {
    const float lo = std::min(minValue_, maxValue_);
    const float hi = std::max(minValue_, maxValue_);
    float clamped = std::clamp(v, lo, hi);
    if (wholeNumbers_) clamped = std::round(clamped);
    if (clamped == value_) return;
    value_ = clamped;
    if (notify) onValueChanged_.Invoke(value_);
  }

  float minValue_ = 0.0f;
  float maxValue_ = 1.0f;
  bool wholeNumbers_ = false;
  float value_ = 0.0f;
  SliderEvent onValueChanged_;
};

}  // namespace Runtime::UI
