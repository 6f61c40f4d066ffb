/*
 * Checks how the bundle loader finds, serves and releases Lua files packed as text assets. The
 * helpers pack a fixture folder or in-memory pairs into a bundle, open it and hand it to the
 * loader; scripts then reach the files through require and dofile. The fixture's frame time and
 * low-memory flag steer the timed checks and the unloading. Tests keep the shared item after
 * adding it, so they can watch its open bundle and its remaining file count change. The login
 * bundle usually goes in first, because lookups depend on its name set.
 */
#include "host/lua_bundle_loader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/srp_time.h"
#include "host/lua_const.h"
#include "host/tests/host_lua_test.h"
#include "runtime/assets/bundle_file.h"
#include "runtime/assets/text_asset.h"

namespace HostTest {
namespace {

namespace fs = std::filesystem;
using Item = SrpEngine::WebGL::AssetBundleItem;

// Resolved from the path this source was compiled under, so the source tree must still be there
// when the tests run.
const fs::path kFixtures = fs::path(__FILE__).parent_path() / "fixtures";

// The stream is not checked: a file that cannot be opened reads as an empty vector.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Packs fixtures/lua/<folder> into the bundle "lua/<folder>" the way the
// packer does (lower-case paths, ".bytes" after ".lua") and opens it.
std::shared_ptr<Item> OpenLuaBundle(const std::string& folder, int assetCount = -1) {
  // A nested file keeps its folder in the asset name: "UI/Main.lua" under the root is packed as
  // "ui/main.lua.bytes". Files without the ".lua" ending are packed too, under their lower-case
  // names.
  Runtime::BundleFile::Contents contents;
  contents.bundleName = "lua/" + folder;
  fs::path root = kFixtures / "lua" / folder;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::string name = fs::relative(e.path(), root).generic_string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name.ends_with(".lua")) name += ".bytes";
    contents.entries.push_back({name, "TextAsset", "", ReadBytes(e.path())});
  }
  // Directory iteration has no fixed order; sorting makes the packed bundle the same on every file
  // system.
  std::sort(contents.entries.begin(), contents.entries.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  auto item = std::make_shared<Item>();
  item->abName = contents.bundleName;
  item->ab = Runtime::AssetBundle::LoadFromMemory(Runtime::BundleFile::Encode(contents));
  // A negative count means "as many as were packed". Any other value is taken as given, zero
  // included.
  item->assetCount = assetCount < 0 ? static_cast<int>(contents.entries.size()) : assetCount;
  return item;
}

// Lets a script ask, while its own chunk is running, whether a bundle is still open. This shows
// when the release happens relative to the compile and the run.
int BundleOpen(lua_State* L) {
  lua_pushboolean(L, Runtime::AssetBundle::FindOpen(luaL_checkstring(L, 1)) != nullptr);
  return 1;
}

class LuaBundleLoaderTest : public HostLuaTest {
 protected:
  // The base set-up must run first, since the loader is given the state made there. The low-memory
  // callback reads the field at each call, so a test can flip it halfway through.
  void SetUp() override {
    HostLuaTest::SetUp();
    SrpEngine::Modules::SRPTime::Update();  // the frame time is read afresh
    state->SetGlobalFunction("bundle_open", BundleOpen);
    loader = std::make_unique<LuaBundleLoader>(LuaBundleLoader::Services{{}, [this] { return lowMem; }, {}});
    loader->SetLuaState(state.get());
  }
  // The loader holds a raw pointer to the Lua state, so it goes before the base class tears the
  // state down.
  void TearDown() override {
    loader.reset();
    HostLuaTest::TearDown();
  }

  // The returned item is the one the loader was given, so a release by the loader shows up as an
  // empty "ab" in the test's copy of the pointer.
  std::shared_ptr<Item> Add(const std::string& folder, int assetCount = -1) {
    std::shared_ptr<Item> item = OpenLuaBundle(folder, assetCount);
    loader->TryAddLuaBundle(item->abName, item);
    return item;
  }
  // A bundle made here from (asset name, bytes) pairs.
  std::shared_ptr<Item> AddMade(const std::string& bundleName,
                                const std::vector<std::pair<std::string, std::string>>& files) {
    // Names go in unchanged: the caller writes them in packed form, lower-case and with
    // ".lua.bytes".
    Runtime::BundleFile::Contents contents;
    contents.bundleName = bundleName;
    for (const auto& [name, bytes] : files)
      contents.entries.push_back(
          {name, "TextAsset", "", std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    auto item = std::make_shared<Item>();
    item->abName = bundleName;
    item->ab = Runtime::AssetBundle::LoadFromMemory(Runtime::BundleFile::Encode(contents));
    item->assetCount = static_cast<int>(files.size());
    loader->TryAddLuaBundle(bundleName, item);
    return item;
  }
  // require(name) as the scripts write it; "error: <message>" on failure.
  std::string Require(const std::string& name) {
    // Clearing package.loaded first makes a repeated call reach the loader again instead of
    // returning the cached module. A module that returns nothing gives "true", which is how an
    // empty module shows here. The name is pasted between single quotes, so it must not contain
    // one.
    return Eval("(function() package.loaded['" + name + "'] = nil return require('" + name + "') end)()");
  }
  void AdvanceSeconds(double seconds) {
    clock.AdvanceRealTime(seconds);
    SrpEngine::Modules::SRPTime::Update();  // a new module-engine frame reads the clock again
  }

  bool lowMem = false;
  std::unique_ptr<LuaBundleLoader> loader;
};

TEST_F(LuaBundleLoaderTest, ModuleRunFileAndPlainNamesReadTheSameTextAsset) {
  Add("login_ab");
  std::shared_ptr<Item> cfg = Add("releasablecfg_ab");
  struct Case {
    const char* asked;
    const char* luaName;
  } names[] = {{"ui/main", "main.lua.bytes"},
               {"UI/Main.lua", "main.lua.bytes"},
               {"Main", "main.lua.bytes"},
               {"a.b.lua", "a.b.lua.bytes"},
               {"dir/Entry", "entry.lua.bytes"}};
  // The folder is dropped, the rest is lower-cased, and ".lua" is added if absent before ".bytes".
  // Dots inside a name survive: "a.b.lua" becomes "a.b.lua.bytes", not "b.lua.bytes".
  for (const Case& c : names) EXPECT_EQ(LuaBundleLoader::ToLuaName(c.asked), c.luaName) << c.asked;

  EXPECT_EQ(Require("ui.main"), "1");
  EXPECT_EQ(Run("dofile('UI/Main.lua')"), "");
  EXPECT_EQ(Require("Main"), "3");
  // The releasable configuration stays loaded and keeps its names.
  EXPECT_TRUE(cfg->ab);
  EXPECT_EQ(loader->releasableAbLuaNameSet->count("main.lua.bytes"), 1u);
  // One file was packed and three reads each took one off the count, leaving -2. Reaching zero
  // does not release this bundle, unlike the game bundle.
  EXPECT_EQ(cfg->assetCount, 1 - 3);
}

TEST_F(LuaBundleLoaderTest, EachNameIsServedOnceFromItsBundleThenFurtherDown) {
  Add("login_ab");
  Add("game_ab");
  Add("xinshou_ab");
  // Both bundles hold "shared". Serving it takes the name out of the game set, so the second
  // require falls through to the next set.
  EXPECT_EQ(Require("shared"), "game");
  EXPECT_EQ(Require("shared"), "xinshou");
  // No set holds it any more and there is no "lua/s": an error line, then an
  // empty module.
  EXPECT_EQ(Require("shared"), "true");
  EXPECT_TRUE(log.Has(Runtime::LogType::Error,
                      "[LuaBundleLoader] ReadFile, 不存在luaAbItem shared , lua/s, shared.lua.bytes"));
}

TEST_F(LuaBundleLoaderTest, NameInNoSetIsLookedForInTheFirstCharacterBundle) {
  // Once any bundle is in the map, a missing login set makes the loader log an error and use the
  // search paths. Adding the login bundle keeps the lookup on the bundle route.
  Add("login_ab");
  EXPECT_EQ(loader->GetAbName("zz.lua.bytes"), "lua/z");
  // The helper prefixes "lua/", so this becomes the bundle "lua/z" that names starting with "z"
  // map to.
  Add("z");
  EXPECT_EQ(Require("zz"), "zz");
  EXPECT_EQ(Require("zempty"), "true");  // an empty file is an empty module, not a missing one
  EXPECT_EQ(loader->GetAbName("9lives.lua.bytes"), "lua/9");
}

TEST_F(LuaBundleLoaderTest, BundleIsReleasedRightAfterItsLastFileIsCompiled) {
  Add("login_ab");
  // The count of 3 is used up by "shared", "g1" and "g2", so the third compile is the one that
  // triggers the release.
  std::shared_ptr<Item> game = Add("game_ab", 3);
  EXPECT_EQ(Require("shared"), "game");
  EXPECT_EQ(Require("g1"), "true");
  // g2 runs after its compile, by when the release pass has closed the bundle.
  EXPECT_EQ(Require("g2"), "false");
  EXPECT_FALSE(game->ab);
  EXPECT_EQ(Runtime::AssetBundle::FindOpen("lua/game_ab"), nullptr);
  EXPECT_TRUE(loader->gameAbLuaNameSet->empty());

  // A second read of one of them goes down the order, then to "lua/g",
  // which is not there: an empty module after the error line.
  EXPECT_EQ(Require("g1"), "true");
  EXPECT_TRUE(log.Has(Runtime::LogType::Error,
                      "[LuaBundleLoader] ReadFile, 不存在luaAbItem g1 , lua/g, g1.lua.bytes"));
}

TEST_F(LuaBundleLoaderTest, LoginFileAfterEnterGameSceneIsAnEmptyModule) {
  std::shared_ptr<Item> login = Add("login_ab");
  // Serving one file beforehand matters: a miss before any file was served is reported as a
  // missing module, not as an empty one.
  EXPECT_EQ(Require("entry"), "entry");
  loader->OnEnterGameScene();
  EXPECT_FALSE(login->ab);
  // "unread" is still in the login set, so the lookup stops at the released bundle and logs that,
  // rather than going on to "lua/u".
  EXPECT_EQ(Require("unread"), "true");
  EXPECT_EQ(Run("dofile('unread.lua')"), "");
  EXPECT_TRUE(log.Has(Runtime::LogType::Error,
                      "[LuaBundleLoader] ReadFile, AB已被释放，无法再请求加载 unread , lua/login_ab,  "
                      "unread.lua.bytes"));
}

// Before the loader has served any file there is nothing to stand for an
// empty chunk: a miss is a missing file for the runtime.
TEST_F(LuaBundleLoaderTest, MissBeforeAnyFileWasServedIsNotFound) {
  Add("login_ab");
  std::string first = Require("nowhere");
  EXPECT_NE(first.find("module 'nowhere' not found"), std::string::npos) << first;
  EXPECT_TRUE(log.Has(Runtime::LogType::Error,
                      "[LuaBundleLoader] ReadFile, 不存在luaAbItem nowhere , lua/n, nowhere.lua.bytes"));
  // After this one success the very same miss turns from "not found" into an empty module.
  EXPECT_EQ(Require("entry"), "entry");
  EXPECT_EQ(Require("nowhere"), "true");
}

// Bytes in a bundle are compiled as source only: a dumped function is refused.
TEST_F(LuaBundleLoaderTest, BinaryChunkInABundleIsRefused) {
  Add("login_ab");
  // The bundle is called "lua/b" so that the first-character rule leads "bin" to it.
  AddMade("lua/b", {{"bin.lua.bytes", Bytes("string.dump(function() ran = true end)")}});
  std::string result = Require("bin");
  EXPECT_NE(result.find("attempt to load chunk with wrong mode"), std::string::npos) << result;
  // The global stays unset, which shows the dumped function was not run.
  EXPECT_EQ(Eval("ran"), "nil");
}

TEST_F(LuaBundleLoaderTest, DebuggerNamesChunksByBundleAndAssetPath) {
  Add("login_ab");
  const char* source = "return debug.getinfo(1, 'S').source";
  AddMade("lua/d", {{"ui/deep/dbg.lua.bytes", source}, {"dbg2.lua.bytes", source}});
  LuaConst::openLuaDebugger = true;
  std::string deep = Require("ui.deep.Dbg");
  // The flag is static and would carry over into other tests, so it is put back here, which also
  // sets up the second case.
  LuaConst::openLuaDebugger = false;
  std::string plain = Require("dbg2");
  EXPECT_EQ(deep, "@lua/d/ui/deep/dbg.lua.bytes");
  EXPECT_EQ(plain, "@dbg2");  // off: the name asked for
}

TEST_F(LuaBundleLoaderTest, BytesAreHandedOverInPlaceAndUnloadedAfterCompileOnLowMemory) {
  std::shared_ptr<Item> login = Add("login_ab");
  // Loading the asset directly gives the object the loader will use too, so the address check
  // below can show that the bytes were not copied.
  Runtime::TextAsset* entry = login->ab->LoadAsset<Runtime::TextAsset>("entry.lua.bytes");
  // The reference turns false when the asset is destroyed, so it observes the unload without
  // touching a dead object.
  Runtime::Ref<Runtime::TextAsset> held(entry);
  Runtime::Lua::FileBytes bytes = loader->ReadFile("entry");
  EXPECT_EQ(static_cast<const void*>(bytes.data), static_cast<const void*>(entry->data()));
  EXPECT_EQ(bytes.size, entry->dataSize());
  loader->UnloadTextAssets();
  EXPECT_TRUE(held) << "kept when memory is not low";

  lowMem = true;
  Runtime::Ref<Runtime::TextAsset> login2(login->ab->LoadAsset<Runtime::TextAsset>("login.lua.bytes"));
  EXPECT_EQ(Require("login"), "login");
  EXPECT_FALSE(login2) << "unloaded by the release pass after the compile";
}

TEST_F(LuaBundleLoaderTest, EmptyMapAndMissingLoginSetUseTheSearchPaths) {
  // With no bundle added the search path is the normal route, so no error is expected. Later the
  // same file is still found, but the absent login set is logged.
  loader->AddSearchPath((kFixtures / "search").string());
  EXPECT_EQ(Require("plain"), "from the search path");
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "BigBug"), 0);

  Add("game_ab");  // the login bundle never came
  EXPECT_EQ(Require("plain"), "from the search path");
  EXPECT_TRUE(log.Has(Runtime::LogType::Error,
                      "[LuaBundleLoader] BigBug,  loginAB还没有初始完毕？不符合预期， plain"));
}

// Unlike ToLuaName, this lookup neither lower-cases nor strips folders: with "main.lua.bytes" in
// the set, "main" matches while "Main" and "ui/main" do not.
TEST_F(LuaBundleLoaderTest, ReleasableNamesAreMatchedAsPassed) {
  Add("login_ab");
  EXPECT_FALSE(loader->IsReleasableLua("main"));
  Add("releasablecfg_ab");
  EXPECT_TRUE(loader->IsReleasableLua("main"));
  EXPECT_FALSE(loader->IsReleasableLua("Main"));
  EXPECT_FALSE(loader->IsReleasableLua("ui/main"));
}

TEST_F(LuaBundleLoaderTest, FirstItemOfANameStays) {
  std::shared_ptr<Item> first = Add("login_ab");
  // This item has no open bundle; had it replaced the first, the login files would no longer be
  // readable.
  std::shared_ptr<Item> second = std::make_shared<Item>();
  second->abName = "lua/login_ab";
  loader->TryAddLuaBundle("lua/login_ab", second);
  EXPECT_EQ(loader->luabDic.at("lua/login_ab"), first);
}

TEST_F(LuaBundleLoaderTest, RequireLuaFilePassesTheNameAsAnArgument) {
  Add("login_ab");
  EXPECT_NO_THROW(loader->RequireLuaFile("login"));
  EXPECT_EQ(Eval("package.loaded.login"), "login");
  // A quote in the name stays part of the name (a miss, so an empty module).
  EXPECT_NO_THROW(loader->RequireLuaFile("x\") injected = true --"));
  EXPECT_EQ(Eval("package.loaded['x\") injected = true --']"), "true");
  // Had the name been pasted into source text, its quote would have closed the string and the
  // assignment after it would have run.
  EXPECT_EQ(Eval("injected"), "nil");
}

TEST_F(LuaBundleLoaderTest, LoginCheckThirtySecondsAfterEnteringTheGameScene) {
  engine->Start();
  std::shared_ptr<Item> login = Add("login_ab");
  EXPECT_EQ(Require("entry"), "entry");
  loader->OnEnterGameScene();
  // The deadline is the current frame time, still 0 here, plus 30 seconds.
  EXPECT_EQ(loader->nextCheckLoginLuaAbUnloadStateTime, 30);

  // Released in time: nothing to report.
  AdvanceSeconds(30);
  loader->Update();
  // Zero means that no check is pending.
  EXPECT_EQ(loader->nextCheckLoginLuaAbUnloadStateTime, 0);
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "优化失效"), 0);

  // Loaded again meanwhile: reported once, with the files never required.
  loader->OnEnterGameScene();
  // This has to follow OnEnterGameScene, which releases the bundle and sets the new deadline of
  // 60. Putting an open bundle back imitates a reload.
  login->ab = OpenLuaBundle("login_ab")->ab;
  // The time is now 59, just short of the deadline; the 1.5 seconds added next bring it to 60.5.
  AdvanceSeconds(29);
  loader->Update();
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "优化失效"), 0);
  AdvanceSeconds(1.5);
  loader->Update();
  // A second update past the deadline must add nothing, as the first one has cleared the check.
  loader->Update();
  std::vector<std::string> errors = log.Texts(Runtime::LogType::Error);
  std::vector<std::string> expected = {
      "[LuaBundleLoader] 优化失效, 没有释放掉loginLuaAb，将占用额外内存, 请重新收集, lua/login_ab",
      "[LuaBundleLoader] 未Require的文件：,  login.lua.bytes",
      "[LuaBundleLoader] 未Require的文件：,  unread.lua.bytes"};
  EXPECT_EQ(errors, expected);
}

TEST_F(LuaBundleLoaderTest, GameCheckReportsNoviceGameAndConfigBundlesStillLoaded) {
  engine->Start();
  Add("login_ab");
  Add("game_ab");
  Add("xinshou_ab");
  EXPECT_EQ(Require("x1"), "x1");
  loader->OnStartRequireGameLua();
  AdvanceSeconds(31);
  loader->Update();
  // "x1" was required and so is not listed. "shared" appears twice because each bundle keeps its
  // own set of unread names.
  std::vector<std::string> expected = {
      "[LuaBundleLoader] 优化失效, 没有释放掉xinshouLuaAb，将占用额外内存, 请重新收集,  lua/xinshou_ab",
      "[LuaBundleLoader] 未Require的文件：,  shared.lua.bytes",
      "[LuaBundleLoader] 优化失效, 没有释放掉gameLuaAb，将占用额外内存, 请重新收集,  lua/game_ab",
      "[LuaBundleLoader] 未Require的文件：,  g1.lua.bytes",
      "[LuaBundleLoader] 未Require的文件：,  g2.lua.bytes",
      "[LuaBundleLoader] 未Require的文件：,  shared.lua.bytes"};
  EXPECT_EQ(log.Texts(Runtime::LogType::Error), expected);
}

}  // namespace
}  // namespace HostTest
