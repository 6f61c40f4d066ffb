-- The game scene: the scene bundle "scenes/greenbrook_main" comes in beside
-- the start-up objects with its dependencies, announces itself through
-- SceneLoadSucc (lib/startup.lua), and its logic grid is loaded and asked
-- for a path across the town.
local Log = require("login.sample_log")

local Scene = {}

local BUNDLE = "scenes/greenbrook_main"
local NAME = "greenbrook"

-- What the client's summary reads back.
SceneSample = SceneSample or {}
-- The logic grid's cells are 2 x 2 from the world origin.
SceneSample.TILE = 2

local function FindPath()
  local map = require("game.greenbrook")
  local grid = GridFindWay.New(map.width, map.height, map.valuedCount)
  grid:LoadData(map.width, map.height, map.mask, map.valuedCount)
  local sx, sy, ex, ey = 2, 2, 30, 9
  if not grid:FindWay(sx, sy, ex, ey) then
    Log.Error("no path across %s", NAME)
    SceneSample.failed = true
    return
  end
  grid:GenerateInflexPoints(0)
  local points = grid:GetPathLenth()
  local fx, fy = grid:GetPathPoint(0)
  local tx, ty = grid:GetPathPoint(points - 1)
  SceneSample.grid = {width = grid.Width, height = grid.Height, sx = fx, sy = fy, ex = tx, ey = ty, points = points}
  -- The movers walk this grid: flat cells keep their ground heights.
  SceneSample.gridFindWay = grid
  MoveableObject.SetGridFindWay(grid)
  MoveableObject.SetLogicMap(0, 0, SceneSample.TILE, SceneSample.TILE, map.width, map.height)
  Log.Info("path (%d,%d) -> (%d,%d) with %d turning points", fx, fy, tx, ty, points)
end

function Scene.Start()
  SceneLoads.LoadScene(BUNDLE, NAME, 1, function(ok)
    if not ok then
      Log.Error("the scene %s did not load", NAME)
      SceneSample.failed = true
      return
    end
    SceneSample.loaded = NAME
    Log.Info("scene %s is in", NAME)
    FindPath()
  end)
end

function Scene.Stop()
  MoveableObject.SetGridFindWay(nil)
  SceneSample.gridFindWay = nil
  SceneLoads.UnloadScene(NAME)
end

return Scene
