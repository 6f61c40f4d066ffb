-- The main camera's post effects, started once the game is in: a timed
-- screen distortion that runs twice, and a water wave. Both components sit
-- on the main camera already; GetOrAddComponent finds them there.
local Log = require("login.sample_log")

local Post = {}

function Post.Start()
  local camera = Engine.Camera.main
  if camera == nil then
    Log.Warn("no main camera: the post effects are skipped")
    return
  end
  camera:GetOrAddComponent(PostEffectHelper):StartDistortion(1, 0, 0.1, 20, 2)
  camera:GetOrAddComponent(WaterWaveCom):StartWave(1, 0, 0.3, 2.5, 20)
  Log.Info("post effects started on the main camera")
end

return Post
