// The object attachment queue: coalesced re-evaluations, two loads at a time
// by priority, actor templates through a stand-in of the actor factory, and
// refused loads that give their slot back.
#include "assets/attach/game_object_attach.h"

#include <gtest/gtest.h>

#include "runtime/scene/game_object.h"
#include "runtime/log.h"

namespace AssetsTest {
namespace {

using Game::GameObjectAttach;
using SrpEngine::WebGL::LoadPriority;
using WebGL::GameObjectAttachManager;
using WebGL::IActorObjectPool;

// Follows the actor factory's contract: queues each load and answers it once
// through its callback when the test says so; a cancelled load never answers.
class FakeActorPool final : public IActorObjectPool {
 public:
  // One pending load with the arguments it was asked for, so that tests can compare them and
  // answer it later.
  struct Load {
    std::uint64_t serialId;
    std::string bundle, asset;
    LoadPriority priority;
    bool usePool, isMainRole, isUI;
    Runtime::Transform* parent;
    LoadActorObjectCallback callback;
    std::any userData;
  };
  // Nothing is answered here. The load stays pending and keeps its slot in the manager until a
  // test calls Finish.
  void LoadCommonActorObject(std::uint64_t serialId, const std::string& bundle, const std::string& asset,
                             bool usePool, bool isMainRole, bool isUI, Runtime::Transform* parent,
                             LoadPriority priority, LoadActorObjectCallback callback, std::any userData) override {
    loads.push_back({serialId, bundle, asset, priority, usePool, isMainRole, isUI, parent, std::move(callback),
                     std::move(userData)});
  }
  // Only the id is noted. The object itself stays in the made list and is destroyed by TearDown.
  void ReleaseActorObject(std::uint64_t serialId) override { released.push_back(serialId); }
  void CancelActorObject(std::uint64_t serialId) override {
    cancelled.push_back(serialId);
    // Dropping the entry drops its callback too, so Finish can no longer answer a cancelled load.
    std::erase_if(loads, [&](const Load& l) { return l.serialId == serialId; });
  }
  // Answers the load at `index` with a fresh actor object.
  Runtime::GameObject* Finish(std::size_t index) {
    // The entry is moved out and erased before its callback runs, because the callback may lead to
    // new or cancelled loads that change the vector. Later entries move down: after Finish(0) the
    // former second load is at index 0.
    Load load = std::move(loads.at(index));
    loads.erase(loads.begin() + static_cast<long>(index));
    Runtime::GameObject* go = Runtime::GameObject::Create(load.asset);
    made.push_back(go);
    load.callback(load.serialId, true, go, load.userData);
    return go;
  }
  std::vector<Load> loads;
  std::vector<std::uint64_t> released, cancelled;
  std::vector<Runtime::GameObject*> made;
};

// The manager is a single shared instance, so each test initialises it, lends it the fake pool and
// takes both back at the end.
class GameObjectAttachTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager().Initialize();
    manager().actorPool = &actors;
  }
  void TearDown() override {
    // The manager is stopped while the pool and the objects still exist. The pool pointer is
    // cleared next, because the pool is a member of this fixture and dies with it.
    manager().OnGameStop();
    manager().actorPool = nullptr;
    for (auto* go : objects) Runtime::Object::DestroyImmediate(go);
    for (auto* go : actors.made) Runtime::Object::DestroyImmediate(go);
  }
  static GameObjectAttachManager& manager() { return GameObjectAttachManager::Instance(); }
  GameObjectAttach* Attach(const std::string& name, LoadPriority priority, bool actor = true,
                           const std::string& bundle = "actors/Npc", bool enable = true) {
    Runtime::GameObject* go = Runtime::GameObject::Create(name);
    // The object stays inactive until its fields are set, because enabling the component is what
    // queues it, with the asset and priority it has then.
    go->SetActive(false);
    objects.push_back(go);
    auto* attach = go->AddComponent<GameObjectAttach>();
    // The extension is given with a capital letter on purpose. The tests expect asset names to
    // reach the pool in lower case.
    attach->asset = Vantor::AssetID(bundle, name + ".Prefab");
    attach->resPriority = priority;
    attach->isActorRenderPrefab = actor;
    if (enable) go->SetActive(true);
    return attach;
  }
  Runtime::LogCapture log;
  FakeActorPool actors;
  std::vector<Runtime::GameObject*> objects;
};

TEST_F(GameObjectAttachTest, TheHighestPrioritiesStartFirstAndTheRestWhenASlotFrees) {
  Attach("low", LoadPriority::Low);
  Attach("mid", LoadPriority::SceneActorHigh);
  GameObjectAttach* high = Attach("high", LoadPriority::High);
  EXPECT_TRUE(actors.loads.empty());  // nothing inside the enable
  manager().Update();
  // Two loads run at a time. Low was queued first but is left out, since High and SceneActorHigh
  // rank above it.
  ASSERT_EQ(actors.loads.size(), 2u);
  EXPECT_EQ(actors.loads[0].asset, "high.prefab");
  EXPECT_EQ(actors.loads[1].asset, "mid.prefab");
  EXPECT_EQ(actors.loads[0].priority, LoadPriority::High);
  EXPECT_EQ(actors.loads[0].bundle, "actors/Npc");  // bundle names keep their case
  EXPECT_TRUE(actors.loads[0].usePool);
  EXPECT_FALSE(actors.loads[0].isMainRole || actors.loads[0].isUI);
  // The instance goes under a child object named AttachParent, not directly under the object that
  // holds the component.
  EXPECT_EQ(actors.loads[0].parent, high->AttachParent());
  EXPECT_EQ(high->AttachParent()->gameObject()->name(), "AttachParent");
  manager().Update();
  EXPECT_EQ(actors.loads.size(), 2u);  // both slots taken
  Runtime::GameObject* arrived = actors.Finish(0);
  EXPECT_EQ(high->loadedGameObject(), arrived);
  // Finishing high freed one slot, and this Update gives it to low. The load of mid moved to index
  // 0, so low is found at index 1.
  manager().Update();
  ASSERT_EQ(actors.loads.size(), 2u);
  EXPECT_EQ(actors.loads[1].asset, "low.prefab");
}

TEST_F(GameObjectAttachTest, EnablingAndDisablingInOneFrameStartsNothing) {
  GameObjectAttach* attach = Attach("npc", LoadPriority::Normal);
  // Enabling only marks the object for a check in the next Update. By then it is disabled again,
  // so no load starts and no cancel is needed.
  attach->gameObject()->SetActive(false);
  manager().Update();
  // The second Update shows that nothing was put off to a later frame.
  manager().Update();
  EXPECT_TRUE(actors.loads.empty());
  EXPECT_EQ(manager().WaitingCount(), 0);
}

TEST_F(GameObjectAttachTest, RefusedLoadsGiveTheirSlotBackSoTheQueueKeepsMoving) {
  // GameObjects is not initialised here: each creation is refused with null.
  Attach("a", LoadPriority::High, false, "scene/Props");
  Attach("b", LoadPriority::High, false, "scene/Props");
  Attach("c", LoadPriority::Normal);
  manager().Update();
  // Both High loads are refused and give back their slots within the same Update, so the only load
  // counted is c. Had they kept the slots, c would never start.
  EXPECT_EQ(manager().LoadingCount(), 1);
  ASSERT_EQ(actors.loads.size(), 1u);
  EXPECT_EQ(actors.loads[0].asset, "c.prefab");
  // Without an actor factory an actor template fails at once too.
  manager().actorPool = nullptr;
  Attach("d", LoadPriority::Normal);
  manager().Update();
  // The one load is still c. The refused d did not keep the second slot.
  EXPECT_EQ(manager().LoadingCount(), 1);
  // The load of c is still open, so the pool is put back before TearDown stops the manager.
  manager().actorPool = &actors;
}

TEST_F(GameObjectAttachTest, DestroyingWhileLoadingCancelsAndALateInstanceIsGivenBack) {
  GameObjectAttach* attach = Attach("npc", LoadPriority::Normal);
  manager().Update();
  ASSERT_EQ(actors.loads.size(), 1u);
  // A copy is needed because the cancel erases the entry from the pool. The copy keeps the
  // callback for the late answer below.
  FakeActorPool::Load load = actors.loads[0];
  Runtime::GameObject* owner = attach->gameObject();
  // The owner is destroyed here, so it must leave the list or TearDown would destroy it a second
  // time.
  std::erase(objects, owner);
  Runtime::Object::DestroyImmediate(owner);
  EXPECT_EQ(actors.cancelled, std::vector<std::uint64_t>{load.serialId});
  EXPECT_EQ(manager().LoadingCount(), 0);
  Runtime::GameObject* late = Runtime::GameObject::Create("late");
  actors.made.push_back(late);
  // The component is gone by now, so the callback may not touch it. The instance has no owner and
  // has to go back to the pool under its serial id.
  load.callback(load.serialId, true, late, load.userData);
  EXPECT_EQ(actors.released, std::vector<std::uint64_t>{load.serialId});
}

TEST_F(GameObjectAttachTest, AUi3dModelRaisesThePriorityAndChangingTheAssetReplacesTheInstance) {
  GameObjectAttach* attach = Attach("npc", LoadPriority::Low);
  Runtime::GameObject* model = Runtime::GameObject::Create("model");
  objects.push_back(model);
  attach->SetUI3dModel(model);
  // Being shown in a UI model lifts the priority from Low to SceneActorHigh, and the load is then
  // started with the raised value.
  EXPECT_EQ(attach->GetPriority(), LoadPriority::SceneActorHigh);
  manager().Update();
  ASSERT_EQ(actors.loads.size(), 1u);
  EXPECT_EQ(actors.loads[0].priority, LoadPriority::SceneActorHigh);
  actors.Finish(0);
  // The number of releases so far is the baseline: the same asset must not add to it, a different
  // one must add exactly one.
  const std::uint64_t first = actors.released.size();
  attach->ChangeAttachAsset("actors/Npc", "npc.Prefab");  // the same names: nothing
  EXPECT_EQ(actors.released.size(), first);
  attach->ChangeAttachAsset("actors/Npc", "guard.Prefab");
  // The old instance is released at once, before its replacement has been loaded, so there is no
  // loaded object in between.
  EXPECT_EQ(actors.released.size(), first + 1);
  EXPECT_EQ(attach->loadedGameObject(), nullptr);
  manager().Update();
  ASSERT_EQ(actors.loads.size(), 1u);
  EXPECT_EQ(actors.loads[0].asset, "guard.prefab");
}

TEST_F(GameObjectAttachTest, AfterTheStopNothingIsQueuedUntilInitialize) {
  GameObjectAttach* attach = Attach("npc", LoadPriority::Normal);
  manager().OnGameStop();
  manager().Update();
  // Even a direct call is ignored after the stop, so a component that is enabled late cannot fill
  // the queue of a stopped manager.
  manager().AddGameObjectAttach(attach);
  EXPECT_EQ(manager().WaitingCount(), 0);
  EXPECT_TRUE(actors.loads.empty());
  // Leaves the manager initialised, as SetUp did, for the stop in TearDown.
  manager().Initialize();
}

}  // namespace
}  // namespace AssetsTest
