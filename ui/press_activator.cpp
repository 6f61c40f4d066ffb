/*
 * Reorders the item among its siblings as the pointer presses, leaves, re-enters and releases it.
 * Start records the index that every later Back returns to.
 */
#include "ui/press_activator.h"

#include "runtime/scene/transform.h"

namespace Vantor {

void PressActivator::Start() {
  if (count == 0 && transform()->parent()) count = transform()->parent()->childCount();
  real_index = transform()->GetSiblingIndex();
}

// Indices start at 0: a count of 5 gives index 4.
void PressActivator::ToFront() { transform()->SetSiblingIndex(count - 1); }
void PressActivator::Back() { transform()->SetSiblingIndex(real_index); }

void PressActivator::OnPointerDown(Runtime::UI::PointerEventData&) {
  is_click = true;
  ToFront();
}

void PressActivator::OnPointerUp(Runtime::UI::PointerEventData&) {
  is_click = false;
  Back();
}

void PressActivator::OnPointerEnter(Runtime::UI::PointerEventData&) {
  if (is_click) ToFront();
}

void PressActivator::OnPointerExit(Runtime::UI::PointerEventData&) {
  if (is_click) Back();
}

// Undoes a press still held when the component is disabled.
void PressActivator::OnDisable() {
  if (!is_click) return;
  Back();
  is_click = false;
}

}  // namespace Vantor
