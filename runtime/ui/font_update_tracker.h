// Which UI texts use which font, so that a font whose glyph texture the
// engine rebuilt can have its texts regenerate, and the engine's notice of
// such a rebuild. Main thread only.
#pragma once

#include <functional>

#include "runtime/assets/media_assets.h"

namespace Runtime::UI {

class Text;

class FontUpdateTracker {
 public:
  using RebuiltListener = std::function<void(Font*)>;
  // Texts enabled on a live object register themselves.
  static void TrackText(Text* text);
  static void UntrackText(Text* text);
  // Marks the vertices of every tracked text of `font` dirty; the count of texts.
  static int RebuildForFont(Font* font);

  // Listeners of "this font's glyph texture was rebuilt"; never removed.
  static void AddTextureRebuiltListener(RebuiltListener listener);
  // The engine's notice: tells every listener.
  static void NotifyTextureRebuilt(Font* font);
};

}  // namespace Runtime::UI
