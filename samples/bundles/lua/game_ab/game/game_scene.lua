-- The game scene: the scene bundle "scenes/greenbrook_main" comes in beside
-- the start-up objects with its dependencies, announces itself through
-- SceneLoadSucc (lib/startup.lua), and its logic grid is loaded and asked
-- for a path across the town. A centre point then walks down the scene's line
-- of trees and back, so that its distance culling streams their meshes in.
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

-- The centre's walk: out along z to the far end of the trees, then back.
local centre = nil
local walkZ, walkStep = 0, 6
local FAR_Z = 360

local function StartStreaming()
  GameObjects.Create(BUNDLE, "scene_centre.prefab", false, function(serial, go)
    if go == nil then
      Log.Error("the scene's centre point did not load")
      return
    end
    centre = go.transform
    SceneOptimizeMgr.SetCenterPoint(centre)
    SceneOptimizeMgr.StartLoadEngineMeshs(BUNDLE, function(ok)
      SceneSample.highMeshes = ok
      Log.Info("scene %s: high-priority meshes in (%s)", NAME, tostring(ok))
    end)
  end, LoadPriority.Normal)
end

function Scene.Update()
  if centre == nil or walkStep == 0 then
    return
  end
  walkZ = walkZ + walkStep
  if walkZ >= FAR_Z then
    walkStep = -walkStep
  elseif walkZ <= 0 then
    walkZ, walkStep = 0, 0
  end
  centre:SetPosition(4, 0, walkZ)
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
    StartStreaming()
  end)
end

function Scene.Stop()
  MoveableObject.SetGridFindWay(nil)
  SceneSample.gridFindWay = nil
  SceneLoads.UnloadScene(NAME)
end

return Scene
