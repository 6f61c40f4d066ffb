/*
 * Cuts a long emoji's run of cells at the atlas's right edge, giving one inset rectangle for each
 * row it touches.
 */
#include "ui/emoji/long_emoji_rows.h"

#include <algorithm>
#include <cmath>

namespace EmojiTextSpace {

void LongEmojiRows(const EmojiInfo& info, std::vector<LongEmojiRow>& rows) {
  rows.clear();
  const float size = info.size_x;
  if (info.emojiCount < 1 || !(size > 0.0f && size <= 1.0f) || !std::isfinite(info.x)) return;
  const double perRow = std::trunc(1.0 / static_cast<double>(size));
  double column = std::trunc(static_cast<double>(info.x) / static_cast<double>(size));
  if (!(perRow - column > 0.0)) return;
  const float m = size / 64.0f;
  float ux = info.x;
  float vy = info.y;
  std::int32_t remaining = info.emojiCount;
  while (remaining > 0) {
    // With size 0.25, x 0.5 and 5 cells, perRow is 4 and column 2: the first row takes 2 cells,
    // the next takes 3 from x 0.
    const auto f = static_cast<std::int32_t>(std::min(perRow - column, static_cast<double>(remaining)));
    rows.push_back({f, ux + m, ux - m + size * static_cast<float>(f), vy + m, vy + size - m});
    remaining -= f;
    column = 0.0;
    ux = 0.0f;
    vy += size;
  }
}

}  // namespace EmojiTextSpace
