-- The game's first assets, through the engine's loaders: the hero made from
-- its template (then given back to the instance cache and taken out again),
-- a sprite of the common UI (given back and asked for again in the same
-- step), a sprite taken from the UI atlas and the hero's material. All of
-- them are given back when the game stops. While the hero is out the main
-- camera's depth map is asked for.
local Log = require("login.sample_log")

local Assets = {}

local HERO_BUNDLE, HERO = "actors/hero", "hero.prefab"
local UI_BUNDLE = "uis/common"

local nextSerial = 100 -- the scripts choose their own serial ids
local held = {}        -- serial ids of the assets to give back
local heroId = nil     -- the live hero's serial id
local frame = 0
local heroAsked = 0

local function Serial()
  nextSerial = nextSerial + 1
  return nextSerial
end

local function Keep(serial)
  held[#held + 1] = serial
end

local function OnHeroAgain(serial, hero, first)
  heroId = serial
  Log.Info("hero taken from the instance cache: %s", tostring(hero ~= nil and hero == first))
  -- The hero's effects read the scene depth while it is out.
  if hero ~= nil then
    hero:GetOrAddComponent(DepthMapHelper):OpenDepthMap(true)
    Log.Info("depth map asked for the main camera")
  end
end

local function OnHero(serial, hero)
  if hero == nil then
    Log.Error("the hero template did not load")
    return
  end
  Log.Info("hero made from its template after %d frames", frame - heroAsked)
  -- Back into the cache, and the next request for it is served from there.
  GameObjects.Release(serial)
  GameObjects.Create(Serial(), HERO_BUNDLE, HERO, true, nil, LoadPriority.Sync, OnHeroAgain, hero)
end

local function OnSprite(serial, bundle, asset, sprite, data)
  if sprite == nil then
    Log.Error("sprite %s of %s did not load", asset, bundle)
    return
  end
  Log.Info("sprite %s of %s for %s", asset, bundle, data.use)
  -- Given back and asked for again in the same step: the same object, at once.
  AssetLoadPools.ReleaseAsset(serial)
  AssetLoadPools.LoadAsset(Serial(), bundle, asset, Engine.Sprite, LoadPriority.Normal, function(again, _, _, same)
    Log.Info("sprite %s asked for again is the same object: %s", asset, tostring(same == sprite))
    Keep(again)
  end)
end

local function OnAtlas(serial, bundle, asset, atlas)
  local sprite = atlas and atlas:GetSprite("btn_normal")
  Log.Info("atlas %s of %s holds btn_normal: %s", asset, bundle, tostring(sprite ~= nil))
  Keep(serial)
end

local function OnMaterial(serial, bundle, asset, material)
  Log.Info("material %s of %s: %s", asset, bundle, material and "in" or "missing")
  Keep(serial)
end

function Assets.Start()
  heroAsked = frame
  GameObjects.Create(HERO_BUNDLE, HERO, true, OnHero, LoadPriority.Normal)
  AssetLoadPools.LoadAsset(Serial(), UI_BUNDLE, "icon_bag", Engine.Sprite, LoadPriority.Normal, OnSprite,
    { use = "the bag button" })
  AssetLoadPools.LoadAsset(Serial(), UI_BUNDLE, "images_atlas.spriteatlas", Engine.SpriteAtlas,
    LoadPriority.Normal, OnAtlas)
  AssetLoadPools.LoadAsset(Serial(), "materials/world", "hero.mat", Engine.Material, LoadPriority.Normal,
    OnMaterial)
end

-- True once the hero is back from the instance cache.
function Assets.HeroReady()
  return heroId ~= nil
end

function Assets.Update()
  frame = frame + 1
end

function Assets.Stop()
  for _, serial in ipairs(held) do
    AssetLoadPools.ReleaseAsset(serial)
  end
  held = {}
  if heroId then
    GameObjects.Release(heroId)
    heroId = nil
  end
  Log.Info("assets given back")
end

return Assets
