/*
 * Keeps one process-wide list of texts and one of listeners, and walks them when a font changes.
 * The texts are held as plain pointers, so each must be untracked before it is destroyed.
 * Notifying runs the listeners only; marking texts dirty is the separate call RebuildForFont.
 */
#include "runtime/ui/font_update_tracker.h"

#include <algorithm>
#include <vector>

#include "runtime/ui/text.h"

namespace Runtime::UI {
namespace {

struct TrackerState {
  std::vector<Text*> texts;
  std::vector<FontUpdateTracker::RebuiltListener> listeners;
};

TrackerState& State() {
  static auto* state = new TrackerState();
  return *state;
}

}  // namespace

void FontUpdateTracker::TrackText(Text* text) {
  auto& texts = State().texts;
  if (text && std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
}

void FontUpdateTracker::UntrackText(Text* text) {
  auto& texts = State().texts;
  texts.erase(std::remove(texts.begin(), texts.end(), text), texts.end());
}

// The font is compared at call time, so a text may change fonts while tracked. A null font returns
// 0 and leaves texts without a font alone.
int FontUpdateTracker::RebuildForFont(Font* font) {
  if (!font) return 0;
  int count = 0;
  // Marking dirty does not add or remove texts.
  for (Text* text : State().texts) {
    if (text->font() != font) continue;
    text->SetVerticesDirty();
    ++count;
  }
  return count;
}

void FontUpdateTracker::AddTextureRebuiltListener(RebuiltListener listener) {
  State().listeners.push_back(std::move(listener));
}

void FontUpdateTracker::NotifyTextureRebuilt(Font* font) {
  // A listener may add another: walk by index.
  auto& listeners = State().listeners;
  for (std::size_t i = 0; i < listeners.size(); ++i) listeners[i](font);
}

}  // namespace Runtime::UI
