// The debug overlays: the overlay's switch, frame rate, battery figures and
// text (against a golden string over set counters), the frame-rate
// sampler's periods and rounding, the activation monitor's reports, and the
// scripts' view of them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/active_monitor.h"
#include "host/draw_color_box_collider.h"
#include "host/fps_sampler.h"
#include "host/game_root.h"
#include "host/lua_bundle_loader.h"
#include "host/webgl_loader_view.h"
#include "host/runtime_gui_mgr.h"
#include "host/show_fps.h"
#include "host/tests/host_lua_test.h"
#include "platform/webgl_device.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/profiler_recorder.h"
#include "runtime/scene/scene.h"
#include "runtime/screen.h"
#include "runtime/ui/text.h"

namespace {

using Runtime::GameObject;
// Bytes in one "m" of the overlay's text: 3 * kMiB / 2 appears as 1.500m in the golden string.
constexpr std::int64_t kMiB = 1048576;

TEST(ShowFPSSwitchTest, OnlyTheTextTrueSwitchesItOn) {
  struct Case {
    const char* text;
    bool on;
  };
  for (const Case c : {Case{"true", true}, Case{"True", false}, Case{"1", false}, Case{"TRUE", false},
                       Case{"true ", false}, Case{"", false}, Case{"false", false}}) {
    // Switched on before each case, so that a text which merely left the switch alone would show
    // up as a failure.
    ShowFPS::SetSwich("true");
    ShowFPS::SetSwich(c.text);
    EXPECT_EQ(ShowFPS::swich(), c.on) << '"' << c.text << '"';
  }
  // The switch is static and outlives the test, so it is left off for the tests that follow.
  ShowFPS::SetSwich("false");
}

// An overlay on an engine driven by hand, with the conditions it needs to show anything: the
// switch on and a debug build. Most of what it sets is static, so TearDown has to undo it; the
// clock gives 0.25 s a frame unless a test changes it.
class ShowFPSTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A phone's landscape screen.
    Runtime::Screen::width = 1920;
    Runtime::Screen::height = 1080;
    engine->Start();
    GameRoot::settings() = GameRoot::Settings{};
    GameRoot::settings().debugBuild = true;
    WebGLDevice::isInitialized = true;
    ShowFPS::SetSwich("true");
    GameObject* go = GameObject::Create("Overlay");
    text = go->AddComponent<Runtime::UI::Text>();
    overlay = go->AddComponent<ShowFPS>();
    // The overlay writes to whatever text component it is given here, so the reference is set
    // before the first frame runs.
    overlay->text.Reset(text);
  }
  void TearDown() override {
    ShowFPS::SetSwich("false");
    // The golden test's source captures a local of that test by reference. It must be cleared
    // before anything calls it again.
    ShowFPS::figureSource = nullptr;
    WebGLDevice::isInitialized = false;
    GameRoot::settings() = GameRoot::Settings{};
    Runtime::RenderStats::Reset();
    Runtime::Screen::width = 1334;
    Runtime::Screen::height = 768;
    engine.reset();
  }

  Runtime::FakeClock clock{0.25};
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
  Runtime::UI::Text* text = nullptr;
  ShowFPS* overlay = nullptr;
};

// 59 frames in 1.02 s are 57.84 a second. The expected 57 shows that the fraction is cut off;
// rounding would give 58.
TEST_F(ShowFPSTest, FiftyNineFramesInOnePointZeroTwoSecondsShowFiftySeven) {
  clock.SetFrameDelta(1.0 / 60.0);
  engine->RunFrames(58);
  EXPECT_EQ(overlay->fps(), 0.0f);  // 0.967 s: still measuring
  // Fills the total up to 1.02 s: 58 frames took 0.967 s, so this one lasts about 0.053 s and
  // carries the measurement past one second.
  clock.SetFrameDelta(1.02 - 58.0 / 60.0);
  engine->RunFrame();
  EXPECT_EQ(overlay->fps(), 57.0f);
  EXPECT_NE(text->text().find("] 57, bl:"), std::string::npos) << text->text();
}

// Gives the figures values that are mostly distinct, so that two swapped fields change the text. A
// pair such as 512/512 is the current value and its peak, equal here because the source has
// reported only one value.
TEST_F(ShowFPSTest, TheTextOfSetCountersMatchesTheGoldenStringAndKeepsItsPeaks) {
  Runtime::Screen::width = 2400;
  Runtime::Screen::height = 1080;
  overlay->isUseRecored = true;
  Runtime::RenderStats::Set(Runtime::RenderCounter::SetPassCalls, 11);
  Runtime::RenderStats::Set(Runtime::RenderCounter::DrawCalls, 22);
  Runtime::RenderStats::Set(Runtime::RenderCounter::Triangles, 123456);
  // Captured by reference below, so that changing it later changes what the next frame reads.
  std::int32_t mem = 512;
  ShowFPS::figureSource = [&](ShowFPS::Figures& f) {
    // Starts from default figures on each call, so nothing from the frame before is carried over.
    f = {};
    f.frameTime = 125.5f;
    f.batteryLevel = 80;
    f.curMemMb = mem;
    f.curKillLessHpPercent = 12.25f;
    f.reserveMem = 3 * kMiB + 5;
    f.graphicMem = 2 * kMiB;
    f.managedHeap = 7 * kMiB;
    f.luaCountKb = 5120.0;
    f.netBytes = 3 * kMiB / 2;
    f.downloadedSize = 10 * kMiB;
    f.totalDownloadedSize = 20 * kMiB;
    f.downloadedCount = 3;
    f.totalDownloadCount = 4;
    f.abCount = 9;
    f.abMemSize = 4 * kMiB;
    f.delayUnloadAbMemSize = kMiB;
    f.spriteLoadTextureSize = kMiB;
    f.textureLoadTextureSize = 2 * kMiB;
    f.meshLoadSize = 5 * kMiB;
    f.poolsLoadCountInFrame = 2;
    f.actorWaitLoading = 1, f.actorObjectCount = 2, f.actorGoCount = 3, f.actorPrefabCount = 4;
    f.renderAttachWaitLoading = 5, f.renderAttachAssetCount = 6, f.renderAttachCount = 7, f.actorTextureCount = 8;
    f.sceneTextureCount = 9, f.sceneMeshCount = 10, f.sceneTextureSize = 11 * kMiB, f.sceneMeshSize = 12 * kMiB;
    f.clipCount = 13, f.skeletonDataCount = 14, f.textureCount = 15, f.spriteCount = 16;
    f.spriteTextureSize = kMiB, f.textureSize = 2 * kMiB;
    f.atlasCount = 17, f.atlasMemSize = 18 * kMiB;
    f.materialCount = 19, f.trackOrignalMatCount = 20, f.trackCloneMatCount = 21;
    f.meshCount = 22, f.meshSize = 23 * kMiB, f.prefabCount = 24, f.goCountInPool = 25, f.goCount = 26;
    f.assetCount = 27, f.downloadingCount = 28, f.poolWaitDownloadCount = 29, f.poolWaitLoadCount = 30;
    f.waitCreatCount = 31, f.abSizeInMemPolicy = 32 * kMiB, f.assetMemPolicyCount = 33;
    f.goMemPolicyCountInPool = 34, f.stealDownloadIndex = 35, f.targetDownloadIndex = 36;
    f.stealDownloadSize = 37 * kMiB, f.prefsTotalTimes = 38, f.prefsTotalSize = 2560;
    f.poolLoadAssetTimes = 39, f.sceneTotalLoadTimes = 40, f.sceneTotalLoadMeshSize = kMiB;
    f.poolLoadAssetSize = 2 * kMiB, f.actorPartDataCount = 41;
    f.uiCameraWidth = 1280, f.uiCameraHeight = 720, f.mainCameraWidth = 1920, f.mainCameraHeight = 1080;
  };
  engine->RunFrames(5);  // 1.25 s: 5 frames give 4 fps
  // Some entries are sums or conversions. atexture 31 is 15 textures + 16 sprites, and its 3m is 2
  // + 1; load 3m is 1 + 2; io 83 is 39 + 40 + 4, and its 23m is 1 + 2 + 20. 123456 triangles
  // become 123.5k, 5120 KB of Lua memory become 5, 2560 bytes become 2.50kb, and 12.25 percent is
  // written 12.3.
  const std::string golden =
      "[2.5] 4, bl:80/80/0s/0s/0s, dc:11/22/123.5k, all:512/512/12.3, reserve:3/3 graphic:2/2, mheap:7/7"
      "\nlua:5/5, net:1.500m, download:10m/20m/3/4, ab:9/9/4m/4m/1m, load:3m/0m/5m/2/2, actor:1/2/3/4,"
      " renderattach:5/6/7/8"
      "\nscene:9/10/11m/12m, anim:13/13, skdt:14/14, atexture:31/31/3m/3m, atlas:17/17/18m/18m, mat:19/20/21,"
      " amesh:22/22/23m/23m, prefab:24/24, go:25/26/26"
      "\nasset:27/27, wait:28/29/30/31, policy:32m/33/34, steal:35/36/37m, storge:38/2.50kb, io:83/23m,"
      " apda:41/41, uic:1280/720, mainc:1920/1080, screen:2400/1080";
  EXPECT_EQ(text->text(), golden);
  EXPECT_TRUE(overlay->isRecordering());
  // One live recorder for each of the three render counters set above.
  EXPECT_EQ(Runtime::RenderStats::liveRecorders(), 3);

  // The current value falls to 100 while the second number stays at the peak of 512.
  mem = 100;
  engine->RunFrame();
  EXPECT_NE(text->text().find(", all:100/512/12.3,"), std::string::npos) << text->text();

  // Without the recorder switch the renderer figures are left out.
  overlay->isUseRecored = false;
  engine->RunFrame();
  EXPECT_NE(text->text().find(", dc:, all:"), std::string::npos);
}

// Two separate conditions turn the overlay off, and either one alone must be enough, both to empty
// the text and to release the recorders.
TEST_F(ShowFPSTest, OffItOnlyEmptiesItsTextAndStopsSampling) {
  overlay->isUseRecored = true;
  engine->RunFrame();
  ASSERT_TRUE(overlay->isRecordering());
  ASSERT_FALSE(text->text().empty());
  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"switch off", [] { ShowFPS::SetSwich("True"); }},
      {"release build", [] { GameRoot::settings().debugBuild = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both conditions are restored before each case, since the case before has left one of them
    // off. The frame and the check that follow prove that recording really resumed, so the later
    // false is a change.
    ShowFPS::SetSwich("true");
    GameRoot::settings().debugBuild = true;
    engine->RunFrame();
    ASSERT_TRUE(overlay->isRecordering());
    c.arrange();
    engine->RunFrame();
    EXPECT_EQ(text->text(), "");
    EXPECT_FALSE(overlay->isRecordering());
    EXPECT_EQ(Runtime::RenderStats::liveRecorders(), 0);
  }
  // Disabled, the sampling stops too.
  ShowFPS::SetSwich("true");
  GameRoot::settings().debugBuild = true;
  engine->RunFrame();
  // Takes effect at once: recording has stopped without another frame being run.
  overlay->SetEnabled(false);
  EXPECT_FALSE(overlay->isRecordering());
}

// The arguments are a time in seconds and a battery level. A cost is the time between two drops:
// 700 - 200 = 500, then 1400 - 700 = 700, so the last is 700, the smallest 500 and the average
// 600. The reading at 900 has the same level and must not move the baseline, or the last cost
// would be 500.
TEST_F(ShowFPSTest, BatteryDropsGiveTheLastTheSmallestAndTheAverageCost) {
  overlay->UpdateBattery(100, 80);
  overlay->UpdateBattery(200, 79);  // the first drop only sets the baseline
  EXPECT_EQ(overlay->caclBatteryCostTime(), 0);
  overlay->UpdateBattery(700, 78);
  EXPECT_EQ(overlay->caclBatteryCostTime(), 500);
  overlay->UpdateBattery(900, 78);  // no drop, no change
  overlay->UpdateBattery(1400, 77);
  EXPECT_EQ(overlay->maxBatteryLevel(), 80);
  EXPECT_EQ(overlay->caclBatteryCostTime(), 700);
  EXPECT_EQ(overlay->minCaclBatteryCostTime(), 500);
  EXPECT_EQ(overlay->avageBatteryCostTime(), 600);
  // ComposeText takes the current level from the figures passed in, and the peak and the three
  // costs from the readings the overlay has already had.
  ShowFPS::Figures f;
  f.batteryLevel = 77;
  EXPECT_NE(overlay->ComposeText(f).find(", bl:77/80/700s/500s/600s,"), std::string::npos);
}

// The sampler made here listens into `reports`. Tests feed samples by hand through Sample or let
// the engine run frames, and then compare what was reported.
class FPSSamplerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine->Start();
    sampler = GameObject::Create("Sampler")->AddComponent<FPSSampler>();
    sampler->AddFPSListener([this](std::int32_t fps) { reports.push_back(fps); });
  }
  Runtime::FakeClock clock{0.25};
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
  FPSSampler* sampler = nullptr;
  std::vector<std::int32_t> reports;
};

// 299 frames in 5 s are 59.8, reported as 60. 3/32 + 122/64 is exactly 2 s, so 125 frames give
// 62.5, which goes to the even 62; 1/32 + 126/64 is 2 s too, and 127 frames give 63.5, which goes
// to 64. These deltas are exact in binary, so the halves are true halves. All deltas stay under
// the 0.1 s threshold, so none is cut.
TEST_F(FPSSamplerTest, AveragesArePerPeriodAndRoundHalvesToEven) {
  struct Case {
    const char* what;
    float period;
    std::vector<std::pair<int, float>> frames;  // count, delta
    std::vector<std::int32_t> reports;
  };
  // The two extra frames of the first row close the period if the float sum of 299 deltas falls
  // just short of 5 s. They have the same length, so the average stays 59.8.
  const std::vector<Case> cases = {
      {"299 frames in 5 s", 5.0f, {{299, 5.0f / 299.0f}, {2, 5.0f / 299.0f}}, {60}},
      {"62.5 rounds down", 2.0f, {{3, 1.0f / 32}, {122, 1.0f / 64}}, {62}},
      {"63.5 rounds up", 2.0f, {{1, 1.0f / 32}, {126, 1.0f / 64}}, {64}},
      {"two periods", 1.0f, {{40, 1.0f / 20}}, {20, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reports.clear();
    // A fresh sampler, given its period before it is created.
    GameObject* go = GameObject::Create("Fresh");
    // While the object is inactive the component is added but not yet started, so the period set
    // next is the one its first sample uses. Activating it starts that sample, as the check of the
    // time left shows.
    go->SetActive(false);
    auto* fresh = go->AddComponent<FPSSampler>();
    fresh->SetSamplePeriod(c.period);
    fresh->AddFPSListener([this](std::int32_t fps) { reports.push_back(fps); });
    go->SetActive(true);
    ASSERT_EQ(fresh->sampleTimeLeft(), c.period);
    // No engine frame runs in this loop, so the sampler from SetUp stays silent and `reports`
    // holds only what the fresh one sends.
    for (const auto& [count, delta] : c.frames)
      for (int i = 0; i < count; ++i) fresh->Sample(delta);
    EXPECT_EQ(reports, c.reports);
  }
}

// Frames longer than the threshold count as 0.1 s, so one stall cannot eat up a period. A new
// period applies from the next sample on: the running one keeps its 5 s.
TEST_F(FPSSamplerTest, ALongFrameCountsAsTheThresholdAndTheEngineDrivesIt) {
  EXPECT_EQ(sampler->SamplePeriod(), 5.0f);
  EXPECT_EQ(sampler->ThresholdDeltaTime(), 0.1f);
  EXPECT_EQ(sampler->sampleTimeLeft(), 5.0f);  // started on creation
  sampler->Sample(3.0f);
  EXPECT_FLOAT_EQ(sampler->sampleAccumTime(), 0.1f);
  EXPECT_FLOAT_EQ(sampler->sampleTimeLeft(), 4.9f);
  sampler->SetSamplePeriod(1.0f);
  sampler->Sample(5.0f);  // 4.8 s left of the running sample
  clock.SetFrameDelta(0.25);
  // The two samples by hand leave 4.8 s, which 48 frames use up: 50 frames in 5 s give 10. The
  // next sample lasts 1 s, and its 10 frames give 10 again. The few frames left over are too few
  // for a third report.
  engine->RunFrames(60);  // 0.1 s per frame counted: 50 frames to end the sample
  EXPECT_EQ(reports, (std::vector<std::int32_t>{10, 10}));
  reports.clear();
  // The predicate accepts any key, yet the listener from SetUp stays, because it was added without
  // one.
  sampler->RemoveFPSListeners([](const void*) { return true; });  // keyless: kept
  EXPECT_EQ(sampler->listenerCount(), 1);
}

// A GameRoot added by hand to a plain object, without waiting for a boot. TearDown stops its
// services before the engine goes and clears the scenes that SetUp registered.
class HostOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine->Start();
    GameRoot::settings() = GameRoot::Settings{};
    GameRoot::settings().startJvm = false;
    GameRoot::RegisterScenes();
    hostObject = GameObject::Create("Host");
    hostObject->AddComponent<GameRoot>();
  }
  void TearDown() override {
    GameRoot::StopServices();
    engine.reset();
    Runtime::SceneManager::ClearBuild();
  }
  // Declared first so that it is destroyed last and outlives the engine whose log it collects.
  Runtime::LogCapture capture;
  Runtime::FakeClock clock{0.25};
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
  GameObject* hostObject = nullptr;
};

TEST_F(HostOverlayTest, ReportsObjectsThatGoBackAndForth) {
  struct Case {
    const char* reason;
    std::vector<bool> records;  // true: enable
    bool reported;
  };
  // The rows fit a count of enables directly followed by a disable. "Lua" is reported from one
  // such pair, the other two reasons from two: {true, false, true} holds one pair, so it is
  // reported for "Lua" and not for "GameObjectAttach". {false, true} holds none.
  const Case cases[] = {
      {"UIEffect", {true, false, true, false}, true},
      {"UIEffect", {true, false}, false},
      {"Lua", {true, false}, true},
      {"Lua", {true, true}, false},
      {"Lua", {true, false, true}, true},
      {"GameObjectAttach", {true, false, true}, false},
      {"GameObjectAttach", {true, false, true, false}, true},
      {"Lua", {false, true, false}, true},
      {"Lua", {false, true}, false},
      {"Lua", {true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reason << " " << c.records.size());
    capture.Clear();
    GameObject* go = GameObject::Create("Panel");
    go->transform()->SetParent(hostObject->transform(), false);
    for (bool enable : c.records) ActiveMonitor::Record(go, enable, c.reason);
    EXPECT_EQ(ActiveMonitor::RecordCount(go), static_cast<int>(c.records.size()));
    ActiveMonitor::Statistics();
    EXPECT_EQ(capture.CountContaining(Runtime::LogType::Error, "激活和隐藏之间来回切换"), c.reported ? 1 : 0);
    // Statistics also empties the records, so a count starts again after each report.
    EXPECT_EQ(ActiveMonitor::RecordCount(go), 0);
  }
  capture.Clear();
  GameObject* go = GameObject::Create("Gone");
  ActiveMonitor::Record(go, true, "Lua");
  ActiveMonitor::Record(go, false, "Lua");
  // This object has the one pair that would be reported for "Lua", but it is destroyed before
  // Statistics runs, so no error may appear. Recording a null object must leave no report either.
  Runtime::Object::DestroyImmediate(go);
  ActiveMonitor::Record(nullptr, true, "Lua");
  ActiveMonitor::Statistics();
  EXPECT_EQ(capture.CountContaining(Runtime::LogType::Error, "激活和隐藏"), 0);

  GameObject* panel = GameObject::Create("Panel");
  ActiveMonitor::Record(panel, true, "Lua");
  ActiveMonitor::Record(panel, false, "Lua");
  ActiveMonitor::Statistics();
  // Pins the whole message: the reason, the number of records, the object's path and then the
  // records in the order they were made.
  EXPECT_TRUE(capture.Has(Runtime::LogType::Error,
                          "[Lua]激活和隐藏之间来回切换，影响性能！！！代码质量差！！！马上处理 ！！！次数：2 ，路径:Panel"
                          " \n Enable \nDisable "));
}

TEST_F(HostOverlayTest, TheHostHandsOutOneSamplerAndTheBoxDrawerRemovesItself) {
  GameRoot* host = GameRoot::Instance();
  ASSERT_NE(host, nullptr);
  FPSSampler* sampler = host->GetFPSSampler();
  ASSERT_NE(sampler, nullptr);
  // The second call must return the same component, not add another one to the host object.
  EXPECT_EQ(host->GetFPSSampler(), sampler);
  EXPECT_EQ(sampler->gameObject(), hostObject);
  auto* drawer = GameObject::Create("Box")->AddComponent<DrawColorBoxColider>();
  // The frame destroys the component, so the raw pointer must not be used after it; the Ref can
  // still be asked and then gives null.
  Runtime::Ref<DrawColorBoxColider> ref(drawer);
  engine->RunFrame();
  EXPECT_EQ(ref.Get(), nullptr);
}

using OverlayLuaTest = HostTest::HostLuaTest;

// Drives the overlay and the sampler from Lua and checks the result on the C++ objects. Run
// returns the error text, so an empty string means that the script succeeded.
TEST_F(OverlayLuaTest, ScriptsSwitchTheOverlayHearTheSamplerAndAskTheGuiManager) {
  engine->Start();
  Bind();
  auto* sampler = GameObject::Create("Sampler")->AddComponent<FPSSampler>();
  auto* overlay = GameObject::Create("Overlay")->AddComponent<ShowFPS>();
  auto* text = overlay->gameObject()->AddComponent<Runtime::UI::Text>();
  Runtime::Lua::Push(L(), sampler);
  lua_setglobal(L(), "sampler");
  Runtime::Lua::Push(L(), overlay);
  lua_setglobal(L(), "overlay");
  Runtime::Lua::Push(L(), text);
  lua_setglobal(L(), "label");

  EXPECT_EQ(Run("ShowFPS.SetSwich('true')"), "");
  EXPECT_TRUE(ShowFPS::swich());
  // Besides testing the exact spelling, this leaves the static switch off for later tests.
  EXPECT_EQ(Run("ShowFPS.SetSwich('True')"), "");
  EXPECT_FALSE(ShowFPS::swich());
  EXPECT_EQ(Run("overlay.text = label label.text = 'hi'"), "");
  EXPECT_EQ(overlay->text.Get(), text);
  EXPECT_EQ(Eval("overlay.text.text"), "hi");

  EXPECT_EQ(Run("sampler.SamplePeriod = 1 sampler.ThresholdDeltaTime = 0.5"), "");
  EXPECT_EQ(sampler->SamplePeriod(), 1.0f);
  EXPECT_EQ(sampler->ThresholdDeltaTime(), 0.5f);
  // Scripts subscribe by adding a function to the event and assigning the result back. onFps is a
  // global so that the very same function can be subtracted further down.
  EXPECT_EQ(Run("heard = {} function onFps(fps) heard[#heard + 1] = fps end "
                "sampler.FPSEvent = sampler.FPSEvent + onFps"),
            "");
  EXPECT_EQ(sampler->listenerCount(), 1);
  // 20 samples of 0.25 s fill the running 5 s, which the new period of 1 does not shorten, and 20
  // / 5 gives 4. The threshold of 0.5 set above matters: at the default 0.1 they would count as
  // only 2 s and nothing would be heard.
  for (int i = 0; i < 20; ++i) sampler->Sample(0.25f);  // the running 5 s sample
  EXPECT_EQ(Eval("heard[1]"), "4");
  EXPECT_EQ(Run("sampler.FPSEvent = sampler.FPSEvent - onFps"), "");
  EXPECT_EQ(sampler->listenerCount(), 0);

  EXPECT_EQ(Eval("Vantor.Singleton_RuntimeGUIMgr.Instance:IsGUIOpening()"), "false");
  EXPECT_EQ(Eval("Vantor.Singleton_RuntimeGUIMgr.Instance:GetGameSpeed()"), "-1");
  EXPECT_EQ(Eval("type(UINameTable.Find)"), "function");
  // Drops the script's references to the C++ objects and to the callback before the fixture is
  // taken down.
  EXPECT_EQ(Run("heard = nil onFps = nil sampler = nil overlay = nil label = nil"), "");
}

}  // namespace
