// The bundle table of the current game version: md5, byte size, asset count
// and dependencies of every bundle, read from the bundle manifest text, plus
// the role-dependent extra dependencies of cut-scene bundles. Main thread only.
//
// Manifest text: one bundle a line, LF-terminated (a CR before the LF is
// tolerated); the table ends at the first empty line; fields are split at
// every single blank: name md5 size assetCount [dependency ...]. Empty
// dependency fields (a trailing blank, two blanks in a row) are skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "assets/pools/name_position_index.h"
#include "assets/download/webgl_cg_depends.h"

namespace SrpEngine::WebGL {

class WebGLAssetBundleManifest {
 public:
  struct AssetBundleItem {
    std::string_view md5;   // as written in the manifest; lives until the next Clear
    std::int32_t size = 0;  // bytes
    std::int32_t assetCount = 0;
  };

  // Drops the table, the dependency lists and the cut-scene map.
  static void Clear();
  // Parses a manifest into a new table. A line of fewer than 4 fields is
  // skipped. A bad number, a repeated name or a repeated dependency list stops
  // the parse with an error line and false; the lines before it stay, so the
  // caller must treat false as a failed manifest.
  static bool AnaylzyeAssetBundleTxt(std::string_view content);
  // True once a parse has made a table (until Clear).
  static bool HasTable() { return hasTable_; }
  static int Count() { return static_cast<int>(entries_.size()); }

  static bool IsExists(std::string_view name);
  // The entry, or null (the pointer lives until the next Clear or parse).
  static const AssetBundleItem* Find(std::string_view name);
  // Found: md5, size and true; else "", 0 and false.
  static bool TryGetInfo(std::string_view name, std::string& md5, std::int32_t& size);
  static std::int32_t TryGetABSize(std::string_view name);
  static std::int32_t GetABAssetCount(std::string_view name);
  // Every bundle name, in manifest order (a new list).
  static std::vector<std::string> GetAssetBundleNameList();
  // The bundle's dependencies (empty when it has none). For a cut-scene
  // bundle: its own dependencies followed by the map's list for the current
  // role index. The names live until Clear; the list until the next Clear,
  // parse or BuildCGDependMap.
  static std::span<const std::string_view> GetABDepList(std::string_view name);
  // Adds the cut-scene map from its settings record. A cut-scene bundle named
  // twice stops with an error line and false; earlier items stay.
  static bool BuildCGDependMap(const WebGLCgDepends& cgDepends);

 private:
  struct CgEntry {
    std::unordered_map<std::int32_t, std::vector<std::string_view>> byRole;
    // Own dependencies plus byRole[index], made on first use per role index.
    std::unordered_map<std::int32_t, std::vector<std::string_view>> merged;
  };
  // A bundle's dependency list: a range of depNames_.
  struct DepRange {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };
  struct Entry {
    std::string_view name;
    AssetBundleItem item;
    DepRange deps;
  };
  struct KeptDepList {
    std::string_view name;
    DepRange deps;
  };

  static const Entry* FindEntry(std::string_view name, std::uint32_t hash);
  static std::string_view EntryName(std::uint32_t i) { return entries_[i].name; }
  static std::string_view KeptDepListName(std::uint32_t i) { return keptDepLists_[i].name; }

  // Every name and md5 is a view into a text kept until Clear. Tables and
  // texts keep their memory across Clear, so parsing a manifest of the same
  // size again allocates nothing.
  static inline bool hasTable_ = false;
  static inline std::vector<Entry> entries_;  // manifest order
  static inline NamePositionIndex entryIndex_;
  // The dependency lists of the tables that a parse without Clear replaced.
  static inline std::vector<KeptDepList> keptDepLists_;
  static inline NamePositionIndex keptDepIndex_;
  static inline std::vector<std::string_view> depNames_;  // every dependency list, one after another
  static inline std::unordered_map<std::string_view, CgEntry> cgDepDic_;
};

// C#-style decimal parse of a 32-bit integer: white space around, one
// optional sign, digits, no overflow.
bool ParseInt32(std::string_view text, std::int32_t& value);

}  // namespace SrpEngine::WebGL
