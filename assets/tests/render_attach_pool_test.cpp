// The render attachment pool restoring a stripped actor (a skinned body, a
// weapon mesh with filter and collider, a mesh-mode particle system; two
// quality variants; level-of-detail ids) and the renderers' visibility mask.
#include "assets/attach/render_attach_pool.h"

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
using Runtime::Renderer;

// String ids of the test's string pool.
enum Id : int {
  // The order must match StringPool::strings in SetUp, because an enumerator is the index of its
  // string. kActorGuid is 0 for "gactor", kBundleMeshes is 2 for "actors/meshes", kBody is 15 for
  // "body.mesh". An entry added to one list and not at the same place in the other shifts the ids
  // after it. kCount is 26, one past the last string, so tests use it as an index that is out of
  // range and as the first free slot for more strings.
  kActorGuid, kOtherGuid, kBundleMeshes, kBundleTextures,
  kGBody, kGBodyLod, kGWeapon, kGFx0, kGFx1, kGFx2, kGMissing,
  kGBodyTex, kGBodyTexLod, kGMask, kGWeaponTex,
  kBody, kBodyLod, kWeapon, kFx0, kFx1, kFx2, kMissingMesh,
  kBodyTex, kBodyTexLod, kMask, kWeaponTex, kCount
};

AssetSpec MeshSpec(std::string name) { return {std::move(name), "Mesh", R"({"vertexCount": 3})", ""}; }

// One stripped actor: three renderers and the description of what they lost.
struct Actor {
  // The root only parents the three children that carry the renderers.
  Runtime::GameObject* root = nullptr;
  Runtime::SkinnedMeshRenderer* body = nullptr;
  Runtime::MeshRenderer* weapon = nullptr;
  Runtime::ParticleSystemRenderer* fx = nullptr;
  // The order body, weapon, fx is the order of desc.renderItems. Renderers and items are paired by
  // position, so both must change together.
  std::vector<Renderer*> renderers() const { return {body, weapon, fx}; }
};

// Builds on PoolTest, but the pools under test are process-wide singletons, so what SetUp switches
// on has to be undone in TearDown or it would leak into the next test.
class RenderAttachPoolTest : public PoolTest {
 protected:
  void SetUp() override {
    // Must come first: the base clears the manifest and the global pool data, installs the bundle
    // source and starts the engine. AddBundle and the pools below rely on that state.
    PoolTest::SetUp();
    SrpEngine::SystemInfos::SetIsAssetBundle(true);
    // Listed by Id value, 26 strings for the ids 0 to 25. The four rows for guids and assets
    // follow the enum's own groups.
    StringPool::strings = {"gactor", "gother", "actors/meshes", "actors/textures",
                           "gbody", "gbodylod", "gweapon", "gfx0", "gfx1", "gfx2", "gmissing",
                           "gbodytex", "gbodytexlod", "gmask", "gweapontex",
                           "body.mesh", "body_lod.mesh", "weapon.mesh", "fx0.mesh", "fx1.mesh", "fx2.mesh", "gone.mesh",
                           "body.png", "body_lod.png", "mask.png", "weapon.png"};
    // Each row is guid id, bundle id, asset id. The row for kGBody, for example, leads from
    // "gbody" to "body.mesh" in "actors/meshes".
    auto* database = Runtime::New<WebGLAssetDatabase>();
    database->assetList = {{kGBody, kBundleMeshes, kBody},        {kGBodyLod, kBundleMeshes, kBodyLod},
                           {kGWeapon, kBundleMeshes, kWeapon},    {kGFx0, kBundleMeshes, kFx0},
                           {kGFx1, kBundleMeshes, kFx1},          {kGFx2, kBundleMeshes, kFx2},
                           {kGMissing, kBundleMeshes, kMissingMesh}, {kGBodyTex, kBundleTextures, kBodyTex},
                           {kGBodyTexLod, kBundleTextures, kBodyTexLod}, {kGMask, kBundleTextures, kMask},
                           {kGWeaponTex, kBundleTextures, kWeaponTex}};
    ASSERT_TRUE(database->Initialize());
    WebGLBundleCache::database = database;
    MeshPools::Instance().Initialize();
    TexturePools::Instance().Initialize();
    // The singletons are not made by MakePool, so they are added by hand. Without this the loading
    // block would not update them and no mesh or texture load would finish.
    steppedPools.push_back(&MeshPools::Instance().pools);
    steppedPools.push_back(&TexturePools::Instance().pools);
    // "gone.mesh" is left out on purpose. The database has a row for kGMissing, so the lookup
    // succeeds and the failure comes from the load itself.
    AddBundle("actors/meshes", {MeshSpec("body.mesh"), MeshSpec("body_lod.mesh"), MeshSpec("weapon.mesh"),
                                MeshSpec("fx0.mesh"), MeshSpec("fx1.mesh"), MeshSpec("fx2.mesh")});
    AddBundle("actors/textures",
              {Texture("body.png"), Texture("body_lod.png"), Texture("mask.png"), Texture("weapon.png")});
    // Steps the attachment pool in the engine's frames too, since PoolTest's loading block updates
    // only the asset pools in steppedPools.
    engine.AddBeforeFrameHook([] { RenderAttachPool::Instance().Update(); });
    pool().Initialize();
    // The description has to be filled before it is registered, as registration checks its array
    // lengths. The pool is given the address of desc, which therefore has to stay alive until
    // Shutdown or UnRegisterRenderAttach.
    MakeDescription();
    pool().RegisterRenderAttach(&desc);
  }
  void TearDown() override {
    // The attachment pool goes down first, while the mesh and texture pools from which it holds
    // assets still run.
    pool().Shutdown();
    MaterialMgr::Instance().OnGameStop();
    RendererVisibles::OnGameStop();
    MeshPools::Instance().OnGameStop();
    TexturePools::Instance().OnGameStop();
    // PoolTest::TearDown calls Destroy on whatever is in steppedPools. These singletons have been
    // stopped through OnGameStop already, so they are taken off the list first.
    steppedPools.clear();
    WebGLBundleCache::database = nullptr;
    StringPool::strings.clear();
    SrpEngine::SystemInfos::SetIsAssetBundle(false);
    // Runs last because it removes the bundle source and the bundle cache that the steps above may
    // still use.
    PoolTest::TearDown();
  }
  static RenderAttachPool& pool() { return RenderAttachPool::Instance(); }

  Material* NewMaterial(const std::string& name) {
    auto* m = Runtime::New<Material>();
    m->SetName(name);
    return m;
  }
  // The template's stripped materials: body has one slot in two quality
  // variants, the weapon one slot, the particles none.
  void MakeDescription() {
    bodyHigh = NewMaterial("body_high");
    bodyLow = NewMaterial("body_low");
    weaponMat = NewMaterial("weapon");
    desc.guidIndex = kActorGuid;
    RenderItem body;
    // One slot in two quality variants gives 1 * 2 = 2 materials, the high one first. Registration
    // refuses an item whose material count does not fit qualityMaterialKindCount.
    body.materials = {bodyHigh, bodyLow};
    body.qualityMaterialKindCount = 2;
    // A pair holds the full mesh first and the level-1 mesh second.
    body.meshGuids = {{kGBody, kGBodyLod}};
    // A row is the texture type, the full id and the level-1 id. -1 means that there is no level-1
    // id, as for the mask here, and a level-1 request then leaves that texture empty instead of
    // using the full one.
    body.texGuids = {{TextureType::MainTexture, kGBodyTex, kGBodyTexLod}, {TextureType::MaskTexture, kGMask, -1}};
    // One entry for the one material slot: 1 here, where the item has two texture rows, and 0 for
    // the weapon, which has one.
    body.materialTextureIndices = {1};
    RenderItem weapon;
    weapon.materials = {weaponMat};
    weapon.meshGuids = {{kGWeapon, -1}};
    weapon.texGuids = {{TextureType::MainTexture, kGWeaponTex, -1}};
    weapon.materialTextureIndices = {0};
    RenderItem fx;
    // Three meshes on one renderer and neither materials nor textures, so this item covers the
    // case of a renderer that loses meshes only.
    fx.meshGuids = {{kGFx0, -1}, {kGFx1, -1}, {kGFx2, -1}};
    desc.renderItems = {body, weapon, fx};
    // Needs bodyHigh and weaponMat, which MakeActor puts on the renderers, so the materials above
    // are created first.
    templ = MakeActor("template");
    desc.renderers = {templ.body, templ.weapon, templ.fx};
  }
  // An instance of the template: its renderers draw the template materials.
  Actor MakeActor(const std::string& name) {
    Actor a;
    a.root = Runtime::GameObject::Create(name);
    auto child = [&](const char* n) {
      Runtime::GameObject* go = Runtime::GameObject::Create(n);
      go->transform()->SetParent(a.root->transform());
      return go;
    };
    a.body = child("body")->AddComponent<Runtime::SkinnedMeshRenderer>();
    // The instance draws the template's own material object, not a copy. A texture written to
    // bodyHigh shows on every actor that has not been given a clone.
    a.body->SetSharedMaterial(bodyHigh);
    Runtime::GameObject* weaponGo = child("weapon");
    a.weapon = weaponGo->AddComponent<Runtime::MeshRenderer>();
    // The weapon's mesh is not held by its renderer but by the filter and the collider beside it,
    // and the pool has to fill both.
    weaponGo->AddComponent<Runtime::MeshFilter>();
    weaponGo->AddComponent<Runtime::MeshCollider>();
    a.weapon->SetSharedMaterial(weaponMat);
    a.fx = child("fx")->AddComponent<Runtime::ParticleSystemRenderer>();
    a.fx->SetRenderMode(Runtime::ParticleSystemRenderMode::Mesh);
    return a;
  }
  // A request whose answers land in `results`.
  std::uint64_t Request(const Actor& a, bool lod, std::uint8_t variant = 0,
                        LoadPriority priority = LoadPriority::Normal, std::int32_t guid = kActorGuid) {
    const std::uint64_t id = nextSerial++;
    // The pool receives a pointer to this vector and answers frames later, so the vector must
    // outlive the call. A std::map does not move its elements on insertion, so the address stays
    // valid while further requests are added.
    renderersOf[id] = a.renderers();
    pool().LoadRenderAttach(id, lod, false, variant, guid, &renderersOf[id], true, priority, Answer());
    return id;
  }
  // Records refusals as well as successes, in the order in which they arrive. Tests use that order
  // to check that the oldest request is answered first.
  LoadRenderAttachCallback Answer() {
    return [this](std::uint64_t serial, bool ret, const std::any&) { results.push_back({serial, ret}); };
  }
  // Counts instead of finding, so that an expected 1 also catches a request that is answered twice
  // with the same result.
  int ResultsOf(std::uint64_t serial, bool ret) const {
    return static_cast<int>(std::count(results.begin(), results.end(), std::pair{serial, ret}));
  }
  // Gives an empty string both for a null material and for a property without a texture.
  static std::string TexName(const Material* m, const char* property) {
    const Runtime::Texture* t = m ? m->GetTexture(property) : nullptr;
    return t ? t->name() : "";
  }
  // -1 means that the mesh pool has no item for the asset, while 0 means that the item is still
  // there but nobody holds it.
  static int MeshRefs(const std::string& asset) {
    const auto* item = MeshPools::Instance().pools.FindAssetItem("actors/meshes", asset);
    return item ? item->refCount : -1;
  }
  static std::string MeshName(const Runtime::Mesh* mesh) { return mesh ? mesh->name() : ""; }

  RenderAttach desc;
  Actor templ;
  Material* bodyHigh = nullptr;
  Material* bodyLow = nullptr;
  Material* weaponMat = nullptr;
  // Filled by Request under the serial id. Entries are kept for the whole test, because a pending
  // request may still point at them.
  std::map<std::uint64_t, std::vector<Renderer*>> renderersOf;
  std::vector<std::pair<std::uint64_t, bool>> results;
};

TEST_F(RenderAttachPoolTest, RestoresMeshesOnEveryRendererKindAndTexturesOnTemplateMaterialsAndClones) {
  Actor a = MakeActor("hero");
  Material* bodyClone = MaterialMgr::Instance().GetClonedMaterial(a.body);  // cloned while still bare
  const std::uint64_t id = Request(a, false);
  EXPECT_TRUE(results.empty());  // never inside the request
  ASSERT_TRUE(FramesUntil([&] { return !results.empty(); }));
  EXPECT_EQ(ResultsOf(id, true), 1);
  EXPECT_EQ(MeshName(a.body->sharedMesh()), "body");
  EXPECT_EQ(MeshName(a.weapon->gameObject()->GetComponent<Runtime::MeshFilter>()->sharedMesh()), "weapon");
  EXPECT_EQ(MeshName(a.weapon->gameObject()->GetComponent<Runtime::MeshCollider>()->sharedMesh()), "weapon");
  // mesh() gives the first of the three particle meshes, and the list from meshes() is checked by
  // its length and its last entry.
  EXPECT_EQ(MeshName(a.fx->mesh()), "fx0");
  ASSERT_EQ(a.fx->meshes().size(), 3u);
  EXPECT_EQ(MeshName(a.fx->meshes()[2]), "fx2");
  EXPECT_EQ(TexName(bodyHigh, "_MainTex"), "body");
  EXPECT_EQ(TexName(bodyHigh, "_MaskTex"), "mask");
  EXPECT_EQ(TexName(bodyLow, "_MainTex"), "");  // the other quality variant is not touched
  EXPECT_EQ(TexName(weaponMat, "_MainTex"), "weapon");
  EXPECT_EQ(TexName(bodyClone, "_MainTex"), "body");
  EXPECT_EQ(TexName(bodyClone, "_MaskTex"), "mask");
  EXPECT_EQ(pool().GetAssetAttachCount(), 1);
  EXPECT_EQ(pool().GetRenderAttachCount(), 1);
  pool().ReleaseRenderAttach(id);
}

TEST_F(RenderAttachPoolTest, TwoRequestsTogetherShareOneBuildAndBothClonedActorsAreTextured) {
  Actor a = MakeActor("a");
  Actor b = MakeActor("b");
  Material* cloneA = MaterialMgr::Instance().GetClonedMaterial(a.body);
  Material* cloneB = MaterialMgr::Instance().GetClonedMaterial(b.body);
  // The counter belongs to the singleton and may hold sets from earlier tests, so only the
  // difference is checked.
  const std::int64_t built = pool().builtSetCount();
  const std::uint64_t first = Request(a, false);
  const std::uint64_t second = Request(b, false);
  ASSERT_TRUE(FramesUntil([&] { return results.size() == 2; }));
  EXPECT_EQ(results[0], std::pair(first, true));  // oldest first
  EXPECT_EQ(results[1], std::pair(second, true));
  EXPECT_EQ(pool().builtSetCount(), built + 1);
  // The shared set holds one reference to the mesh, not one for each of the two actors.
  EXPECT_EQ(MeshRefs("body.mesh"), 1);
  EXPECT_EQ(TexName(cloneA, "_MainTex"), "body");
  EXPECT_EQ(TexName(cloneB, "_MainTex"), "body");
  // Released only after both references went and the cache time passed.
  pool().ReleaseRenderAttach(first);
  Wait(pool().maxRenderAttachCacheTime + 1);
  // Longer than the cache time has gone by since the first release, yet the set stays because the
  // second actor still refers to it.
  EXPECT_EQ(pool().GetAssetAttachCount(), 1);
  pool().ReleaseRenderAttach(second);
  Frames(2);
  // Two frames move the clock by 0.2 seconds, less than the cache time, so the unreferenced set is
  // still cached.
  EXPECT_EQ(pool().GetAssetAttachCount(), 1);
  Wait(pool().maxRenderAttachCacheTime + 1);
  Frames(1);
  EXPECT_EQ(pool().GetAssetAttachCount(), 0);
  // The set has given its mesh reference back. The result is 0 and not -1, so the mesh pool still
  // keeps the item itself.
  EXPECT_EQ(MeshRefs("body.mesh"), 0);
}

TEST_F(RenderAttachPoolTest, EachLevelOfDetailKeepsItsOwnTexturesOnTheClonesWhateverWroteTheTemplateLast) {
  Actor full = MakeActor("main_role");
  Actor far = MakeActor("far");
  Material* cloneFull = MaterialMgr::Instance().GetClonedMaterial(full.body);
  Material* cloneFar = MaterialMgr::Instance().GetClonedMaterial(far.body);
  const std::uint64_t idFull = Request(full, false);
  ASSERT_TRUE(FramesUntil([&] { return results.size() == 1; }));
  // Asked for only after the full set was applied, so the level-1 set is the last one to write the
  // shared template material.
  const std::uint64_t idFar = Request(far, true);
  ASSERT_TRUE(FramesUntil([&] { return results.size() == 2; }));
  EXPECT_EQ(MeshName(full.body->sharedMesh()), "body");
  EXPECT_EQ(MeshName(far.body->sharedMesh()), "body_lod");
  EXPECT_EQ(TexName(cloneFull, "_MainTex"), "body");
  EXPECT_EQ(TexName(cloneFull, "_MaskTex"), "mask");
  EXPECT_EQ(TexName(cloneFar, "_MainTex"), "body_lod");
  EXPECT_EQ(TexName(cloneFar, "_MaskTex"), "");  // no level-1 id: not the main texture, so none
  EXPECT_EQ(TexName(bodyHigh, "_MainTex"), "body_lod");  // the template shows the last set applied
  // A later main role clones the template while it holds level-1 textures;
  // the cached full set still gives it the full ones.
  Actor late = MakeActor("late");
  Material* cloneLate = MaterialMgr::Instance().GetClonedMaterial(late.body);
  const std::uint64_t idLate = Request(late, false);
  ASSERT_TRUE(FramesUntil([&] { return results.size() == 3; }));
  EXPECT_EQ(TexName(cloneLate, "_MainTex"), "body");
  // Applying the cached full set wrote the template again. Over the three requests its main
  // texture goes from "body" to "body_lod" and back to "body".
  EXPECT_EQ(TexName(bodyHigh, "_MainTex"), "body");
  for (std::uint64_t id : {idFull, idFar, idLate}) pool().ReleaseRenderAttach(id);
}

TEST_F(RenderAttachPoolTest, AReRequestWithinTheCacheTimeReusesTheSetWithoutNewLoads) {
  Actor a = MakeActor("a");
  const std::uint64_t id = Request(a, false);
  ASSERT_TRUE(FramesUntil([&] { return results.size() == 1; }));
  pool().ReleaseRenderAttach(id);
  pool().ReleaseRenderAttach(id);  // unknown now: nothing
  // RequestCount includes calls that the source answers straight from the bundle cache. An
  // unchanged count therefore shows that no new mesh load got as far as asking for the bundle.
  const int meshRequests = source.RequestCount("actors/meshes");
  const std::int64_t reused = pool().reusedSetCount();
  Wait(pool().maxRenderAttachCacheTime / 2);
  const std::uint64_t again = Request(a, false);
  // One frame is enough because the set is complete and nothing has to load, but the answer still
  // comes from a frame and not from inside the request.
  Frames(1);
  EXPECT_EQ(ResultsOf(again, true), 1);
  EXPECT_EQ(pool().reusedSetCount(), reused + 1);
  EXPECT_EQ(source.RequestCount("actors/meshes"), meshRequests);
  Wait(pool().maxRenderAttachCacheTime + 1);
  Frames(1);
  EXPECT_EQ(pool().GetAssetAttachCount(), 1);  // referenced again: not released
  pool().ReleaseRenderAttach(again);
}

TEST_F(RenderAttachPoolTest, OneFailedMeshFailsEveryPendingRequestOfTheBuild) {
  // Swaps the second particle mesh for the one the bundle lacks. The description is already
  // registered, so the change takes effect only because the pool works on this object and not on a
  // copy.
  desc.renderItems[2].meshGuids[1].guidStrId = kGMissing;
  Actor a = MakeActor("a");
  Actor b = MakeActor("b");
  const std::uint64_t first = Request(a, false);
  const std::uint64_t second = Request(b, false);
  ASSERT_TRUE(FramesUntil([&] { return results.size() == 2; }));
  EXPECT_EQ(ResultsOf(first, false), 1);
  EXPECT_EQ(ResultsOf(second, false), 1);
  EXPECT_EQ(pool().GetAssetAttachCount(), 0);
  // One message for two requests, since both wait for the same build and its single load of that
  // mesh.
  EXPECT_EQ(log.CountContaining(LogType::Error, "[RenderAttachPool] StaticLoadMeshCallback callback asset is null actors/meshes, gone.mesh"), 1);
  Frames(5);
  // Later frames must not answer the failed requests a second time.
  EXPECT_EQ(results.size(), 2u);
  pool().ReleaseRenderAttach(first);  // holds nothing
}

TEST_F(RenderAttachPoolTest, EveryRefusedRequestAnswersOnceWithFalse) {
  Actor a = MakeActor("a");
  // No frame runs during the cases below, so this request stays pending and its serial id can
  // serve as the duplicate.
  const std::uint64_t held = Request(a, false);
  std::vector<Renderer*> two{a.body, a.weapon};
  struct Case {
    const char* name;
    std::function<void(std::uint64_t)> request;
    const char* message;
  };
  // Each case breaks one argument and leaves the others valid, so the expected message can come
  // only from that check. The last case ignores the fresh id and sends the pending one again,
  // which is why the loop checks the result but not the serial.
  const std::vector<Case> cases{
      {"priority", [&](std::uint64_t id) { pool().LoadRenderAttach(id, false, false, 0, kActorGuid, &renderersOf[held], true, static_cast<LoadPriority>(16), Answer()); }, "[LoadRenderAttach] Priority is illegal, 16"},
      {"guid", [&](std::uint64_t id) { pool().LoadRenderAttach(id, false, false, 0, kCount, &renderersOf[held], true, LoadPriority::Normal, Answer()); }, "[LoadRenderAttach] The guid index of render attach is illegal"},
      {"no renderers", [&](std::uint64_t id) { pool().LoadRenderAttach(id, false, false, 0, kActorGuid, nullptr, true, LoadPriority::Normal, Answer()); }, "[LoadRenderAttach] Input param renderers can not be null"},
      {"not registered", [&](std::uint64_t id) { pool().LoadRenderAttach(id, false, false, 0, kOtherGuid, &renderersOf[held], true, LoadPriority::Normal, Answer()); }, "[LoadRenderAttach] Can not find register render attach, 1, gother"},
      {"renderer count", [&](std::uint64_t id) { pool().LoadRenderAttach(id, false, false, 0, kActorGuid, &two, true, LoadPriority::Normal, Answer()); }, "[LoadRenderAttach] Renderer array length is not equal render item array length, 2 vs 3"},
      {"serial id pending", [&](std::uint64_t) { pool().LoadRenderAttach(held, false, false, 0, kActorGuid, &renderersOf[held], true, LoadPriority::Normal, Answer()); }, "[LoadRenderAttach] Serial id is illegal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    results.clear();
    const std::uint64_t id = nextSerial++;
    c.request(id);
    // A refusal is answered inside the call, unlike an accepted request with something to load, so
    // no frame is needed before this check.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].second);
    EXPECT_GE(log.CountContaining(LogType::Error, c.message), 1);
  }
  // The pending request is untouched by its duplicate and still completes.
  results.clear();
  ASSERT_TRUE(FramesUntil([&] { return !results.empty(); }));
  EXPECT_EQ(ResultsOf(held, true), 1);
  pool().ReleaseRenderAttach(held);
  // Not initialised: refused the same way.
  pool().Shutdown();
  results.clear();
  Request(a, false);
  EXPECT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].second);
}

TEST_F(RenderAttachPoolTest, ADescriptionWithNothingToRestoreAnswersAtOnceAndHoldsNothing) {
  RenderAttach empty;
  empty.guidIndex = kOtherGuid;
  pool().RegisterRenderAttach(&empty);
  EXPECT_EQ(log.CountContaining(LogType::Error, "renderer array or render items array is null, gother"), 1);
  // An empty list, not null: a null pointer would be refused, while the length 0 matches the 0
  // render items.
  std::vector<Renderer*> none;
  // nextSerial is read without being advanced, so the check below looks for the same id. The
  // answer is true and comes inside the call, which also shows that the description was registered
  // in spite of the logged error.
  pool().LoadRenderAttach(nextSerial, false, false, 0, kOtherGuid, &none, true, LoadPriority::Normal, Answer());
  EXPECT_EQ(ResultsOf(nextSerial, true), 1);
  EXPECT_EQ(pool().GetAssetAttachCount(), 0);
  pool().UnRegisterRenderAttach(&empty);
}

TEST_F(RenderAttachPoolTest, EveryDescriptionIsCheckedAndOnlyTheRegisteredOneLeavesOnUnregister) {
  // Passed once under the guid...
  pool().UnRegisterRenderAttach(&desc);
  EXPECT_EQ(pool().GetRenderAttachCount(), 0);
  // ...a mismatched one under the same guid is still refused.
  RenderAttach bad = desc;
  // Leaves one material where the item states two quality variants.
  bad.renderItems[0].materials.pop_back();
  pool().RegisterRenderAttach(&bad);
  EXPECT_EQ(pool().GetRenderAttachCount(), 0);
  EXPECT_EQ(log.CountContaining(LogType::Error, "[RenderAttachPool]RegisterRenderAttach total material count is not equal, gactor, 0"), 1);
  RenderAttach wrongRenderer = desc;
  // One renderer against three render items.
  wrongRenderer.renderers = {templ.body};
  pool().RegisterRenderAttach(&wrongRenderer);
  EXPECT_EQ(log.CountContaining(LogType::Error, "renderers array length and render items array length is not equal, gactor"), 1);
  // A duplicate is refused, and unregistering it leaves the registered one.
  pool().RegisterRenderAttach(&desc);
  RenderAttach copy = desc;
  pool().RegisterRenderAttach(&copy);
  EXPECT_EQ(log.CountContaining(LogType::Error, "duplicate register render attach for gactor"), 1);
  // The copy has the same guid as the registered description but another address. The pool must
  // compare the object and not the guid, or this call would remove the wrong one.
  pool().UnRegisterRenderAttach(&copy);
  EXPECT_EQ(pool().GetRenderAttachCount(), 1);
}

TEST_F(RenderAttachPoolTest, AtMostTwoSetsBuildAndOnlyOneAtOrBelowHigh) {
  std::vector<RenderAttach> others(3, desc);
  // Appended at the end, so "g1" gets index 26, which is kCount, and the other two get 27 and 28.
  // The loop below gives the copies these ids.
  StringPool::strings.insert(StringPool::strings.end(), {"g1", "g2", "g3"});
  for (int i = 0; i < 3; ++i) {
    others[i].guidIndex = kCount + i;
    pool().RegisterRenderAttach(&others[i]);
  }
  // Keeps the bundles in flight for several frames, so the started builds are still unfinished
  // when the counts are read after one frame.
  source.delayFrames = 5;
  Actor a = MakeActor("a");
  Request(a, false, 0, LoadPriority::Normal, kCount);
  Request(a, false, 0, LoadPriority::Low, kCount + 1);
  Request(a, false, 0, LoadPriority::RenderSync, kCount + 2);
  Frames(1);
  // The sync one and one low one build; the other low one waits.
  EXPECT_EQ(pool().GetWaitingLoadCount(), 1);
  // The three requests name three different guids and cannot share a set: two are building and one
  // waits.
  EXPECT_EQ(pool().GetAssetAttachCount(), 2);
  pool().SetLowLoadPriority(static_cast<LoadPriority>(14));
  // The value 14 is not taken over as given; lowPriority reads High afterwards.
  EXPECT_EQ(pool().lowPriority, LoadPriority::High);
  ASSERT_TRUE(FramesUntil([&] { return results.size() == 3; }));
  for (const auto& [serial, ok] : results) pool().ReleaseRenderAttach(serial);
  pool().Shutdown();  // before `others` goes
}

TEST_F(RenderAttachPoolTest, CancellingTheOnlyRequestOfAWaitingItemRemovesIt) {
  Actor a = MakeActor("a");
  const std::uint64_t id = Request(a, false);
  // No frame has run yet, so the request is queued and no build has started.
  EXPECT_EQ(pool().GetWaitingLoadCount(), 1);
  pool().CancelRenderAttach(id);
  EXPECT_EQ(pool().GetWaitingLoadCount(), 0);
  Frames(3);
  // A cancelled request gets no answer, neither true nor false.
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(pool().GetAssetAttachCount(), 0);
}

TEST_F(RenderAttachPoolTest, PartDataRegistersItsRenderDataWhileLoaded) {
  ActorPartDataAssetPools& parts = ActorPartDataAssetPools::Instance();
  parts.Initialize();
  steppedPools.push_back(&parts.pools);
  // guidIndex 1 is kOtherGuid, so this data does not clash with desc, which the fixture registered
  // under 0. The count below therefore goes from 1 to 2.
  AddBundle("parts", {{"arm.asset", "ActorPartDataAsset",
                       R"({"rootBoneName": "Bip001", "renderAttach": {"guidIndex": 1, "renderers": [], "renderItems": []}})",
                       ""}});
  // The answer goes to `answers` through PoolTest's Recorder, not to `results`.
  parts.LoadActorPartDataAsset(nextSerial++, "parts", "arm.asset", LoadPriority::Normal, false, Recorder());
  ASSERT_TRUE(FramesUntil([&] { return !answers.empty(); }));
  EXPECT_EQ(pool().GetRenderAttachCount(), 2);
  ActorPartDataAsset* arm = parts.TryGetActorPartDataAsset("parts", "arm.asset");
  ASSERT_NE(arm, nullptr);
  parts.OnUnloadAsset("parts", "arm.asset", arm);  // what the unload sweep calls first
  EXPECT_EQ(pool().GetRenderAttachCount(), 1);
  parts.ReleaseActorPartDataAsset("parts", "arm.asset");
  // The fixture's TearDown stops only the mesh and texture pools, so the part pool has to be
  // stopped here.
  parts.OnGameStop();
}

TEST(RendererVisiblesTest, TheReasonMaskDrivesTheSuppressionSwitch) {
  using Reason = RendererVisibles::RenderingReason;
  Runtime::LogCapture log;
  Runtime::GameObject* go = Runtime::GameObject::Create("r");
  auto* r = go->AddComponent<Runtime::MeshRenderer>();
  struct Step {
    bool off;
    Reason reason;
    bool suppressed;
  };
  // The switch stays on while at least one reason is set. Culling and Material go on, Culling goes
  // off and Material still holds the switch, then Material goes off and frees it. Clearing Mesh,
  // which was never set, changes nothing, and RenderAttach turns the switch on again.
  const Step steps[] = {{true, Reason::Culling, true}, {true, Reason::Material, true},
                        {false, Reason::Culling, true}, {false, Reason::Material, false},
                        {false, Reason::Mesh, false},   {true, Reason::RenderAttach, true}};
  for (const Step& s : steps) {
    RendererVisibles::SetForceRenderingOff(r, s.off, s.reason);
    EXPECT_EQ(r->forceRenderingOff(), s.suppressed);
  }
  // RenderAttach is the one reason left from the steps, and its bit gives a mask of 64.
  EXPECT_EQ(RendererVisibles::MaskOf(r), 1 << 6);
  RendererVisibles::UnRegister(r);
  EXPECT_TRUE(r->forceRenderingOff());  // the switch stays as it was
  // A null renderer has to be tolerated without a crash.
  RendererVisibles::SetForceRenderingOff(nullptr, true, Reason::Culling);
  RendererVisibles::OnGameStop();
  EXPECT_EQ(RendererVisibles::TrackedCount(), 0);
  Runtime::Object::DestroyImmediate(go);
}

TEST(RendererVisiblesTest, TheLeakWarningComesOncePerGameStop) {
  Runtime::LogCapture log;
  std::vector<Runtime::GameObject*> objects;
  // The bound is inclusive, so the loop registers kLeakWarningCount + 1 renderers, one more than
  // the limit. That last one triggers the warning, whose text ends in 10001.
  for (int i = 0; i <= RendererVisibles::kLeakWarningCount; ++i) {
    objects.push_back(Runtime::GameObject::Create("r"));
    RendererVisibles::SetForceRenderingOff(objects.back()->AddComponent<Runtime::MeshRenderer>(), true,
                                           RendererVisibles::RenderingReason::Culling);
  }
  // One more renderer beyond the limit, to show that the warning is not repeated for each further
  // registration.
  objects.push_back(Runtime::GameObject::Create("r"));
  RendererVisibles::SetForceRenderingOff(objects.back()->AddComponent<Runtime::MeshRenderer>(), true,
                                         RendererVisibles::RenderingReason::Culling);
  EXPECT_EQ(log.CountContaining(LogType::Error, "[RendererVisibles] SetForceRenderingOff"), 1);
  EXPECT_EQ(log.CountContaining(LogType::Error, "可能已经泄漏！10001"), 1);
  // Drops the tracked renderers before their objects are destroyed, so no entries for dead
  // renderers are left for later tests.
  RendererVisibles::OnGameStop();
  for (auto* go : objects) Runtime::Object::DestroyImmediate(go);
}

}  // namespace
}  // namespace AssetsTest
