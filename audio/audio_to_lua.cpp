/*
 * Passes script calls on to AudioComponent and carries its begin and end notices back to the
 * scripts. One process-wide record holds the way to the script state, the two cached script
 * functions and the native callbacks given to the facade. PlayAudio looks both functions up before
 * it forwards; Notify looks them up again when a notice arrives, because the state may have closed
 * in between. SetStateSource has to come first, as a lookup without it finds nothing.
 */
#include "audio/audio_to_lua.h"

#include <exception>
#include <stdexcept>

#include "audio/audio_component.h"
#include "runtime/log.h"
#include "runtime/lua/lua_runtime.h"

namespace {

using Runtime::Lua::LuaFunction;

struct Callbacks {
  AudioToLua::StateSource stateSource;
  LuaFunction onPlayAudioBegin;
  LuaFunction onPlayAudioEnd;
  PlayAudioBegin playAudioBegin;
  PlayAudioEnd playAudioEnd;
};

Callbacks& C() {
  // Never deleted, so no script reference is released during program exit, when the state it
  // belongs to may be gone.
  static auto* callbacks = new Callbacks();
  return *callbacks;
}

// The cached function, looked up again when missing or closed.
const LuaFunction& Find(LuaFunction& cached, const char* name) {
  if (cached.IsValid()) return cached;
  // The closed function is dropped first, so the early return below and a failed lookup both hand
  // back an empty one.
  cached = LuaFunction();
  Runtime::Lua::LuaState* state = C().stateSource ? C().stateSource() : nullptr;
  if (!state || !state->IsOpen()) return cached;
  Runtime::Lua::LuaTable table = state->GetTable("AudioManager", false);
  if (table.IsValid()) cached = table.GetFunction(name);
  return cached;
}

void Notify(LuaFunction& cached, const char* name, const char* missing, const char* failed, int audioId) {
  const LuaFunction& fn = Find(cached, name);
  if (!fn.IsValid()) {
    Runtime::Debug::LogError(missing);
    return;
  }
  // A script error ends here and does not unwind into the code that raised the notice.
  try {
    fn.Call(audioId);
  } catch (const std::exception& e) {
    Runtime::Debug::LogError(Runtime::Format(failed, e.what()));
  }
}

}  // namespace

void AudioToLua::SetStateSource(StateSource source) { C().stateSource = std::move(source); }

int AudioToLua::PlayAudio(const std::string& source, bool loop, bool needPlayBeginCallback,
                          bool needPlayEndCallback) {
  Callbacks& c = C();
  // Both checks come before the forwarding, so a call that throws has started no sound.
  if (!Find(c.onPlayAudioBegin, "OnPlayAudioBegin").IsValid()) throw std::runtime_error(kBeginMissing);
  if (!Find(c.onPlayAudioEnd, "OnPlayAudioEnd").IsValid()) throw std::runtime_error(kEndMissing);
  // Made once and kept. The lambda holds no script function but goes through the notifier, which
  // looks it up at the time of the call, so it still works after the scripts restart.
  if (!c.playAudioBegin) c.playAudioBegin = [](int id) { LuaPlayAudioBeginCallback(id); };
  if (!c.playAudioEnd) c.playAudioEnd = [](int id) { LuaPlayAudioEndCallback(id); };
  // Named empty callbacks let the conditionals below pick between two existing objects without
  // copying a callback.
  static const PlayAudioBegin kNoBegin;
  static const PlayAudioEnd kNoEnd;
  return AudioComponent::Instance().PlayAudio(source, loop, needPlayBeginCallback ? c.playAudioBegin : kNoBegin,
                                              needPlayEndCallback ? c.playAudioEnd : kNoEnd);
}

void AudioToLua::StopAudio(int audioId) { AudioComponent::Instance().StopAudio(audioId); }
void AudioToLua::SetGroupVolume(const std::string& groupName, float volume) {
  AudioComponent::Instance().SetGroupVolume(groupName, volume);
}
void AudioToLua::InitializeConfig() { AudioComponent::Instance().InitializeConfig(); }
void AudioToLua::AddAudioGroup(const std::string& groupName, int maxAudioPlayerCount) {
  AudioComponent::Instance().AddAudioGroup(groupName, maxAudioPlayerCount);
}
void AudioToLua::AddAudioConfig(const std::string& source, const std::string& groupName, std::uint8_t cacheType,
                                int assetSize, bool hasLowQuality, std::uint16_t configId, float clipLength,
                                const std::string& md5, const std::string& lowMd5) {
  AudioComponent::Instance().AddAudioConfig(source, groupName, cacheType, assetSize, hasLowQuality, configId,
                                            clipLength, md5, lowMd5);
}

void AudioToLua::SetAudioAssetLifeTime(float seconds) { AudioComponent::Instance().SetAudioAssetLifeTime(seconds); }
void AudioToLua::SetLongCachedAudioAssetLifeTime(float seconds) {
  AudioComponent::Instance().SetLongCachedAudioAssetLifeTime(seconds);
}
void AudioToLua::SetAudioAssetReleaseInterval(float seconds) {
  AudioComponent::Instance().SetAudioAssetReleaseInterval(seconds);
}
void AudioToLua::SetCachedAudioAssetSize(int bytes) { AudioComponent::Instance().SetCachedAudioAssetSize(bytes); }

// The state source and the native callbacks stay. A notice that arrives after this call therefore
// looks its function up and caches it again if the source still yields an open state.
void AudioToLua::ClearAudioToLuaCallbackFuncs() {
  Callbacks& c = C();
  c.onPlayAudioBegin.Dispose();
  c.onPlayAudioEnd.Dispose();
  c.onPlayAudioBegin = LuaFunction();
  c.onPlayAudioEnd = LuaFunction();
}

void AudioToLua::LuaPlayAudioBeginCallback(int audioId) {
  Notify(C().onPlayAudioBegin, "OnPlayAudioBegin", "Lua play audio begin call back func is null.",
         "Lua play audio begin call back exception: {0}.", audioId);
}

void AudioToLua::LuaPlayAudioEndCallback(int audioId) {
  Notify(C().onPlayAudioEnd, "OnPlayAudioEnd", "Lua play audio end call back func is null.",
         "Lua play audio end call back exception: {0}.", audioId);
}
