// The input-injection stand-in: what the device reports this frame (touches
// per finger, the mouse position, the primary button and held keys), set by
// tests and tools, optionally scripted per frame. "Down this frame" holds
// for the frame in which the button was pressed (by Time::frameCount).
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/math.h"

namespace Runtime {

enum class KeyCode : int { None = 0, Space = 32, A = 97, D = 100, S = 115, W = 119, LeftShift = 304 };

enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

enum class TouchType : int { Direct = 0, Indirect = 1, Stylus = 2 };

struct Touch {
  int fingerId = 0;
  Vector2 position{0, 0};
  TouchPhase phase = TouchPhase::Began;
  Vector2 rawPosition{0, 0};
  Vector2 deltaPosition{0, 0};  // since the touch's last report
  float deltaTime = 0;           // seconds since the touch's last report
  int tapCount = 1;
  float pressure = 1;
  float maximumPossiblePressure = 1;
  float radius = 0;
  float radiusVariance = 0;
  TouchType type = TouchType::Direct;
  float altitudeAngle = 0;
  float azimuthAngle = 0;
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
  // Released in this frame.
  static bool GetMouseButtonUp(int button);
  static bool GetKey(KeyCode key) { return State().keys.contains(key); }
  static bool touchSupported() { return State().touchSupported; }
  // A phone has none unless one is attached.
  static bool mousePresent() { return State().mousePresent; }
  // -1..1 per named axis ("Horizontal", "Vertical"); 0 when not set.
  static float GetAxisRaw(const std::string& axis);
  // A named button ("Submit", "Cancel") pressed in this frame.
  static bool GetButtonDown(const std::string& button);

  // --- injection ---
  // The delta position and time follow from the finger's last report.
  static void SetTouch(int fingerId, Vector2 position, TouchPhase phase = TouchPhase::Moved);
  static void SetTouchRecord(const Touch& touch) { State().touches[touch.fingerId] = touch; }
  static void SetMousePresent(bool present) { State().mousePresent = present; }
  static void SetTouchSupported(bool supported) { State().touchSupported = supported; }
  static void SetAxis(const std::string& axis, float value);
  static void SetButtonDown(const std::string& button, bool down);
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
    std::map<int, int> buttonUpFrame;    // button -> frame it was last released
    std::map<int, float> touchTime;      // finger -> time of its last report
    bool mousePresent = false;
    bool touchSupported = true;
    std::map<std::string, float> axes;
    std::map<std::string, int> buttonsDown;  // name -> frame pressed
    std::set<KeyCode> keys;
    Script script;
  };
  static InputState& State();
};

}  // namespace Runtime
