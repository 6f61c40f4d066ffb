// Parses arbitrary text as the Lua bundle list and checks what comes back:
// an answer or an error, never both; every kept line well formed, listed
// once, and in the one place its name classes it into.
#include "host/lua_bundle_list.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>


using SrpEngine::WebGL::LuaBundleLine;
using SrpEngine::WebGL::LuaBundleList;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool SameLine(const LuaBundleLine& a, const LuaBundleLine& b) {
  return a.abName == b.abName && a.md5 == b.md5 && a.size == b.size && a.assetCount == b.assetCount &&
         a.suffix == b.suffix;
}

}  // namespace

// Walks list->all once, with batch as a cursor into gameBatch: each line must match either its own
// named slot or the next batch entry, which proves both placement and order.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<LuaBundleList> list = SrpEngine::WebGL::ParseLuaBundleList(text, error);
  // A failed parse must explain itself, and a successful one must leave error empty.
  Check(list.has_value() == error.empty());
  if (!list) return 0;
  Check(list->login.has_value() && list->login->abName == "lua/login_ab");

  // Sums the bytes and numbers read; the return value depends on it, so the reads cannot be
  // optimised away.
  std::size_t touched = 0;
  for (const std::string& fragment : list->suffixBundleNames) {
    Check(fragment.find(' ') == std::string::npos && fragment.find('\n') == std::string::npos);
    touched += fragment.size();
  }
  std::set<std::string> names;
  std::size_t batch = 0;
  for (const LuaBundleLine& line : list->all) {
    // insert reports false for a name already seen, so a duplicate aborts here.
    Check(names.insert(line.abName).second);
    Check(line.abName.find_first_of(" \n") == std::string::npos && !line.abName.empty());
    Check(line.md5.size() == 32 && std::all_of(line.md5.begin(), line.md5.end(), IsHex));
    Check(line.size >= 0 && line.assetCount >= 0);
    // A fragment counts anywhere in the name, not just at its end: "login" would match
    // "lua/login_ab".
    const bool suffix =
        std::any_of(list->suffixBundleNames.begin(), list->suffixBundleNames.end(),
                    [&line](const std::string& f) { return line.abName.find(f) != std::string::npos; });
    Check(line.suffix == suffix);
    for (char c : line.abName) touched += static_cast<unsigned char>(c);
    for (char c : line.md5) touched += static_cast<unsigned char>(c);
    touched += static_cast<std::size_t>(line.size) + static_cast<std::size_t>(line.assetCount);

    // Each kept line is in exactly one place, the game batch in file order.
    const std::optional<LuaBundleLine>* single = line.abName == "lua/login_ab"           ? &list->login
                                                 : line.abName == "lua/xinshou_ab"       ? &list->xinshou
                                                 : line.abName == "lua/releasablecfg_ab" ? &list->releasable
                                                                                         : nullptr;
    // The suffix class wins over the named slots: a line with one of the three names that also
    // contains a fragment is expected in the game batch.
    if (single && !line.suffix) {
      Check(single->has_value() && SameLine(**single, line));
    } else {
      Check(line.abName.starts_with("lua/") || line.suffix);
      // The bound is tested first, so a batch shorter than expected aborts instead of being read
      // past its end.
      Check(batch < list->gameBatch.size() && SameLine(list->gameBatch[batch], line));
      ++batch;
    }
  }
  // Catches surplus batch entries that no line in all accounts for.
  Check(batch == list->gameBatch.size());
  // The reverse direction: a filled optional slot must come from a kept line, which the walk above
  // cannot show when all lacks that name.
  for (const auto* single : {&list->xinshou, &list->releasable})
    if (*single) Check(names.count((*single)->abName) == 1);
  return touched == static_cast<std::size_t>(-1);
}
