/*
 * Exposes sound definitions, pools, controllers and a few engine audio types to Lua. Each
 * registrar opens a class or static library, adds its functions and getters and closes it again.
 * The controller kinds share one set of free functions on the base class, and Member checks the
 * object before it forwards to them. A script that calls AudioItem's Play gets a controller it
 * must drive itself: place it, start it, update it and finish it, as AudioManager does for its
 * own.
 */
#include "audio/audio_lua.h"

#include <memory>
#include <string>

#include "audio/audio_item.h"
#include "audio/audio_sequence_controller.h"
#include "audio/audio_single_controller.h"
#include "audio/audio_source_pool.h"
#include "audio/audio_to_lua.h"
#include "runtime/audio/audio_mixer.h"
#include "runtime/audio/audio_source.h"
#include "runtime/lua/lua_runtime.h"

namespace {

// A world position as the scripts write it: a table with numbers x, y, z
// (read raw, so no metamethod runs while arguments are checked).
struct ScriptVector3 {
  Runtime::Vector3 value;
};

}  // namespace

namespace Runtime::Lua {
// This specialization must stand ahead of the wrapper for SetPosition, whose argument is checked
// and read through it.
template <>
struct Stack<ScriptVector3> {
  // Both functions need an absolute index: pushing the key would shift a negative one to another
  // slot. A table that lacks an axis, or supplies it only through a metatable, is refused.
  static bool Is(lua_State* L, int i) {
    if (!lua_istable(L, i)) return false;
    bool numbers = true;
    for (const char* axis : {"x", "y", "z"}) {
      lua_pushstring(L, axis);
      lua_rawget(L, i);
      // Compares the exact type, so a numeric string such as "1" is refused, which lua_isnumber
      // would accept. The loop has no early exit, so each pushed value is popped and the stack
      // ends as it began.
      numbers = numbers && lua_type(L, -1) == LUA_TNUMBER;
      lua_pop(L, 1);
    }
    return numbers;
  }
  // Expects a table that Is has accepted; the axis order of the loop decides the slot, so {x=1,
  // y=2, z=3} becomes (1, 2, 3).
  static ScriptVector3 Get(lua_State* L, int i) {
    float xyz[3] = {};
    int k = 0;
    for (const char* axis : {"x", "y", "z"}) {
      lua_pushstring(L, axis);
      lua_rawget(L, i);
      xyz[k++] = Stack<float>::Get(L, -1);
      lua_pop(L, 1);
    }
    return {Runtime::Vector3(xyz[0], xyz[1], xyz[2])};
  }
  static const char* Name() { return "Vector3"; }
};
}  // namespace Runtime::Lua

namespace Vantor::AudioLua {

namespace {

using Runtime::Lua::Function;
using Runtime::Lua::LuaState;

// Members of a controller take it as argument 1; nil, a destroyed one or
// another kind of object is refused before the call.
template <auto F>
int Member(lua_State* L) {
  // The cast is to the common base, so one wrapper serves the dummy, single and sequence kinds
  // alike.
  if (lua_gettop(L) < 1 || !dynamic_cast<AudioController*>(Runtime::Lua::ToObject(L, 1)))
    return Runtime::Lua::InvalidArguments(L);
  return Function<F>(L);
}

void Play(AudioController* c) { c->Play(); }
void Stop(AudioController* c) { c->Stop(); }
void Update(AudioController* c) { c->Update(); }
void FinshAudio(AudioController* c) { c->FinshAudio(); }
void SetPosition(AudioController* c, ScriptVector3 position) { c->SetPosition(position.value); }
void SetTransform(AudioController* c, Runtime::Transform* target) { c->SetTransform(target); }
Runtime::AudioMixer* GetAudioMixer(AudioController* c) { return c->GetAudioMixer(); }
bool IsPlaying(AudioController* c) { return c->IsPlaying(); }
float LeftTime(AudioController* c) { return c->LeftTime(); }
// Only controllers derived from AudioSourceController have a source; any other kind yields null.
Runtime::AudioSource* Source(AudioController* c) {
  auto* real = dynamic_cast<AudioSourceController*>(c);
  return real ? real->Source() : nullptr;
}

// The text form of a controller: its definition's name.
int ControllerToString(lua_State* L) {
  auto* c = dynamic_cast<AudioController*>(Runtime::Lua::ToObject(L, 1));
  if (!c) {
    lua_pushliteral(L, "null");
    return 1;
  }
  const std::string text = c->ToString();
  // Lua copies the bytes, so the local string may go away afterwards.
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

// T and the name decide which class is filled; the members are the same for each. Scripts look
// members up by these exact strings, the spelling of FinshAudio included, so renaming one breaks
// its callers. The three variables get a getter only.
template <class T>
void RegisterController(LuaState& L, const char* name, bool withSource) {
  L.BeginClass<T, Runtime::Object>(name);
  L.RegFunction("Play", Member<&Play>);
  L.RegFunction("Stop", Member<&Stop>);
  L.RegFunction("Update", Member<&Update>);
  L.RegFunction("FinshAudio", Member<&FinshAudio>);
  L.RegFunction("SetPosition", Member<&SetPosition>);
  L.RegFunction("SetTransform", Member<&SetTransform>);
  L.RegFunction("GetAudioMixer", Member<&GetAudioMixer>);
  L.RegFunction("__tostring", ControllerToString);
  if (withSource) L.RegVar("Source", Member<&Source>, nullptr);
  L.RegVar("IsPlaying", Member<&IsPlaying>, nullptr);
  L.RegVar("LeftTime", Member<&LeftTime>, nullptr);
  L.EndClass();
}

}  // namespace

void RegisterAudioItem(LuaState& L) {
  L.BeginClass<AudioItem, Runtime::ScriptableObject>("AudioItem");
  // The returned controller may be any of the three kinds registered below, so each needs its own
  // class with the common members.
  L.RegFunction("Play", Function<&AudioItem::Play>);
  L.RegFunction("IsValid", Function<&AudioItem::IsValid>);
  L.RegFunction("Reset", Function<&AudioItem::Reset>);
  L.RegVar("Delay", Function<&AudioItem::Delay>, nullptr);
  L.EndClass();
}

void RegisterAudioSourcePool(LuaState& L) {
  L.BeginClass<AudioSourcePool>("AudioSourcePool");
  // Both arguments have the same type, so a swapped pair goes unnoticed; AudioManager passes its
  // own transform first and that of the pool object second.
  L.RegFunction("New", Runtime::Lua::Construct<AudioSourcePool, Runtime::Transform*, Runtime::Transform*>);
  L.EndClass();
}

void RegisterAudioDummyController(LuaState& L) {
  // No Source here: the dummy stands for a refused play and has none to show.
  RegisterController<AudioDummyController>(L, "AudioDummyController", false);
}
void RegisterAudioSingleController(LuaState& L) {
  RegisterController<AudioSingleController>(L, "AudioSingleController", true);
}
void RegisterAudioSequenceController(LuaState& L) {
  RegisterController<AudioSequenceController>(L, "AudioSequenceController", true);
}

void RegisterAudioToLua(LuaState& L) {
  // A static library: its functions are called without an object.
  L.BeginStaticLibs("AudioToLua");
  L.RegFunction("PlayAudio", Function<&AudioToLua::PlayAudio>);
  L.RegFunction("StopAudio", Function<&AudioToLua::StopAudio>);
  L.RegFunction("SetGroupVolume", Function<&AudioToLua::SetGroupVolume>);
  L.RegFunction("InitializeConfig", Function<&AudioToLua::InitializeConfig>);
  L.RegFunction("AddAudioGroup", Function<&AudioToLua::AddAudioGroup>);
  L.RegFunction("AddAudioConfig", Function<&AudioToLua::AddAudioConfig>);
  L.EndStaticLibs();
}

void RegisterAudioSource(LuaState& L) {
  using Runtime::AudioSource;
  // Getters only: scripts can read the state of a source here, while changes go through its
  // controller.
  L.BeginClass<AudioSource, Runtime::Behaviour>("AudioSource");
  L.RegVar("isPlaying", Function<&AudioSource::isPlaying>, nullptr);
  L.RegVar("clip", Function<&AudioSource::clip>, nullptr);
  L.RegVar("volume", Function<&AudioSource::volume>, nullptr);
  L.RegVar("time", Function<&AudioSource::time>, nullptr);
  L.RegVar("loop", Function<&AudioSource::loop>, nullptr);
  L.EndClass();
}

void RegisterAudioClip(LuaState& L) {
  using Runtime::AudioClip;
  L.BeginClass<AudioClip, Runtime::Object>("AudioClip");
  L.RegVar("length", Function<&AudioClip::length>, nullptr);
  L.RegVar("channels", Function<&AudioClip::channels>, nullptr);
  L.RegVar("frequency", Function<&AudioClip::frequency>, nullptr);
  L.RegVar("samples", Function<&AudioClip::samples>, nullptr);
  L.EndClass();
}

// Has no members of its own; it gives the result of GetAudioMixer a class on the script side.
void RegisterAudioMixer(LuaState& L) {
  L.BeginClass<Runtime::AudioMixer, Runtime::Object>("AudioMixer");
  L.EndClass();
}

}  // namespace Vantor::AudioLua
