// bundle-pack: turns a folder of readable asset sources into bundle files,
// the bundle manifest, the Lua bundle list, the update-server layout and the
// packaged-file list. The source layout is described in
// runtime/assets/FORMAT.md. Output depends on the sources only (same input,
// same bytes).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace BundlePack {

struct PackedBundle {
  std::string name;
  bool lua = false;       // listed in the Lua bundle list, laid out under "LuaAssetBundle/"
  bool packaged = false;  // copied into the packaged files and listed in "file_list.txt"
  std::vector<std::uint8_t> bytes;
  std::string md5;  // lower-case hex of the file
  int assetCount = 0;
  std::vector<std::string> dependencies;  // sorted
};

struct Packed {
  std::vector<PackedBundle> bundles;  // sorted by name
  std::vector<std::string> luaSuffixes;
};

// Reads and packs every bundle of the source folder. On failure returns
// nothing and sets `error` (naming the file at fault).
std::optional<Packed> PackSources(const std::filesystem::path& source, std::string& error);

// "name md5 size count dep..." per bundle that is not a Lua bundle, each line ended by a line feed.
std::string ManifestText(const Packed& packed);
// Line 0 the suffix fragments, then "name md5 size count" per Lua bundle.
std::string LuaListText(const Packed& packed);
// "AssetBundle/" + layout path per packaged bundle, one a line.
std::string FileListText(const Packed& packed);
// "<name>_<md5>.ab", under "LuaAssetBundle/" for a Lua bundle.
std::string LayoutPath(const PackedBundle& bundle);

struct Options {
  std::filesystem::path source;
  std::filesystem::path output;
  std::filesystem::path packaged;  // empty: no packaged files
  std::string version;
  std::string luaVersion;  // empty: the same as version
  bool clean = false;      // empty the output folders first (only ones bundle-pack wrote)
};

// Packs and writes everything; returns false with `error` set on failure.
bool Run(const Options& options, std::string& error);

// Width and height from a PNG's header; false when the bytes are not a PNG.
bool PngSize(std::span<const std::uint8_t> bytes, int& width, int& height);

}  // namespace BundlePack
