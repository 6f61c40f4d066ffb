// Brings a pressed item to the front of its siblings (drawn last) and puts
// it back when released or when the pointer leaves it.
#pragma once

#include "runtime/field_visitor.h"
#include "runtime/scene/component.h"
#include "runtime/ui/event_system.h"

namespace Vantor {

class PressActivator final : public Runtime::MonoBehaviour,
                             public Runtime::UI::IPointerDownHandler,
                             public Runtime::UI::IPointerUpHandler,
                             public Runtime::UI::IPointerEnterHandler,
                             public Runtime::UI::IPointerExitHandler {
  RUNTIME_OBJECT(PressActivator, Runtime::MonoBehaviour)
 public:
  PressActivator() = default;
  PressActivator(const PressActivator& other) : MonoBehaviour(other), count(other.count) {}

  bool is_click = false;
  int count = 0;  // 0: the parent's child count when started
  int real_index = 0;

  void Start() override;
  void OnDisable() override;
  void OnPointerDown(Runtime::UI::PointerEventData&) override;
  void OnPointerUp(Runtime::UI::PointerEventData&) override;
  void OnPointerEnter(Runtime::UI::PointerEventData&) override;
  void OnPointerExit(Runtime::UI::PointerEventData&) override;
  void VisitFields(Runtime::FieldVisitor& v) override { Visit(v, "count", count); }

 private:
  void ToFront();
  void Back();
};

}  // namespace Vantor
