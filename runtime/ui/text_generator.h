// The UI text system's layout engine and its process-wide default font.
// Nothing is rasterised: laying out a text makes its characters known to the
// font at that size, and every layout is recorded per font so that callers
// can be checked. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/assets/media_assets.h"
#include "runtime/math.h"
#include "runtime/scene/object.h"
#include "runtime/ui/vertex_helper.h"

namespace Runtime {

// How a text is laid out; a default-made value has every setting at zero.
struct TextGenerationSettings {
  Ref<Font> font;
  std::int32_t fontSize = 0;
  std::int32_t fontStyle = 0;  // 0 normal, 1 bold, 2 italic, 3 both
  float lineSpacing = 0.0f;
  float scaleFactor = 0.0f;
  bool richText = false;
  bool resizeTextForBestFit = false;
  std::int32_t textAnchor = 0;  // 0 upper left
  glm::vec2 generationExtents{0.0f, 0.0f};
  glm::vec2 pivot{0.0f, 0.0f};
  Color color{0.0f, 0.0f, 0.0f, 0.0f};
};

// A laid-out line: the index (in characters) of its first character, its
// height and the y of its top.
struct UILineInfo {
  int startCharIdx = 0;
  float height = 0;
  float topY = 0;
};

class TextGenerator {
 public:
  // One layout of a font, as recorded.
  struct LayoutRecord {
    std::string text;
    std::int32_t fontSize = 0;
  };
  using LayoutObserver = std::function<void(const Font&, const LayoutRecord&)>;

  TextGenerator() = default;

  // Lays `text` out with the settings: the font learns its characters at the
  // size and the layout is recorded under the font. False (nothing recorded)
  // without a live font.
  bool Populate(std::string_view text, const TextGenerationSettings& settings);
  // Characters (code points) of the last successful layout.
  int characterCount() const { return characterCount_; }
  // The glyph quads of the last layout, four vertices each (top-left,
  // top-right, bottom-right, bottom-left): one per display character, none for
  // a tab, a line feed or the characters of an interpreted tag.
  const std::vector<UI::UIVertex>& verts() const { return verts_; }
  int characterCountVisible() const { return static_cast<int>(verts_.size() / 4); }
  // Lines broken at line feeds.
  const std::vector<UILineInfo>& lines() const { return lines_; }
  // The widest line's width.
  float preferredWidth() const { return preferredWidth_; }
  // The byte ranges [begin, end) of `text` that are rich-text tags the
  // generator interprets: "b", "i", "size=n", "color=c", "material=n" and
  // their closing tags, each closing tag pairing with the newest open tag of
  // its name; the open tags it passes over pair no more and are shown.
  static void InterpretedTags(std::string_view text, std::vector<std::pair<int, int>>& spans);
  // Successful layouts made by this generator.
  int layoutCount() const { return layoutCount_; }

  // Every layout made with `font`, in order (empty for none or a dead font).
  static std::vector<LayoutRecord> LayoutsOf(const Font* font);
  // True when the font was asked for every character of `text` at `fontSize`.
  static bool HasCharacters(const Font* font, std::int32_t fontSize, std::string_view text);
  // Forgets every record.
  static void ClearRecords();
  // Runs after every recorded layout (tests let time pass with it). Empty to remove.
  static void SetLayoutObserver(LayoutObserver observer);

 private:
  void Layout(std::string_view text, const TextGenerationSettings& settings, const Font& font);
  int characterCount_ = 0;
  int layoutCount_ = 0;
  float preferredWidth_ = 0;
  std::vector<UI::UIVertex> verts_;
  std::vector<UILineInfo> lines_;
  std::vector<std::pair<int, int>> tags_;  // scratch
};

// The font of UI text that has no font of its own. The host installs its
// configured font on creation; a downloaded default font replaces it.
class FontData {
 public:
  // Null until set or once the font is destroyed.
  static Font* defaultFont();
  static void SetDefaultFont(Font* font);
};

}  // namespace Runtime
