// The packed sample opens whole, every asset reads without a warning, every
// script compiles, and every settings asset reads through its class and
// names only bundles and assets that exist.
#include <lua.hpp>

#include <algorithm>
#include <set>

#include "assets/actor_part_data_asset.h"
#include "assets/attach/render_attach_pool.h"
#include "assets/shader_warmup.h"
#include "assets/pools/string_pool.h"
#include "assets/text_warmup.h"
#include "assets/text_warmup_setting.h"
#include "assets/download/webgl_asset_bundle_manifest.h"
#include "assets/pools/webgl_asset_database.h"
#include "assets/webgl_base_res_setting.h"
#include "assets/download/webgl_cg_depends.h"
#include "audio/audio_item.h"
#include "audio/webgl_wx_audio_source.h"
#include "assets/download/webgl_steal_download_setting.h"
#include "core/device/system_infos.h"
#include "core/digest/md5_digest.h"
#include "runtime/assets/shader_variant_collection.h"
#include "runtime/assets/text_asset.h"
#include "runtime/audio/audio_mixer.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/game_object.h"
#include "samples/tests/sample_content.h"

namespace SampleTest {
namespace {

using namespace SrpEngine::WebGL;
using Runtime::LogType;

std::string FileNameOf(const std::string& assetName) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is returned.
  return assetName.substr(assetName.rfind('/') + 1);
}

// Pins the version string and checks that both lists carrying the version in their file names are
// on disk. A new sample version needs these literals changed together.
TEST(SampleLayout, VersionFileNamesTheListsTheServerHas) {
  EXPECT_EQ(Version(), "1.0.0_1.0.0");
  EXPECT_TRUE(fs::is_regular_file(UpdateDir() / "AssetBundle.txt_1.0.0.txt"));
  EXPECT_TRUE(fs::is_regular_file(UpdateDir() / "LuaAssetBundle/lua_md5_list.txt_1.0.0"));
  // The boot loader's manifest reader takes the manifest whole.
  WebGLAssetBundleManifest::Clear();
  EXPECT_TRUE(WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(ReadText(UpdateDir() / "AssetBundle.txt_1.0.0.txt")));
  EXPECT_GT(WebGLAssetBundleManifest::Count(), 0);
  // The manifest is reached through static calls and this test has no fixture to tidy up, so what
  // it read is dropped here.
  WebGLAssetBundleManifest::Clear();
}

using SampleBundles = SampleFixture;

TEST_F(SampleBundles, EveryListedBundleMatchesItsLineAndReadsWithoutAWarning) {
  // The names of both lists are gathered before the checks, so a dependency may point to a bundle
  // that comes later or stands in the other list.
  std::set<std::string> names;
  for (const auto* list : {&manifest, &luaList})
    for (const ListedBundle& b : *list) names.insert(b.name);

  for (const auto* list : {&manifest, &luaList}) {
    for (const ListedBundle& b : *list) {
      SCOPED_TRACE(b.name);
      const std::string bytes = ReadText(b.File());
      // Size and digest are taken from the file's raw bytes and compared with the line that lists
      // it, so a bundle rebuilt without its list fails here.
      EXPECT_EQ(bytes.size(), b.size);
      EXPECT_EQ(Digest::ToHex(Digest::Md5Of(bytes), false), b.md5);
      Runtime::AssetBundle* bundle = Bundle(b.name);
      ASSERT_NE(bundle, nullptr);
      const std::vector<std::string> assets = bundle->GetAllAssetNames();
      EXPECT_EQ(static_cast<int>(assets.size()), b.assetCount);
      for (const std::string& dep : b.dependencies) EXPECT_TRUE(names.count(dep)) << dep;
      // Loading each asset, rather than just listing it, is what brings out the log messages
      // examined after the loops.
      for (const std::string& asset : assets) EXPECT_NE(bundle->LoadAsset(asset), nullptr) << asset;
    }
  }
  // A reference to a missing asset, a field of the wrong type or an unknown
  // settings class shows up here.
  EXPECT_EQ(log.Texts(LogType::Warning), std::vector<std::string>{});
  // Comparing with an empty list, not a count, makes a failure print the messages themselves.
  EXPECT_EQ(log.Texts(LogType::Error), std::vector<std::string>{});
}

// The Lua host reads each script once, by its file name, from the first
// bundle in its lookup order that holds it: a file name used twice would
// leave one of the two unreadable.
TEST_F(SampleBundles, EveryScriptCompilesAndHasAFileNameOfItsOwn) {
  // Maps a script's file name, without its directory, to the bundle where it was first met.
  std::map<std::string, std::string> bundleOfFile;
  lua_State* L = luaL_newstate();
  ASSERT_NE(L, nullptr);
  for (const ListedBundle& b : luaList) {
    for (const std::string& asset : Bundle(b.name)->GetAllAssetNames()) {
      SCOPED_TRACE(b.name + " " + asset);
      EXPECT_TRUE(asset.ends_with(".lua.bytes"));
      // On a duplicate, emplace keeps the first entry and returns it, so the failure message can
      // name the earlier bundle.
      auto [it, added] = bundleOfFile.emplace(FileNameOf(asset), b.name);
      EXPECT_TRUE(added) << "also in " << it->second;
      auto* text = Bundle(b.name)->LoadAsset<Runtime::TextAsset>(asset);
      ASSERT_NE(text, nullptr);
      // Lua takes a chunk name that starts with '@' as a file name, so a syntax error is reported
      // with the asset's name and line.
      const std::string chunk = "@" + asset;
      // This compiles the script without running it. Either the compiled function or an error
      // message is left on top of the stack.
      const int status = luaL_loadbuffer(L, reinterpret_cast<const char*>(text->data()), text->dataSize(),
                                         chunk.c_str());
      // The message is streamed only on failure, when the top of the stack is the error text.
      EXPECT_EQ(status, 0) << lua_tostring(L, -1);
      // Drops the function or the error text, so the stack does not grow from script to script.
      lua_settop(L, 0);
    }
  }
  lua_close(L);
  // A missing key reads as an empty string through operator[], so an absent start script shows up
  // as a mismatch.
  EXPECT_EQ(bundleOfFile["startup.lua.bytes"], "lua/login_ab");
  const std::set<std::string> expected = {"lua/game_ab", "lua/gamecfg_ab", "lua/login_ab", "lua/releasablecfg_ab",
                                          "lua/xinshou_ab"};
  // Compared as whole sets: a script bundle that is missing and one that is not expected both
  // fail.
  std::set<std::string> listed;
  for (const ListedBundle& b : luaList) listed.insert(b.name);
  EXPECT_EQ(listed, expected);
}

// Fixture for tests that load typed settings out of bundles, with helpers that report a missing
// bundle as null or false, so that a test can assert on the result.
class SampleSettings : public SampleFixture {
 protected:
  // Resets static state that the tests here change, such as the warm-up queues, the manifest and
  // the asset-bundle switch. GoogleTest also runs it after a failed ASSERT has ended a test body
  // early.
  void TearDown() override {
    ShaderWarmup::Clear();
    TextWarmup::Clear();
    WebGLAssetBundleManifest::Clear();
    SrpEngine::SystemInfos::SetIsAssetBundle(false);
    SampleFixture::TearDown();
  }
  // Null when there is no such bundle; otherwise the result of loading the asset as T.
  template <class T>
  T* Setting(const char* bundle, const char* asset) {
    Runtime::AssetBundle* b = Bundle(bundle);
    return b ? b->LoadAsset<T>(asset) : nullptr;
  }
  bool Holds(const std::string& bundle, const std::string& asset) {
    Runtime::AssetBundle* b = Bundle(bundle);
    return b && b->Contains(asset);
  }
  // The string table put into the string pool, and the guid database as
  // read (not yet initialised: that drops its records); null when either is
  // missing.
  WebGLAssetDatabase* ReadStringsAndDatabase() {
    // TearDown switches this back to false.
    SrpEngine::SystemInfos::SetIsAssetBundle(true);
    auto* strings = Setting<WebGLStringPoolSetting>("misc/setting", "stringpool.asset");
    auto* database = Setting<WebGLAssetDatabase>("misc/setting", "database.asset");
    if (!strings || !database) return nullptr;
    // Database records hold string ids, not text, so the pool has to be filled before a caller
    // resolves them with StringAt.
    StringPool::Initialize(*strings);
    return database;
  }
};

TEST_F(SampleSettings, BaseResourcesNameBundlesOfTheManifest) {
  auto* setting = Setting<WebGLBaseResSetting>("misc/setting", "baseressetting.asset");
  ASSERT_NE(setting, nullptr);
  // An exact count: adding or removing a pre-download bundle in the setting means changing this
  // number.
  EXPECT_EQ(setting->preDownloadNames.size(), 2u);
  // Pointers to the four lists let one loop check them without copying.
  for (const auto* names : {&setting->cacheAbNames, &setting->preDownloadNames,
                            &setting->enterGameSceneDownloadNames, &setting->enterBornSceneDownloadNames}) {
    for (const std::string& name : *names) EXPECT_TRUE(InManifest(name)) << name;
  }
  // Preload lines: "bundle,asset" or "prof_sex,bundle,asset", each a template.
  ASSERT_FALSE(setting->enterBornScenePreloadAsset.empty());
  for (const std::string& line : setting->enterBornScenePreloadAsset) {
    std::vector<std::string> fields;
    std::stringstream parts(line);
    for (std::string f; std::getline(parts, f, ',');) fields.push_back(f);
    ASSERT_GE(fields.size(), 2u) << line;
    // Counted from the end, so both line forms work: of two fields the bundle is field 0, of three
    // it is field 1, and the optional prefix is skipped.
    const std::string& bundle = fields[fields.size() - 2];
    const std::string& asset = fields.back();
    // A bundle that is not found gives null here, so a wrong name is reported with its line and
    // the loop goes on.
    EXPECT_NE(Bundle(bundle) ? Bundle(bundle)->LoadAsset<Runtime::GameObject>(asset) : nullptr, nullptr) << line;
  }
  // The icon directory is a prefix of bundle names, so at least one bundle in the manifest has to
  // start with it.
  const bool someIcon = std::any_of(manifest.begin(), manifest.end(),
                                    [&](const ListedBundle& b) { return b.name.starts_with(setting->iconDir); });
  EXPECT_TRUE(someIcon) << setting->iconDir;
  EXPECT_GT(setting->iconCacheCount, 0);
}

TEST_F(SampleSettings, EveryDatabaseGuidLeadsToAnAssetThatExists) {
  WebGLAssetDatabase* database = ReadStringsAndDatabase();
  ASSERT_NE(database, nullptr);
  std::vector<std::string> guids;
  // Copied out as strings before Initialize, because the records they come from are gone
  // afterwards.
  for (const auto& item : database->assetList) guids.emplace_back(StringPool::StringAt(item.guidStrId));
  ASSERT_FALSE(guids.empty());
  ASSERT_TRUE(database->Initialize());
  for (const std::string& guid : guids) {
    SCOPED_TRACE(guid);
    std::string bundle, asset;
    // Fatal, because the two checks below rely on the bundle and asset names this call fills in.
    ASSERT_TRUE(database->GuidToPath(guid, bundle, asset));
    EXPECT_TRUE(InManifest(bundle)) << bundle;
    EXPECT_TRUE(Holds(bundle, asset)) << bundle << " " << asset;
  }
}

// The actors' stripped render data: each description is named by its own
// asset's guid, passes the render attachment pool's registration check (a
// renderer's material count, the material variants per slot), and names
// meshes that exist; the renderers it restores carry no mesh of their own.
TEST_F(SampleSettings, TheActorsRenderDataRegistersAndNamesMeshesThatExist) {
  // The order matters: the strings go into the pool, then the database is initialised, and only
  // then can guids be turned into paths.
  WebGLAssetDatabase* database = ReadStringsAndDatabase();
  ASSERT_NE(database, nullptr);
  ASSERT_TRUE(database->Initialize());
  Runtime::AssetBundle* roles = Bundle("actors/roles");
  ASSERT_NE(roles, nullptr);
  RenderAttachPool& pool = RenderAttachPool::Instance();
  pool.Initialize();

  // Pairs a description with the asset it came from, so part assets and the prefab's component go
  // through the same checks. The pointer refers into the loaded asset, which keeps ownership.
  struct Described {
    std::string asset;
    const RenderAttach* renderAttach;
  };
  std::vector<Described> described;
  for (const char* part : {"hero_body.asset", "hero_head.asset", "hero_hair.asset"}) {
    auto* data = roles->LoadAsset<ActorPartDataAsset>(part);
    ASSERT_NE(data, nullptr) << part;
    described.push_back({part, &data->renderAttach});
  }
  auto* npc = roles->LoadAsset<Runtime::GameObject>("npc.prefab");
  ASSERT_NE(npc, nullptr);
  ActorRender* npcRender = npc->GetComponent<ActorRender>();
  ASSERT_NE(npcRender, nullptr);
  described.push_back({"npc.prefab", &npcRender->renderAttach});
  auto* hero = roles->LoadAsset<Runtime::GameObject>("hero.prefab");
  ASSERT_NE(hero, nullptr);
  // The hero prefab needs the component, but its description is not added to the list; only its
  // renderers are examined further down.
  ASSERT_NE(hero->GetComponent<ActorRender>(), nullptr);

  for (const Described& d : described) {
    SCOPED_TRACE(d.asset);
    const RenderAttach& ra = *d.renderAttach;
    // Checked before the index is used to fetch a string from the pool.
    ASSERT_GE(ra.guidIndex, 0);
    std::string bundle, asset;
    ASSERT_TRUE(database->GuidToPath(StringPool::StringAt(ra.guidIndex), bundle, asset));
    // The guid has to lead back to the asset it was read from: for hero_body.asset the joined path
    // is "actors/roles/hero_body.asset".
    EXPECT_EQ(bundle + "/" + asset, "actors/roles/" + d.asset);
    // The count has to rise by exactly one per description, so a registration that adds nothing is
    // noticed.
    const int before = pool.GetRenderAttachCount();
    pool.RegisterRenderAttach(&ra);
    EXPECT_EQ(pool.GetRenderAttachCount(), before + 1);
    ASSERT_FALSE(ra.renderItems.empty());
    for (const RenderItem& item : ra.renderItems) {
      ASSERT_FALSE(item.meshGuids.empty());
      for (const MeshGuid& mesh : item.meshGuids) {
        // Overwrites the bundle and asset names of the description, which are no longer needed by
        // now.
        ASSERT_TRUE(database->GuidToPath(StringPool::StringAt(mesh.guidStrId), bundle, asset));
        ASSERT_NE(Bundle(bundle), nullptr) << bundle;
        EXPECT_NE(Bundle(bundle)->LoadAsset<Runtime::Mesh>(asset), nullptr) << bundle << " " << asset;
      }
    }
  }
  for (const auto* render : {npcRender, hero->GetComponent<ActorRender>()})
    for (const auto& renderer : render->renderAttach.renderers) {
      // Null and type are both tested before the static_cast below, which does no check of its
      // own.
      ASSERT_TRUE(renderer && renderer->IsA<Runtime::SkinnedMeshRenderer>());
      auto* skinned = static_cast<Runtime::SkinnedMeshRenderer*>(renderer.Get());
      EXPECT_EQ(skinned->sharedMesh(), nullptr) << skinned->gameObject()->name();
    }
  EXPECT_EQ(log.Texts(LogType::Error), std::vector<std::string>{});
  // The pool comes from Instance() and the string table is static, so both would otherwise carry
  // over into a later test.
  pool.Shutdown();
  StringPool::strings.clear();
}

// Checks the names in both settings against the manifest, then has the cut-scene map built from
// the same data.
TEST_F(SampleSettings, BackgroundDownloadsAndCutSceneNeedsNameBundlesOfTheManifest) {
  auto* steal = Setting<WebGLStealDownloadSetting>("misc/setting", "stealdownloadsetting.asset");
  ASSERT_NE(steal, nullptr);
  ASSERT_FALSE(steal->abList.empty());
  for (const auto& item : steal->abList) EXPECT_TRUE(InManifest(item.name)) << item.name;

  auto* cg = Setting<WebGLCgDepends>("misc/setting", "cgdepends.asset");
  ASSERT_NE(cg, nullptr);
  ASSERT_FALSE(cg->assetList.empty());
  for (const auto& scene : cg->assetList) {
    EXPECT_TRUE(InManifest(scene.bundleName)) << scene.bundleName;
    for (const auto& need : scene.list) EXPECT_TRUE(InManifest(need.bundleName)) << need.bundleName;
  }
  // Starts from an empty manifest, so the map is built against the entries of this one list and
  // not those of an earlier read.
  WebGLAssetBundleManifest::Clear();
  ASSERT_TRUE(WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(
      ReadText(UpdateDir() / ("AssetBundle.txt_" + AssetVersion() + ".txt"))));
  EXPECT_TRUE(WebGLAssetBundleManifest::BuildCGDependMap(*cg));
}

// Each shader is warmed through its own "w_" material; a misnamed material
// would leave its shader cold without an error.
TEST_F(SampleSettings, ShaderWarmupWarmsEveryShaderOfTheBundle) {
  Runtime::AssetBundle* shaders = Bundle("shaders");
  ASSERT_NE(shaders, nullptr);
  // The expected set comes from the bundle itself, so a newly added shader is covered without
  // touching the test.
  std::set<std::string> shaderNames;
  for (Runtime::Shader* shader : shaders->LoadAllAssets<Runtime::Shader>()) shaderNames.insert(shader->name());
  ASSERT_FALSE(shaderNames.empty());

  ShaderWarmup::Initialize(shaders);
  // Fetched by the same name constant the warm-up class exposes; its records show which shaders
  // were warmed.
  auto* collection = shaders->LoadAsset<Runtime::ShaderVariantCollection>(ShaderWarmup::kCollectionName);
  ASSERT_NE(collection, nullptr);
  std::set<std::string> warmed;
  for (const auto& record : collection->warmUps()) {
    warmed.insert(record.shaderName);
    EXPECT_GT(record.variantCount, 0) << record.shaderName;
  }
  // Equality works both ways: a shader left cold fails, and so does a warmed name that the bundle
  // does not hold.
  EXPECT_EQ(warmed, shaderNames);
  EXPECT_TRUE(ShaderWarmup::IsAllWamupComplete());
  EXPECT_EQ(log.CountContaining(LogType::Error, "Fail"), 0);
}

TEST_F(SampleSettings, TextWarmupAndTheEmojiTableRead) {
  auto* text = Setting<TextWarmupSetting>("misc/setting", "textwarmup.asset");
  ASSERT_NE(text, nullptr);
  ASSERT_FALSE(text->textList.empty());
  TextWarmup::Initialize(Bundle("misc/setting"));
  // Right after Initialize the whole list is still waiting, so the count equals the number of
  // texts in the setting.
  EXPECT_EQ(TextWarmup::WaitCount(), static_cast<int>(text->textList.size()));

  // A header line, then one emoji a line: at least eight tab-separated fields.
  auto* emoji = Setting<Runtime::TextAsset>("misc/setting", "emoji.txt");
  ASSERT_NE(emoji, nullptr);
  std::istringstream lines{std::string(emoji->text())};
  std::string line;
  // Reads past the header, so it is neither checked nor counted.
  std::getline(lines, line);
  int emojis = 0;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    // Seven tabs separate eight fields; further fields are accepted.
    EXPECT_GE(std::count(line.begin(), line.end(), '\t'), 7) << line;
    ++emojis;
  }
  // A table holding just its header would pass the loop unchecked, and fails here.
  EXPECT_GT(emojis, 0);
}

// The sound bundle: a mixer with its two groups, the two clips, the
// looping music, the click, and the template whose source names the music.
TEST_F(SampleSettings, TheSoundBundleHoldsTheMusicTheClickAndTheMusicsSource) {
  auto* mixer = Setting<Runtime::AudioMixer>("audio/sample", "sample.mixer");
  ASSERT_NE(mixer, nullptr);
  EXPECT_EQ(mixer->groupNames(), (std::vector<std::string>{"Music", "UI"}));
  auto* bgm = Setting<Vantor::AudioItem>("audio/sample", "bgm.asset");
  auto* click = Setting<Vantor::AudioItem>("audio/sample", "click.asset");
  // Both items are dereferenced below, so the test stops here if either is missing.
  ASSERT_TRUE(bgm && click);
  EXPECT_EQ(bgm->PlayMode(), Vantor::AudioItem::AudioPlayMode::SequenceLoop);
  // The size is asserted first because front() on an empty list is undefined.
  ASSERT_EQ(bgm->SubItemsArray()->size(), 1u);
  ASSERT_NE(bgm->SubItemsArray()->front().Clip(), nullptr);
  EXPECT_EQ(bgm->SubItemsArray()->front().Clip()->name(), "bgm");
  EXPECT_FLOAT_EQ(bgm->SubItemsArray()->front().Clip()->length(), 30.0f);
  ASSERT_NE(bgm->outputAudioMixerGroup.Get(), nullptr);
  EXPECT_EQ(bgm->outputAudioMixerGroup->name(), "Music");
  // Compares addresses: the group has to belong to the very mixer loaded above, not to another one
  // with equal groups.
  EXPECT_EQ(bgm->outputAudioMixerGroup->audioMixer(), mixer);
  ASSERT_EQ(click->SubItemsArray()->size(), 1u);
  EXPECT_FLOAT_EQ(click->SubItemsArray()->front().Clip()->length(), 0.03f);
  EXPECT_EQ(click->outputAudioMixerGroup->name(), "UI");
  EXPECT_TRUE(bgm->IsValid() && click->IsValid());
  auto* music = Setting<Runtime::GameObject>("audio/sample", "bgm_source.prefab");
  ASSERT_NE(music, nullptr);
  auto* source = music->GetComponent<WebGLWXAudioSource>();
  ASSERT_NE(source, nullptr);
  // The source refers to its music by bundle and asset name, and these have to spell the same pair
  // that loaded the music item above.
  EXPECT_EQ(source->bundleName, "audio/sample");
  EXPECT_EQ(source->assetName, "bgm.asset");
}

}  // namespace
}  // namespace SampleTest
