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

#include "assets/string_keys.h"
#include "assets/webgl_cg_depends.h"

namespace SrpEngine::WebGL {

class WebGLAssetBundleManifest {
 public:
  struct AssetBundleItem {
    std::string md5;        // as written in the manifest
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
  static int Count() { return static_cast<int>(names_.size()); }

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
  struct DepRange {
    std::size_t first = 0;
    std::size_t count = 0;
  };
  using ViewMap = std::unordered_map<std::string_view, AssetBundleItem>;

  // Every name and md5 is a view into a text kept here until Clear (a parse
  // without Clear keeps the dependency lists of the one before).
  static std::vector<std::unique_ptr<std::string>>& Texts();
  static std::string_view Keep(std::string_view text);
  // A dependency field without its carriage returns; empty when it names nothing.
  static std::string_view DependencyName(std::string_view field);

  static inline bool hasTable_ = false;
  static inline ViewMap abMd5Dic_;
  static inline std::vector<std::string_view> names_;  // manifest order
  static inline std::unordered_map<std::string_view, DepRange> abDepDic_;
  static inline std::vector<std::string_view> depNames_;  // every dependency list, one after another
  static inline std::unordered_map<std::string_view, CgEntry> cgDepDic_;
};

// C#-style decimal parse of a 32-bit integer: white space around, one
// optional sign, digits, no overflow.
bool ParseInt32(std::string_view text, std::int32_t& value);

}  // namespace SrpEngine::WebGL
