-- A screen with its own render-order group under the UI layer: a nested
-- popup canvas, a 3D model stage showing the hero through its object attach,
-- a particle effect and the depth-clearing canvas. Once the hero is in, the
-- screen is raised from order 100 to 200 and every item follows.
local Log = require("login.sample_log")

local UIOrder = {}

local UI = "uis/common"

local serial = nil
local panel = nil -- the screen's object
local heroSlot = nil -- the model's slot transform
local raised = false

local function OnPanel(_, go)
  if go == nil then
    Log.Error("the ui order panel did not load")
    return
  end
  panel = go
  heroSlot = go.transform:FindByName("HeroSlot")
  local attach = heroSlot:GetOrAddComponent(Game.GameObjectAttach)
  attach.Asset = { bundleName = "actors/hero", assetName = "hero.prefab" }
  Log.Info("ui order panel: the model stage loads %s", attach.AssetName)
end

function UIOrder.Start()
  local root = GameRoot.Instance
  local layer = root and root.transform and root.transform:FindByName("UILayer")
  if layer then
    serial = GameObjects.Create(UI, "uiorderpanel.prefab", false, OnPanel, LoadPriority.Normal, layer)
  else
    serial = GameObjects.Create(UI, "uiorderpanel.prefab", false, OnPanel, LoadPriority.Normal)
  end
end

function UIOrder.Update()
  if raised or panel == nil or heroSlot:FindByName("Body") == nil then
    return
  end
  raised = true
  local canvas = panel:GetOrAddComponent(Engine.Canvas)
  canvas.sortingOrder = 200
  Log.Info("ui order panel: the hero is in; the screen moves to order %d", canvas.sortingOrder)
end

function UIOrder.Stop()
  if serial then
    GameObjects.Release(serial)
  end
  serial, panel, heroSlot, raised = nil, nil, nil, false
end

return UIOrder
