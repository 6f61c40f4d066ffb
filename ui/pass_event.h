// Pass-through of pointer notifications: an element that received one hands
// it on to the element lying under it (the next raycast hit that is not the
// receiver). A pass that reaches its own component again while it runs is
// dropped. Main thread only.
#pragma once

#include <vector>

#include "runtime/scene/component.h"
#include "runtime/ui/event_system.h"

namespace Vantor {

using Runtime::UI::EventKind;
using Runtime::UI::PointerEventData;
using Runtime::UI::RaycastResult;

class PassEvent : public Runtime::MonoBehaviour {
  RUNTIME_TYPE(PassEvent, Runtime::MonoBehaviour)
 public:
  // Shared by every pass of the process; a pass takes its target out before delivering.
  static std::vector<RaycastResult>& results();
  // Delivers `kind` to the first hit under the receiver, whether or not it handles it.
  void PassEventDown(PointerEventData& data, EventKind kind);
  bool passing() const { return passing_; }

 protected:
  PassEvent() = default;
  PassEvent(const PassEvent& other) : MonoBehaviour(other) {}

 private:
  bool passing_ = false;
};

class PassPointerClickEvent final : public PassEvent, public Runtime::UI::IPointerClickHandler {
  RUNTIME_OBJECT(PassPointerClickEvent, PassEvent)
 public:
  PassPointerClickEvent() = default;
  PassPointerClickEvent(const PassPointerClickEvent&) = default;
  void OnPointerClick(PointerEventData& e) override {
    PassEventDown(e, EventKind::Submit);
    PassEventDown(e, EventKind::PointerClick);
  }
};

class PassPointerDownEvent final : public PassEvent, public Runtime::UI::IPointerDownHandler {
  RUNTIME_OBJECT(PassPointerDownEvent, PassEvent)
 public:
  PassPointerDownEvent() = default;
  PassPointerDownEvent(const PassPointerDownEvent&) = default;
  void OnPointerDown(PointerEventData& e) override { PassEventDown(e, EventKind::PointerDown); }
};

class PassPointerUpEvent final : public PassEvent, public Runtime::UI::IPointerUpHandler {
  RUNTIME_OBJECT(PassPointerUpEvent, PassEvent)
 public:
  PassPointerUpEvent() = default;
  PassPointerUpEvent(const PassPointerUpEvent&) = default;
  void OnPointerUp(PointerEventData& e) override { PassEventDown(e, EventKind::PointerUp); }
};

class PenetratEvent final : public Runtime::MonoBehaviour, public Runtime::UI::IPointerClickHandler {
  RUNTIME_OBJECT(PenetratEvent, Runtime::MonoBehaviour)
 public:
  PenetratEvent() = default;
  PenetratEvent(const PenetratEvent&) : MonoBehaviour() {}
  void OnPointerClick(PointerEventData& e) override {
    Pass(e, EventKind::Submit);
    Pass(e, EventKind::PointerClick);
  }
  void Pass(PointerEventData& data, EventKind kind);

 private:
  bool passing_ = false;
};

class UIRaycastPass final : public Runtime::MonoBehaviour,
                            public Runtime::UI::IPointerDownHandler,
                            public Runtime::UI::IPointerUpHandler,
                            public Runtime::UI::IPointerClickHandler {
  RUNTIME_OBJECT(UIRaycastPass, Runtime::MonoBehaviour)
 public:
  UIRaycastPass() = default;
  UIRaycastPass(const UIRaycastPass&) : MonoBehaviour() {}
  void OnPointerDown(PointerEventData& e) override { Pass(e, EventKind::PointerDown); }
  void OnPointerUp(PointerEventData& e) override { Pass(e, EventKind::PointerUp); }
  void OnPointerClick(PointerEventData& e) override {
    Pass(e, EventKind::Submit);
    Pass(e, EventKind::PointerClick);
  }
  // Delivers to every hit under the receiver until one handles `kind`.
  void Pass(PointerEventData& data, EventKind kind);
  bool hasPassedEvent = false;
};

}  // namespace Vantor
