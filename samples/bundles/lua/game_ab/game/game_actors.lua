-- The actor pool from the scripts: the main role assembled from the partable
-- hero template with body, head and hair part data, a UI actor of the same
-- template, and three npcs at Normal, High and Sync. Each answer is printed
-- with its serial id; the Normal npc is shown, the Sync one released and
-- asked for again, which the pool answers from its instance cache.
-- The actors' meshes are stripped render data: the UI actor is asked for once
-- the main role is in, so its parts' meshes come from the render attachment
-- pool's cache, and showing the npc restores its mesh.
-- Once they are all in, the main role blinks and trails one batch of
-- after-images, the UI actor fades out and the shown npc dissolves in.
local Log = require("login.sample_log")

local Actors = {}

local ROLES = "actors/roles"
local MAIN, UI, NPC_NORMAL, NPC_HIGH, NPC_SYNC, NPC_AGAIN = 1001, 1002, 1003, 1004, 1005, 1006

local DISSOLVE_TEX = 2001 -- serial id of the dissolve's noise texture

local live = {}     -- serial id -> instance
local dissolveTex = nil
local effectsPlayed = false
local walked = false
local answered = {} -- serial id -> true once answered, loaded or not
local uiAsked = false
local pending = 0
local stage = "idle"

local function Pool()
  return ActorObjectPool.Instance
end

local function OnActor(serial, ok, go, name)
  pending = pending - 1
  answered[serial] = true
  if not ok then
    Log.Error("actor %d (%s) did not load", serial, tostring(name))
    return
  end
  live[serial] = go
  if serial == UI then
    go:SetLayerRecursively(5) -- the UI actor belongs to the UI layer, not the world
  end
  Log.Info("actor %d (%s) loaded", serial, tostring(name))
end

local Callback = SrpEngine.WebGL.LoadActorObjectCallback(OnActor)

local function LoadHero(serial, isMainRole, isUI, name)
  pending = pending + 1
  Pool():LoadPartsActorObject(serial, ROLES, "hero.prefab", ROLES, "hero_body.asset", ROLES, "hero_head.asset",
    ROLES, "hero_hair.asset", true, isMainRole, isUI, nil, LoadPriority.Normal, Callback, name)
end

local function LoadNpc(serial, priority, name)
  pending = pending + 1
  Pool():LoadCommonActorObject(serial, ROLES, "npc.prefab", true, false, false, nil, priority, Callback, name)
end

local function Render(serial)
  local go = live[serial]
  return go and go:GetOrAddComponent(ActorRender)
end

local function PlayEffects()
  effectsPlayed = true
  local main = Render(MAIN)
  if main ~= nil then
    main:PlayBlinkEffect()
    -- One batch (interval 0: at the first draw) living a minute.
    main:PlayGhostShadowEffectColor(1, 1, { r = 1, g = 1, b = 1, a = 1 }, { r = 0, g = 1, b = 1, a = 1 },
      { r = 1, g = 0, b = 1, a = 1 }, 60, 0)
  end
  local ui = Render(UI)
  if ui ~= nil then
    ui:PlayFadeEffect(false, 0.1, function()
      Log.Info("the ui actor has faded out")
    end)
  end
  local npc = Render(NPC_NORMAL)
  if npc ~= nil then
    npc:PlayDissolveEffect({ r = 1, g = 0.8, b = 0.2, a = 1 }, 0.6, 0.1, true, dissolveTex)
  end
end

function Actors.Start()
  stage = "loading"
  AssetLoadPools.LoadAsset(DISSOLVE_TEX, "textures/world", "ground_normal.png", Engine.Texture2D, LoadPriority.Normal,
    function(_, _, _, texture)
      dissolveTex = texture
    end)
  LoadHero(MAIN, true, false, "main role")
  LoadNpc(NPC_NORMAL, LoadPriority.Normal, "npc normal")
  LoadNpc(NPC_HIGH, LoadPriority.High, "npc high")
  LoadNpc(NPC_SYNC, LoadPriority.Sync, "npc sync")
end

-- The centre of a logic cell, at the height the movers fix to the ground.
local function LogicToWorld(x, y)
  local tile = SceneSample.TILE
  return x * tile + tile / 2, 100, y * tile + tile / 2
end

local WALK_SPEED = 40

-- What the client's summary reads back, and what it taps.
SampleWalk = nil
SampleTaps = {ground = 0, walked = false, clickable = 0}

-- The walk is over; the actors are done once their effects have played too.
local function Done()
  stage = "done"
  walked = true
end

-- The follow camera on the main camera, behind the main role, and the
-- scene camera's tap handling: ground taps walk the role there.
local function SetUpCamera(main, mover)
  local camera = Engine.Camera.main
  if camera == nil then
    return
  end
  local follow = camera:GetOrAddComponent(CameraFollow)
  follow.Target = main.transform
  follow.isFreeCtrlCamera = true
  follow:SyncImmediate()
  camera:GetOrAddComponent(ClickManager)
  ClickManager.Instance:ListenClickGround(ClickManager.ClickGroundDelegate(function(hit)
    SampleTaps.ground = SampleTaps.ground + 1
    mover:SetMoveCallback(function()
      mover:SetMoveCallback(nil)
      SampleTaps.walked = true
      Log.Info("walked to the tapped ground")
    end)
    mover:MoveTo(hit.point.x, hit.point.y, hit.point.z, WALK_SPEED)
  end))
end

-- The npc stands beside the end of the path and answers taps.
local function SetUpClickable(grid)
  local npc = live[NPC_NORMAL]
  if npc == nil then
    return
  end
  local ex, ey = grid:GetPathPoint(grid:GetPathLenth() - 1)
  local x, _, z = LogicToWorld(ex - 2, ey)
  npc.transform:SetPosition(x, 0, z)
  SampleTaps.npc = {x = x, y = 1, z = z}
  -- Open ground short of the path's end, for the client's ground tap.
  local gx, _, gz = LogicToWorld(ex - 4, ey - 3)
  SampleTaps.ground_point = {x = gx, y = 0, z = gz}
  npc:GetOrAddComponent(ClickableObject):SetClickListener(function()
    SampleTaps.clickable = SampleTaps.clickable + 1
    Log.Info("the npc was tapped")
  end)
end

-- The main role walks the path found on the scene's logic grid, leg by
-- leg: each turning point becomes a world point, and each leg starts when
-- the last one's move callback says it arrived. It leaves a ghost trail as
-- it sets off.
function Actors.Walk()
  local main = live[MAIN]
  local grid = SceneSample.gridFindWay
  if main == nil or grid == nil then
    Done()
    return
  end
  stage = "walking"
  local mover = main:GetOrAddComponent(MoveableObject)
  local n = grid:GetPathLenth()
  mover:SetPosition(LogicToWorld(grid:GetPathPoint(0)))
  SetUpCamera(main, mover)
  SetUpClickable(grid)
  local leg, legs = 1, 0
  local function Next()
    if leg >= n then
      mover:SetMoveCallback(nil)
      local ex, ey = grid:GetPathPoint(n - 1)
      local x, y, z = main.transform:GetPosition()
      SampleWalk = {legs = legs, x = ex, y = ey}
      SampleMotion = string.format("main role arrived at (%.2f, %.2f, %.2f), move callback 1", x, y, z)
      Log.Info("walk: %d legs to (%d,%d)", legs, ex, ey)
      Done()
      return
    end
    local x, y = grid:GetPathPoint(leg)
    leg = leg + 1
    local wx, wy, wz = LogicToWorld(x, y)
    mover:MoveTo(wx, wy, wz, WALK_SPEED)
  end
  mover:SetMoveCallback(function()
    legs = legs + 1
    Next()
  end)
  CharacterGhost.Bind(main):ShowGhost(0, 2, 2, 0.3)
  Next()
end

function Actors.Update()
  if not effectsPlayed and dissolveTex ~= nil and (stage == "walking" or stage == "done") then
    PlayEffects()
  end
  if walked and effectsPlayed then
    SampleActorsDone = true
  end
  if stage == "loading" and answered[MAIN] and not uiAsked then
    uiAsked = true
    LoadHero(UI, false, true, "ui")
  elseif stage == "loading" and uiAsked and pending == 0 then
    -- The Normal npc was assembled hidden: showing it draws it.
    local npc = live[NPC_NORMAL]
    if npc ~= nil then
      npc:GetOrAddComponent(ActorRender):SetDrawPartVisible(true)
    end
    Pool():ReleaseActorObject(NPC_SYNC)
    live[NPC_SYNC] = nil
    LoadNpc(NPC_AGAIN, LoadPriority.Sync, "npc again")
    stage = "again"
  elseif stage == "again" and pending == 0 and (SceneSample.gridFindWay ~= nil or SceneSample.failed) then
    stage = "done"
    Log.Info("actors: %d waiting, %d actor objects, %d instances, %d templates", Pool():GetWaitingLoadCount(),
      Pool():GetActorObjectCount(), Pool():GetGoItemCount(), Pool():GetPrefabItemCount())
    Actors.Walk()
  end
end

function Actors.Stop()
  for serial in pairs(live) do
    Pool():ReleaseActorObject(serial)
  end
  live = {}
  answered = {}
  uiAsked = false
  AssetLoadPools.ReleaseAsset(DISSOLVE_TEX)
  dissolveTex = nil
  effectsPlayed = false
  walked = false
end

return Actors
