// The clickable rectangles of an emoji text's button spans, gathered while
// its mesh is built, and the hit test of a press against them. Rectangles
// are in the component's local units: x is the left edge, y the top edge,
// the rectangle reaching down by its height.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/math.h"

namespace EmojiTextSpace {

class EmojiTextButtonBuilder {
 public:
  // The parser handle whose glyph marks and line layout the rectangles follow.
  void SetEmojiHandleID(std::int32_t handleID) { handleID_ = handleID; }
  std::int32_t emojiHandleID() const { return handleID_; }
  // Empties every list, keeping their room for the next mesh build.
  void Clear();
  // Adds the rectangle of glyph `vertIndex / 4` from its generator corners,
  // scaled by `unitsPerPixel`, when the glyph is in a button span: merged
  // into the button's last rectangle when the glyph before it is on the
  // same line (taking the taller height), else as a new one.
  void AddButtonRect(std::int32_t vertIndex, Runtime::Vector2 topLeft, Runtime::Vector2 bottomRight,
                     float unitsPerPixel);
  // The first rectangle containing `pressPosition`, each grown about its
  // centre by `scale`, in the order the buttons got their first rectangle.
  bool IsClickButton(Runtime::Vector2 pressPosition, Runtime::Vector2 scale, std::int32_t& index) const;

  // The rectangles of button `index` (empty for none).
  const std::vector<Runtime::Rect>& RectsOf(std::int32_t index) const;
  std::size_t ButtonCount() const { return used_; }

 private:
  std::int32_t handleID_ = -1;
  std::vector<std::pair<std::int32_t, std::vector<Runtime::Rect>>> buttons_;  // first `used_` are live
  std::size_t used_ = 0;
};

}  // namespace EmojiTextSpace
