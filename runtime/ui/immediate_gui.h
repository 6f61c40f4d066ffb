// Immediate-mode GUI drawing, headless: every call is recorded in screen
// coordinates (groups and layout areas shift what is drawn inside them),
// and clicks are injected by name so that buttons answer as on a device.
// Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/math.h"

namespace Runtime::UI {

struct GuiRecord {
  enum class Kind { BeginGroup, EndGroup, BeginArea, EndArea, Box, Label, Button };
  Kind kind;
  Rect rect;          // on the screen, after the open groups' offsets
  std::string text;
  bool clicked = false;
};

// What was drawn since the last Clear, and the clicks waiting for buttons.
class GuiRecorder {
 public:
  static std::vector<GuiRecord>& records();
  // Forgets the records, the open groups and the waiting clicks.
  static void Clear();
  // The next button drawn with this text reports one click.
  static void InjectClick(std::string text);
  // Groups and areas opened and not closed yet.
  static int openDepth();
};

class GUI {
 public:
  // Draws inside `rect` (relative to the open group) until EndGroup.
  static void BeginGroup(const Rect& rect);
  // Closes the innermost group; an unmatched call logs an error.
  static void EndGroup();
  static void Box(const Rect& rect, std::string_view text);
  static void Label(const Rect& rect, std::string_view text);
  static bool Button(const Rect& rect, std::string_view text);
};

// Lines stacked top-down inside an area, each kLineHeight high and as wide
// as the area.
class GUILayout {
 public:
  static constexpr float kLineHeight = 20.0f;
  static void BeginArea(const Rect& rect);
  static void EndArea();
  static void Box(std::string_view text);
  static void Label(std::string_view text);
  static bool Button(std::string_view text);
};

}  // namespace Runtime::UI
