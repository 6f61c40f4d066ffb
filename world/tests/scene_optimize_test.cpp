/*
 * Checks how scene objects are shown and hidden by distance and camera view, and how that drives
 * mesh streaming. Begin creates an inactive root, Add puts objects under named groups while
 * recording their baked data, and End copies the data into the component and activates the root.
 * Sweep then tests a slice of the culling list from the current position, so long lists need
 * several sweeps. The order of Add calls matters, because the baked lists are matched to objects
 * and renderers by position.
 */
#include "world/scene_optimize.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "assets/tests/pool_fixture.h"
#include "core/device/system_infos.h"
#include "core/layer/game_layers.h"
#include "runtime/render/camera.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/layers.h"
#include "runtime/scene/transform.h"
#include "world/scene_loads.h"

namespace {

using namespace AssetsTest;
using C = CameraCullingDisType;
using Runtime::Vector3;
using SrpEngine::WebGL::SceneMeshLoader;

// The layer index that SetUp names HighPriorityLoad; culling leaves renderers on it visible.
constexpr int kHighLayer = 21;

// A scene root with its groups built in code, baked as the packer would:
// one class per object and per renderer in collection order, bounds by one
// running child index, a size-type-1 mesh per filter in filter order.
class SceneOptimizeTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    wasAssetBundle = SrpEngine::SystemInfos::s_isAssetBundle;
    SrpEngine::SystemInfos::s_isAssetBundle = true;
    Runtime::LayerMask::SetLayerName(kHighLayer, "HighPriorityLoad");
    GameLayers::ForgetCachedForTests();
    SrpEngine::WebGL::SceneLoads::OnGameStop();
    SceneMeshLoader::ReleaseAllMeshCache(true);
    SceneMeshLoader::SetBundleSource(&source);
    // Distances are measured from this transform. It starts at the origin, so an object's x
    // position in most tests is its distance.
    centre = Runtime::GameObject::Create("Centre")->transform();
  }
  void TearDown() override {
    // The root goes before the mesh cache and the source, as its component may still hold a loader
    // that works with both.
    if (main) Runtime::Object::DestroyImmediate(main);
    SceneMeshLoader::ReleaseAllMeshCache(true);
    SceneMeshLoader::SetBundleSource(nullptr);
    Runtime::LayerMask::ResetLayerNames();
    GameLayers::ForgetCachedForTests();
    SrpEngine::SystemInfos::s_isAssetBundle = wasAssetBundle;
    PoolTest::TearDown();
  }

  // The root stays inactive while objects are added, so that the component finds its baked lists
  // filled when End activates it.
  void Begin(const std::string& rootName = "Main") {
    main = Runtime::GameObject::Create(rootName);
    main->SetActive(false);
    so = main->AddComponent<SceneOptimize>();
  }
  Runtime::Transform* Group(const std::string& name) {
    // Objects of one group share a single child of the root, which is created at the first use of
    // its name.
    if (Runtime::Transform* t = main->transform()->Find(name)) return t;
    Runtime::GameObject* g = Runtime::GameObject::Create(name);
    g->transform()->SetParent(main->transform(), false);
    return g->transform();
  }
  Runtime::MeshRenderer* AddRenderer(Runtime::GameObject* go, C cls) {
    go->AddComponent<Runtime::MeshFilter>();
    // The id is the filter's position in the order of adding, so renderers must be added in the
    // same order in which the component collects them.
    const int id = static_cast<int>(ids.size());
    ids.push_back(id);
    types.push_back(1);
    classes.push_back(cls);
    const std::string key = "1_" + std::to_string(id);
    AddBundle(folder + "/" + key, {{key + ".asset", "Mesh", R"({"vertexCount": 8})", ""}});
    return go->AddComponent<Runtime::MeshRenderer>();
  }
  struct Object {
    Runtime::GameObject* go;
    std::vector<Runtime::MeshRenderer*> renderers;
  };
  // An object at `at` with a renderer of its own class, and one child
  // renderer per further (class, offset) pair.
  Object Add(const std::string& group, Vector3 at, C cls, std::vector<std::pair<C, Vector3>> more = {},
             Vector3 ext = {1, 1, 1}, bool active = true) {
    Object o;
    o.go = Runtime::GameObject::Create("o" + std::to_string(centers.size()));
    o.go->transform()->SetParent(Group(group), false);
    o.go->transform()->SetPosition(at);
    // Bounds are recorded before the check for inactive objects, because an inactive child still
    // takes up a bounds index.
    centers.push_back(at);
    extents.push_back(ext);
    // An inactive object adds bounds but no class, renderer or mesh id.
    if (!active) {
      o.go->SetActive(false);
      return o;
    }
    // The object's class comes first, then one per renderer: a Cull150 object with a Cull30 part
    // records Cull150, Cull150, Cull30.
    classes.push_back(cls);
    o.renderers.push_back(AddRenderer(o.go, cls));
    for (const auto& [c, offset] : more) {
      Runtime::GameObject* child = Runtime::GameObject::Create("part");
      child->transform()->SetParent(o.go->transform(), false);
      child->transform()->SetPosition(at + offset);
      o.renderers.push_back(AddRenderer(child, c));
    }
    return o;
  }
  void End() {
    // The lists are copied while the root is still inactive. Activation reads them, so a later
    // copy would come too late.
    so->cullingDisTypes = classes;
    so->centerList = centers;
    so->extentsList = extents;
    so->meshIds = ids;
    so->meshSizeTypes = types;
    main->SetActive(true);
    so->SetCenterPoint(centre);
  }
  void Sweep(int n = 100) { so->UpdateCull(n, false, nullptr); }
  // Visibility is read from the rendering switch, not from the mesh, so a renderer can count as
  // shown before its mesh has arrived.
  static bool Shown(const Runtime::Renderer* r) { return !r->forceRenderingOff(); }
  Runtime::Camera* MakeCamera(Vector3 at) {
    Runtime::GameObject* go = Runtime::GameObject::Create("Camera");
    go->SetTag("MainCamera");
    go->transform()->SetPosition(at);
    return go->AddComponent<Runtime::Camera>();
  }

  std::string folder = "fx/scenemeshs";
  Runtime::GameObject* main = nullptr;
  SceneOptimize* so = nullptr;
  Runtime::Transform* centre = nullptr;
  std::vector<C> classes;
  std::vector<Vector3> centers, extents;
  std::vector<std::int32_t> ids, types;
  bool wasAssetBundle = false;
};

TEST_F(SceneOptimizeTest, ObjectsFollowTheirClassDistance) {
  struct Case {
    C cls;
    float x;
    float factor;
    bool shown;
  };
  // The positions sit on both sides of a class limit: 30 units for Cull10 and 300 for Cull180. A
  // factor of 2 doubles the first to 60, so 59 is shown and 61 is hidden.
  const Case cases[] = {
      {C::CullNone, 100000, 1, true}, {C::Cull10, 29, 1, true},   {C::Cull10, 31, 1, false},
      {C::Cull180, 299, 1, true},     {C::Cull180, 301, 1, false}, {C::Cull10, 59, 2, true},
      {C::Cull10, 61, 2, false},      {C::Cull50, 1000, 0, true},  // a factor of 0: always shown
  };
  Begin();
  std::vector<Object> objects;
  for (const Case& c : cases) objects.push_back(Add("Models", {c.x, 0, 0}, c.cls));
  End();
  // Without a camera the view test would keep everything hidden, so it is switched off to leave
  // distance as the deciding rule.
  so->OpenPlaneCull(false);
  for (float factor : {1.0f, 2.0f, 0.0f}) {
    so->SetCullingDistanceFactor(factor);
    Sweep();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      if (cases[i].factor != factor) continue;
      SCOPED_TRACE(i);
      EXPECT_EQ(Shown(objects[i].renderers[0]), cases[i].shown);
    }
  }
  // A class whose distance is 0.
  so->SetCullingDistanceFactor(1);
  std::vector<float> zero(SceneOptimize::kDefaultDistances.begin(), SceneOptimize::kDefaultDistances.end());
  // The first distance belongs to Cull10. The object at 31 was hidden with the limit of 30 and is
  // shown once that limit is 0, so 0 means no limit.
  zero[0] = 0;
  so->SetCullingDistances(zero);
  Sweep();
  EXPECT_TRUE(Shown(objects[2].renderers[0]));
}

TEST_F(SceneOptimizeTest, TheViewLatchWaitsForACameraAndFlatObjectsPassWithoutATest) {
  Begin();
  // Three of the objects lie 20 units away, inside the Cull30 limit of 90, so for them only the
  // view decides. The one at 500 is out of range whatever the camera sees.
  const Object near = Add("Models", {0, 0, -20}, C::Cull30);
  const Object flat = Add("Models", {0, 0, -20}, C::Cull30, {}, {40, 1, 40});
  const Object ahead = Add("Models", {0, 0, 20}, C::Cull30, {}, {1, 1, 1});
  const Object far = Add("Models", {0, 0, 500}, C::Cull30);
  End();
  Sweep();
  // No camera: no view test, so nothing passes.
  EXPECT_FALSE(Shown(near.renderers[0]));
  EXPECT_FALSE(Shown(flat.renderers[0]));
  EXPECT_FALSE(Shown(ahead.renderers[0]));
  EXPECT_FALSE(Shown(far.renderers[0]));
  EXPECT_EQ(so->planeTests(), 0);
  // A camera looking down +z sees the one ahead, not the one behind; the
  // flat one passes untested. A short list is view-tested once in ten
  // sweeps (the tests' start moves by 10 per sweep and wraps at 100).
  MakeCamera({0, 0, 0});
  for (int i = 0; i < 10; ++i) Sweep();
  EXPECT_TRUE(Shown(ahead.renderers[0]));
  EXPECT_TRUE(Shown(flat.renderers[0]));
  EXPECT_FALSE(Shown(near.renderers[0]));
  // One test each for the object ahead and the one behind. The flat object passes without a test
  // and the far one is already ruled out by distance.
  EXPECT_EQ(so->planeTests(), 2);
  // Once passed, only distance hides it again: only the unseen one is tested.
  for (int i = 0; i < 10; ++i) Sweep();
  // Ten more sweeps add one test, for the object behind the camera; the one ahead has passed and
  // is not tested again.
  EXPECT_EQ(so->planeTests(), 3);
  // With the latch off, distance alone decides.
  so->OpenPlaneCull(false);
  Sweep();
  EXPECT_TRUE(Shown(near.renderers[0]));
  EXPECT_FALSE(Shown(far.renderers[0]));
}

TEST_F(SceneOptimizeTest, RenderersOfMuchNearerClassesAreTestedOnTheirOwn) {
  struct Case {
    C object, renderer;
    float offset;
    bool shown;
  };
  // A Cull30 part of a Cull150 object obeys its own limit of 90, so 85 is shown and 95 is hidden.
  // Under Cull150, a Cull120 part at 250 follows its object, although under CullNone the same
  // class is already hidden at 230.
  const Case cases[] = {
      {C::Cull150, C::Cull30, 85, true},    {C::Cull150, C::Cull30, 95, false}, {C::Cull150, C::Cull120, 250, true},
      {C::CullNone, C::Cull120, 210, true}, {C::CullNone, C::Cull120, 230, false},
      {C::CullNone, C::Cull150, 5000, true}, {C::Cull150, C::Cull10, 65, true},  // within 70 units
  };
  Begin();
  std::vector<Object> objects;
  // The objects sit on the centre, so they stay visible themselves and the offset is exactly the
  // part's distance.
  for (const Case& c : cases) objects.push_back(Add("Models", {0, 0, 0}, c.object, {{c.renderer, {c.offset, 0, 0}}}));
  End();
  so->OpenPlaneCull(false);
  Sweep();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Shown(objects[i].renderers[0]));
    EXPECT_EQ(Shown(objects[i].renderers[1]), cases[i].shown);
  }
}

TEST_F(SceneOptimizeTest, HighPriorityRenderersAndTheRootNameAreRespected) {
  Begin();
  const Object high = Add("Models", {1000, 0, 0}, C::Cull10);
  // The layer is set before End, so it is already in place when activation collects the renderers.
  high.go->SetLayer(kHighLayer);
  End();
  so->OpenPlaneCull(false);
  Sweep();
  // At 1000 units a Cull10 renderer is far beyond its limit of 30, so the layer alone keeps it
  // visible.
  EXPECT_TRUE(Shown(high.renderers[0]));
  Runtime::Object::DestroyImmediate(main);

  main = nullptr;
  classes.clear();
  centers.clear();
  extents.clear();
  // A root with any name but Main is refused: the component logs an error and builds no culling
  // list.
  Begin("Root");
  const Object far = Add("Models", {1000, 0, 0}, C::Cull10);
  End();
  EXPECT_TRUE(log.Has(Runtime::LogType::Error, "请将SceneOptimize脚本挂在Main节点上，当前节点名称：Root"));
  EXPECT_FALSE(so->isInitialized());
  EXPECT_TRUE(so->cullingList().empty());
}

TEST_F(SceneOptimizeTest, BoundsRunOverTheGroupsAndCountInactiveChildren) {
  Begin();
  Add("Models", {0, 0, 0}, C::Cull30, {}, {1, 1, 1});
  Add("Models", {5, 0, 0}, C::Cull30, {}, {2, 2, 2}, /*active=*/false);
  Add("Waters", {9, 0, 0}, C::Cull30, {}, {40, 1, 40});
  Add("Grass", {7, 0, 0}, C::Cull50, {}, {3, 3, 3});
  End();
  ASSERT_EQ(so->cullingList().size(), 3u);
  // The inactive child is left out of the list but keeps bounds index 1, so the second entry must
  // read index 2, the water's (40, 1, 40), and not (2, 2, 2).
  EXPECT_EQ(so->cullingList()[1].extents, Vector3(40, 1, 40));
  EXPECT_EQ(so->cullingList()[1].center, Vector3(9, 0, 0));
  EXPECT_EQ(so->cullingList()[2].extents, Vector3(3, 3, 3));
  EXPECT_EQ(so->cullingList()[2].cullingDisType, C::Cull50);
  // Filters: the inactive child's too, in group order.
  std::vector<Runtime::MeshFilter*> filters;
  so->GetCullingMeshFilters(filters);
  EXPECT_EQ(filters.size(), 3u);
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "GetBounds"), 0);
}

TEST_F(SceneOptimizeTest, ImmediateCullCoversTheListFromTheSweepPositionToItsEnd) {
  Begin();
  std::vector<Object> objects;
  for (int i = 0; i < 1000; ++i) objects.push_back(Add("Models", {1000, 0, 0}, C::Cull10));
  End();
  so->SetCurCheckCullingIndex(300);
  so->CullImmediate(nullptr);
  // Entries before the start position are not visited and keep the state they had.
  EXPECT_TRUE(Shown(objects[299].renderers[0]));
  EXPECT_FALSE(Shown(objects[300].renderers[0]));
  EXPECT_FALSE(Shown(objects[999].renderers[0]));
  // Having reached the end of the list, the position wraps to the start for the next sweep.
  EXPECT_EQ(so->curCheckCullingIndex(), 0);
  // A normal sweep takes 101 entries and moves on by 100.
  Sweep();
  // A sweep of 100 from position 0 includes both ends, entries 0 to 100, and the next one begins
  // at 100, so that entry is visited twice.
  EXPECT_FALSE(Shown(objects[100].renderers[0]));
  EXPECT_TRUE(Shown(objects[101].renderers[0]));
  EXPECT_EQ(so->curCheckCullingIndex(), 100);
}

TEST_F(SceneOptimizeTest, SwitchingCullingOffShowsObjectsAtOnceOrOverTheSweeps) {
  for (const bool immediately : {true, false}) {
    SCOPED_TRACE(immediately);
    // The loop builds two scenes in one test, so the first root, the cached meshes and the baked
    // lists are cleared in between. Ids start at 0 again to match the new scene's filters.
    if (main) Runtime::Object::DestroyImmediate(main);
    SceneMeshLoader::ReleaseAllMeshCache(true);
    classes.clear();
    centers.clear();
    extents.clear();
    ids.clear();
    types.clear();
    folder = immediately ? "on/scenemeshs" : "off/scenemeshs";
    Begin();
    std::vector<Object> objects;
    for (int i = 0; i < 300; ++i) objects.push_back(Add("Models", {1000, 0, 0}, C::Cull10));
    End();
    so->OpenPlaneCull(false);
    so->StartLoadEngineMeshs(immediately ? "on_main" : "off_main", nullptr);
    // Three sweeps of 100 reach the end of the 300 entries: 0 to 100, 100 to 200, then 200 to 299.
    for (int i = 0; i < 3; ++i) Sweep();
    ASSERT_FALSE(Shown(objects[299].renderers[0]));
    so->SetCullEnable(false, immediately);
    // Before any further sweep, the last object is visible only in immediate mode; otherwise it
    // waits until the sweep position reaches it.
    EXPECT_EQ(Shown(objects[299].renderers[0]), immediately);
    for (int i = 0; i < 3; ++i) Sweep();
    EXPECT_TRUE(Shown(objects[299].renderers[0]));
  }
}

TEST_F(SceneOptimizeTest, MovingTheCentreStreamsMeshesInAndWithdrawsHiddenOnes) {
  source.delayFrames = 3;
  Begin();
  std::vector<Object> objects;
  // Objects stand 50 units apart with a limit of 90, so from the origin objects 0 and 1 are in
  // range and object 2, at 100, is not.
  for (int i = 0; i < 40; ++i) objects.push_back(Add("Models", {i * 50.0f, 0, 0}, C::Cull30));
  End();
  so->OpenPlaneCull(false);
  std::optional<bool> done;
  so->StartLoadEngineMeshs("fx_main", [&](bool ok) { done = ok; });
  // The frame sweeps first and the render hook then steps the mesh loader, so renderers shown by a
  // sweep can be requested in the same frame.
  const auto frame = [&] {
    engine.RunFrame();  // the sweep
    SceneOptimizeMgr::OnPipelineMonitorRenderBegin();
  };
  frame();
  EXPECT_EQ(done, std::optional<bool>(true));
  EXPECT_EQ(SceneOptimizeMgr::GetSceneOptimizer(), so);
  // Near the start: objects 0 and 1 are within 90 units.
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_NE(objects[0].go->GetComponent<Runtime::MeshFilter>()->sharedMesh(), nullptr);
  EXPECT_NE(objects[1].go->GetComponent<Runtime::MeshFilter>()->sharedMesh(), nullptr);
  EXPECT_EQ(objects[5].go->GetComponent<Runtime::MeshFilter>()->sharedMesh(), nullptr);
  const std::size_t pushes = SceneMeshLoader::sceneCacheItemDic().at(folder)->meshIdStack.size();
  // One push for each of the two objects in range; the count must not grow while the same objects
  // merely stay visible.
  EXPECT_EQ(pushes, 2u);
  // Sweeping on the spot asks for nothing more.
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(SceneMeshLoader::sceneCacheItemDic().at(folder)->meshIdStack.size(), pushes);
  // To the far end: the middle is shown for one frame only and withdrawn
  // before its download starts.
  centre->SetPosition({20 * 50.0f, 0, 0});
  // The engine frame runs without the render hook, so the sweep queues the middle objects but the
  // loader does not start their downloads before the next move hides them.
  engine.RunFrame();
  centre->SetPosition({39 * 50.0f, 0, 0});
  for (int i = 0; i < 15; ++i) frame();
  EXPECT_NE(objects[39].go->GetComponent<Runtime::MeshFilter>()->sharedMesh(), nullptr);
  EXPECT_TRUE(Shown(objects[39].renderers[0]));
  EXPECT_FALSE(Shown(objects[0].renderers[0]));
  EXPECT_FALSE(Shown(objects[20].renderers[0]));
  EXPECT_LE(source.RequestCount(folder + "/1_20") + source.RequestCount(folder + "/1_21") +
                source.RequestCount(folder + "/1_19"),
            3);
  EXPECT_EQ(objects[20].go->GetComponent<Runtime::MeshFilter>()->sharedMesh(), nullptr);
  // Leaving the scene's data drops the loader and the objects.
  so->DestroySceneData();
  EXPECT_EQ(so->sceneMeshLoader(), nullptr);
  EXPECT_TRUE(so->cullingList().empty());
}

TEST_F(SceneOptimizeTest, TheFacadeWithoutASceneLogsAndLetsTheEntryGoOn) {
  std::optional<bool> done;
  SceneOptimizeMgr::StartLoadEngineMeshs("none_main", [&](bool ok) { done = ok; });
  // The completion reports true inside the call even though no scene was found, so a caller
  // waiting for it is not left hanging.
  EXPECT_EQ(done, std::optional<bool>(true));
  EXPECT_TRUE(log.Has(Runtime::LogType::Error, "[SceneOptimizeMgr] StartLoadEngineMeshs Fail, 未找到SceneOptimize  none_main"));
  SceneOptimizeMgr::OnPipelineMonitorRenderBegin();  // nothing to step
}

}  // namespace
