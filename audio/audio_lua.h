// The scripts' view of audio: one registrar per registry slot, each
// registering in the current module.
//
// Root: AudioItem (Play, IsValid, Reset, Delay), AudioSourcePool (New with
// exactly two transforms), AudioDummyController, AudioSingleController and
// AudioSequenceController (Play, Stop, Update, FinshAudio, SetPosition with
// an {x, y, z} table, SetTransform, GetAudioMixer, IsPlaying, LeftTime, and
// Source except on the dummy; tostring gives the definition's name), and the
// static library AudioToLua (PlayAudio, StopAudio, SetGroupVolume,
// InitializeConfig, AddAudioGroup, AddAudioConfig). The engine's AudioSource
// and AudioClip, and AudioMixer in the engine's audio module.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace Vantor::AudioLua {

void RegisterAudioItem(Runtime::Lua::LuaState& L);
void RegisterAudioSourcePool(Runtime::Lua::LuaState& L);
void RegisterAudioDummyController(Runtime::Lua::LuaState& L);
void RegisterAudioSingleController(Runtime::Lua::LuaState& L);
void RegisterAudioSequenceController(Runtime::Lua::LuaState& L);
void RegisterAudioToLua(Runtime::Lua::LuaState& L);
void RegisterAudioSource(Runtime::Lua::LuaState& L);
void RegisterAudioClip(Runtime::Lua::LuaState& L);
void RegisterAudioMixer(Runtime::Lua::LuaState& L);

}  // namespace Vantor::AudioLua
