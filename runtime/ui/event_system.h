// The UI event system, headless: input arrives by injection. A click on an
// object goes, like a pointer click, to the nearest object at or above it
// that has an enabled click handler, and to every enabled click handler
// there. Later issues add pointer-down/up, drag and the raycast from screen
// positions here. Main thread only.
#pragma once

namespace Runtime {
class GameObject;
}

namespace Runtime::UI {

// A component that answers pointer clicks.
class IPointerClickHandler {
 public:
  virtual void OnPointerClick() = 0;

 protected:
  ~IPointerClickHandler() = default;
};

class EventSystem {
 public:
  // Clicks `target`; false when it is missing, inactive in the hierarchy,
  // or nothing at or above it handles clicks.
  static bool InjectClick(GameObject* target);
  // Clicks handled since start-up.
  static int clickCount();
};

}  // namespace Runtime::UI
