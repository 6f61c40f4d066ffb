// Forward lights: the main-light choice, the per-object light-index remap,
// the main and additional light constants as the shaders read them after a
// frame, the light state cleared at the frame start, and the participant's
// place in the frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>

#include "render/pipeline/forward_light.h"
#include "render/pipeline/pipeline_util.h"
#include "render/pipeline/tests/frame_test.h"
#include "runtime/log.h"
#include "runtime/render/light.h"

namespace {

using namespace Qel::Rendering::SRP;
using Runtime::Camera;
using Runtime::Graphics;
using Runtime::Light;
using Runtime::LightType;
using Runtime::RenderDevice;
using Runtime::Vector4;

// Checks the light code on two levels: two tests hand ready-made lists straight to
// RemapLightIndices and GetMainLightIndex, while the others render whole frames. In a frame test
// MakeLight fills the scene, Frame renders the cameras, and a recording feature copies the light
// map and counts as a camera ends. What the shaders would read comes back as text and is parsed
// into vectors for comparison. That text belongs to the last frame, so it has to be read after the
// Frame call it concerns and before the next one. Expected indices rely on visible lights keeping
// the order in which the test made them.
std::vector<int> Identity(int count) {
  std::vector<int> map(static_cast<std::size_t>(count));
  std::iota(map.begin(), map.end(), 0);
  return map;
}

TEST(ForwardLightRemap, TheMainLightLeavesTheMapAndLightsPastThirtyTwoGetNone) {
  struct Case {
    const char* name;
    std::vector<int> map;
    int main;
    std::vector<int> expected;
  };
  // Starts with 41 entries of -1 and writes 0 to 31 at indices 1 to 32. Index 0, the main light,
  // and indices 33 to 40, past the limit, stay -1.
  std::vector<int> fortyOnePastMain(41, -1);
  std::iota(fortyOnePastMain.begin() + 1, fortyOnePastMain.begin() + 33, 0);
  // Without a main light nothing shifts, so 0 to 31 stay in place and the last eight entries
  // become -1.
  std::vector<int> fortyNoMain = Identity(40);
  std::fill(fortyNoMain.begin() + 32, fortyNoMain.end(), -1);
  // The main light sits at index 33, after the limit is reached at index 31. No entry is lowered
  // on its account, and both 32 and 33 end as -1.
  std::vector<int> mainBeyondThirtyTwo = Identity(34);
  std::fill(mainBeyondThirtyTwo.begin() + 32, mainBeyondThirtyTwo.end(), -1);
  const Case cases[] = {
      {"main in the middle", Identity(5), 2, {0, 1, -1, 2, 3}},
      {"main first", Identity(3), 0, {-1, 0, 1}},
      {"main last", Identity(3), 2, {0, 1, -1}},
      {"no main light", Identity(4), -1, {0, 1, 2, 3}},
      {"only the main light", Identity(1), 0, {-1}},
      {"no visible lights", {}, -1, {}},
      {"main then 40 point lights", Identity(41), 0, fortyOnePastMain},
      {"40 lights, no main", Identity(40), -1, fortyNoMain},
      // The walk ends at the 32nd additional light, before it reaches the main one.
      {"main beyond the 32nd", Identity(34), 33, mainBeyondThirtyTwo},
      // Entries are lowered from what the engine gave, not renumbered.
      {"engine entries kept relative", {5, 7, 9}, 1, {5, -1, 8}},
  };
  for (const Case& c : cases) {
    // The remap edits the map in place, so it works on a copy and the case table stays const.
    std::vector<int> map = c.map;
    ForwardLight::RemapLightIndices(map, c.main);
    EXPECT_EQ(map, c.expected) << c.name;
  }
}

// Parses the device's text of a vector, "(x, y, z, w)", or of an array, "[(..), (..)]".
std::vector<Vector4> ParseVectors(const std::string& text) {
  std::vector<Vector4> out;
  // Each '(' starts one attempt, so the brackets and commas of an array are skipped without
  // special handling. Text with no '(' gives an empty list.
  for (std::size_t at = text.find('('); at != std::string::npos; at = text.find('(', at + 1)) {
    Vector4 v;
    // A group counts only when all four numbers parse; a partial one is dropped, which callers
    // notice as a wrong size.
    if (std::sscanf(text.c_str() + at, "(%f, %f, %f, %f)", &v.x, &v.y, &v.z, &v.w) == 4) out.push_back(v);
  }
  return out;
}

// Global values as the last frame left them.
std::string GlobalText(const char* name) {
  return Runtime::TraceReader(RenderDevice::lastFrame()).Global(name);
}

// Reads a global that must hold exactly one vector. The size check is an EXPECT because gtest's
// ASSERT macros return without a value and can't be used in a function that returns one.
Vector4 Global(const char* name) {
  const auto values = ParseVectors(GlobalText(name));
  EXPECT_EQ(values.size(), 1u) << name;
  // With nothing to index, -99 stands in, far from the values the tests expect, so the caller's
  // comparison fails as well instead of reading past the end.
  return values.empty() ? Vector4(-99.0f) : values[0];
}

// Does not check the size itself: callers either assert 32 entries first or use at(), which throws
// on a short list and so fails the test.
std::vector<Vector4> GlobalArray(const char* name) {
  return ParseVectors(GlobalText(name));
}

// The light's final colour as the engine gives it.
Vector4 Colour(const Light* light) {
  const Runtime::Color c = light->finalColor();
  return {c.r, c.g, c.b, c.a};
}

// Compares per component, so a failure names the index that is off. The tolerance of 1e-5 also
// absorbs the rounding of values that went through six-decimal text.
void ExpectNear(const Vector4& actual, const Vector4& expected, const char* what) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " [" << i << "]";
}

// Keeps each camera's light-index map as ForwardLight left it, with the
// context's main light and additional-light count.
class KeepLights final : public IFeature {
 public:
  std::vector<std::vector<int>> maps;  // per camera, at its end
  // Filled in step with maps: entry i of all three vectors comes from the same camera end. They
  // grow across frames, so a test that renders twice has to check them in between or count on from
  // there.
  std::vector<std::int32_t> mainLights, additionalCounts;
  using IFeature::Execute;
  void Execute(ProcessStep step, PipelineContext& context) override {
    // Waits for the camera's end because the map is rewritten while the camera is set up; an
    // earlier step could record it before the remap.
    if (step == ProcessStep::CamerRenderEnd) {
      const auto map = context.cullingResults.GetLightIndexMap();
      // Copies the entries, so the record doesn't change when the context moves on to another
      // camera.
      maps.emplace_back(map.begin(), map.end());
      mainLights.push_back(context.mainLightIndex);
      additionalCounts.push_back(context.additionalLightCount);
    }
  }
  void Execute(PassEvent, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override { return 0; }
  std::string_view featureClassName() const override { return "KeepLights"; }
};

// Registers the recording feature for both camera tags the tests use. The registry is given the
// address of a fixture member, which gtest keeps alive until after TearDown.
class ForwardLightFrameTest : public RenderTest::FrameTest {
 protected:
  void SetUp() override {
    RenderTest::FrameTest::SetUp();
    // The sun is set through a static call and would outlast a test, so the settings are reset on
    // both sides of each one.
    Runtime::RenderSettings::Reset();
    SRPEngine::StartUpEngine();
    // The pass event chosen here has no effect on the records, since the PassEvent overload does
    // nothing; the recording hangs on the camera step.
    Features::Instance().AddFeature(&kept, CameraTagFlag::MainCamera | CameraTagFlag::UICamera,
                                    PassEvent::BeforeEarlyDrawPass);
  }
  void TearDown() override {
    Runtime::RenderSettings::Reset();
    RenderTest::FrameTest::TearDown();
  }
  // A light looking along `forward` from `position`.
  Light* MakeLight(const char* name, LightType type, float intensity, Runtime::Vector3 position = {0, 0, 10},
                   Runtime::Vector3 eulerDegrees = {0, 0, 0}) {
    // With no rotation the light looks along +Z, and a yaw of 90 degrees turns it to +X. The
    // default position, 10 along +Z, is in front of the test camera, so a point light placed there
    // is visible.
    auto* go = Runtime::GameObject::Create(name);
    go->transform()->SetPosition(position);
    go->transform()->SetEulerAngles(eulerDegrees);
    auto* light = go->AddComponent<Light>();
    light->SetType(type);
    light->SetIntensity(intensity);
    return light;
  }
  KeepLights kept;
};

TEST_F(ForwardLightFrameTest, TheFrameStartClearsTheLightStateBeforeTheFirstCamera) {
  Camera* main = MakeCamera("Main", "MainCamera");
  Frame({main});
  const auto& names = Forward().executeList();
  auto at = std::find_if(names.begin(), names.end(), [](const PipelineExecuteItem& i) { return i.name == "ForwardLight"; });
  ASSERT_NE(at, names.end());
  // The list entry, the static accessor and the pipeline's own member must be one object;
  // otherwise state read through one would not be what the frame used.
  EXPECT_EQ(at->execute, ForwardLight::impl());
  EXPECT_EQ(at->execute, &Forward().forwardLight());

  Runtime::TraceReader reader(RenderDevice::lastFrame());
  std::vector<std::string> clear;
  for (const auto& pass : reader.Passes())
    if (pass.buffer == "ClearLightState") clear.push_back(pass.kind);
  // Compares the whole sequence, so an extra, missing or reordered command fails too. The scene
  // has no lights, which leaves the zeros checked next to come from this clear.
  EXPECT_EQ(clear, (std::vector<std::string>{"GLOBAL", "KEYWORD", "KEYWORD", "GLOBAL", "GLOBAL"}));
  EXPECT_EQ(GlobalText("_AdditionalLightsCount"), "(0.000000, 0.000000, 0.000000, 0.000000)");
  EXPECT_EQ(GlobalText("_MainLightDirection"), "(0.000000, 0.000000, 0.000000, 0.000000)");
  EXPECT_EQ(GlobalText("_MainLightColor"), "(0.000000, 0.000000, 0.000000, 0.000000)");
  EXPECT_FALSE(RenderDevice::IsGlobalKeywordEnabled("_ADDITIONAL_LIGHTS"));
  EXPECT_FALSE(RenderDevice::IsGlobalKeywordEnabled("_MIXED_LIGHTING_SUBTRACTIVE"));
  EXPECT_TRUE(RenderDevice::lastFrame().unsubmitted().empty());
  // A count of zero shows that the command buffers taken during the frame went back to the pool.
  EXPECT_EQ(Runtime::CommandBufferPool::liveCount(), 0);
}

// The rule over plain visible-light lists, without a frame.
TEST_F(ForwardLightFrameTest, MainLightIsTheSunElseTheFirstStrictlyBrightestDirectionalLight) {
  Light* dimSun = MakeLight("DimSun", LightType::Directional, 0.5f);
  Light* bright = MakeLight("Bright", LightType::Directional, 2.0f);
  Light* alsoBright = MakeLight("AlsoBright", LightType::Directional, 2.0f);
  Light* point = MakeLight("Point", LightType::Point, 9.0f);
  Light* dark = MakeLight("Dark", LightType::Directional, 0.0f);
  Light* gone = MakeLight("Gone", LightType::Directional, 5.0f);
  // Fills in just the type and the light, the two inputs these cases vary.
  auto visible = [](Light* light, LightType type) {
    Runtime::VisibleLight v;
    v.lightType = type;
    v.light = light;
    return v;
  };
  const Runtime::VisibleLight vSun = visible(dimSun, LightType::Directional), vBright = visible(bright, LightType::Directional),
                              vAlso = visible(alsoBright, LightType::Directional), vPoint = visible(point, LightType::Point),
                              vDark = visible(dark, LightType::Directional), vGone = visible(gone, LightType::Directional);
  // Destroyed after vGone took the light, so the list carries an entry whose light no longer
  // exists. At intensity 5 it would beat the 0.5 of DimSun if it were still counted.
  Runtime::Object::DestroyImmediate(gone->gameObject());
  struct Case {
    const char* name;
    std::vector<Runtime::VisibleLight> lights;
    const Light* sun;
    std::int32_t expected;
  };
  // In the second case the point light's 9 is ignored, Bright takes the lead with 2, and
  // AlsoBright's equal 2 does not replace it, giving index 1. The same strict comparison keeps a
  // light of intensity 0 from being chosen. A sun missing from the list falls back to the
  // brightness rule, here index 0.
  const Case cases[] = {
      {"the dimmer sun wins", {vBright, vSun}, dimSun, 1},
      {"equal lights: the first", {vPoint, vBright, vAlso}, nullptr, 1},
      {"a brighter later light", {vSun, vBright}, nullptr, 1},
      {"a point light is never main", {vPoint}, nullptr, -1},
      {"intensity 0 is never main", {vDark}, nullptr, -1},
      {"a gone light is skipped", {vGone, vSun}, nullptr, 1},
      {"a sun that is not visible", {vBright}, dimSun, 0},
      {"nothing visible", {}, dimSun, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(RenderPipelineUtil::GetMainLightIndex(c.lights, c.sun), c.expected) << c.name;
}

TEST_F(ForwardLightFrameTest, TheSceneSunIsTheMainLightEvenWhenDimmer) {
  Light* bright = MakeLight("Bright", LightType::Directional, 2.0f, {}, {90, 0, 0});
  Light* sun = MakeLight("Sun", LightType::Directional, 0.5f, {}, {0, 90, 0});
  // Without this call Bright, at 2.0 against 0.5, would be the main light at index 0.
  Runtime::RenderSettings::SetSun(sun);
  Frame({MakeCamera("Main", "MainCamera")});
  EXPECT_EQ(kept.mainLights, std::vector<std::int32_t>{1});
  // The sun looks along +X: the shaders get the direction towards it.
  ExpectNear(Global("_MainLightDirection"), {-1, 0, 0, 0}, "direction");
  ExpectNear(Global("_MainLightColor"), Colour(sun), "colour");
  EXPECT_FALSE(RenderDevice::IsGlobalKeywordEnabled("_MIXED_LIGHTING_SUBTRACTIVE"));
  // Bright comes before the main light, so it keeps slot 0 and only the sun's entry turns into -1.
  EXPECT_EQ(kept.maps, (std::vector<std::vector<int>>{{0, -1}}));
  ExpectNear(Global("_AdditionalLightsCount"), {1, 0, 0, 0}, "count");
  ExpectNear(GlobalArray("_AdditionalLightsColor").at(0), Colour(bright), "additional colour");
}

TEST_F(ForwardLightFrameTest, OfTwoEquallyBrightDirectionalLightsTheSecondIsAdditionalWithWZero) {
  // Scaled by 2: the main direction is normalised, the additional one is not.
  Light* first = MakeLight("First", LightType::Directional, 1.5f, {}, {0, 0, 0});
  // The position 3, 4, 5 must not show up in the constants: a directional light's slot carries a
  // direction, marked by w 0, where a point light's carries its position with w 1.
  Light* second = MakeLight("Second", LightType::Directional, 1.5f, {3, 4, 5}, {0, 90, 0});
  first->transform()->SetLocalScale({2, 2, 2});
  second->transform()->SetLocalScale({2, 2, 2});
  second->SetColor({1, 0.5f, 0.25f, 1});
  Frame({MakeCamera("Main", "MainCamera")});
  EXPECT_EQ(kept.mainLights, std::vector<std::int32_t>{0});
  EXPECT_EQ(kept.additionalCounts, std::vector<std::int32_t>{1});
  ExpectNear(Global("_MainLightDirection"), {0, 0, -1, 0}, "main direction");
  const auto positions = GlobalArray("_AdditionalLightsPosition");
  // The array has its full 32 entries even for one light, so the count, not the array size, tells
  // how many slots are in use.
  ASSERT_EQ(positions.size(), 32u);
  // The light looks along +X at scale 2, so the unnormalised direction towards it is -2 on x. The
  // main light, scaled the same, gives length 1.
  ExpectNear(positions[0], {-2, 0, 0, 0}, "additional direction, w 0");
  ExpectNear(GlobalArray("_AdditionalLightsColor").at(0), Colour(second), "additional colour");
  EXPECT_TRUE(RenderDevice::IsGlobalKeywordEnabled("_ADDITIONAL_LIGHTS"));
}

TEST_F(ForwardLightFrameTest, ACameraWithoutADirectionalLightKeepsThePreviousCamerasMainLight) {
  Light* sun = MakeLight("Sun", LightType::Directional, 1.0f, {}, {0, 90, 0});
  sun->SetColor({1, 0.8f, 0.6f, 1});
  sun->SetShadows(Runtime::LightShadows::Soft);
  // Together with the soft shadows this turns the subtractive keyword on, giving a third piece of
  // state to follow from one camera to the next.
  sun->SetBakingOutput({true, Runtime::LightmapBakeType::Mixed, Runtime::MixedLightingMode::Subtractive});
  MakeLight("Lamp", LightType::Point, 2.0f, {0, 0, 10});
  Camera* main = MakeCamera("Main", "MainCamera");
  Camera* ui = MakeCamera("UI", "UICamera");
  // The UI camera culls without lights: it sees neither the sun nor the lamp.
  std::vector<std::string> seen;
  // Samples the device at each camera's end, because the trace read after the frame shows only the
  // final values. It also runs for the second Frame below, when the checks on seen are already
  // done.
  Graphics::endCameraRendering.Add([&](Runtime::RenderContext&, Camera*) {
    seen.push_back(RenderDevice::GlobalValue("_MainLightDirection") + " " +
                   RenderDevice::GlobalValue("_MainLightColor") + " " +
                   (RenderDevice::IsGlobalKeywordEnabled("_MIXED_LIGHTING_SUBTRACTIVE") ? "subtractive" : "-"));
  });
  Frame({main, ui});
  EXPECT_EQ(kept.mainLights, (std::vector<std::int32_t>{0, -1}));
  EXPECT_EQ(kept.additionalCounts, (std::vector<std::int32_t>{1, 0}));
  ASSERT_EQ(seen.size(), 2u);
  // Equal strings mean the UI camera changed neither vector nor the keyword, although its own main
  // light index is -1.
  EXPECT_EQ(seen[0], seen[1]);
  ExpectNear(Global("_MainLightDirection"), {-1, 0, 0, 0}, "direction kept");
  ExpectNear(Global("_MainLightColor"), Colour(sun), "colour kept");
  // The word has 11 letters, so the tail is compared to prove the keyword was on, not merely the
  // same for both cameras.
  EXPECT_EQ(seen[1].substr(seen[1].size() - 11), "subtractive");
  // Only the next frame's start switches the keyword off; without the sun nothing turns it on again.
  sun->SetEnabled(false);
  Frame({main});
  EXPECT_FALSE(RenderDevice::IsGlobalKeywordEnabled("_MIXED_LIGHTING_SUBTRACTIVE"));
  ExpectNear(Global("_MainLightDirection"), {0, 0, 0, 0}, "cleared at the frame start");
}

TEST_F(ForwardLightFrameTest, SubtractiveLightingOnlyForAMixedSubtractiveMainLightThatCastsShadows) {
  using Runtime::LightmapBakeType;
  using Runtime::LightShadows;
  using Runtime::MixedLightingMode;
  struct Case {
    LightmapBakeType bake;
    MixedLightingMode mode;
    LightShadows shadows;
    bool on;
  };
  const Case cases[] = {
      {LightmapBakeType::Mixed, MixedLightingMode::Subtractive, LightShadows::Hard, true},
      {LightmapBakeType::Mixed, MixedLightingMode::Subtractive, LightShadows::Soft, true},
      {LightmapBakeType::Mixed, MixedLightingMode::Subtractive, LightShadows::None, false},
      {LightmapBakeType::Mixed, MixedLightingMode::Shadowmask, LightShadows::Hard, false},
      {LightmapBakeType::Baked, MixedLightingMode::Subtractive, LightShadows::Hard, false},
      {LightmapBakeType::Realtime, MixedLightingMode::Subtractive, LightShadows::Hard, false},
  };
  Light* sun = MakeLight("Sun", LightType::Directional, 1.0f);
  // A subtractive additional light does not count.
  Light* other = MakeLight("Other", LightType::Point, 1.0f);
  other->SetShadows(LightShadows::Hard);
  other->SetBakingOutput({true, LightmapBakeType::Mixed, MixedLightingMode::Subtractive});
  Camera* main = MakeCamera("Main", "MainCamera");
  // The same sun is changed between frames. The first row with the keyword off follows two with it
  // on, so it also shows that the keyword does not linger from the frame before.
  for (const Case& c : cases) {
    sun->SetBakingOutput({true, c.bake, c.mode});
    sun->SetShadows(c.shadows);
    Frame({main});
    EXPECT_EQ(RenderDevice::IsGlobalKeywordEnabled("_MIXED_LIGHTING_SUBTRACTIVE"), c.on)
        << static_cast<int>(c.bake) << " " << static_cast<int>(c.mode) << " " << static_cast<int>(c.shadows);
  }
}

TEST_F(ForwardLightFrameTest, ADirectionalLightWithoutAnAxisGivesAZeroDirection) {
  Light* flat = MakeLight("Flat", LightType::Directional, 1.0f);
  // Zero scale leaves no forward axis to normalise. Dividing by its length would give NaN, which
  // fails any EXPECT_NEAR, so the expected zero vector covers that case. The light is still chosen
  // as main and keeps its colour.
  flat->transform()->SetLocalScale({0, 0, 0});
  Frame({MakeCamera("Main", "MainCamera")});
  EXPECT_EQ(kept.mainLights, std::vector<std::int32_t>{0});
  ExpectNear(Global("_MainLightDirection"), {0, 0, 0, 0}, "direction");
  ExpectNear(Global("_MainLightColor"), Colour(flat), "colour");
}

TEST_F(ForwardLightFrameTest, TheMainLightLeavesTheIndexMapAndLaterLightsMoveUp) {
  MakeLight("P0", LightType::Point, 1.0f, {0, 0, 10});
  MakeLight("P1", LightType::Point, 1.0f, {1, 0, 10});
  MakeLight("Sun", LightType::Directional, 1.0f);
  MakeLight("P3", LightType::Point, 1.0f, {3, 0, 10});
  MakeLight("P4", LightType::Point, 1.0f, {4, 0, 10});
  Frame({MakeCamera("Main", "MainCamera")});
  EXPECT_EQ(kept.mainLights, std::vector<std::int32_t>{2});
  // P0 and P1 precede the sun and keep 0 and 1; P3 and P4 follow it and drop from 3 and 4 to 2 and
  // 3.
  EXPECT_EQ(kept.maps, (std::vector<std::vector<int>>{{0, 1, -1, 2, 3}}));
  // Additional slot 2 is the light that was visible index 3.
  ExpectNear(GlobalArray("_AdditionalLightsPosition").at(2), {3, 0, 10, 1}, "slot 2");
}

TEST_F(ForwardLightFrameTest, FortyPointLightsAfterTheMainLightGiveThirtyTwoAdditionalLights) {
  MakeLight("Sun", LightType::Directional, 1.0f);
  for (int i = 0; i < 40; ++i) {
    Light* light = MakeLight("P", LightType::Point, 1.0f, {static_cast<float>(i) * 0.1f, 0, 10});
    // Position and range both differ per light, so a slot can be traced to its light. Light i has
    // visible index i + 1 and slot i; slot 31 therefore has x 3.1 and range 36.
    light->SetRange(5.0f + static_cast<float>(i));
  }
  Frame({MakeCamera("Main", "MainCamera")});
  ASSERT_EQ(kept.maps.size(), 1u);
  const std::vector<int>& map = kept.maps[0];
  ASSERT_EQ(map.size(), 41u);
  EXPECT_EQ(map[0], -1);
  for (int i = 1; i <= 32; ++i) EXPECT_EQ(map[static_cast<std::size_t>(i)], i - 1) << i;
  for (int i = 33; i <= 40; ++i) EXPECT_EQ(map[static_cast<std::size_t>(i)], -1) << i;
  EXPECT_EQ(kept.additionalCounts, std::vector<std::int32_t>{32});
  ExpectNear(Global("_AdditionalLightsCount"), {32, 0, 0, 0}, "count");
  const auto positions = GlobalArray("_AdditionalLightsPosition");
  const auto attenuations = GlobalArray("_AdditionalLightsAttenuation");
  ASSERT_EQ(positions.size(), 32u);
  ASSERT_EQ(attenuations.size(), 32u);
  ExpectNear(positions[31], {3.1f, 0, 10, 1}, "last additional light");
  // The x component holds the light's range as set, 5 + 31.
  EXPECT_FLOAT_EQ(attenuations[31].x, 36.0f);
  // The participant's own count has to agree with the one in the context and the one sent to the
  // shaders.
  EXPECT_EQ(Forward().forwardLight().additionalLightCount(), 32);
}

TEST_F(ForwardLightFrameTest, NoVisibleLightsSwitchesAdditionalLightsOffAndSetsNoArrays) {
  MakeLight("Far", LightType::Point, 1.0f, {0, 0, -100});  // behind the camera
  Frame({MakeCamera("Main", "MainCamera")});
  EXPECT_EQ(kept.mainLights, std::vector<std::int32_t>{-1});
  // One empty map, not an empty list: the camera did reach its end, with no visible lights to map.
  EXPECT_EQ(kept.maps, std::vector<std::vector<int>>(1));
  EXPECT_FALSE(RenderDevice::IsGlobalKeywordEnabled("_ADDITIONAL_LIGHTS"));
  ExpectNear(Global("_AdditionalLightsCount"), {0, 0, 0, 0}, "count");
  EXPECT_EQ(GlobalText("_AdditionalLightsPosition"), "");
  // One buffer for the frame start and one for the camera, both given back.
  Runtime::TraceReader reader(RenderDevice::lastFrame());
  std::vector<std::string> buffers;
  // Collapses neighbouring passes of the same buffer into one name, so the list shows runs. A
  // buffer that came back after the other would appear a second time and fail the comparison.
  for (const auto& pass : reader.Passes())
    if ((pass.buffer == "ClearLightState" || pass.buffer == "Setup Light Constants") &&
        (buffers.empty() || buffers.back() != pass.buffer))
      buffers.push_back(pass.buffer);
  EXPECT_EQ(buffers, (std::vector<std::string>{"ClearLightState", "Setup Light Constants"}));
  EXPECT_EQ(Runtime::CommandBufferPool::liveCount(), 0);
}

TEST_F(ForwardLightFrameTest, ACameraThatCannotCullGetsNoLightsAndNoError) {
  MakeLight("Sun", LightType::Directional, 1.0f);
  Camera* disabled = MakeCamera("Main", "MainCamera");
  disabled->SetEnabled(false);
  // Created before the frame so that it catches what is logged during it.
  Runtime::LogCapture log;
  Frame({disabled});
  // Reads the pipeline's context directly, so the check does not depend on the recording feature
  // having run for a disabled camera. The sun in the scene must not show up as a main light.
  EXPECT_EQ(Forward().context().mainLightIndex, -1);
  EXPECT_EQ(Forward().context().additionalLightCount, 0);
  EXPECT_TRUE(log.Texts(Runtime::LogType::Error).empty());
  ExpectNear(Global("_AdditionalLightsCount"), {0, 0, 0, 0}, "count");
}

}  // namespace
