/*
 * Checks the registrations that LuaBinder installs into a Lua state, first as plain data and then
 * through script code run against a bound state. The two TEST cases need no Lua state. The others
 * derive from HostLuaTest: Bind installs the registrations, Run executes a chunk and returns its
 * error text or an empty string, and Eval returns an expression's value as text, with a failure
 * prefixed "error: ". Most cases therefore call Bind first, publish engine objects as Lua globals,
 * and compare strings. Tests that change process-wide state, such as the profiling level,
 * scheduler queue, console text or string ring, put it back before they end.
 */
#include "host/lua_binder.h"

#include <algorithm>

#include "assets/pools/string_pool.h"
#include "core/extensions/constraints.h"
#include "core/profilings.h"
#include "core/signal.h"
#include "core/vantor_scheduler.h"
#include "assets/load_types_lua.h"
#include "host/lua_binding_call.h"
#include "host/lua_console.h"
#include "host/tests/host_lua_test.h"
#include "render/pipeline/cameras.h"
#include "render/pipeline/srp_manager.h"
#include "runtime/log.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace HostTest {
namespace {

using Kind = LuaBinder::SlotKind;

// Counts slots of one kind. A slot is a root slot when its path has no dot, so "GameRoot" passes
// the rootOnly filter and "UIJoystick.JoystickMode" does not.
int CountSlots(Kind kind, bool rootOnly = false) {
  const auto& slots = LuaBinder::AllSlots();
  return static_cast<int>(std::count_if(slots.begin(), slots.end(), [&](const LuaBinder::Slot& s) {
    return s.kind == kind && (!rootOnly || s.path.find('.') == std::string::npos);
  }));
}

// Pins the size and order of the static tree, independent of what a given table fills in. Adding
// or removing a slot means changing these numbers on purpose.
TEST(LuaBinderTree, HoldsEveryOwnRegistrationAndFactoryOfTheRegistry) {
  // 125 root registrations, of which four are package or engine types (one, the
  // animator's culling-mode enum, modelled).
  EXPECT_EQ(CountSlots(Kind::Own, true), 121);
  // The 10 beyond the 121 root ones are own registrations whose path lies inside a module or
  // another class.
  EXPECT_EQ(CountSlots(Kind::Own), 131);
  EXPECT_EQ(CountSlots(Kind::OwnFactory), 23);
  EXPECT_EQ(CountSlots(Kind::Lazy), 11);
  const auto& slots = LuaBinder::AllSlots();
  EXPECT_EQ(slots.front().path, "LuaConsole");
  // The 121 own root slots and the one modelled enum make 122, which fill indexes 0 to 121, so
  // this pins the last root slot just as the line above pins the first.
  EXPECT_EQ(slots[121].path, "TxtCountDown");
  EXPECT_TRUE(LuaBinder::HasSlot("Vantor.EventTriggerListener.AxisEventDelegate"));
  EXPECT_TRUE(LuaBinder::HasSlot("Qel.Rendering.SRP.SRPManager"));
  EXPECT_TRUE(LuaBinder::HasSlot("UIJoystick.JoystickMode"));
}

// A bad path or a second fill throws at the Provide call itself, long before a state is bound, so
// a mistake in a binding table surfaces where it was made.
TEST(LuaBinderTable, UnknownOrTwiceFilledSlotsAreProgrammingErrors) {
  LuaBindingTable table;
  // Never run here, because the table is not bound; only the path passed with it matters.
  auto none = [](LuaState&) {};
  EXPECT_THROW(table.Provide("NoSuchClass", none), std::logic_error);
  EXPECT_THROW(table.Provide("Vantor", none), std::logic_error);  // a module, not a slot
  table.Provide("GameRoot", none);
  EXPECT_THROW(table.Provide("GameRoot", none), std::logic_error);
  // The refused second fill leaves the first one in place.
  EXPECT_TRUE(table.Has("GameRoot"));
}

using LuaBinderTest = HostLuaTest;

// A fresh state already has a few registrations before Bind runs, and Bind has to extend them
// rather than replace them. A sample opened through the early version of LuaBindingProfile must be
// closable through the full one.
TEST_F(LuaBinderTest, EveryStateGetsTheEarlyRegistrationsBeforeTheRegistry) {
  EXPECT_EQ(Eval("type(Engine.Object)"), "table");
  EXPECT_EQ(Eval("type(LuaBindingProfile.AddProfileBeginSample)"), "function");
  EXPECT_EQ(Eval("type(LuaBindingProfile.New)"), "function");
  // The end function is missing until Bind, which is how this test tells the early class from the
  // full one.
  EXPECT_EQ(Eval("LuaBindingProfile.AddProfileEndSample"), "nil");
  // The level is a static shared by the whole process, so it is saved here and written back on the
  // last line; otherwise later tests would run with profiling opened up.
  int savedLevel = SrpEngine::Analyze::Profilings::maxProfillingLevel;
  SrpEngine::Analyze::Profilings::maxProfillingLevel = 4;  // let level-1 samples through
  // Samples are counted relative to this value, since other code may have some open already.
  std::size_t open = SrpEngine::Analyze::Profilings::OpenSampleCount();
  EXPECT_EQ(Run("LuaBindingProfile.AddProfileBeginSample('early')"), "");
  EXPECT_EQ(SrpEngine::Analyze::Profilings::OpenSampleCount(), open + 1);

  Bind();
  // Closes the sample opened before Bind, using the name and level form. The count falling back to
  // its starting value shows that both registrations work on the same sample stack.
  EXPECT_EQ(Run("LuaBindingProfile.AddProfileEndSample('early', 1)"), "");
  EXPECT_EQ(SrpEngine::Analyze::Profilings::OpenSampleCount(), open);
  // The form without arguments is also accepted, even though the test's own sample is already
  // closed; three arguments match no overload and raise an error.
  EXPECT_EQ(Run("LuaBindingProfile.AddProfileEndSample()"), "");
  EXPECT_EQ(Eval("LuaBindingProfile.AddProfileEndSample(1, 2, 3)"),
            "error: eval:1: invalid arguments to method: LuaBindingProfile.AddProfileEndSample");
  SrpEngine::Analyze::Profilings::maxProfillingLevel = savedLevel;
}

// Compares the complete bound list with a fixed one and then with the slot tree, so a registration
// that is lost, added or moved makes the test fail.
TEST_F(LuaBinderTest, BindsTheSubsystemsInRegistryOrder) {
  LuaBinder::Counts counts = Bind();
  std::vector<std::string> expected = {"LuaConsole",
                                       "GameUtil",
                                       "MoveableObject",
                                       "LockRotation",
                                       "MipmapControl",
                                       "FPSSampler",
                                       "Scheduler",
                                       "UINameTable",
                                       "SignalHandle",
                                       "UIGrayscale",
                                       "NodePrefabList",
                                       "NodePrefabElement",
                                       "OverrideOrderGroupMgr",
                                       "LuaUInt64",
                                       "DeviceTool",
                                       "NetWorkState",
                                       "WebView",
                                       "QualityConfig",
                                       "QualityControlActive",
                                       "ChannelAgent",
                                       "ChannelUserInfo",
                                       "AudioItem",
                                       "AudioSourcePool",
                                       "AudioDummyController",
                                       "AudioSingleController",
                                       "AudioSequenceController",
                                       "ClipboardTool",
                                       "MD5",
                                       "MD52",
                                       "StringUtil",
                                       "GameRoot",
                                       "GridFindWay",
                                       "EditorResourceMgr",
                                       "CharacterGhost",
                                       "UIEffect",
                                       "ActorRender",
                                       "UIOverrideOrder",
                                       "UI3DModel",
                                       "BackgroundDome",
                                       "UIGrey",
                                       "EncryptMgr",
                                       "RuntimeGUIMgr",
                                       "ShadowProjector",
                                       "AnimatorCullingMode",
                                       "MaterialMgr",
                                       "ShowFPS",
                                       "CameraExtensions",
                                       "StreamingAssets",
                                       "WebGLChannelAgent",
                                       "WebGLRes",
                                       "WebGLLoadUtility",
                                       "LoadPriority",
                                       "LoadResult",
                                       "WebGLPlatSetting",
                                       "WebGLDevice",
                                       "WebGLAnalyzeAdapter",
                                       "WebGLBundleCache",
                                       "AudioToLua",
                                       "EmbedWebView",
                                       "RawImageAttach",
                                       "ImageAttach",
                                       "WebGLSocketNetClient",
                                       "BaseNetClient",
                                       "AssetLoadPools",
                                       "GameObjects",
                                       "SceneLoads",
                                       "ShaderWarmup",
                                       "TextWarmup",
                                       "ActorObjectPool",
                                       "WebGLPlayerPrefs",
                                       "WebGLJSUtility",
                                       "StringPool",
                                       "LuaBindingCall",
                                       "WebGLGameEngineEvent",
                                       "SpriteAttach",
                                       "DepthMapHelper",
                                       "LuaMemProflier",
                                       "LuaBindingProfile",
                                       "PostEffectHelper",
                                       "ShaderProperty",
                                       "WaterWaveCom",
                                       "ReflectionCom",
                                       "Engine.Component",
                                       "Engine.Behaviour",
                                       "Engine.MonoBehaviour",
                                       "Engine.Transform",
                                       "Engine.GameObject",
                                       "Engine.Camera",
                                       "Engine.Renderer",
                                       "Engine.Material",
                                       "Engine.Texture",
                                       "Engine.Texture2D",
                                       "Engine.Sprite",
                                       "Engine.SpriteAtlas",
                                       "Engine.Mesh",
                                       "Engine.Canvas",
                                       "Engine.CanvasGroup",
                                       "Engine.AudioSource",
                                       "Engine.AudioClip",
                                       "Engine.UI.Text",
                                       "Engine.Audio.AudioMixer",
                                       "Vantor.LookTarget",
                                       "Vantor.Singleton_OverrideOrderGroupMgr",
                                       "Vantor.Singleton_RuntimeGUIMgr",
                                       "Game.GameObjectAttach",
                                       "SrpEngine.Modules.SRPEffect",
                                       "SrpEngine.WebGL.ActorAnimControllerSetting",
                                       "SrpEngine.WebGL.LoadAssetCallback",
                                       "SrpEngine.WebGL.LoadGameObjectCallback",
                                       "SrpEngine.WebGL.LoadActorObjectCallback",
                                       "SrpEngine.WebGL.BaseNetClient.ReceiveDelegate",
                                       "SrpEngine.WebGL.BaseNetClient.DisconnectDelegate",
                                       "SrpEngine.WebGL.BaseNetClient.ConnectDelegate",
                                       "ViRAZ.ViRAZManagerHandler",
                                       "Qel.Rendering.SRP.SRPManager",
                                       "WebGLSocketNetClient.ReceiveMessageDelegate",
                                       "Engine.MeshRenderer",
                                       "Engine.RenderTexture"};
  EXPECT_EQ(counts.bound, expected);
  // Whatever is bound comes in the order of the tree.
  const auto& slots = LuaBinder::AllSlots();
  // The search resumes after the previous match and never goes back. If GameUtil were bound before
  // LuaConsole, the search for LuaConsole would start behind its slot, run to the end and fail the
  // assertion.
  auto at = slots.begin();
  for (const std::string& path : counts.bound) {
    at = std::find_if(at, slots.end(), [&](const LuaBinder::Slot& s) { return s.path == path; });
    ASSERT_NE(at, slots.end()) << path << " is out of the tree's order";
    ++at;
  }
  // The four counts split the list above without overlap: 89 + 20 + 7 + 2 = 118 entries. The 20
  // engine registrations are the 19 non-lazy "Engine." entries plus AnimatorCullingMode, which
  // sits at the root.
  EXPECT_EQ(counts.ownRegistrations, 89);
  EXPECT_EQ(counts.engineRegistrations, 20);
  EXPECT_EQ(counts.ownFactories, 7);
  EXPECT_EQ(counts.lazyTypes, 2);
  // The root, the engine's module and its UI and audio modules, Vantor, SrpEngine,
  // SrpEngine.Modules, SrpEngine.WebGL, its BaseNetClient module, ViRAZ, Qel,
  // Qel.Rendering, Qel.Rendering.SRP, WebGLSocketNetClient's callback module
  // and Game.
  EXPECT_EQ(counts.modules, 15);
  // One line is expected for the single Bind. Only the leading 0 of the time is matched, so the
  // rest of the figure is free to vary between runs.
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Log, "Register lua type cost time: 0"), 1);
  // Static libraries are tables of functions; classes have metatables.
  EXPECT_EQ(Eval("type(MD5.GetMD5FromString)"), "function");
  EXPECT_EQ(Eval("Engine.Transform.FindByName ~= nil"), "true");
}

// Binds a table with just two slots, one ordinary and one lazy, to show what the binder leaves
// closed and what it postpones.
TEST_F(LuaBinderTest, ModulesOpenOnlyWhenSomethingInThemIsBound) {
  // Empty local types are enough, because a class registration needs only a distinct C++ type and
  // a script name.
  struct Looked {};
  struct LazyType {};
  LuaBindingTable table;
  table.Provide("Vantor.LookTarget", [](LuaState& L) {
    L.BeginClass<Looked>("LookTarget");
    L.EndClass();
  });
  table.Provide("Engine.RenderTexture", [](LuaState& L) {
    L.BeginClass<LazyType>("RenderTexture");
    L.EndClass();
  });
  // Calls the binder directly with the small table, because the fixture's Bind would install the
  // full set.
  LuaBinder::Counts counts = LuaBinder::Bind(*state, table);
  // The root counts as a module, as in the total of 15 above, so the two are the root and Vantor.
  // The lazy RenderTexture adds none.
  EXPECT_EQ(counts.modules, 2);
  EXPECT_EQ(counts.lazyTypes, 1);
  EXPECT_EQ(Eval("SrpEngine"), "nil");
  // Must be read before the next line, because merely looking up Engine.RenderTexture runs its
  // registration. The pending count goes from 1 to 0 through that lookup and not through Bind.
  EXPECT_EQ(state->PendingLazyTypes(), 1);
  EXPECT_EQ(Eval("type(Engine.RenderTexture)"), "table");
  EXPECT_EQ(state->PendingLazyTypes(), 0);
}

// Follows temporary textures through their whole life: lent at a percentage of the camera size,
// released once, released twice, refused, and finally taken back when the game stops.
TEST_F(LuaBinderTest, SrpManagerLendsAndTakesBackTexturesForTheScripts) {
  using Qel::Rendering::SRP::SRPManager;
  Qel::Rendering::SRP::Cameras::Reset();  // the camera renders 1334 x 768
  // Baseline for the leak check at the end; the counter covers the whole process and need not
  // start at zero.
  const int lent = Runtime::RenderStats::lentTemporaries();
  Bind();
  // Uses the three accepted forms: percentage alone, with a depth, and with a depth and a format
  // number. Each one adds an entry to the manager's list in call order.
  EXPECT_EQ(Run("m = Qel.Rendering.SRP.SRPManager.Instance\n"
                "full = m:GetTemporaryRT(100)\n"
                "half = m:GetTemporaryRT(50, 24)\n"
                "other = m:GetTemporaryRT(30, 0, 2)"),
            "");
  const auto& list = SRPManager::Instance().renderTexturesList();
  ASSERT_EQ(list.size(), 3u);
  // At 100 percent the texture has the camera's own size. At 50 percent it is 1334 * 50 / 100 =
  // 667 wide and 768 * 50 / 100 = 384 high.
  EXPECT_EQ(list[0]->width(), 1334);
  EXPECT_EQ(list[0]->height(), 768);
  EXPECT_EQ(list[1]->width(), 667);
  EXPECT_EQ(list[1]->height(), 384);
  EXPECT_EQ(list[1]->depth(), 24);
  // Format number 2 from the script arrives as ARGBHalf.
  EXPECT_EQ(list[2]->format(), Runtime::RenderTextureFormat::ARGBHalf);
  EXPECT_EQ(Eval("full ~= nil and half ~= nil"), "true");

  // This local capture hides the fixture's log, so the counts below start from zero at this point.
  Runtime::LogCapture log;
  // The second release of the same texture is reported as one error line and does not raise a Lua
  // error, so a script that releases twice keeps running.
  EXPECT_EQ(Run("m:ReleaseTemporaryRT(half)\nm:ReleaseTemporaryRT(half)"), "");
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "[SRPManager] ReleaseTemporaryRT:"), 1);
  // Three calls of the right shape with values the manager refuses: a percentage of 55, a depth of
  // 8 and format number 1. Each returns nil and writes one error line, hence the count of 3.
  EXPECT_EQ(Eval("m:GetTemporaryRT(55)"), "nil");
  EXPECT_EQ(Eval("m:GetTemporaryRT(100, 8)"), "nil");
  EXPECT_EQ(Eval("m:GetTemporaryRT(100, 0, 1)"), "nil");
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "[SRPManager] GetTemporaryRT:"), 3);
  // A wrong argument count or type is different from a refused value: no overload matches and the
  // script gets a Lua error instead of nil.
  EXPECT_NE(Eval("m:GetTemporaryRT()").find("invalid arguments"), std::string::npos);
  EXPECT_NE(Eval("m:GetTemporaryRT(100, 0, 7, 1)").find("invalid arguments"), std::string::npos);
  EXPECT_NE(Eval("m:GetTemporaryRT('full')").find("invalid arguments"), std::string::npos);

  // "half" has been released already, so OnGameStop has "full" and "other" left to take back. The
  // globals are cleared so that Lua keeps no reference to textures that are gone.
  EXPECT_EQ(Run("m:OnGameStop()\nfull, half, other = nil, nil, nil"), "");
  EXPECT_TRUE(SRPManager::Instance().renderTexturesList().empty());
  EXPECT_EQ(Runtime::RenderStats::lentTemporaries(), lent);
  // Shows that stopping did not return a texture a second time, which the double release above
  // might have led to.
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "[RenderTexture]"), 0);
}

// Drives queued Lua functions with engine frames and checks when they run, what a failing one
// does, and which calls are refused. It ends with Clear so the shared queue is empty for later
// tests.
TEST_F(LuaBinderTest, SchedulerDelayQueuesLuaFunctions) {
  Vantor::Scheduler::Clear();
  engine->Start();
  Vantor::CreateFrameworkSchedulers();
  Bind();
  // Queues one task without a delay, one due after a quarter of a second, and one that raises an
  // error. The table "ran" records the order in which they complete.
  EXPECT_EQ(Run("ran = {}\n"
                "Scheduler.Delay(function() ran[#ran + 1] = 'next' end)\n"
                "Scheduler.Delay(function() ran[#ran + 1] = 'timed' end, 0.25)\n"
                "Scheduler.Delay(function() error('task broke') end)"),
            "");
  engine->RunFrame();
  EXPECT_EQ(Eval("table.concat(ran, ',')"), "next");
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "chunk:4: task broke"), 1);
  // The timed task had not run after the first frame; three more frames carry the clock past 0.25
  // seconds.
  engine->RunFrames(3);
  EXPECT_EQ(Eval("table.concat(ran, ',')"), "next,timed");

  // Covers too few arguments, too many, a first argument that is not a function, and a delay that
  // is not a number. The error names Vantor.Scheduler.Delay although scripts reach it as the
  // global Scheduler.
  struct Case {
    const char* call;
  } wrong[] = {{"Scheduler.Delay()"},
               {"Scheduler.Delay(print, 1, 2)"},
               {"Scheduler.Delay(1)"},
               {"Scheduler.Delay(print, 'soon')"},
               {"Scheduler.Delay(nil, 1)"}};
  for (const Case& c : wrong) {
    EXPECT_EQ(Eval(c.call), "error: eval:1: invalid arguments to method: Vantor.Scheduler.Delay") << c.call;
  }
  // Queuing and clearing happen in one chunk, so no frame can run in between and the task must
  // never add 'cleared'.
  Run("Scheduler.Delay(function() ran[#ran + 1] = 'cleared' end)\nScheduler.Clear()");
  engine->RunFrame();
  EXPECT_EQ(Eval("table.concat(ran, ',')"), "next,timed");
  Vantor::Scheduler::Clear();
}

// A delay that never comes due would hold its function until Clear.
TEST_F(LuaBinderTest, SchedulerDelayRefusesDelaysThatAreNotFinite) {
  // The queue is shared by the process, so it is emptied first; a leftover task would otherwise
  // belong to another test's state.
  Vantor::Scheduler::Clear();
  Bind();
  // Pairs the Lua expression for the delay with the text expected in the log. Lua divides by zero
  // without an error, which is how a script can produce nan and the infinities.
  struct Case {
    const char* seconds;
    const char* shown;
  } cases[] = {{"0/0", "nan"}, {"1/0", "inf"}, {"-1/0", "-inf"}, {"1e300", "1e+300"}};  // 1e300 is no float
  for (const Case& c : cases) {
    // Each queued function is pinned by a Lua reference. The count has to be the same after a
    // refusal, or every refused call would leak its function.
    int refs = state->LiveRefCount();
    // A refusal is reported in the log only; the empty result shows that the calling script goes
    // on.
    EXPECT_EQ(Run(std::string("Scheduler.Delay(function() end, ") + c.seconds + ")"), "") << c.seconds;
    EXPECT_EQ(state->LiveRefCount(), refs) << c.seconds;
    EXPECT_TRUE(log.Has(Runtime::LogType::Error, std::string("Vantor.Scheduler.Delay: refused a delay of ") +
                                                     c.shown + " seconds (not a finite number)"))
        << c.seconds;
  }
  int refs = state->LiveRefCount();
  // The largest float is about 3.4028e38, so this value still converts to a finite one. It is
  // accepted, and its function stays referenced until the Clear below.
  EXPECT_EQ(Run("Scheduler.Delay(function() end, 3.4e38)"), "");  // far, but it comes
  EXPECT_EQ(state->LiveRefCount(), refs + 1);
  Vantor::Scheduler::Clear();
}

// Builds root > a > b with b inactive, then calls the transform extensions from Lua with different
// argument counts and result counts.
TEST_F(LuaBinderTest, TransformExtensionsWithOverloadsAndResults) {
  engine->Start();
  Bind();
  Runtime::GameObject* root = Runtime::GameObject::Create("root");
  Runtime::GameObject* a = Runtime::GameObject::Create("a");
  Runtime::GameObject* b = Runtime::GameObject::Create("b");
  a->transform()->SetParent(root->transform());
  b->transform()->SetParent(a->transform());
  b->SetActive(false);
  // Publishes the transforms, not the game objects, under the objects' own names, so the
  // expressions below can write root, a and b.
  for (Runtime::GameObject* go : {root, a, b}) {
    PushObject(L(), go->transform());
    lua_setglobal(L(), go->name().c_str());
  }

  // Names are tried in order and the first one found wins: in ('x', 'a') the x has no match, so a
  // is returned, and the third example shows that the search includes the starting transform.
  // Positions travel as three separate numbers. Weighting them by 1, 10 and 100 gives 1 + 20 + 300
  // = 321, so swapped axes would change the result.
  struct Case {
    const char* expr;
    const char* result;
  } cases[] = {
      {"root:FindByName('b') == b", "true"},  // inactive children are searched
      {"root:FindByName('x', 'a') == a", "true"},
      {"root:FindByName('x', 'y', 'root') == root", "true"},
      {"root:FindByName({'b', 'a'}) == a", "true"},  // the list form skips inactive ones
      {"root:FindByName('x')", "nil"},
      {"root:FindByName()", "error: eval:1: invalid arguments to method: Transform.FindByName"},
      {"root:FindByName(1, 2, 3, 4)", "error: eval:1: invalid arguments to method: Transform.FindByName"},
      {"root:FindHard('a/b') == b", "true"},
      {"select('#', root:GetPosition())", "3"},
      {"(function() root:SetPosition(1, 2, 3) local x, y, z = root:GetPosition() return x + y * 10 + z * 100 "
       "end)()",
       "321"},
      {"select('#', root:GetRotation())", "4"},
      {"root:SetPosition(1, 2)", "error: eval:1: invalid arguments to method: Transform.SetPosition"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expr), c.result) << c.expr;
  // Drops the script's references to the transforms once the expressions are done.
  Run("root, a, b = nil, nil, nil");
}

// Checks which argument counts the attach components accept and how their asset names read back.
// The component globals are shared by the cases, so a later case sees what earlier ones wrote.
TEST_F(LuaBinderTest, TheAttachComponentsTakeTheirOptionalArgumentsByCount) {
  engine->Start();
  Bind();
  Runtime::GameObject* go = Runtime::GameObject::Create("holder");
  PushObject(L(), go);
  lua_setglobal(L(), "go");
  // The class tables themselves serve as the argument that selects the component type.
  Run("img = go:GetOrAddComponent(ImageAttach) raw = go:GetOrAddComponent(RawImageAttach) "
      "spr = go:GetOrAddComponent(SpriteAttach) att = go:GetOrAddComponent(Game.GameObjectAttach)");
  struct Case {
    const char* expr;
    const char* result;
  };
  // LoadSprite takes three to five arguments, and an explicit nil counts as one, so two arguments
  // fail while a nil callback passes. Asset text is split at its first colon: 'uis/common:a:b'
  // gives bundle 'uis/common' and asset 'a:b'. Assigning a table without bundleName also wipes the
  // previous bundle, which then reads as nil through Asset and as an empty string through
  // BundleName.
  const Case cases[] = {
      {"img:LoadSprite('ui/a', 'b', nil) return img.assetName", "b"},
      {"img:LoadSprite('ui/a', 'c', nil, true) return img.assetName", "c"},
      {"img:LoadSprite('ui/a', 'd', nil, true, true) return img.assetName", "d"},
      {"img:LoadSprite('ui/a')", "error: eval:1: invalid arguments to method: ImageAttach.LoadSprite"},
      {"img:Clear() return img.assetName", ""},
      {"img:SetImageEnabled(false) return 1", "1"},
      {"raw.assetName = 'bg.png' raw.guid = 'g' return raw.assetName .. raw.guid", "bg.pngg"},
      {"raw:LoadTextureInIdV2(1, 2)", "error: eval:1: invalid arguments to method: RawImageAttach.LoadTextureInIdV2"},
      {"spr.guid = 'gs' return spr.guid", "gs"},
      {"att.BundleName = 'actors/Npc' att.AssetName = 'npc.prefab' return att.BundleName .. ':' .. att.AssetName",
       "actors/Npc:npc.prefab"},
      {"att:ChangeAttachAsset('a', 'b') return att.AssetName", "b"},
      // The asset identity by value: a table with the names, or a "bundle:asset" text.
      {"att.Asset = {bundleName = 'actors/hero', assetName = 'hero.prefab'} "
       "local a = att.Asset return a.bundleName .. '|' .. a.assetName .. '|' .. tostring(a.assetGUID)",
       "actors/hero|hero.prefab|nil"},
      {"att.Asset = 'uis/common:a:b' return att.BundleName .. '|' .. att.AssetName", "uis/common|a:b"},
      {"att.Asset = {assetName = 'x'} return tostring(att.Asset.bundleName) .. '|' .. att.BundleName", "nil|"},
      {"att.Asset = 'no colon'", "error: Can not parse AssetID."},
      {"att.Asset = 5", "error: bad argument #2 to 'GameObjectAttach.Asset' (AssetID expected, got number)"},
      {"att:SetEffectOverrideQualityLevel(2) return 1", "1"},
  };
  // The cases are statements ending in a return, while Eval takes an expression, so each is
  // wrapped in a function that is called at once.
  for (const Case& c : cases) EXPECT_EQ(Eval("(function() " + std::string(c.expr) + " end)()"), c.result) << c.expr;
  Run("img, raw, spr, att = nil, nil, nil, nil");
}

// A class table passed from Lua has to select the matching C++ component, and asking twice has to
// give the same one.
TEST_F(LuaBinderTest, GetOrAddComponentByClass) {
  engine->Start();
  Bind();
  Runtime::GameObject* go = Runtime::GameObject::Create("holder");
  PushObject(L(), go);
  lua_setglobal(L(), "go");
  // The first call adds the component and the second finds it, so the two results compare equal.
  EXPECT_EQ(Eval("go:GetOrAddComponent(Vantor.LookTarget) == go:GetOrAddComponent(Vantor.LookTarget)"),
            "true");
  EXPECT_NE(go->GetComponent<Vantor::LookTarget>(), nullptr);
  // MD5 is also a table, but a library of functions. The argument check looks for a component
  // class and does not accept just any table.
  EXPECT_EQ(Eval("go:GetOrAddComponent(MD5)"),
            "error: eval:1: bad argument #2 to 'GameObject.GetOrAddComponent' (component class expected, got "
            "table)");
  Run("go:SetLayerRecursively(5)");
  EXPECT_EQ(go->layer(), 5);
  // Clears the global through the C API so the state no longer refers to the game object.
  lua_pushnil(L());
  lua_setglobal(L(), "go");
}

// Checks 64-bit helpers against Lua numbers, which are doubles here and cannot hold each 64-bit
// integer exactly.
TEST_F(LuaBinderTest, LuaUInt64Helpers) {
  Bind();
  // LongLongToLuaNumber takes the high half first: (1, 0) is 1 * 2^32 = 4294967296, and two full
  // halves set all 64 bits, which read as -1. RShift keeps the sign, and 65 modulo 64 is 1, so
  // both shifts of -8 give -4. In DAnd, binary 1100 and 1010 share 1000, which is 8.
  // 9007199254740993 is 2^53 + 1, one more than a double can hold at that size.
  struct Case {
    const char* expr;
    const char* result;
  } cases[] = {
      {"LuaUInt64.LongLongToLuaNumber(4294967295, 4294967295)", "-1"},
      {"LuaUInt64.LongLongToLuaNumber(1, 0)", "4294967296"},
      {"LuaUInt64.LongLongToLuaNumber(0, 4294967296 + 7)", "7"},  // each half taken modulo 2^32
      {"LuaUInt64.RShift(-8, 1)", "-4"},
      {"LuaUInt64.RShift(-8, 65)", "-4"},  // the count modulo 64
      {"LuaUInt64.RShift(int64.new('-9223372036854775808'), 63)", "-1"},
      {"LuaUInt64.DAnd(12, 10)", "8"},
      {"LuaUInt64.DAnd(int64.new('9007199254740993'), -1)", "9.007199254741e+15"},  // rounded past 2^53
      {"LuaUInt64.RShift(2^60, 1)",
       "error: eval:1: bad argument #1 to 'LuaUInt64.RShift' (integer expected, got "
       "number)"},
      {"LuaUInt64.DAnd(1)", "error: eval:1: invalid arguments to method: LuaUInt64.DAnd"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expr), c.result) << c.expr;
}

// Registers two enums from the engine's script value lists. A value left out of the list of names
// is nil as a member, yet IntToEnum still produces it and it prints under its name.
TEST_F(LuaBinderTest, EnumSubsetsHideValuesThatIntToEnumStillReaches) {
  // With a fixed underlying type these enums can hold 32-bit numbers without declared enumerators,
  // so the names come entirely from the script value lists.
  enum class Priority : std::int32_t {};
  enum class Result : std::int32_t {};
  LuaBindingTable table;
  table.Provide("LoadPriority", [](LuaState& L) {
    Runtime::Lua::RegisterScriptEnum<Priority>(L, "LoadPriority", SrpEngine::WebGL::kLoadPriorityScriptValues);
  });
  table.Provide("LoadResult", [](LuaState& L) {
    Runtime::Lua::RegisterScriptEnum<Result>(L, "LoadResult", SrpEngine::WebGL::kLoadResultScriptValues);
  });
  // Binds just these two slots, so the result does not depend on the other registrations.
  LuaBinder::Bind(*state, table);
  // Number 9 is the telling case: LoadPriority.UISprite is nil, but IntToEnum(9) gives UISprite,
  // and two such results compare equal. NotExists behaves the same way for the number 1 in
  // LoadResult.
  struct Case {
    const char* expr;
    const char* result;
  } cases[] = {
      {"LoadPriority.UISprite", "nil"},
      {"LoadPriority.IntToEnum(9)", "UISprite"},
      {"LoadPriority.IntToEnum(9) == LoadPriority.IntToEnum(9)", "true"},
      {"LoadPriority.High", "High"},
      {"LoadPriority.WxSync:ToInt()", "15"},
      {"LoadPriority.ActorAnimationClip", "nil"},
      {"LoadResult.Cancel", "Cancel"},
      {"LoadResult.NotExists", "nil"},
      {"LoadResult.IntToEnum(1)", "NotExists"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expr), c.result) << c.expr;
}

// Calls the core libraries with inputs whose results are fixed, together with a few argument and
// read-only errors.
TEST_F(LuaBinderTest, CoreLibrariesFromLua) {
  Bind();
  // The numeric MD5 form is the digest's first four bytes read in little-endian order: 90 01 50 98
  // becomes 0x98500190, which is 2555380112. The character count is in UTF-16 units, so 'a' adds 1
  // and the four-byte character adds 2, giving 3.
  struct Case {
    const char* expr;
    const char* result;
  } cases[] = {
      {"MD5.GetMD5FromString('abc')", "2555380112"},
      {"MD52.GetMD5('abc')", "900150983cd24fb0d6963f7d28e17f72"},
      {"StringUtil.GetCharacterCount('a\\240\\159\\152\\128')", "3"},  // one character beyond the BMP
      {"EncryptMgr.GetAliasResPath('a/b')", "a/b"},
      {"EncryptMgr.IsEncryptAsset()", "false"},
      {"EncryptMgr.GetEncryptPath('x')", ""},
      {"type(ShaderProperty.SrcBlend)", "number"},
      {"ShaderProperty.ZWrite", "nil"},  // not one of the ten the scripts read
      {"MD5.GetMD5FromString()", "error: eval:1: invalid arguments to method: MD5.GetMD5FromString"},
      {"GameUtil.RequestGet('http://127.0.0.1:1/', print, 3)",
       "error: eval:1: invalid arguments to method: GameUtil.RequestGet"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expr), c.result) << c.expr;
  // Only the start of the message is compared, since the reason that follows can differ between
  // systems.
  std::string missing = Eval("MD5.GetMD5FromFile('/nonexistent/file')");
  EXPECT_EQ(missing.rfind("error: GetMD5FromFile fail:", 0), 0u) << missing;
  // Assigning to the property raises an error instead of quietly replacing the value in the table.
  EXPECT_EQ(Run("ShaderProperty.SrcBlend = 1"), "chunk:1: property ShaderProperty.SrcBlend is read-only");
}

// Replaces two pieces of process-wide state, the console text and the string ring, and restores
// both.
TEST_F(LuaBinderTest, HostLibrariesFromLua) {
  Bind();
  std::string saved = LuaConsole::szContent;
  EXPECT_EQ(Run("LuaConsole.SendLuaCmdToCSharp('gm 1')"), "");
  // The command is appended after a newline, so earlier console text stays in front of it.
  EXPECT_EQ(LuaConsole::szContent, saved + "\ngm 1");
  LuaConsole::szContent = saved;

  engine->Start();
  Runtime::GameObject* go = Runtime::GameObject::Create("old");
  PushObject(L(), go);
  lua_setglobal(L(), "go");
  // Installs a ring with known answers: id 3 has a text, ids outside 0 to 1999 give an empty text,
  // and the remaining ids give nullopt, which is a different answer from an empty text.
  LuaBindingCall::SetStringRing([](int id) -> std::optional<std::string_view> {
    if (id == 3) return std::string_view("from the ring");
    if (id < 0 || id >= 2000) return std::string_view();
    return std::nullopt;
  });
  EXPECT_EQ(Run("LuaBindingCall.SetGoName(go, 3)"), "");
  EXPECT_EQ(go->name(), "from the ring");
  // Id 5000 is out of range, so the object's name is overwritten with the empty text and does not
  // keep its previous value.
  EXPECT_EQ(Run("LuaBindingCall.SetGoName(go, 5000)"), "");
  EXPECT_EQ(go->name(), "");
  // A nil object is accepted without an error.
  EXPECT_EQ(Run("LuaBindingCall.SetGoName(nil, 3)"), "");
  // Puts the string pool back as the source of ids; without this, later tests would read names
  // from the lambda above.
  LuaBindingCall::SetStringRing(&SrpEngine::WebGL::StringPool::IdToLuaString);
  lua_pushnil(L());
  lua_setglobal(L(), "go");
}

// Looks up platform and asset classes under the names the scripts use, with one member for each,
// and then checks a few details of how they were registered.
TEST_F(LuaBinderTest, AssetAndPlatformRegistrationsUnderTheirScriptNames) {
  Bind();
  struct Case {
    const char* name;
    const char* member;  // one member the scripts call
  } cases[] = {
      {"DeviceTool", "GetDeviceID"},
      {"NetWorkState", "SetNetWorkStateListener"},
      {"WebView", "Open"},
      {"ChannelAgent", "Pay"},
      {"ChannelUserInfo", "New"},
      {"ClipboardTool", "CopyTextToClipboard"},
      {"EditorResourceMgr", "LoadObject"},
      {"WebGLChannelAgent", "IsWeixin"},
      {"LoadPriority", "IntToEnum"},
      {"LoadResult", "IntToEnum"},
      {"WebGLDevice", "IsLowMem"},
      {"WebGLAnalyzeAdapter", "SetIsAnalyze"},
      {"EmbedWebView", "Open"},
      {"WebGLSocketNetClient", "CreateNetClient"},
      {"ShaderWarmup", "WamrupAll"},
      {"TextWarmup", "Update"},
      {"WebGLPlayerPrefs", "GetInt"},
      {"WebGLJSUtility", "WebJS_GetDevicePixelRatio"},
      {"WebGLGameEngineEvent", "OnRoleLevelUp"},
  };
  // Turns the C++ array into the source of a Lua table, so a single chunk can examine the whole
  // list. Lua accepts the trailing comma this loop leaves.
  std::string names = "return {";
  for (const Case& c : cases) names += std::string("{'") + c.name + "', '" + c.member + "'},";
  names += "}";
  // rawget looks only at what is really stored in the global table, so a metatable on it cannot
  // supply a missing class. The member itself is looked up normally and may be inherited. Failures
  // are collected, so one run reports the whole set of missing names.
  EXPECT_EQ(
      Run("names = (function() " + names +
          " end)()\n"
          "missing = {}\n"
          "for _, n in ipairs(names) do\n"
          "  local t = rawget(_G, n[1])\n"
          "  if type(t) ~= 'table' or type(t[n[2]]) ~= 'function' then missing[#missing + 1] = n[1] end\n"
          "end"),
      "");
  EXPECT_EQ(Eval("table.concat(missing, ',')"), "");
  // The Android bridges are at the root only, and nothing of how they got there is left.
  EXPECT_EQ(Eval("Vantor.DeviceTool"), "nil");
  EXPECT_EQ(Eval("rawget(_G, '.VantorBridges')"), "nil");
  // New gives an instance whose field can be written and read back, not just a table with a
  // function called New.
  EXPECT_EQ(Eval("(function() local u = ChannelUserInfo.New() u.RoleName = 'r' return u.RoleName end)()"),
            "r");
  EXPECT_EQ(Eval("DeviceTool.IsEmulator2()"),
            "error: eval:1: invalid arguments to method: DeviceTool.IsEmulator2");
  // The engine's enums with the script subsets.
  EXPECT_EQ(Eval("LoadPriority.UISprite"), "nil");
  EXPECT_EQ(Eval("LoadPriority.IntToEnum(9)"), "UISprite");
  // Here the enums come from the full Bind, so the results also confirm that the real table uses
  // the same value lists as the smaller test above.
  EXPECT_EQ(Eval("LoadResult.Cancel:ToInt()"), "5");
  Run("names, missing = nil, nil");
}

// Goes through the string pool's own ring instead of a replacement, so it relies on the ring being
// the default one at this point.
TEST_F(LuaBinderTest, LuaBindingCallReadsTheStringPoolRing) {
  engine->Start();
  Bind();
  Runtime::GameObject* go = Runtime::GameObject::Create("old");
  PushObject(L(), go);
  lua_setglobal(L(), "go");
  // The text crosses from C++ as a number only; SetGoName has to turn that number back into the
  // same text.
  int id = SrpEngine::WebGL::StringPool::LuaStringToId("from the pool");
  EXPECT_EQ(Run("LuaBindingCall.SetGoName(go, " + std::to_string(id) + ")"), "");
  EXPECT_EQ(go->name(), "from the pool");
  EXPECT_EQ(Run("LuaBindingCall.SetGoName(go, 2000)"), "");  // outside the ring
  EXPECT_EQ(go->name(), "");
  lua_pushnil(L());
  lua_setglobal(L(), "go");
}

// Disposing a handle from Lua must disconnect the C++ listener, and doing it twice must do no
// harm.
TEST_F(LuaBinderTest, SignalHandleDisposeFromLua) {
  Bind();
  Vantor::Signal signal;
  int calls = 0;
  // The handle is shared between C++ and Lua, so the global refers to the same connection that the
  // test made.
  auto handle = std::make_shared<Vantor::SignalHandle>(signal.Add([&calls](Vantor::SignalArgs) { ++calls; }));
  Push(L(), handle);
  lua_setglobal(L(), "handle");
  EXPECT_EQ(Run("handle:Dispose() handle:Dispose()"), "");
  // Fired after the disposal: the count staying at zero shows that the listener is gone.
  signal.Invoke();
  EXPECT_EQ(calls, 0);
  lua_pushnil(L());
  lua_setglobal(L(), "handle");
}

// Sends requests to pools that are not initialised, so the Lua side of the interface can be
// checked without loading assets: overloads, callbacks, serial numbers and nil inputs.
TEST_F(LuaBinderTest, AssetPoolsFromLuaAnswerRefusalsThroughLuaCallbacks) {
  engine->Start();
  Bind();
  // Not initialised: the request is answered once with nil, the user data comes back.
  EXPECT_EQ(Run(R"lua(
    answers = {}
    local function keep(serial, go, data) answers[#answers + 1] = {serial, go, data} end
    first = GameObjects.Create("actors/hero", "hero.prefab", true, keep, LoadPriority.Normal)
    GameObjects.Create(7, "actors/hero", "hero.prefab", false, nil, LoadPriority.Sync, keep, {tag = "mine"})
    GameObjects.Create(8, "actors/hero", "hero.prefab", false, nil, LoadPriority.Sync,
                       SrpEngine.WebGL.LoadGameObjectCallback(keep))
  )lua"),
            "");
  // No frame has run since the chunk, so the three answers must have come during the calls
  // themselves. A script can therefore see its callback run before Create returns.
  EXPECT_EQ(Eval("#answers"), "3");
  // The serial number handed to the callback equals the one Create returned, which lets a script
  // match an answer to its request.
  EXPECT_EQ(Eval("answers[1][1] == first and answers[1][2] == nil"), "true");
  EXPECT_EQ(Eval("answers[2][1]"), "7");
  EXPECT_EQ(Eval("answers[2][3].tag"), "mine");
  EXPECT_EQ(Eval("answers[3][1]"), "8");
  EXPECT_EQ(Eval("GameObjects.Create(1, 2)"), "error: eval:1: invalid arguments to method: GameObjects.Create");
  // A load needs a type the engine knows.
  EXPECT_EQ(Eval("AssetLoadPools.LoadAsset(1, 'b', 'a', 42, LoadPriority.Normal, function() end)"),
            "error: eval:1: AssetLoadPools.LoadAsset: argument #4 is not an asset type");
  EXPECT_EQ(Eval("AssetLoadPools.ReleaseInObj(nil)"), "false");
  EXPECT_EQ(Eval("MaterialMgr.Instance:GetClonedMaterial(nil)"), "nil");
  EXPECT_EQ(Eval("type(Engine.Sprite)"), "table");
  EXPECT_EQ(Eval("WebGLBundleCache.GetAssetBundle('none')"), "nil");
  EXPECT_EQ(Eval("WebGLLoadUtility.DownloadAssetBundle('a')"),
            "error: eval:1: invalid arguments to method: WebGLLoadUtility.DownloadAssetBundle");
  // A text turned into an id and back must be unchanged.
  EXPECT_EQ(Eval("StringPool.IdToLuaString(StringPool.LuaStringToId('ui/a'))"), "ui/a");
  // The whole list can be assigned from a Lua table, and it reads back with Lua's indexes starting
  // at 1, so [2] is 'y'.
  EXPECT_EQ(Run("StringPool.strings = {'x', 'y'}"), "");
  EXPECT_EQ(Eval("StringPool.strings[2]"), "y");
  // The list is static and would otherwise carry 'x' and 'y' into later tests.
  SrpEngine::WebGL::StringPool::strings.clear();
  // Drops the recorded answers and forces a full collection, so that freeing the callbacks and
  // user data happens inside the test and must not raise an error.
  EXPECT_EQ(Run("answers = nil collectgarbage()"), "");
}

}  // namespace
}  // namespace HostTest
