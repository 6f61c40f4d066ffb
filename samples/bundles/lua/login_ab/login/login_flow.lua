-- The login side of the sample, once the base resources are in: report the
-- versions, ask the update server for its version file, fetch the game's Lua
-- bundles and hand over to the game scripts.
local Log = require("login.sample_log")

local LoginFlow = {}

local started = false
local game = nil -- the game module, once its scripts are in

local function EnterGame()
  local root = GameRoot.Instance
  -- The engine fetches the game scene's bundles in the background from here on.
  WebGLGameEngineEvent.OnRequireGameLuaBegin()
  root:OnStartRequireGameLua()
  game = require("game.game_main")
  WebGLGameEngineEvent.OnRequireGameLuaEnd()
  game.Start()
end

function LoginFlow.Start()
  if started then
    return
  end
  started = true
  local root = GameRoot.Instance
  local updateUrl = root:GetUpdateUrl()
  Log.Info("asset version %s", root:GetAssetVersion())
  Log.Info("update url %s", updateUrl)

  GameUtil.RequestGet(updateUrl .. "/version.txt", function(ok, body)
    if ok then
      Log.Info("the update server's version.txt holds %s", body)
    else
      Log.Warn("version.txt could not be read: %s", tostring(body))
    end
  end)

  Scheduler.Delay(function()
    Log.Info("login screen shown for 0.2 s")
  end, 0.2)

  root:PreDownloadGameLuaBundles(function(progress)
    Log.Info("game scripts %d%%", math.floor(progress * 100 + 0.5))
  end, function(ok)
    if not ok then
      Log.Error("the game scripts did not download")
      return
    end
    EnterGame()
  end)
end

function LoginFlow.Update()
  if game then
    game.Update()
  end
end

function LoginFlow.Stop()
  if game then
    game.Stop()
  end
end

function LoginFlow.RoleLevel()
  if game then
    return game.RoleLevel()
  end
  return 0
end

return LoginFlow
