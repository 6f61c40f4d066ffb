// The template pool and the instance factory: creation budgets, the
// instance cache and its sweep, releases, cancels, and the refusals that
// answer once with null.
#include "assets/pools/game_objects.h"

#include <gtest/gtest.h>

#include "assets/attach/avatar_attach.h"
#include "assets/pools/prefab_pools.h"
#include "assets/tests/pool_fixture.h"
#include "core/object_pools.h"
#include "assets/webgl_base_res.h"
#include "runtime/assets/asset_types.h"
#include "runtime/scene/scene.h"
#include "runtime/scene/transform.h"

namespace AssetsTest {
namespace {

using namespace SrpEngine::WebGL;
using Runtime::GameObject;
using Runtime::LogType;

// A component of the template that takes the request's priority.
class ClipLoader final : public Runtime::MonoBehaviour, public IAnimControllerAttach {
  RUNTIME_OBJECT(ClipLoader, Runtime::MonoBehaviour)
 public:
  ClipLoader() = default;
  // The copy passes just the base part on and leaves priority out, so a copied component starts at
  // Steal again, whatever value its source had taken.
  ClipLoader(const ClipLoader& other) : Runtime::MonoBehaviour(other) {}
  void SetLoadPriority(LoadPriority p) override { priority = p; }
  // Starts at a value that no test asks for, so reading ActorAnimationClip on an instance proves
  // that SetLoadPriority ran on it.
  LoadPriority priority = LoadPriority::Steal;
};

// Objects refer to each other by their index in the list: the avatar entry's "object": 0 means the
// Animator on Hero itself, and "parent": 0 puts Body under Hero. The avatar is a separate asset,
// which SetUp adds to the same bundle.
constexpr const char* kHeroTemplate = R"({"objects": [
  {"name": "Hero", "position": [1, 2, 3], "scale": [2, 2, 2], "components": [
    {"type": "Animator"},
    {"type": "ClipLoader"},
    {"type": "AvatarAttach", "fields": {"avatars": [{"animator": {"object": 0}, "avatar": {"asset": "hero.avatar"}}]}}]},
  {"name": "Body", "parent": 0}]})";

// The default meta gives one object without a position. The reuse test relies on that when it
// expects a reused instance to be back at (0, 0, 0).
AssetSpec Template(std::string name, const char* meta = R"({"objects": [{"name": "Thing"}]})") {
  return {std::move(name), "GameObject", meta, ""};
}

// One answer of the factory. go is null for a refusal or a failure. It is a bare pointer that
// keeps nothing alive, so tests that look at an instance after its release take a Runtime::Ref
// first.
struct Created {
  std::uint64_t serialId;
  GameObject* go;
  int frame;
};

class GameObjectsTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    // kHeroTemplate names ClipLoader as a component type, so the type has to be registered before
    // that template is loaded.
    Runtime::AssetTypes::RegisterComponent<ClipLoader>();
    PrefabPools::Instance().Initialize();
    // The host's order: the factory's step, then the template pool's.
    engine.AddBeforeFrameHook([] {
      // The factory steps first, so a template that arrives in the pool's step of one frame is
      // instantiated in the next frame at the earliest. Swapping the two calls would shift the
      // exact frame counts that the tests below check.
      GameObjects::Update();
      PrefabPools::Instance().Update();
    });
    GameObjects::isUseBudgetLimit = true;
    GameObjects::Initialize();
    AddBundle("actors/hero", {Template("hero.prefab", kHeroTemplate), {"hero.avatar", "Avatar", "{}", ""}});
    AddBundle("misc/things", {Template("a.prefab"), Template("b.prefab"), Template("c.prefab")});
  }
  void TearDown() override {
    // Validate has to run before OnGameStop, so that it checks the bookkeeping the test left
    // behind and not an emptied factory.
    EXPECT_EQ(GameObjects::Validate(), "");
    // The factory stops before the template pool because its instances and requests hold
    // references on templates, and it gives them back to that pool while stopping.
    GameObjects::OnGameStop();
    PrefabPools::Instance().OnGameStop();
    // The flag is static and the budget test switches it off, so it is put back here for whatever
    // runs next.
    GameObjects::isUseBudgetLimit = true;
    PoolTest::TearDown();
  }

  // The callback captures the fixture, so no request may outlive the test; TearDown stops the
  // factory while the fixture still exists. frame is read when the answer comes, not when the
  // request is made, which lets tests tell an answer inside the call from a later one.
  LoadGameObjectCallback Into() {
    return [this](std::uint64_t id, GameObject* go, const std::any&) { created.push_back({id, go, frame}); };
  }
  // A request may be answered before this returns. Its record is then in created before the caller
  // knows the id, so tests look answers up by id afterwards instead of waiting for a callback.
  std::uint64_t Create(const std::string& bundle, const std::string& asset, bool pool = true,
                       LoadPriority priority = LoadPriority::Normal, Runtime::Transform* parent = nullptr) {
    return GameObjects::Create(bundle, asset, pool, Into(), priority, parent);
  }
  // Finds the first answer for the id; where an id is answered more than once, the later ones are
  // reached through created.back(). The pointer leads into the vector, so the next answer or a
  // clear() can invalidate it. Copy go out before making further requests.
  const Created* Of(std::uint64_t id) const {
    for (const Created& c : created)
      if (c.serialId == id) return &c;
    return nullptr;
  }
  // Counts the answers, null ones included, which is how a test tells "answered once" from
  // "answered twice".
  int Count(std::uint64_t id) const {
    return static_cast<int>(std::count_if(created.begin(), created.end(), [&](const Created& c) { return c.serialId == id; }));
  }
  // Creates one live instance of the asset and returns its serial id.
  std::uint64_t Live(const std::string& bundle, const std::string& asset, bool pool = true) {
    // Sync keeps the creation out of the Normal budget, but a template that is not loaded yet
    // still takes frames to arrive, hence the wait. The check is EXPECT because gtest's ASSERT
    // macros need a function returning void; after a timeout the id still comes back and Of(id) is
    // null.
    const std::uint64_t id = Create(bundle, asset, pool, LoadPriority::Sync);
    EXPECT_TRUE(FramesUntil([&] { return Of(id) != nullptr; }));
    return id;
  }

  std::vector<Created> created;
};

TEST_F(GameObjectsTest, TemplateArrivesAtNormalNamedWithItsAvatarsAndThePriorityOfItsClips) {
  const int start = frame;
  const std::uint64_t id = Create("actors/hero", "hero.prefab");
  EXPECT_EQ(GameObjects::waitLoadCount, 1);
  ASSERT_TRUE(FramesUntil([&] { return Of(id) != nullptr; }));
  // Frame 1: bundle; frame 2: the template loads in the pool's step;
  // frame 3: the factory's step instantiates it.
  EXPECT_EQ(Of(id)->frame - start, 3);
  GameObject* go = Of(id)->go;
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->name(), "hero");  // the asset name, not the root's
  EXPECT_TRUE(go->activeInHierarchy());
  EXPECT_FALSE(go->isDetached());
  // No parent was given, so the instance goes to the persistent scene. That is what lets it
  // outlive a scene load in AFreshInstanceWithoutParentSurvivesASceneLoad.
  EXPECT_EQ(go->sceneHandle(), Runtime::kPersistentScene);
  EXPECT_EQ(go->transform()->localPosition(), Runtime::Vector3(1, 2, 3));
  auto* animator = go->GetComponent<Runtime::Animator>();
  ASSERT_NE(animator->avatar(), nullptr);
  EXPECT_EQ(animator->avatar()->name(), "hero");
  // Normal (6) is below SceneActorHigh: the clips load at ActorAnimationClip.
  EXPECT_EQ(go->GetComponent<ClipLoader>()->priority, LoadPriority::ActorAnimationClip);
  EXPECT_EQ(GameObjects::goCount, 1);
  EXPECT_EQ(GameObjects::waitLoadCount, 0);
  EXPECT_EQ(GameObjects::waitCreatCount, 0);
  EXPECT_TRUE(GameObjects::IsLive(id));
}

TEST_F(GameObjectsTest, NameDropsEveryPrefabSuffixAndSyncIsAnsweredInsideTheRequest) {
  // Two suffixes on one name: stripping a single one would leave "x.prefab" and fail the name
  // check below.
  AddBundle("misc/odd", {Template("x.prefab.prefab")});
  const std::uint64_t first = Live("misc/odd", "x.prefab.prefab");
  EXPECT_EQ(Of(first)->go->name(), "x");
  // The template is loaded now: Sync creates before Create returns.
  const std::uint64_t id = Create("misc/odd", "x.prefab.prefab", false, LoadPriority::Sync);
  ASSERT_NE(Of(id), nullptr);
  EXPECT_EQ(Of(id)->frame, frame);
}

TEST_F(GameObjectsTest, ReleaseCachesAndTheNextRequestsReuseTheOldestFirst) {
  std::vector<GameObject*> gos;
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(Live("misc/things", "a.prefab"));
  for (std::uint64_t id : ids) gos.push_back(Of(id)->go);
  // Released in the order of creation, so gos[0] has been in the cache longest and has to come out
  // first.
  for (std::uint64_t id : ids) GameObjects::Release(id);
  EXPECT_EQ(GameObjects::CachedCount("misc/things", "a.prefab"), 3);
  EXPECT_EQ(GameObjects::goCountInPool, 3);
  EXPECT_FALSE(gos[0]->activeInHierarchy());
  EXPECT_EQ(gos[0]->transform()->parent(), GameObjects::goPoolRoot()->transform());
  // Moves the cached instance away from the template's position, so that the check for (0, 0, 0)
  // after its reuse proves a reset.
  gos[0]->transform()->SetLocalPosition({9, 9, 9});

  created.clear();
  const std::uint64_t r1 = Create("misc/things", "a.prefab", true, LoadPriority::Sync);
  const std::uint64_t r2 = Create("misc/things", "a.prefab", true, LoadPriority::Sync);
  // With pool off the cache is passed over although gos[2] is still in it, so this request makes a
  // new instance.
  const std::uint64_t r3 = Create("misc/things", "a.prefab", false, LoadPriority::Sync);
  ASSERT_TRUE(FramesUntil([&] { return created.size() == 3; }));
  EXPECT_EQ(Of(r1)->go, gos[0]);
  EXPECT_EQ(Of(r2)->go, gos[1]);
  EXPECT_NE(Of(r3)->go, gos[2]);
  EXPECT_TRUE(gos[0]->activeInHierarchy());
  EXPECT_EQ(gos[0]->transform()->localPosition(), Runtime::Vector3(0, 0, 0));  // the template's again
  EXPECT_EQ(GameObjects::CachedCount("misc/things", "a.prefab"), 1);
  // Live and cached instances both count: two reused, one new and one still cached make 4.
  EXPECT_EQ(GameObjects::goCount, 4);
}

TEST_F(GameObjectsTest, The65thReleaseOfOneAssetDestroysInsteadOfCaching) {
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 65; ++i) {
    // WxSync is not held back by the budget of one Normal creation a step, so 65 instances come up
    // without 65 steps.
    ids.push_back(Create("misc/things", "b.prefab", true, LoadPriority::WxSync));
  }
  ASSERT_TRUE(FramesUntil([&] { return created.size() == 65; }));
  for (int i = 0; i < 64; ++i) GameObjects::Release(ids[static_cast<std::size_t>(i)]);
  EXPECT_EQ(GameObjects::CachedCount("misc/things", "b.prefab"), 64);
  // Taken before the release, so that the instance can still be asked about its state afterwards.
  Runtime::Ref<GameObject> last(Of(ids.back())->go);
  GameObjects::Release(ids.back());
  EXPECT_EQ(GameObjects::CachedCount("misc/things", "b.prefab"), 64);
  // 65 instances less the destroyed one. The count drops inside Release, while the object itself
  // is still just marked for destruction.
  EXPECT_EQ(GameObjects::goCount, 64);
  EXPECT_TRUE(last->IsDestroyPending());
}

TEST_F(GameObjectsTest, CreationBudgetsPerPriority) {
  // Load the template first, then queue creations from the cache.
  std::vector<std::uint64_t> live;
  // Eight cached instances cover the six requests that follow, so no template load can delay them
  // and the budgets alone decide when each is made.
  for (int i = 0; i < 8; ++i) live.push_back(Create("misc/things", "c.prefab", true, LoadPriority::WxSync));
  ASSERT_TRUE(FramesUntil([&] { return created.size() == 8; }));
  for (std::uint64_t id : live) GameObjects::Release(id);
  created.clear();

  const std::uint64_t clip = Create("misc/things", "c.prefab", true, LoadPriority::ActorAnimationClip);
  const std::uint64_t sprite = Create("misc/things", "c.prefab", true, LoadPriority::UISprite);
  const std::uint64_t raw = Create("misc/things", "c.prefab", true, LoadPriority::UIRawImage);
  std::vector<std::uint64_t> normal;
  for (int i = 0; i < 3; ++i) normal.push_back(Create("misc/things", "c.prefab", true, LoadPriority::Normal));
  Frames(1);
  EXPECT_EQ(created.size(), 1u);  // one Normal a step
  Frames(1);
  EXPECT_EQ(created.size(), 2u);
  Frames(1);
  EXPECT_EQ(created.size(), 3u);
  // Five more steps with no Normal request left: the three others still wait, so their budget is
  // zero and not merely used up by the Normal ones.
  Frames(5);
  EXPECT_EQ(Of(clip), nullptr);
  EXPECT_EQ(Of(sprite), nullptr);
  EXPECT_EQ(Of(raw), nullptr);
  EXPECT_EQ(GameObjects::waitCreatCount, 3);
  // Without the limit a single step makes all three waiting instances.
  GameObjects::isUseBudgetLimit = false;
  Frames(1);
  EXPECT_NE(Of(clip), nullptr);
  EXPECT_NE(Of(sprite), nullptr);
  EXPECT_NE(Of(raw), nullptr);
}

TEST_F(GameObjectsTest, ThreeWxSyncCreationsInOneStepLeaveNoRoomForBudgetedOnes) {
  // All four wait for the template, which arrives in the template pool's step.
  const std::uint64_t normal = Create("misc/things", "c.prefab", true, LoadPriority::Normal);
  std::vector<std::uint64_t> urgent;
  for (int i = 0; i < 3; ++i) urgent.push_back(Create("misc/things", "c.prefab", true, LoadPriority::WxSync));
  // The factory has already had its step in the frame in which the template arrives. All four
  // requests are therefore queued at this point and none is made yet.
  ASSERT_TRUE(FramesUntil([] { return GameObjects::waitCreatCount == 4; }));
  EXPECT_TRUE(created.empty());
  Frames(1);
  for (std::uint64_t id : urgent) EXPECT_NE(Of(id), nullptr);
  EXPECT_EQ(Of(normal), nullptr);
  // The WxSync creations count towards the step's total even though they are not held back by it.
  // Three of them use it up, and the Normal one moves to the next step.
  EXPECT_EQ(GameObjects::curTotalCreateCount, 3);
  Frames(1);
  EXPECT_NE(Of(normal), nullptr);
}

TEST_F(GameObjectsTest, CachedInstancesAtSyncAndAboveAreMadeInsideTheRequest) {
  const std::uint64_t warm = Live("misc/things", "c.prefab");
  GameObjects::Release(warm);
  const std::uint64_t urgent = Create("misc/things", "c.prefab", true, LoadPriority::RenderSync);
  ASSERT_NE(Of(urgent), nullptr);
  EXPECT_EQ(Of(urgent)->frame, frame);
}

TEST_F(GameObjectsTest, CacheSweepDestroysAtTheLifeTimeOfTheMemoryClass) {
  struct Case {
    WebGLMemory::MemoryCapacity capacity;
    float kill;
    double lifeSeconds;
  };
  for (const Case& c : {Case{WebGLMemory::MemoryCapacity::Low, 0.0f, 30}, Case{WebGLMemory::MemoryCapacity::Normal, 0.0f, 120},
                        Case{WebGLMemory::MemoryCapacity::Big, 0.5f, 150}}) {
    SCOPED_TRACE(static_cast<int>(c.capacity));
    // Each case restarts the factory, so that Initialize runs with the capacity under test and no
    // instance is carried over from the case before.
    GameObjects::OnGameStop();
    WebGLMemory::memoryCapacity = c.capacity;
    GameObjects::Initialize();
    WebGLMemory::curKillLessHpPercent = c.kill;
    const std::uint64_t id = Live("misc/things", "a.prefab");
    Runtime::Ref<GameObject> go(Of(id)->go);
    GameObjects::Release(id);
    const float cachedAt = Now();
    // The instance may be gone altogether by the time the condition runs, so the reference is
    // tested before it is followed.
    ASSERT_TRUE(FramesUntil([&] { return !go || go->IsDestroyPending(); }, 3000));
    EXPECT_GE(Now() - cachedAt, c.lifeSeconds - 0.01);
    // The sweep may come a little late but not early: a life of 30 s passes from 29.99 s to 30.25
    // s after the release.
    EXPECT_LE(Now() - cachedAt, c.lifeSeconds + 0.25);
    EXPECT_EQ(GameObjects::CachedCount("misc/things", "a.prefab"), 0);
    EXPECT_EQ(GameObjects::goCount, 0);
    created.clear();
  }
  WebGLMemory::curKillLessHpPercent = 0.0f;
}

TEST_F(GameObjectsTest, NotDestroyPolicyKeepsTheInstanceAndResetsItsExperience) {
  auto baseRes = std::make_shared<WebGLBaseRes>();
  // The policy is looked up by the asset name alone, without the bundle. It is in place before the
  // instance is created and released.
  baseRes->goDestroyPolicyDic["a.prefab"] = WebGLMemory::GoDestroyPolicy::NotDestroy;
  WebGLBundleCache::baseRes = baseRes;
  const std::uint64_t id = Live("misc/things", "a.prefab");
  Runtime::Ref<GameObject> go(Of(id)->go);
  GameObjects::Release(id);
  EXPECT_EQ(GameObjects::goMemPolicyCountInPool, 1);
  // Goes past 150, the longest life time in the sweep test, so an instance without the policy
  // would have been destroyed by now.
  Wait(200);
  Frames(2);
  EXPECT_TRUE(go);
  EXPECT_FALSE(go->IsDestroyPending());
  WebGLBundleCache::baseRes = nullptr;
}

TEST_F(GameObjectsTest, RefusalsAnswerOnceWithNullAndDuplicateSerialIdsAreRefused) {
  const std::uint64_t empty = Create("", "a.prefab");
  const std::uint64_t unknown = Create("no/such", "a.prefab");
  // No frame has run since the requests, so both refusals were answered inside Create.
  ASSERT_EQ(Count(empty), 1);
  EXPECT_EQ(Of(empty)->go, nullptr);
  EXPECT_EQ(Count(unknown), 1);
  EXPECT_EQ(log.CountContaining(LogType::Error,
                                "[GameObjects]InternalCreate, asset name is empty or bundle not is manifest, no/such, a.prefab"),
            1);
  // A serial id already pending is refused; the first request goes on.
  GameObjects::Create(77, "misc/things", "a.prefab", false, nullptr, LoadPriority::Normal, Into());
  // Refused inside the call, while the first request is still loading. The first answer recorded
  // for 77 is therefore this null, and the second is the instance of the first request.
  GameObjects::Create(77, "misc/things", "b.prefab", false, nullptr, LoadPriority::Normal, Into());
  ASSERT_EQ(Count(77), 1);
  EXPECT_EQ(Of(77)->go, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return Count(77) == 2; }));
  EXPECT_NE(created.back().go, nullptr);
  // The name "a" shows that the instance belongs to the first request; the refused one asked for
  // b.prefab.
  EXPECT_EQ(created.back().go->name(), "a");
  // Live now: the same id is refused again.
  GameObjects::Create(77, "misc/things", "a.prefab", false, nullptr, LoadPriority::Sync, Into());
  EXPECT_EQ(Count(77), 3);
  EXPECT_EQ(created.back().go, nullptr);
  EXPECT_EQ(log.CountContaining(LogType::Error, "serial id is in use already"), 2);
  // Not initialised: answered with null too.
  GameObjects::OnGameStop();
  const std::uint64_t late = Create("misc/things", "a.prefab");
  EXPECT_EQ(Count(late), 1);
  // TearDown validates and stops the factory, so it is started again first.
  GameObjects::Initialize();
}

TEST_F(GameObjectsTest, AFailedTemplateAnswersNull) {
  // "objects" holds a number where a list of objects is expected, so the asset is found in its
  // bundle but no template can be built from it.
  AddBundle("misc/broken", {Template("bad.prefab", R"({"objects": 3})")});
  const std::uint64_t id = Create("misc/broken", "bad.prefab");
  ASSERT_TRUE(FramesUntil([&] { return Of(id) != nullptr; }));
  EXPECT_EQ(Of(id)->go, nullptr);
  EXPECT_EQ(log.CountContaining(LogType::Error, "[GameObjects]OnLoadPrefabCallback, prefab is null, misc/broken, bad.prefab"), 1);
  EXPECT_EQ(GameObjects::waitLoadCount, 0);
}

TEST_F(GameObjectsTest, DelayedReleaseHappensOnceAndASecondReleaseIsIgnored) {
  const std::uint64_t id = Live("misc/things", "a.prefab", false);
  Runtime::Ref<GameObject> go(Of(id)->go);
  // A deferred release leaves the instance alive and counted until the factory's next step. The
  // three releases after it, by id or by object, change nothing and log one error each.
  GameObjects::Release(id, true);
  GameObjects::Release(id, true);
  GameObjects::Release(id);
  // True although nothing is released here: the object still belongs to the factory until the
  // deferred release is carried out.
  EXPECT_TRUE(GameObjects::ReleaseInObj(go.Get()));
  EXPECT_EQ(log.CountContaining(LogType::Error, "[GameObjects]ReleaseGo, release is deferred already"), 3);
  EXPECT_FALSE(go->IsDestroyPending());
  EXPECT_EQ(GameObjects::goCount, 1);
  Frames(1);
  EXPECT_FALSE(go);
  EXPECT_EQ(GameObjects::goCount, 0);
  EXPECT_FALSE(GameObjects::IsLive(id));
}

TEST_F(GameObjectsTest, AnInstanceDestroyedFromOutsideLeavesEveryMap) {
  const std::uint64_t id = Live("misc/things", "a.prefab");
  GameObject* go = Of(id)->go;
  Runtime::Object::DestroyImmediate(go);
  Frames(1);
  EXPECT_FALSE(GameObjects::IsLive(id));
  EXPECT_EQ(GameObjects::goCount, 0);
  EXPECT_EQ(GameObjects::Validate(), "");
  // Its serial id is free again and releasing it does nothing.
  GameObjects::Release(id);
  // The instance held a reference on its template. The count is back at 0 although the instance
  // was destroyed without going through Release.
  EXPECT_EQ(PrefabPools::Instance().pools.FindAssetItem("misc/things", "a.prefab")->refCount, 0);
}

TEST_F(GameObjectsTest, CancelGivesBackTheTemplateOrTheCachedInstance) {
  const std::uint64_t warm = Live("misc/things", "a.prefab");
  GameObject* cachedGo = Of(warm)->go;
  GameObjects::Release(warm);
  // Taken from the cache, then cancelled: back into the cache.
  const std::uint64_t fromCache = Create("misc/things", "a.prefab", true, LoadPriority::UISprite);
  EXPECT_EQ(GameObjects::CachedCount("misc/things", "a.prefab"), 0);
  GameObjects::CancelCreateGo(fromCache);
  EXPECT_EQ(GameObjects::CachedCount("misc/things", "a.prefab"), 1);
  EXPECT_EQ(GameObjects::TryGetOrCreate("misc/things", "a.prefab", true), cachedGo);

  // Template arrived but the creation waits (budget 0 at 9): the reference goes back.
  const std::uint64_t waiting = Create("misc/things", "a.prefab", false, LoadPriority::UISprite);
  ASSERT_TRUE(FramesUntil([] { return GameObjects::waitCreatCount == 1; }));
  // Read while the request waits, so the number includes the reference that the request itself
  // holds.
  const int refs = PrefabPools::Instance().pools.FindAssetItem("misc/things", "a.prefab")->refCount;
  GameObjects::CancelCreateGo(waiting);
  EXPECT_EQ(PrefabPools::Instance().pools.FindAssetItem("misc/things", "a.prefab")->refCount, refs - 1);
  // Not arrived: the template request is cancelled.
  const std::uint64_t loading = Create("misc/things", "b.prefab");
  GameObjects::CancelCreateGo(loading);
  EXPECT_EQ(GameObjects::waitLoadCount, 0);
  // The template pool knows the request by the factory's serial id, so a cancel has to clear it in
  // both places.
  EXPECT_FALSE(PrefabPools::Instance().pools.IsPending(loading));
  // A Normal request for an asset not loaded yet is answered in its third frame, so four frames
  // would bring out a callback that the cancel had missed. A cancelled request gets no answer at
  // all, not even null.
  Frames(4);
  EXPECT_EQ(Of(fromCache), nullptr);
  EXPECT_EQ(Of(waiting), nullptr);
  EXPECT_EQ(Of(loading), nullptr);
}

TEST_F(GameObjectsTest, TryGetOrCreateNeverStartsALoad) {
  EXPECT_EQ(GameObjects::TryGetOrCreate("misc/things", "a.prefab", true), nullptr);
  EXPECT_EQ(source.RequestCount("misc/things"), 0);
  // Loads the template, which is what lets the next TryGetOrCreate succeed without a request of
  // its own.
  Live("misc/things", "a.prefab");
  GameObject* go = GameObjects::TryGetOrCreate("misc/things", "a.prefab", false);
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->name(), "a");
  EXPECT_TRUE(GameObjects::ReleaseInObj(go));
  // The first call took the instance out of the factory's books, so the second finds nothing to
  // release and says so. After a deferred release the answer is still true.
  EXPECT_FALSE(GameObjects::ReleaseInObj(go));
}

TEST_F(GameObjectsTest, AFreshInstanceWithoutParentSurvivesASceneLoad) {
  Runtime::SceneManager::AddToBuild("Town", {});
  Runtime::SceneManager::LoadScene("Town");
  Frames(1);
  // Created once Town is loaded, so the parent belongs to that scene and goes with it when the
  // scene is loaded again.
  GameObject* parent = GameObject::Create("Parent");
  const std::uint64_t free = Live("misc/things", "a.prefab", false);
  const std::uint64_t child = Create("misc/things", "a.prefab", false, LoadPriority::Sync, parent->transform());
  ASSERT_NE(Of(child), nullptr);
  Runtime::Ref<GameObject> freeGo(Of(free)->go);
  Runtime::Ref<GameObject> childGo(Of(child)->go);
  EXPECT_EQ(childGo->transform()->parent(), parent->transform());
  Runtime::SceneManager::LoadScene("Town");
  Frames(1);
  EXPECT_TRUE(freeGo);
  EXPECT_FALSE(childGo);
  Runtime::SceneManager::ClearBuild();
}

TEST_F(GameObjectsTest, GameStopGivesEveryReferenceBack) {
  Live("misc/things", "a.prefab");
  const std::uint64_t cached = Live("misc/things", "b.prefab");
  GameObjects::Release(cached);
  // Not waited for, so that the stop meets a request still open beside a live instance, a cached
  // one and, from the next line, one whose release is deferred.
  Create("misc/things", "c.prefab");
  GameObjects::Release(Live("misc/things", "a.prefab"), true);
  GameObjects::OnGameStop();
  EXPECT_EQ(GameObjects::goCount, 0);
  EXPECT_EQ(GameObjects::goPoolRoot(), nullptr);
  // c.prefab is left out because nothing waited for its template; the check for pending requests
  // after the loop covers it.
  for (const char* asset : {"a.prefab", "b.prefab"}) {
    const auto* item = PrefabPools::Instance().pools.FindAssetItem("misc/things", asset);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->refCount, 0) << asset;
  }
  EXPECT_EQ(PrefabPools::Instance().pools.PendingRequestCount(), 0);
  GameObjects::Initialize();
}

TEST(PrefabPoolsSetting, DiffersFromTheDefaultsInTheTemplatePoolsValues) {
  const WebGLAssetPools::Setting defaults;
  const WebGLAssetPools::Setting setting = PrefabPools::MakeSetting(nullptr);
  EXPECT_EQ(setting.loadRequester, LoadRequester::PrefabPool);
  EXPECT_EQ(setting.maxTotalLoadCountInFrame, 4);
  // These values are written out and have to be edited along with MakeSetting. The fields below
  // are compared with a default Setting instead, so a changed default does not break them.
  EXPECT_EQ(setting.maxLoadCountInFrames,
            (std::array<std::int32_t, 16>{1, 1, 1, 1, 1, 1, 1, 3, 2, 4, 4, 2, 6, 6, 4, 8}));
  EXPECT_EQ(setting.maxDownloadCountInFrames, defaults.maxDownloadCountInFrames);
  EXPECT_EQ(setting.maxDownloadRetryCount, defaults.maxDownloadRetryCount);
  EXPECT_EQ(setting.lifeLevelUpExps, defaults.lifeLevelUpExps);
}

}  // namespace
}  // namespace AssetsTest
