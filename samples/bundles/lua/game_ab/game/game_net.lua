-- The game server side of the sample: the launch query names the server;
-- the role logs in, reads the server's pushes, says hello on the chat, reads
-- its echo and leaves. Without a game server in the launch query the
-- network part is skipped, so the game runs against any update server.
local Log = require("login.sample_log")
local cjson = require("cjson.safe")

local Net = {}

local LOGIN, LOGIN_ANSWER, CHAT, CHAT_ECHO, PUSH = 1, 2, 3, 4, 11
local PUSHES = 3

local client = nil
local pushes = 0
local roleName = nil

local function Encode(msgType, body)
  return string.char(msgType % 256, math.floor(msgType / 256)) .. body
end

local function Send(msgType, body)
  client:SendMsg(Encode(msgType, body))
end

local function OnMessage(message, len)
  if len < 2 then
    Log.Warn("game server: a message of %d bytes has no type", len)
    return
  end
  local msgType = message:byte(1) + message:byte(2) * 256
  local body = message:sub(3, len)
  if msgType == LOGIN_ANSWER then
    Log.Info("game server: %s", body)
  elseif msgType == PUSH then
    pushes = pushes + 1
    Log.Info("game server push %d: %s", pushes, body)
    if pushes == PUSHES then
      Send(CHAT, "hello from " .. roleName)
    end
  elseif msgType == CHAT_ECHO then
    Log.Info("game server chat echo: %s", body)
    client:Disconnect()
  else
    Log.Warn("game server: message type %d not handled", msgType)
  end
end

-- "host:port" from the launch query's param_list.game_server, or nil.
local function GameServerAddress()
  local query = cjson.decode(GameRoot.Instance:GetQueryContent() or "")
  local params = type(query) == "table" and query.param_list
  local address = type(params) == "table" and params.game_server
  if type(address) ~= "string" then
    return nil
  end
  local host, port = address:match("^(.+):(%d+)$")
  if not host then
    return nil
  end
  return host, tonumber(port)
end

function Net.Start(name)
  local host, port = GameServerAddress()
  if not host then
    Log.Info("the launch query names no game server: the network part is skipped")
    return
  end
  roleName = name
  client = WebGLSocketNetClient.CreateNetClient()
  WebGLSocketNetClient.ListenMessage(client, OnMessage)
  WebGLSocketNetClient.ListenDisconnect(client, function()
    Log.Info("game server: disconnected")
  end)
  Log.Info("game server: connecting to %s:%d", host, port)
  client:Connect(host, port, false, function(ok)
    if not ok then
      Log.Error("game server: the connect failed")
      return
    end
    Log.Info("game server: connected")
    client:StartReceive()
    Send(LOGIN, roleName)
  end)
end

return Net
