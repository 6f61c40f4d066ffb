// The memory classes, the Low-class monitor (forced), the policies, the
// estimate tables and the base-resource policy look-ups.
#include <gtest/gtest.h>

#include "assets/tests/bundle_fixture.h"
#include "assets/webgl_base_res.h"
#include "assets/download/webgl_load_utility.h"
#include "assets/webgl_memory.h"
#include "runtime/assets/resources.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/render/mesh.h"
#include "runtime/render/texture.h"

namespace {

using AssetsTest::TickModuleFrames;
using SrpEngine::WebGL::WebGLMemory;
using Capacity = WebGLMemory::MemoryCapacity;
using State = WebGLMemory::MemoryState;
using Unload = WebGLMemory::AssetUnloadPolicy;
using Destroy = WebGLMemory::GoDestroyPolicy;

// Stands in for the host that is told about memory states. It can fail on demand, to show that an
// exception from the host doesn't get out of the monitor.
class RecordingHost : public SrpEngine::WebGL::IWebGLLoad {
 public:
  void OnMemoryStateChange(std::int32_t state) override {
    // Recorded before the throw, so a failing notification still shows up in the list.
    states.push_back(state);
    if (throwNext) {
      // Cleared first, so that one call fails and later ones work again.
      throwNext = false;
      throw std::runtime_error("host failed");
    }
  }
  std::vector<std::int32_t> states;
  bool throwNext = false;
};

// Drives the static monitor with a fake clock and a reserved-memory figure the test sets, and
// counts sweeps instead of running them.
class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TickModuleFrames(engine);
    engine.Start();
    // Clears what an earlier test left in the static state before the hooks are installed.
    WebGLMemory::OnGameStop();
    // The source reports bytes while the tests think in megabytes. reservedMb is 64 bits wide, so
    // the product doesn't overflow for values of 2048 and more.
    WebGLMemory::reservedMemorySource = [this] { return reservedMb * 1048576; };
    WebGLMemory::unloadUnusedAssets = [this] { ++sweeps; };
    SrpEngine::WebGL::WebGLLoadUtility::SetWebGlLoadInterface(&host);
  }
  void TearDown() override {
    // The hooks capture this fixture and the host is one of its members, so all of them must be
    // detached before the fixture is destroyed.
    SrpEngine::WebGL::WebGLLoadUtility::SetWebGlLoadInterface(nullptr);
    WebGLMemory::reservedMemorySource = nullptr;
    WebGLMemory::unloadUnusedAssets = nullptr;
    WebGLMemory::OnGameStop();
  }
  void StartLow() {
    // The class has to be set before Initialize, which picks the thresholds from it.
    WebGLMemory::memoryCapacity = Capacity::Low;
    WebGLMemory::Initialize();
  }
  // Runs frames (0.1 s each) for `seconds`, stepping the monitor each frame.
  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest frame before the cast cuts off the fraction: 4.5 s gives 45
    // frames. The monitor is stepped after the engine, so it sees the time of the frame just run.
    for (int i = 0, n = static_cast<int>(seconds * 10 + 0.5); i < n; ++i) {
      engine.RunFrame();
      WebGLMemory::Update();
    }
  }

  Runtime::LogCapture log;
  // Declared before the engine, which is built on it. Members are constructed in this order and
  // destroyed in reverse.
  Runtime::FakeClock clock{0.1};
  Runtime::Engine engine{clock};
  RecordingHost host;
  std::int64_t reservedMb = 0;
  int sweeps = 0;
};

TEST_F(MemoryTest, ThresholdsFollowTheClass) {
  // The four values are the lower bounds, in megabytes, of Safe, Warm, Dangerous and Crash. On a
  // Low device 220 begins Warm, 260 Dangerous and 300 Crash.
  const struct {
    Capacity capacity;
    std::array<std::int32_t, 4> thresholds;
  } cases[] = {{Capacity::Big, {0, 600, 800, 1200}},
               {Capacity::Normal, {0, 300, 360, 400}},
               {Capacity::Low, {0, 220, 260, 300}}};
  for (const auto& c : cases) {
    WebGLMemory::memoryCapacity = c.capacity;
    WebGLMemory::Initialize();
    EXPECT_EQ(WebGLMemory::memThresholds, c.thresholds);
  }
  WebGLMemory::SetMemoryThreshold(1, 2, 3, 4);
  EXPECT_EQ(WebGLMemory::memThresholds, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
  // A stop returns the class to Low, so a later start has to set the class again if it wants
  // another one.
  WebGLMemory::OnGameStop();
  EXPECT_EQ(WebGLMemory::memoryCapacity, Capacity::Low);
  EXPECT_FALSE(WebGLMemory::isInitialized);
  // Thresholds survive the stop.
  EXPECT_EQ(WebGLMemory::memThresholds, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
}

TEST_F(MemoryTest, MonitorRunsOnlyOnLowDevices) {
  // 500 is above the Normal class's highest threshold of 400, so a running monitor would be bound
  // to change state and tell the host.
  reservedMb = 500;
  WebGLMemory::memoryCapacity = Capacity::Normal;
  WebGLMemory::Initialize();
  // A marker, since the last reading survives from whatever ran before.
  WebGLMemory::curMemMb = -1;
  Run(3);
  EXPECT_EQ(WebGLMemory::memoryState, State::Safe);
  EXPECT_EQ(WebGLMemory::curMemMb, -1);  // never sampled
  EXPECT_TRUE(host.states.empty());
}

// Follows the share along the Low thresholds 220, 260 and 300. 230 is Warm and gives a flat 0.1.
// 280 is 20 above the Dangerous bound, so it gives 0.3 + 0.5 * 20 / 30, about 0.633. At 290 the
// value is a fixed 0.7, and from Crash on it stays at 0.92 however high the reading goes.
TEST_F(MemoryTest, KillPercentTable) {
  StartLow();
  const struct {
    std::int64_t mb;
    State state;
    float kill;
  } cases[] = {{100, State::Safe, 0.0f},
               {230, State::Warm, 0.1f},
               {280, State::Dangerous, 0.3f + 0.5f * (20.0f / 30.0f)},
               {290, State::Dangerous, 0.7f},
               {330, State::Crash, 0.92f},
               {1000, State::Crash, 0.92f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mb);
    reservedMb = c.mb;
    // The monitor samples about once a second, so ten frames of 0.1 s are enough for the new
    // figure to be read.
    Run(1);
    EXPECT_EQ(WebGLMemory::curMemMb, c.mb);
    EXPECT_EQ(WebGLMemory::memoryState, c.state);
    EXPECT_NEAR(WebGLMemory::curKillLessHpPercent, c.kill, 1e-5);
  }
}

TEST_F(MemoryTest, GraphicMemoryCountsTowardsTheTotal) {
  StartLow();
  reservedMb = 200;
  // Given in bytes. 200 MB reserved alone would be Safe, and the 30 MB of graphics memory lift the
  // total to 230, past the Warm bound of 220.
  WebGLMemory::graphicMem = 30 * 1048576;
  Run(1);
  EXPECT_EQ(WebGLMemory::curMemMb, 230);
  EXPECT_EQ(WebGLMemory::memoryState, State::Warm);
}

TEST_F(MemoryTest, StateChangesAreReportedOnceAndHostFailuresLogged) {
  StartLow();
  reservedMb = 230;
  // Several samples fall into these five seconds, but the host hears of the change to Warm just
  // once.
  Run(5);
  EXPECT_EQ(host.states, (std::vector<std::int32_t>{1}));
  host.throwNext = true;
  reservedMb = 100;
  Run(2);
  EXPECT_EQ(host.states, (std::vector<std::int32_t>{1, 0}));
  EXPECT_EQ(log.Count(Runtime::LogType::Error, "host failed"), 1);
  // The new state holds although the host threw while being told. The exception is caught and
  // logged.
  EXPECT_EQ(WebGLMemory::memoryState, State::Safe);
}

TEST_F(MemoryTest, UnloadWindowStaysOpenFiveSecondsAfterTheLastPressure) {
  StartLow();
  reservedMb = 230;
  Run(1);
  EXPECT_TRUE(WebGLMemory::isNeedUnloadAsset);
  // The next check is set one second after the last one, so subtracting a second gives the time of
  // the last sample under pressure, from which the five seconds run.
  const float lastPressure = WebGLMemory::nextCheckMemTime - 1.0f;
  reservedMb = 100;
  // The reading is Safe by now, but four seconds are less than five, so the window is still open
  // and unloading under the Normal policy is still allowed.
  Run(4);
  EXPECT_TRUE(WebGLMemory::isNeedUnloadAsset);
  EXPECT_TRUE(WebGLMemory::IsNeedUnloadAsset(Unload::Normal));
  // Six seconds after the pressure ended the window has closed, and its end time is back at 0,
  // which stands for no window.
  Run(2);
  EXPECT_FALSE(WebGLMemory::isNeedUnloadAsset);
  EXPECT_EQ(WebGLMemory::unloadEndTime, 0.0f);
  EXPECT_GE(Runtime::Time::realtimeSinceStartup(), lastPressure + 5.0f);
  EXPECT_FALSE(WebGLMemory::IsNeedUnloadAsset(Unload::Normal));
}

// The first sweep waits five seconds in Crash, so a short peak doesn't cause one. Later sweeps are
// 15 seconds apart for as long as the state lasts.
TEST_F(MemoryTest, CrashSweepAfterFiveSecondsThenEveryFifteen) {
  StartLow();
  reservedMb = 330;
  // Run in halves around each due time: none after 4.5 s, one by 5.5 s. The 14 s that follow stay
  // short of the next interval and another 1.5 s pass it.
  Run(4.5);
  EXPECT_EQ(sweeps, 0);
  Run(1);
  EXPECT_EQ(sweeps, 1);
  EXPECT_EQ(log.Count(Runtime::LogType::Error,
                      "[WebGLMemory] UpdateCrash，达到崩溃值 330/300，UnloadUnusedAssets：1次"),
            1);
  Run(14);
  EXPECT_EQ(sweeps, 1);
  Run(1.5);
  EXPECT_EQ(sweeps, 2);
  // Falling to Dangerous cancels the schedule; a new Crash waits 5 s again.
  reservedMb = 270;
  Run(1);
  // 270 lies between 260 and 300. Leaving Crash sets the due time back to 0, so time already
  // waited doesn't count when the state returns.
  EXPECT_EQ(WebGLMemory::nextUnloadAllUnUseTime, 0.0f);
  reservedMb = 330;
  Run(4.5);
  EXPECT_EQ(sweeps, 2);
  Run(1);
  EXPECT_EQ(sweeps, 3);
  // The number of sweeps keeps growing across separate Crash phases. Only the schedule was reset.
  EXPECT_EQ(WebGLMemory::unloadAllUnUseTimes, 3.0f);
}

TEST_F(MemoryTest, CrashSweepDefaultsToTheRuntimesUnusedAssetSweep) {
  // Without a hook the monitor calls the runtime's own sweep. 5.5 s at 400 MB cover the first due
  // time but not the second, hence exactly one more call.
  WebGLMemory::unloadUnusedAssets = nullptr;
  const int before = Runtime::Resources::unloadUnusedAssetsCalls();
  StartLow();
  reservedMb = 400;
  Run(5.5);
  EXPECT_EQ(Runtime::Resources::unloadUnusedAssetsCalls(), before + 1);
}

TEST_F(MemoryTest, PolicyTable) {
  // The answers depend on these three inputs alone, so the test sets them directly and doesn't run
  // the monitor.
  struct Row {
    Capacity capacity;
    State state;
    bool window;
    // Normal, UnloadInMemWarm, UnloadInMemDangerous, NotUnload
    std::array<bool, 4> unload;
    // Normal, DestroyInMemWarm, DestroyInMemDangerous, NotDestroy
    std::array<bool, 4> destroy;
  };
  // Big and Normal devices give the same answers in any row here, whatever the state or window. On
  // Low devices unloading needs the open window as well as a state that is high enough, while
  // destroying looks at the state alone: in Warm with the window closed nothing is unloaded, yet
  // Normal and DestroyInMemWarm objects are destroyed. The last policy refuses in every row.
  const Row rows[] = {
      {Capacity::Big, State::Safe, false, {true, true, false, false}, {true, true, false, false}},
      {Capacity::Normal, State::Crash, true, {true, true, false, false}, {true, true, false, false}},
      {Capacity::Low, State::Safe, false, {false, false, false, false}, {true, false, false, false}},
      {Capacity::Low, State::Safe, true, {true, false, false, false}, {true, false, false, false}},
      {Capacity::Low, State::Warm, true, {true, true, false, false}, {true, true, false, false}},
      {Capacity::Low, State::Warm, false, {false, false, false, false}, {true, true, false, false}},
      {Capacity::Low, State::Dangerous, true, {true, true, true, false}, {true, true, true, false}},
      {Capacity::Low, State::Crash, true, {true, true, true, false}, {true, true, true, false}},
  };
  for (const Row& row : rows) {
    // Packs the row into one number for the failure message: hundreds for the class, tens for the
    // state, units for the window.
    SCOPED_TRACE(static_cast<int>(row.capacity) * 100 + static_cast<int>(row.state) * 10 + row.window);
    WebGLMemory::memoryCapacity = row.capacity;
    WebGLMemory::memoryState = row.state;
    WebGLMemory::isNeedUnloadAsset = row.window;
    // p is cast straight to both enums, so the columns above must keep the order of the
    // enumerators.
    for (int p = 0; p < 4; ++p) {
      EXPECT_EQ(WebGLMemory::IsNeedUnloadAsset(static_cast<Unload>(p)),
                row.unload[static_cast<std::size_t>(p)])
          << p;
      EXPECT_EQ(WebGLMemory::IsNeedDestroy(static_cast<Destroy>(p)), row.destroy[static_cast<std::size_t>(p)])
          << p;
    }
  }
}

TEST_F(MemoryTest, TextureEstimateTable) {
  WebGLMemory::memoryCapacity = Capacity::Normal;
  // Block formats count blocks by area and drop the remainder: 1024 * 1024 / 36 gives 29127 blocks
  // of 128 bits, or 466032 bytes. With more than one mip level the bits are multiplied by 1.35,
  // whether the chain has 2 levels or 11. The bits are cut to a whole number after that factor,
  // and the division by eight then rounds to the nearest byte, with halves going to the even one.
  const struct {
    int w, h, format, mips;
    std::int32_t bytes;
  } cases[] = {
      {512, 512, 4, 1, 1048576},     // RGBA32
      {512, 512, 5, 1, 1048576},     // ARGB32
      {256, 256, 2, 1, 131072},      // ARGB4444
      {256, 256, 7, 1, 131072},      // RGB565
      {256, 256, 10, 1, 32768},      // DXT1
      {256, 256, 28, 1, 32768},      // DXT1 crunched
      {256, 256, 12, 1, 65536},      // DXT5
      {256, 256, 29, 1, 65536},      // DXT5 crunched
      {1024, 1024, 50, 11, 629143},  // ASTC 6x6 with mips: 3728256 bits * 1.35
      {1024, 1024, 48, 1, 1048576},  // ASTC 4x4: one byte a pixel
      {100, 100, 49, 1, 6400},       // ASTC 5x5: 400 blocks of 16 bytes
      {64, 64, 51, 1, 1024},         // ASTC 8x8
      {100, 100, 52, 1, 1600},       // ASTC 10x10
      {120, 120, 53, 1, 1600},       // ASTC 12x12
      {1024, 1024, 3, 1, 466032},    // RGB24: falls back to ASTC 6x6
      {5, 1, 10, 1, 2},              // 20 bits -> 2.5 bytes -> 2 (halves to even)
      {7, 1, 10, 1, 4},              // 28 bits -> 3.5 bytes -> 4
      {3, 1, 4, 2, 16},              // 96 bits * 1.35 = 129.6 -> 129 -> 16.125 -> 16
      {1, 1, 4, 2, 5},               // 43.2 -> 43 -> 5.375 -> 5
      {5, 1, 4, 1, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " format " + std::to_string(c.format));
    EXPECT_EQ(WebGLMemory::CalcTextureSize(c.w, c.h, c.format, c.mips, "t"), c.bytes);
  }
  EXPECT_TRUE(log.Lines().empty());  // the fallback is logged on Low devices only
  // On a Low device the same fallback is logged with the texture's name and format, so an unlisted
  // format can be traced to its asset.
  WebGLMemory::memoryCapacity = Capacity::Low;
  WebGLMemory::CalcTextureSize(8, 8, 3, 1, "odd");
  EXPECT_EQ(log.Count(Runtime::LogType::Error, "[WebGLMemory] 未找到可计算的纹理格式 :odd, RGB24"), 1);

  // Real textures: their own size, format and mip chain.
  Runtime::Texture2D rgba(512, 512, Runtime::TextureFormat::RGBA32, false);
  EXPECT_EQ(WebGLMemory::CalcAssetMemSize(&rgba, false), 1048576);
  // The last argument asks for a mip chain, so a real texture must reach the same 629143 bytes as
  // the row with 11 levels above.
  Runtime::Texture2D astc(1024, 1024, Runtime::TextureFormat::ASTC_6x6, true);
  EXPECT_EQ(WebGLMemory::CalcTextureSize(astc), 629143);
  EXPECT_EQ(WebGLMemory::CalcAssetMemSize(nullptr, false), 0);
  EXPECT_EQ(WebGLMemory::CalcProfilerSize(&rgba), 0);
}

TEST_F(MemoryTest, MeshEstimates) {
  // bits = i * 16 + a * v * 128; scene meshes i * 32 + v * (a - 1) * 128 when a > 2.
  EXPECT_EQ(WebGLMemory::CalcMeshSize(100, 3, 300, false), (300 * 16 + 3 * 100 * 128) / 8);
  // Works out as (9600 + 25600) / 8 = 4400 bytes, against 5400 for the same mesh outside a scene.
  // With two attributes the vertex part drops out and only 1200 bytes for the indices remain, as
  // the next line checks.
  EXPECT_EQ(WebGLMemory::CalcMeshSize(100, 3, 300, true), (300 * 32 + 100 * 2 * 128) / 8);
  EXPECT_EQ(WebGLMemory::CalcMeshSize(100, 2, 300, true), 300 * 32 / 8);

  Runtime::Mesh mesh;
  mesh.SetVertices(std::vector<Runtime::Vector3>(4));
  mesh.SetUVs(0, std::vector<Runtime::Vector2>(4));
  ASSERT_TRUE(mesh.SetTriangles({0, 1, 2, 0, 2, 3}, 0));
  // Positions and one UV set are two attributes. With 4 vertices and 6 indices that makes (96 +
  // 1024) / 8 = 140 bytes.
  ASSERT_EQ(mesh.vertexAttributeCount(), 2);
  EXPECT_EQ(WebGLMemory::CalcAssetMemSize(&mesh, false), (6 * 16 + 2 * 4 * 128) / 8);
}

TEST(BaseResTest, PolicyLookUps) {
  SrpEngine::WebGL::WebGLBaseResSetting setting;
  setting.cacheAbNames = {"keep/a"};
  // "both" stands in this list and in notUnloadNames, which lets the test see which list is asked
  // first.
  setting.unloadInMemWarmNames = {"both", "bundle/b"};
  setting.notUnloadNames = {"both", "tex.png"};
  setting.destoryInMemDangerousNames = {"prefab/p"};
  setting.notDestoryNames = {"boss.prefab"};
  setting.iconCacheCount = 300;
  SrpEngine::WebGL::WebGLBaseRes baseRes;
  EXPECT_EQ(baseRes.GetAssetUnloadPolicy("bundle/b", "x"), Unload::Normal);  // before Initialize
  baseRes.Initialize(setting);
  EXPECT_TRUE(baseRes.isInitialized);
  EXPECT_TRUE(baseRes.IsHoldCacheAb("keep/a"));
  EXPECT_FALSE(baseRes.IsHoldCacheAb("keep/b"));
  // The first list naming a name wins.
  EXPECT_EQ(baseRes.GetAssetUnloadPolicy("both", "x"), Unload::UnloadInMemWarm);
  // Bundle name first, then asset name, then Normal.
  EXPECT_EQ(baseRes.GetAssetUnloadPolicy("bundle/b", "tex.png"), Unload::UnloadInMemWarm);
  EXPECT_EQ(baseRes.GetAssetUnloadPolicy("other", "tex.png"), Unload::NotUnload);
  EXPECT_EQ(baseRes.GetAssetUnloadPolicy("other", "other"), Unload::Normal);
  // The bundle name is matched in its list before the asset name is tried, so prefab/p decides
  // although boss.prefab is listed as NotDestroy. With prefab/q, which is in no list, the asset
  // name decides.
  EXPECT_EQ(baseRes.GetGoDestroyPolicy("prefab/p", "boss.prefab"), Destroy::DestroyInMemDangerous);
  EXPECT_EQ(baseRes.GetGoDestroyPolicy("prefab/q", "boss.prefab"), Destroy::NotDestroy);
  // The setting above leaves the directory alone, so this is its default value, while the icon
  // count was set and is carried over.
  EXPECT_EQ(baseRes.iconDir, "uis/uires/res/k9ve/item_");
  EXPECT_EQ(baseRes.iconCacheCount, 300);
  // No base resources at all: Normal, never a crash.
  EXPECT_EQ(SrpEngine::WebGL::GetAssetUnloadPolicyOrNormal(nullptr, "bundle/b", "x"), Unload::Normal);
  EXPECT_EQ(SrpEngine::WebGL::GetGoDestroyPolicyOrNormal(nullptr, "prefab/p", "x"), Destroy::Normal);
  EXPECT_EQ(SrpEngine::WebGL::GetGoDestroyPolicyOrNormal(&baseRes, "prefab/p", "x"),
            Destroy::DestroyInMemDangerous);
  baseRes.Dispose();
  EXPECT_FALSE(baseRes.isInitialized);
}

}  // namespace
