// The scripts' audio API from real Lua: the sound-name API's callback
// checks and notifiers, the facade's settings, and the definitions, pools
// and controllers as the scripts drive them.
#include "audio/audio_to_lua.h"

#include <memory>
#include <string>

#include "audio/audio_component.h"
#include "audio/audio_controller.h"
#include "audio/audio_lua.h"
#include "audio/tests/audio_fixture.h"
#include "core/game_util.h"
#include "core/game_util_lua.h"
#include "runtime/lua/lua_runtime.h"

namespace AudioTest {
namespace {

using Runtime::LogType;
using Runtime::Lua::LuaState;

// The registrations as the host's registry makes them, in their modules.
void RegisterAudio(LuaState& L) {
  namespace A = Vantor::AudioLua;
  // A null name opens the global table, which is why scripts reach AudioToLua and AudioSourcePool
  // without a prefix. Each BeginModule needs its EndModule, so the three at the end close Audio,
  // Engine and the globals in that order.
  L.BeginModule(nullptr);
  A::RegisterAudioItem(L);
  A::RegisterAudioSourcePool(L);
  A::RegisterAudioDummyController(L);
  A::RegisterAudioSingleController(L);
  A::RegisterAudioSequenceController(L);
  A::RegisterAudioToLua(L);
  RegisterGameUtil(L);
  L.BeginModule("Engine");
  A::RegisterAudioSource(L);
  A::RegisterAudioClip(L);
  L.BeginModule("Audio");
  A::RegisterAudioMixer(L);
  L.EndModule();
  L.EndModule();
  L.EndModule();
}

// Adds a real Lua state to the audio bed and connects the process-wide audio API and GameUtil's
// hooks to it. Whatever SetUp installs outside the object, TearDown has to take out again, or the
// next test would run with it.
class AudioToLuaTest : public AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    Vantor::InstallAudioPlayerHooks();
    // The lambda looks up the member at each call, so a state replaced by NewState is found
    // without installing the source again. It captures this, so it must be removed before the
    // fixture dies.
    AudioToLua::SetStateSource([this] { return state.get(); });
    NewState();
  }
  void TearDown() override {
    // The cached callbacks refer to functions inside the Lua state, so they are dropped while that
    // state still exists. The state in turn goes before the engine whose objects its scripts hold.
    AudioToLua::ClearAudioToLuaCallbackFuncs();
    AudioToLua::SetStateSource({});
    GameUtil::hooks().audioPlayerIsPlaying = nullptr;
    GameUtil::hooks().stopAudioPlayer = nullptr;
    state.reset();
    AudioFixture::TearDown();
  }
  // A fresh script state with the bindings, as after a restart.
  void NewState() {
    // Frees the old state first; assigning the new one directly would keep both alive for a
    // moment. In between, the state source answers null.
    state.reset();
    state = std::make_unique<LuaState>();
    state->Start();
    RegisterAudio(*state);
  }
  // Runs `code`; the error message, empty when it ran.
  std::string Run(const std::string& code) {
    try {
      state->DoString(code);
      return "";
    } catch (const Runtime::Lua::LuaException& e) {
      return e.message();
    }
  }
  // Push leaves the object on the Lua stack and lua_setglobal pops it, so the stack ends as it
  // began.
  template <class T>
  void SetGlobal(const char* name, T* object) {
    Runtime::Lua::Push(state->L(), object);
    lua_setglobal(state->L(), name);
  }
  // Goes through the global RESULT, so a script under test must not use that name. A value that
  // cannot be read as a number, nil included, comes back as 0.
  double Number(const std::string& expression) {
    EXPECT_EQ(Run("RESULT = " + expression), "");
    lua_getglobal(state->L(), "RESULT");
    const double value = lua_tonumber(state->L(), -1);
    lua_pop(state->L(), 1);
    return value;
  }
  std::string Text(const std::string& expression) {
    EXPECT_EQ(Run("RESULT = tostring(" + expression + ")"), "");
    lua_getglobal(state->L(), "RESULT");
    // Copied into a std::string before the pop, because the characters belong to Lua. The tostring
    // in the script makes nil arrive as the text "nil" rather than as a null pointer.
    std::string value = lua_tostring(state->L(), -1);
    lua_pop(state->L(), 1);
    return value;
  }

  std::unique_ptr<LuaState> state;
};

// Running this again also empties both lists, so the recorded ids start from index 1.
constexpr const char* kCallbacks = R"lua(
begun, ended = {}, {}
AudioManager = {
  OnPlayAudioBegin = function(id) begun[#begun + 1] = id end,
  OnPlayAudioEnd = function(id) ended[#ended + 1] = id end,
}
)lua";

TEST_F(AudioToLuaTest, PlayAudioChecksBothCallbacksAndAnswersZero) {
  struct Case {
    const char* label;
    const char* script;  // run before the play
    const char* play;
    const char* error;   // empty: the play answers 0
  };
  // The begin callback is checked first and then the end one, whatever the two flags say: rows
  // that pass false for the missing callback still expect its error. With no table at all, only
  // the begin error is reported.
  const Case cases[] = {
      {"both defined", kCallbacks, "ID = AudioToLua.PlayAudio('ui/click', false, true, true)", ""},
      {"flags off", kCallbacks, "ID = AudioToLua.PlayAudio('ui/click', true, false, false)", ""},
      {"no table", "AudioManager = nil", "AudioToLua.PlayAudio('a', false, true, true)",
       "Lua play audio begin call back is null."},
      {"begin missing", "AudioManager = {OnPlayAudioEnd = function() end}",
       "AudioToLua.PlayAudio('a', false, true, true)", "Lua play audio begin call back is null."},
      {"begin missing, not wanted", "AudioManager = {OnPlayAudioEnd = function() end}",
       "AudioToLua.PlayAudio('a', false, false, true)", "Lua play audio begin call back is null."},
      {"begin not a function", "AudioManager = {OnPlayAudioBegin = 1, OnPlayAudioEnd = function() end}",
       "AudioToLua.PlayAudio('a', false, true, true)", "Lua play audio begin call back is null."},
      {"end missing", "AudioManager = {OnPlayAudioBegin = function() end}",
       "AudioToLua.PlayAudio('a', false, true, false)", "Lua play audio end call back is null."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Without this, the functions found by the first row would stay cached and hide those missing
    // in the later ones.
    AudioToLua::ClearAudioToLuaCallbackFuncs();
    ASSERT_EQ(Run(c.script), "");
    if (*c.error) {
      EXPECT_EQ(Run(c.play), c.error);
    } else {
      ASSERT_EQ(Run(c.play), "");
      EXPECT_EQ(Number("ID"), 0.0);
    }
  }
  // The binding checks its arguments.
  EXPECT_EQ(Run("AudioToLua.PlayAudio('a', false, true)"), "chunk:1: invalid arguments to method: AudioToLua.PlayAudio");
  // A number is not accepted for the sound's name, although Lua itself would readily convert it to
  // a string.
  EXPECT_NE(Run("AudioToLua.PlayAudio(1, false, true, true)"), "");
  // The other operations forward to a facade that does nothing.
  EXPECT_EQ(Run("AudioToLua.StopAudio(3) AudioToLua.SetGroupVolume('Music', 0.5) AudioToLua.InitializeConfig()"
                "AudioToLua.AddAudioGroup('Music', 4)"
                "AudioToLua.AddAudioConfig('bgm', 'Music', 1, 2048, true, 7, 30.5, 'ab', 'cd')"),
            "");
}

TEST_F(AudioToLuaTest, NothingMissingIsCachedAndARestartFindsTheNewFunctions) {
  // The table exists but has no functions, so the first lookup fails. The play after the
  // definitions must then succeed, which it could not if the failure had been remembered.
  ASSERT_EQ(Run("AudioManager = {}"), "");
  EXPECT_EQ(Run("AudioToLua.PlayAudio('a', false, true, true)"), "Lua play audio begin call back is null.");
  ASSERT_EQ(Run(kCallbacks), "");
  EXPECT_EQ(Run("AudioToLua.PlayAudio('a', false, true, true)"), "");
  // The notifiers reach the cached functions.
  AudioToLua::LuaPlayAudioBeginCallback(11);
  AudioToLua::LuaPlayAudioEndCallback(12);
  // Both ids fit into one number: 11 * 100 + 12 = 1112, while swapped notifiers would give 1211.
  EXPECT_EQ(Number("begun[1] * 100 + ended[1]"), 1112.0);

  // The next state, after a restart: its own functions are found.
  NewState();
  // The new state has no AudioManager yet. Logging an error here shows that the function cached
  // from the closed state is no longer used.
  AudioToLua::LuaPlayAudioBeginCallback(1);
  EXPECT_TRUE(log.Has(LogType::Error, "Lua play audio begin call back func is null."));
  ASSERT_EQ(Run("AudioManager = {OnPlayAudioBegin = function(id) error('no ' .. id) end,"
                "OnPlayAudioEnd = function(id) last = id end}"),
            "");
  // An error raised in the script's callback is caught and logged once, with the script's own
  // message in it, and does not reach the C++ caller. The end notifier still works afterwards.
  AudioToLua::LuaPlayAudioBeginCallback(5);
  EXPECT_EQ(log.CountContaining(LogType::Error, "Lua play audio begin call back exception: "), 1);
  EXPECT_EQ(log.CountContaining(LogType::Error, "no 5"), 1);
  AudioToLua::LuaPlayAudioEndCallback(6);
  EXPECT_EQ(Number("last"), 6.0);
  EXPECT_EQ(Run("AudioToLua.PlayAudio('a', false, true, true)"), "");
  // Cleared references are looked up again.
  AudioToLua::ClearAudioToLuaCallbackFuncs();
  // Removing the field alone would not show a new lookup, since a cached reference keeps the
  // function alive; the clear before it is what makes the notifier search again and find nothing.
  ASSERT_EQ(Run("AudioManager.OnPlayAudioEnd = nil"), "");
  AudioToLua::LuaPlayAudioEndCallback(7);
  EXPECT_TRUE(log.Has(LogType::Error, "Lua play audio end call back func is null."));
}

TEST_F(AudioToLuaTest, TheFacadesSettings) {
  AudioComponent& facade = AudioComponent::Instance();
  EXPECT_EQ(facade.AudioAssetLifeTime(), 5.0f);
  EXPECT_EQ(facade.LongCachedAudioAssetLifeTime(), 900.0f);
  EXPECT_EQ(facade.AudioAssetReleaseInterval(), 3.0f);
  EXPECT_EQ(facade.CachedAudioAssetSize(), 20971520);
  // The new values differ from the defaults and from one another, so a setter that wrote the wrong
  // field would show up below.
  AudioToLua::SetAudioAssetLifeTime(6.0f);
  AudioToLua::SetLongCachedAudioAssetLifeTime(60.0f);
  AudioToLua::SetAudioAssetReleaseInterval(1.0f);
  AudioToLua::SetCachedAudioAssetSize(1024);
  EXPECT_EQ(facade.AudioAssetLifeTime(), 6.0f);
  EXPECT_EQ(facade.LongCachedAudioAssetLifeTime(), 60.0f);
  EXPECT_EQ(facade.AudioAssetReleaseInterval(), 1.0f);
  EXPECT_EQ(facade.CachedAudioAssetSize(), 1024);
  // The facade is one instance for the whole process, so the starting values are put back for the
  // tests that run later.
  facade.SetAudioAssetLifeTime(5.0f);
  facade.SetLongCachedAudioAssetLifeTime(900.0f);
  facade.SetAudioAssetReleaseInterval(3.0f);
  facade.SetCachedAudioAssetSize(20971520);
  EXPECT_EQ(facade.GetAudioClipCount(), 0);
}

TEST_F(AudioToLuaTest, ScriptsPlayDefinitionsIntoTheirOwnPools) {
  AudioItem* item = Item(PlayMode::SequencePick, Variants(1, 0.5f), "door");
  item->delay = 0.25f;
  SetGlobal("item", item);
  SetGlobal("usingRoot", usingRoot->transform());
  SetGlobal("cacheRoot", cacheRoot->transform());
  const std::string wrongCount = "chunk:1: invalid arguments to method: AudioSourcePool.New";
  // Exactly two roots are required: one and three arguments are turned down with the same message.
  EXPECT_EQ(Run("AudioSourcePool.New(usingRoot)"), wrongCount);
  EXPECT_EQ(Run("AudioSourcePool.New(usingRoot, cacheRoot, cacheRoot)"), wrongCount);
  ASSERT_EQ(Run("pool = AudioSourcePool.New(usingRoot, cacheRoot)\n"
                "c = item:Play(pool)\n"
                "c:SetPosition({x = 1, y = 2, z = 3})\n"
                "c:Play()"),
            "");
  EXPECT_EQ(Text("c"), "door");
  EXPECT_EQ(Number("item.Delay"), 0.25);
  EXPECT_EQ(Text("item:IsValid()"), "true");
  // No frame has run since c:Play(), so the 0.25 s delay is still pending, and a source waiting
  // out its delay already counts as playing.
  EXPECT_EQ(Text("c.Source.isPlaying"), "true");
  EXPECT_EQ(Text("c.IsPlaying"), "true");
  EXPECT_EQ(Text("GameUtil.AudioPlayerIsPlaying(c)"), "true");
  // The clip's 0.5 s alone; with the delay included it would be 0.75.
  EXPECT_EQ(Number("c.LeftTime"), 0.5);
  EXPECT_EQ(Text("c:GetAudioMixer()"), "nil");
  // StopAudioPlayer is not the scripts'; the host's code stops a controller.
  lua_getglobal(state->L(), "c");
  Runtime::Object* controller = Runtime::Lua::ToObject(state->L(), -1);
  lua_pop(state->L(), 1);
  ASSERT_NE(SourceOf(static_cast<AudioController*>(controller)), nullptr);
  EXPECT_EQ(SourceOf(static_cast<AudioController*>(controller))->transform()->position(), Runtime::Vector3(1, 2, 3));
  GameUtil::StopAudioPlayer(controller);
  EXPECT_EQ(Text("GameUtil.AudioPlayerIsPlaying(c)"), "false");
  // An object that is not a controller, here a transform, is answered with false and not with an
  // error.
  EXPECT_EQ(Text("GameUtil.AudioPlayerIsPlaying(usingRoot)"), "false");
  // The second FinshAudio must do nothing: the count stays at 0 instead of falling to -1, and the
  // source is returned to the cache root only once.
  ASSERT_EQ(Run("c:Update() c:FinshAudio() c:FinshAudio()"), "");
  EXPECT_EQ(item->playingCount, 0);
  EXPECT_EQ(cacheRoot->transform()->childCount(), 1);
  // A refused play answers with the dummy, which has no source.
  item->maxCount = 1;
  // The first play takes the only slot and keeps it, so b is the dummy, and so is the result of
  // the play further down that tests SetPosition with a wrong argument.
  ASSERT_EQ(Run("a = item:Play(pool) b = item:Play(pool)"), "");
  EXPECT_EQ(Text("b"), "Vantor.AudioDummyController");
  EXPECT_EQ(Text("b.IsPlaying"), "false");
  EXPECT_EQ(Text("b.Source"), "nil");
  EXPECT_EQ(Run("b:Play() b:Stop() b:Update() b:FinshAudio() b:SetPosition({x = 0, y = 0, z = 0})"), "");
  EXPECT_NE(Run("item:Play(pool):SetPosition(1)"), "");
  // A finished controller reads as gone from the next frame on.
  ASSERT_EQ(Run("a:FinshAudio()"), "");
  Frame();
  EXPECT_EQ(Text("a"), "null");
  // The script still holds its reference, but the object behind it is gone: it prints as "null",
  // unlike a plain nil, and calling a method on it raises an error.
  EXPECT_NE(Run("a:Play()"), "");
  ASSERT_EQ(Run("item:Reset()"), "");
  EXPECT_EQ(item->playingCount, 0);
}

}  // namespace
}  // namespace AudioTest
