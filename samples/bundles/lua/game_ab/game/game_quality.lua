-- The quality tiers from the scripts: a listener hears the one change the
-- game makes mid-run, from tier 0 to tier 1, and leaves right after it (a
-- restarted game finds tier 1 already set and hears nothing).
local Log = require("login.sample_log")

local Quality = {}

local SWITCH_AT = 20 -- frames after the game's start
local frame = 0
local handle = nil
local switched = false

function Quality.Start()
  handle = QualityConfig.ListenQualityChanged(function()
    Log.Info("quality: now tier %d", QualityConfig.QualityLevel)
  end)
end

function Quality.Update()
  frame = frame + 1
  if not switched and frame >= SWITCH_AT then
    switched = true
    QualityConfig.QualityLevel = 1
    Quality.Stop()
  end
end

function Quality.Stop()
  if handle then
    QualityConfig.UnlistenQualtiy(handle)
    handle = nil
  end
end

return Quality
