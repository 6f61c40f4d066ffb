-- The novice guide: works the role through the novice tasks one after
-- another, a few frames each, and opens each with its dialog line. The
-- dialog table is a releasable config: it is dropped after each use and
-- read again from its bundle when the next task needs it.
local Log = require("login.sample_log")
local Tasks = require("xinshou.xinshou_task")

local Guide = {}

local DIALOG_MODULE = "config.cfg_dialog"

local role = nil
local current = 0
local framesLeft = 0

local function DialogLine(key)
  local dialog = require(DIALOG_MODULE)
  local line = dialog[key] or key
  package.loaded[DIALOG_MODULE] = nil
  return line
end

local function Begin(index)
  current = index
  local task = Tasks[index]
  if not task then
    Log.Info("novice guide done at level %d", role.level)
    return
  end
  framesLeft = task.frames
  Log.Info("task %d: %s - \"%s\"", index, task.desc, DialogLine(task.dialog))
end

function Guide.Start(mainRole)
  role = mainRole
  Log.Info("novice guide starts: %d tasks", #Tasks)
  Begin(1)
end

function Guide.Update()
  local task = Tasks[current]
  if not task then
    return
  end
  framesLeft = framesLeft - 1
  if framesLeft <= 0 then
    role.AddExp(task.exp)
    Begin(current + 1)
  end
end

return Guide
