// The material pool (stripped textures loaded once per material, applied in
// one pass to the material and its tracked clones) and the material manager
// (per-renderer clones, restored and checked for dead renderers).
#include "assets/pools/material_pools.h"

#include <gtest/gtest.h>

#include "assets/attach/material_mgr.h"
#include "assets/pools/string_pool.h"
#include "assets/tests/pool_fixture.h"
#include "assets/pools/typed_asset_pools.h"
#include "assets/pools/webgl_asset_database.h"
#include "core/device/system_infos.h"
#include "runtime/scene/game_object.h"

namespace AssetsTest {
namespace {

using namespace SrpEngine::WebGL;
using Runtime::LogType;
using Runtime::Material;

// String ids of the test's string pool.
enum Id : int { kLodGuid, kMainTex, kBumpMap, kGuidA, kGuidB, kGuidMissing, kBundle, kBundleExtra, kA, kB, kLod, kMissing };

// Runs the real texture and material pools over two small bundles. A material's entries name guids
// by string id, the database turns a guid into a bundle and an asset, and the texture pool loads
// that asset. Derived tests get the same setup.
class MaterialPoolsTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    // Comes first because the database and the material pool keep nothing outside bundle mode.
    SrpEngine::SystemInfos::SetIsAssetBundle(true);
    // The order must match the enum Id, whose values are used as indices into this list: kGuidA is
    // 3 and finds "ga", kMissing is 11 and finds "missing.png". An entry inserted in just one of
    // the two shifts every id after it.
    StringPool::strings = {"glod", "_MainTex", "_BumpMap", "ga", "gb", "gmissing", "textures/world",
                           "textures/extra", "a.png", "b.png", "lod.png", "missing.png"};
    auto* database = Runtime::New<WebGLAssetDatabase>();
    // missing.png has a row here but is not added to its bundle below. Its guid resolves and the
    // failure comes from the load itself, which is the path the retry test needs.
    database->assetList = {{kGuidA, kBundle, kA}, {kGuidB, kBundleExtra, kB}, {kLodGuid, kBundle, kLod},
                           {kGuidMissing, kBundle, kMissing}};
    ASSERT_TRUE(database->Initialize());
    WebGLBundleCache::database = database;
    TexturePools::Instance().Initialize();
    steppedPools.push_back(&TexturePools::Instance().pools);
    MaterialPools::Instance().Initialize();
    AddBundle("textures/world", {Texture("a.png"), Texture("lod.png")});
    AddBundle("textures/extra", {Texture("b.png")});
    material = Runtime::New<Material>();
    material->SetName("hero");
  }
  // Stops the users before what they use: the manager's clones are tracked in the material pool,
  // and the material pool holds references into the texture pool. After that the database pointer,
  // the strings and the bundle mode go back, since they are global and would reach the next test.
  void TearDown() override {
    MaterialMgr::Instance().OnGameStop();
    MaterialPools::Instance().OnGameStop();
    TexturePools::Instance().OnGameStop();
    steppedPools.clear();
    WebGLBundleCache::database = nullptr;
    StringPool::strings.clear();
    SrpEngine::SystemInfos::SetIsAssetBundle(false);
    PoolTest::TearDown();
  }
  // Gives 0 both for a texture the pool doesn't know and for one it still keeps with no users, so
  // an expected 0 says that nobody holds it, not that it has been unloaded.
  int TextureRefs(const std::string& bundle, const std::string& asset) {
    const auto* item = TexturePools::Instance().pools.FindAssetItem(bundle, asset);
    return item ? item->refCount : 0;
  }
  MaterialPools& pool() { return MaterialPools::Instance(); }

  // An entry is the property name, the texture's guid and the guid of its level-of-detail texture,
  // as string ids. -1 means there is no such texture.
  const std::vector<MaterialTextureEntry> twoTextures{{kMainTex, kGuidA, -1}, {kBumpMap, kGuidB, -1}};
  Material* material = nullptr;
};

// References are counted on two levels. Two requests raise the material's own count to 2, but the
// record takes a single reference on each texture, and that is given back when the material's
// count reaches zero.
TEST_F(MaterialPoolsTest, SharedMaterialLoadsOnceAndGivesBackAfterTheLastRelease) {
  pool().TryGetMatAssets(material, twoTextures, LoadPriority::Normal, false);
  pool().TryGetMatAssets(material, twoTextures, LoadPriority::Normal, false);
  EXPECT_EQ(pool().GetMaterialCount(), 1);
  EXPECT_EQ(pool().FindRecord(material)->refCount, 2);
  // Loading takes frames, so a request returns before the textures are there and the caller has to
  // poll.
  EXPECT_FALSE(pool().IsMatAssetLoaded(material));
  ASSERT_TRUE(FramesUntil([&] { return pool().IsMatAssetLoaded(material); }));
  EXPECT_EQ(TextureRefs("textures/world", "a.png"), 1);
  EXPECT_EQ(TextureRefs("textures/extra", "b.png"), 1);
  ASSERT_NE(material->GetTexture("_MainTex"), nullptr);
  EXPECT_EQ(material->GetTexture("_MainTex")->name(), "a");
  EXPECT_EQ(material->GetTexture("_BumpMap")->name(), "b");
  // Both requests share one record and one applying pass, so the property is written once.
  EXPECT_EQ(material->TextureWriteCount("_MainTex"), 1);
  pool().ReleaseMatAssets(material);
  EXPECT_EQ(TextureRefs("textures/world", "a.png"), 1);
  pool().ReleaseMatAssets(material);
  EXPECT_EQ(TextureRefs("textures/world", "a.png"), 0);
  EXPECT_EQ(pool().GetMaterialCount(), 0);
  EXPECT_NE(material->GetTexture("_MainTex"), nullptr);  // what was set stays set
  // The record went with the second release. One release too many finds none and is logged with
  // the material's name instead of taking a count below zero.
  pool().ReleaseMatAssets(material);
  EXPECT_EQ(log.CountContaining(LogType::Error, "[MaterialPools] ReleaseMatAssets!!! hero "), 1);
}

// The textures of a material are applied together or not at all. a.png loads, but the material
// stays without it as long as the other entry has failed.
TEST_F(MaterialPoolsTest, AFailedTextureKeepsTheMaterialBareUntilARetryBringsIt) {
  const std::vector<MaterialTextureEntry> entries{{kMainTex, kGuidA, -1}, {kBumpMap, kGuidMissing, -1}};
  pool().TryGetMatAssets(material, entries, LoadPriority::Normal, false);
  Frames(5);
  EXPECT_FALSE(pool().IsMatAssetLoaded(material));
  EXPECT_EQ(material->GetTexture("_MainTex"), nullptr);
  EXPECT_EQ(log.CountContaining(LogType::Error, "[MaterialPools]StaticLoadTextureCallback asset is null textures/world, missing.png"), 1);
  // A later request loads only the failed one again.
  pool().TryGetMatAssets(material, entries, LoadPriority::Normal, false);
  Frames(5);
  EXPECT_EQ(log.CountContaining(LogType::Error, "asset is null textures/world, missing.png"), 2);
  // The retry keeps the texture that did load, so its count stays at 1, while the second error
  // above shows that missing.png was asked for again.
  EXPECT_EQ(TextureRefs("textures/world", "a.png"), 1);
  // A request counts even if a texture fails, so both calls need their release.
  EXPECT_EQ(pool().FindRecord(material)->refCount, 2);
  pool().ReleaseMatAssets(material);
  pool().ReleaseMatAssets(material);
}

TEST_F(MaterialPoolsTest, TexturesReachTrackedClonesInTheSamePassAndLaterClonesGetNothing) {
  // Cloned before any texture arrives, so it has nothing to copy and depends on being tracked to
  // receive the textures.
  auto* early = static_cast<Material*>(Runtime::CloneAsset(material));
  pool().TryGetMatAssets(material, twoTextures, LoadPriority::Normal, false);
  pool().TrackOrignalMatAsset(material, early);
  EXPECT_EQ(pool().GetTrackOrignalMaterialCount(), 1);
  EXPECT_EQ(pool().GetTrackCloneMaterialCount(), 1);
  ASSERT_TRUE(FramesUntil([&] { return pool().IsMatAssetLoaded(material); }));
  EXPECT_EQ(early->GetTexture("_MainTex"), material->GetTexture("_MainTex"));
  EXPECT_EQ(early->GetTexture("_BumpMap"), material->GetTexture("_BumpMap"));
  // This clone is made from the filled material and already carries the textures. Tracking it
  // after the pass writes nothing, which the write count of 0 confirms.
  auto* late = static_cast<Material*>(Runtime::CloneAsset(material));
  pool().TrackOrignalMatAsset(material, late);
  EXPECT_EQ(late->TextureWriteCount("_MainTex"), 0);  // copied, not written
  // Each clone is removed on its own. The original's entry goes too once no clone is left, so both
  // counts return to zero.
  pool().UnTrackTrackOrignalMatAsset(material, early);
  pool().UnTrackTrackOrignalMatAsset(material, late);
  EXPECT_EQ(pool().GetTrackOrignalMaterialCount(), 0);
  EXPECT_EQ(pool().GetTrackCloneMaterialCount(), 0);
  pool().ReleaseMatAssets(material);
}

TEST_F(MaterialPoolsTest, LevelOfDetailIdsCountFromZero) {
  struct Case {
    int lod;
    bool useLOD;
    const char* expected;
  };
  // The level-of-detail texture is chosen if the caller wants it and the id is not negative.
  // kLodGuid is string id 0, so a test for "greater than zero" would wrongly give "a" in the
  // second case.
  for (const Case& c : {Case{-1, true, "a"}, Case{kLodGuid, true, "lod"}, Case{kLodGuid, false, "a"}}) {
    SCOPED_TRACE(c.lod);
    // A new material for each case, so that a texture set by an earlier one can't satisfy the
    // check.
    auto* m = Runtime::New<Material>();
    const std::vector<MaterialTextureEntry> entries{{kMainTex, kGuidA, c.lod}};
    pool().TryGetMatAssets(m, entries, LoadPriority::Normal, c.useLOD);
    ASSERT_TRUE(FramesUntil([&] { return pool().IsMatAssetLoaded(m); }));
    ASSERT_NE(m->GetTexture("_MainTex"), nullptr);
    EXPECT_EQ(m->GetTexture("_MainTex")->name(), c.expected);
    pool().ReleaseMatAssets(m);
  }
}

TEST_F(MaterialPoolsTest, ReleasingWhileLoadingCancelsAndOutsideBundleModeNothingIsKept) {
  pool().TryGetMatAssets(material, twoTextures, LoadPriority::Normal, false);
  EXPECT_EQ(TexturePools::Instance().pools.PendingRequestCount(), 2);
  // Dropping the last reference during loading withdraws both texture requests at once, and the
  // frames that follow must not write to the material.
  pool().ReleaseMatAssets(material);
  EXPECT_EQ(TexturePools::Instance().pools.PendingRequestCount(), 0);
  Frames(4);
  EXPECT_EQ(material->GetTexture("_MainTex"), nullptr);

  // Outside bundle mode a request leaves no record and the material counts as loaded, so waiting
  // code doesn't hang. The matching release is silent too, although in bundle mode a release
  // without a record is an error.
  SrpEngine::SystemInfos::SetIsAssetBundle(false);
  pool().TryGetMatAssets(material, twoTextures, LoadPriority::Normal, false);
  EXPECT_EQ(pool().GetMaterialCount(), 0);
  EXPECT_TRUE(pool().IsMatAssetLoaded(material));
  pool().ReleaseMatAssets(material);
  EXPECT_EQ(log.CountContaining(LogType::Error, "ReleaseMatAssets"), 0);
}

// Builds on the material pool's fixture because the manager registers its clones with that pool,
// so the tests can check both sides.
class MaterialMgrTest : public MaterialPoolsTest {
 protected:
  // Makes a renderer on an object of its own. An empty list is allowed and gives a renderer
  // without materials.
  Runtime::MeshRenderer* Renderer(std::vector<Material*> shared) {
    auto* r = Runtime::GameObject::Create("R")->AddComponent<Runtime::MeshRenderer>();
    r->SetSharedMaterials(shared);
    return r;
  }
  MaterialMgr& mgr() { return MaterialMgr::Instance(); }
};

TEST_F(MaterialMgrTest, ClonesOnceAndTheSharedMaterialComesBackOnResume) {
  auto* other = Runtime::New<Material>();
  Runtime::MeshRenderer* r = Renderer({material, other});
  // The counter is static and may already have moved, so the test compares differences. Asking for
  // the clones twice must add two, one per shared material, and not four.
  const int before = Runtime::Renderer::instancedMaterialCount();
  std::vector<Material*> clones = mgr().GetClonedMaterials(r);
  ASSERT_EQ(clones.size(), 2u);
  EXPECT_EQ(mgr().GetClonedMaterials(r), clones);
  EXPECT_EQ(Runtime::Renderer::instancedMaterialCount(), before + 2);
  EXPECT_EQ(mgr().GetClonedMaterial(r), clones[0]);
  EXPECT_EQ(mgr().GetSharedMaterial(r), material);  // not the clone
  EXPECT_EQ(r->sharedMaterial(), clones[0]);         // it draws with the clone
  EXPECT_EQ(pool().GetTrackCloneMaterialCount(), 2);
  std::vector<Material*> shared, cloned;
  EXPECT_TRUE(mgr().TryGetSharedAndCloneMaterials(r, shared, cloned));
  EXPECT_EQ(cloned, clones);

  // Holds the clone so that it can still be examined after the manager has marked it for
  // destruction.
  Runtime::Ref<Material> clone(clones[0]);
  mgr().ResumeSharedMaterials(r);
  EXPECT_EQ(r->sharedMaterials(), (std::vector<Material*>{material, other}));
  EXPECT_EQ(mgr().GetSharedMaterials(r), (std::vector<Material*>{material, other}));
  EXPECT_TRUE(clone->IsDestroyPending());
  EXPECT_EQ(pool().GetTrackCloneMaterialCount(), 0);
  // The record is gone after the resume. The call reports that and empties both vectors, which
  // still held the lists from the call above.
  EXPECT_FALSE(mgr().TryGetSharedAndCloneMaterials(r, shared, cloned));
  EXPECT_TRUE(shared.empty());
  EXPECT_TRUE(cloned.empty());
}

TEST_F(MaterialMgrTest, TexturesArrivingLaterReachTheRenderersClone) {
  Runtime::MeshRenderer* r = Renderer({material});
  pool().TryGetMatAssets(material, twoTextures, LoadPriority::Normal, false);
  // The clone is made while the textures are still loading. Creating it through the manager also
  // tracks it in the pool, so the later pass fills it along with the original.
  Material* clone = mgr().GetClonedMaterial(r);
  ASSERT_TRUE(FramesUntil([&] { return pool().IsMatAssetLoaded(material); }));
  EXPECT_NE(clone->GetTexture("_MainTex"), nullptr);
  EXPECT_EQ(clone->GetTexture("_BumpMap"), material->GetTexture("_BumpMap"));
  // New shared materials drop the record and its clones at once.
  Runtime::Ref<Material> handle(clone);
  // Even setting the same shared material again counts as a new assignment, so the manager doesn't
  // keep the old clone.
  mgr().SetSharedMaterial(r, material);
  EXPECT_TRUE(handle->IsDestroyPending());
  EXPECT_EQ(mgr().RecordCount(), 0);
  // The texture request made above is separate from the manager's record and has to be released by
  // whoever made it.
  pool().ReleaseMatAssets(material);
}

TEST_F(MaterialMgrTest, DeadRenderersAreFoundTenRecordsAFrame) {
  // The references stay in these lists after the objects are destroyed, so the test can go on
  // asking for their state.
  std::vector<Runtime::Ref<Runtime::MeshRenderer>> renderers;
  std::vector<Runtime::Ref<Material>> clones;
  for (int i = 0; i < 25; ++i) {
    renderers.emplace_back(Renderer({material}));
    clones.emplace_back(mgr().GetClonedMaterial(renderers.back().Get()));
  }
  // One dead renderer falls in the first group of ten and one in the last, which separates a check
  // spread over frames from one that visits all records at once.
  Runtime::Object::DestroyImmediate(renderers[3]->gameObject());
  Runtime::Object::DestroyImmediate(renderers[24]->gameObject());
  mgr().Update();  // records 0..9
  EXPECT_EQ(mgr().RecordCount(), 24);
  EXPECT_TRUE(clones[3]->IsDestroyPending());
  EXPECT_FALSE(clones[24]->IsDestroyPending());
  mgr().Update();  // 10..19
  EXPECT_EQ(mgr().RecordCount(), 24);
  // Removing record 3 moved the later ones down by one, so the dead renderer that was number 24 is
  // now at index 23 and falls in this third step.
  mgr().Update();  // 20..23
  EXPECT_EQ(mgr().RecordCount(), 23);
  EXPECT_TRUE(clones[24]->IsDestroyPending());
  // Dropping a dead renderer's record also ends the tracking of its clone, which leaves 23 of the
  // 25.
  EXPECT_EQ(pool().GetTrackCloneMaterialCount(), 23);
  // An empty material list gives nothing.
  Runtime::MeshRenderer* bare = Renderer({});
  EXPECT_EQ(mgr().GetClonedMaterial(bare), nullptr);
  EXPECT_EQ(mgr().GetSharedMaterial(bare), nullptr);
  EXPECT_EQ(mgr().GetClonedMaterial(nullptr), nullptr);
}

}  // namespace
}  // namespace AssetsTest
