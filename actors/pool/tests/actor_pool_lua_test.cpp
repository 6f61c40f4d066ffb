// The pool from real Lua: one main-role request frame by frame, the serial
// id argument check, and the object attachment queue loading an actor
// through the real pool and hub.
#include "actors/pool/actor_object_pool_lua.h"

#include <memory>

#include "actors/pool/tests/pool_fixture.h"
#include "actors/render/actor_render_lua.h"
#include "assets/attach/game_object_attach.h"
#include "runtime/lua/lua_runtime.h"
#include "testsupport/lua_script.h"

namespace ActorsTest {
namespace {

// Adds a Lua state with the pool, its callback factory and the render hub registered. The number
// of live references is taken after registration, so anything above it at the end of a test was
// left behind by the test's own scripts.
class PoolLuaTest : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    state = std::make_unique<Runtime::Lua::LuaState>();
    state->Start();
    state->BeginModule(nullptr);
    RegisterActorObjectPool(*state);
    RegisterLoadActorObjectCallback(*state);
    RegisterActorRender(*state);
    state->EndModule();
    baseRefs = state->LiveRefCount();
  }
  // The order matters. Shutdown first makes the pool drop the callbacks and user data it still
  // holds, then the collection and ReleasePendingRefs let their Lua references go, and only then
  // is the count compared. The state must outlive all of this, so it is reset last, before the
  // base class is torn down.
  void TearDown() override {
    pool().Shutdown();
    Lua("collectgarbage()");
    state->ReleasePendingRefs();
    EXPECT_EQ(state->LiveRefCount(), baseRefs) << "Lua references left";
    state.reset();
    PoolTest::TearDown();
  }
  std::string Lua(const std::string& code) { return TestSupport::RunLua(*state, code); }
  std::string Global(const char* name) { return TestSupport::LuaGlobal(*state, name); }
  std::unique_ptr<Runtime::Lua::LuaState> state;
  int baseRefs = 0;
};

TEST_F(PoolLuaTest, OneMainRoleRequestFrameByFrame) {
  // Peeking leaves the counter unchanged, so this is the serial id that the first asset load will
  // receive. The template is issued first and the parts follow, with ids counting up from here.
  const std::uint64_t first = WebGLRes::PeekNextSerialId();
  ASSERT_GE(first, WebGLRes::kFirstSerialId);
  ASSERT_EQ(Lua(R"(
    answer = "none"
    local cb = LoadActorObjectCallback(function(serial, ok, go, data)
      answer = string.format("%d %s %s %s", serial, tostring(ok), go and "instance" or "nil", data.name)
    end)
    ActorObjectPool.Instance:LoadPartsActorObject(7, "actors/hero", "hero.prefab", "parts", "body_a", "parts",
      "head_a", "parts", "hair_a", true, true, false, nil, 6, cb, {name = "hero"})
  )"),
            "");
  std::vector<std::string> frames;
  // Each line records the waiting count, the actor count and the Lua answer together. The expected
  // list thus shows that the actor exists from the fourth asset answer on, while the script is
  // called only after the render data.
  auto frame = [&](const std::string& what) {
    std::string line = what + ": waiting " + std::to_string(pool().GetWaitingLoadCount()) + ", actors " +
                       std::to_string(pool().GetActorObjectCount()) + ", answer " + Global("answer");
    frames.push_back(line);
  };
  frame("queued");
  pool().Update();
  frame("started");
  ASSERT_EQ(assets.loads.size(), 4u);
  EXPECT_EQ(assets.loads[0].asset, "hero.prefab");
  EXPECT_EQ(assets.loads[0].serial, first);
  EXPECT_EQ(assets.loads[1].serial, first + 1);
  EXPECT_EQ(assets.loads[3].asset, "hair_a");
  assets.AnswerAsset("hero.prefab");
  assets.AnswerAsset("body_a");
  assets.AnswerAsset("head_a");
  frame("three answers");
  assets.AnswerAsset("hair_a");
  frame("assembled");
  EXPECT_EQ(assets.attachLoads.size(), 3u);
  EXPECT_EQ(assets.lastAttach.material, 0) << "the main role's variant";
  pool().Update();
  assets.AnswerAll();
  frame("render data");
  const std::vector<std::string> expected = {
      "queued: waiting 1, actors 0, answer none",
      "started: waiting 0, actors 0, answer none",
      "three answers: waiting 0, actors 0, answer none",
      "assembled: waiting 0, actors 1, answer none",
      "render data: waiting 0, actors 1, answer 7 true instance hero",
  };
  EXPECT_EQ(frames, expected);
  ASSERT_EQ(Lua("ActorObjectPool.Instance:ReleaseActorObject(7)"), "");
  EXPECT_EQ(pool().GetActorObjectCount(), 0);
}

// A Lua number held as a double represents each whole number exactly only up to 2 to the 53rd,
// 9007199254740992, which is still accepted. The next representable value, two higher, is refused,
// as are fractions, negative numbers and strings, even one that Lua could convert.
TEST_F(PoolLuaTest, ASerialIdMustBeAWholeNumberUpTo2To53) {
  const char* bad[] = {"1.5", "-1", "9007199254740994", "'7'"};
  for (const char* id : bad) {
    const std::string code = std::string("ActorObjectPool.Instance:LoadCommonActorObject(") + id +
                             ", 'actors/npc', 'npc.prefab', true, false, false, nil, 6, function() end)";
    EXPECT_NE(Lua(code), "") << id;
  }
  EXPECT_EQ(Lua("ActorObjectPool.Instance:ReleaseActorObject(9007199254740992)"), "");
  EXPECT_EQ(pool().GetWaitingLoadCount(), 0);
}

// The request is cancelled before an Update could start it, so the function never runs. That the
// function and the table are both let go is checked by the reference count at teardown.
TEST_F(PoolLuaTest, ACancelledRequestReleasesItsLuaReferences) {
  ASSERT_EQ(Lua(R"(
    ActorObjectPool.Instance:LoadCommonActorObject(3, "actors/npc", "npc.prefab", true, false, false, nil, 6,
      function() called = true end, {big = true})
    ActorObjectPool.Instance:CancelActorObject(3)
  )"),
            "");
  Settle();
  EXPECT_EQ(Global("called"), "nil");
}

TEST_F(PoolTest, AnAttachedActorLoadsThroughThePoolIsShownThenResetAndReleased) {
  auto& manager = ::WebGL::GameObjectAttachManager::Instance();
  manager.Initialize();
  manager.actorPool = &pool();
  Runtime::GameObject* holder = Runtime::GameObject::Create("Holder");
  // The holder stays inactive until the asset and the actor flag are set, so that activation finds
  // the attachment fully configured.
  holder->SetActive(false);
  auto* attach = holder->AddComponent<Game::GameObjectAttach>();
  attach->asset = Vantor::AssetID("actors/npc", "npc.prefab");
  attach->isActorRenderPrefab = true;
  holder->SetActive(true);
  manager.Update();
  Settle(2);
  Runtime::GameObject* actor = attach->loadedGameObject();
  ASSERT_NE(actor, nullptr);
  ActorRender* render = RenderOf(actor);
  ASSERT_NE(render, nullptr);
  EXPECT_TRUE(render->drawPartVisible) << "the attachment shows its actor";
  EXPECT_FALSE(render->renderAttach.renderers[0]->forceRenderingOff());
  // A visible change is made to the hub on purpose, so that the check after the release can tell a
  // reset hub from an untouched one.
  render->SetActorGray(true);
  holder->SetActive(false);
  // Deactivating the holder takes effect through the manager's Update, which returns the actor to
  // the pool's cache instead of destroying it.
  manager.Update();
  EXPECT_EQ(pool().GetActorObjectCount(), 0);
  EXPECT_EQ(pool().CachedGoCount(), 1);
  EXPECT_FALSE(render->isActorGray) << "the hub was not reset";
  EXPECT_EQ(render->actorObjectSerialId, 0u);
  manager.OnGameStop();
  // The manager is a shared instance that outlives this test, so its pointer to the pool is
  // cleared.
  manager.actorPool = nullptr;
  Runtime::Object::DestroyImmediate(holder);
}

}  // namespace
}  // namespace ActorsTest
