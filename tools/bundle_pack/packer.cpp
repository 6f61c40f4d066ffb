#include "tools/bundle_pack/packer.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "core/digest/md5_digest.h"
#include "runtime/assets/bundle_file.h"
#include "tools/bundle_pack/scene_bake.h"
#include "world/grid_codec.h"

namespace BundlePack {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kMarker = ".bundle-pack";

// Thrown inside the packer only; Run and PackSources turn it into an error value.
struct PackError {
  std::string text;
};

[[noreturn]] void Fail(const std::string& text) {
  throw PackError{text};
}

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path.string());
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

json ReadJson(const fs::path& path) {
  std::vector<std::uint8_t> bytes = ReadFile(path);
  json value = json::parse(bytes.begin(), bytes.end(), nullptr, false, /*ignore_comments=*/true);
  if (value.is_discarded()) Fail(path.string() + ": invalid JSON");
  return value;
}

void WriteFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write " + path.string());
}

void WriteText(const fs::path& path, const std::string& text) {
  WriteFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool HasControlBytes(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
}

// Bundle names end up in manifest lines split at blanks and in file paths:
// lower-case letters, digits, '_', '-', '.', with '/' between components.
void CheckBundleName(const std::string& name, const std::string& where) {
  bool ok = !name.empty();
  std::size_t start = 0;
  while (ok && start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    ok = !part.empty() && part != "." && part != ".." && std::all_of(part.begin(), part.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    });
    start = end + 1;
  }
  if (!ok)
    Fail(where + ": bundle name '" + name +
         "' must be lower-case letters, digits, '_', '-' or '.', with '/' between parts");
}

void CheckAssetName(const std::string& name, const std::string& where) {
  bool ok = !name.empty() && name.size() <= Runtime::BundleFile::kMaxNameLength && !HasControlBytes(name) &&
            name.find('\\') == std::string::npos;
  std::size_t start = 0;
  while (ok && start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    ok = !part.empty() && part != "." && part != "..";
    start = end + 1;
  }
  if (!ok) Fail(where + ": bad asset name '" + name + "'");
}

std::string Extension(const std::string& name) {
  std::size_t slash = name.rfind('/');
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return Lower(name.substr(dot));
}

// Source kinds and the type tags they are written with.
const std::map<std::string, std::string>& KindTags() {
  static const std::map<std::string, std::string> tags = {
      {"text", "TextAsset"},
      {"texture", "Texture2D"},
      {"mesh", "Mesh"},
      {"sprite", "Sprite"},
      {"spriteatlas", "SpriteAtlas"},
      {"template", "GameObject"},
      {"scene", "SceneAsset"},
      {"shader", "Shader"},
      {"material", "Material"},
      {"animationclip", "AnimationClip"},
      {"animatorcontroller", "AnimatorController"},
      {"overridecontroller", "AnimatorOverrideController"},
      {"avatar", "Avatar"},
      {"font", "Font"},
      {"audioclip", "AudioClip"},
      {"audiomixer", "AudioMixer"},
      {"timeline", "TimelineAsset"},
  };
  return tags;
}

// Collects the bundles named by {"bundle": ..., "asset": ...} records.
void CollectBundleReferences(const json& value, std::set<std::string>& out) {
  if (value.is_object()) {
    auto b = value.find("bundle");
    if (b != value.end() && b->is_string() && value.contains("asset")) out.insert(b->get<std::string>());
    for (const auto& [key, child] : value.items()) CollectBundleReferences(child, out);
  } else if (value.is_array()) {
    for (const auto& child : value) CollectBundleReferences(child, out);
  }
}

struct SourceBundle {
  std::string name;
  fs::path dir;
};

bool IsHidden(const fs::path& p) {
  return p.filename().string().starts_with(".");
}

// Every folder holding a "bundle.json", by bundle name.
void FindBundles(const fs::path& root, const fs::path& dir, std::vector<SourceBundle>& out) {
  std::vector<fs::path> children;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_directory() && !IsHidden(entry.path())) children.push_back(entry.path());
  std::sort(children.begin(), children.end());
  if (fs::exists(dir / "bundle.json")) {
    if (dir == root) Fail((dir / "bundle.json").string() + ": the source root itself cannot be a bundle");
    std::string name = fs::relative(dir, root).generic_string();
    CheckBundleName(name, (dir / "bundle.json").string());
    out.push_back({name, dir});
  }
  for (const fs::path& child : children) FindBundles(root, child, out);
}

// The bundle's own files (relative, generic form), leaving out nested bundles.
void ListFiles(const fs::path& bundleDir, const fs::path& dir, std::vector<std::string>& out) {
  std::vector<fs::directory_entry> entries;
  for (const auto& entry : fs::directory_iterator(dir))
    if (!IsHidden(entry.path())) entries.push_back(entry);
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path() < b.path(); });
  for (const auto& entry : entries) {
    if (entry.is_directory()) {
      if (!fs::exists(entry.path() / "bundle.json")) ListFiles(bundleDir, entry.path(), out);
    } else if (entry.is_regular_file()) {
      std::string rel = fs::relative(entry.path(), bundleDir).generic_string();
      if (rel != "bundle.json") out.push_back(rel);
    }
  }
}

Runtime::BundleFile::Entry TextureEntry(const std::vector<std::uint8_t>& png, json meta,
                                        const std::string& where) {
  if (!png.empty()) {
    int width = 0, height = 0;
    if (!PngSize(png, width, height)) Fail(where + ": not a PNG file");
    if (!meta.contains("width")) meta["width"] = width;
    if (!meta.contains("height")) meta["height"] = height;
  }
  Runtime::BundleFile::Entry e;
  e.tag = "Texture2D";
  e.meta = meta.dump();
  return e;
}

// A logic grid from its text map: one line per row (the first is row 0), one
// character per cell, '0'-'9' for types 0-9 and 'a'-'z' for 10-35; lines
// starting with '#' are comments. The result is a Lua module returning
// {width, height, valuedCount, mask} with the mask in its stored form.
std::string BakeLogicGrid(const std::string& source, const std::string& where) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start <= source.size()) {
    std::size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    std::string line = source.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (!line.empty() && line[0] != '#') rows.push_back(line);
    start = end + 1;
  }
  if (rows.empty()) Fail(where + ": a logic grid needs at least one row");
  const std::size_t width = rows[0].size();
  if (rows.size() > 32767) Fail(where + ": a logic grid has at most 32767 rows");
  std::vector<std::uint8_t> cells;
  cells.reserve(width * rows.size());
  int valued = 0;
  for (std::size_t y = 0; y < rows.size(); ++y) {
    if (rows[y].size() != width) Fail(where + ": row " + std::to_string(y) + " is not as wide as row 0");
    for (char c : rows[y]) {
      int type = -1;
      if (c >= '0' && c <= '9') type = c - '0';
      if (c >= 'a' && c <= 'z') type = c - 'a' + 10;
      if (type < 0) Fail(where + ": row " + std::to_string(y) + " holds '" + std::string(1, c) + "', not a cell type");
      cells.push_back(static_cast<std::uint8_t>(type));
      valued += type != 0;
    }
  }
  return "-- Baked logic grid: do not edit; its source is the .grid text map.\nreturn {width = " +
         std::to_string(width) + ", height = " + std::to_string(rows.size()) +
         ", valuedCount = " + std::to_string(valued) + ", mask = \"" + GridCodec::Encode(cells) + "\"}\n";
}

// A file of the bundle that no definition names.
Runtime::BundleFile::Entry DefaultEntry(const fs::path& dir, const std::string& rel) {
  std::string ext = Extension(rel);
  std::string name = Lower(rel);
  std::string where = (dir / rel).string();
  Runtime::BundleFile::Entry e;
  if (ext == ".png") {
    e = TextureEntry(ReadFile(dir / rel), json::object(), where);
  } else if (ext == ".ttf" || ext == ".otf") {
    e.tag = "Font";
  } else if (ext == ".grid") {
    // A logic grid's text map becomes a script module holding the stored form.
    e.tag = "TextAsset";
    const std::vector<std::uint8_t> bytes = ReadFile(dir / rel);
    const std::string text = BakeLogicGrid(std::string(bytes.begin(), bytes.end()), where);
    e.data.assign(text.begin(), text.end());
    name = name.substr(0, name.size() - ext.size()) + ".lua.bytes";
  } else {
    e.tag = "TextAsset";
    e.data = ReadFile(dir / rel);
    // Script sources are stored the way the Lua loader looks them up.
    if (ext == ".lua") name += ".bytes";
  }
  e.name = name;
  CheckAssetName(e.name, where);
  return e;
}

Runtime::BundleFile::Entry DefinedEntry(const fs::path& dir, const json& def, const std::string& where,
                                        std::set<std::string>& consumed) {
  if (!def.is_object()) Fail(where + ": every asset definition must be an object");
  auto type = def.find("type");
  if (type == def.end() || !type->is_string()) Fail(where + ": an asset definition needs a \"type\"");
  const std::string kind = type->get<std::string>();
  std::string file;
  if (auto f = def.find("file"); f != def.end()) {
    if (!f->is_string()) Fail(where + ": \"file\" must be a string");
    file = fs::path(f->get<std::string>()).lexically_normal().generic_string();
    if (file.empty() || file.starts_with("../") || file == ".." || fs::path(file).is_absolute())
      Fail(where + ": \"file\" must name a file inside the bundle folder");
    consumed.insert(file);
  }
  std::string name;
  if (auto n = def.find("name"); n != def.end()) {
    if (!n->is_string()) Fail(where + ": \"name\" must be a string");
    name = Lower(n->get<std::string>());
  } else if (!file.empty()) {
    name = Lower(file);
  } else {
    Fail(where + ": an asset definition needs a \"name\" or a \"file\"");
  }
  CheckAssetName(name, where);

  // The description: the JSON file for description kinds, then the inline members.
  json meta = json::object();
  const bool rawKind = kind == "text" || kind == "texture" || kind == "font" || kind == "audioclip";
  std::vector<std::uint8_t> bytes;
  if (!file.empty()) {
    if (rawKind) {
      bytes = ReadFile(dir / file);
    } else {
      meta = ReadJson(dir / file);
      if (!meta.is_object()) Fail((dir / file).string() + ": must hold a JSON object");
    }
  }
  for (const auto& [key, value] : def.items()) {
    if (key == "name" || key == "type" || key == "file" || key == "class" || key == "objectName") continue;
    if (kind == "text" && key == "text") continue;
    meta[key] = value;
  }
  if (auto o = def.find("objectName"); o != def.end()) {
    if (!o->is_string()) Fail(where + ": \"objectName\" must be a string");
    meta["name"] = *o;
  }

  Runtime::BundleFile::Entry e;
  if (kind == "settings") {
    auto c = def.find("class");
    if (c == def.end() || !c->is_string() || c->get<std::string>().empty() ||
        c->get<std::string>().size() > Runtime::BundleFile::kMaxTagLength ||
        HasControlBytes(c->get<std::string>()))
      Fail(where + ": a settings asset needs its \"class\"");
    e.tag = c->get<std::string>();
    e.meta = meta.dump();
  } else if (kind == "texture") {
    e = TextureEntry(bytes, meta, where);
  } else if (kind == "text") {
    if (auto t = def.find("text"); t != def.end()) {
      if (!t->is_string() || !file.empty())
        Fail(where + ": a text asset takes either \"file\" or a \"text\" string");
      std::string s = t->get<std::string>();
      bytes.assign(s.begin(), s.end());
    }
    e.tag = "TextAsset";
    e.data = std::move(bytes);
    if (meta.size() > (meta.contains("name") ? 1u : 0u))
      Fail(where + ": a text asset takes no other members");
    if (meta.contains("name")) e.meta = meta.dump();
  } else {
    auto tag = KindTags().find(kind);
    if (tag == KindTags().end()) Fail(where + ": unknown asset type \"" + kind + "\"");
    e.tag = tag->second;
    e.meta = meta.dump();
  }
  e.name = name;
  return e;
}

// A definition's entries: one, or for a mixer the mixer and one group asset
// per name in "groups", named "<mixer>/<group lower-cased>", each group
// referring to its mixer.
std::vector<Runtime::BundleFile::Entry> DefinedEntries(const fs::path& dir, const json& def, const std::string& where,
                                                       std::set<std::string>& consumed) {
  std::vector<Runtime::BundleFile::Entry> out;
  out.push_back(DefinedEntry(dir, def, where, consumed));
  if (def.value("type", "") != "audiomixer") return out;
  // A copy: the groups pushed below move the entries.
  const std::string mixerName = out.front().name;
  json meta = json::parse(out.front().meta);
  auto groups = meta.find("groups");
  if (groups == meta.end() || !groups->is_array() || groups->empty())
    Fail(where + ": a mixer needs a list of \"groups\"");
  std::set<std::string> names;
  for (const json& g : *groups) {
    if (!g.is_string() || g.get<std::string>().empty() || HasControlBytes(g.get<std::string>()) ||
        g.get<std::string>().find_first_of("/\\") != std::string::npos)
      Fail(where + ": every mixer group must be a non-empty name without '/'");
    const std::string name = mixerName + "/" + Lower(g.get<std::string>());
    if (!names.insert(name).second) Fail(where + ": two mixer groups are named '" + g.get<std::string>() + "'");
    CheckAssetName(name, where);
    Runtime::BundleFile::Entry group;
    group.name = name;
    group.tag = "AudioMixerGroup";
    group.meta = json{{"name", g}, {"audioMixer", {{"asset", mixerName}}}}.dump();
    out.push_back(std::move(group));
  }
  return out;
}

const std::set<std::string> kBundleKeys = {"lua", "packaged", "dependencies", "assets"};

// Names of this bundle's assets that a description refers to ({"asset": ...} without "bundle").
void CollectLocalReferences(const json& value, std::set<std::string>& out) {
  if (value.is_object()) {
    auto a = value.find("asset");
    if (a != value.end() && a->is_string() && !value.contains("bundle")) out.insert(a->get<std::string>());
    for (const auto& [key, child] : value.items()) CollectLocalReferences(child, out);
  } else if (value.is_array()) {
    for (const auto& child : value) CollectLocalReferences(child, out);
  }
}

PackedBundle Finish(PackedBundle bundle, Runtime::BundleFile::Contents contents) {
  contents.bundleName = bundle.name;
  bundle.assetCount = static_cast<int>(contents.entries.size());
  bundle.bytes = Runtime::BundleFile::Encode(contents);
  bundle.md5 = Digest::ToHex(Digest::Md5Of(std::span<const std::uint8_t>(bundle.bytes)), false);
  return bundle;
}

// Scenes with a culling root get their classes, bounds and mesh ids, and
// their meshes move into the scene's mesh bundles (appended to `extra`).
void BakeScenes(const std::string& bundleName, std::map<std::string, Runtime::BundleFile::Entry>& entries,
                const std::string& where, std::vector<PackedBundle>& extra) {
  std::map<std::string, json> meshes;
  for (const auto& [name, e] : entries)
    if (e.tag == "Mesh") meshes[name] = e.meta.empty() ? json::object() : json::parse(e.meta);
  std::set<std::string> stripped;
  for (auto& [name, e] : entries) {
    if (e.tag != "SceneAsset" || e.meta.empty()) continue;
    json scene = json::parse(e.meta);
    SceneBake bake;
    try {
      bake = BakeScene(scene, bundleName, meshes, where + " (" + name + ")");
    } catch (const std::runtime_error& error) {
      Fail(error.what());
    }
    if (!bake.baked) continue;
    e.meta = scene.dump();
    stripped.insert(bake.strippedMeshes.begin(), bake.strippedMeshes.end());
    for (BakedMeshBundle& b : bake.meshBundles) {
      CheckBundleName(b.name, where);
      Runtime::BundleFile::Contents contents;
      for (auto& [asset, meta] : b.meshes) {
        Runtime::BundleFile::Entry mesh;
        mesh.name = asset;
        mesh.tag = "Mesh";
        mesh.meta = meta;
        contents.entries.push_back(std::move(mesh));
      }
      PackedBundle packed;
      packed.name = b.name;
      extra.push_back(Finish(std::move(packed), std::move(contents)));
    }
  }
  // A stripped mesh stays only where something else of the bundle still uses it.
  std::set<std::string> used;
  for (const auto& [name, e] : entries)
    if (!e.meta.empty()) CollectLocalReferences(json::parse(e.meta), used);
  for (const std::string& name : stripped)
    if (!used.contains(name)) entries.erase(name);
}

PackedBundle PackBundle(const SourceBundle& source, std::vector<PackedBundle>& extra) {
  const fs::path descriptionPath = source.dir / "bundle.json";
  const std::string where = descriptionPath.string();
  json description = ReadJson(descriptionPath);
  if (!description.is_object()) Fail(where + ": must hold a JSON object");
  for (const auto& [key, value] : description.items())
    if (!kBundleKeys.count(key)) Fail(where + ": unknown member \"" + key + "\"");

  PackedBundle bundle;
  bundle.name = source.name;
  auto flag = [&](const char* key) {
    auto it = description.find(key);
    if (it == description.end()) return false;
    if (!it->is_boolean()) Fail(where + ": \"" + key + "\" must be true or false");
    return it->get<bool>();
  };
  bundle.lua = flag("lua");
  bundle.packaged = flag("packaged");

  std::set<std::string> dependencies;
  if (auto d = description.find("dependencies"); d != description.end()) {
    if (!d->is_array()) Fail(where + ": \"dependencies\" must be a list of bundle names");
    for (const json& name : *d) {
      if (!name.is_string()) Fail(where + ": \"dependencies\" must be a list of bundle names");
      dependencies.insert(name.get<std::string>());
    }
  }

  std::map<std::string, Runtime::BundleFile::Entry> entries;
  std::set<std::string> consumed;
  auto add = [&](Runtime::BundleFile::Entry e) {
    if (!e.meta.empty()) CollectBundleReferences(json::parse(e.meta), dependencies);
    std::string name = e.name;
    if (!entries.emplace(name, std::move(e)).second) Fail(where + ": two assets are named '" + name + "'");
  };
  if (auto a = description.find("assets"); a != description.end()) {
    if (!a->is_array()) Fail(where + ": \"assets\" must be a list");
    for (const json& def : *a)
      for (Runtime::BundleFile::Entry& e : DefinedEntries(source.dir, def, where, consumed)) add(std::move(e));
  }
  std::vector<std::string> files;
  ListFiles(source.dir, source.dir, files);
  for (const std::string& rel : files)
    if (!consumed.count(rel)) add(DefaultEntry(source.dir, rel));
  for (const std::string& file : consumed)
    if (!fs::is_regular_file(source.dir / file))
      Fail(where + ": \"" + file + "\" is not a file of the bundle");

  dependencies.erase(bundle.name);
  bundle.dependencies.assign(dependencies.begin(), dependencies.end());
  BakeScenes(bundle.name, entries, where, extra);

  Runtime::BundleFile::Contents contents;
  for (auto& [name, e] : entries) contents.entries.push_back(std::move(e));
  return Finish(std::move(bundle), std::move(contents));
}

void CheckVersion(const std::string& version, const char* what) {
  bool ok = !version.empty() && std::all_of(version.begin(), version.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
  });
  if (!ok) Fail(std::string(what) + " '" + version + "' must be letters, digits, '.' or '-'");
}

// Empties a folder that bundle-pack wrote before (it holds the marker) or that is empty.
void CleanFolder(const fs::path& dir) {
  if (!fs::exists(dir)) return;
  if (!fs::is_directory(dir)) Fail(dir.string() + " is not a folder");
  if (!fs::is_empty(dir) && !fs::exists(dir / kMarker))
    Fail("refusing to clean " + dir.string() + ": bundle-pack did not write it");
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
}

}  // namespace

bool PngSize(std::span<const std::uint8_t> bytes, int& width, int& height) {
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Signature, then the IHDR chunk: length, "IHDR", width, height (big-endian).
  if (bytes.size() < 24 || !std::equal(kSignature, kSignature + 8, bytes.begin())) return false;
  if (!std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR")) return false;
  auto be32 = [&](std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | std::uint32_t{bytes[at + 3]};
  };
  std::uint32_t w = be32(16), h = be32(20);
  if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

std::optional<Packed> PackSources(const fs::path& source, std::string& error) {
  try {
    if (!fs::is_directory(source)) Fail(source.string() + " is not a folder");
    Packed packed;
    fs::path config = source / "pack.json";
    if (fs::exists(config)) {
      json c = ReadJson(config);
      if (!c.is_object()) Fail(config.string() + ": must hold a JSON object");
      for (const auto& [key, value] : c.items()) {
        if (key != "luaSuffixes") Fail(config.string() + ": unknown member \"" + key + "\"");
        if (!value.is_array()) Fail(config.string() + ": \"luaSuffixes\" must be a list of texts");
        for (const json& s : value) {
          // The list's first line is split at blanks, and an empty fragment would match every name.
          if (!s.is_string() || s.get<std::string>().empty() ||
              s.get<std::string>().find_first_of(" \n\r") != std::string::npos)
            Fail(config.string() + ": every Lua suffix must be a non-empty text without blanks");
          packed.luaSuffixes.push_back(s.get<std::string>());
        }
      }
    }
    std::vector<SourceBundle> sources;
    FindBundles(source, source, sources);
    std::vector<PackedBundle> baked;
    for (const SourceBundle& s : sources) packed.bundles.push_back(PackBundle(s, baked));
    for (PackedBundle& b : baked) packed.bundles.push_back(std::move(b));
    std::sort(packed.bundles.begin(), packed.bundles.end(),
              [](const PackedBundle& a, const PackedBundle& b) { return a.name < b.name; });
    std::set<std::string> names;
    for (const PackedBundle& b : packed.bundles)
      if (!names.insert(b.name).second) Fail("two bundles are named " + b.name + " (a scene's mesh bundles and a source?)");
    bool anyLua = false;
    for (const PackedBundle& b : packed.bundles) {
      anyLua = anyLua || b.lua;
      for (const std::string& d : b.dependencies)
        if (!names.count(d)) Fail("bundle " + b.name + " depends on " + d + ", which is not in the sources");
    }
    if (anyLua && packed.luaSuffixes.empty())
      Fail(config.string() +
           ": Lua bundles need \"luaSuffixes\" (the Lua list's first line; an empty one would make "
           "every Lua bundle a suffix bundle)");
    return packed;
  } catch (const PackError& e) {
    error = e.text;
  } catch (const fs::filesystem_error& e) {
    error = e.what();
  } catch (const json::exception& e) {
    error = e.what();
  }
  return std::nullopt;
}

std::string LayoutPath(const PackedBundle& bundle) {
  return (bundle.lua ? "LuaAssetBundle/" : "") + bundle.name + "_" + bundle.md5 + ".ab";
}

std::string ManifestText(const Packed& packed) {
  std::string out;
  for (const PackedBundle& b : packed.bundles) {
    if (b.lua) continue;
    out += b.name + " " + b.md5 + " " + std::to_string(b.bytes.size()) + " " + std::to_string(b.assetCount);
    for (const std::string& d : b.dependencies) out += " " + d;
    out += "\n";
  }
  return out;
}

std::string LuaListText(const Packed& packed) {
  std::string out;
  for (std::size_t i = 0; i < packed.luaSuffixes.size(); ++i) out += (i ? " " : "") + packed.luaSuffixes[i];
  out += "\n";
  for (const PackedBundle& b : packed.bundles)
    if (b.lua)
      out += b.name + " " + b.md5 + " " + std::to_string(b.bytes.size()) + " " +
             std::to_string(b.assetCount) + "\n";
  return out;
}

std::string FileListText(const Packed& packed) {
  std::vector<std::string> lines;
  for (const PackedBundle& b : packed.bundles)
    if (b.packaged) lines.push_back("AssetBundle/" + LayoutPath(b));
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

bool Run(const Options& options, std::string& error) {
  std::optional<Packed> packed = PackSources(options.source, error);
  if (!packed) return false;
  try {
    const std::string luaVersion = options.luaVersion.empty() ? options.version : options.luaVersion;
    CheckVersion(options.version, "version");
    CheckVersion(luaVersion, "Lua version");
    if (options.clean) {
      CleanFolder(options.output);
      if (!options.packaged.empty()) CleanFolder(options.packaged);
    }
    for (const PackedBundle& b : packed->bundles) WriteFile(options.output / LayoutPath(b), b.bytes);
    WriteText(options.output / ("AssetBundle.txt_" + options.version + ".txt"), ManifestText(*packed));
    WriteText(options.output / "LuaAssetBundle" / ("lua_md5_list.txt_" + luaVersion), LuaListText(*packed));
    WriteText(options.output / "version.txt", options.version + "_" + luaVersion);
    if (!options.packaged.empty()) {
      for (const PackedBundle& b : packed->bundles)
        if (b.packaged) WriteFile(options.packaged / "AssetBundle" / LayoutPath(b), b.bytes);
      WriteText(options.packaged / "file_list.txt", FileListText(*packed));
      WriteText(options.packaged / kMarker, "written by bundle-pack\n");
    }
    // Last: the build uses the marker as its stamp.
    WriteText(options.output / kMarker, "written by bundle-pack\n");
    return true;
  } catch (const PackError& e) {
    error = e.text;
  } catch (const fs::filesystem_error& e) {
    error = e.what();
  }
  return false;
}

}  // namespace BundlePack
