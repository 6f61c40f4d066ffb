/*
 * Parses the manifest text into static tables and answers lookups by bundle name. A parse copies
 * the whole text into a text arena once; names and md5s are views into that copy, and each entry
 * records its dependencies as a range of one shared list. Lookups hash the name and go through a
 * position index into the entry vector. GetABDepList falls back to lists kept from earlier parses
 * and appends the role lists that BuildCGDependMap stored. Clear empties the tables before it
 * rewinds the arena, because their views point into it.
 */
#include "assets/download/webgl_asset_bundle_manifest.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "assets/webgl_game_engine_event.h"
#include "runtime/log.h"

#if defined(__SANITIZE_ADDRESS__)  // gcc
#define TEXT_ARENA_ASAN 1
#elif defined(__has_feature)  // clang
#if __has_feature(address_sanitizer)
#define TEXT_ARENA_ASAN 1
#endif
#endif
#if defined(TEXT_ARENA_ASAN)
#include <sanitizer/asan_interface.h>
#define TEXT_ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TEXT_ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TEXT_ARENA_POISON(p, n) ((void)(p), (void)(n))
#define TEXT_ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace SrpEngine::WebGL {

namespace {

// Blank plus the codes 9 to 13, which include '\r'. That is how the last number of a line ending
// in "\r\n" still parses.
bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

void LogParseError(std::size_t lineNumber, std::string_view line, std::string_view why) {
  Runtime::Debug::LogFormat(Runtime::LogType::Error,
                            "[WebGLAssetBundleManifest] AnaylzyeAssetBundleTxt failed at line {0} ({1}): {2}",
                            lineNumber, why, line);
}

// Copies of texts that views point into, in large chunks that are kept when
// the table is cleared and filled again by the next parse. Under
// AddressSanitizer what is not handed out is poisoned, so a view that reaches
// past its text, or outlives a Clear, is reported.
class TextArena {
 public:
  std::string_view Keep(std::string_view text) {
    char* out = Allocate(text.size());
    std::copy(text.begin(), text.end(), out);
    return {out, text.size()};
  }
  // Room for n bytes, valid until Reset.
  char* Allocate(std::size_t n) {
    while (current_ < chunks_.size() && chunks_[current_].size - chunks_[current_].used < n) ++current_;
    if (current_ == chunks_.size()) {
      // A text larger than 64 KB gets a chunk of exactly its own size, so one text is always
      // contiguous.
      const std::size_t size = std::max(n, kChunkBytes);
      chunks_.push_back({std::make_unique_for_overwrite<char[]>(size), size, 0});
      TEXT_ARENA_POISON(chunks_.back().bytes.get(), size);
    }
    Chunk& chunk = chunks_[current_];
    char* out = chunk.bytes.get() + chunk.used;
    chunk.used += n;
    TEXT_ARENA_UNPOISON(out, n);
    return out;
  }
  void Reset() {
    // Rewinds without freeing. Every view handed out so far dangles from here on, so its holders
    // must be emptied first.
    for (Chunk& chunk : chunks_) {
      TEXT_ARENA_POISON(chunk.bytes.get(), chunk.size);
      chunk.used = 0;
    }
    current_ = 0;
  }

 private:
  struct Chunk {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::size_t used = 0;
  };
  static constexpr std::size_t kChunkBytes = 64 * 1024;
  std::vector<Chunk> chunks_;
  std::size_t current_ = 0;
};

TextArena& Texts() {
  // Allocated once and never destroyed, so views held by other static objects stay valid while the
  // program shuts down.
  static TextArena* const texts = new TextArena();
  return *texts;
}

// Line feeds in the text, eight bytes at a time.
std::size_t CountLineFeeds(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kLow7 = 0x7f7f7f7f7f7f7f7fu;
  std::size_t count = 0, i = 0;
  while (i + 8 * 255 <= text.size()) {
    // Each byte of `lanes` counts the line feeds at its place, up to 255.
    std::uint64_t lanes = 0;
    // 255 words are the most a lane can take: a 256th line feed at the same place would carry into
    // the neighbouring byte. One block is therefore 8 * 255 = 2040 bytes, and shorter rests go
    // through the plain loop below.
    for (const std::size_t end = i + 8 * 255; i < end; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      const std::uint64_t x = word ^ (kOnes * '\n');  // zero bytes where the line feeds are
      // Adds 1 to each lane whose byte in x is zero. A line feed gives 0x00 + 0x7f = 0x7f,
      // inverted 0x80, shifted 0x01; an 'a' gives 0x6b + 0x7f = 0xea, which ORed with 0x7f is
      // 0xff, inverted 0. Masking to 7 bits first keeps the sum at or below 0xfe, so no byte
      // carries into the next.
      lanes += ~(((x & kLow7) + kLow7) | x | kLow7) >> 7;
    }
    for (int b = 0; b < 8; ++b) count += (lanes >> (8 * b)) & 0xff;
  }
  for (; i < text.size(); ++i) count += text[i] == '\n';
  return count;
}

// A dependency field without its carriage returns; empty when it names nothing.
std::string_view DependencyName(std::string_view field) {
  const std::size_t cr = field.find('\r');
  if (cr == std::string_view::npos) return field;
  // The usual case, a CR at the end of the line, needs no copy: "abc\r" becomes a shorter view of
  // the same text.
  if (cr + 1 == field.size()) return field.substr(0, cr);
  std::size_t kept = 0;
  for (const char c : field) kept += c != '\r';
  if (kept == 0) return {};
  // A view cannot leave out a character in the middle, so "a\rb" is written to the arena as "ab"
  // and lives as long as the other names.
  char* out = Texts().Allocate(kept);
  std::copy_if(field.begin(), field.end(), out, [](char c) { return c != '\r'; });
  return {out, kept};
}

}  // namespace

// Leaves value untouched on failure. Blank text, a lone sign and a blank between sign and digits
// are all refused.
bool ParseInt32(std::string_view text, std::int32_t& value) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  if (begin == end) return false;
  bool negative = false;
  if (text[begin] == '+' || text[begin] == '-') {
    negative = text[begin] == '-';
    ++begin;
  }
  if (begin == end) return false;
  std::int64_t magnitude = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    // Checked after each digit, so the 64-bit product cannot overflow however long the text is.
    // The limit is one above the largest positive value to let "-2147483648" through; the test
    // after the loop then refuses "2147483648" without a minus.
    if (magnitude > std::int64_t{2147483648}) return false;
  }
  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > std::int64_t{2147483647}) return false;
  value = static_cast<std::int32_t>(signedValue);
  return true;
}

void WebGLAssetBundleManifest::Clear() {
  hasTable_ = false;
  entries_.clear();
  entryIndex_.Reset(0);
  keptDepLists_.clear();
  keptDepIndex_.Reset(0);
  depNames_.clear();
  cgDepDic_.clear();
  Texts().Reset();
}

bool WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(std::string_view content) {
  // Set before any line is read, so it is true after a failed parse too.
  hasTable_ = true;
  // The merged lists contain copies of the old table's own dependencies; emptying them makes
  // GetABDepList build them again.
  for (auto& [name, entry] : cgDepDic_) entry.merged.clear();
  // A parse without Clear keeps the dependency lists of the table it replaces.
  for (const Entry& entry : entries_) {
    // A bundle without dependencies is not kept, so a later table may still give it a list.
    if (entry.deps.count == 0) continue;
    keptDepIndex_.Insert(entry.name, NamePositionIndex::Hash(entry.name),
                         static_cast<std::uint32_t>(keptDepLists_.size()), KeptDepListName);
    // Only the range is saved. It stays valid because a parse appends to depNames_ and does not
    // clear it, and the name's text stays in the arena.
    keptDepLists_.push_back({entry.name, entry.deps});
  }
  // One copy of the text holds every name and md5 of the table.
  const std::string_view text = Texts().Keep(content);
  // An upper bound for the entries: the last line may lack a line feed, and skipped lines count as
  // well.
  const std::size_t lineCount = CountLineFeeds(text) + 1;
  entries_.clear();
  entries_.reserve(lineCount);
  entryIndex_.Reset(lineCount);

  std::size_t pos = 0;
  // With pos equal to the size, the rest after a final line feed is read as an empty line and ends
  // the table. Without a final line feed, pos ends at size + 1 and the loop stops by itself. Empty
  // text gives an empty table and true.
  for (std::size_t lineNumber = 1; pos <= text.size(); ++lineNumber) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    const std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    // An empty line ends the table, also when it is written "\r\n".
    if (line.empty() || line == "\r") break;

    // Fields one after another, split at every blank; false past the last one.
    std::size_t start = 0;
    const auto nextField = [&line, &start](std::string_view& field) {
      // start equal to the size still yields one empty field, the one after a trailing blank. For
      // "a b" start goes 0, 2, 4, and 4 > 3 ends the fields.
      if (start > line.size()) return false;
      const std::size_t blank = line.find(' ', start);
      const std::size_t stop = blank == std::string_view::npos ? line.size() : blank;
      field = line.substr(start, stop - start);
      start = stop + 1;
      return true;
    };
    std::string_view name, md5, sizeField, countField;
    if (!nextField(name) || !nextField(md5) || !nextField(sizeField) || !nextField(countField)) continue;

    Entry entry{name, {md5, 0, 0}, {}};
    if (!ParseInt32(sizeField, entry.item.size)) {
      LogParseError(lineNumber, line, "size");
      return false;
    }
    if (!ParseInt32(countField, entry.item.assetCount)) {
      LogParseError(lineNumber, line, "asset count");
      return false;
    }
    // One hash serves both indexes, the entries and the kept lists.
    const std::uint32_t hash = NamePositionIndex::Hash(name);
    if (entryIndex_.Find(name, hash, EntryName) != NamePositionIndex::npos) {
      LogParseError(lineNumber, line, "repeated bundle");
      return false;
    }
    entry.deps.first = static_cast<std::uint32_t>(depNames_.size());
    for (std::string_view field; nextField(field);) {
      const std::string_view dep = DependencyName(field);
      // A trailing blank or two blanks in a row leave an empty field, which names nothing.
      if (!dep.empty()) depNames_.push_back(dep);
    }
    entry.deps.count = static_cast<std::uint32_t>(depNames_.size()) - entry.deps.first;
    // A name that had dependencies in a replaced table may come back without any, and GetABDepList
    // then returns the old list. Coming back with a list of its own is refused.
    if (entry.deps.count > 0 && keptDepIndex_.Find(name, hash, KeptDepListName) != NamePositionIndex::npos) {
      // Takes back the names just appended, so the shared list holds those of accepted entries
      // only.
      depNames_.resize(entry.deps.first);
      LogParseError(lineNumber, line, "repeated dependency list");
      return false;
    }
    // The index gets the position that the push_back below fills, so these two lines belong
    // together in this order.
    entryIndex_.Insert(name, hash, static_cast<std::uint32_t>(entries_.size()), EntryName);
    entries_.push_back(entry);
  }
  return true;
}

const WebGLAssetBundleManifest::Entry* WebGLAssetBundleManifest::FindEntry(std::string_view name,
                                                                           std::uint32_t hash) {
  const std::uint32_t i = entryIndex_.Find(name, hash, EntryName);
  return i == NamePositionIndex::npos ? nullptr : &entries_[i];
}

bool WebGLAssetBundleManifest::IsExists(std::string_view name) {
  return Find(name) != nullptr;
}

const WebGLAssetBundleManifest::AssetBundleItem* WebGLAssetBundleManifest::Find(std::string_view name) {
  const Entry* entry = FindEntry(name, NamePositionIndex::Hash(name));
  return entry ? &entry->item : nullptr;
}

bool WebGLAssetBundleManifest::TryGetInfo(std::string_view name, std::string& md5, std::int32_t& size) {
  if (const AssetBundleItem* item = Find(name)) {
    // Copies the text, so the caller's string outlives a Clear.
    md5 = item->md5;
    size = item->size;
    return true;
  }
  md5.clear();
  size = 0;
  return false;
}

std::int32_t WebGLAssetBundleManifest::TryGetABSize(std::string_view name) {
  const AssetBundleItem* item = Find(name);
  // An unknown bundle and one listed with size 0 both give 0; IsExists tells them apart.
  return item ? item->size : 0;
}

std::int32_t WebGLAssetBundleManifest::GetABAssetCount(std::string_view name) {
  const AssetBundleItem* item = Find(name);
  return item ? item->assetCount : 0;
}

std::vector<std::string> WebGLAssetBundleManifest::GetAssetBundleNameList() {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const Entry& entry : entries_) names.emplace_back(entry.name);
  return names;
}

std::span<const std::string_view> WebGLAssetBundleManifest::GetABDepList(std::string_view name) {
  const std::uint32_t hash = NamePositionIndex::Hash(name);
  // Stays {0, 0} when neither table knows the name, which is a valid empty range even of an empty
  // list.
  DepRange range;
  if (const Entry* entry = FindEntry(name, hash); entry && entry->deps.count > 0) {
    range = entry->deps;
  } else if (const std::uint32_t kept = keptDepIndex_.Find(name, hash, KeptDepListName);
             kept != NamePositionIndex::npos) {
    range = keptDepLists_[kept].deps;
  }
  // A view straight into the shared list, so a bundle outside the cut-scene map costs no copy.
  const auto own = std::span<const std::string_view>(depNames_).subspan(range.first, range.count);
  const auto cg = cgDepDic_.find(name);
  if (cg == cgDepDic_.end()) return own;

  // Read on every call, so a change of role picks or builds another list, while those built for
  // other roles stay cached.
  const std::int32_t index = WebGLGameEngineEvent::roleIndex;
  CgEntry& entry = cg->second;
  auto merged = entry.merged.find(index);
  if (merged == entry.merged.end()) {
    // Own dependencies come first, then the role's. Nothing removes duplicates, so a name in both
    // parts appears twice.
    std::vector<std::string_view> list(own.begin(), own.end());
    if (const auto role = entry.byRole.find(index); role != entry.byRole.end()) {
      list.insert(list.end(), role->second.begin(), role->second.end());
    }
    // Adding another role's list does not move existing ones, as unordered_map keeps its elements
    // in place; spans returned earlier remain usable.
    merged = entry.merged.emplace(index, std::move(list)).first;
  }
  return merged->second;
}

bool WebGLAssetBundleManifest::BuildCGDependMap(const WebGLCgDepends& cgDepends) {
  // Lists merged before this call may lack what the new map adds.
  for (auto& [name, entry] : cgDepDic_) entry.merged.clear();
  for (const auto& item : cgDepends.assetList) {
    // Also finds names from an earlier call, so the same record cannot be added twice without a
    // Clear.
    if (cgDepDic_.contains(item.bundleName)) {
      Runtime::Debug::LogFormat(Runtime::LogType::Error,
                                "[WebGLAssetBundleManifest] BuildCGDependMap failed: repeated bundle {0}",
                                item.bundleName);
      return false;
    }
    // The map's key is itself a view, so the name is copied to the arena first and does not depend
    // on the caller's record.
    CgEntry& entry = cgDepDic_[Texts().Keep(item.bundleName)];
    for (const auto& anim : item.list) {
      const std::string_view bundle = Texts().Keep(anim.bundleName);
      // All role indexes of one item share a single copy of the name.
      for (const std::int32_t index : anim.indexList) entry.byRole[index].push_back(bundle);
    }
  }
  return true;
}

}  // namespace SrpEngine::WebGL
