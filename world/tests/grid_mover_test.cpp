// The scene's grid as the movers see it: asked for hill cells, taken from
// the movers when it goes, and handed over by the scripts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "actors/motion/moveable_object.h"
#include "actors/motion/moveable_object_lua.h"
#include "runtime/lua/lua_runtime.h"
#include "world/grid_find_way.h"
#include "world/grid_find_way_lua.h"

namespace {

TEST(GridMoverTest, MoversAskTheGridAndLoseItWhenItGoes) {
  {
    GridFindWay grid(3, 1, 3);
    MoveableObject::SetGridFindWay(&grid);
    ASSERT_EQ(MoveableObject::gridFindWay(), &grid);
    EXPECT_FALSE(MoveableObject::gridFindWay()->IsHill(-1, 0));
    EXPECT_FALSE(MoveableObject::gridFindWay()->IsHill(3, 0));
  }
  EXPECT_EQ(MoveableObject::gridFindWay(), nullptr);
}

TEST(GridMoverTest, ScriptsHandTheGridToTheMovers) {
  auto state = std::make_unique<Runtime::Lua::LuaState>();
  state->Start();
  state->BeginModule(nullptr);
  RegisterMoveableObject(*state);
  RegisterGridFindWay(*state);
  state->EndModule();
  state->DoString("grid = GridFindWay.New(4, 4, 16) MoveableObject.SetGridFindWay(grid)");
  EXPECT_NE(MoveableObject::gridFindWay(), nullptr);
  state->DoString("MoveableObject.SetGridFindWay(nil)");
  EXPECT_EQ(MoveableObject::gridFindWay(), nullptr);
  // Collected while set: the movers no longer ask it.
  state->DoString("MoveableObject.SetGridFindWay(grid) grid = nil collectgarbage() collectgarbage()");
  EXPECT_EQ(MoveableObject::gridFindWay(), nullptr);
  state.reset();
}

}  // namespace
