// Render-texture descriptions, the cameras that size them and the textures
// lent to scripts.
#include <gtest/gtest.h>

#include "render/pipeline/cameras.h"
#include "render/pipeline/render_textures.h"
#include "render/pipeline/srp_manager.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/render/system_info.h"
#include "runtime/tests/test_engine.h"

namespace {

using namespace Qel::Rendering::SRP;
using Runtime::Camera;
using Runtime::GpuCapabilities;
using Runtime::LogCapture;
using Runtime::LogType;
using Runtime::RenderStats;
using Runtime::SystemInfo;
using Format = Runtime::RenderTextureFormat;

// Fixture for tests that all touch process-wide state: device capabilities, the support cache, the
// current camera, the screen size and the manager's lent textures. Each test starts on a default
// device, and teardown puts the rest back, so a new test may change any of these without cleaning
// up itself.
class PipelineTest : public RuntimeTest::EngineTest {
 protected:
  void SetUp() override { UseDevice(GpuCapabilities{}); }
  // Lent textures go back first and the base teardown runs last, once the fixture's own state has
  // been restored.
  void TearDown() override {
    SRPManager::Instance().ReleaseAllRTs();
    UseDevice(GpuCapabilities{});
    Cameras::Reset();
    Runtime::Screen::width = 1334;
    Runtime::Screen::height = 768;
    RuntimeTest::EngineTest::TearDown();
  }
  // The cache has to be cleared along with the capabilities. RenderTextures remembers its support
  // answers, so the previous device's formats would otherwise still decide the results.
  static void UseDevice(const GpuCapabilities& caps) {
    SystemInfo::SetCapabilities(caps);
    RenderTextures::ClearSystemInfoCache();
  }
  // Builds a mask in which bit n stands for the format whose enum value is n. The values must stay
  // below 64 for the shift to be defined.
  static std::uint64_t Bits(std::initializer_list<Format> formats) {
    std::uint64_t bits = 0;
    for (Format f : formats) bits |= std::uint64_t{1} << static_cast<int>(f);
    return bits;
  }
  // The text becomes both the object's name and its tag. Only w decides whether a target texture
  // is attached; with the default 0 the camera has none and its size follows the screen.
  static Camera* MakeCamera(const char* tag, int w = 0, int h = 0) {
    auto* go = Runtime::GameObject::Create(tag);
    go->SetTag(tag);
    auto* camera = go->AddComponent<Camera>();
    if (w > 0) camera->SetTargetTexture(Runtime::New<Runtime::RenderTexture>(Runtime::RenderTextureDesc{w, h}));
    return camera;
  }
  // Runs the frame-start and camera-start bookkeeping for one camera.
  static void Begin(Camera* camera) {
    PipelineContext context;
    context.SetCamera(camera, Cameras::GetCameraTag(camera));
    Cameras::SetCurrentCamera(context);
  }
  // Makes a fresh untagged camera with a w by h target the current one, since percentage sizes are
  // taken from the current camera. Every call adds another camera to the scene.
  static void SetCameraSize(int w, int h) {
    Camera* camera = MakeCamera("Untagged", w, h);
    Begin(camera);
  }
};

// Fractions are dropped, and a single-precision product can land just under a whole number. 80% of
// 1920 is exactly 1536, yet 1535 is expected, and 10% of 1280 gives 127 instead of 128. The 50%
// row comes out exact at 667 by 384, while 90% of 1334 is 1200.6 and becomes 1200. Switching the
// calculation to double or to rounding would break these rows.
TEST_F(PipelineTest, PercentSizesAreComputedInSinglePrecision) {
  struct Case {
    int cw, ch;
    RtDimensionSize size;
    int w, h;
  } cases[] = {
      {1920, 1080, RtDimensionSize::Full, 1920, 1080},     {1920, 1080, RtDimensionSize::Percent80, 1535, 863},
      {1920, 1080, RtDimensionSize::Percent60, 1151, 647}, {1280, 720, RtDimensionSize::Percent10, 127, 71},
      {1334, 768, RtDimensionSize::Percent50, 667, 384},   {1334, 768, RtDimensionSize::Percent90, 1200, 691},
  };
  for (const Case& c : cases) {
    SetCameraSize(c.cw, c.ch);
    int w = 0, h = 0;
    RenderTextures::GetRenderTextureSize(c.size, w, h);
    EXPECT_EQ(w, c.w) << static_cast<int>(c.size) << "% of " << c.cw;
    EXPECT_EQ(h, c.h) << static_cast<int>(c.size) << "% of " << c.ch;
  }
}

// Without alpha, RGB111110Float steps down to DefaultHDR and then to Default. With alpha, both HDR
// choices move to ARGBHalf, or to Default where that is missing. RGB565 with alpha goes straight
// to Default, even on the device that has ARGBHalf.
TEST_F(PipelineTest, ColourFormatsFallBackToWhatTheDeviceRenders) {
  struct Device {
    const char* name;
    std::uint64_t formats;
  } devices[] = {
      {"full", Bits({Format::Default, Format::DefaultHDR, Format::ARGBHalf, Format::RGB565, Format::RGB111110Float})},
      {"no111110", Bits({Format::Default, Format::DefaultHDR, Format::ARGBHalf, Format::RGB565})},
      {"gles2", Bits({Format::Default})},
  };
  struct Case {
    ColorRtForamt format;
    bool alpha;
    Format expected[3];  // per device above
  } cases[] = {
      {ColorRtForamt::RGB111110Float, false, {Format::RGB111110Float, Format::DefaultHDR, Format::Default}},
      {ColorRtForamt::RGB111110Float, true, {Format::ARGBHalf, Format::ARGBHalf, Format::Default}},
      {ColorRtForamt::DefaultHDR, false, {Format::DefaultHDR, Format::DefaultHDR, Format::Default}},
      {ColorRtForamt::DefaultHDR, true, {Format::ARGBHalf, Format::ARGBHalf, Format::Default}},
      {ColorRtForamt::ARGBHalf, false, {Format::ARGBHalf, Format::ARGBHalf, Format::Default}},
      {ColorRtForamt::RGB565, false, {Format::RGB565, Format::RGB565, Format::Default}},
      {ColorRtForamt::RGB565, true, {Format::Default, Format::Default, Format::Default}},
      {ColorRtForamt::Default, true, {Format::Default, Format::Default, Format::Default}},
  };
  // The index d picks both the device and the column of expected, so the bound, the devices array
  // and the three columns must change together.
  for (int d = 0; d < 3; ++d) {
    GpuCapabilities caps;
    caps.renderTextureFormats = devices[d].formats;
    UseDevice(caps);
    for (const Case& c : cases) {
      const Format got = RenderTextures::GetRenderTextureFormat(c.format, c.alpha);
      EXPECT_EQ(got, c.expected[d]) << devices[d].name << " " << static_cast<int>(c.format) << " alpha " << c.alpha;
      // Every answer is a format the device can create.
      EXPECT_TRUE(SystemInfo::SupportsRenderTextureFormat(static_cast<int>(got)));
    }
  }
}

TEST_F(PipelineTest, HdrDescriptionAndTheSupportCache) {
  GpuCapabilities caps;
  caps.renderTextureFormats = Bits({Format::Default, Format::DefaultHDR});
  UseDevice(caps);
  PipelineContext context;
  context.quality.isHDR = true;
  context.quality.hdrColorFormat = ColorRtForamt::RGB111110Float;
  // The query counter is cumulative, so the test compares against a reading taken after the device
  // switch.
  const int before = RenderTextures::supportQueries();
  auto d = RenderTextures::GetHDRColorRtDescriptor(context, 640, 360, false);
  EXPECT_EQ(d.colorFormat, Format::DefaultHDR);
  EXPECT_EQ(d.depthBufferBits, 0);
  EXPECT_EQ(d.msaaSamples, 1);
  EXPECT_FALSE(d.useMipMap);
  EXPECT_FALSE(d.useDynamicScale);
  // Alpha asks for ARGBHalf, which this device lacks. The result is Default, although DefaultHDR
  // is supported.
  EXPECT_EQ(RenderTextures::GetHDRColorRtDescriptor(context, 640, 360, true).colorFormat, Format::Default);
  // With HDR off, the quality setting's hdrColorFormat no longer counts.
  context.quality.isHDR = false;
  EXPECT_EQ(RenderTextures::GetHDRColorRtDescriptor(context, 640, 360, false).colorFormat, Format::Default);
  // RGB111110Float, DefaultHDR and ARGBHalf asked once each, however often described.
  for (int i = 0; i < 5; ++i) RenderTextures::GetHDRColorRtDescriptor(context, 8, 8, true);
  EXPECT_EQ(RenderTextures::supportQueries() - before, 3);
}

// The camera's tag selects which quality setting is read, and a setting of 0 means 32 bits. The
// first row gives the UI setting 24 to show that a main camera ignores it; the last gives it 0 to
// show that a UI camera does not borrow the main camera's 16. An untagged camera gets 32 whatever
// the settings say.
TEST_F(PipelineTest, DepthBitsByCameraKind) {
  struct Case {
    CameraTag tag;
    DepthBit mainBits;
    int uiBits;
    int expected;
  } cases[] = {
      {CameraTag::MainCamera, DepthBit::Depth16, 24, 16},
      {CameraTag::MainCamera, static_cast<DepthBit>(0), 16, 32},
      {CameraTag::Untagged, DepthBit::Depth16, 16, 32},
      {CameraTag::UICamera, DepthBit::Depth16, 16, 16},
      {CameraTag::UICamera, DepthBit::Depth16, 0, 32},
  };
  for (const Case& c : cases) {
    PipelineContext context;
    context.SetCamera(nullptr, c.tag);
    context.quality.mainCameraDepthBit = c.mainBits;
    context.quality.uiCameraDepthBit = static_cast<DepthBit>(c.uiBits);
    EXPECT_EQ(RenderTextures::GetDepthBit(context), c.expected) << static_cast<int>(c.tag);
  }
  // The descriptors below receive an empty context, so their size can only come from the current
  // camera: 300 wide in full, 150 at 50%.
  SetCameraSize(300, 200);
  auto depth = RenderTextures::GetDepthRtDescriptor(PipelineContext{}, 24);
  EXPECT_EQ(depth.colorFormat, Format::Depth);
  EXPECT_EQ(depth.width, 300);
  EXPECT_EQ(depth.depthBufferBits, 24);
  auto gpu = RenderTextures::GetGPUDepthRtDescriptor(PipelineContext{}, RtDimensionSize::Percent50, 0);
  EXPECT_EQ(gpu.colorFormat, Format::RFloat);
  EXPECT_TRUE(gpu.enableRandomWrite);
  EXPECT_EQ(gpu.width, 150);
}

// Width is 2048 in both cases and the height follows the requested count. The two heights agree
// with whole division by 8192: 10000 gives 1 and 81920 gives 10.
TEST_F(PipelineTest, ReadWriteTextures) {
  auto* small = RenderTextures::GetRWTexture(10000, "Counts");
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->width(), 2048);
  EXPECT_EQ(small->height(), 1);
  EXPECT_EQ(small->name(), "Counts");
  EXPECT_EQ(small->format(), Format::RHalf);
  EXPECT_EQ(small->filterMode(), Runtime::FilterMode::Point);
  EXPECT_EQ(small->wrapMode(), Runtime::TextureWrapMode::Clamp);
  EXPECT_TRUE(small->IsCreated());
  auto* big = RenderTextures::GetRWTexture(81920, "Big");
  EXPECT_EQ(big->height(), 10);
  RenderTextures::ReleaseTemporary(small);
  RenderTextures::ReleaseTemporary(big);
  RenderTextures::ReleaseTemporary(nullptr);
  // Without random write on RHalf, RFloat.
  GpuCapabilities caps;
  // Only the random-write mask is narrowed; the other capabilities keep their defaults.
  caps.randomWriteFormats = Bits({Format::RFloat});
  UseDevice(caps);
  EXPECT_EQ(RenderTextures::GetRWRtDescriptor(4, 4).colorFormat, Format::RFloat);
}

TEST_F(PipelineTest, MainCameraScaleAndTheFramesCameras) {
  Runtime::Screen::width = 1920;
  Runtime::Screen::height = 1080;
  Camera* main = MakeCamera("MainCamera");
  Camera* ui = MakeCamera("UICamera");
  Cameras::SetMainCameraScale(0.75f);
  Camera* frame[] = {main, ui};
  Cameras::SetCameras(frame);
  EXPECT_EQ(Cameras::mainCamera(), main);
  EXPECT_EQ(Cameras::uiCamera(), ui);
  // SetCameras picks the main and UI cameras but does not measure them. The width stays at its
  // default until a camera begins.
  EXPECT_EQ(Cameras::cameraWidth(), Cameras::kDefaultWidth);
  Begin(main);
  EXPECT_EQ(Cameras::currentCamera(), main);
  // The scale applies to the main camera alone: 1920 x 0.75 = 1440 and 1080 x 0.75 = 810. The UI
  // camera that begins next gets the full screen, while the main camera's sizes are remembered
  // separately.
  EXPECT_EQ(Cameras::cameraWidth(), 1440);
  EXPECT_EQ(Cameras::cameraHeight(), 810);
  Begin(ui);
  EXPECT_EQ(Cameras::cameraWidth(), 1920);
  EXPECT_EQ(Cameras::cameraHeight(), 1080);
  EXPECT_EQ(Cameras::mainCameraWidth(), 1440);
  EXPECT_EQ(Cameras::uiCamerHeight(), 1080);

  // A frame without a "MainCamera": the engine's main camera, last sizes kept.
  Camera* only[] = {ui};
  Cameras::SetCameras(only);
  EXPECT_EQ(Cameras::mainCamera(), Camera::main());
  Begin(ui);
  EXPECT_EQ(Cameras::mainCameraWidth(), 1440);
  EXPECT_EQ(Cameras::mainCamerHeight(), 810);
}

// Matching is case-sensitive, and the text "SceneCamera" maps to Untagged even though the enum has
// a SceneCamera value.
TEST_F(PipelineTest, CameraTagsFromTheObjectsTagText) {
  const std::pair<const char*, CameraTag> cases[] = {
      {"MainCamera", CameraTag::MainCamera}, {"UICamera", CameraTag::UICamera}, {"Loading", CameraTag::Loading},
      {"CGCamera", CameraTag::CGCamera},     {"SceneCamera", CameraTag::Untagged}, {"Untagged", CameraTag::Untagged},
      {"maincamera", CameraTag::Untagged},
  };
  for (const auto& [text, tag] : cases) EXPECT_EQ(Cameras::GetCameraTag(MakeCamera(text)), tag) << text;
  EXPECT_EQ(Cameras::GetCameraTag(nullptr), CameraTag::Untagged);
  Camera* loading = MakeCamera("Loading");
  EXPECT_NE(Cameras::GetCameraInTag(CameraTag::Loading), nullptr);
  // The loop above made an object tagged "SceneCamera", but its text resolves to Untagged, so the
  // lookup finds nothing.
  EXPECT_EQ(Cameras::GetCameraInTag(CameraTag::SceneCamera), nullptr);
  (void)loading;
}

TEST_F(PipelineTest, SrpManagerLendsPercentSizedTexturesAndTakesThemBack) {
  const int lentBefore = RenderStats::lentTemporaries();
  SetCameraSize(1334, 768);
  SRPManager& manager = SRPManager::Instance();
  auto* full = manager.GetTemporaryRT(RtDimensionSize::Full, 0, Format::Default);
  auto* half = manager.GetTemporaryRT(50, 24);
  // The integer overload takes a ColorRtForamt value, not the engine's own format number.
  auto* third = manager.GetTemporaryRT(30, 16, static_cast<int>(ColorRtForamt::ARGBHalf));
  ASSERT_TRUE(full && half && third);
  EXPECT_EQ(full->width(), 1334);
  EXPECT_EQ(full->height(), 768);
  EXPECT_EQ(half->width(), 667);
  EXPECT_EQ(half->height(), 384);
  EXPECT_EQ(half->depth(), 24);
  EXPECT_EQ(third->format(), Format::ARGBHalf);
  EXPECT_EQ(manager.renderTexturesList().size(), 3u);

  LogCapture log;
  // These three calls may log one manager error in total, and the lent count drops by one, from
  // three to two. The repeated release must therefore stop in the manager, before the engine sees
  // it and logs its own error.
  manager.ReleaseTemporaryRT(half);
  manager.ReleaseTemporaryRT(half);
  manager.ReleaseTemporaryRT(nullptr);
  EXPECT_EQ(log.CountContaining(LogType::Error, "[SRPManager] ReleaseTemporaryRT:"), 1);
  EXPECT_EQ(log.CountContaining(LogType::Error, "[RenderTexture]"), 0);
  EXPECT_EQ(RenderStats::lentTemporaries(), lentBefore + 2);

  // Stopping the game returns the two textures still listed. The one already released has left the
  // list, so it is not returned twice.
  manager.OnGameStop();
  EXPECT_TRUE(manager.renderTexturesList().empty());
  EXPECT_EQ(RenderStats::lentTemporaries(), lentBefore);
  EXPECT_EQ(log.CountContaining(LogType::Error, "[RenderTexture]"), 0);
}

TEST_F(PipelineTest, SrpManagerRefusesBadScriptArguments) {
  struct Case {
    int size, depth, format;
    const char* error;
  } cases[] = {
      {55, 0, 7, "[SRPManager] GetTemporaryRT: 55 is not a render-texture size"},
      {0, 0, 7, "[SRPManager] GetTemporaryRT: 0 is not a render-texture size"},
      {110, 0, 7, "[SRPManager] GetTemporaryRT: 110 is not a render-texture size"},
      {100, 8, 7, "[SRPManager] GetTemporaryRT: 8 is not a depth-buffer size"},
      {100, -16, 7, "[SRPManager] GetTemporaryRT: -16 is not a depth-buffer size"},
      {100, 0, 1, "[SRPManager] GetTemporaryRT: 1 is not a colour format"},
      {100, 0, 99, "[SRPManager] GetTemporaryRT: 99 is not a colour format"},
  };
  const int lent = RenderStats::lentTemporaries();
  for (const Case& c : cases) {
    // A new capture for each row keeps earlier messages out, because the check compares the full
    // list of errors and one extra message would fail it.
    LogCapture log;
    EXPECT_EQ(SRPManager::Instance().GetTemporaryRT(c.size, c.depth, c.format), nullptr);
    EXPECT_EQ(log.Texts(LogType::Error), std::vector<std::string>{c.error});
  }
  // A refused request must neither borrow a texture nor leave an entry in the manager's list.
  EXPECT_EQ(RenderStats::lentTemporaries(), lent);
  EXPECT_TRUE(SRPManager::Instance().renderTexturesList().empty());
}

TEST_F(PipelineTest, PipelineObjectPoolCountsAndRefusesASecondRelease) {
  struct Record {
    int value = 0;
  };
  int cleared = 0;
  Qel::Rendering::SRP::ObjectPool<Record> pool([&](Record& r) {
    r.value = 0;
    ++cleared;
  });
  auto a = pool.Get();
  auto b = pool.Get();
  EXPECT_EQ(pool.newCount, 2);
  // Moving a into the pool empties it, so the address is kept here to present the same record a
  // second time.
  Record* rawA = a.get();
  pool.Release(std::move(a));
  pool.Release(std::move(b));
  LogCapture log;
  pool.Release(std::unique_ptr<Record>(rawA));
  EXPECT_EQ(log.Count(LogType::Error, "Internal error. Trying to destroy object that is already released to pool."), 1);
  // Two runs of the callback cover both records' full round trip. The refused release adds none,
  // and it leaves newCount at 0 instead of taking it negative.
  EXPECT_EQ(cleared, 2);
  EXPECT_EQ(pool.newCount, 0);
  EXPECT_EQ(&SRPManager::Instance(), &Singleton<SRPManager>::Instance());
}

}  // namespace
