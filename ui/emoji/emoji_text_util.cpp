/*
 * Turns text with emoji names and tags into display text, and records per handle which characters
 * are emoji, buttons, underlined or flashing. ParseText drives a scanner whose state lives in one
 * shared Scratch, so parses must not overlap. Characters pass through Append, which holds them
 * while a rich-text tag is open, and reach the handle through Record. The handle's lists are keyed
 * by code point position in the display text, while the query methods take glyph indices and
 * translate them through indexMap. Long emoji then get line breaks from AutoPadding, whose shifts
 * are kept apart in offsetList.
 */
#include "ui/emoji/emoji_text_util.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <set>

#include "runtime/log.h"
#include "runtime/ui/text_markup.h"
#include "runtime/ui/utf8.h"

namespace EmojiTextSpace {
namespace {

using Handle = EmojiTextUtil::EmojiTextHandle;
using CharInfo = EmojiTextUtil::CharInfo;

// ---- numbers of the table and of button indices: locale-free ----

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  // std::from_chars accepts no leading plus, so one is dropped. It stays before a minus so that
  // "+-5" fails to parse instead of becoming -5.
  if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
  return s;
}

template <class T>
std::optional<T> ParseNumber(std::string_view text) {
  text = Trim(text);
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole trimmed text must be consumed, so "12a" is refused rather than read as 12.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if constexpr (std::is_floating_point_v<T>) {
    // std::from_chars reads "inf" and "nan" as valid floats; neither may enter the table.
    if (!std::isfinite(value)) return std::nullopt;
  }
  return value;
}

// ---- UTF-8 ----

using Runtime::UI::Utf8::Next;

// Byte offset of code point `index` in `s` (its size past the end).
std::size_t ByteOffset(std::string_view s, std::int32_t index) {
  std::size_t i = 0;
  for (std::int32_t n = 0; n < index && i < s.size(); ++n) Next(s, i);
  return i;
}

// Binary search, so the list must be sorted by position. Record guarantees that by appending under
// a position that grows with each character. The pointer is into the list and is invalidated when
// the list changes.
template <class Value>
const Value* FindAt(const std::vector<std::pair<std::int32_t, Value>>& list, std::int32_t position) {
  auto it = std::lower_bound(list.begin(), list.end(), position,
                             [](const auto& entry, std::int32_t p) { return entry.first < p; });
  return it != list.end() && it->first == position ? &it->second : nullptr;
}

// ---- the table ----

std::unique_ptr<EmojiTextUtil::EmojiLookup>& Lookup() {
  // Allocated once and never destroyed, so it stays usable while other static objects are torn
  // down. A null inner pointer means that no table has been built, which differs from an empty
  // table.
  static auto* lookup = new std::unique_ptr<EmojiTextUtil::EmojiLookup>();
  return *lookup;
}

void SkipLine(int lineNumber, std::string_view why) {
  Runtime::Debug::LogError(Runtime::Format("[EmojiTextUtil] emoji.txt line {0} skipped: {1}", lineNumber, why));
}

// The record of a data line, or null with the reason in `why`.
std::optional<EmojiInfo> ReadRecord(std::string_view line, std::string_view& name, std::string_view& why) {
  std::string_view fields[8];
  std::size_t count = 0;
  std::size_t start = 0;
  while (count < 8) {
    const std::size_t tab = line.find('\t', start);
    // The eighth field also ends at a tab, so further columns are ignored. The first field is
    // split off but not read.
    fields[count++] = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (count < 8) {
    why = "fewer than eight fields";
    return std::nullopt;
  }
  name = fields[1];
  const auto count2 = ParseNumber<std::int32_t>(fields[2]);
  const auto x = ParseNumber<float>(fields[3]);
  const auto y = ParseNumber<float>(fields[4]);
  const auto sizeX = ParseNumber<float>(fields[5]);
  const auto sizeY = ParseNumber<float>(fields[6]);
  const auto flags = ParseNumber<std::int32_t>(fields[7]);
  if (!count2 || !x || !y || !sizeX || !sizeY || !flags) {
    why = "a number does not parse";
    return std::nullopt;
  }
  EmojiInfo info{*x, *y, *sizeX, *sizeY, *count2, *flags};
  if (info.IsLongEmoji()) {
    // The long emoji's line breaking walks by its cell count and its mesh
    // walks the atlas row by row: both must end.
    if (info.emojiCount < 1 || info.emojiCount > EmojiTextUtil::maxLongEmojiCells) {
      why = "a long emoji's cell count is out of range";
      return std::nullopt;
    }
    // The test is written so that the accepted range is stated and anything else, NaN included, is
    // refused. It also keeps the divisions below away from zero.
    if (!(info.size_x > 0.0f && info.size_x <= 1.0f)) {
      why = "a long emoji's cell width is not within (0, 1]";
      return std::nullopt;
    }
    // With cells 0.125 wide a row holds 8; x 0.75 is column 6 and passes, x 1.0 is column 8 and is
    // refused.
    const float perRow = std::floor(1.0f / info.size_x);
    const float column = std::floor(info.x / info.size_x);
    if (!(column < perRow)) {
      why = "a long emoji starts past the atlas row";
      return std::nullopt;
    }
  }
  return info;
}

// ---- the parse ----

struct LableInfo {
  // Tag text without its angle brackets, as matched against closing tags.
  std::string lable;
  // Set once a closing tag matches; until then the tag's characters count as plain text.
  bool isRichLable = false;
  // Settled, either closed or passed over by an outer closing tag, so later closing tags skip it.
  bool hasChecked = false;
};

// A character waiting for the outermost open tag to close. Its marks are taken when it is
// appended, because the current layers may have changed by the time it is released.
struct Held {
  char32_t c;
  CharInfo info;
  std::int32_t labelIndex;  // markup of this tag, else -1
};

// Working state of the parse in progress, reused so that its buffers keep their room. ParseText
// resets what one parse could leak into the next.
struct Scratch {
  std::string builder;
  std::string token;    // the tag text or emoji name being handled
  std::string sizeTag;  // the size tag around a scaled emoji
  std::string newContentBuilder;
  std::int32_t displayLength = 0;  // code points of newContentBuilder
  std::int32_t layerMask = 0;
  std::int32_t layerMaskCache[4] = {0, 0, 0, 0};  // nesting per layer bit 1, 2, 4, 8
  std::vector<LableInfo> labelList;
  std::size_t labelCount = 0;  // live entries of labelList (the rest keep their buffers)
  std::vector<Held> charCache;
  // One entry per emoji character, queued by AppendEmoji and taken in the same order by Record
  // through emojiRead. The two must stay in step or emoji get each other's data.
  std::vector<EmojiInfo> emojiCache;
  std::size_t emojiRead = 0;
  std::int32_t curButtonIndex = -1;
  std::int32_t curUnderLineIndex = -1;
  // Glyphs recorded so far, hence the index of the next glyph; it equals the size of the handle's
  // indexMap.
  std::int32_t validCharCount = 0;
  Handle* curOperationHandle = nullptr;
  std::int32_t curOperationHandleID = -1;
  bool hasLongEmoji = false;
  // Open tags that the closing tag being matched has passed over.
  std::vector<std::size_t> labelCheckedList;
  std::vector<std::int32_t> longEmojiIndexList;
};

Scratch& S() {
  static auto* scratch = new Scratch();
  return *scratch;
}

// Slots are never removed, so an id stays valid as an index, and the unique_ptr keeps a handle's
// address fixed when the list grows.
struct Pool {
  std::vector<std::unique_ptr<Handle>> handleList;
  std::set<std::int32_t> usedHandle;
};

Pool& P() {
  static auto* pool = new Pool();
  return *pool;
}

// Gives null for an id outside the list. It does not look at usedHandle, so a released id still
// yields its emptied handle.
Handle* HandleAt(std::int32_t id) {
  if (id < 0 || static_cast<std::size_t>(id) >= P().handleList.size()) return nullptr;
  return P().handleList[static_cast<std::size_t>(id)].get();
}

int LayerSlot(std::int32_t layer) {
  switch (layer) {
    case EmojiTextUtil::emojiLayer: return 0;
    case EmojiTextUtil::buttonLayer: return 1;
    case EmojiTextUtil::underLineLayer: return 2;
    default: return 3;
  }
}

// Returns 0 for a name that is not one of this parser's own tags; HandleTag then treats it as rich
// text.
std::int32_t CustomLabel(std::string_view name) {
  if (name == "button") return EmojiTextUtil::buttonLayer;
  if (name == "line") return EmojiTextUtil::underLineLayer;
  if (name == "flash") return EmojiTextUtil::flashLayer;
  return 0;
}

// Counts nesting so that an inner closing tag does not end the outer span: two openings and one
// closing leave the count at 1 and the layer bit set.
void SetLayerMask(std::int32_t layer, bool insert) {
  Scratch& s = S();
  std::int32_t& count = s.layerMaskCache[LayerSlot(layer)];
  count += insert ? 1 : -1;
  if (count > 0) s.layerMask |= layer;
  else s.layerMask &= ~layer;
}

// Writes one character to the display text and its marks to the handle. Every character takes a
// position, but unmarked ones get no charInfoDic entry, so a failed lookup there means plain text.
void Record(char32_t c, const CharInfo& marks, bool markup) {
  Scratch& s = S();
  Handle& h = *s.curOperationHandle;
  const std::int32_t p = s.displayLength++;
  Runtime::UI::Utf8::Append(s.newContentBuilder, c);
  if (marks.customLayer != 0) {
    if ((marks.customLayer & EmojiTextUtil::emojiLayer) != 0) {
      // Empty stands in should the queue run out, so the position still gets an entry.
      const EmojiInfo info = s.emojiRead < s.emojiCache.size() ? s.emojiCache[s.emojiRead++] : EmojiInfo::Empty;
      h.emojiInfoDic.emplace_back(p, info);
      // Must run before validCharCount grows below, since the emoji's own glyph index is the count
      // before it.
      h.emojiIndexMap.emplace_back(p, s.validCharCount);
    }
    const bool button = (marks.customLayer & EmojiTextUtil::buttonLayer) != 0;
    const bool line = (marks.customLayer & EmojiTextUtil::underLineLayer) != 0;
    h.charInfoDic.emplace_back(p, CharInfo{marks.customLayer, button ? marks.buttonIndex : -1,
                                           line ? marks.lineIndex : -1});
  }
  // Tabs, newlines and markup take a position but no glyph index. After a three-character opening
  // tag, the first letter is at position 3 but is glyph 0.
  if (c == U'\t' || c == U'\n' || markup) return;
  h.indexMap.push_back(p);
  ++s.validCharCount;
}

CharInfo CurrentMarks() {
  const Scratch& s = S();
  return {s.layerMask, s.curButtonIndex, s.curUnderLineIndex};
}

// Emits one character: held while a rich-text tag is open, else recorded.
// `tagIndex` is the open tag a markup character belongs to (-1: plain).
void Append(char32_t c, std::int32_t tagIndex) {
  Scratch& s = S();
  if (c == EmojiTextUtil::breakingSpace) c = EmojiTextUtil::noBreakingSpace;
  // Whether an open tag is markup or literal text is known only when it closes, and that decides
  // the glyph numbering of everything after it. Hence characters wait here, even those outside the
  // tag text itself.
  if (s.labelCount > 0) {
    s.charCache.push_back({c, CurrentMarks(), tagIndex});
    return;
  }
  Record(c, CurrentMarks(), tagIndex >= 0);
}

void AppendText(std::string_view text, std::int32_t tagIndex) {
  std::size_t i = 0;
  while (i < text.size()) Append(Next(text, i), tagIndex);
}

void AppendPlain(std::string_view text) { AppendText(text, -1); }

// Releases the held characters with the marks they were held with.
void AppendCharCache() {
  Scratch& s = S();
  for (const Held& held : s.charCache) {
    // Characters of a tag that never found its closing tag are recorded as plain text and so count
    // as glyphs.
    const bool markup = held.labelIndex >= 0 && static_cast<std::size_t>(held.labelIndex) < s.labelCount &&
                        s.labelList[static_cast<std::size_t>(held.labelIndex)].isRichLable;
    Record(held.c, held.info, markup);
  }
  // Cleared after the loop, because Record still reads emojiCache and the markup test reads
  // labelList. With the count at 0, Append records directly again.
  s.labelCount = 0;
  s.charCache.clear();
  s.emojiCache.clear();
  s.emojiRead = 0;
}

// Opens a tag and returns its index, which marks the tag's own characters. From here until the
// outermost tag closes, Append holds what it is given. Entries past labelCount are reused with
// their string buffers.
std::int32_t RichLabelBegin(std::string_view tag) {
  Scratch& s = S();
  if (s.labelCount == s.labelList.size()) s.labelList.emplace_back();
  LableInfo& label = s.labelList[s.labelCount++];
  label.lable.assign(tag);
  label.isRichLable = false;
  label.hasChecked = false;
  return static_cast<std::int32_t>(s.labelCount - 1);
}

void AppendTag(std::string_view prefix, std::string_view text, std::int32_t tagIndex) {
  AppendText(prefix, tagIndex);
  AppendText(text, tagIndex);
  AppendText(">", tagIndex);
}

// Searches the open tags from the innermost outwards. If b is opened, then i, and b closes first,
// i is passed over and its opening tag comes out as plain text, while b's becomes markup.
void RichLabelEnd(std::string_view name) {
  Scratch& s = S();
  s.labelCheckedList.clear();
  for (std::size_t k = s.labelCount; k-- > 0;) {
    LableInfo& label = s.labelList[k];
    if (label.hasChecked) continue;
    if (!Runtime::UI::TextMarkup::Closes(label.lable, name)) {
      s.labelCheckedList.push_back(k);
      continue;
    }
    label.isRichLable = true;
    label.hasChecked = true;
    if (k != 0) {
      // The passed tags can no longer be closed, since their partner would cross this one.
      for (std::size_t passed : s.labelCheckedList) s.labelList[passed].hasChecked = true;
      // The closing tag is markup of the tag it closes.
      AppendTag("</", name, static_cast<std::int32_t>(k));
      return;
    }
    // The outermost tag is closed, so the held text can go out. Its closing tag is recorded
    // directly afterwards, because the flush has emptied the tag list and a tag index would refer
    // to nothing.
    AppendCharCache();
    const CharInfo marks = CurrentMarks();
    for (char32_t c : {U'<', U'/'}) Record(c, marks, true);
    std::size_t i = 0;
    while (i < name.size()) Record(Next(name, i), marks, true);
    Record(U'>', marks, true);
    return;
  }
  // Nothing open matches, so the closing tag is shown as typed.
  AppendTag("</", name, -1);
}

// Reads "<N>" at `start` as the button index; returns the bytes it used.
std::size_t GetButtonIndex(std::string_view content, std::size_t start) {
  Scratch& s = S();
  // Reset first, so a missing or malformed number leaves -1. Returning 0 then leaves the bracket
  // unread, and the scanner handles it as an ordinary tag.
  s.curButtonIndex = -1;
  if (start >= content.size() || content[start] != '<') return 0;
  const std::size_t close = content.find('>', start + 1);
  if (close == std::string_view::npos) return 0;
  const auto index = ParseNumber<std::int32_t>(content.substr(start + 1, close - start - 1));
  if (!index) return 0;
  s.curButtonIndex = *index;
  // Counts both brackets: for the index 12 it returns 4.
  return close - start + 1;
}

// Handles the tag text `tag`; returns the bytes after it the tag used.
std::size_t HandleTag(std::string_view tag, std::string_view content, std::size_t next) {
  Scratch& s = S();
  if (!tag.empty() && tag.front() == '/') {
    const std::string_view name = tag.substr(1);
    if (const std::int32_t layer = CustomLabel(name)) {
      SetLayerMask(layer, false);
      if (layer == EmojiTextUtil::buttonLayer) s.curButtonIndex = -1;
    } else {
      RichLabelEnd(name);
    }
    return 0;
  }
  if (const std::int32_t layer = CustomLabel(tag)) {
    SetLayerMask(layer, true);
    if (layer == EmojiTextUtil::buttonLayer) return GetButtonIndex(content, next);
    // Starts from -1, so the first underline span is 0, and each opening tag takes a new number.
    // Closing leaves the number alone, as Record stores it only while the layer is set.
    if (layer == EmojiTextUtil::underLineLayer) ++s.curUnderLineIndex;
    return 0;
  }
  const std::int32_t index = RichLabelBegin(tag);
  // The index must come from RichLabelBegin first, so that the tag's own characters are held and
  // tied to it.
  AppendTag("<", tag, index);
  return 0;
}

// Emits one emoji as placeholder characters, wrapped in a size tag when a scale applies. The size
// tag goes through the same open and close steps as a typed one, so it nests inside tags already
// open.
void AppendEmoji(const EmojiInfo& info, const EmojiTextSetting& setting) {
  Scratch& s = S();
  const bool underlined = (s.layerMask & EmojiTextUtil::underLineLayer) != 0;
  // Lifts the underline mark from the emoji and its size tag. Just the mask bit changes, not the
  // nesting count, and it is put back at the end.
  if (underlined) s.layerMask &= ~EmojiTextUtil::underLineLayer;
  const std::int32_t size = EmojiTextUtil::GetEmojiSize(setting, info);
  if (size >= 0) {
    char text[24];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, size);
    std::string_view value(text, static_cast<std::size_t>(end - text));
    s.sizeTag.assign("size=").append(value);
    AppendTag("<", s.sizeTag, RichLabelBegin(s.sizeTag));
  }
  // Set after the opening size tag and cleared before the closing one. Record takes an emojiCache
  // entry for each character with this bit, so marking tag characters would use up the emoji's
  // entries.
  s.layerMask |= EmojiTextUtil::emojiLayer;
  const std::int32_t cells = info.IsLongEmoji() ? std::max(info.emojiCount, 1) : 1;
  // A long emoji of 3 cells becomes 3 characters with 3 queue entries, each a glyph of its own.
  // AutoPadding relies on this when it steps by emojiCount.
  for (std::int32_t k = 0; k < cells; ++k) {
    s.emojiCache.push_back(info);
    Append(EmojiTextUtil::emojiChar, -1);
  }
  if (info.IsLongEmoji()) s.hasLongEmoji = true;
  s.layerMask &= ~EmojiTextUtil::emojiLayer;
  if (size >= 0) RichLabelEnd("size");
  if (underlined) s.layerMask |= EmojiTextUtil::underLineLayer;
}

void HandleEmoji(std::string_view name, const EmojiTextSetting& setting) {
  // A leading exclamation mark escapes the name: "[!smile]" is shown as "[smile]", whether or not
  // the table has it.
  if (!name.empty() && name.front() == '!') {
    AppendPlain("[");
    AppendPlain(name.substr(1));
    AppendPlain("]");
    return;
  }
  // ParseText returns early without a table, so the pointer is not null here.
  const auto& lookup = *Lookup();
  if (auto it = lookup.find(name); it != lookup.end()) {
    AppendEmoji(it->second, setting);
    return;
  }
  // An unknown name is shown as typed, brackets included.
  AppendPlain("[");
  AppendPlain(name);
  AppendPlain("]");
}

// Tells whether a run of cells is broken across lines, by comparing neighbours. A run of one cell
// has no neighbours and never needs a break.
bool NeedNewLine(std::int32_t handleID, const LineLayout& layout, std::int32_t startIndex, std::int32_t count) {
  for (std::int32_t j = 0; j + 1 < count; ++j)
    if (!EmojiTextUtil::IsSameLine(handleID, &layout, startIndex + j, startIndex + j + 1)) return true;
  return false;
}

// Inserts a newline before each long emoji that the layout would split. It needs the handle's
// lists complete, so it runs after the whole text is recorded.
void AutoPadding(const EmojiTextSetting& setting, std::int32_t handleID) {
  Scratch& s = S();
  Handle& h = *s.curOperationHandle;
  s.longEmojiIndexList.clear();
  for (const auto& [p, info] : h.emojiInfoDic)
    if (info.IsLongEmoji()) s.longEmojiIndexList.push_back(p);
  std::sort(s.longEmojiIndexList.begin(), s.longEmojiIndexList.end());
  constexpr float kHeight = 99999.0f;
  const LineLayout* layout = &setting.text->Layout(s.newContentBuilder, setting.workingRowWidth, kHeight);
  std::int32_t inserted = 0;
  std::size_t k = 0;
  while (k < s.longEmojiIndexList.size()) {
    const std::int32_t p = s.longEmojiIndexList[k];
    const EmojiInfo& info = *FindAt(h.emojiInfoDic, p);
    // Line tests take glyph indices, while the list holds text positions.
    const std::int32_t* glyph = FindAt(h.emojiIndexMap, p);
    if (glyph && NeedNewLine(handleID, *layout, *glyph, info.emojiCount)) {
      // Each earlier newline moved the text by one: with two inserted, position 10 is now code
      // point 12.
      s.newContentBuilder.insert(ByteOffset(s.newContentBuilder, p + inserted), 1, '\n');
      // Keeps the position from before the insertions, the same numbering as the other lists. It
      // must be stored before the next line test, which adds these offsets.
      h.offsetList.push_back(p);
      ++inserted;
      // The newline moves every later break, so the following emoji have to be tested against a
      // fresh layout.
      layout = &setting.text->Layout(s.newContentBuilder, setting.workingRowWidth, kHeight);
    }
    // Steps over the emoji's remaining cells to the first cell of the next one.
    k += static_cast<std::size_t>(std::max(info.emojiCount, 1));
  }
}

}  // namespace

void EmojiTextUtil::EmojiTextHandle::Clear() {
  charInfoDic.clear();
  emojiInfoDic.clear();
  emojiIndexMap.clear();
  indexMap.clear();
  offsetList.clear();
  // A new parse drops the layout too, so SetTextGenerator must be called again afterwards; until
  // then IsSameLine answers true.
  textGenerator = nullptr;
}

const EmojiTextUtil::EmojiLookup* EmojiTextUtil::emojiLookup() { return Lookup().get(); }

void EmojiTextUtil::ResetEmojiLookUp() { Lookup().reset(); }

// Refills the table from tab-separated lines. Bad lines are logged and skipped, and for a repeated
// name the first record wins. An existing table is emptied in place, so its address stays the
// same.
void EmojiTextUtil::BuildEmojiLookUp(std::string_view emojiContent) {
  auto& lookup = Lookup();
  if (!lookup) lookup = std::make_unique<EmojiLookup>();
  lookup->clear();
  // The first line is a header, never read.
  std::size_t newline = emojiContent.find('\n');
  // Text without a newline is just a header and leaves an empty table, not a null one, so
  // ParseText still handles tags.
  if (newline == std::string_view::npos) return;
  std::size_t start = newline + 1;
  int lineNumber = 1;
  while (start <= emojiContent.size()) {
    ++lineNumber;
    newline = emojiContent.find('\n', start);
    const std::size_t end = newline == std::string_view::npos ? emojiContent.size() : newline;
    const std::string_view line = emojiContent.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    std::string_view name;
    std::string_view why;
    const std::optional<EmojiInfo> info = ReadRecord(line, name, why);
    if (!info) {
      SkipLine(lineNumber, why);
    } else if (lookup->contains(name)) {
      SkipLine(lineNumber, Runtime::Format("the name \"{0}\" is already in the table", name));
    } else if (lookup->size() >= maxEmojiCount) {
      SkipLine(lineNumber, "the table is full");
    } else {
      lookup->emplace(std::string(name), *info);
    }
    if (newline == std::string_view::npos) break;
  }
}

std::int32_t EmojiTextUtil::AllocEmojiTextHandle() {
  Pool& pool = P();
  // Equal sizes mean that no slot is free, which saves the search. Otherwise the highest free id
  // is reused: with 1 and 2 free among 0 to 3, it returns 2.
  if (pool.usedHandle.size() < pool.handleList.size()) {
    for (auto id = static_cast<std::int32_t>(pool.handleList.size()); id-- > 0;) {
      if (!pool.usedHandle.contains(id)) {
        pool.usedHandle.insert(id);
        return id;
      }
    }
  }
  pool.handleList.push_back(std::make_unique<EmojiTextHandle>());
  const auto id = static_cast<std::int32_t>(pool.handleList.size() - 1);
  pool.usedHandle.insert(id);
  return id;
}

void EmojiTextUtil::ReleaseEmojiTextHandle(std::int32_t id) {
  EmojiTextHandle* handle = HandleAt(id);
  if (!handle) {
    Runtime::Debug::LogError(
        Runtime::Format("ReleaseEmojiTextHandle out of list Index:{0} ListCount:{1}", id, P().handleList.size()));
    return;
  }
  // The slot stays in the list for reuse. Releasing an id twice does no more, since erasing an
  // absent id has no effect.
  handle->Clear();
  P().usedHandle.erase(id);
}

const EmojiTextUtil::EmojiTextHandle* EmojiTextUtil::Handle(std::int32_t id) { return HandleAt(id); }

std::size_t EmojiTextUtil::HandleCount() { return P().handleList.size(); }

// Scans the text once, emits plain characters at once and gathers bracketed ones in `pending`
// until their closing bracket decides their meaning. Without a handle or a table, or for empty
// text, the content comes back unchanged.
std::string EmojiTextUtil::ParseText(std::string_view content, const EmojiTextSetting& setting,
                                     std::int32_t handleID) {
  EmojiTextHandle* handle = HandleAt(handleID);
  if (!handle) return std::string(content);
  Scratch& s = S();
  s.layerMask = 0;
  std::fill(std::begin(s.layerMaskCache), std::end(s.layerMaskCache), 0);
  s.builder.clear();
  s.newContentBuilder.clear();
  s.displayLength = 0;
  s.labelCount = 0;
  s.charCache.clear();
  s.emojiCache.clear();
  s.emojiRead = 0;
  s.curButtonIndex = -1;
  s.curUnderLineIndex = -1;
  s.validCharCount = 0;
  s.curOperationHandle = handle;
  s.curOperationHandleID = handleID;
  // Done before the early return below, so that glyph queries cannot answer from the previous
  // text.
  handle->Clear();
  s.hasLongEmoji = false;
  if (!Lookup() || content.empty()) return std::string(content);

  bool inTag = false;
  bool inEmoji = false;
  std::string& pending = s.builder;
  std::size_t i = 0;
  while (i < content.size()) {
    const char c = content[i];
    if (c == '<') {
      // A new opening bracket ends an unfinished one: in "<a<b>" the "<a" is emitted as text and
      // the tag is "b".
      if (!pending.empty()) AppendPlain(pending);
      inTag = true;
      inEmoji = false;
      pending.assign("<");
      ++i;
    } else if (c == '>' && inTag) {
      // Copies from the second character to leave out the opening bracket. The copy lets `pending`
      // be cleared while the handler still reads the name.
      s.token.assign(pending, 1);
      pending.clear();
      inTag = false;
      ++i;
      // `i` is already past the closing bracket; the return value skips a button index that
      // follows the tag.
      i += HandleTag(s.token, content, i);
    } else if (c == '[') {
      if (!pending.empty()) AppendPlain(pending);
      inTag = false;
      inEmoji = true;
      pending.assign("[");
      ++i;
    } else if (c == ']' && inEmoji) {
      s.token.assign(pending, 1);
      pending.clear();
      inEmoji = false;
      ++i;
      HandleEmoji(s.token, setting);
    } else {
      const std::size_t from = i;
      const char32_t code = Next(content, i);
      if (inTag || inEmoji) pending.append(content.substr(from, i - from));
      else Append(code, -1);
    }
  }
  // Releases text held by tags that were never closed. That empties the tag list, so an unfinished
  // bracket below is recorded directly as plain text.
  AppendCharCache();
  if (!pending.empty()) {
    s.token.swap(pending);
    pending.clear();
    AppendPlain(s.token);
  }
  if (s.hasLongEmoji && setting.text) AutoPadding(setting, handleID);
  s.curOperationHandle = nullptr;
  return s.newContentBuilder;
}

// Stores the pointer without taking ownership, so the layout must outlive the handle's line tests.
// It must be laid out from the string ParseText returned, since the inserted newlines are counted
// in.
bool EmojiTextUtil::SetTextGenerator(std::int32_t handleID, const LineLayout* textGenerator) {
  EmojiTextHandle* handle = HandleAt(handleID);
  if (!handle) return false;
  handle->textGenerator = textGenerator;
  return true;
}

// Maps a glyph index to its position in the display text before line breaks were inserted. On
// failure newIndex is left untouched.
bool EmojiTextUtil::TryGetNewIndex(std::int32_t handleID, std::int32_t index, std::int32_t& newIndex) {
  const EmojiTextHandle* handle = HandleAt(handleID);
  if (!handle || index < 0 || static_cast<std::size_t>(index) >= handle->indexMap.size()) return false;
  newIndex = handle->indexMap[static_cast<std::size_t>(index)];
  return true;
}

bool EmojiTextUtil::TryGetEmojiInfo(std::int32_t handleID, std::int32_t index, EmojiInfo& emojiInfo) {
  emojiInfo = EmojiInfo::Empty;
  std::int32_t p = 0;
  if (!TryGetNewIndex(handleID, index, p)) return false;
  // The handle exists, since the index lookup above has just succeeded on it.
  const EmojiInfo* found = FindAt(HandleAt(handleID)->emojiInfoDic, p);
  if (!found) return false;
  emojiInfo = *found;
  return true;
}

namespace {
// Null both for an index out of range and for a glyph without marks.
const CharInfo* CharInfoOfGlyph(std::int32_t handleID, std::int32_t index) {
  std::int32_t p = 0;
  if (!EmojiTextUtil::TryGetNewIndex(handleID, index, p)) return nullptr;
  return FindAt(HandleAt(handleID)->charInfoDic, p);
}
}  // namespace

bool EmojiTextUtil::IsFlash(std::int32_t handleID, std::int32_t index) {
  const CharInfo* info = CharInfoOfGlyph(handleID, index);
  return info && (info->customLayer & flashLayer) != 0;
}

bool EmojiTextUtil::TryGetButtonIndex(std::int32_t handleID, std::int32_t index, std::int32_t& buttonIndex) {
  buttonIndex = -1;
  const CharInfo* info = CharInfoOfGlyph(handleID, index);
  if (!info || (info->customLayer & buttonLayer) == 0) return false;
  // May be -1 with a true result: the glyph is in a button span whose tag gave no valid index.
  buttonIndex = info->buttonIndex;
  return true;
}

// Emoji inside an underlined span give false, because AppendEmoji lifts the mark for them.
bool EmojiTextUtil::TryGetUnderLineIndex(std::int32_t handleID, std::int32_t index, std::int32_t& lineIndex) {
  lineIndex = -1;
  const CharInfo* info = CharInfoOfGlyph(handleID, index);
  if (!info || (info->customLayer & underLineLayer) == 0) return false;
  lineIndex = info->lineIndex;
  return true;
}

bool EmojiTextUtil::IsSameLine(std::int32_t handleID, std::int32_t indexA, std::int32_t indexB) {
  const EmojiTextHandle* handle = HandleAt(handleID);
  return IsSameLine(handleID, handle ? handle->textGenerator : nullptr, indexA, indexB);
}

bool EmojiTextUtil::IsSameLine(std::int32_t handleID, const LineLayout* textGenerator, std::int32_t indexA,
                               std::int32_t indexB) {
  // With fewer than two lines the answer is true before the indices are looked at, even for an
  // index out of range.
  if (!textGenerator || textGenerator->lineCount() < 2) return true;
  std::int32_t a = 0;
  std::int32_t b = 0;
  if (!TryGetNewIndex(handleID, indexA, a) || !TryGetNewIndex(handleID, indexB, b)) return false;
  // The layout was made from the text with newlines inserted, so positions are shifted to match
  // its line starts.
  a += GetLineOffset(handleID, a);
  b += GetLineOffset(handleID, b);
  // Finds the first line start that either position precedes. With starts 0, 10 and 20, positions
  // 12 and 15 both precede 20 and share a line, while 8 and 12 are parted by 10.
  for (int line = 1; line < textGenerator->lineCount(); ++line) {
    const int start = textGenerator->lineStart(line);
    const bool aBefore = a < start;
    const bool bBefore = b < start;
    if (aBefore != bBefore) return false;
    if (aBefore) return true;
  }
  return true;
}

// Takes a text position, not a glyph index. The comparison includes equality because the newline
// goes before that character: with offsets 4 and 9, position 8 moves by 1 and position 9 by 2.
std::int32_t EmojiTextUtil::GetLineOffset(std::int32_t handleID, std::int32_t index) {
  const EmojiTextHandle* handle = HandleAt(handleID);
  if (!handle) return 0;
  return static_cast<std::int32_t>(
      std::count_if(handle->offsetList.begin(), handle->offsetList.end(), [&](std::int32_t p) { return p <= index; }));
}

std::vector<std::int32_t> EmojiTextUtil::GetEmojiIndex(std::int32_t handleID) {
  std::vector<std::int32_t> out;
  if (const EmojiTextHandle* handle = HandleAt(handleID)) {
    out.reserve(handle->emojiIndexMap.size());
    // Lists glyph indices in text order, one per cell, so a long emoji appears several times.
    for (const auto& [p, glyph] : handle->emojiIndexMap) out.push_back(glyph);
  }
  return out;
}

// Returns the number for the size tag, or -1 for no tag. Font size 24 at scale 1.5 gives 36.
std::int32_t EmojiTextUtil::GetEmojiSize(const EmojiTextSetting& setting, const EmojiInfo& info) {
  auto sized = [&](float scale) {
    const float value = std::floor(scale * static_cast<float>(setting.fontSize));
    // A scale the size tag cannot carry leaves the emoji unscaled.
    if (!(value >= 0.0f && value < static_cast<float>(std::numeric_limits<std::int32_t>::max()))) return -1;
    return static_cast<std::int32_t>(value);
  };
  // The first matching kind whose scale is not 1 decides. An emoji both normal and long, with
  // emojiScale 1 and longEmojiScale 2, falls through to the long scale and gets 40 at font size
  // 20.
  if (info.IsIgnoreScale()) return -1;
  if (info.IsNormalEmoji() && setting.emojiScale != 1.0f) return sized(setting.emojiScale);
  if (info.IsBigEmoji() && setting.bigEmojiScale != 1.0f) return sized(setting.bigEmojiScale);
  if (info.IsLongEmoji() && setting.longEmojiScale != 1.0f) return sized(setting.longEmojiScale);
  return -1;
}

}  // namespace EmojiTextSpace
