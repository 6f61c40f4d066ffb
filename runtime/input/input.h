// The input-injection stand-in: what the device reports this frame (touches
// per finger, the mouse position, the primary button and held keys), set by
// tests and tools, optionally scripted per frame. "Down this frame" holds
// for the frame in which the button was pressed (by Time::frameCount).
#pragma once

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "runtime/math.h"

namespace Runtime {

enum class KeyCode : int { None = 0, Space = 32, A = 97, D = 100, S = 115, W = 119, LeftShift = 304 };

enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  int fingerId = 0;
  Vector2 position{0, 0};
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  static int touchCount() { return static_cast<int>(State().touches.size()); }
  // Touches in finger order; index beyond the count gives a default touch.
  static Touch GetTouch(int index);
  static Vector3 mousePosition() { return State().mouse; }
  // Button 0 is the primary one.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetKey(KeyCode key) { return State().keys.contains(key); }

  // --- injection ---
  static void SetTouch(int fingerId, Vector2 position, TouchPhase phase = TouchPhase::Moved);
  static void ClearTouch(int fingerId);
  static void SetMousePosition(Vector2 position) { State().mouse = Vector3(position, 0); }
  // Pressing marks the button down in the current frame.
  static void SetMouseButton(int button, bool held);
  static void SetKey(KeyCode key, bool held);
  // Run at the start of each frame by whoever drives the frames (Step()).
  using Script = std::function<void(int frame)>;
  static void SetScript(Script script) { State().script = std::move(script); }
  static void Step(int frame);
  static void Reset() { State() = {}; }

 private:
  struct InputState {
    std::map<int, Touch> touches;
    Vector3 mouse{0, 0, 0};
    std::map<int, int> buttonDownFrame;  // button -> frame it went down, while held
    std::set<KeyCode> keys;
    Script script;
  };
  static InputState& State();
};

}  // namespace Runtime
