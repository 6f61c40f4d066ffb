// The boot's path through the packed fixtures: the manifest fetched as text,
// the settings bundle downloaded and its records put in place, then bundles
// that the records name.
#include <gtest/gtest.h>

#include <sstream>

#include "assets/asset_settings_types.h"
#include "assets/pools/string_pool.h"
#include "assets/tests/download_fixture.h"
#include "assets/webgl_base_res.h"
#include "assets/download/webgl_cg_depends.h"
#include "assets/webgl_game_engine_event.h"
#include "core/device/system_infos.h"
#include "runtime/assets/text_asset.h"

namespace AssetsTest {
namespace {

using namespace SrpEngine::WebGL;

const fs::path kServer = fs::path(GAME_TEST_DATA_DIR) / "server";

// Serves every file below `root` at its relative path.
void ServeFolder(TestSupport::HttpTestServer& server, const fs::path& root) {
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // The iterator yields folders as well as files, and only files have content to serve.
    if (!entry.is_regular_file()) continue;
    // generic_string joins the parts with forward slashes on every platform, so the key is a valid
    // URL path: server/LuaAssetBundle/x is served as /LuaAssetBundle/x.
    server.SetContent("/" + fs::relative(entry.path(), root).generic_string(), ReadFile(entry.path()));
  }
}

// Serves the packed fixtures from the primary server and turns the callback style of the loaders
// into plain calls: Get and Download start a request, step until its callback has run, then return
// what it delivered.
class SettingsBundleTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    // Checked before serving, since the directory iterator throws on a missing folder. A failed
    // ASSERT here leaves SetUp, and gtest then skips the test body but still runs TearDown.
    ASSERT_TRUE(fs::exists(kServer / "AssetBundle.txt_7.txt")) << kServer;
    ServeFolder(primary, kServer);
    RegisterAssetSettingsTypes();
    SrpEngine::SystemInfos::SetIsAssetBundle(true);
  }
  // Role facts and the bundle flag are static state that would leak into the next test, so both
  // are put back before the base class tears down.
  void TearDown() override {
    WebGLGameEngineEvent::ResetRoleFacts();
    SrpEngine::SystemInfos::SetIsAssetBundle(false);
    DownloadTest::TearDown();
  }

  // Gives the body on success, "FAILED" when the request reports failure and an empty string when
  // no answer came. The optional tells an empty body from no answer yet.
  std::string Get(const std::string& path) {
    std::optional<std::string> text;
    WebGLLoadUtility::RequestGet(
        primary.Url() + path, [&](bool ok, const std::string& t) { text = ok ? t : std::string("FAILED"); },
        3, 15, true);
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only return from void
    // functions.
    EXPECT_TRUE(StepUntil([&] { return text.has_value(); }));
    return text.value_or("");
  }
  // Returns the bundle of the latest answer recorded under the name, or null if nothing was
  // recorded.
  Runtime::AssetBundle* Download(const std::string& name, LoadPriority priority = LoadPriority::WxSync) {
    WebGLLoadUtility::DownloadAssetBundle(name, Record(name), priority);
    EXPECT_TRUE(StepUntil([&] { return Answered(name); }));
    return answers[name].empty() ? nullptr : answers[name].back().bundle;
  }
};

TEST_F(SettingsBundleTest, BootPathThroughThePackedFixtures) {
  ASSERT_TRUE(WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(Get("/AssetBundle.txt_7.txt")));
  // The comparison covers the order too: the names are expected sorted.
  EXPECT_EQ(WebGLAssetBundleManifest::GetAssetBundleNameList(),
            (std::vector<std::string>{"cg/intro", "misc/setting", "ui/common", "ui/icons"}));
  EXPECT_EQ(WebGLAssetBundleManifest::GetABAssetCount("ui/icons"), 2);
  // The manifest's copy is kept for the next run.
  EXPECT_TRUE(fs::exists(persistent.path() / "AssetBundle.txt_7.txt"));

  Runtime::AssetBundle* setting = Download("misc/setting");
  ASSERT_NE(setting, nullptr);
  auto* strings = setting->LoadAsset<WebGLStringPoolSetting>("stringpool.asset");
  auto* database = setting->LoadAsset<WebGLAssetDatabase>("database.asset");
  auto* baseResSetting = setting->LoadAsset<WebGLBaseResSetting>("baseressetting.asset");
  auto* cg = setting->LoadAsset<WebGLCgDepends>("cgdepends.asset");
  // One assertion covers all four pointers, which are dereferenced from here on.
  ASSERT_TRUE(strings && database && baseResSetting && cg);

  StringPool::Initialize(*strings);
  ASSERT_TRUE(database->Initialize());
  WebGLBundleCache::database = database;
  auto baseRes = std::make_shared<WebGLBaseRes>();
  baseRes->Initialize(*baseResSetting);
  // The cache shares this object with the local baseRes, so the checks below read the same data
  // the cache uses.
  WebGLBundleCache::baseRes = baseRes;
  ASSERT_TRUE(WebGLAssetBundleManifest::BuildCGDependMap(*cg));

  std::string bundle, asset;
  ASSERT_TRUE(WebGLBundleCache::database->GuidToPath("guid-2", bundle, asset));
  EXPECT_EQ(bundle, "ui/icons");
  EXPECT_EQ(asset, "icon_1.txt");
  EXPECT_EQ(baseRes->iconDir, "ui/icons/item_");
  EXPECT_EQ(baseRes->iconCacheCount, 120);
  EXPECT_EQ(baseRes->preDownloadNames, (std::vector<std::string>{"ui/common", "ui/icons"}));
  EXPECT_EQ(baseRes->GetAssetUnloadPolicy("ui/icons", "icon_1.txt"),
            WebGLMemory::AssetUnloadPolicy::UnloadInMemWarm);
  EXPECT_EQ(baseRes->GetAssetUnloadPolicy("ui/common", "panel.txt"),
            WebGLMemory::AssetUnloadPolicy::NotUnload);

  WebGLGameEngineEvent::OnReqRoleLogin(1, 1, 1, 2);
  const auto deps = WebGLAssetBundleManifest::GetABDepList("cg/intro");
  // Copied into a vector so that order and repeats are compared: ui/common is expected both first
  // and last, so the list is not reduced to unique names.
  EXPECT_EQ(std::vector<std::string>(deps.begin(), deps.end()),
            (std::vector<std::string>{"ui/common", "ui/icons", "ui/common"}));

  // A keep-list bundle is kept until the game stops.
  Runtime::Ref<Runtime::AssetBundle> common = Download("ui/common", LoadPriority::Normal);
  ASSERT_TRUE(common);
  EXPECT_EQ(WebGLBundleCache::State("ui/common"), WebGLBundleCache::AssetBundleState::LoadedAndDontDestroy);
  WebGLBundleCache::ReleaseAssetBundle("ui/common");
  // Several frames give a deferred release the chance to act. The Ref turns false once its object
  // is destroyed, so it still being true shows that the bundle survived.
  for (int i = 0; i < 5; ++i) engine.RunFrame();
  ASSERT_TRUE(common);
  auto* panel = common->LoadAsset<Runtime::TextAsset>("panel.txt");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->text(), "the common panel\n");

  // The Lua bundle, with md5 and size from the Lua list.
  std::istringstream list(Get("/LuaAssetBundle/lua_md5_list.txt_8"));
  std::string suffixes, name, md5;
  std::int32_t size = 0, count = 0;
  // Takes the whole first line, the suffixes, so that the extraction below starts at the first
  // record: name, md5, size, count. Without it "_sfx" would be read as the name.
  std::getline(list, suffixes);
  EXPECT_EQ(suffixes, "_sfx");
  ASSERT_TRUE(list >> name >> md5 >> size >> count);
  EXPECT_EQ(name, "lua/login_ab");
  // The answer is recorded under "lua", not under the bundle's name, so the lookups below use that
  // key.
  WebGLLoadUtility::DownloadLuaAssetBundle(name, md5, size, Record("lua"));
  ASSERT_TRUE(StepUntil([&] { return Answered("lua"); }));
  ASSERT_NE(answers["lua"][0].bundle, nullptr);
  auto* login = answers["lua"][0].bundle->LoadAsset<Runtime::TextAsset>("login.lua.bytes");
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(login->text(), "return { ok = true }\n");
  // The md5 is part of the stored file's name: lua/login_ab becomes lua/login_ab_, then the md5,
  // then .ab.
  EXPECT_TRUE(fs::exists(persistent.path() / "LuaAssetBundle" / "lua" / ("login_ab_" + md5 + ".ab")));

  // Stopping the game also destroys bundles marked as not to be destroyed. The settings and Lua
  // bundles go too, as the empty list shows, so the raw bundle pointers above must not be used
  // after this.
  WebGLBundleCache::OnGameStop();
  EXPECT_FALSE(common);
  EXPECT_TRUE(Runtime::AssetBundle::GetAllLoadedAssetBundles().empty());
}

}  // namespace
}  // namespace AssetsTest
