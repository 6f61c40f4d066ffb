// Walking the scene's logic grid: the mover's ground heights (flat cells
// cached, the rest cast each time) and a path found, turned into world
// points and walked leg by leg from the scripts.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "actors/motion/moveable_object.h"
#include "actors/motion/moveable_object_lua.h"
#include "runtime/lua/lua_runtime.h"
#include "world/grid_codec.h"
#include "world/grid_find_way.h"
#include "world/grid_find_way_lua.h"
#include "world/scene_components.h"
#include "world/tests/world_fixture.h"

namespace {

using Runtime::Vector3;

// Each digit becomes one byte holding its value, so "1527" gives 1, 5, 2, 7. Rows are joined
// without separators, so they must all be as wide as the grid, and cell (x, y) lands at y * width
// + x.
std::string Encode(const std::vector<std::string>& rows) {
  std::vector<std::uint8_t> cells;
  for (const std::string& row : rows)
    for (char c : row) cells.push_back(static_cast<std::uint8_t>(c - '0'));
  return GridCodec::Encode(cells);
}

class WalkTest : public WorldTest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Box("ground", {0, -0.5f, 0}, {200, 1, 200}, Walkable());  // top at 0
    role = Runtime::GameObject::Create("Role");
    mover = role->AddComponent<MoveableObject>();
  }
  void TearDown() override {
    // The grid pointer is static, so it would outlast the test that set it and reach the next one.
    MoveableObject::SetGridFindWay(nullptr);
    WorldFixture::TearDown();
  }
  Runtime::GameObject* role = nullptr;
  MoveableObject* mover = nullptr;
};

TEST_F(WalkTest, FlatCellsAreCachedAndTheOthersCastEachTime) {
  GridFindWay grid(4, 1, 4);
  grid.LoadData(4, 1, Encode({"1527"}), 4);
  MoveableObject::SetGridFindWay(&grid);
  MoveableObject::SetLogicMap(0, 0, 1, 1, 4, 1);
  // Cells 0 and 1 hold codes 1 and 5 and must be answered from the cache; cells 2 and 3 hold 2 and
  // 7 and must cast again.
  struct Case {
    int cell;
    bool cached;
  } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
  for (const Case& c : cases) {
    const Vector3 p(static_cast<float>(c.cell) + 0.5f, 50, 0.5f);
    EXPECT_FLOAT_EQ(mover->FixToGround(p).y, 0.0f) << c.cell;  // the first query casts
    // Both counters are static running totals, so they are read after the first query and only the
    // second one shows in the differences.
    const auto casts = Runtime::Physics::rayCastCount();
    const auto cached = MoveableObject::cachedHeightCount();
    EXPECT_FLOAT_EQ(mover->FixToGround(p).y, 0.0f) << c.cell;
    EXPECT_EQ(Runtime::Physics::rayCastCount() - casts, c.cached ? 0u : 1u) << c.cell;
    EXPECT_EQ(MoveableObject::cachedHeightCount() - cached, c.cached ? 1u : 0u) << c.cell;
  }
}

TEST_F(WalkTest, ScriptsWalkAFoundPathLegByLeg) {
  // The second row's 7s span x 1 to 4, which leaves only columns 0 and 5 open and rules out a
  // straight walk from (0, 0) to (5, 3).
  const std::vector<std::string> rows = {"111111", "177771", "111171", "117111"};
  auto state = std::make_unique<Runtime::Lua::LuaState>();
  state->Start();
  state->BeginModule(nullptr);
  RegisterMoveableObject(*state);
  RegisterGridFindWay(*state);
  state->EndModule();
  lua_State* L = state->L();
  Runtime::Lua::Push(L, mover);
  lua_setglobal(L, "mover");
  // Lua copies the text up to its first zero byte, so the temporary string may die after this
  // call.
  lua_pushstring(L, Encode(rows).c_str());
  lua_setglobal(L, "mask");
  // The global keep stops Lua from collecting the grid while the mover still uses it. Point 0 is
  // the start, so Next begins at point 1, and each arrival callback counts a leg before starting
  // another. With 3 points, legs reaches 2 and the next call sets arrived.
  state->DoString(R"(
    local w, h = 6, 4
    local grid = GridFindWay.New(w, h, w * h)
    grid:LoadData(w, h, mask, w * h)
    MoveableObject.SetGridFindWay(grid)
    MoveableObject.SetLogicMap(0, 0, 2, 2, w, h)
    keep = grid
    assert(grid:FindWay(0, 0, 5, 3))
    grid:GenerateInflexPoints(0)
    local n = grid:GetPathLenth()
    points = n
    -- The centre of a cell of 2 x 2 from the origin, at height 100.
    local function LogicToWorld(x, y) return x * 2 + 1, 100, y * 2 + 1 end
    mover:SetPosition(LogicToWorld(grid:GetPathPoint(0)))
    legs, arrived = 0, false
    local leg = 1
    local function Next()
      if leg >= n then arrived = true return end
      local x, y = grid:GetPathPoint(leg)
      leg = leg + 1
      local wx, wy, wz = LogicToWorld(x, y)
      mover:MoveTo(wx, wy, wz, 8)
    end
    mover:SetMoveCallback(function() legs = legs + 1 Next() end)
    Next()
  )");
  lua_getglobal(L, "points");
  const int points = static_cast<int>(lua_tointeger(L, -1));
  lua_pop(L, 1);
  ASSERT_GE(points, 3);  // the wall forces turns

  clock.SetFrameDelta(0.05);
  std::vector<Vector3> track;
  bool arrived = false;
  for (int frame = 0; frame < 400 && !arrived; ++frame) {
    Frames(1);
    // Recorded before the flag is read, so the arrival frame's position is the last entry.
    track.push_back(role->transform()->position());
    lua_getglobal(L, "arrived");
    arrived = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
  }
  ASSERT_TRUE(arrived);
  lua_getglobal(L, "legs");
  EXPECT_EQ(lua_tointeger(L, -1), points - 1);
  lua_pop(L, 1);
  // On the ground all the way, and the last frame stands on the target cell's centre.
  for (const Vector3& p : track) EXPECT_FLOAT_EQ(p.y, 0.0f);
  // An origin left at its default transform matches the script's formula, which puts cell (5, 3)
  // at x = 5 * 2 + 1 = 11 and z = 3 * 2 + 1 = 7.
  Runtime::GameObject* origin = Runtime::GameObject::Create("Logic");
  const Vector3 goal = SceneLogicUtil::LogicToWorld(origin->transform(), 5, 3, 2, 2);
  EXPECT_FLOAT_EQ(track.back().x, goal.x);
  EXPECT_FLOAT_EQ(track.back().z, goal.z);
  EXPECT_GT(MoveableObject::cachedHeightCount(), 0u);
  state.reset();
}

}  // namespace
