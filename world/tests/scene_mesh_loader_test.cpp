/*
 * Checks how baked scene meshes are streamed into renderers: which bundles are requested, in what
 * order, within which per-frame budgets, and when cached meshes are dropped. MakeScene builds
 * renderers together with matching mesh bundles, Start hands them to a loader, and Step runs one
 * engine frame followed by one loader update. Showing a renderer queues its mesh and hiding it may
 * withdraw the request, while high-priority renderers load without being shown. The mesh cache,
 * the scene queue and the counters are static and shared by the loaders, so the fixture empties
 * them around each test.
 */
#include "world/scene_mesh_loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/tests/pool_fixture.h"
#include "core/device/system_infos.h"
#include "core/layer/game_layers.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/layers.h"
#include "world/scene_loads.h"

namespace {

using namespace AssetsTest;
using SrpEngine::WebGL::SceneLoads;
using SrpEngine::WebGL::SceneMeshLoader;
using RState = SceneMeshLoader::LoadState;

// The layer index that SetUp names HighPriorityLoad; objects placed on it are streamed as high
// priority.
constexpr int kHighLayer = 21;

AssetSpec MeshAsset(const std::string& name) {
  return {name, "Mesh", R"({"vertexCount": 16, "subMeshes": [{"triangles": [0, 1, 2]}]})", ""};
}

// One renderer of a test scene: its baked size type and mesh id.
struct Baked {
  // Size type 0 puts the mesh into the folder's shared base bundle. Any other value gives it a
  // bundle of its own, named "<sizeType>_<meshId>", so {1, 3} becomes "1_3".
  int sizeType;
  int meshId;
  bool high = false;
};

// Owns the loaders a test starts and keeps them alive until TearDown, so that references returned
// by Start stay valid for the whole test.
class SceneMeshLoaderTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    wasAssetBundle = SrpEngine::SystemInfos::s_isAssetBundle;
    SrpEngine::SystemInfos::s_isAssetBundle = true;
    // GameLayers remembers layer lookups, so the cache is forgotten after the name is set;
    // otherwise an earlier lookup could hide the new layer.
    Runtime::LayerMask::SetLayerName(kHighLayer, "HighPriorityLoad");
    GameLayers::ForgetCachedForTests();
    SceneLoads::OnGameStop();
    SceneMeshLoader::ReleaseAllMeshCache(true);
    SceneMeshLoader::SetBundleSource(&source);
  }
  // Loaders go first, while the cache and the source they work with are still in place. The layer
  // names are reset before the cached lookups are dropped, so the next lookup reads the default
  // names.
  void TearDown() override {
    loaders.clear();
    SceneMeshLoader::ReleaseAllMeshCache(true);
    SceneMeshLoader::SetBundleSource(nullptr);
    SceneLoads::OnGameStop();
    Runtime::LayerMask::ResetLayerNames();
    GameLayers::ForgetCachedForTests();
    SrpEngine::SystemInfos::s_isAssetBundle = wasAssetBundle;
    PoolTest::TearDown();
  }

  // The four vectors run in parallel: index i is one renderer with its filter, mesh id and size
  // type. The loader depends on this pairing.
  struct Scene {
    std::string folder;
    std::vector<Runtime::MeshFilter*> filters;
    std::vector<Runtime::MeshRenderer*> renderers;
    std::vector<std::int32_t> ids, types;
  };

  // Renderers with the given baked data and the mesh bundles of the folder:
  // "<folder>/base" with every size-type-0 mesh, one bundle per other mesh.
  Scene MakeScene(const std::string& folder, const std::vector<Baked>& baked, bool serve = true) {
    // With serve set to false the bundles are left unserved, which the retry tests use to make
    // requests fail.
    Scene scene;
    scene.folder = folder;
    std::vector<AssetSpec> base;
    for (const Baked& b : baked) {
      Runtime::GameObject* go = Runtime::GameObject::Create("r" + std::to_string(b.meshId));
      if (b.high) go->SetLayer(kHighLayer);
      scene.filters.push_back(go->AddComponent<Runtime::MeshFilter>());
      scene.renderers.push_back(go->AddComponent<Runtime::MeshRenderer>());
      scene.ids.push_back(b.meshId);
      scene.types.push_back(b.sizeType);
      const std::string key = std::to_string(b.sizeType) + "_" + std::to_string(b.meshId);
      if (b.sizeType == 0) {
        // Renderers may share a mesh id, and the base bundle must hold that mesh once: {0, 1}
        // given twice adds a single 0_1.asset.
        if (std::none_of(base.begin(), base.end(), [&](const AssetSpec& a) { return a.name == key + ".asset"; }))
          base.push_back(MeshAsset(key + ".asset"));
      } else if (!manifestLines.contains(folder + "/" + key)) {
        AddBundle(folder + "/" + key, {MeshAsset(key + ".asset")}, {}, -1, serve);
      }
    }
    if (!base.empty()) AddBundle(folder + "/base", base, {}, -1, serve);
    return scene;
  }

  SceneMeshLoader& Start(const Scene& scene, std::function<void(bool)> complete = nullptr) {
    // The vector holds pointers, so starting another loader may move the pointers but not the
    // loaders, and references handed out earlier stay good.
    loaders.push_back(std::make_unique<SceneMeshLoader>());
    EXPECT_TRUE(loaders.back()->InitializeMeshRenderers(scene.filters, scene.ids, scene.types, scene.folder,
                                                        std::move(complete)));
    return *loaders.back();
  }

  // One frame: the loading block (downloads complete), then the loader's step.
  void Step(SceneMeshLoader& loader) {
    engine.RunFrame();
    loader.Update();
  }
  int Meshed(const Scene& scene) const {
    int n = 0;
    // The comparison adds 1 for a filter that has a mesh and 0 for one that has not.
    for (auto* f : scene.filters) n += f->sharedMesh() != nullptr;
    return n;
  }
  void ShowAll(SceneMeshLoader& loader, const Scene& scene) {
    for (auto* r : scene.renderers) loader.TryLoadMesh(r);
  }
  // Every renderer of the scene gets its mesh.
  void StreamAll(SceneMeshLoader& loader, const Scene& scene) {
    ShowAll(loader, scene);
    // The limit of 200 frames turns a stalled loader into a failed check instead of an endless
    // loop.
    for (int i = 0; i < 200 && Meshed(scene) < static_cast<int>(scene.filters.size()); ++i) Step(loader);
    ASSERT_EQ(Meshed(scene), static_cast<int>(scene.filters.size()));
  }

  std::vector<std::unique_ptr<SceneMeshLoader>> loaders;
  bool wasAssetBundle = false;
};

TEST_F(SceneMeshLoaderTest, RefusesInconsistentBakedDataAndASecondStart) {
  const Scene scene = MakeScene("s/scenemeshs", {{0, 1}, {0, 2}});
  struct Case {
    std::vector<std::int32_t> ids, types;
    std::size_t filters;
    const char* error;
  };
  // The cases are no baked ids at all, two ids against one size type, and one filter against two
  // ids. The numbers at the end of the last two messages are the mismatched counts.
  const Case cases[] = {
      {{}, {}, 2, "请开启meshLoad功能, s/scenemeshs"},
      {{1, 2}, {0}, 2, "长度不一致 s/scenemeshs 2 1"},
      {{1, 2}, {0, 0}, 1, "需要重新生成, s/scenemeshs 1, 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    SceneMeshLoader loader;
    log.Clear();
    EXPECT_FALSE(loader.InitializeMeshRenderers(std::span(scene.filters.data(), c.filters), c.ids, c.types,
                                                scene.folder, nullptr));
    EXPECT_TRUE(log.CountContaining(Runtime::LogType::Error, c.error) > 0);
    EXPECT_FALSE(loader.isInitialized());
  }
  // The same scene starts normally after three refusals, so a refused start must leave its filters
  // and renderers usable. A loader that is running refuses to be initialised again.
  SceneMeshLoader& loader = Start(scene);
  EXPECT_FALSE(loader.InitializeMeshRenderers(scene.filters, scene.ids, scene.types, scene.folder, nullptr));
  // Filters lose their meshes and renderers wait hidden until shown.
  EXPECT_TRUE(scene.renderers[0]->forceRenderingOff());
  // The folder is queued once, so neither the refused starts nor the second call added an entry.
  EXPECT_EQ(SceneMeshLoader::sceneQueue(), std::deque<std::string>{"s/scenemeshs"});
}

TEST_F(SceneMeshLoaderTest, StreamsShownRenderersAndCountsTheirMemory) {
  const Scene scene = MakeScene("a/scenemeshs", {{0, 1}, {0, 2}, {1, 3}, {0, 1}});
  std::optional<bool> highDone;
  SceneMeshLoader& loader = Start(scene, [&](bool ok) { highDone = ok; });
  // No high-priority renderer: the completion comes with the first step.
  loader.Update();
  EXPECT_EQ(highDone, std::optional<bool>(true));
  ShowAll(loader, scene);
  loader.Update();
  ASSERT_EQ(source.requests.size(), 2u);  // the shared base bundle once, the single mesh once
  EXPECT_EQ(source.requests[0].priority, LoadPriority::Normal);
  EXPECT_EQ(source.requests[0].requester, LoadRequester::SceneMeshLoader);
  // The base bundle and the single one bring four renderers, fewer than the normal budget of 5 a
  // frame, so a few frames are enough.
  for (int i = 0; i < 5; ++i) Step(loader);
  EXPECT_EQ(Meshed(scene), 4);
  EXPECT_EQ(scene.filters[0]->sharedMesh(), scene.filters[3]->sharedMesh());  // one record per mesh id
  // Memory is counted per mesh and not per renderer: ids 1, 2 and 3 make three, although four
  // filters are filled.
  EXPECT_EQ(SceneLoads::meshCount, 3);
  EXPECT_GT(SceneLoads::meshSize, 0);
  EXPECT_EQ(WebGLMemory::graphicMem, SceneLoads::meshSize);
  EXPECT_EQ(loader.pendingBundleCount(), 0u);  // every bundle's assets are out
  // The stop takes meshes away from filters that are still in use as well, which is why the first
  // filter is checked for null below.
  SceneMeshLoader::OnGameStop();
  EXPECT_EQ(SceneLoads::meshCount, 0);
  EXPECT_EQ(SceneLoads::meshSize, 0);
  EXPECT_EQ(WebGLMemory::graphicMem, 0);
  EXPECT_EQ(scene.filters[0]->sharedMesh(), nullptr);
}

TEST_F(SceneMeshLoaderTest, HighPriorityRenderersLoadAtOnceAheadOfTheRest) {
  std::vector<Baked> baked;
  // The 150 renderers exceed the 100 that one step hands out, so the work has to spill into a
  // second step. TryLoadMesh is never called here: high-priority renderers need no showing.
  for (int i = 0; i < 150; ++i) baked.push_back({0, i, true});
  const Scene scene = MakeScene("h/scenemeshs", baked);
  std::optional<bool> highDone;
  SceneMeshLoader& loader = Start(scene, [&](bool ok) { highDone = ok; });
  EXPECT_FALSE(scene.renderers[0]->forceRenderingOff());  // culling never hides them
  loader.Update();
  ASSERT_EQ(source.requests.size(), 1u);
  EXPECT_EQ(source.requests[0].priority, LoadPriority::WxSync);
  EXPECT_EQ(source.requests[0].requester, LoadRequester::SceneMeshHighLoader);
  EXPECT_FALSE(highDone.has_value());
  Step(loader);
  // The completion waits for the high-priority bundle, not for the meshes: it has fired although
  // 50 renderers are still without one.
  EXPECT_EQ(highDone, std::optional<bool>(true));
  EXPECT_EQ(loader.lastHighLoaded(), 100);
  Step(loader);
  EXPECT_EQ(loader.lastHighLoaded(), 50);
  EXPECT_EQ(Meshed(scene), 150);
}

TEST_F(SceneMeshLoaderTest, KeepsToTheDownloadAndMeshBudgetsEveryFrame) {
  std::vector<Baked> baked;
  // The 30 single bundles press on the download limit, and the 30 meshes sharing the base bundle
  // press on the mesh limit. The delay of 3 frames makes downloads overlap.
  for (int i = 0; i < 30; ++i) baked.push_back({1, i});
  for (int i = 30; i < 60; ++i) baked.push_back({0, i});
  source.delayFrames = 3;
  const Scene scene = MakeScene("b/scenemeshs", baked);
  SceneMeshLoader& loader = Start(scene);
  ShowAll(loader, scene);
  for (int frame = 0; frame < 200 && Meshed(scene) < 60; ++frame) {
    Step(loader);
    EXPECT_LE(loader.downloadingCount(), 5);
    EXPECT_LE(source.InFlight(), 5);
    EXPECT_LE(loader.lastNormalLoaded(), 5);
  }
  EXPECT_EQ(Meshed(scene), 60);
  // The recorded peak must equal the budget of 5, not just stay under it.
  EXPECT_EQ(SceneMeshLoader::stats.peakNormalPerFrame, 5);
}

TEST_F(SceneMeshLoaderTest, RevisitedScenesTakeCachedMeshesInsideTheCall) {
  const Scene first = MakeScene("c/scenemeshs", {{0, 1}, {1, 2}});
  SceneMeshLoader& loader = Start(first);
  StreamAll(loader, first);
  // Leaving the scene destroys the loader's data but keeps the folder's meshes cached for the next
  // visit.
  loader.OnDestroy();
  const std::size_t requests = source.requests.size();
  const Scene again = MakeScene("c/scenemeshs", {{0, 1}, {1, 2}});
  SceneMeshLoader& second = Start(again);
  ShowAll(second, again);
  // No frame has run since the second start, so the meshes must have been assigned inside
  // TryLoadMesh.
  EXPECT_EQ(Meshed(again), 2);
  EXPECT_EQ(source.requests.size(), requests);
  // Both visits use the same cached records, so the count stays at 2 and does not become 4.
  EXPECT_EQ(SceneLoads::meshCount, 2);
}

TEST_F(SceneMeshLoaderTest, HidingWithdrawsSingleMeshBundlesNotYetRequestedButNeverTheBase) {
  const Scene scene = MakeScene("w/scenemeshs", {{1, 1}, {0, 2}, {0, 3}});
  SceneMeshLoader& loader = Start(scene);
  ShowAll(loader, scene);
  // No update has run yet, so the bundles are still waiting and can be withdrawn. The base bundle
  // serves many renderers and stays queued even when the ones that asked for it are hidden.
  for (auto* r : scene.renderers) loader.TryCancelLoadMesh(r);
  for (int i = 0; i < 5; ++i) Step(loader);
  EXPECT_EQ(source.RequestCount("w/scenemeshs/1_1"), 0);
  EXPECT_EQ(source.RequestCount("w/scenemeshs/base"), 1);
  EXPECT_EQ(loader.Find(scene.renderers[0])->loadState, RState::LoadBeCancel);
  EXPECT_EQ(scene.filters[0]->sharedMesh(), nullptr);
  EXPECT_EQ(Meshed(scene), 2);  // the base bundle's renderers were served all the same
  // Shown again: it starts over.
  loader.TryLoadMesh(scene.renderers[0]);
  for (int i = 0; i < 5; ++i) Step(loader);
  EXPECT_EQ(source.RequestCount("w/scenemeshs/1_1"), 1);
  EXPECT_NE(scene.filters[0]->sharedMesh(), nullptr);
}

TEST_F(SceneMeshLoaderTest, RetriesAtTheNextWholeSecondOfTheFrameClock) {
  // A failure within a second and one on a whole second (the clock only runs forward).
  struct Case {
    double failAt, retryAt;
    const char* folder;
  };
  // A retry falls on the next whole second after the failure: 10.7 gives 11.0, while 20.0 gives
  // 21.0 and not the same second again. Separate folders keep the first case's records out of the
  // second.
  for (const Case c : {Case{10.7, 11.0, "r7/scenemeshs"}, Case{20.0, 21.0, "r0/scenemeshs"}}) {
    const double failAt = c.failAt;
    SCOPED_TRACE(failAt);
    const std::string folder = c.folder;
    const Scene scene = MakeScene(folder, {{1, 1}}, /*serve=*/false);
    SceneMeshLoader& loader = Start(scene);
    loader.TryLoadMesh(scene.renderers[0]);
    const std::string bundle = folder + "/1_1";
    // The extra 0.0001 puts the clock just past the target, so rounding cannot leave it below the
    // whole second.
    Wait(failAt - Now() + 1e-4);
    ASSERT_NEAR(Now(), failAt, 1e-3);
    loader.Update();  // requested; an unknown bundle fails inside the call
    EXPECT_EQ(source.RequestCount(bundle), 1);
    // A frame lasts 0.1 s, so stopping 0.15 s early keeps the last step before the retry: from
    // 10.7 the loop ends near 10.9, short of 11.0.
    while (Now() < c.retryAt - 0.15) {
      Step(loader);
      EXPECT_EQ(source.RequestCount(bundle), 1) << Now();
    }
    Wait(c.retryAt - Now() + 1e-4);
    ASSERT_NEAR(Now(), c.retryAt, 1e-3);
    loader.Update();  // due: queued behind this step's downloads
    loader.Update();
    EXPECT_EQ(source.RequestCount(bundle), 2);
  }
}

TEST_F(SceneMeshLoaderTest, TheNinthFailureGivesTheBundleUpAndTheNextShowingStartsOver) {
  // One renderer is high priority and the other is shown by hand, so both paths go through the
  // same limit of nine tries.
  const Scene scene = MakeScene("f/scenemeshs", {{1, 1, true}, {1, 2}}, /*serve=*/false);
  std::optional<bool> highDone;
  SceneMeshLoader& loader = Start(scene, [&](bool ok) { highDone = ok; });
  loader.TryLoadMesh(scene.renderers[1]);
  for (int i = 0; i < 120; ++i) Step(loader);  // 12 s: nine tries of each
  EXPECT_EQ(source.RequestCount("f/scenemeshs/1_2"), 9);
  EXPECT_EQ(source.RequestCount("f/scenemeshs/1_1"), 9);
  EXPECT_TRUE(log.Has(Runtime::LogType::Error, "[SceneMeshLoader] UpdateDownloading 下载失败 f/scenemeshs/1_2 0123456789abcdef"));
  // A failed high bundle still lets the completion fire.
  EXPECT_EQ(highDone, std::optional<bool>(true));
  EXPECT_EQ(loader.pendingBundleCount(), 0u);
  EXPECT_EQ(loader.waitingCount(), 0u);
  // Back at None and not at a failed state, the renderer can be queued again by the next
  // TryLoadMesh.
  EXPECT_EQ(loader.Find(scene.renderers[1])->loadState, RState::None);
  // The server is back: showing the renderer again asks anew.
  source.Serve("f/scenemeshs/1_2", EncodeBundle("f/scenemeshs/1_2", {MeshAsset("1_2.asset")}));
  loader.TryLoadMesh(scene.renderers[1]);
  for (int i = 0; i < 5; ++i) Step(loader);
  EXPECT_NE(scene.filters[1]->sharedMesh(), nullptr);
}

TEST_F(SceneMeshLoaderTest, CrashSparesTheCurrentSceneAndRestartDropsEverything) {
  std::vector<Scene> scenes;
  for (const char* name : {"x1", "x2", "x3"}) {
    scenes.push_back(MakeScene(std::string(name) + "/scenemeshs", {{0, 1}, {1, 2}}));
    SceneMeshLoader& loader = Start(scenes.back());
    StreamAll(loader, scenes.back());
    // The first two scenes are left, while the third keeps its live loader and so counts as in
    // use.
    if (scenes.size() < 3) loader.OnDestroy();
  }
  EXPECT_EQ(SceneLoads::meshCount, 6);
  SceneMeshLoader::OnMemoryCrash();
  // The six meshes are two for each folder, since equal mesh ids in different folders are separate
  // records. The crash frees the four of the scenes that were left.
  EXPECT_EQ(SceneLoads::meshCount, 2);
  EXPECT_EQ(Meshed(scenes[0]), 0);
  EXPECT_EQ(Meshed(scenes[2]), 2);
  EXPECT_EQ(SceneMeshLoader::sceneQueue(), std::deque<std::string>{"x3/scenemeshs"});
  SceneMeshLoader::OnGameStop();
  EXPECT_EQ(SceneLoads::meshCount, 0);
  EXPECT_EQ(WebGLMemory::graphicMem, 0);
  EXPECT_TRUE(SceneMeshLoader::sceneCacheItemDic().empty());
}

TEST_F(SceneMeshLoaderTest, TrimmingTakesTheOldestSceneFirstAndNeverALiveOne) {
  // A single scene is never trimmed, whatever the size.
  const Scene only = MakeScene("t1/scenemeshs", {{0, 1}, {1, 2}});
  SceneMeshLoader& first = Start(only);
  // Raising the counter to the limit makes any further mesh exceed the budget, so trimming is
  // triggered without loading large meshes.
  SceneLoads::meshSize = SceneMeshLoader::maxMeshCacheMemSize;  // as if the budget were used up
  StreamAll(first, only);
  EXPECT_EQ(SceneLoads::meshCount, 2);
  // A second live loader (an additive scene of its own): the first keeps its meshes.
  const Scene other = MakeScene("t2/scenemeshs", {{0, 1}, {1, 2}});
  SceneMeshLoader& second = Start(other);
  StreamAll(second, other);
  EXPECT_EQ(SceneLoads::meshCount, 4);
  EXPECT_EQ(Meshed(only), 2);
  // Both loaders are live, so even a memory crash has to leave their meshes alone.
  SceneMeshLoader::OnMemoryCrash();
  EXPECT_EQ(Meshed(only), 2);
  // Once the first scene is left, its meshes are the first to go.
  first.OnDestroy();
  const Scene third = MakeScene("t3/scenemeshs", {{1, 3}});
  SceneMeshLoader& next = Start(third);
  StreamAll(next, third);
  EXPECT_FALSE(SceneMeshLoader::sceneCacheItemDic().contains("t1/scenemeshs"));
  EXPECT_EQ(Meshed(other), 2);
  // Four meshes, minus the two of t1, plus the one new mesh of t3.
  EXPECT_EQ(SceneLoads::meshCount, 3);
}

TEST_F(SceneMeshLoaderTest, CompletionsAfterTheSceneIsLeftOnlyHandTheBundleBack) {
  source.delayFrames = 2;
  const Scene scene = MakeScene("d/scenemeshs", {{1, 1}});
  // Built locally instead of through Start because it has to be destroyed while its download is in
  // flight; the completion then arrives with no loader left to use.
  auto loader = std::make_unique<SceneMeshLoader>();
  ASSERT_TRUE(loader->InitializeMeshRenderers(scene.filters, scene.ids, scene.types, scene.folder, nullptr));
  loader->TryLoadMesh(scene.renderers[0]);
  loader->Update();
  loader->OnDestroy();
  loader.reset();
  // Three frames outlast the delay of 2, so the download has completed before the reference count
  // is read.
  Frames(3);
  EXPECT_LE(WebGLBundleCache::RefCount("d/scenemeshs/1_1"), 0);
  EXPECT_EQ(SceneLoads::meshCount, 0);
}

}  // namespace
