/*
 * Parses the Lua bundle list in one pass. The first line gives the name fragments that mark suffix
 * bundles; each later line of four fields is checked, then filed under one of three single bundles
 * or the game batch, and also in the full list. Bad lines are skipped, so only a missing login
 * bundle fails the whole parse.
 */
#include "host/lua_bundle_list.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <unordered_set>

#include "runtime/log.h"

namespace SrpEngine::WebGL {
namespace {

constexpr std::string_view kLoginAb = "lua/login_ab";
constexpr std::string_view kXinshouAb = "lua/xinshou_ab";
constexpr std::string_view kReleasableAb = "lua/releasablecfg_ab";
constexpr std::string_view kMonsterCfgAb = "lua/monster_cfg_ab";
// A skipped line is quoted in its log line up to this many bytes.
constexpr std::size_t kQuotedLineBytes = 120;

// Digits only: a negative size or asset count means nothing to the loaders.
std::optional<std::int32_t> ParseCount(std::string_view field) {
  // from_chars would accept a leading minus sign, so the digits are checked first.
  if (field.empty() || !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  // Catches overflow: 2147483647 passes, 2147483648 gives nothing.
  if (ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

bool IsMd5(std::string_view md5) {
  return md5.size() == 32 && std::all_of(md5.begin(), md5.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

void LogSkipped(std::size_t lineIndex, std::string_view why, std::string_view line) {
  Runtime::Debug::LogFormat(Runtime::LogType::Error,
                            "[WebGLLoader] LoadLuaAssetBundleMd5List skips line {0} ({1}): {2}", lineIndex,
                            why, line.substr(0, kQuotedLineBytes));
}

// Splits at every single blank, as the list's writer joins; empty pieces stay.
template <class Out>
void SplitBlanks(std::string_view line, Out&& out) {
  for (std::size_t start = 0;;) {
    const std::size_t blank = line.find(' ', start);
    // Without a further blank the length is npos, which takes the rest of the line. "a  b" gives
    // "a", "" and "b".
    out(line.substr(start, blank == std::string_view::npos ? blank : blank - start));
    if (blank == std::string_view::npos) return;
    start = blank + 1;
  }
}

}  // namespace

std::optional<LuaBundleList> ParseLuaBundleList(std::string_view text, std::string& error) {
  error.clear();
  LuaBundleList list;
  // Holds views into `text`, which outlives this call.
  std::unordered_set<std::string_view> names;
  std::size_t lineIndex = 0;
  for (std::size_t start = 0; start <= text.size(); ++lineIndex) {
    const std::size_t feed = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, feed - start);
    start = feed + 1;
    // Accepts lists with CRLF line ends; a carriage return left in place would spoil the last
    // field.
    if (line.ends_with('\r')) line.remove_suffix(1);

    if (lineIndex == 0) {
      SplitBlanks(line,
                  [&list](std::string_view fragment) { list.suffixBundleNames.emplace_back(fragment); });
      continue;
    }
    std::array<std::string_view, 4> fields;
    std::size_t count = 0;
    SplitBlanks(line, [&](std::string_view field) {
      if (count < fields.size()) fields[count] = field;
      // Counts on past the fourth field without storing, so a line that is too long fails the test
      // below.
      ++count;
    });
    if (count != fields.size()) continue;

    const std::string_view name = fields[0];
    const bool suffix = std::any_of(
        list.suffixBundleNames.begin(), list.suffixBundleNames.end(),
        [name](const std::string& fragment) { return name.find(fragment) != std::string_view::npos; });
    std::optional<LuaBundleLine>* single = nullptr;
    // A suffix match wins over the fixed names and needs no "lua/" prefix; such bundles go to the
    // game batch.
    if (!suffix && name != kMonsterCfgAb) {
      if (name == kLoginAb) {
        single = &list.login;
      } else if (name == kXinshouAb) {
        single = &list.xinshou;
      } else if (name == kReleasableAb) {
        single = &list.releasable;
      } else if (!name.starts_with("lua/")) {
        continue;
      }
    }

    const std::optional<std::int32_t> size = ParseCount(fields[2]), assetCount = ParseCount(fields[3]);
    if (!size || !assetCount) {
      LogSkipped(lineIndex, "size or asset count is not a decimal int32", line);
      continue;
    }
    if (!IsMd5(fields[1])) {
      LogSkipped(lineIndex, "md5 is not 32 hex digits", line);
      continue;
    }
    // Entered only after the other checks, so a malformed line does not block a later good one of
    // the same name.
    if (!names.insert(name).second) {
      LogSkipped(lineIndex, "bundle listed before", line);
      continue;
    }
    LuaBundleLine entry{std::string(name), std::string(fields[1]), *size, *assetCount, suffix};
    if (single) {
      *single = entry;
    } else {
      list.gameBatch.push_back(entry);
    }
    // The entry was copied above, so it can be moved here as its last use.
    list.all.push_back(std::move(entry));
  }
  if (!list.login) {
    error = "the Lua bundle list has no valid line for lua/login_ab";
    return std::nullopt;
  }
  return list;
}

}  // namespace SrpEngine::WebGL
