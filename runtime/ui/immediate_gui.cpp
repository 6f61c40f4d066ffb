/*
 * Keeps one shared state of drawn records, open frames and waiting clicks, which the GUI and
 * GUILayout calls work on. Groups and areas push a frame that shifts what is drawn inside them,
 * and the matching end call pops it. Widgets get their rectangle either from the caller or from
 * the next layout line, and buttons also use up a waiting click. Records pile up until Clear.
 */
#include "runtime/ui/immediate_gui.h"

#include <algorithm>

#include "runtime/log.h"

namespace Runtime::UI {

namespace {

// One open group or area. A group also carries a width and a cursor, but NextLine reads them for
// areas only.
struct Frame {
  Vector2 origin;  // on the screen
  bool area;
  float width;
  float cursor;  // layout lines used so far
};

struct State {
  std::vector<GuiRecord> records;
  std::vector<Frame> open;
  std::vector<std::string> clicks;
};

State& S() {
  static State* state = new State();  // lives for the process
  return *state;
}

Vector2 Origin() { return S().open.empty() ? Vector2(0, 0) : S().open.back().origin; }

Rect OnScreen(const Rect& rect) {
  const Vector2 o = Origin();
  return {rect.x + o.x, rect.y + o.y, rect.width, rect.height};
}

// The offset is taken before the new frame is pushed, so nesting adds up: a group at (5, 5) inside
// one at (10, 20) starts at (15, 25).
void Open(const Rect& rect, bool area, GuiRecord::Kind kind) {
  const Rect r = OnScreen(rect);
  S().records.push_back({kind, r, {}, false});
  S().open.push_back({{r.x, r.y}, area, r.width, 0.0f});
}

void Close(bool area, GuiRecord::Kind kind, const char* what) {
  State& s = S();
  // Groups and areas must close in reverse order of opening. A mismatch leaves the stack as it was
  // and records nothing.
  if (s.open.empty() || s.open.back().area != area) {
    Debug::LogError(std::string("GUI: ") + what + " without a matching begin");
    return;
  }
  s.open.pop_back();
  s.records.push_back({kind, {}, {}, false});
}

// Removes the oldest click with this exact text, so two injected clicks answer two buttons. A
// click that matches no button waits until Clear.
bool TakeClick(std::string_view text) {
  auto& clicks = S().clicks;
  auto it = std::find(clicks.begin(), clicks.end(), text);
  if (it == clicks.end()) return false;
  clicks.erase(it);
  return true;
}

Rect NextLine() {
  State& s = S();
  // Lines stack only when an area is the innermost frame; otherwise the line has no width and no
  // cursor moves.
  if (s.open.empty() || !s.open.back().area) return {0, 0, 0, GUILayout::kLineHeight};
  Frame& f = s.open.back();
  // In an area at (10, 50) the lines start at y 50, 70, 90.
  const Rect r{f.origin.x, f.origin.y + f.cursor * GUILayout::kLineHeight, f.width, GUILayout::kLineHeight};
  f.cursor += 1;
  return r;
}

void Add(GuiRecord::Kind kind, const Rect& screenRect, std::string_view text, bool clicked = false) {
  S().records.push_back({kind, screenRect, std::string(text), clicked});
}

}  // namespace

std::vector<GuiRecord>& GuiRecorder::records() { return S().records; }

void GuiRecorder::Clear() {
  S().records.clear();
  S().open.clear();
  S().clicks.clear();
}

void GuiRecorder::InjectClick(std::string text) { S().clicks.push_back(std::move(text)); }

int GuiRecorder::openDepth() { return static_cast<int>(S().open.size()); }

void GUI::BeginGroup(const Rect& rect) { Open(rect, false, GuiRecord::Kind::BeginGroup); }
void GUI::EndGroup() { Close(false, GuiRecord::Kind::EndGroup, "EndGroup"); }
void GUI::Box(const Rect& rect, std::string_view text) { Add(GuiRecord::Kind::Box, OnScreen(rect), text); }
void GUI::Label(const Rect& rect, std::string_view text) { Add(GuiRecord::Kind::Label, OnScreen(rect), text); }
bool GUI::Button(const Rect& rect, std::string_view text) {
  const bool clicked = TakeClick(text);
  Add(GuiRecord::Kind::Button, OnScreen(rect), text, clicked);
  return clicked;
}

void GUILayout::BeginArea(const Rect& rect) { Open(rect, true, GuiRecord::Kind::BeginArea); }
void GUILayout::EndArea() { Close(true, GuiRecord::Kind::EndArea, "EndArea"); }
void GUILayout::Box(std::string_view text) { Add(GuiRecord::Kind::Box, NextLine(), text); }
void GUILayout::Label(std::string_view text) { Add(GuiRecord::Kind::Label, NextLine(), text); }
bool GUILayout::Button(std::string_view text) {
  const Rect r = NextLine();
  const bool clicked = TakeClick(text);
  Add(GuiRecord::Kind::Button, r, text, clicked);
  return clicked;
}

}  // namespace Runtime::UI
