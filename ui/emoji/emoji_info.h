// One emoji of the emoji table: its cell in the atlas, in texture
// coordinates, and its kind.
#pragma once

#include <cstdint>

namespace EmojiTextSpace {

struct EmojiInfo {
  float x = 0.0f;  // lower-left corner of the cell
  float y = 0.0f;
  float size_x = 0.0f;  // a long emoji's cells are size_x wide and high
  float size_y = 0.0f;
  std::int32_t emojiCount = 0;  // cells of a long emoji
  std::int32_t advanced = 0;    // kind bits

  static constexpr std::int32_t kNormal = 1;       // scaled by the icon scale
  static constexpr std::int32_t kBig = 2;          // scaled by the big-icon scale
  static constexpr std::int32_t kLong = 4;         // emojiCount cells side by side
  static constexpr std::int32_t kIgnoreScale = 8;  // never in a size tag

  bool IsNormalEmoji() const { return (advanced & kNormal) != 0; }
  bool IsBigEmoji() const { return (advanced & kBig) != 0; }
  bool IsLongEmoji() const { return (advanced & kLong) != 0; }
  bool IsIgnoreScale() const { return (advanced & kIgnoreScale) != 0; }

  bool operator==(const EmojiInfo&) const = default;

  // Every field zero: the "not found" value.
  static const EmojiInfo Empty;
};

inline constexpr EmojiInfo EmojiInfo::Empty{};

}  // namespace EmojiTextSpace
