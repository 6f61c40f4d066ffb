// The uber pass: its keywords and vectors for each hand-over, the keyword
// reset between cameras, and where it writes.
#include <gtest/gtest.h>

#include <memory>

#include "render/post/tests/post_fixture.h"

namespace PostTest {
namespace {

// Bits for SetMasks, joined with |, so that each test chooses which components the scene mask lets
// through.
constexpr std::int32_t B = PipelinePostProcessingSetting::Bloom;
constexpr std::int32_t D = PipelinePostProcessingSetting::Distortion;

// Reads the uber material after a frame. Every camera shares that one material, so what it shows
// is the state left by the last uber draw.
class UberPostTest : public PostFixture {
 protected:
  // The names come back in the fixed order of this list. An expected list must keep that order
  // too, because the vectors are compared element by element.
  std::vector<std::string> Keywords() {
    std::vector<std::string> on;
    for (const char* k : {"_BLOOM", "_COLOR_LUT", "_USER_COLOR_LUT", "_DISTORTION_WAVE"})
      if (UberMaterial()->IsKeywordEnabled(k)) on.push_back(k);
    return on;
  }
  Runtime::Vector4 Vector(const char* name) { return UberMaterial()->GetVector(name); }
};

// Runs one camera per table row and checks that the uber pass is drawn just when bloom or
// distortion has something to hand over.
TEST_F(UberPostTest, KeywordsAndVectorsForEachHandOver) {
  struct Case {
    const char* name;
    float bloom;
    DistortionMode mode;
    float strength;
    std::vector<std::string> keywords;
    bool drawn;
  };
  const Case cases[] = {
      {"bloom only", 0.5f, DistortionMode::Off, 1.0f, {"_BLOOM"}, true},
      {"distortion only", 0.0f, DistortionMode::Wave, 1.0f, {"_DISTORTION_WAVE"}, true},
      {"both", 0.5f, DistortionMode::Wave, 1.0f, {"_BLOOM", "_DISTORTION_WAVE"}, true},
      {"none", 0.0f, DistortionMode::Off, 1.0f, {}, false},
      {"wave of strength 0", 0.0f, DistortionMode::Wave, 0.0f, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets a new engine and scene, so no keyword or volume of the row before can reach
    // it. Ending on SetUp leaves a live scene for the TearDown that gtest runs last.
    TearDown();
    engine = std::make_unique<Runtime::Engine>(clock);
    SetUp();
    SetMasks(B | D, 0);
    Camera* main = MakeCamera("Main", "MainCamera");
    Runtime::VolumeProfile* profile = AddVolume(main);
    profile->TryGet<Bloom>()->intensity.Override(c.bloom);
    profile->TryGet<Distortion>()->mode.Override(c.mode);
    profile->TryGet<Distortion>()->waveStrength.Override(c.strength);
    Frame({main});
    EXPECT_EQ(HasBuffer("Main", "UberPost"), c.drawn);
    // Without an uber draw the material has not been set up in this row, so its keywords and
    // vectors have nothing to say.
    if (!c.drawn) continue;
    EXPECT_EQ(Keywords(), c.keywords);
    if (c.bloom > 0.0f) {
      // Both rows with bloom use intensity 0.5, so one expected vector serves them both.
      EXPECT_EQ(Vector("_Bloom_Params"), Runtime::Vector4(0.5f, 1.0f, 1.0f, 1.0f));
      EXPECT_EQ(Reader().Global("_Bloom_Texture"), "_BloomMipUp0");
    }
    if (c.mode == DistortionMode::Wave) {
      // The 1 is the row's wave strength. The two 20s are totalFactor and waveWith, which the test
      // does not override, and DistortionPost sets the last component to 0.
      EXPECT_EQ(Vector("_Distortion_Params"), Runtime::Vector4(1, 20, 20, 0));
    }
    Runtime::Object::DestroyImmediate(main->gameObject());
    Runtime::Object::DestroyImmediate(profile);
  }
}

// The first camera hands its bloomed picture on to the second, whose own
// uber draw has no bloom: "_BLOOM" must not carry over.
TEST_F(UberPostTest, ACameraWithoutBloomAfterOneWithIt) {
  SetMasks(B | D, 0);
  Camera* main = MakeCamera("Main", "MainCamera");
  AddVolume(main)->TryGet<Bloom>()->intensity.Override(1.0f);
  Camera* second = MakeCamera("Second", "Untagged", 1.0f);
  // Clearing depth alone keeps the first camera's colour, so its picture can be found inside the
  // second one's.
  second->SetClearFlags(Runtime::CameraClearFlags::Depth);
  AddVolume(second)->TryGet<Distortion>()->mode.Override(DistortionMode::Wave);
  Frame({main, second});
  EXPECT_EQ(Keywords(), (std::vector<std::string>{"_DISTORTION_WAVE"}));
  // The text nests from the last draw inwards: the second camera's uber draw onto the back buffer,
  // reading the first camera's uber blit, recorded with pass -1.
  EXPECT_NE(Reader().BackBuffer().find("Hidden/PostProcessing/Uber#0(Hidden/PostProcessing/Uber#-1("),
            std::string::npos)
      << Reader().BackBuffer();
}

TEST_F(UberPostTest, NextIntermediateAgainstTheBackBuffer) {
  SetMasks(B, 0);
  Camera* main = MakeCamera("Main", "MainCamera");
  AddVolume(main)->TryGet<Bloom>()->intensity.Override(1.0f);
  Frame({main});
  // Last user of the intermediates: the uber draw is the final blit.
  EXPECT_FALSE(HasBuffer("Main", "FinalBlit"));
  EXPECT_EQ(RenderTarget::Instance()->finalBlit(), nullptr);
  // rfind with position 0 is a prefix test: the outermost draw must be the uber pass.
  EXPECT_EQ(Reader().BackBuffer().rfind("Hidden/PostProcessing/Uber#0(clear", 0), 0u)
      << Reader().BackBuffer();

  Camera* later = MakeCamera("Later", "Untagged", 1.0f);
  later->SetClearFlags(Runtime::CameraClearFlags::Depth);
  // Makes the later camera announce that it draws into the intermediates, which turns Main's uber
  // pass from the final blit into a blit to the next intermediate.
  FlagFeature intermediate(AttributeFlag::Intermediate);
  Features::Instance().AddFeature(&intermediate, later, PassEvent::BeforeEarlyDrawPass);
  Frame({main, later});
  const auto records = Records("Main");
  const auto blit = std::find(records.begin(), records.end(), "BLIT UberPost");
  ASSERT_NE(blit, records.end());
  // The uber pass binds its own target back after the blit.
  ASSERT_NE(blit + 1, records.end());
  EXPECT_EQ(blit[1].rfind("TARGET", 0), 0u) << blit[1];
  EXPECT_EQ(std::find(records.begin(), records.end(), "MESH UberPost"), records.end());
  // The later camera's plain final blit delivers the bloomed picture.
  EXPECT_TRUE(HasBuffer("Later", "FinalBlit"));
  EXPECT_EQ(Reader().BackBuffer().rfind("Hidden/FinalBlit#0(Hidden/PostProcessing/Uber#-1(", 0), 0u)
      << Reader().BackBuffer();
}

}  // namespace
}  // namespace PostTest
