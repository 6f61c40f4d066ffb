-- Entry script of the sample game. The host runs it once the login scripts
-- and the settings bundle are in, then looks the global functions below up
-- by name and calls them from its main loop and its application events.
local Log = require("login.sample_log")
local LoginFlow = require("login.login_flow")

local frameCount = 0

function GameUpdate()
  frameCount = frameCount + 1
  if frameCount % 100 == 0 then
    Log.Info("frame %d, role level %d", frameCount, LoginFlow.RoleLevel())
  end
  LoginFlow.Update()
end

function GameStop()
  Log.Info("game stops after %d frames", frameCount)
  LoginFlow.Stop()
end

function GameFocus(hasFocus)
  Log.Info("focus %s", tostring(hasFocus))
end

function GamePause(paused)
  Log.Info("pause %s", tostring(paused))
end

-- Called once, when both the boot and the Lua start are done.
function OnBaseResLoadSucc(ok)
  if not ok then
    Log.Error("the base resources did not load; the game cannot start")
    return
  end
  LoginFlow.Start()
end

function GetMainRoleLevel()
  return LoginFlow.RoleLevel()
end

-- 0 normal, 1 warm, 2 dangerous, 3 crash: from "dangerous" on, give memory back.
function OnMemoryStateChange(state)
  Log.Info("memory state %d", state)
  if state >= 2 then
    collectgarbage("collect")
  end
end

-- The host's overlays ask "count" (kilobytes in use); always answer a number.
function Collectgarbage(param)
  local result = collectgarbage(param or "count")
  if type(result) ~= "number" then
    return 0
  end
  return result
end

-- Every scene with an announcing component reports here once its objects exist.
SceneSample = SceneSample or {}
function SceneLoadSucc(component, key)
  SceneSample.key = key
  Log.Info("scene announced with key %s", key)
end

function GetDebugTrackback()
  return debug.traceback()
end

Log.Info("startup.lua ran")
