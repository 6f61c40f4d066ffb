// What the mover asks of the scene's path-finding grid. The grid lives in
// world/, above the actors; it implements this and hands itself to
// MoveableObject::SetGridFindWay when a scene is entered.
#pragma once

struct lua_State;

class IGridFindWay {
 public:
  // A grid that goes while the movers still ask it is taken from them.
  virtual ~IGridFindWay();
  // False outside the grid and for the flat cell types (1 and 5), true for
  // every other cell: a hill cell's ground height is cast on every query.
  virtual bool IsHill(int x, int y) const = 0;
};

// How the mover's script binding finds the grid in a script value: the grid's
// own binding, registered later, sets it. Null when the value is no grid.
using GridFindWayFromScript = const IGridFindWay* (*)(lua_State* L, int index);
void SetGridFindWayFromScript(GridFindWayFromScript fromScript);
