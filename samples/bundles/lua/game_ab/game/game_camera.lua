-- The main camera's shake and snapshot, once the actors are done: the
-- scene's CameraShake shakes the camera twice over (the second shake starts
-- while the first runs); once both are over a background snapshot freezes
-- the world under a full-screen UI for a few frames and is dropped.
-- CameraShake, CameraSnapshot and SnapshotCom sit on the main camera already.
local Log = require("login.sample_log")

local CameraSample = {}

local SHOWN_FRAMES = 4
local stage = "idle"
local shakesDone = 0
local shownFrames = 0
local snapshot = nil

function CameraSample.Start()
  local camera = Engine.Camera.main
  if camera == nil or CameraShake.instance == nil then
    Log.Warn("no main camera or camera shake: the camera sample is skipped")
    SampleCameraDone = true
    return
  end
  snapshot = camera:GetOrAddComponent(CameraSnapshot)
  stage = "shaking"
  local function Done()
    shakesDone = shakesDone + 1
  end
  CameraShake.Shake(Done)
  CameraShake.Shake(3, {x = 1, y = 1, z = 1}, {x = 0.5, y = 0.5, z = 0.5}, 0.05, 40, 0.3, 1, true, Done)
  Log.Info("camera shake started: %d shakes of the instance's settings", CameraShake.instance.numberOfShakes)
end

function CameraSample.Update()
  if stage == "shaking" and shakesDone >= 2 and not CameraShake.isShaking then
    stage = "snapshot"
    snapshot:SnapShot()
  elseif stage == "snapshot" then
    shownFrames = shownFrames + 1
    if shownFrames >= SHOWN_FRAMES then
      snapshot:DelSnapShotImg()
      Log.Info("camera: %d shakes done; snapshot shown for %d frames and dropped", shakesDone, shownFrames)
      stage = "done"
      SampleCameraDone = true
    end
  end
end

function CameraSample.Stop()
  if snapshot ~= nil and stage == "snapshot" then
    snapshot:DelSnapShotImg()
  end
  stage = "idle"
end

return CameraSample
