// Material and mesh attach components over the material and mesh pools.
#include "assets/attach/attach_components.h"

#include <gtest/gtest.h>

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

// Each value is an index into StringPool::strings, so the order here must match the list SetUp
// assigns: kGMeshA is 4 and picks "gmesha", kMeshLod is 13 and picks "lod.mesh". Add a name in
// both places or the later ids shift.
enum Id : int { kMainTex, kGA, kGB, kGC, kGMeshA, kGMeshLod, kGNone, kBundleTex, kBundleMesh, kA, kB, kC, kMeshA, kMeshLod, kCount };

AssetSpec MeshSpec(std::string name) { return {std::move(name), "Mesh", R"({"vertexCount": 3})", ""}; }

class AttachComponentsTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    SrpEngine::SystemInfos::SetIsAssetBundle(true);
    StringPool::strings = {"_MainTex", "ga", "gb", "gc", "gmesha", "gmeshlod", "gnone",
                           "attach/textures", "attach/meshes", "a.png", "b.png", "c.png", "a.mesh", "lod.mesh"};
    auto* database = Runtime::New<WebGLAssetDatabase>();
    // Rows tie an asset id to its bundle and file name. kGNone is left out, so a test can ask for
    // an id that the database does not know.
    database->assetList = {{kGA, kBundleTex, kA},         {kGB, kBundleTex, kB},
                           {kGC, kBundleTex, kC},         {kGMeshA, kBundleMesh, kMeshA},
                           {kGMeshLod, kBundleMesh, kMeshLod}};
    ASSERT_TRUE(database->Initialize());
    WebGLBundleCache::database = database;
    TexturePools::Instance().Initialize();
    MeshPools::Instance().Initialize();
    MaterialPools::Instance().Initialize();
    steppedPools.push_back(&TexturePools::Instance().pools);
    steppedPools.push_back(&MeshPools::Instance().pools);
    AddBundle("attach/textures", {Texture("a.png"), Texture("b.png"), Texture("c.png")});
    AddBundle("attach/meshes", {MeshSpec("a.mesh"), MeshSpec("lod.mesh")});
    RegisterRenderAttachComponents();
  }
  // Objects go first, while the pools and the database are still in place for whatever their
  // components give back. The pools stop next, and the database pointer and strings they look
  // names up through are cleared last.
  void TearDown() override {
    for (auto* go : objects) Runtime::Object::DestroyImmediate(go);
    MaterialPools::Instance().OnGameStop();
    TexturePools::Instance().OnGameStop();
    MeshPools::Instance().OnGameStop();
    steppedPools.clear();
    WebGLBundleCache::database = nullptr;
    StringPool::strings.clear();
    SrpEngine::SystemInfos::SetIsAssetBundle(false);
    PoolTest::TearDown();
  }
  // Starts inactive by default, so a test can fill in the component's lists before SetActive(true)
  // enables it. TearDown destroys what is recorded here.
  Runtime::GameObject* Object(const std::string& name, bool active = false) {
    Runtime::GameObject* go = Runtime::GameObject::Create(name);
    go->SetActive(active);
    objects.push_back(go);
    return go;
  }
  Material* NewMaterial(const std::string& name) {
    auto* m = Runtime::New<Material>();
    m->SetName(name);
    return m;
  }
  // An item the pool does not hold counts as 0, so a 0 does not tell "released" from "never
  // loaded".
  static int Refs(const std::string& asset) {
    const auto* item = TexturePools::Instance().pools.FindAssetItem("attach/textures", asset);
    return item ? item->refCount : 0;
  }
  static int MeshRefs(const std::string& asset) {
    const auto* item = MeshPools::Instance().pools.FindAssetItem("attach/meshes", asset);
    return item ? item->refCount : 0;
  }
  std::vector<Runtime::GameObject*> objects;
};

TEST_F(AttachComponentsTest, AutoEnabledMaterialsFollowTheComponentAndTriggersKeepAMaterialUntilTheLastFlag) {
  Runtime::GameObject* go = Object("fx");
  auto* attach = go->AddComponent<MaterialAttach>();
  Material* a = NewMaterial("a");
  Material* b = NewMaterial("b");
  Material* c = NewMaterial("c");
  // a and b are enabled with the component; c has false and needs a trigger flag.
  attach->materials = {{a, {{kMainTex, kGA, -1}}, true}, {b, {{kMainTex, kGB, -1}}, true},
                       {c, {{kMainTex, kGC, -1}}, false}};
  attach->EnableMaterial(c, MaterialAttach::SRPEffect);  // while inactive: remembered
  go->SetActive(true);
  ASSERT_TRUE(FramesUntil([&] { return Refs("a.png") == 1 && Refs("b.png") == 1 && Refs("c.png") == 1; }));
  EXPECT_TRUE(attach->IsMaterialCanRendering(a));
  EXPECT_TRUE(attach->IsMaterialCanRendering(NewMaterial("stranger")));  // no group holds it
  attach->EnableMaterial(c, MaterialAttach::Actor);
  attach->DisableMaterial(c, MaterialAttach::SRPEffect);
  Frames(1);
  EXPECT_EQ(Refs("c.png"), 1);  // Actor still wants it
  // Clearing the last flag drops the record at once, with no frame in between. From then on c
  // answers false, unlike the stranger above: it is in a group but not enabled.
  attach->DisableMaterial(c, MaterialAttach::Actor);
  EXPECT_EQ(MaterialPools::Instance().FindRecord(c), nullptr);
  EXPECT_FALSE(attach->IsMaterialCanRendering(c));
  go->SetActive(false);
  EXPECT_EQ(MaterialPools::Instance().GetMaterialCount(), 0);
  go->SetActive(true);  // the ones enabled before come back, with or without a trigger
  // a, b and c make three, although both of c's flags were cleared before the disable.
  EXPECT_EQ(MaterialPools::Instance().GetMaterialCount(), 3);
  attach->SetUseLOD(true);
  // With lodEnabled off, SetUseLOD(false) has no effect and the earlier true stays.
  attach->lodEnabled = false;
  attach->SetUseLOD(false);
  EXPECT_TRUE(attach->UseLOD());
}

TEST_F(AttachComponentsTest, AMeshAttachLoadsOnEnableUnlessItWaitsForTheLevelOfDetail) {
  Runtime::GameObject* go = Object("weapon");
  auto* renderer = go->AddComponent<Runtime::MeshRenderer>();
  auto* filter = go->AddComponent<Runtime::MeshFilter>();
  auto* attach = go->AddComponent<MeshAttach>();
  // The second entry's id has no database row; the attach must still become ready instead of
  // waiting for it. The mesh lands on the MeshFilter beside the renderer.
  attach->meshs = {{renderer, kGMeshA, -1}, {renderer, kGNone, -1}};
  go->SetActive(true);
  EXPECT_EQ(attach->summary(), MeshAttach::LoadState::Loading);
  ASSERT_TRUE(FramesUntil([&] { return attach->IsCanRendering(); }));
  ASSERT_NE(filter->sharedMesh(), nullptr);
  EXPECT_EQ(filter->sharedMesh()->name(), "a");
  // Outside the Low class a disable keeps the mesh.
  go->SetActive(false);
  EXPECT_EQ(MeshRefs("a.mesh"), 1);
  WebGLMemory::memoryCapacity = WebGLMemory::MemoryCapacity::Low;
  // Enabled again first, because only a change from active to inactive runs the disable path, this
  // time under Low.
  go->SetActive(true);
  go->SetActive(false);
  EXPECT_EQ(MeshRefs("a.mesh"), 0);

  Runtime::GameObject* lodGo = Object("lod");
  auto* lodRenderer = lodGo->AddComponent<Runtime::SkinnedMeshRenderer>();
  auto* lodAttach = lodGo->AddComponent<MeshAttach>();
  // The third value names a level-of-detail mesh. With one set, enabling alone loads nothing,
  // which the three frames below check.
  lodAttach->meshs = {{lodRenderer, kGMeshA, kGMeshLod}};
  lodGo->SetActive(true);
  Frames(3);
  EXPECT_EQ(lodRenderer->sharedMesh(), nullptr);
  // The choice comes before the load: with it on, TryStartLoad brings in "lod" and not "a".
  lodAttach->SetUseLOD(true);
  lodAttach->TryStartLoad();
  ASSERT_TRUE(FramesUntil([&] { return lodAttach->IsCanRendering(); }));
  EXPECT_EQ(lodRenderer->sharedMesh()->name(), "lod");
}

TEST_F(AttachComponentsTest, DestroyingAMeshAttachWhileItLoadsCancelsAndHoldsNothing) {
  // Created directly and not through Object(), since the test destroys it itself and TearDown must
  // not do so again.
  Runtime::GameObject* go = Runtime::GameObject::Create("gone");
  go->SetActive(false);
  auto* renderer = go->AddComponent<Runtime::SkinnedMeshRenderer>();
  auto* attach = go->AddComponent<MeshAttach>();
  attach->meshs = {{renderer, kGMeshA, -1}};
  go->SetActive(true);
  attach->SetLoadPriority(LoadPriority::High);
  EXPECT_EQ(attach->summary(), MeshAttach::LoadState::Loading);
  Runtime::Object::DestroyImmediate(go);
  // Gives a load that was already under way time to finish; a late arrival must not leave a
  // reference behind.
  Frames(5);
  EXPECT_EQ(MeshRefs("a.mesh"), 0);
}

}  // namespace
}  // namespace AssetsTest
