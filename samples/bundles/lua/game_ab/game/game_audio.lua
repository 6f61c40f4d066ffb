-- Sound from the scripts: the background music comes with a template whose
-- scene sound source plays it through the engine's sound manager; once it
-- plays, the instance is switched off and on again, which stops the first
-- play and starts the music afresh. A click plays into a source pool of the
-- scripts' own, is driven to its end and finished. The sound-name API is
-- asked once, with both of its callbacks defined. Everything is given back
-- when the game stops.
local Log = require("login.sample_log")

local Audio = {}

local BUNDLE = "audio/sample"

local nextSerial = 700 -- apart from the other modules' serial ids
local frame = 0
local music, musicSerial, replayAt = nil, nil, nil
local poolSerial, pool = nil, nil
local clickSerial, click = nil, nil

local function Serial()
  nextSerial = nextSerial + 1
  return nextSerial
end

-- The sound-name API insists on both callbacks; this build never calls them.
AudioManager = AudioManager or {}
function AudioManager.OnPlayAudioBegin(audioId)
  Log.Info("audio: sound %d began", audioId)
end
function AudioManager.OnPlayAudioEnd(audioId)
  Log.Info("audio: sound %d ended", audioId)
end

local function OnMusicSource(serial, go)
  if go == nil then
    Log.Error("the music source did not load")
    return
  end
  music = go
  -- The music's definition comes in a few frames; switch the source off
  -- and on once it has been playing for a while.
  replayAt = frame + 30
  Log.Info("audio: the music source is in the scene")
end

local function OnClick(serial, bundle, asset, item)
  if item == nil or pool == nil then
    Log.Error("the click did not load")
    return
  end
  click = item:Play(pool)
  click:Play()
  Log.Info("audio: %s plays from the scripts' pool (playing: %s)", tostring(click),
    tostring(GameUtil.AudioPlayerIsPlaying(click)))
end

local function OnPool(serial, go)
  if go == nil then
    Log.Error("the pool's template did not load")
    return
  end
  local root = go.transform
  pool = AudioSourcePool.New(root:FindByName("Playing"), root:FindByName("Free"))
  clickSerial = Serial()
  AssetLoadPools.LoadAsset(clickSerial, BUNDLE, "click.asset", AudioItem, LoadPriority.Normal, OnClick)
end

function Audio.Start()
  Log.Info("audio: AudioToLua.PlayAudio answered %d", AudioToLua.PlayAudio("ui/click", false, true, true))
  musicSerial = GameObjects.Create(BUNDLE, "bgm_source.prefab", false, OnMusicSource, LoadPriority.Normal)
  poolSerial = GameObjects.Create(BUNDLE, "sfx_pool.prefab", false, OnPool, LoadPriority.Normal)
end

function Audio.Update()
  frame = frame + 1
  if music and replayAt and frame >= replayAt then
    replayAt = nil
    music:SetActive(false)
    music:SetActive(true)
    Log.Info("audio: the music source was switched off and on: the music starts afresh")
  end
  if click then
    click:Update()
    if not click.IsPlaying then
      click:FinshAudio()
      click = nil
      Log.Info("audio: the click ended; its source is back in the scripts' pool")
    end
  end
end

function Audio.Stop()
  if click then
    click:Stop()
    click:FinshAudio()
    click = nil
  end
  if clickSerial then AssetLoadPools.ReleaseAsset(clickSerial) end
  if musicSerial then GameObjects.Release(musicSerial) end
  if poolSerial then GameObjects.Release(poolSerial) end
  music, musicSerial, poolSerial, pool, clickSerial = nil, nil, nil, nil, nil
  Log.Info("audio: sources given back")
end

return Audio
