// A stand-in for the text generator's line layout: every display character
// is one unit wide, `width` to a line; a line feed ends its line.
#pragma once

#include <string_view>
#include <vector>

#include "ui/emoji/emoji_text_util.h"

namespace EmojiTest {

class FixedWidthLayout final : public EmojiTextSpace::TextLayouter, public EmojiTextSpace::LineLayout {
 public:
  explicit FixedWidthLayout(int lineWidth) : width(lineWidth) {}
  const LineLayout& Layout(std::string_view text, float areaWidth, float) override {
    lastAreaWidth = areaWidth;
    starts_.assign(1, 0);
    int column = 0;
    int position = 0;
    for (char c : text) {
      if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;  // inside a character
      if (c == '\n') {
        starts_.push_back(position + 1);
        column = 0;
      } else if (++column > width) {
        starts_.push_back(position);
        column = 1;
      }
      ++position;
    }
    ++layouts;
    return *this;
  }
  int lineCount() const override { return static_cast<int>(starts_.size()); }
  int lineStart(int line) const override { return starts_[static_cast<std::size_t>(line)]; }

  int width;
  int layouts = 0;
  float lastAreaWidth = 0.0f;

 private:
  std::vector<int> starts_;
};

}  // namespace EmojiTest
