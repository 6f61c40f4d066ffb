-- The game scripts: a new role logs in at level 1, enters the game scene
-- with a starter bag, and the novice-area scripts are fetched to guide it.
local Log = require("login.sample_log")
local Role = require("game.game_role")
local Bag = require("game.game_bag")
local Assets = require("game.game_assets")
local Attach = require("game.game_attach")
local Loaders = require("game.game_loaders")
local Net = require("game.game_net")
local Audio = require("game.game_audio")
local Post = require("game.game_post")
local Actors = require("game.game_actors")
local CameraSample = require("game.game_camera")
local Quality = require("game.game_quality")
local Scene = require("game.game_scene")
local UIOrder = require("game.game_ui_order")

local Game = {}

local guide = nil -- the novice guide, once its scripts are in
local attachStarted = false
local cameraStarted = false

local function StartGuide()
  local root = GameRoot.Instance
  root:PreDownloadXinshouLuaBundles(function(ok)
    if not ok then
      Log.Error("the novice-area scripts did not download")
      return
    end
    root:OnStartRequireXinshouLua()
    WebGLGameEngineEvent.OnRequireXinShouLuaBegin()
    guide = require("xinshou.xinshou_guide")
    guide.Start(Role)
  end)
end

function Game.Start()
  Log.Info("game started")
  Role.Login()
  Net.Start(Role.name)
  GameRoot.Instance:OnEnterGameScene()
  Bag.GiveStarterItems()
  Log.Info("bag holds %d items, worth %d gold", Bag.Count(), Bag.Worth())
  Assets.Start()
  Audio.Start()
  Post.Start()
  Quality.Start()
  Scene.Start()
  UIOrder.Start()
  StartGuide()
end

function Game.Update()
  Assets.Update()
  Audio.Update()
  Quality.Update()
  Scene.Update()
  -- The attach components' and the other loaders' turn comes once the hero is in.
  if not attachStarted and Assets.HeroReady() then
    attachStarted = true
    Attach.Start()
    Loaders.Start()
    Actors.Start()
  end
  Attach.Update()
  Actors.Update()
  -- The camera's turn comes once the actors are done.
  if not cameraStarted and SampleActorsDone then
    cameraStarted = true
    CameraSample.Start()
  end
  CameraSample.Update()
  UIOrder.Update()
  if guide then
    guide.Update()
  end
end

function Game.Stop()
  Quality.Stop()
  Scene.Stop()
  Audio.Stop()
  Attach.Stop()
  UIOrder.Stop()
  Actors.Stop()
  CameraSample.Stop()
  Assets.Stop()
  Log.Info("role %s leaves at level %d", Role.name, Role.level)
end

function Game.RoleLevel()
  return Role.level
end

return Game
