// The post-effect components: the timed screen distortion driven from Lua,
// the mip bias, and the water wave over whole frames.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "render/features/post_effect_helper.h"
#include "render/features/post_effects_lua.h"
#include "render/features/water_wave.h"
#include "render/post/tests/post_fixture.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/screen.h"

namespace {

using namespace PostTest;
using Qel::Rendering::SRP::MipmapControl;
using Qel::Rendering::SRP::PostEffectHelper;
using Qel::Rendering::SRP::WaterWave;
using Qel::Rendering::SRP::WaterWaveCom;
using Runtime::Lua::LuaState;

// Drives a PostEffectHelper through its Lua binding and reads the outcome from the Distortion in
// the profile of the camera's Volume. Each test adds the helper itself, which leaves room to
// change the profile first, then starts a run from a script and advances engine frames of 0.1 s.
class PostEffectHelperTest : public RuntimeTest::EngineTest {
 protected:
  void SetUp() override {
    state.Start();
    state.BeginModule(nullptr);
    Qel::Rendering::SRP::Lua::RegisterPostEffectHelper(state);
    state.EndModule();
    camera = Runtime::GameObject::Create("Main");
    camera->AddComponent<Camera>();
    profile = Runtime::New<Runtime::VolumeProfile>();
    distortion = profile->Add<Distortion>();
    // The Volume shares this profile, so `distortion` points at the very instance the helper
    // writes to and the tests can read its values directly.
    camera->AddComponent<Runtime::Volume>()->SetSharedProfile(profile);
  }
  void TearDown() override {
    // The camera goes first because its Volume refers to the profile; both go while the base
    // fixture is still up.
    Runtime::Object::DestroyImmediate(camera);
    Runtime::Object::DestroyImmediate(profile);
    EngineTest::TearDown();
  }
  // Needs the helper already on the camera: it is looked up on each call and bound to the global
  // `helper` that the scripts use.
  void Run(const std::string& code) {
    PostEffectHelper* helper = camera->GetComponent<PostEffectHelper>();
    Runtime::Lua::Push(state.L(), helper);
    lua_setglobal(state.L(), "helper");
    state.DoString(code);
  }
  // The wave strength after each frame, until the distortion is off.
  std::vector<float> Series(int most = 30) {
    std::vector<float> out;
    // The mode is tested before and after the frame, so the frame that switches the distortion off
    // adds no value. `most` bounds the loop if it never switches off. `distortion` must not be
    // null here.
    for (int i = 0; i < most && distortion->mode.value() == DistortionMode::Wave; ++i) {
      engine->RunFrame();
      if (distortion->mode.value() == DistortionMode::Wave) out.push_back(distortion->waveStrength.value());
    }
    return out;
  }
  static void ExpectSeries(const std::vector<float>& actual, const std::vector<float>& expected) {
    // A failed ASSERT leaves this helper but not the calling test; the size check keeps the
    // indexing below in range.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5) << i;
  }

  LuaState state;
  Runtime::GameObject* camera = nullptr;
  Runtime::VolumeProfile* profile = nullptr;
  Distortion* distortion = nullptr;
};

TEST_F(PostEffectHelperTest, TwoRunsThenOff) {
  camera->AddComponent<PostEffectHelper>();
  Run("helper:StartDistortion(1, 0, 0.5, 20, 2)");
  EXPECT_TRUE(distortion->active);
  EXPECT_FLOAT_EQ(distortion->totalFactor.value(), 20.0f);
  // Going from 1 to 0 over 0.5 s takes 0.2 off per 0.1 s frame. The second run spends a frame of
  // its own on the starting 1.0, which gives 5 + 1 + 5 = 11 values; the twelfth frame switches
  // off.
  ExpectSeries(Series(), {0.8f, 0.6f, 0.4f, 0.2f, 0.0f, 1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.0f});
  EXPECT_EQ(distortion->mode.value(), DistortionMode::Off);
  EXPECT_FALSE(distortion->active);
  EXPECT_FALSE(camera->GetComponent<PostEffectHelper>()->IsPlaying());
}

TEST_F(PostEffectHelperTest, NoLoopsPlaysOnce) {
  camera->AddComponent<PostEffectHelper>();
  Run("helper:StartDistortion(1, 0, 0.5, 20, 0)");
  // A loop count of 0 still plays one run: five values, then off in the sixth frame.
  ExpectSeries(Series(), {0.8f, 0.6f, 0.4f, 0.2f, 0.0f});
  EXPECT_EQ(distortion->mode.value(), DistortionMode::Off);
}

TEST_F(PostEffectHelperTest, AProfileWithoutDistortionDoesNothing) {
  profile->Remove<Distortion>();
  // The component the fixture pointed at has left the profile, so the pointer is cleared too.
  distortion = nullptr;
  camera->AddComponent<PostEffectHelper>();
  Run("helper:StartDistortion(1, 0, 0.5, 20, 2)");
  EXPECT_FALSE(camera->GetComponent<PostEffectHelper>()->IsPlaying());
  // The helper's update must also cope with the absent distortion, not just the start call.
  engine->RunFrame();
}

// A run of no length ends at once each frame, never 0/0.
TEST_F(PostEffectHelperTest, ATimeOfZeroGivesNoNaN) {
  camera->AddComponent<PostEffectHelper>();
  Run("helper:StartDistortion(1, 0.25, 0, 20, 3)");
  const auto series = Series();
  // Three loops of no length: two frames show the end value 0.25 and the third switches off.
  ASSERT_EQ(series.size(), 2u);
  for (float v : series) EXPECT_FALSE(std::isnan(v));
  EXPECT_FLOAT_EQ(series[0], 0.25f);
  EXPECT_EQ(distortion->mode.value(), DistortionMode::Off);
}

// A frame of no time inside a run of no length: at its end, not 0/0.
TEST_F(PostEffectHelperTest, AZeroDeltaFrameInARunOfNoLengthGivesNoNaN) {
  camera->AddComponent<PostEffectHelper>();
  Run("helper:StartDistortion(1, 0.25, 0, 20, 3)");
  clock.SetFrameDelta(0.0);
  engine->RunFrame();
  EXPECT_FALSE(std::isnan(distortion->waveStrength.value()));
  // The end value 0.25 is expected although no time has passed, not the starting 1. NaN would fail
  // this comparison too; the check above just names the cause.
  EXPECT_FLOAT_EQ(distortion->waveStrength.value(), 0.25f);
}

TEST(MipmapControlTest, BiasWhileEnabled) {
  Runtime::FakeClock clock{0.1};
  Runtime::Engine engine(clock);
  auto* a = Runtime::New<Runtime::Texture2D>(4, 4);
  auto* b = Runtime::New<Runtime::Texture2D>(4, 4);
  // A bias of its own beforehand lets the check after disabling tell a reset to 0 from a return to
  // the old 0.5.
  a->SetMipMapBias(0.5f);
  auto* go = Runtime::GameObject::Create("Ground");
  // Inactive while the list is filled, so that enabling already finds both textures.
  go->SetActive(false);
  auto* control = go->AddComponent<MipmapControl>();
  control->textures = {a, b};
  go->SetActive(true);
  EXPECT_FLOAT_EQ(a->mipMapBias(), -1.0f);
  EXPECT_FLOAT_EQ(b->mipMapBias(), -1.0f);
  control->SetEnabled(false);
  EXPECT_FLOAT_EQ(a->mipMapBias(), 0.0f);
  EXPECT_FLOAT_EQ(b->mipMapBias(), 0.0f);
  // Without textures nothing happens.
  go->AddComponent<MipmapControl>()->SetEnabled(false);
  // The component's object goes before the textures its list refers to.
  Runtime::Object::DestroyImmediate(go);
  Runtime::Object::DestroyImmediate(a);
  Runtime::Object::DestroyImmediate(b);
}

// Runs a WaterWaveCom on the main camera over rendered frames. The wave's state is read from its
// feature's waveParams, its picture from the trace of the back buffer.
class WaterWaveTest : public PostFixture {
 protected:
  void SetUp() override {
    PostFixture::SetUp();
    // The screen size is static, shared by all tests in the process, so TearDown has to put the
    // defaults back.
    Runtime::Screen::width = 1280;
    Runtime::Screen::height = 720;
    waveShader = MakeShader("Hidden/WaterWave", {}, 2000);
    main = MakeCamera("Main", "MainCamera");
    wave = main->gameObject()->AddComponent<WaterWaveCom>();
    wave->shader = waveShader;
    Frame({main});  // the camera's size is known from here on
  }
  void TearDown() override {
    Runtime::Screen::width = Cameras::kDefaultWidth;
    Runtime::Screen::height = Cameras::kDefaultHeight;
    PostFixture::TearDown();
  }
  // One engine frame (the component's update), then a rendered frame.
  void Step() {
    // The update comes first so that the rendered frame uses this step's strength.
    engine->RunFrame();
    Frame({main});
  }
  Runtime::Shader* waveShader = nullptr;
  Camera* main = nullptr;
  WaterWaveCom* wave = nullptr;
};

TEST_F(WaterWaveTest, StrengthOverTimeThenRemoval) {
  wave->StartWave(1, 0, 2, 2.5f, 20);
  ASSERT_NE(wave->waterWave(), nullptr);
  // y carries the current strength, here the starting 1, and z the last argument, 20.
  const Runtime::Vector4 p = wave->waterWave()->waveParams;
  EXPECT_NEAR(p.x, 0.0027466f, 1e-6);
  EXPECT_FLOAT_EQ(p.y, 1.0f);
  EXPECT_FLOAT_EQ(p.z, 20.0f);
  EXPECT_FLOAT_EQ(p.w, 0.0f);
  for (int i = 0; i < 10; ++i) Step();
  // Ten steps make 1 s of the 2 s, so the strength is halfway from 1 to 0.
  EXPECT_NEAR(wave->waterWave()->waveParams.y, 0.5f, 1e-5);
  EXPECT_TRUE(HasBuffer("Main", "Water Wave"));
  // `rfind(text, 0) == 0` is a prefix test: the final blit reads what the wave shader drew.
  EXPECT_EQ(Reader().BackBuffer().rfind("Hidden/FinalBlit#0(Hidden/WaterWave#-1(", 0), 0u) << Reader().BackBuffer();
  // A second call while it plays changes nothing.
  wave->StartWave(0.2f, 0, 9, 2.5f, 20);
  // A restart would have shown 0.2 here.
  EXPECT_NEAR(wave->waterWave()->waveParams.y, 0.5f, 1e-5);
  for (int i = 0; i < 9; ++i) Step();
  EXPECT_TRUE(wave->isPlaying());  // 1.9 s
  Step();
  // The second step brings the time to 2.1 s, so the end does not hang on how twenty float steps
  // of 0.1 add up.
  Step();
  EXPECT_FALSE(wave->isPlaying());  // past 2 s
  EXPECT_EQ(wave->waterWave(), nullptr);
  Frame({main});
  EXPECT_FALSE(HasBuffer("Main", "Water Wave"));
  EXPECT_TRUE(Features::Instance().linkList().empty());
  // After it ended a new call starts a fresh wave.
  wave->StartWave(1, 0, 2, 2.5f, 20);
  EXPECT_NE(wave->waterWave(), nullptr);
}

TEST_F(WaterWaveTest, DisablingRemovesTheFeatureAtOnce) {
  wave->StartWave(1, 0, 2, 2.5f, 20);
  Step();
  wave->SetEnabled(false);
  EXPECT_FALSE(wave->isPlaying());
  // The removal may still be waiting in the queue at this point; the next frame has to carry it
  // out.
  EXPECT_TRUE(Features::Instance().linkList().empty() || Features::Instance().pendingCount() > 0);
  Frame({main});
  EXPECT_FALSE(HasBuffer("Main", "Water Wave"));
}

// The camera draws into its own target until the wave asks for the intermediates.
TEST_F(WaterWaveTest, ACameraWithoutIntermediatesSwitchesToThem) {
  // These are the flags left by the frame rendered in SetUp, before any wave.
  EXPECT_EQ(Forward().context().attributeFlags.at(0) & AttributeFlag::Intermediate, 0);
  wave->StartWave(1, 0, 2, 2.5f, 20);
  Frame({main});
  EXPECT_NE(Forward().context().attributeFlags.at(0) & AttributeFlag::Intermediate, 0);
  EXPECT_TRUE(HasBuffer("Main", "Water Wave"));
}

// The wave after an uber pass: the uber draw goes into the next
// intermediate, the wave ripples it, and the draw pass's final blit
// delivers both.
TEST_F(WaterWaveTest, AfterBloomTheUberPassLeavesTheFinalBlit) {
  SetMasks(PipelinePostProcessingSetting::Bloom, 0);
  AddVolume(main)->TryGet<Bloom>()->intensity.Override(1.0f);
  wave->StartWave(1, 0, 2, 2.5f, 20);
  Frame({main});
  // Read from the inside out: the uber pass feeds the wave, and the wave feeds the final blit.
  EXPECT_EQ(Reader().BackBuffer().rfind("Hidden/FinalBlit#0(Hidden/WaterWave#-1(Hidden/PostProcessing/Uber#-1(", 0),
            0u)
      << Reader().BackBuffer();
  EXPECT_TRUE(Trace().unsubmitted().empty());
}

TEST_F(WaterWaveTest, AZeroDeltaFrameOfAWaveOfNoLengthGivesNoNaN) {
  wave->StartWave(1, 0.5f, 0, 2.5f, 20);
  clock.SetFrameDelta(0.0);
  Step();
  // A wave of no length is still there after its first frame, showing its end value 0.5.
  ASSERT_NE(wave->waterWave(), nullptr);
  EXPECT_FALSE(std::isnan(wave->waterWave()->waveParams.y));
  EXPECT_FLOAT_EQ(wave->waterWave()->waveParams.y, 0.5f);
}

// Without a camera the wave counts as playing until disabled.
TEST(WaterWaveComTest, WithoutACameraItPlaysUntilDisabled) {
  Runtime::FakeClock clock{0.1};
  Runtime::Engine engine(clock);
  auto* go = Runtime::GameObject::Create("NoCamera");
  auto* wave = go->AddComponent<WaterWaveCom>();
  wave->StartWave(1, 0, 2, 2.5f, 20);
  EXPECT_FALSE(wave->isPlaying());  // no shader: ignored
  wave->shader = Runtime::New<Runtime::Shader>("Hidden/WaterWave");
  wave->StartWave(1, 0, 2, 2.5f, 20);
  EXPECT_TRUE(wave->isPlaying());
  // Playing, yet with no feature made, as there is no camera to add it to.
  EXPECT_EQ(wave->waterWave(), nullptr);
  // 3 s of frames, well past the 2 s asked for: the duration does not end a wave that has no
  // camera.
  for (int i = 0; i < 30; ++i) engine.RunFrame();
  EXPECT_TRUE(wave->isPlaying());
  wave->SetEnabled(false);
  EXPECT_FALSE(wave->isPlaying());
  Runtime::Object::DestroyImmediate(go);
}

}  // namespace
