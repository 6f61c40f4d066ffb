/*
 * Runs the scene loading service against a scripted bundle source and checks which bundles it
 * requests, what it answers and how it counts memory. A test registers scene bundles over one
 * shared dependency, calls LoadScene, then steps engine frames until the recorded answer arrives.
 * The service and the memory counters are static, so the fixture stops the service before and
 * after each test. Expected totals come from the dependency's known texture bytes, while mesh
 * bytes are read back from the service's own counter.
 */
#include "world/scene_loads.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "assets/pools/typed_asset_pools.h"
#include "assets/tests/pool_fixture.h"
#include "core/device/system_infos.h"
#include "core/srp_scheduler.h"
#include "runtime/scene/scene.h"
#include "world/scene_components.h"

namespace {

using namespace AssetsTest;
using SrpEngine::WebGL::SceneLoads;
using State = SceneLoads::LoadState;

AssetSpec Mesh(std::string name) { return {std::move(name), "Mesh", R"({"vertexCount": 64})", ""}; }
// The scene is a JSON text with one root object, Main, whose SceneLoadSucc component carries the
// key. Loading SceneSpec("greenbrook", "greenbrook") therefore ends with "greenbrook" in the
// announced list.
AssetSpec SceneSpec(const std::string& name, const std::string& key = "") {
  return {name + ".unity", "SceneAsset",
          R"({"name": ")" + name + R"(", "objects": [{"name": "Main", "components": [{"type": "SceneLoadSucc",
              "fields": {"scene_key": ")" + key + R"("}}]}]})",
          ""};
}

class SceneLoadsTest : public PoolTest {
 protected:
  // The stop comes before Initialize because the service's static state outlives a test, and the
  // source is installed before the service starts. The bundle flag is saved first so that TearDown
  // can put back the value it found.
  void SetUp() override {
    PoolTest::SetUp();
    // The module scheduler's frame step, after the loading block.
    engine.AddBeforeFrameHook([] { SrpEngine::Modules::SRPScheduler::Instance().Update(); });
    RegisterWorldComponents();
    wasAssetBundle = SrpEngine::SystemInfos::s_isAssetBundle;
    SrpEngine::SystemInfos::s_isAssetBundle = true;
    SceneLoads::OnGameStop();
    SceneLoads::SetBundleSource(&source);
    SceneLoads::Initialize();
    SceneLoadSucc::announce = [this](SceneLoadSucc*, const std::string& key) { announced.push_back(key); };
  }
  // The announce hook captures the fixture, so it is cleared first; left in place, it would point
  // at a destroyed object. The service is stopped while its source is still installed.
  void TearDown() override {
    SceneLoadSucc::announce = nullptr;
    SceneLoads::OnGameStop();
    SceneLoads::SetBundleSource(nullptr);
    SrpEngine::SystemInfos::s_isAssetBundle = wasAssetBundle;
    PoolTest::TearDown();
  }

  // A scene bundle "<name>_main" holding scene <name>, over a shared
  // dependency of two textures and a mesh.
  void AddScene(const std::string& name, const std::string& key = "") {
    // Scenes share deps/world, so it is registered by the first AddScene of a test and skipped by
    // later ones.
    if (!manifestLines.contains("deps/world"))
      AddBundle("deps/world", {Texture("grass", 4), Texture("rock", 8), Mesh("tree")});
    AddBundle(name + "_main", {SceneSpec(name, key)}, {"deps/world"});
  }

  // Requests with a recorded answer.
  std::shared_ptr<std::optional<bool>> Load(const std::string& name, int mode = 0) {
    // The callback holds its own reference to the answer, so a late completion can still write to
    // it. An empty optional means the callback has not run, which the tests keep apart from an
    // answer of false.
    auto answer = std::make_shared<std::optional<bool>>();
    SceneLoads::LoadScene(name + "_main", name, mode, [answer](bool ok) { *answer = ok; });
    return answer;
  }

  // A snapshot by value, so that a test can compare the counters before and after a call.
  struct Counters {
    int textures, meshes, textureSize, graphicMem;
  };
  static Counters Now() {
    return {SceneLoads::textureCount, SceneLoads::meshCount, SceneLoads::textureSize, WebGLMemory::graphicMem};
  }

  std::vector<std::string> announced;
  bool wasAssetBundle = false;
};

// Texture bytes of one deps/world, from edges of 4 and 8 at 4 bytes a pixel: 64 + 256 = 320.
constexpr int kDepTextureSize = 4 * 4 * 4 + 8 * 8 * 4;

TEST_F(SceneLoadsTest, LoadsTheSceneWithItsDependenciesAndAnnouncesIt) {
  AddScene("greenbrook", "greenbrook");
  auto answer = Load("greenbrook");
  // No frame has run yet, so both requests must have been made inside LoadScene.
  EXPECT_EQ(source.RequestCount("greenbrook_main"), 1);
  EXPECT_EQ(source.RequestCount("deps/world"), 1);
  ASSERT_EQ(source.requests.front().priority, LoadPriority::WxSync);
  EXPECT_EQ(source.requests.front().requester, LoadRequester::Scene);
  ASSERT_TRUE(FramesUntil([&] { return answer->has_value(); }));
  EXPECT_EQ(*answer, std::optional<bool>(true));
  Frames(1);  // the engine builds the scene at the start of the next frame
  EXPECT_EQ(announced, std::vector<std::string>{"greenbrook"});
  EXPECT_TRUE(Runtime::SceneManager::GetSceneByName("greenbrook").isLoaded);
  ASSERT_EQ(SceneLoads::loadedSingleScenes().size(), 1u);
  const auto& item = *SceneLoads::loadedSingleScenes().front();
  EXPECT_EQ(item.loadState, State::LoadSuccAndActiving);
  // The two names are the scene's own bundle and deps/world.
  EXPECT_EQ(item.useAbNames.size(), 2u);
  const Counters c = Now();
  EXPECT_EQ(c.textures, 2);
  EXPECT_EQ(c.meshes, 1);
  EXPECT_EQ(c.textureSize, kDepTextureSize);
  EXPECT_EQ(c.graphicMem, kDepTextureSize + SceneLoads::meshSize);
  EXPECT_EQ(SceneLoads::totalLoadTimes, 3);
  EXPECT_EQ(SceneLoads::loadedCount(), 1);
}

TEST_F(SceneLoadsTest, CachedBundlesRequestTheEngineLoadInsideTheCall) {
  AddScene("cached");
  auto first = Load("cached");
  ASSERT_TRUE(FramesUntil([&] { return first->has_value(); }));
  // A scene bundle the cache holds: an additive request of it.
  auto warm = std::make_shared<std::optional<bool>>();
  HoldInCache("extra_main", {SceneSpec("extra")});
  SceneLoads::LoadScene("extra_main", "extra", 1, [warm](bool ok) { *warm = ok; });
  // The scene is already known to the engine but not loaded, which shows that the load was
  // requested without waiting for a frame. The callback still waits for the frame that completes
  // it.
  EXPECT_TRUE(Runtime::SceneManager::GetSceneByName("extra").IsValid());
  EXPECT_FALSE(Runtime::SceneManager::GetSceneByName("extra").isLoaded);
  EXPECT_FALSE(warm->has_value());
  Frames(1);
  EXPECT_EQ(*warm, std::optional<bool>(true));
}

TEST_F(SceneLoadsTest, SingleScenesQueueAndOlderOnesAreDroppedByMemoryClass) {
  struct Case {
    WebGLMemory::MemoryCapacity capacity;
    int kept;  // scenes kept after the fifth load
  };
  for (const Case& c : {Case{WebGLMemory::MemoryCapacity::Normal, 4}, Case{WebGLMemory::MemoryCapacity::Low, 1},
                        Case{WebGLMemory::MemoryCapacity::Big, 5}}) {
    SCOPED_TRACE(static_cast<int>(c.capacity));
    // Restarting the service empties the list of loaded scenes, so each case starts from nothing
    // and can use the names s0 to s4 again.
    SceneLoads::OnGameStop();
    SceneLoads::Initialize();
    WebGLMemory::graphicMem = 0;
    WebGLMemory::memoryCapacity = c.capacity;
    std::vector<std::shared_ptr<std::optional<bool>>> answers;
    for (int i = 0; i < 5; ++i) {
      AddScene("s" + std::to_string(i));
      answers.push_back(Load("s" + std::to_string(i)));
    }
    // Only the head loads; the rest wait.
    EXPECT_EQ(SceneLoads::loadSingleModeQueue().size(), 5u);
    // Queued scenes load one after another, so once the last one has answered, the earlier ones
    // must have answered too.
    ASSERT_TRUE(FramesUntil([&] { return answers.back()->has_value(); }));
    for (auto& a : answers) EXPECT_EQ(*a, std::optional<bool>(true));
    EXPECT_EQ(static_cast<int>(SceneLoads::loadedSingleScenes().size()), c.kept);
    // New scenes join at the back, so the limit removes them from the front: with Normal, s0 goes
    // and s1 to s4 stay.
    EXPECT_EQ(SceneLoads::loadedSingleScenes().back()->sceneName, "s4");
    // Counters follow the kept scenes (Low also lets the bundles go).
    EXPECT_EQ(SceneLoads::textureCount, 2 * c.kept);
    // Texture bytes are multiplied by the kept scenes, 4 * 320 = 1280 for Normal. meshSize is
    // already a running total, so it is added once.
    EXPECT_EQ(WebGLMemory::graphicMem, c.kept * kDepTextureSize + SceneLoads::meshSize);
  }
}

TEST_F(SceneLoadsTest, EmptySceneNeverSurvivesADrop) {
  // Big keeps five scenes in the queue test, so with two loaded here the limit cannot be what
  // removes the first one. The scene's name decides, spelled exactly as below.
  WebGLMemory::memoryCapacity = WebGLMemory::MemoryCapacity::Big;
  AddScene("empytscene");
  AddScene("town");
  auto a = Load("empytscene");
  ASSERT_TRUE(FramesUntil([&] { return a->has_value(); }));
  auto b = Load("town");
  ASSERT_TRUE(FramesUntil([&] { return b->has_value(); }));
  ASSERT_EQ(SceneLoads::loadedSingleScenes().size(), 1u);
  EXPECT_EQ(SceneLoads::loadedSingleScenes().front()->sceneName, "town");
}

TEST_F(SceneLoadsTest, AdditiveUnloadWhileLoadingAndFailures) {
  AddScene("a");
  // Unloaded while its bundles are on the way: they are released, no callback.
  auto cancelled = Load("a", 1);
  SceneLoads::UnloadScene("a");
  Frames(5);
  EXPECT_FALSE(cancelled->has_value());
  EXPECT_TRUE(log.Has(Runtime::LogType::Error, "[SceneLoads] LoadSceneInSceneItem 场景已被取消加载, a_main, a, 1"));
  EXPECT_EQ(SceneLoads::textureCount, 0);
  EXPECT_EQ(WebGLMemory::graphicMem, 0);

  // Unloaded while loading and then a bundle fails: false comes.
  source.FailNext("a_main", LoadResult::BadError);
  auto failing = Load("a", 1);
  SceneLoads::UnloadScene("a");
  // Cancelling alone brings no callback, as shown above, but a bundle failure is still reported to
  // the caller after the unload.
  ASSERT_TRUE(FramesUntil([&] { return failing->has_value(); }));
  EXPECT_EQ(*failing, std::optional<bool>(false));

  // The same name again while one is registered: a script error, nothing asked.
  auto first = Load("a", 1);
  // Remembered so that the refused call can be shown to have sent nothing to the source.
  const auto asked = source.requests.size();
  EXPECT_THROW(Load("a", 1), std::runtime_error);
  EXPECT_EQ(source.requests.size(), asked);
  ASSERT_TRUE(FramesUntil([&] { return first->has_value(); }));
  EXPECT_EQ(SceneLoads::textureCount, 2);
  SceneLoads::UnloadScene("a");
  // No frame runs after UnloadScene, so the counters have to drop inside the call.
  EXPECT_EQ(SceneLoads::textureCount, 0);
  EXPECT_EQ(WebGLMemory::graphicMem, 0);
  EXPECT_TRUE(SceneLoads::additiveSceneDic().empty());
}

TEST_F(SceneLoadsTest, AFailedOldRequestLeavesANewOneOfTheSameName) {
  // The old request waits on a dependency that will fail.
  AddBundle("deps/slow", {Text("x.txt")});
  AddBundle("b_main", {SceneSpec("b")}, {"deps/slow"});
  // The three-frame delay keeps the old request pending until the new one of the same name has
  // been registered.
  source.delays["deps/slow"] = 3;
  source.FailNext("deps/slow", LoadResult::BadError);
  auto old = Load("b", 1);
  SceneLoads::UnloadScene("b");
  // A new request of that name, over a manifest without the dependency.
  AddBundle("b_main", {SceneSpec("b")});
  auto fresh = Load("b", 1);
  ASSERT_TRUE(FramesUntil([&] { return old->has_value(); }));
  EXPECT_EQ(*old, std::optional<bool>(false));
  // The late failure must clean up its own item and not whatever is registered under "b", or the
  // new scene would vanish from the dictionary.
  ASSERT_EQ(SceneLoads::additiveSceneDic().count("b"), 1u);
  EXPECT_EQ(SceneLoads::additiveSceneDic().at("b")->loadState, State::LoadSuccAndActiving);
  EXPECT_EQ(*fresh, std::optional<bool>(true));
  SceneLoads::UnloadScene("b");
  EXPECT_TRUE(SceneLoads::additiveSceneDic().empty());
  EXPECT_EQ(WebGLMemory::graphicMem, 0);
}

TEST_F(SceneLoadsTest, UnloadBeforeTheFinishingStepAndAfterTheStop) {
  // Cached bundles: the engine load is asked for inside the call.
  HoldInCache("c_main", {SceneSpec("c")});
  auto answer = Load("c", 1);
  // LoadSucc is the state between the bundles being ready and the finishing step, and the unload
  // below has to hit exactly this gap.
  ASSERT_EQ(SceneLoads::additiveSceneDic().at("c")->loadState, State::LoadSucc);
  SceneLoads::UnloadScene("c");
  Frames(3);
  EXPECT_FALSE(answer->has_value());
  EXPECT_EQ(WebGLMemory::graphicMem, 0);

  // Completions after the stop only hand their bundle back.
  AddScene("d");
  auto late = Load("d");
  SceneLoads::OnGameStop();
  Frames(4);
  EXPECT_FALSE(late->has_value());
  EXPECT_EQ(SceneLoads::textureCount, 0);
  EXPECT_EQ(WebGLMemory::graphicMem, 0);
  // With nothing left in flight, the zeros above hold after the completions arrived and not merely
  // before them.
  EXPECT_EQ(source.InFlight(), 0);

  // A request from before a restart, answered once the service runs again,
  // neither counts nor takes the place of the new one.
  AddScene("f");
  source.delays["f_main"] = 3;
  auto before = Load("f");
  SceneLoads::OnGameStop();
  SceneLoads::Initialize();
  // f_main answers after 3 frames and g_main after 6, so the old reply arrives while the new
  // request is still waiting.
  source.delays["g_main"] = 6;
  AddScene("g");
  auto after = Load("g");
  ASSERT_TRUE(FramesUntil([&] { return after->has_value(); }));
  EXPECT_FALSE(before->has_value());
  EXPECT_EQ(*after, std::optional<bool>(true));
  ASSERT_EQ(SceneLoads::loadedSingleScenes().size(), 1u);
  EXPECT_EQ(SceneLoads::loadedSingleScenes().front()->sceneName, "g");
  // Two textures, not four: the dependency counts for g alone.
  EXPECT_EQ(SceneLoads::textureCount, 2);
}

TEST_F(SceneLoadsTest, UnloadOfSingleOrUnknownNamesChangesNothing) {
  AddScene("e");
  auto answer = Load("e");
  ASSERT_TRUE(FramesUntil([&] { return answer->has_value(); }));
  const Counters before = Now();
  // Unloading by name acts on additive scenes. A scene loaded with mode 0 stays until a later
  // single scene pushes it out or the service stops.
  SceneLoads::UnloadScene("e");
  SceneLoads::UnloadScene("nowhere");
  const Counters after = Now();
  EXPECT_EQ(after.textures, before.textures);
  EXPECT_EQ(after.graphicMem, before.graphicMem);
  EXPECT_EQ(SceneLoads::loadedSingleScenes().size(), 1u);
}

// 2147483000 + 1000 would pass the 32-bit maximum, and signed overflow is undefined in C++, so the
// sum has to stop at 2147483647.
TEST(SceneLoadsCounterTest, GrowingCountersSaturate) {
  std::int32_t counter = 2147483000;
  SceneLoads::AddSaturating(counter, 1000);
  EXPECT_EQ(counter, 2147483647);
}

}  // namespace
