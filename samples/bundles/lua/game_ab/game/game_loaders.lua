-- The rest of the loaders' script API: loads and look-ups by string-ring
-- ids, callbacks made by the callback-type factories, a load and a creation
-- cancelled before they land, objects given back by object, the load
-- results, a hold on a cached bundle, and a plain GET and a bundle fetched
-- through the download scheduler.
local Log = require("login.sample_log")

local Loaders = {}

local UI = "uis/common"

local nextSerial = 500 -- apart from the other modules' serial ids
local function Serial()
  nextSerial = nextSerial + 1
  return nextSerial
end

local function Id(text)
  return StringPool.LuaStringToId(text)
end

local function LoadByIds()
  local bundleId, assetId = Id(UI), Id("icon_close")
  Log.Info("string ring: %s holds %s", StringPool.IdToLuaString(bundleId), StringPool.IdToLuaString(assetId))
  AssetLoadPools.LoadAssetInId(Serial(), bundleId, assetId, Engine.Sprite, LoadPriority.Normal,
    SrpEngine.WebGL.LoadAssetCallback(function(serial, bundle, asset, sprite)
      -- Already pooled: a look-up by ids holds it once more, given back by object.
      local again = AssetLoadPools.TryGetAssetInId(bundleId, assetId, Engine.Sprite)
      Log.Info("%s of %s loaded by ids; a look-up by ids finds the same: %s", asset, bundle, tostring(again == sprite))
      Log.Info("look-up given back by object: %s", tostring(AssetLoadPools.ReleaseInObj(again)))
      AssetLoadPools.ReleaseAsset(serial)
    end))
end

local function CreateByIds()
  local bundleId, panelId = Id(UI), Id("mainpanel.prefab")
  GameObjects.CreateInId(bundleId, panelId, true,
    SrpEngine.WebGL.LoadGameObjectCallback(function(serial, panel)
      Log.Info("main panel made by ids: %s", tostring(panel ~= nil))
      Log.Info("main panel given back by object: %s", tostring(GameObjects.ReleaseInObj(panel)))
      -- Its template is loaded and the instance cached: taken again at once.
      local again = GameObjects.TryGetOrCreateInId(bundleId, panelId, true)
      Log.Info("main panel taken again by ids at once: %s", tostring(again ~= nil))
      if again then GameObjects.ReleaseInObj(again) end
    end), LoadPriority.Normal)
end

local function Cancelled()
  local load = Serial()
  AssetLoadPools.LoadAsset(load, "materials/world", "ground.mat", Engine.Material, LoadPriority.Low, function()
    Log.Error("a cancelled load answered")
  end)
  AssetLoadPools.CancleLoadAsset(load)
  local creation = GameObjects.Create(UI, "attach_badge.prefab", false, function()
    Log.Error("a cancelled creation answered")
  end, LoadPriority.Low)
  GameObjects.CancelCreateGo(creation)
  Log.Info("a load and a creation cancelled before they land")
end

local function Results()
  Log.Info("load results: Succ %d, Cancel %d, from a number: %s", LoadResult.Succ:ToInt(), LoadResult.Cancel:ToInt(),
    tostring(LoadResult.IntToEnum(0) == LoadResult.Succ))
end

local function HoldBundle()
  local bundle = WebGLBundleCache.GetAssetBundle(UI)
  Log.Info("bundle cache holds %s: %s", UI, tostring(bundle ~= nil))
  if bundle then WebGLBundleCache.ReleaseAssetBundle(UI) end
end

local function Downloads()
  local url = GameRoot.Instance:GetUpdateUrl()
  WebGLLoadUtility.RequestGet(url .. "/version.txt", function(ok, text)
    Log.Info("download scheduler GET version.txt: %s %s", tostring(ok), tostring(text))
  end, 2, 10)
  WebGLLoadUtility.DownloadAssetBundle("uis/emoji", function(bundle, result)
    Log.Info("download scheduler fetched uis/emoji: %s (%s)", tostring(bundle ~= nil), tostring(result))
  end, LoadPriority.Normal)
end

function Loaders.Start()
  LoadByIds()
  CreateByIds()
  Cancelled()
  Results()
  HoldBundle()
  Downloads()
end

return Loaders
