/*
 * Keeps one process-wide store of what was laid out with each font, keyed by the font's instance
 * id, and answers queries from it. Populate decodes the text, adds a (size, code point) pair per
 * character and one layout record, then tells the observer. The same store holds the default font
 * that FontData hands out.
 */
#include "runtime/ui/text_generator.h"

#include <map>
#include <set>
#include <utility>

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
  // Allocated once and never deleted, so a call made during program exit still finds it.
  static auto* records = new TextRecords();
  return *records;
}

// Code points of UTF-8 text; a malformed sequence counts as one U+FFFD.
template <class Visitor>
void ForEachCodePoint(std::string_view text, Visitor&& visit) {
  std::size_t i = 0;
  while (i < text.size()) visit(UI::Utf8::Next(text, i));
}

}  // namespace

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
  ++layoutCount_;
  // The observer runs on copies of itself and of the record: it may replace the observer, lay out
  // more text with this font or clear the records, which would leave a reference into the vector
  // dangling.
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
  // A font without a record was asked for nothing, which satisfies only an empty text.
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
