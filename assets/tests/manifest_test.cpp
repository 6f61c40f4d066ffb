// The bundle manifest, the string pool's ring, the asset database and the
// cut-scene dependencies.
#include <gtest/gtest.h>

#include "assets/pools/string_pool.h"
#include "assets/download/webgl_asset_bundle_manifest.h"
#include "assets/pools/webgl_asset_database.h"
#include "assets/webgl_game_engine_event.h"
#include "core/device/system_infos.h"
#include "runtime/log.h"

namespace {

using SrpEngine::WebGL::StringPool;
using SrpEngine::WebGL::WebGLAssetBundleManifest;
using SrpEngine::WebGL::WebGLGameEngineEvent;
using Strings = std::vector<std::string>;

// Copies the returned dependency range into a plain vector, so a test can compare it by value with
// a braced list. A name that isn't in the table gives an empty vector, the same as a bundle
// without dependencies.
Strings Deps(std::string_view name) {
  const auto deps = WebGLAssetBundleManifest::GetABDepList(name);
  return Strings(deps.begin(), deps.end());
}

// The manifest and the role facts are static state that outlives a test. The table is cleared on
// both sides of a test because a leftover row would make the next parse fail as a repeated name,
// and the role facts are reset because they decide which cut-scene dependencies a look-up adds.
class ManifestTest : public ::testing::Test {
 protected:
  void SetUp() override { WebGLAssetBundleManifest::Clear(); }
  void TearDown() override {
    WebGLAssetBundleManifest::Clear();
    WebGLGameEngineEvent::ResetRoleFacts();
  }
  Runtime::LogCapture log;
};

TEST_F(ManifestTest, TwoLinesWithDependencies) {
  // A line reads name, md5, size, asset count, then the dependency names, split at blanks. "a 0123
  // 100 2 b c" therefore gives md5 "0123", size 100, two assets and the dependencies b and c,
  // while b's line stops after the count and has none.
  ASSERT_TRUE(WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt("a 0123 100 2 b c\nb 4567 50 1\n"));
  std::string md5;
  std::int32_t size = -1;
  ASSERT_TRUE(WebGLAssetBundleManifest::TryGetInfo("a", md5, size));
  EXPECT_EQ(md5, "0123");
  EXPECT_EQ(size, 100);
  EXPECT_EQ(WebGLAssetBundleManifest::GetABAssetCount("a"), 2);
  EXPECT_EQ(Deps("a"), (Strings{"b", "c"}));
  EXPECT_EQ(WebGLAssetBundleManifest::TryGetABSize("b"), 50);
  EXPECT_TRUE(Deps("b").empty());
  EXPECT_TRUE(Deps("zzz").empty());
  EXPECT_EQ(WebGLAssetBundleManifest::GetAssetBundleNameList(), (Strings{"a", "b"}));

  // The outputs still hold "0123" and 100 from the look-up of "a". A miss has to overwrite both,
  // so a caller that ignores the result doesn't go on with another bundle's data.
  EXPECT_FALSE(WebGLAssetBundleManifest::TryGetInfo("missing", md5, size));
  EXPECT_EQ(md5, "");
  EXPECT_EQ(size, 0);
  EXPECT_EQ(WebGLAssetBundleManifest::TryGetABSize("missing"), 0);
  EXPECT_EQ(WebGLAssetBundleManifest::GetABAssetCount("missing"), 0);
  EXPECT_TRUE(log.Lines().empty());
}

// Each row pairs a text with the parse result and the names left in the table afterwards. A
// failing parse stops at the bad line but keeps the rows before it. A line with too few fields is
// passed over without failing.
TEST_F(ManifestTest, LineRules) {
  struct Case {
    const char* name;
    const char* text;
    bool ok;
    Strings bundles;
  };
  // In the row with two blanks, "b 2  2 2" splits into b, 2, an empty field, 2 and 2. The size is
  // the empty field, so parsing stops there: a stays and c is not reached. 2147483648 is one more
  // than a signed 32-bit integer holds, while -5 and +7 both parse as numbers.
  const Case cases[] = {
      {"blank line ends the table", "a 1 1 1\n\nb 2 2 2\n", true, {"a"}},
      {"blank CRLF line ends the table", "a 1 1 1\r\n\r\nb 2 2 2\r\n", true, {"a"}},
      {"three fields are skipped", "a 1 1\nb 2 2 2\n", true, {"b"}},
      {"no final line feed", "a 1 1 1\nb 2 2 2", true, {"a", "b"}},
      {"two blanks make an empty size", "a 1 1 1\nb 2  2 2\nc 3 3 3\n", false, {"a"}},
      {"bad asset count", "a 1 1 x\n", false, {}},
      {"repeated name", "a 1 1 1\na 2 2 2\nc 1 1 1\n", false, {"a"}},
      {"size beyond 32 bits", "a 1 2147483648 1\n", false, {}},
      {"signed and padded numbers", "a 1 -5 +7\r\n", true, {"a"}},
      {"empty text", "", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WebGLAssetBundleManifest::Clear();
    EXPECT_EQ(WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(c.text), c.ok);
    EXPECT_EQ(WebGLAssetBundleManifest::GetAssetBundleNameList(), c.bundles);
    // A failed parse logs exactly one error and a successful one logs none, even when it skips a
    // line or stops at a blank one.
    EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "AnaylzyeAssetBundleTxt"), c.ok ? 0 : 1);
    // The capture is shared by the whole loop, so without this an error from one row would be
    // counted again in the next.
    log.Clear();
  }
}

TEST_F(ManifestTest, CarriageReturnsAreTolerated) {
  ASSERT_TRUE(WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt("a m 10 3 d1 d2\r\nb m 5 1\r\n"));
  EXPECT_EQ(Deps("a"), (Strings{"d1", "d2"}));
  EXPECT_EQ(WebGLAssetBundleManifest::GetABAssetCount("a"), 3);
  EXPECT_EQ(WebGLAssetBundleManifest::GetABAssetCount("b"), 1);
  WebGLAssetBundleManifest::Clear();
  // A carriage return is dropped wherever it stands, not just before the line feed. It doesn't
  // separate fields either: "x\ry" becomes the single name "xy".
  ASSERT_TRUE(WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt("c m 1 1 x\ry z\r\n"));
  EXPECT_EQ(Deps("c"), (Strings{"xy", "z"}));
}

// Lines split at every blank, so a trailing blank or two blanks between
// names leave empty fields in the dependency list; none of them is a name.
TEST_F(ManifestTest, EmptyDependencyFieldsAreSkipped) {
  struct Case {
    const char* text;
    Strings deps;
  };
  const Case cases[] = {
      {"a m 1 1 b \n", {"b"}},
      {"a m 1 1 b  c\n", {"b", "c"}},
      {"a m 1 1  b\n", {"b"}},
      {"a m 1 1 b \r\n", {"b"}},
      {"a m 1 1 \n", {}},
      {"a m 1 1  \r\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WebGLAssetBundleManifest::Clear();
    ASSERT_TRUE(WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(c.text));
    // The size is checked on the returned range itself as well as on the copied names, so both
    // must leave out the empty fields. "b  c" splits into three fields but has to report two
    // dependencies.
    const auto deps = WebGLAssetBundleManifest::GetABDepList("a");
    ASSERT_EQ(deps.size(), c.deps.size());
    EXPECT_EQ(Strings(deps.begin(), deps.end()), c.deps);
    // The asset count is the number written in the fourth field. It is not derived from the
    // dependency names, so empty fields after it don't change it.
    EXPECT_EQ(WebGLAssetBundleManifest::GetABAssetCount("a"), 1);
  }
}

// Parsing adds to the existing table instead of replacing it, so reading the same text again meets
// "a" a second time and fails. Clear is required before a reload, and it also recovers from the
// failed parse.
TEST_F(ManifestTest, SecondParseWithoutClearStopsAtTheRepeatedDependencyList) {
  ASSERT_TRUE(WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt("a 1 1 1 b\n"));
  EXPECT_FALSE(WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt("a 1 1 1 b\n"));
  WebGLAssetBundleManifest::Clear();
  EXPECT_FALSE(WebGLAssetBundleManifest::HasTable());
  EXPECT_TRUE(WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt("a 1 1 1 b\n"));
}

TEST_F(ManifestTest, CutSceneDependenciesFollowTheRoleIndex) {
  ASSERT_TRUE(WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt("cg1 m 1 1 own\nm1 m 1 1\nm2 m 1 1\n"));
  SrpEngine::WebGL::WebGLCgDepends depends;
  // The numbers beside a dependency are the role indices it applies to: m1 serves roles 1 and 2,
  // m2 serves role 2 alone.
  depends.assetList.push_back({"cg1", {{"m1", {1, 2}}, {"m2", {2}}}});
  ASSERT_TRUE(WebGLAssetBundleManifest::BuildCGDependMap(depends));

  // The last argument is the role index here and in OnRoleChangeProf below. Index 2 matches both
  // m1 and m2, and they follow the bundle's own dependency. The look-up reads the current index at
  // each call, so a change of role shows without building the map again.
  WebGLGameEngineEvent::OnReqRoleLogin(3, 1, 0, 2);
  EXPECT_EQ(Deps("cg1"), (Strings{"own", "m1", "m2"}));
  WebGLGameEngineEvent::OnRoleChangeProf(1, 0, 1);
  EXPECT_EQ(Deps("cg1"), (Strings{"own", "m1"}));
  // No list for this role index: the bundle's own dependencies.
  WebGLGameEngineEvent::OnRoleChangeProf(1, 0, 7);
  EXPECT_EQ(Deps("cg1"), (Strings{"own"}));
  // The stored list itself is untouched.
  EXPECT_EQ(Deps("m1").size(), 0u);

  // The map already has an entry for cg1, so building it again from the same data is refused with
  // one logged error.
  EXPECT_FALSE(WebGLAssetBundleManifest::BuildCGDependMap(depends));
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "BuildCGDependMap"), 1);
}

// The pool has two separate stores: the fixed table filled by Initialize and read by StringAt, and
// a ring of 2000 slots, ids 0 to 1999, written by LuaStringToId and read by IdToLuaString.
TEST(StringPoolTest, RingWrapsAtTheTwoThousandAndFirstText) {
  SrpEngine::WebGL::WebGLStringPoolSetting setting;
  setting.strings = {"zero", "one"};
  StringPool::Initialize(setting);
  EXPECT_EQ(StringPool::strings, (Strings{"zero", "one"}));
  EXPECT_EQ(StringPool::StringAt(1), "one");
  EXPECT_EQ(StringPool::StringAt(2), "");
  EXPECT_EQ(StringPool::StringAt(-1), "");

  // Empty and absent texts share the id -1 and take no slot, which is why the loop below can still
  // expect its first text at id 0.
  EXPECT_EQ(StringPool::LuaStringToId(""), -1);
  EXPECT_EQ(StringPool::LuaStringToId(std::nullopt), -1);
  // Two kinds of miss are kept apart. Id 5 lies inside the ring but has not been written, so there
  // is no value. Ids -1 and 2000 lie outside it and give an empty text.
  EXPECT_FALSE(StringPool::IdToLuaString(5).has_value());
  EXPECT_EQ(StringPool::IdToLuaString(-1), std::optional<std::string_view>(""));
  EXPECT_EQ(StringPool::IdToLuaString(2000), std::optional<std::string_view>(""));

  for (int i = 0; i < 2000; ++i) ASSERT_EQ(StringPool::LuaStringToId("t" + std::to_string(i)), i);
  EXPECT_EQ(StringPool::IdToLuaString(1999), std::optional<std::string_view>("t1999"));
  // The 2001st text goes back to slot 0 and replaces "t0", while slot 1 still holds "t1". An id is
  // therefore good only until the ring has come round to its slot again.
  EXPECT_EQ(StringPool::LuaStringToId("again"), 0);
  EXPECT_EQ(StringPool::IdToLuaString(0), std::optional<std::string_view>("again"));
  EXPECT_EQ(StringPool::IdToLuaString(1), std::optional<std::string_view>("t1"));
  // Texts are not compared: the same text takes a second slot.
  EXPECT_EQ(StringPool::LuaStringToId("again"), 1);

  // Initializing again also forgets the ring: the count returns to 0 and slot 0 reads as
  // unwritten, though it held "again" a moment ago.
  StringPool::Initialize(setting);
  EXPECT_EQ(StringPool::luaStrCount(), 0);
  EXPECT_FALSE(StringPool::IdToLuaString(0).has_value());
}

TEST(AssetDatabaseTest, GuidsResolveThroughTheStringTable) {
  Runtime::LogCapture log;
  SrpEngine::WebGL::WebGLStringPoolSetting setting;
  setting.strings = {"g1", "bundle/a", "tex.png", "g2", "mesh.asset"};
  StringPool::Initialize(setting);

  // Bundle mode must be on before Initialize, because outside it the database builds nothing, as
  // the second half of this test shows.
  SrpEngine::SystemInfos::SetIsAssetBundle(true);
  SrpEngine::WebGL::WebGLAssetDatabase database;
  // A row holds three indices into the string table: guid, bundle, asset. {3, 1, 4} reads as g2,
  // bundle/a and mesh.asset. The third row repeats guid index 0, and index 99 lies beyond the five
  // strings.
  database.assetList = {{0, 1, 2}, {3, 1, 4}, {0, 1, 4}, {99, 1, 2}};
  EXPECT_FALSE(database.Initialize());  // g1 twice
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "repeated guid g1"), 1);
  // Initialize empties the list even when it reports a repeated guid. Look-ups use what was built
  // from it, so g2 still resolves after the failure.
  EXPECT_TRUE(database.assetList.empty());
  std::string bundle, asset;
  ASSERT_TRUE(database.GuidToPath("g2", bundle, asset));
  EXPECT_EQ(bundle, "bundle/a");
  EXPECT_EQ(asset, "mesh.asset");
  EXPECT_FALSE(database.GuidToPath("nope", bundle, asset));
  EXPECT_EQ(bundle, "");
  EXPECT_EQ(asset, "");

  SrpEngine::WebGL::WebGLAssetDatabase outsideBundleMode;
  outsideBundleMode.assetList = {{0, 1, 2}};
  // The mode is read when Initialize runs, not when the database is made. Outside bundle mode the
  // call succeeds with no entries and still drops the list.
  SrpEngine::SystemInfos::SetIsAssetBundle(false);
  EXPECT_TRUE(outsideBundleMode.Initialize());
  EXPECT_EQ(outsideBundleMode.Count(), 0u);
  EXPECT_TRUE(outsideBundleMode.assetList.empty());
}

}  // namespace
