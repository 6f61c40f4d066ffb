// UI text. A text without a font of its own is set in the process-wide
// default font of the text system (FontData, runtime/ui/text_generator.h).
// Setting a different text asks for a vertex rebuild. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/assets/media_assets.h"
#include "runtime/ui/text_generator.h"
#include "runtime/ui/maskable_graphic.h"

namespace Runtime::UI {

enum class TextAnchor : int {
  UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight,
};

class Text final : public MaskableGraphic {
  RUNTIME_OBJECT(Text, MaskableGraphic)
 public:
  Text() = default;
  Text(const Text&) = default;

  const std::string& text() const { return text_; }
  void SetText(std::string_view value) {
    if (value == text_) return;
    text_.assign(value);
    ++textChanges_;
    SetVerticesDirty();
  }
  // Times the text changed, for callers that must not rewrite it each frame.
  int textChanges() const { return textChanges_; }

  // The text's own font, else the default font; null when neither is there.
  Font* font() const {
    if (Font* own = font_.Get()) return own;
    return FontData::defaultFont();
  }
  Font* ownFont() const { return font_.Get(); }
  void SetFont(Font* font) {
    font_.Reset(font);
    SetMaterialDirty();
  }
  std::int32_t fontSize() const { return fontSize_; }
  void SetFontSize(std::int32_t size) {
    fontSize_ = size;
    SetVerticesDirty();
  }
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor anchor) {
    alignment_ = anchor;
    SetVerticesDirty();
  }
  bool supportRichText() const { return richText_; }
  void SetSupportRichText(bool value) {
    richText_ = value;
    SetVerticesDirty();
  }
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float value) {
    lineSpacing_ = value;
    SetVerticesDirty();
  }

  // The settings a layout over `extents` uses.
  TextGenerationSettings GetGenerationSettings(Vector2 extents) const;
  // The layout of the last mesh rebuild (its lines and visible characters).
  const TextGenerator& cachedTextGenerator() const { return generator_; }
  // The widest line of the text, laid out anew.
  float preferredWidth() const;

  void VisitFields(FieldVisitor& v) override {
    MaskableGraphic::VisitFields(v);
    Visit(v, "text", text_);
    Visit(v, "font", font_);
    Visit(v, "fontSize", fontSize_);
    Visit(v, "alignment", alignment_);
    Visit(v, "richText", richText_);
    Visit(v, "lineSpacing", lineSpacing_);
  }

 protected:
  // One quad per display character, laid out over the rectangle.
  void OnPopulateMesh(VertexHelper& vh) override;

 public:
  // Enabled texts are known to the font tracker.
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::string text_;
  Ref<Font> font_;
  std::int32_t fontSize_ = 14;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  int textChanges_ = 0;
  bool richText_ = true;
  float lineSpacing_ = 1.0f;
  TextGenerator generator_;
};

}  // namespace Runtime::UI
