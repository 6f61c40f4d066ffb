-- The actor pool from the scripts: the main role assembled from the partable
-- hero template with body, head and hair part data, a UI actor of the same
-- template, and three npcs at Normal, High and Sync. Each answer is printed
-- with its serial id; the Normal npc is shown, the Sync one released and
-- asked for again, which the pool answers from its instance cache.
-- The actors' meshes are stripped render data: the UI actor is asked for once
-- the main role is in, so its parts' meshes come from the render attachment
-- pool's cache, and showing the npc restores its mesh.
local Log = require("login.sample_log")

local Actors = {}

local ROLES = "actors/roles"
local MAIN, UI, NPC_NORMAL, NPC_HIGH, NPC_SYNC, NPC_AGAIN = 1001, 1002, 1003, 1004, 1005, 1006

local live = {}     -- serial id -> instance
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

function Actors.Start()
  stage = "loading"
  LoadHero(MAIN, true, false, "main role")
  LoadNpc(NPC_NORMAL, LoadPriority.Normal, "npc normal")
  LoadNpc(NPC_HIGH, LoadPriority.High, "npc high")
  LoadNpc(NPC_SYNC, LoadPriority.Sync, "npc sync")
end

-- The main role walks two units along x on the scene's walkable ground and
-- leaves a ghost trail as it sets off; the move callback reports where it
-- stood when told it had arrived.
function Actors.Walk()
  local main = live[MAIN]
  if main == nil then
    stage = "done"
    SampleActorsDone = true
    return
  end
  stage = "walking"
  local mover = main:GetOrAddComponent(MoveableObject)
  mover:SetMoveCallback(function(result)
    local x, y, z = main.transform:GetPosition()
    SampleMotion = string.format("main role arrived at (%.2f, %.2f, %.2f), move callback %d", x, y, z, result)
    Log.Info("actor motion: %s", SampleMotion)
    mover:SetMoveCallback(nil)
    stage = "done"
    SampleActorsDone = true
  end)
  mover:MoveTo(2, 0, 0, 4)
  CharacterGhost.Bind(main):ShowGhost(0, 2, 2, 0.3)
end

function Actors.Update()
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
  elseif stage == "again" and pending == 0 then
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
end

return Actors
