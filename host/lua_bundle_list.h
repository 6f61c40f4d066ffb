// The Lua bundle list the update server serves beside the Lua bundles
// ("LuaAssetBundle/lua_md5_list.txt_<lua version>"): line 0 holds the suffix
// fragments separated by single blanks, every other line
// "<bundle name> <md5> <size> <asset count>". Parsing is pure; the boot
// loader turns the result into its bundle records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SrpEngine::WebGL {

struct LuaBundleLine {
  std::string abName, md5;
  std::int32_t size = 0, assetCount = 0;
  // The name contains one of the suffix fragments.
  bool suffix = false;
};

struct LuaBundleList {
  // The fragments of line 0, empty ones kept: an empty fragment is contained
  // in every name, so it makes every bundle a suffix bundle.
  std::vector<std::string> suffixBundleNames;
  std::optional<LuaBundleLine> login, xinshou, releasable;
  // Queued for the game Lua batch, in file order: the suffix bundles,
  // "lua/monster_cfg_ab" and every other "lua/" bundle.
  std::vector<LuaBundleLine> gameBatch;
  // Every line kept, in file order.
  std::vector<LuaBundleLine> all;
};

// Lines are split at "\n" and lose a trailing "\r". A line without exactly
// four blank-separated fields is skipped; so is a name that is not a Lua
// bundle. Each line is classed by the first test that holds: a suffix bundle
// or "lua/monster_cfg_ab" (game batch), "lua/login_ab", "lua/xinshou_ab",
// "lua/releasablecfg_ab", any other "lua/" name (game batch).
// Skipped with an error line naming the line: a size or asset count that is
// not a non-negative decimal int32, an md5 that is not 32 hex digits, and a
// name already listed (the first line stays).
// A list without a "lua/login_ab" line is refused: nothing is returned and
// `error` says why.
std::optional<LuaBundleList> ParseLuaBundleList(std::string_view text, std::string& error);

}  // namespace SrpEngine::WebGL
