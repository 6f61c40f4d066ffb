// The mover from real Lua: both forms of the overloaded members, their exact
// errors for any other count, the variables, and callbacks released when
// replaced or when the object goes.
#include "actors/motion/moveable_object_lua.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "actors/motion/moveable_object.h"
#include "core/layer/game_layers.h"
#include "runtime/engine.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/lua/script_math.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/layers.h"
#include "runtime/scene/transform.h"
#include "testsupport/lua_script.h"

namespace ActorsTest {
namespace {

// Holds one engine, one actor with its mover, and a Lua state in which that mover is a global. The
// helper that runs a chunk returns its error text, so an empty string means the chunk ran without
// one.
class MoverLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Runtime::LayerMask::SetLayerName(8, "Walkable");
    MoveableObject::SetGridFindWay(nullptr);
    actor = Runtime::GameObject::Create("mover");
    mover = actor->AddComponent<MoveableObject>();
    state = std::make_unique<Runtime::Lua::LuaState>();
    state->Start();
    state->BeginModule(nullptr);
    RegisterMoveableObject(*state);
    RegisterLockRotation(*state);
    state->EndModule();
    Runtime::Lua::Push(state->L(), mover);
    lua_setglobal(state->L(), "mover");
    // Taken after registration and the push, so that references made by the set-up itself are not
    // counted against a test; whatever a test adds on top must be gone again by TearDown.
    baseRefs = state->LiveRefCount();
  }
  void TearDown() override {
    // The order counts: the global goes and a full collection runs, then pending references are
    // let go, and only then is the count compared. Counting earlier would report references that
    // were merely waiting their turn.
    Lua("mover = nil collectgarbage()");
    state->ReleasePendingRefs();
    EXPECT_EQ(state->LiveRefCount(), baseRefs) << "Lua references left";
    // The Lua state goes first, while the engine whose objects it was given still exists.
    state.reset();
    engine.reset();
  }
  std::string Lua(const std::string& code) { return TestSupport::RunLua(*state, code); }
  std::string Global(const char* name) { return TestSupport::LuaGlobal(*state, name); }
  Runtime::Vector3 Pos() const { return actor->transform()->position(); }

  Runtime::FakeClock clock{0.1};
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
  Runtime::GameObject* actor = nullptr;
  MoveableObject* mover = nullptr;
  std::unique_ptr<Runtime::Lua::LuaState> state;
  int baseRefs = 0;
};

// No frame runs in this test, so a move or turn that was accepted stays in progress, and moving()
// or rotating() shows which calls took effect.
TEST_F(MoverLuaTest, OverloadsPickTheirFormByCountAndRefuseAnyOther) {
  EXPECT_EQ(Lua("mover:SetPosition(1, 2, 3)"), "");
  EXPECT_EQ(Pos(), Runtime::Vector3(1, 2, 3));
  EXPECT_EQ(Lua("mover:SetPosition({x = 4, y = 5, z = 6})"), "");
  EXPECT_EQ(Pos(), Runtime::Vector3(4, 5, 6));
  EXPECT_EQ(Lua("mover:SetRotation(0, 90, 0)"), "");
  EXPECT_NEAR(actor->transform()->eulerAngles().y, 90.0f, 0.01f);
  EXPECT_EQ(Lua("mover:SetRotation({x = 0, y = 0, z = 0, w = 1})"), "");
  EXPECT_NEAR(actor->transform()->eulerAngles().y, 0.0f, 0.01f);
  EXPECT_EQ(Lua("mover:MoveTo(4, 5, 9, 1)"), "");
  EXPECT_TRUE(mover->moving());
  EXPECT_EQ(Lua("mover:StopMove() mover:MoveTo({x = 4, y = 5, z = 9}, 1)"), "");
  EXPECT_TRUE(mover->moving());
  // The mover stands at (4, 5, 6), so this point lies due +x of it once height is ignored. A point
  // straight above or below would start no turn, and rotating() would stay false.
  EXPECT_EQ(Lua("mover:RotateTo(9, 0, 6, 1)"), "");
  EXPECT_TRUE(mover->rotating());
  EXPECT_EQ(Lua("mover:StopRotate() mover:RotateTo({x = 9, y = 0, z = 6}, 1)"), "");
  EXPECT_TRUE(mover->rotating());
  const struct {
    const char* code;
    const char* member;
  } wrong[] = {
      {"mover:MoveTo(1, 2, 3)", "MoveTo"},         {"mover:MoveTo({x = 1, y = 2, z = 3})", "MoveTo"},
      {"mover:MoveTo(1, 2, 3, 4, 5)", "MoveTo"},   {"mover:SetPosition(1, 2)", "SetPosition"},
      {"mover:SetPosition()", "SetPosition"},      {"mover:SetRotation(1, 2)", "SetRotation"},
      {"mover:RotateTo(1, 2, 3)", "RotateTo"},     {"mover:RotateTo({x = 1, y = 2, z = 3})", "RotateTo"},
  };
  // MoveTo takes two or four arguments, so one, three and five are refused. Searching for the
  // phrase leaves room for other text around it.
  for (const auto& w : wrong)
    EXPECT_NE(Lua(w.code).find(std::string("invalid arguments to method: MoveableObject.") + w.member),
              std::string::npos)
        << w.code;
}

TEST_F(MoverLuaTest, VariablesAndStaticSetUp) {
  EXPECT_EQ(Lua("mover.enableScenePlanarShadow = true mover.CheckWater = true mover.WaterHeight = 0.5 "
                "v = tostring(mover.enableScenePlanarShadow) .. tostring(mover.CheckWater) .. mover.WaterHeight"),
            "");
  EXPECT_EQ(Global("v"), "truetrue0.5");
  EXPECT_TRUE(mover->enableScenePlanarShadow);
  EXPECT_EQ(Lua("mover.IsFly = true v = tostring(mover.IsFly)"), "");
  EXPECT_EQ(Global("v"), "true");
  EXPECT_EQ(Lua("MoveableObject.SetLogicMap(0, 0, 2, 2, 8, 8) MoveableObject.SetScenePlanarShadowConfig(0.1, 0.2)"),
            "");
  // Nil counts as no grid and is accepted, while the number below is refused with the member's own
  // error.
  EXPECT_EQ(Lua("MoveableObject.SetGridFindWay(nil)"), "");
  EXPECT_NE(Lua("MoveableObject.SetGridFindWay(42)").find("invalid arguments to method: MoveableObject.SetGridFindWay"),
            std::string::npos);
  // No collider exists in this scene, so the highest surface is minus infinity.
  EXPECT_EQ(Lua("assert(MoveableObject.Height(8, {x = 0, y = 0, z = 0}) == -math.huge)"), "");
}

TEST_F(MoverLuaTest, CallbacksReportAndAreReleasedWhenReplacedOrDestroyed) {
  ASSERT_EQ(Lua(R"(
    got = ""
    mover:SetMoveCallback(function(v) got = got .. "move " .. v .. ";" end)
    mover:SetMoveUpdateCallback(function(x, y, z) got = got .. "at " .. x .. ";" end)
    mover:SetEnterWaterCallBack(function(inWater) got = got .. "water " .. tostring(inWater) .. ";" end)
    mover:MoveTo(0, 0, 0, 1)
  )"),
            "");
  engine->RunFrame();
  // The water callback spoke at registration, before any frame. The target equals the current
  // position, so this one frame reports the finished move first and the position after it.
  EXPECT_EQ(Global("got"), "water false;move 1;at 0;");
  // Two releases are exercised here: the first callback when the empty function replaces it, and
  // that function when nil does. The update and water callbacks are still held when the actor is
  // destroyed below.
  EXPECT_EQ(Lua("mover:SetMoveCallback(function() end) mover:SetMoveCallback(nil)"), "");
  Runtime::Object::DestroyImmediate(actor);
  // TearDown checks that every reference the callbacks held is gone.
}

}  // namespace
}  // namespace ActorsTest
