#include "runtime/ui/text_generator.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "runtime/ui/text_markup.h"
#include "runtime/ui/utf8.h"

namespace Runtime {
namespace {

struct FontRecord {
  std::vector<TextGenerator::LayoutRecord> layouts;
  std::set<std::pair<std::int32_t, char32_t>> characters;  // (size, code point)
};

struct TextRecords {
  std::map<InstanceId, FontRecord> fonts;  // instance ids are never reused
  TextGenerator::LayoutObserver observer;
  Ref<Font> defaultFont;
};

TextRecords& Records() {
  static auto* records = new TextRecords();
  return *records;
}

// Code points of UTF-8 text; a malformed sequence counts as one U+FFFD.
template <class Visitor>
void ForEachCodePoint(std::string_view text, Visitor&& visit) {
  std::size_t i = 0;
  while (i < text.size()) visit(UI::Utf8::Next(text, i));
}

bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

void Font::GlyphMetrics(char32_t code, int size, float& advance, float& height) const {
  const float scale = fontSize_ > 0 ? static_cast<float>(size) / static_cast<float>(fontSize_) : 1.0f;
  for (const FontGlyph& g : glyphs_) {
    if (static_cast<char32_t>(g.code) != code) continue;
    advance = g.advance * scale;
    height = g.height * scale;
    return;
  }
  advance = IsWide(code) ? static_cast<float>(size) : static_cast<float>(size) * 0.5f;
  height = static_cast<float>(size);
}

void TextGenerator::InterpretedTags(std::string_view text, std::vector<std::pair<int, int>>& spans) {
  spans.clear();
  // Open interpreted tags not yet closed: (begin, end, name).
  struct Open {
    int begin, end;
    std::string_view name;
  };
  std::vector<Open> open;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    const std::size_t close = text.find('>', i + 1);
    if (close == std::string_view::npos) break;
    const std::string_view inner = text.substr(i + 1, close - i - 1);
    const int begin = static_cast<int>(i), end = static_cast<int>(close + 1);
    if (!inner.empty() && inner.front() == '/') {
      const std::string_view name = inner.substr(1);
      for (std::size_t k = open.size(); k-- > 0;) {
        if (open[k].name != name) continue;
        spans.emplace_back(open[k].begin, open[k].end);
        spans.emplace_back(begin, end);
        open.resize(k);  // the tags passed over stay shown
        break;
      }
    } else if (std::string_view name = UI::TextMarkup::OpeningTagName(inner); !name.empty()) {
      open.push_back({begin, end, name});
    }
    i = close + 1;
  }
  std::sort(spans.begin(), spans.end());
}

void TextGenerator::Layout(std::string_view text, const TextGenerationSettings& settings, const Font& font) {
  verts_.clear();
  lines_.clear();
  tags_.clear();
  preferredWidth_ = 0;
  if (settings.richText) InterpretedTags(text, tags_);
  const int size = settings.fontSize > 0 ? settings.fontSize : font.fontSize();
  const float pitch = static_cast<float>(size) * (settings.lineSpacing > 0 ? settings.lineSpacing : 1.0f);
  const Color32 color = Color32::FromColor(settings.color);
  const float width = settings.generationExtents.x, height = settings.generationExtents.y;
  const float left = -settings.pivot.x * width, top = (1.0f - settings.pivot.y) * height;

  // First pass: quads at x from 0 on each line; lines record where they start.
  std::vector<std::pair<std::size_t, float>> lineEnds;  // (first vertex after the line, line width)
  float pen = 0;
  int charIndex = 0;
  std::size_t tag = 0;
  lines_.push_back({0, static_cast<float>(size), 0});
  std::size_t i = 0;
  while (i < text.size()) {
    if (tag < tags_.size() && static_cast<int>(i) == tags_[tag].first) {
      // A tag's characters make no quad but count as characters.
      while (i < static_cast<std::size_t>(tags_[tag].second)) {
        UI::Utf8::Next(text, i);
        ++charIndex;
      }
      ++tag;
      continue;
    }
    const char32_t c = UI::Utf8::Next(text, i);
    ++charIndex;
    if (c == '\n') {
      lineEnds.emplace_back(verts_.size(), pen);
      preferredWidth_ = std::max(preferredWidth_, pen);
      pen = 0;
      lines_.push_back({charIndex, static_cast<float>(size), 0});
      continue;
    }
    float advance = 0, glyphHeight = 0;
    font.GlyphMetrics(c == '\t' ? U' ' : c, size, advance, glyphHeight);
    if (c == '\t') {
      pen += advance * 4;
      continue;
    }
    UI::UIVertex v;
    v.color = color;
    const float x0 = pen, x1 = pen + advance;
    const float y0 = -glyphHeight, y1 = 0;
    // The text order: top-left, top-right, bottom-right, bottom-left.
    v.position = {x0, y1, 0}; v.uv0 = {0, 1, 0, 0}; verts_.push_back(v);
    v.position = {x1, y1, 0}; v.uv0 = {1, 1, 0, 0}; verts_.push_back(v);
    v.position = {x1, y0, 0}; v.uv0 = {1, 0, 0, 0}; verts_.push_back(v);
    v.position = {x0, y0, 0}; v.uv0 = {0, 0, 0, 0}; verts_.push_back(v);
    pen = x1;
  }
  lineEnds.emplace_back(verts_.size(), pen);
  preferredWidth_ = std::max(preferredWidth_, pen);

  // Second pass: place each line by the anchor.
  const int column = settings.textAnchor % 3, row = settings.textAnchor / 3;
  const float total = pitch * static_cast<float>(lines_.size() - 1) + static_cast<float>(size);
  float blockTop = top;
  if (row == 1) blockTop = top - (height - total) * 0.5f;
  if (row == 2) blockTop = top - (height - total);
  std::size_t first = 0;
  for (std::size_t line = 0; line < lines_.size(); ++line) {
    const float lineTop = blockTop - pitch * static_cast<float>(line);
    lines_[line].topY = lineTop;
    const float lineWidth = lineEnds[line].second;
    float x = left;
    if (column == 1) x = left + (width - lineWidth) * 0.5f;
    if (column == 2) x = left + (width - lineWidth);
    for (std::size_t k = first; k < lineEnds[line].first; ++k) {
      verts_[k].position.x += x;
      verts_[k].position.y += lineTop;
    }
    first = lineEnds[line].first;
  }
}

bool TextGenerator::Populate(std::string_view text, const TextGenerationSettings& settings) {
  Font* font = settings.font.Get();
  if (!font) return false;
  FontRecord& record = Records().fonts[font->GetInstanceID()];
  int count = 0;
  ForEachCodePoint(text, [&](char32_t code) {
    record.characters.emplace(settings.fontSize, code);
    ++count;
  });
  record.layouts.push_back({std::string(text), settings.fontSize});
  characterCount_ = count;
  Layout(text, settings, *font);
  ++layoutCount_;
  if (LayoutObserver observer = Records().observer) {
    const LayoutRecord copy = record.layouts.back();
    observer(*font, copy);
  }
  return true;
}

std::vector<TextGenerator::LayoutRecord> TextGenerator::LayoutsOf(const Font* font) {
  if (!font) return {};
  auto it = Records().fonts.find(font->GetInstanceID());
  return it == Records().fonts.end() ? std::vector<LayoutRecord>() : it->second.layouts;
}

bool TextGenerator::HasCharacters(const Font* font, std::int32_t fontSize, std::string_view text) {
  if (!font) return false;
  auto it = Records().fonts.find(font->GetInstanceID());
  if (it == Records().fonts.end()) return text.empty();
  bool all = true;
  ForEachCodePoint(text, [&](char32_t code) {
    if (!it->second.characters.contains({fontSize, code})) all = false;
  });
  return all;
}

void TextGenerator::ClearRecords() {
  Records().fonts.clear();
}

void TextGenerator::SetLayoutObserver(LayoutObserver observer) {
  Records().observer = std::move(observer);
}

Font* FontData::defaultFont() {
  return Records().defaultFont.Get();
}

void FontData::SetDefaultFont(Font* font) {
  Records().defaultFont = font;
}

}  // namespace Runtime
