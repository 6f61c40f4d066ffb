-- The attach components from the scripts: an icon whose image attach is
-- given other sprites by name and by string id, a background whose raw-image
-- attach is given another texture, a world-space badge given its sprite
-- through the sprite attach, and an empty slot whose object attach is
-- pointed at the main panel (by asset identity) and later at another
-- template.
-- Everything is cleared and given back when the game stops.
local Log = require("login.sample_log")

local Attach = {}

local UI = "uis/common"

local instances = {} -- serial ids of the templates made here
local icon, background, badge, slot = nil, nil, nil, nil
local frame = 0
local switchAt = nil -- the frame at which the slot changes template

local function Id(text)
  return StringPool.LuaStringToId(text)
end

local function Make(asset, onMade)
  instances[#instances + 1] = GameObjects.Create(UI, asset, false, function(serial, go)
    if go == nil then
      Log.Error("template %s did not load", asset)
      return
    end
    onMade(go)
  end, LoadPriority.Normal)
end

local function OnIcon(go)
  icon = go:GetOrAddComponent(ImageAttach)
  Log.Info("image attach: the template asks for %s", icon.assetName)
  -- By name, resized to the sprite; then by string ids, with and without a callback.
  icon:LoadSprite(UI, "icon_bag", function()
    Log.Info("image attach: %s arrived from a script load", icon.assetName)
    icon:LoadSpriteInId(Id(UI), Id("btn_normal"), function()
      Log.Info("image attach: %s arrived through string ids", icon.assetName)
      icon:LoadSpriteInIdV2(Id(UI), Id("panel_bg"), true, true)
      icon:SetImageEnabled(true)
    end, true)
  end, true, true)
end

local function OnBackground(go)
  background = go:GetOrAddComponent(RawImageAttach)
  Log.Info("raw-image attach: the template asks for %s", background.assetName)
  background:LoadTextureInId(Id(UI), Id("common_atlas.png"), function()
    Log.Info("raw-image attach: %s arrived through string ids", background.assetName)
    background:LoadTextureInIdV2(Id(UI), Id("loading_bg.png"), false)
  end, true)
end

local function OnBadge(go)
  badge = go:GetOrAddComponent(SpriteAttach)
  badge.guid = ""
  badge:LoadSprite(UI, "icon_bag", false)
  Log.Info("sprite attach: asked for icon_bag (guid '%s')", badge.guid)
end

local function AssetText(asset)
  return string.format("%s:%s", tostring(asset.bundleName), tostring(asset.assetName))
end

local function OnSlot(go)
  slot = go:GetOrAddComponent(Game.GameObjectAttach)
  slot.Asset = { bundleName = UI, assetName = "mainpanel.prefab" }
  slot:SetEffectOverrideQualityLevel(2)
  slot:SetEffectOverrideCalcRenderingFlag(1)
  Log.Info("object attach: the slot keeps %s (%s / %s)", AssetText(slot.Asset), slot.BundleName, slot.AssetName)
  switchAt = frame + 30
end

function Attach.Start()
  Make("attach_icon.prefab", OnIcon)
  Make("attach_background.prefab", OnBackground)
  Make("attach_badge.prefab", OnBadge)
  Make("attach_slot.prefab", OnSlot)
end

function Attach.Update()
  frame = frame + 1
  if slot and switchAt and frame >= switchAt then
    switchAt = nil
    -- The loads without a callback have landed by now.
    Log.Info("image attach shows %s, raw-image attach shows %s", icon and icon.assetName or "-",
      background and background.assetName or "-")
    slot:ChangeAttachAsset(UI, "attach_badge.prefab")
    Log.Info("object attach: the slot now keeps %s", AssetText(slot.Asset))
    -- The same identity as a "bundle:asset" text changes nothing.
    slot.Asset = UI .. ":attach_badge.prefab"
  end
end

function Attach.Stop()
  if icon then icon:Clear() end
  if background then background:Clear() end
  for _, serial in ipairs(instances) do
    GameObjects.Release(serial)
  end
  instances = {}
  icon, background, badge, slot = nil, nil, nil, nil
  Log.Info("attach components cleared")
end

return Attach
