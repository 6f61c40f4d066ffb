// bundle-pack: same input gives the same bytes, sources map to the right
// assets, and bad sources are refused with a message naming the fault.
#include "tools/bundle_pack/packer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "runtime/assets/bundle_file.h"
#include "world/grid_find_way.h"

namespace {

namespace fs = std::filesystem;

// Shared sample sources; tests only read them and write their output under TempDir.
const fs::path kFixtures = fs::path(GAME_SOURCE_DIR) / "runtime/assets/tests/fixtures";

// A fresh folder per test under the build tree.
fs::path TempDir() {
  // The folder is named after the running test, so tests do not overwrite each other. Names of
  // parameterized tests contain slashes, which simply become nested folders.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir =
      fs::path(GAME_TEST_DATA_DIR) / "packer" / (std::string(info->test_suite_name()) + "." + info->name());
  // Wipes what an earlier run left behind. A second call within one test would therefore delete
  // what that test has written so far.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Creates parent folders as needed. Binary mode keeps line ends exactly as given, which the grid
// test needs for its "\r\n".
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::map<std::string, std::string> ReadTree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // Keys are relative to the root and use forward slashes, so trees under different roots
    // compare equal when their files do. Empty folders do not show up.
    files[fs::relative(entry.path(), root).generic_string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// Packs the same fixtures into two separate folders and compares the whole trees, file names as
// well as contents.
TEST(PackerTest, SameSourcesGiveTheSameBytes) {
  fs::path dir = TempDir();
  std::string error;
  for (const char* run : {"a", "b"}) {
    // Members in order: source, output, packaged, version, luaVersion, clean.
    BundlePack::Options options{kFixtures, dir / run / "server", dir / run / "packaged", "1.0.0", "2.0.0",
                                true};
    ASSERT_TRUE(BundlePack::Run(options, error)) << error;
  }
  auto a = ReadTree(dir / "a");
  EXPECT_EQ(a, ReadTree(dir / "b"));
  // Guards against an empty pass: two trees with nothing in them would be equal too.
  EXPECT_GT(a.size(), 15u);
  // Packing again over the same output (the build's case) changes nothing.
  BundlePack::Options again{kFixtures, dir / "a" / "server", dir / "a" / "packaged", "1.0.0", "2.0.0", true};
  // Cleaning is on here, so this also checks that the tool accepts a folder it wrote itself, in
  // contrast to CleanRefusesAFolderItDidNotWrite.
  ASSERT_TRUE(BundlePack::Run(again, error)) << error;
  EXPECT_EQ(ReadTree(dir / "a"), a);
}

// Neither bundle lists any assets, so each entry found here comes from a plain file in the folder,
// and its extension decides the tag.
TEST(PackerTest, RawFilesBecomeAssetsByExtension) {
  fs::path src = TempDir() / "src";
  // Needed because a Lua bundle follows; without suffixes packing is refused, as the case
  // "lua_without_suffixes" shows.
  Write(src / "pack.json", R"({"luaSuffixes": ["_x"]})");
  Write(src / "lua/demo_ab/bundle.json", R"({"lua": true})");
  Write(src / "lua/demo_ab/UI/Main.lua", "return 1\n");
  Write(src / "lua/demo_ab/.hidden", "skipped");
  Write(src / "lua/demo_ab/nested/bundle.json", "{}");  // a bundle of its own
  Write(src / "lua/demo_ab/nested/data.json", R"({"raw": true})");
  // A 3 x 2 picture: signature, IHDR length and type, width, height.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x03\0\0\0\x02\x08\x06\0\0\0", 29);
  Write(src / "lua/demo_ab/nested/pic.png", png);

  std::string error;
  auto packed = BundlePack::PackSources(src, error);
  ASSERT_TRUE(packed) << error;
  ASSERT_EQ(packed->bundles.size(), 2u);
  // Bundles are sorted by name, so "lua/demo_ab" comes before "lua/demo_ab/nested" and fixed
  // indexes can be used.
  const auto& lua = packed->bundles[0];
  EXPECT_EQ(lua.name, "lua/demo_ab");
  EXPECT_TRUE(lua.lua);
  auto view = Runtime::BundleFile::Decode(lua.bytes, error);
  ASSERT_TRUE(view) << error;
  // A single entry proves three exclusions at once: the hidden file, the bundle.json itself and
  // everything in the nested bundle's folder.
  ASSERT_EQ(view->entries.size(), 1u);
  // The asset name is the path within the bundle in lower case, and a script gets ".bytes"
  // appended.
  EXPECT_EQ(view->entries[0].name, "ui/main.lua.bytes");
  EXPECT_EQ(view->entries[0].tag, "TextAsset");

  const auto& nested = packed->bundles[1];
  EXPECT_EQ(nested.name, "lua/demo_ab/nested");
  view = Runtime::BundleFile::Decode(nested.bytes, error);
  ASSERT_TRUE(view) << error;
  ASSERT_EQ(view->entries.size(), 2u);
  // Only bundle.json is read as a definition; other JSON files in the folder are packed as text
  // under their own names.
  EXPECT_EQ(view->entries[0].name, "data.json");
  EXPECT_EQ(view->entries[0].tag, "TextAsset");
  EXPECT_EQ(view->entries[1].name, "pic.png");
  EXPECT_EQ(view->entries[1].tag, "Texture2D");
  // Compared as exact text, so the member order matters: "height" stands before "width".
  EXPECT_EQ(view->entries[1].meta, R"({"height":2,"width":3})");
  EXPECT_EQ(BundlePack::LuaListText(*packed),
            "_x\nlua/demo_ab " + lua.md5 + " " + std::to_string(lua.bytes.size()) + " 1\n");
  // The prefix is 19 characters long including the blank. The Lua bundle sorts first, so it would
  // show up here if the manifest listed it.
  EXPECT_EQ(BundlePack::ManifestText(*packed).substr(0, 19), "lua/demo_ab/nested ");

  int w = 0, h = 0;
  EXPECT_TRUE(
      BundlePack::PngSize(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()), w, h));
  // Width comes first, read from bytes 16 to 19, then height from bytes 20 to 23.
  EXPECT_EQ(std::pair(w, h), std::pair(3, 2));
  // Cut to 20 bytes, the header ends right after the width, so the height is missing and the call
  // must fail.
  EXPECT_FALSE(BundlePack::PngSize(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), 20), w, h));
}

// A logic grid's text map becomes a script module whose mask the grid loads.
TEST(PackerTest, ATimelineDefinitionBecomesATimelineAsset) {
  // The asset's settings come from bundle.json and the tracks from the separate file it names, so
  // both are written.
  fs::path src = TempDir() / "src";
  Write(src / "pack.json", R"({"luaSuffixes": ["_x"]})");
  Write(src / "cg/intro/bundle.json",
        R"({"assets": [{"name": "intro.playable", "type": "timeline", "file": "intro.json", "duration": 2}]})");
  Write(src / "cg/intro/intro.json", R"({"tracks": [{"name": "Hero", "type": "AnimationTrack"}]})");
  std::string error;
  auto packed = BundlePack::PackSources(src, error);
  ASSERT_TRUE(packed) << error;
  ASSERT_EQ(packed->bundles.size(), 1u);
  auto view = Runtime::BundleFile::Decode(packed->bundles[0].bytes, error);
  ASSERT_TRUE(view) << error;
  // Looked up by name rather than index, so the test does not depend on how many entries the
  // bundle has or on their order.
  const Runtime::BundleFile::EntryView* timeline = nullptr;
  for (const auto& entry : view->entries)
    if (entry.name == "intro.playable") timeline = &entry;
  ASSERT_NE(timeline, nullptr);
  EXPECT_EQ(timeline->tag, "TimelineAsset");
  // Only this member is searched for, since the rest of the meta text is not the subject of the
  // test. The value 2 stems from bundle.json; intro.json has no duration.
  EXPECT_NE(std::string(timeline->meta).find(R"("duration":2)"), std::string::npos);
}

TEST(PackerTest, ALogicGridBecomesAScriptModule) {
  fs::path src = TempDir() / "src";
  Write(src / "maps/bundle.json", "{}");
  // Mixes a comment line, a "\r\n" line end and trailing blanks, none of which may count as cells.
  // What remains is two rows of four: 1170 and 0b51.
  Write(src / "maps/town.grid", "# comment line\n1170\r\n0b51  \n");
  std::string error;
  auto packed = BundlePack::PackSources(src, error);
  ASSERT_TRUE(packed) << error;
  auto view = Runtime::BundleFile::Decode(packed->bundles[0].bytes, error);
  ASSERT_TRUE(view) << error;
  ASSERT_EQ(view->entries.size(), 1u);
  EXPECT_EQ(view->entries[0].name, "town.lua.bytes");
  const std::string text(view->entries[0].data.begin(), view->entries[0].data.end());
  // Six of the eight cells are not zero (1, 1, 7 and b, 5, 1), which gives the valuedCount.
  const std::string head = "return {width = 4, height = 2, valuedCount = 6, mask = \"";
  const auto at = text.find(head);
  ASSERT_NE(at, std::string::npos) << text;
  // Takes the text between the quote that ends `head` and the next quote.
  const std::string mask = text.substr(at + head.size(), text.find('"', at + head.size()) - at - head.size());
  // Loading the mask into the real grid checks that writer and reader agree on the encoding,
  // without spelling the encoding out here.
  GridFindWay grid(4, 2, 6);
  grid.LoadData(4, 2, mask, 6);
  // Column first, then row, with row 0 being the first line of the map: the third character of
  // "1170" is 7.
  EXPECT_EQ(grid.GetCellType(2, 0), 7);
  // Cells are hexadecimal digits, so the 'b' in the second row reads as 11.
  EXPECT_EQ(grid.GetCellType(1, 1), 11);
  EXPECT_EQ(grid.GetCellType(3, 1), 1);
  // A zero cell must stay zero; it shows that the values are not shifted along the row.
  EXPECT_EQ(grid.GetCellType(0, 1), 0);
}

// A mixer definition becomes the mixer and one group asset per name, each
// group pointing at its mixer.
TEST(PackerTest, AMixerBringsOneGroupAssetPerName) {
  // There is no pack.json here: it is not required as long as no bundle is a Lua bundle.
  fs::path src = TempDir() / "src";
  Write(src / "audio/bundle.json",
        R"({"assets": [{"name": "Main.mixer", "type": "audiomixer", "groups": ["Music", "UI"]}]})");
  std::string error;
  auto packed = BundlePack::PackSources(src, error);
  ASSERT_TRUE(packed) << error;
  ASSERT_EQ(packed->bundles.size(), 1u);
  auto view = Runtime::BundleFile::Decode(packed->bundles[0].bytes, error);
  ASSERT_TRUE(view) << error;
  // One entry for the mixer plus one for each of the two groups.
  ASSERT_EQ(view->entries.size(), 3u);
  EXPECT_EQ(view->entries[0].name, "main.mixer");
  EXPECT_EQ(view->entries[0].tag, "AudioMixer");
  EXPECT_EQ(view->entries[0].meta, R"({"groups":["Music","UI"]})");
  // The entry name is the mixer's name, a slash and the group's name in lower case, while the meta
  // below keeps the spelling "Music".
  EXPECT_EQ(view->entries[1].name, "main.mixer/music");
  EXPECT_EQ(view->entries[1].tag, "AudioMixerGroup");
  EXPECT_EQ(view->entries[1].meta, R"({"audioMixer":{"asset":"main.mixer"},"name":"Music"})");
  EXPECT_EQ(view->entries[2].name, "main.mixer/ui");
  // A group reference stays inside the bundle: no dependency.
  EXPECT_TRUE(packed->bundles[0].dependencies.empty());
}

// One set of sources that must be refused. The keys of `files` are paths relative to the source
// root, the values are file contents.
struct BadSource {
  const char* label;
  std::map<std::string, std::string> files;
  const char* message;  // part of the error
};

// Needs no state of its own; it only ties the parameter type to the test below.
class BadSourceTest : public ::testing::TestWithParam<BadSource> {};

TEST_P(BadSourceTest, IsRefusedWithItsReason) {
  fs::path src = TempDir() / "src";
  for (const auto& [path, text] : GetParam().files) Write(src / path, text);
  std::string error;
  EXPECT_FALSE(BundlePack::PackSources(src, error));
  // A part of the message is enough, so wording around it may change, but the right reason must be
  // given: a refusal for another fault fails the test.
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// Each case should hold a single fault, or another check could answer first. Names are compared in
// lower case, so "A.txt" collides with "a.txt" and "UI" with "ui". Grid cells accept a lower-case
// 'b' in the test above but not 'A' here. Labels become test names, so they must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSourceTest,
    ::testing::Values(
        BadSource{"upper_case_bundle", {{"Maps/bundle.json", "{}"}}, "bundle name 'Maps'"},
        BadSource{"blank_in_bundle_name", {{"my maps/bundle.json", "{}"}}, "bundle name 'my maps'"},
        BadSource{"bad_json", {{"a/bundle.json", "{"}}, "invalid JSON"},
        BadSource{"unknown_member", {{"a/bundle.json", R"({"luaa": true})"}}, "unknown member \"luaa\""},
        BadSource{"unknown_type",
                  {{"a/bundle.json", R"({"assets": [{"name": "x", "type": "sound"}]})"}},
                  "unknown asset type \"sound\""},
        BadSource{"settings_without_class",
                  {{"a/bundle.json", R"({"assets": [{"name": "x", "type": "settings"}]})"}},
                  "needs its \"class\""},
        BadSource{"same_name_twice",
                  {{"a/bundle.json", R"({"assets": [{"name": "A.txt", "type": "text", "text": ""}]})"},
                   {"a/a.txt", "x"}},
                  "two assets are named 'a.txt'"},
        BadSource{
            "file_outside_bundle",
            {{"a/bundle.json", R"({"assets": [{"type": "text", "file": "../b/x.txt"}]})"}, {"b/x.txt", "x"}},
            "must name a file inside the bundle folder"},
        BadSource{"missing_file",
                  {{"a/bundle.json", R"({"assets": [{"type": "template", "file": "t.json"}]})"}},
                  "cannot read"},
        BadSource{"unknown_dependency",
                  {{"a/bundle.json", R"({"dependencies": ["zz"]})"}},
                  "depends on zz, which is not in the sources"},
        BadSource{
            "reference_to_unknown_bundle",
            {{"a/bundle.json",
              R"({"assets": [{"name": "m", "type": "material", "shader": {"bundle": "q", "asset": "s"}}]})"}},
            "depends on q"},
        BadSource{
            "lua_without_suffixes", {{"lua/x/bundle.json", R"({"lua": true})"}}, "need \"luaSuffixes\""},
        BadSource{"empty_suffix", {{"pack.json", R"({"luaSuffixes": [""]})"}}, "non-empty text"},
        BadSource{"root_is_a_bundle", {{"bundle.json", "{}"}}, "the source root itself cannot be a bundle"},
        BadSource{"grid_rows_of_two_widths", {{"a/bundle.json", "{}"}, {"a/m.grid", "111\n11\n"}},
                  "row 1 is not as wide as row 0"},
        BadSource{"grid_with_a_bad_cell", {{"a/bundle.json", "{}"}, {"a/m.grid", "1A1\n"}}, "holds 'A'"},
        BadSource{"mixer_without_groups",
                  {{"a/bundle.json", R"({"assets": [{"name": "m.mixer", "type": "audiomixer"}]})"}},
                  "a mixer needs a list of \"groups\""},
        BadSource{"mixer_group_with_slash",
                  {{"a/bundle.json", R"({"assets": [{"name": "m.mixer", "type": "audiomixer", "groups": ["a/b"]}]})"}},
                  "without '/'"},
        BadSource{"mixer_groups_twice",
                  {{"a/bundle.json",
                    R"({"assets": [{"name": "m.mixer", "type": "audiomixer", "groups": ["UI", "ui"]}]})"}},
                  "two mixer groups are named 'ui'"}),
    [](const ::testing::TestParamInfo<BadSource>& info) { return std::string(info.param.label); });

TEST(PackerTest, CleanRefusesAFolderItDidNotWrite) {
  fs::path dir = TempDir();
  Write(dir / "out/keep.txt", "someone else's");
  // The empty packaged path turns packaged files off, and the empty Lua version means the same as
  // the version.
  BundlePack::Options options{kFixtures, dir / "out", {}, "1.0.0", "", true};
  std::string error;
  EXPECT_FALSE(BundlePack::Run(options, error));
  EXPECT_NE(error.find("refusing to clean"), std::string::npos) << error;
  // The refusal must come before anything is deleted, so the foreign file has to survive.
  EXPECT_TRUE(fs::exists(dir / "out/keep.txt"));
  options.version = "1_0";  // the version file joins the two versions with '_'
  // With cleaning still on, the refusal from above could hide the version error this part looks
  // for.
  options.clean = false;
  EXPECT_FALSE(BundlePack::Run(options, error));
  EXPECT_NE(error.find("version '1_0'"), std::string::npos) << error;
}

// Scene baking: classes, bounds and mesh ids for the distance culling, and
// the meshes moved into the scene's mesh bundles.
using nlohmann::json;

// The two meshes differ on purpose. The box has vertices and a size type of 1, so it gets real
// bounds and a bundle of its own; the flat mesh has neither, so it is measured as a unit cube and
// goes to the base bundle. Each test writes its own town.json.
const char* kBundle = R"({"assets": [
  {"name": "town.unity", "type": "scene", "file": "town.json"},
  {"name": "box.mesh", "type": "mesh", "meshSizeType": 1,
   "vertices": [[-1, 0, -1], [1, 2, 1], [0, 0, 0]], "subMeshes": [{"triangles": [0, 1, 2]}]},
  {"name": "flat.mesh", "type": "mesh", "vertexCount": 3, "subMeshes": [{"triangles": [0, 1, 2]}]}
]})";

// Yields two components, a filter and a renderer, without enclosing brackets, to be pasted into a
// component list.
std::string Filter(const char* mesh) {
  return std::string(R"({"type": "MeshFilter", "fields": {"sharedMesh": {"asset": ")") + mesh +
         R"("}}}, {"type": "MeshRenderer"})";
}

// The pointer refers into `packed` and is valid only as long as that lives; null when there is no
// such bundle.
const BundlePack::PackedBundle* FindBundle(const BundlePack::Packed& packed, const std::string& name) {
  for (const auto& b : packed.bundles)
    if (b.name == name) return &b;
  return nullptr;
}

TEST(PackerTest, BakesClassesBoundsAndMeshIdsAndStripsTheMeshes) {
  const fs::path src = TempDir() / "src";
  Write(src / "town_main/bundle.json", kBundle);
  // Parents are given by index: 0 Main, 1 Models, 2 House, 3 Door, 4 Shed, 5 Grass, 6 Tuft.
  Write(src / "town_main/town.json", R"({"objects": [
    {"name": "Main", "components": [{"type": "SceneOptimize", "fields": {"autoLoad": true}}]},
    {"name": "Models", "parent": 0},
    {"name": "House", "parent": 1, "position": [10, 0, 0], "scale": [2, 1, 2], "components": [)" + Filter("box.mesh") + R"(]},
    {"name": "Door", "parent": 2, "position": [1, 0, 0], "cull": "Cull10", "components": [)" + Filter("flat.mesh") + R"(]},
    {"name": "Shed", "parent": 1, "active": false, "components": [)" + Filter("box.mesh") + R"(]},
    {"name": "Grass", "parent": 0},
    {"name": "Tuft", "parent": 5, "position": [0, 0, 50], "cull": 9, "components": [)" + Filter("flat.mesh") + R"(]}
  ]})");
  std::string error;
  auto packed = BundlePack::PackSources(src, error);
  ASSERT_TRUE(packed) << error;

  const auto* scene = FindBundle(*packed, "town_main");
  ASSERT_NE(scene, nullptr);
  auto view = Runtime::BundleFile::Decode(scene->bytes, error);
  ASSERT_TRUE(view) << error;
  ASSERT_EQ(view->entries.size(), 1u);  // both meshes left the scene bundle
  // The scene description is stored as the entry's meta text, so the baked fields are read back
  // from there.
  const json baked = json::parse(view->entries[0].meta);
  const json& fields = baked["objects"][0]["components"][0]["fields"];
  // Baking adds to the component's fields and must leave the ones already there alone.
  EXPECT_EQ(fields["autoLoad"], true);
  // House (Cull50 from its half size 2.5), its two renderers, then Tuft and its renderer.
  EXPECT_EQ(fields["cullingDisTypes"], json::parse("[4, 4, 0, 9, 9]"));
  // One running index: House, the inactive Shed, Tuft.
  ASSERT_EQ(fields["extentsList"].size(), 3u);
  // The box of the house (x 8..12) and of its door, a unit cube scaled (x 11..13).
  EXPECT_EQ(fields["centerList"][0], json::parse("[10.5, 0.75, 0.0]"));
  // In y the house spans 0 to 2 and the door -0.5 to 0.5, together -0.5 to 2: centre 0.75, half
  // size 1.25. In x, 8 to 13 gives 2.5.
  EXPECT_EQ(fields["extentsList"][0], json::parse("[2.5, 1.25, 2.0]"));
  // Tuft has index 2 because the inactive Shed still takes slot 1. Its unit cube is centred on its
  // position.
  EXPECT_EQ(fields["centerList"][2], json::parse("[0.0, 0.0, 50.0]"));
  // Filters in group order, inactive ones included; one id per mesh.
  EXPECT_EQ(fields["meshIds"], json::parse("[0, 1, 0, 1]"));
  // Runs parallel to the ids: the box is type 1, the flat mesh, without a size type, is type 0.
  EXPECT_EQ(fields["meshSizeTypes"], json::parse("[1, 0, 1, 0]"));
  EXPECT_FALSE(baked["objects"][2]["components"][0]["fields"].contains("sharedMesh"));
  // Object 3 is Door, whose "Cull10" hint has already been used for its renderer.
  EXPECT_FALSE(baked["objects"][3].contains("cull"));

  // "town_main" becomes the folder "town/scenemeshs". The flat mesh has id 1 and type 0, hence
  // "0_1" in the base bundle; the box has id 0 and type 1, hence "1_0".
  const auto* base = FindBundle(*packed, "town/scenemeshs/base");
  const auto* single = FindBundle(*packed, "town/scenemeshs/1_0");
  ASSERT_NE(base, nullptr);
  ASSERT_NE(single, nullptr);
  auto baseView = Runtime::BundleFile::Decode(base->bytes, error);
  ASSERT_TRUE(baseView) << error;
  ASSERT_EQ(baseView->entries.size(), 1u);
  EXPECT_EQ(baseView->entries[0].name, "0_1.asset");
  // The blank after the name makes this match the full bundle name. Mesh bundles are listed like
  // bundles that have a source folder.
  EXPECT_NE(BundlePack::ManifestText(*packed).find("town/scenemeshs/1_0 "), std::string::npos);
}

TEST(PackerTest, RefusesFiltersWithoutAMeshOfTheSceneBundle) {
  const fs::path src = TempDir() / "src";
  Write(src / "town_main/bundle.json", kBundle);
  // Lamp's mesh names another bundle, and a mesh from there could not be moved into this scene's
  // mesh bundles.
  Write(src / "town_main/town.json", R"({"objects": [
    {"name": "Main", "components": [{"type": "SceneOptimize"}]},
    {"name": "Models", "parent": 0},
    {"name": "Lamp", "parent": 1, "components": [{"type": "MeshFilter", "fields": {"sharedMesh": {"bundle": "x", "asset": "a.mesh"}}}]}
  ]})");
  std::string error;
  EXPECT_FALSE(BundlePack::PackSources(src, error));
  EXPECT_NE(error.find("needs a mesh of the scene's own bundle"), std::string::npos) << error;
}

TEST(PackerTest, ScenesWithoutACullingRootStayAsTheyAre) {
  const fs::path src = TempDir() / "src";
  Write(src / "town_main/bundle.json", kBundle);
  // Main is there and a group with a mesh filter too, but no SceneOptimize component, so nothing
  // may be baked.
  Write(src / "town_main/town.json", R"({"objects": [{"name": "Main"}, {"name": "Models", "parent": 0,
    "components": [)" + Filter("box.mesh") + R"(]}]})");
  std::string error;
  auto packed = BundlePack::PackSources(src, error);
  ASSERT_TRUE(packed) << error;
  // One bundle means no mesh bundles were made, and three assets are the scene and both meshes,
  // still in place.
  EXPECT_EQ(packed->bundles.size(), 1u);
  EXPECT_EQ(packed->bundles[0].assetCount, 3);
}

}  // namespace
