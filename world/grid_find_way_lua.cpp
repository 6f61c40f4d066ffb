/*
 * Exposes the path-finding grid to Lua as the class GridFindWay. Small free functions adapt the
 * C++ methods whose script form differs, and RegisterGridFindWay binds them next to the methods
 * that need no adapting. Where scripts may add a trailing flag, two adapters share one Lua name
 * through Overloads. Registration also installs the hook that turns a Lua value into a grid for
 * another binding.
 */
#include "world/grid_find_way_lua.h"

#include <string>

#include "runtime/lua/binding.h"
#include "runtime/lua/lua_state.h"
#include "world/grid_find_way.h"

using Runtime::Lua::Function;
using Runtime::Lua::Overloads;

namespace {

using G = GridFindWay;
using I = std::int32_t;

void LoadData(G* g, I width, I height, std::string mask, I valuedCount) { g->LoadData(width, height, mask, valuedCount); }
bool FindWay4(G* g, I sx, I sy, I ex, I ey) { return g->FindWay(sx, sy, ex, ey); }
// The unnamed bool only makes the longer call match: FindWay(1, 2, 8, 9, true) runs the same
// search as FindWay(1, 2, 8, 9).
bool FindWay5(G* g, I sx, I sy, I ex, I ey, bool) { return g->FindWay(sx, sy, ex, ey); }
bool IsBlock2(G* g, I x, I y) { return g->IsBlock(x, y); }
bool IsBlock3(G* g, I x, I y, bool) { return g->IsBlock(x, y); }
bool IsWayLine4(G* g, I x, I y, I ex, I ey) { return g->IsWayLine(x, y, ex, ey); }
bool IsWayLine5(G* g, I x, I y, I ex, I ey, bool) { return g->IsWayLine(x, y, ex, ey); }
std::tuple<I, I> LineEnd4(G* g, I x, I y, I ex, I ey) { return g->GetLineEndXY(x, y, ex, ey); }
std::tuple<I, I> LineEnd5(G* g, I x, I y, I ex, I ey, bool) { return g->GetLineEndXY(x, y, ex, ey); }
std::tuple<I, I> LineEnd2_4(G* g, I x, I y, I ex, I ey) { return g->GetLineEndXY2(x, y, ex, ey); }
std::tuple<I, I> LineEnd2_5(G* g, I x, I y, I ex, I ey, bool) { return g->GetLineEndXY2(x, y, ex, ey); }

}  // namespace

void RegisterGridFindWay(Runtime::Lua::LuaState& L) {
  // The mover's binding, registered earlier, takes grids from the scripts.
  SetGridFindWayFromScript([](lua_State* state, int index) -> const IGridFindWay* {
    // The type is tested before the value is fetched, so a Lua value that is not a grid yields
    // null instead of being read as one.
    return Runtime::Lua::Stack<GridFindWay*>::Is(state, index) ? Runtime::Lua::Stack<GridFindWay*>::Get(state, index)
                                                               : nullptr;
  });
  L.BeginClass<GridFindWay>("GridFindWay");
  L.RegFunction("New", Runtime::Lua::Construct<GridFindWay, I, I, I>);
  L.RegFunction("LoadData", Function<&LoadData>);
  // The two signatures differ only in the trailing bool, so the arguments of the call settle which
  // adapter runs.
  L.RegFunction("FindWay", Overloads<&FindWay4, &FindWay5>);
  L.RegFunction("GenerateInflexPoints", Function<&G::GenerateInflexPoints>);
  L.RegFunction("GetPathLenth", Function<&G::GetPathLenth>);
  L.RegFunction("GetPathPoint", Function<&G::GetPathPoint>);
  L.RegFunction("IsWaterWay", Function<&G::IsWaterWay>);
  L.RegFunction("IsBlock", Overloads<&IsBlock2, &IsBlock3>);
  L.RegFunction("IsInSafeArea", Function<&G::IsInSafeArea>);
  L.RegFunction("GetTargetXY", Function<&G::GetTargetXY>);
  L.RegFunction("GetLineEndXY", Overloads<&LineEnd4, &LineEnd5>);
  L.RegFunction("GetLineEndXY2", Overloads<&LineEnd2_4, &LineEnd2_5>);
  L.RegFunction("IsWayLine", Overloads<&IsWayLine4, &IsWayLine5>);
  L.RegFunction("SetBlock", Function<&G::SetBlock>);
  L.RegFunction("RevertBlock", Function<&G::RevertBlock>);
  L.RegFunction("GetCellType", Function<&G::GetCellType>);
  L.RegFunction("IsWaterRipple", Function<&G::IsWaterRipple>);
  L.RegFunction("IsStairRipple", Function<&G::IsStairRipple>);
  L.RegFunction("FindNearestValidPoint", Function<&G::FindNearestValidPoint>);
  // With a null setter, scripts can read the size but not assign it.
  L.RegVar("Width", Function<&G::Width>, nullptr);
  L.RegVar("Height", Function<&G::Height>, nullptr);
  L.EndClass();
}
