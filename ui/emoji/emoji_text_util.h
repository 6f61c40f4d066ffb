// The emoji markup: turns an emoji text's source into the display text the
// text generator lays out, and records per component handle what each
// display character is (emoji cell, button, underline, flash), keyed by the
// generator's glyph index. Also owns the emoji table ("emoji.txt").
//
// Markup: "[name]" becomes one '%' per atlas cell of the emoji, in a size
// tag when the kind is scaled; "[!text]" shows "[text]"; <button><N>,
// <line> and <flash> mark the characters between them and are removed;
// other tags pass through; spaces become U+00A0.
//
// Positions count code points of the display text before inserted line
// breaks; glyph indices count the generator's quads, one per display
// character except tab, line feed and the characters of tags the generator
// interprets. Main thread only: the parse scratch is shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/emoji/emoji_info.h"

namespace EmojiTextSpace {

// The lines of one layout, as the text generator reports them.
class LineLayout {
 public:
  virtual ~LineLayout() = default;
  virtual int lineCount() const = 0;
  // The display-text position (code points) of the line's first character.
  virtual int lineStart(int line) const = 0;
};

// Lays a display text out for the parse's line breaking (the component's
// cached generator). The layout stays valid until the next call.
class TextLayouter {
 public:
  virtual ~TextLayouter() = default;
  virtual const LineLayout& Layout(std::string_view displayText, float width, float height) = 0;
};

struct EmojiTextSetting {
  std::int32_t fontSize = 0;
  float emojiScale = 1.0f;
  float bigEmojiScale = 1.0f;
  float longEmojiScale = 1.0f;
  float workingRowWidth = 0.0f;
  bool enableGray = false;
  TextLayouter* text = nullptr;  // none: no line breaks before long emoji
};

class EmojiTextUtil {
 public:
  static constexpr std::int32_t emojiLayer = 1;
  static constexpr std::int32_t buttonLayer = 2;
  static constexpr std::int32_t underLineLayer = 4;
  static constexpr std::int32_t flashLayer = 8;
  static constexpr char32_t emojiChar = U'%';
  static constexpr char32_t breakingSpace = U' ';
  static constexpr char32_t noBreakingSpace = U'\u00A0';

  struct CharInfo {
    std::int32_t customLayer = 0;
    std::int32_t buttonIndex = -1;
    std::int32_t lineIndex = -1;
    bool operator==(const CharInfo&) const = default;
  };

  struct EmojiTextHandle {
    // Sparse maps keyed by position, filled in ascending position order.
    std::vector<std::pair<std::int32_t, CharInfo>> charInfoDic;
    std::vector<std::pair<std::int32_t, EmojiInfo>> emojiInfoDic;
    std::vector<std::pair<std::int32_t, std::int32_t>> emojiIndexMap;  // position -> glyph
    std::vector<std::int32_t> indexMap;                                  // glyph -> position
    std::vector<std::int32_t> offsetList;                                // positions with a break before them
    const LineLayout* textGenerator = nullptr;
    void Clear();
  };

  // The emoji table: built from "emoji.txt" text. Bad lines are skipped
  // with an error line naming their line number. Null until the first build.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
  };
  using EmojiLookup = std::unordered_map<std::string, EmojiInfo, NameHash, std::equal_to<>>;
  static const EmojiLookup* emojiLookup();
  static void BuildEmojiLookUp(std::string_view emojiContent);
  // Bounds of the table build: records kept, cells of one long emoji.
  static inline std::size_t maxEmojiCount = 4096;
  static inline std::int32_t maxLongEmojiCells = 64;
  // Forgets the table (null again), for tests.
  static void ResetEmojiLookUp();

  static std::int32_t AllocEmojiTextHandle();
  static void ReleaseEmojiTextHandle(std::int32_t id);
  // The handle, or null for an id beyond the list.
  static const EmojiTextHandle* Handle(std::int32_t id);
  static std::size_t HandleCount();

  static std::string ParseText(std::string_view content, const EmojiTextSetting& setting, std::int32_t handleID);

  static bool SetTextGenerator(std::int32_t handleID, const LineLayout* textGenerator);
  static bool TryGetNewIndex(std::int32_t handleID, std::int32_t index, std::int32_t& newIndex);
  static bool TryGetEmojiInfo(std::int32_t handleID, std::int32_t index, EmojiInfo& emojiInfo);
  static bool IsFlash(std::int32_t handleID, std::int32_t index);
  static bool TryGetButtonIndex(std::int32_t handleID, std::int32_t index, std::int32_t& buttonIndex);
  static bool TryGetUnderLineIndex(std::int32_t handleID, std::int32_t index, std::int32_t& lineIndex);
  static bool IsSameLine(std::int32_t handleID, std::int32_t indexA, std::int32_t indexB);
  static bool IsSameLine(std::int32_t handleID, const LineLayout* textGenerator, std::int32_t indexA,
                         std::int32_t indexB);
  // Line breaks inserted at or before `index` (a position).
  static std::int32_t GetLineOffset(std::int32_t handleID, std::int32_t index);
  static std::vector<std::int32_t> GetEmojiIndex(std::int32_t handleID);
  static std::int32_t GetEmojiSize(const EmojiTextSetting& setting, const EmojiInfo& info);
};

}  // namespace EmojiTextSpace
