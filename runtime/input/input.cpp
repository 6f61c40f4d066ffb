#include "runtime/input/input.h"

#include "runtime/clock.h"

namespace Runtime {

Input::InputState& Input::State() {
  static InputState state;
  return state;
}

Touch Input::GetTouch(int index) {
  if (index < 0 || index >= touchCount()) return {};
  auto it = State().touches.begin();
  std::advance(it, index);
  return it->second;
}

bool Input::GetMouseButton(int button) { return State().buttonDownFrame.contains(button); }

bool Input::GetMouseButtonDown(int button) {
  auto it = State().buttonDownFrame.find(button);
  return it != State().buttonDownFrame.end() && it->second == Time::frameCount();
}

void Input::SetTouch(int fingerId, Vector2 position, TouchPhase phase) {
  State().touches[fingerId] = {fingerId, position, phase};
}

void Input::ClearTouch(int fingerId) { State().touches.erase(fingerId); }

void Input::SetMouseButton(int button, bool held) {
  auto& down = State().buttonDownFrame;
  if (!held) {
    down.erase(button);
  } else if (!down.contains(button)) {
    down[button] = Time::frameCount();
  }
}

void Input::SetKey(KeyCode key, bool held) {
  if (held)
    State().keys.insert(key);
  else
    State().keys.erase(key);
}

void Input::Step(int frame) {
  if (State().script) State().script(frame);
}

}  // namespace Runtime
