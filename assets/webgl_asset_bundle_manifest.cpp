/*
 * Parses the manifest text into lookup tables and answers queries by bundle name from them. The
 * map keys and names are views into texts that Keep stores until Clear, so the tables and those
 * texts live and die together. A parse replaces the bundle table but adds to the dependency lists
 * already there. BuildCGDependMap adds lists per role index, and GetABDepList joins them with the
 * bundle's own list on first request and keeps the result. Both a parse and BuildCGDependMap drop
 * these joined lists, because their inputs may have changed.
 */
#include "assets/webgl_asset_bundle_manifest.h"

#include <algorithm>

#include "assets/webgl_game_engine_event.h"
#include "runtime/log.h"

namespace SrpEngine::WebGL {

namespace {

bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

void LogParseError(std::size_t lineNumber, std::string_view line, std::string_view why) {
  Runtime::Debug::LogFormat(Runtime::LogType::Error,
                            "[WebGLAssetBundleManifest] AnaylzyeAssetBundleTxt failed at line {0} ({1}): {2}",
                            lineNumber, why, line);
}

}  // namespace

// Writes value only on success, so a failed parse leaves the caller's number as it was. " 42\r"
// gives 42; "- 5" fails because a blank after the sign is not a digit.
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
    // Checked after every digit, so the 64-bit magnitude cannot overflow however long the text is.
    // The limit is one above the largest positive value to let -2147483648 through; +2147483648 is
    // turned away after the sign is applied.
    if (magnitude > std::int64_t{2147483648}) return false;
  }
  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > std::int64_t{2147483647}) return false;
  value = static_cast<std::int32_t>(signedValue);
  return true;
}

// Each string sits behind its own pointer because the vector moves its elements when it grows; a
// short string holds its characters inside itself, so moving it would leave the views dangling.
std::vector<std::unique_ptr<std::string>>& WebGLAssetBundleManifest::Texts() {
  static std::vector<std::unique_ptr<std::string>> texts;
  return texts;
}

std::string_view WebGLAssetBundleManifest::Keep(std::string_view text) {
  Texts().push_back(std::make_unique<std::string>(text));
  return *Texts().back();
}

// "a\r" is answered with a shorter view of the same text. A CR further inside, as in "a\rb", needs
// a new string "ab", which Keep must own because the result outlives this call. A lone "\r" gives
// an empty name.
std::string_view WebGLAssetBundleManifest::DependencyName(std::string_view field) {
  const std::size_t cr = field.find('\r');
  if (cr == std::string_view::npos) return field;
  if (cr + 1 == field.size()) return field.substr(0, cr);
  std::string stripped(field);
  std::erase(stripped, '\r');
  return stripped.empty() ? std::string_view() : Keep(stripped);
}

// The texts go last, after the containers whose views point into them. Names and lists obtained
// from GetABDepList must not be used after this.
void WebGLAssetBundleManifest::Clear() {
  hasTable_ = false;
  abMd5Dic_.clear();
  names_.clear();
  abDepDic_.clear();
  depNames_.clear();
  cgDepDic_.clear();
  Texts().clear();
}

bool WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(std::string_view content) {
  // Set before the first line is read, so HasTable is also true after a parse that returned false.
  // The dependency lists are not emptied here: loading a manifest with the same bundles again
  // needs Clear first, or the first bundle with dependencies stops the parse.
  hasTable_ = true;
  abMd5Dic_.clear();
  names_.clear();
  // The joined lists contain own dependencies as known before this parse; byRole stays, so they
  // can be made again.
  for (auto& [name, entry] : cgDepDic_) entry.merged.clear();
  // One copy of the text holds every name and md5 of the table.
  const std::string_view text = Keep(content);
  const auto lineCount = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  abMd5Dic_.reserve(lineCount);
  names_.reserve(lineCount);

  std::vector<std::string_view> fields;
  std::size_t pos = 0;
  // A last line without LF sets pos to size + 1 and ends the loop. Text ending in LF leaves pos at
  // size, which yields one empty line and the break below. Empty content therefore gives an empty
  // table and true.
  for (std::size_t lineNumber = 1; pos <= text.size(); ++lineNumber) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    const std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    // An empty line ends the table, also when it is written "\r\n".
    if (line.empty() || line == "\r") break;

    fields.clear();
    std::size_t start = 0;
    for (;;) {
      const std::size_t blank = line.find(' ', start);
      if (blank == std::string_view::npos) {
        fields.push_back(line.substr(start));
        break;
      }
      fields.push_back(line.substr(start, blank - start));
      start = blank + 1;
    }
    if (fields.size() < 4) continue;

    AssetBundleItem item;
    item.md5 = fields[1];
    if (!ParseInt32(fields[2], item.size)) {
      LogParseError(lineNumber, line, "size");
      return false;
    }
    // With no dependencies this is the last field and may carry the CR of the line end; ParseInt32
    // drops it as white space, so "3\r" is 3.
    if (!ParseInt32(fields[3], item.assetCount)) {
      LogParseError(lineNumber, line, "asset count");
      return false;
    }
    const std::string_view name = fields[0];
    // Tested before any dependency is appended, so a refused line leaves nothing behind in
    // depNames_.
    if (abMd5Dic_.contains(name)) {
      LogParseError(lineNumber, line, "repeated bundle");
      return false;
    }
    if (fields.size() > 4) {
      // Holds a position rather than a pointer, since depNames_ may move while it grows. With 5
      // names stored, the fields "a", "" and "b" end as first 5, count 2.
      DepRange range{depNames_.size(), 0};
      for (std::size_t i = 4; i < fields.size(); ++i) {
        const std::string_view dep = DependencyName(fields[i]);
        // A trailing blank or two blanks in a row leave an empty field, which names nothing.
        if (dep.empty()) continue;
        depNames_.push_back(dep);
        ++range.count;
      }
      if (range.count > 0) {
        // Names repeated within this text were refused above, so a hit here comes from an earlier
        // parse without Clear. The resize takes back the names just appended for this line.
        if (abDepDic_.contains(name)) {
          depNames_.resize(range.first);
          LogParseError(lineNumber, line, "repeated dependency list");
          return false;
        }
        abDepDic_.emplace(name, range);
      }
    }
    // Both containers are filled together, after all checks of the line, so Count and the map stay
    // in step.
    names_.push_back(name);
    abMd5Dic_.emplace(name, item);
  }
  return true;
}

bool WebGLAssetBundleManifest::IsExists(std::string_view name) {
  return Find(name) != nullptr;
}

const WebGLAssetBundleManifest::AssetBundleItem* WebGLAssetBundleManifest::Find(std::string_view name) {
  const auto it = abMd5Dic_.find(name);
  return it == abMd5Dic_.end() ? nullptr : &it->second;
}

// Both outputs are written in either case, so values from an earlier call cannot linger.
bool WebGLAssetBundleManifest::TryGetInfo(std::string_view name, std::string& md5, std::int32_t& size) {
  if (const AssetBundleItem* item = Find(name)) {
    md5 = item->md5;
    size = item->size;
    return true;
  }
  md5.clear();
  size = 0;
  return false;
}

// 0 stands for an unknown bundle as well as for a listed size of 0; use IsExists to tell them
// apart.
std::int32_t WebGLAssetBundleManifest::TryGetABSize(std::string_view name) {
  const AssetBundleItem* item = Find(name);
  return item ? item->size : 0;
}

std::int32_t WebGLAssetBundleManifest::GetABAssetCount(std::string_view name) {
  const AssetBundleItem* item = Find(name);
  return item ? item->assetCount : 0;
}

std::vector<std::string> WebGLAssetBundleManifest::GetAssetBundleNameList() {
  return std::vector<std::string>(names_.begin(), names_.end());
}

std::span<const std::string_view> WebGLAssetBundleManifest::GetABDepList(std::string_view name) {
  std::span<const std::string_view> own;
  if (const auto deps = abDepDic_.find(name); deps != abDepDic_.end()) {
    own = std::span<const std::string_view>(depNames_).subspan(deps->second.first, deps->second.count);
  }
  const auto cg = cgDepDic_.find(name);
  if (cg == cgDepDic_.end()) return own;

  // Read on every call, so a changed role index selects another joined list without any reset.
  const std::int32_t index = WebGLGameEngineEvent::roleIndex;
  CgEntry& entry = cg->second;
  auto merged = entry.merged.find(index);
  if (merged == entry.merged.end()) {
    // The lists are appended without removing duplicates: own "a" plus a role list "a", "b" gives
    // "a", "a", "b".
    std::vector<std::string_view> list(own.begin(), own.end());
    if (const auto role = entry.byRole.find(index); role != entry.byRole.end()) {
      list.insert(list.end(), role->second.begin(), role->second.end());
    }
    // Adding a role index does not move the vectors of the others, as unordered_map keeps its
    // elements in place; spans handed out for them stay valid.
    merged = entry.merged.emplace(index, std::move(list)).first;
  }
  return merged->second;
}

bool WebGLAssetBundleManifest::BuildCGDependMap(const WebGLCgDepends& cgDepends) {
  for (auto& [name, entry] : cgDepDic_) entry.merged.clear();
  for (const auto& item : cgDepends.assetList) {
    // Also hits bundles from an earlier call, so passing the same non-empty record twice without
    // Clear returns false.
    if (cgDepDic_.contains(item.bundleName)) {
      Runtime::Debug::LogFormat(Runtime::LogType::Error,
                                "[WebGLAssetBundleManifest] BuildCGDependMap failed: repeated bundle {0}",
                                item.bundleName);
      return false;
    }
    // The names are copied through Keep so that the map does not depend on the lifetime of the
    // settings record.
    CgEntry& entry = cgDepDic_[Keep(item.bundleName)];
    for (const auto& anim : item.list) {
      const std::string_view bundle = Keep(anim.bundleName);
      // One bundle goes into the list of every index it names: indexList 1, 3 puts it in byRole[1]
      // and byRole[3].
      for (const std::int32_t index : anim.indexList) entry.byRole[index].push_back(bundle);
    }
  }
  return true;
}

}  // namespace SrpEngine::WebGL
