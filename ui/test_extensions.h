// Number tweens for UI texts, as the script helpers make them.
#pragma once

#include <functional>

#include "runtime/anim/tween.h"
#include "runtime/ui/text.h"

class TestExtensions {
 public:
  // A float tween from `from` to `to` over `duration` seconds with the
  // library's default easing: `update` gets the value after every step, and
  // `complete` (may be empty) runs at the end. The text is left alone. The
  // caller may change the easing or kill the tween; null without an engine.
  static Runtime::Tweening::TweenerHandle DoFloatNumberTo(Runtime::UI::Text* text, float from, float to,
                                                         float duration, std::function<void()> complete,
                                                         std::function<void(float)> update);
};
