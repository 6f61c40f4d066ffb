-- The main role: its facts, which the engine's loading layer is told about,
-- and its experience and levels from the level table.
local Log = require("login.sample_log")
local CfgLevel = require("config.cfg_level")

local Role = {
  name = "Aria",
  prof = 1, -- 1 swordsman, 2 archer, 3 mage
  sex = 0,
  index = 0,
  level = 0,
  exp = 0,
}

-- A new role logs in at level 1: the engine puts the first scene's bundles
-- in front of its background downloads.
function Role.Login()
  Role.level = 1
  Role.exp = 0
  WebGLGameEngineEvent.OnReqRoleLogin(Role.level, Role.prof, Role.sex, Role.index)
  Log.Info("role %s logs in at level %d (%s)", Role.name, Role.level, CfgLevel[Role.level].title)
end

function Role.AddExp(amount)
  Role.exp = Role.exp + amount
  local row = CfgLevel[Role.level]
  while row and row.exp > 0 and Role.exp >= row.exp do
    Role.exp = Role.exp - row.exp
    Role.level = Role.level + 1
    row = CfgLevel[Role.level]
    -- The engine fetches the bundles of the next levels in the background.
    WebGLGameEngineEvent.OnRoleLevelUp(Role.level)
    Log.Info("role %s reaches level %d (%s)", Role.name, Role.level, row and row.title or "?")
  end
end

return Role
