// The scripts' view of the logic grid: GridFindWay (New, LoadData, FindWay,
// GenerateInflexPoints, GetPathLenth, GetPathPoint, the cell queries, the
// line operations, SetBlock, RevertBlock, FindNearestValidPoint, Width,
// Height). Output values come back as extra results; the trailing
// ignoreHighArea flag is accepted and has no effect.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterGridFindWay(Runtime::Lua::LuaState& L);
