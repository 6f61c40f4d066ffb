/*
 * Collects rectangles per button index while glyph corners arrive, then answers presses from them.
 * AddButtonRect asks EmojiTextUtil for the glyph's button and line, so the handle must be set, its
 * text parsed and its layout attached before glyphs are added. Clear must come before the next
 * mesh, or old rectangles stay live.
 */
#include "ui/emoji/emoji_text_button_builder.h"

#include "ui/emoji/emoji_text_util.h"

namespace EmojiTextSpace {

void EmojiTextButtonBuilder::Clear() {
  for (std::size_t i = 0; i < used_; ++i) buttons_[i].second.clear();
  used_ = 0;
}

void EmojiTextButtonBuilder::AddButtonRect(std::int32_t vertIndex, Runtime::Vector2 topLeft,
                                           Runtime::Vector2 bottomRight, float unitsPerPixel) {
  const std::int32_t glyph = vertIndex / 4;
  std::int32_t index = -1;
  // The negated test refuses a NaN width along with zero and negative ones.
  if (!(bottomRight.x - topLeft.x > 0.0f) || !EmojiTextUtil::TryGetButtonIndex(handleID_, glyph, index)) return;
  const Runtime::Rect rect{topLeft.x * unitsPerPixel, topLeft.y * unitsPerPixel,
                           (bottomRight.x - topLeft.x) * unitsPerPixel, (topLeft.y - bottomRight.y) * unitsPerPixel};
  std::vector<Runtime::Rect>* rects = nullptr;
  for (std::size_t i = 0; i < used_ && !rects; ++i)
    if (buttons_[i].first == index) rects = &buttons_[i].second;
  if (!rects) {
    if (used_ == buttons_.size()) buttons_.emplace_back();
    buttons_[used_].first = index;
    rects = &buttons_[used_++].second;
  }
  if (rects->empty() || !EmojiTextUtil::IsSameLine(handleID_, glyph, glyph - 1)) {
    rects->push_back(rect);
    return;
  }
  Runtime::Rect& last = rects->back();
  // Spans from the old left edge to the new right edge: x 10 with width 20, then x 30 with width
  // 8, gives width 28.
  last.width = rect.x - last.x + rect.width;
  if (rect.height > last.height) {
    last.height = rect.height;
    last.y = rect.y;
  }
}

bool EmojiTextButtonBuilder::IsClickButton(Runtime::Vector2 pressPosition, Runtime::Vector2 scale,
                                           std::int32_t& index) const {
  index = -1;
  for (std::size_t i = 0; i < used_; ++i) {
    for (const Runtime::Rect& r : buttons_[i].second) {
      // Half the growth goes to each side: width 20 at scale 1.5 gains 5 left and 5 right.
      const float dw = (scale.x - 1.0f) * r.width;
      const float dh = (scale.y - 1.0f) * r.height;
      if (pressPosition.x >= r.x - dw / 2 && pressPosition.x <= r.x + r.width + dw / 2 &&
          pressPosition.y >= r.y - r.height - dh / 2 && pressPosition.y <= r.y + dh / 2) {
        index = buttons_[i].first;
        return true;
      }
    }
  }
  return false;
}

const std::vector<Runtime::Rect>& EmojiTextButtonBuilder::RectsOf(std::int32_t index) const {
  static const std::vector<Runtime::Rect> kNone;
  for (std::size_t i = 0; i < used_; ++i)
    if (buttons_[i].first == index) return buttons_[i].second;
  return kNone;
}

}  // namespace EmojiTextSpace
