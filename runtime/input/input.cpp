/*
 * Holds injected device state in one shared InputState and answers queries from it. Presses and
 * releases are stored as frame numbers and compared with Time::frameCount, so "this frame" answers
 * expire by themselves when the frame advances.
 */
#include "runtime/input/input.h"

#include "runtime/clock.h"

namespace Runtime {

Input::InputState& Input::State() {
  static InputState state;
  return state;
}

Touch Input::GetTouch(int index) {
  // Also guards the walk below. The map is ordered by finger id, so with fingers 3 and 7 down,
  // index 0 is finger 3.
  if (index < 0 || index >= touchCount()) return {};
  auto it = State().touches.begin();
  std::advance(it, index);
  return it->second;
}

bool Input::GetMouseButton(int button) { return State().buttonDownFrame.contains(button); }

bool Input::GetMouseButtonDown(int button) {
  auto it = State().buttonDownFrame.find(button);
  // Pressed in frame 10 and still held in 11: this is true only in 10, while GetMouseButton is
  // true in both.
  return it != State().buttonDownFrame.end() && it->second == Time::frameCount();
}

bool Input::GetMouseButtonUp(int button) {
  auto it = State().buttonUpFrame.find(button);
  return it != State().buttonUpFrame.end() && it->second == Time::frameCount();
}

void Input::SetTouch(int fingerId, Vector2 position, TouchPhase phase) {
  InputState& s = State();
  Touch t;
  t.fingerId = fingerId;
  t.position = t.rawPosition = position;
  t.phase = phase;
  const float now = Time::unscaledTime();
  auto old = s.touches.find(fingerId);
  // Began starts afresh, with zero deltas and a tap count of 1, even for a known finger.
  // Otherwise, moving from (10, 10) at 1.0 s to (13, 14) at 1.5 s gives delta (3, 4) and 0.5 s.
  if (old != s.touches.end() && phase != TouchPhase::Began) {
    t.deltaPosition = position - old->second.position;
    t.deltaTime = now - s.touchTime[fingerId];
    t.tapCount = old->second.tapCount;
  }
  // Ended and Canceled are stored like other phases; the touch counts until ClearTouch or Reset.
  s.touches[fingerId] = t;
  s.touchTime[fingerId] = now;
}

void Input::ClearTouch(int fingerId) {
  State().touches.erase(fingerId);
  State().touchTime.erase(fingerId);
}

float Input::GetAxisRaw(const std::string& axis) {
  auto it = State().axes.find(axis);
  return it == State().axes.end() ? 0.0f : it->second;
}

bool Input::GetButtonDown(const std::string& button) {
  auto it = State().buttonsDown.find(button);
  return it != State().buttonsDown.end() && it->second == Time::frameCount();
}

void Input::SetAxis(const std::string& axis, float value) { State().axes[axis] = value; }

void Input::SetButtonDown(const std::string& button, bool down) {
  if (down)
    State().buttonsDown[button] = Time::frameCount();
  else
    State().buttonsDown.erase(button);
}

void Input::SetMouseButton(int button, bool held) {
  auto& down = State().buttonDownFrame;
  if (!held) {
    // erase returns 0 for a button that was not held, so a stray release records no "up".
    if (down.erase(button)) State().buttonUpFrame[button] = Time::frameCount();
  } else if (!down.contains(button)) {
    // Only the first press is stamped; repeating held = true must not make it look newly pressed.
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
