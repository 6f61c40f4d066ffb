// The shared shader constants as the device holds them after a frame, the
// device-fact cache and the pipeline's object-name cache.
#include "render/pipeline/shader_constants.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "render/pipeline/cameras.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/pipeline_util.h"
#include "render/pipeline/srp_engine.h"
#include "runtime/clock.h"
#include "runtime/scene/game_object.h"
#include "runtime/render/light.h"
#include "runtime/screen.h"
#include "runtime/render/system_info.h"
#include "runtime/tests/test_engine.h"
#include "runtime/scene/transform.h"

namespace {

using namespace Qel::Rendering::SRP;
using Runtime::Camera;
using Runtime::Graphics;
using Runtime::RenderDevice;

// Six decimals in the same form as the recorded globals, so both compare as text. The rounding is
// also the tolerance: 1 + 1/1920 appears as 1.000521.
std::string Vec(const Runtime::Vector4& v) {
  return fmt::format("({:.6f}, {:.6f}, {:.6f}, {:.6f})", v.x, v.y, v.z, v.w);
}

// Renders frames through the pipeline and reads the recorded globals back. The state involved is
// static, so each test starts from reset values and has to leave none of its own behind.
class ShaderConstantsTest : public RuntimeTest::EngineTest {
 protected:
  void SetUp() override {
    SRPEngine::ResetForTests();
    Graphics::Reset();
    RenderDevice::Reset();
    Cameras::Reset();
    Runtime::RenderSettings::Reset();
    Graphics::SetRenderPipelineAsset(Runtime::New<QelRenderPipelineAsset>());
    SRPEngine::StartUpEngine();
  }
  void TearDown() override {
    SRPEngine::ResetForTests();
    Graphics::Reset();
    RenderDevice::Reset();
    Cameras::Reset();
    Runtime::RenderSettings::Reset();
    // The colour-space test ends on Gamma and the screen test writes its own sizes, so these
    // statics are put back by hand.
    Graphics::colorSpace = Runtime::ColorSpace::Linear;
    Runtime::Screen::width = screenWidth_;
    Runtime::Screen::height = screenHeight_;
    RuntimeTest::EngineTest::TearDown();
  }
  // The last frame's globals as the shaders saw them.
  static Runtime::TraceReader Globals() { return Runtime::TraceReader(RenderDevice::lastFrame()); }
  Camera* MakeCamera(const char* name, const char* tag) {
    auto* go = Runtime::GameObject::Create(name);
    go->SetTag(tag);
    return go->AddComponent<Camera>();
  }

 private:
  // Read when the fixture is constructed, before SetUp and the test body run, so TearDown can
  // restore the size found at the start.
  int screenWidth_ = Runtime::Screen::width, screenHeight_ = Runtime::Screen::height;
};

// The expected vector is (t / 20, t, 2t, 3t): with t = 10 that is 0.5, 10, 20 and 30. The unscaled
// 0.25 s would give 0.0125 in x, so the time scale is proved as well.
TEST_F(ShaderConstantsTest, TimeIsAFrameValueOfTheScaledGameTime) {
  // One engine frame of 0.25 s at time scale 40: the scaled time is 10 s.
  clock.SetFrameDelta(0.25);
  Runtime::Time::SetTimeScale(40.0f);
  engine->RunFrame();
  ASSERT_EQ(Runtime::Time::time(), 10.0f);
  Camera* main = MakeCamera("Main", "MainCamera");
  Graphics::RenderFrame(std::vector<Camera*>{main});
  EXPECT_EQ(Globals().Global("_Time"), "(0.500000, 10.000000, 20.000000, 30.000000)");
  EXPECT_EQ(Vec(ShaderConstants::TimeValue(0.0f)), "(0.000000, 0.000000, 0.000000, 0.000000)");
}

// The probe's constant term is multiplied by the reflection intensity before any encoding. Red is
// 0.5 * 0.5 = 0.25, which stays 0.25 in Linear and becomes 0.537099 in Gamma; encoding first would
// give 0.735357 * 0.5, about 0.3677. The intensity itself travels unencoded in w.
TEST_F(ShaderConstantsTest, AmbientAndShadowColoursAreInTheActiveColourSpace) {
  using Runtime::RenderSettings;
  RenderSettings::ambientProbe(0, 0) = 0.5f;
  RenderSettings::ambientProbe(1, 0) = 0.25f;
  RenderSettings::ambientProbe(2, 0) = 1.0f;
  RenderSettings::ambientProbe(0, 1) = 9.0f;  // only the constant term counts
  RenderSettings::reflectionIntensity = 0.5f;
  RenderSettings::subtractiveShadowColor = {0.5f, 0.25f, 1.0f, 1.0f};
  struct Case {
    Runtime::ColorSpace space;
    const char *glossy, *shadow;
  };
  const Case cases[] = {
      // Linear: the probe as it is, the sRGB shadow colour linearised.
      {Runtime::ColorSpace::Linear, "(0.250000, 0.125000, 0.500000, 0.500000)",
       "(0.214041, 0.050876, 1.000000, 1.000000)"},
      // Gamma: the probe gamma-encoded, the shadow colour as it is.
      {Runtime::ColorSpace::Gamma, "(0.537099, 0.388573, 0.735357, 0.500000)",
       "(0.500000, 0.250000, 1.000000, 1.000000)"},
  };
  Camera* main = MakeCamera("Main", "MainCamera");
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.space));
    Graphics::colorSpace = c.space;
    Graphics::RenderFrame(std::vector<Camera*>{main});
    EXPECT_EQ(Globals().Global("_GlossyEnvironmentColor"), c.glossy);
    EXPECT_EQ(Globals().Global("_SubtractiveShadowColor"), c.shadow);
  }
}

// x and y are the pixel size, z is 1 + 1/width and w is 1 + 1/height. Half of 1920 x 1080 gives
// 960 x 540, so z is 1 + 1/960 = 1.001042; a 1 x 1 screen gives 2 in both.
TEST_F(ShaderConstantsTest, ScreenParamsAreThePixelRectangleAndPositionFollowsEachCamera) {
  struct Case {
    int width, height;
    Runtime::Rect viewport;
    float mainCameraScale;
    const char* params;
  };
  const Runtime::Rect full{0, 0, 1, 1};
  const Case cases[] = {
      {1920, 1080, full, 1.0f, "(1920.000000, 1080.000000, 1.000521, 1.000926)"},
      {1334, 768, full, 1.0f, "(1334.000000, 768.000000, 1.000750, 1.001302)"},
      {1, 1, full, 1.0f, "(1.000000, 1.000000, 2.000000, 2.000000)"},
      // The viewport's pixels, not the whole screen.
      {1920, 1080, {0.5f, 0, 0.5f, 0.5f}, 1.0f, "(960.000000, 540.000000, 1.001042, 1.001852)"},
      // Kept as it is: a main camera drawn at 75 % still reports its pixel rectangle.
      {1920, 1080, full, 0.75f, "(1920.000000, 1080.000000, 1.000521, 1.000926)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    Runtime::Screen::width = c.width;
    Runtime::Screen::height = c.height;
    Cameras::SetMainCameraScale(c.mainCameraScale);
    Camera* main = MakeCamera("Main", "MainCamera");
    main->SetRect(c.viewport);
    main->transform()->SetPosition({1.0f, 2.0f, -3.0f});
    Graphics::RenderFrame(std::vector<Camera*>{main});
    EXPECT_EQ(Globals().Global("_ScreenParams"), c.params);
    EXPECT_EQ(Globals().Global("_WorldSpaceCameraPos"), "(1.000000, 2.000000, -3.000000, 0.000000)");
    // Each round makes its own camera; destroying it here keeps a second object tagged MainCamera
    // out of the next round.
    Runtime::Object::DestroyImmediate(main->gameObject());
  }
}

TEST_F(ShaderConstantsTest, ItIsTheThirdParticipant) {
  Camera* main = MakeCamera("Main", "MainCamera");
  Graphics::RenderFrame(std::vector<Camera*>{main});
  auto* pipeline = static_cast<QelRenderPipeline*>(Graphics::currentPipeline());
  // Stops the test before the index below could run past the end. Index 2 is the third entry, so a
  // participant added ahead of it fails this test.
  ASSERT_GE(pipeline->forwardRender()->executeList().size(), 3u);
  EXPECT_EQ(pipeline->forwardRender()->executeList()[2].name, "ShaderConstants");
}

// ---- device facts ----

class SystemInfosTest : public ::testing::Test {
 protected:
  // The answers are cached in static state, so one left by an earlier test would hide the
  // capabilities this one sets.
  void SetUp() override { SystemInfos::Reset(); }
  void TearDown() override {
    SystemInfos::Reset();
    Runtime::SystemInfo::SetCapabilities(saved_);
  }

 private:
  Runtime::GpuCapabilities saved_ = Runtime::SystemInfo::capabilities();
};

// Each query is tried on the simulator, on a real device, and on that device with its capabilities
// withdrawn. The simulator's false must not be kept: the same query has to give the real answer
// once the flag is cleared, with no reset between.
TEST_F(SystemInfosTest, EachAnswerIsAskedOnceAndTheSimulatorKeepsOnlyInstancing) {
  using Query = bool (*)();
  struct Case {
    const char* name;
    Query query;
    bool onSimulator;  // answer with every capability on, simulator set
  };
  const Case cases[] = {
      {"GPUDriven", &SystemInfos::IsSupportGPUDriven, false},
      {"AsyncCompute", &SystemInfos::IsSupportsAsyncCompute, false},
      {"LoadStoreActions", &SystemInfos::IsUseLoadSoreActions, false},
      {"AsyncGPUReadback", &SystemInfos::IsSupportsAsyncGPUReadback, false},
      {"Instancing", &SystemInfos::IsSupportsInstancing, true},
      {"DynamicScale", &SystemInfos::IsSupportsDynamicScale, false},
  };
  Runtime::GpuCapabilities all;
  all.supportsComputeShaders = all.supportsAsyncCompute = all.usesLoadStoreActions = true;
  all.supportsAsyncGPUReadback = all.supportsInstancing = true;
  all.maxComputeBufferInputsVertex = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SystemInfos::Reset();
    Runtime::SystemInfo::SetCapabilities(all);
    SystemInfos::SetIsSimulator(true);
    EXPECT_EQ(c.query(), c.onSimulator);
    SystemInfos::SetIsSimulator(false);
    const bool real = c.query();
    // With the capabilities above on, the real answer is true for each query but dynamic scale,
    // which stays false here too.
    EXPECT_EQ(real, c.query != &SystemInfos::IsSupportsDynamicScale);
    // The answer is kept: a new device profile does not change it, and nothing is asked again.
    Runtime::SystemInfo::SetCapabilities(Runtime::GpuCapabilities{.supportsComputeShaders = false,
                                                                  .usesLoadStoreActions = false,
                                                                  .supportsAsyncGPUReadback = false,
                                                                  .supportsInstancing = false});
    // Zeroed after the profile change, so the count covers only the query that follows.
    Runtime::SystemInfo::ResetQueryCount();
    EXPECT_EQ(c.query(), real);
    EXPECT_EQ(Runtime::SystemInfo::queryCount(), 0);
  }
}

TEST_F(SystemInfosTest, GPUDrivenNeedsFourComputeBuffersInVertexPrograms) {
  for (int buffers : {3, 4}) {
    // Without this the false kept for 3 buffers would also be returned for 4.
    SystemInfos::Reset();
    Runtime::GpuCapabilities caps;
    caps.supportsComputeShaders = true;
    caps.maxComputeBufferInputsVertex = buffers;
    Runtime::SystemInfo::SetCapabilities(caps);
    EXPECT_EQ(SystemInfos::IsSupportGPUDriven(), buffers >= 4) << buffers;
  }
  // Clears the true kept from the round with 4 buffers, which would otherwise answer for the
  // device without compute shaders.
  SystemInfos::Reset();
  Runtime::GpuCapabilities noCompute;
  noCompute.supportsComputeShaders = false;
  Runtime::SystemInfo::SetCapabilities(noCompute);
  EXPECT_FALSE(SystemInfos::IsSupportGPUDriven());
}

// ---- object names ----

class PipelineObjectNamesTest : public RuntimeTest::EngineTest {};

// Walks the cache through one full turn. Slots 0 to 8191 go to o0 to o8191, the wrap empties the
// map, and the next new object starts again at slot 0.
TEST_F(PipelineObjectNamesTest, The8193rdObjectTakesSlotZeroAndTheFirstIsLookedUpAfresh) {
  auto& names = ObjectNames::Instance();
  ASSERT_EQ(names.capacity(), 8192);
  // The module engine's cache is the same design with its own size.
  EXPECT_EQ(SrpEngine::ObjectNames::Instance().capacity(), 1024);
  // Start at slot 0: the cache is process-wide.
  std::vector<Runtime::GameObject*> objects;
  // Each new object's name uses one slot, so fillers move the index on until it wraps. If it is at
  // 0 already, the loop does not run.
  while (names.curSlotIndex() != 0) {
    objects.push_back(Runtime::GameObject::Create("filler"));
    names.GetObjectName(objects.back());
  }
  // Forgets the fillers' pointers without destroying the objects, so that front() below is o0.
  objects.clear();
  objects.push_back(Runtime::GameObject::Create("o0"));
  EXPECT_EQ(names.GetObjectName(objects.back()), "o0");
  EXPECT_EQ(names.SlotOf(objects.back()), 0);
  for (int i = 1; i < ObjectNames::MAX_SLOT_SIZE; ++i) {
    objects.push_back(Runtime::GameObject::Create("o" + std::to_string(i)));
    ASSERT_EQ(names.GetObjectName(objects.back()), "o" + std::to_string(i));
  }
  EXPECT_EQ(names.curSlotIndex(), 0);
  EXPECT_EQ(names.SlotOf(objects.front()), -1);  // the map started over

  Runtime::GameObject* next = Runtime::GameObject::Create("o8192");
  EXPECT_EQ(names.GetObjectName(next), "o8192");
  EXPECT_EQ(names.SlotOf(next), 0);
  // The first object's name is read again, into the next slot.
  objects.front()->SetName("first, renamed");
  EXPECT_EQ(names.GetObjectName(objects.front()), "first, renamed");
  EXPECT_EQ(names.SlotOf(objects.front()), 1);
  // Writes both the cached name and the object's own, as the two checks below show.
  names.SetObjectName(next, "again");
  EXPECT_EQ(names.GetObjectName(next), "again");
  EXPECT_EQ(next->name(), "again");
}

}  // namespace
