// How a long emoji's cells lie in the atlas: consecutive cells in row
// order, continuing at the start of the next row one cell higher. The mesh
// draws one quad per atlas row the emoji touches, as wide as its cells'
// glyphs together.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/emoji/emoji_info.h"

namespace EmojiTextSpace {

struct LongEmojiRow {
  std::int32_t cells = 0;  // glyph cells this quad covers
  // The quad's atlas rectangle (second texture coordinates), inset by a
  // sixty-fourth of the cell width against bleeding from the neighbours.
  float uvLeft = 0.0f;
  float uvRight = 0.0f;
  float uvBottom = 0.0f;
  float uvTop = 0.0f;
  bool operator==(const LongEmojiRow&) const = default;
};

// Replaces `rows` with the rows of `info`'s emojiCount cells. Empty for an
// entry whose cells cannot be walked (no cells, a cell width outside
// (0, 1], a start past its row): such entries never reach the table.
void LongEmojiRows(const EmojiInfo& info, std::vector<LongEmojiRow>& rows);

}  // namespace EmojiTextSpace
