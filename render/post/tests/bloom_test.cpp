// Bloom: the pyramid's sizes, its parameters, the commands it records on
// phones and elsewhere, and the temporaries it gives back.
#include <gtest/gtest.h>

#include <memory>

#include "render/post/tests/post_fixture.h"

namespace PostTest {
namespace {

// This mask bit is passed to SetMasks, so the main camera's chain may run bloom while the
// distortion bit stays clear.
constexpr std::int32_t B = PipelinePostProcessingSetting::Bloom;

// The size of the pyramid's last level.
std::pair<int, int> LastLevel(const BloomLevels& l) {
  // A count of 0 or 1 skips the loop and returns the first level's size, which is why the table
  // expects 960 x 540 for a pyramid of 0.
  int w = l.width, h = l.height;
  for (int i = 1; i < l.levels; ++i) {
    // Each side is clamped at 1 by itself, so a long thin level keeps halving its long side after
    // the short one has run out. From 960 x 540, seven halvings give 7 x 4.
    w = std::max(1, w >> 1);
    h = std::max(1, h >> 1);
  }
  return {w, h};
}

// The level sizes start from half the camera's size, or half of initSize when that is in force.
// The expected counts fit floor(log2(longer side)) - 1, at least 1 and at most the pyramid
// setting: 480 x 270 gives 8 - 1 = 7, although the setting asks for 8. A setting of 0 or less
// gives 0 levels.
TEST(BloomLevelsTest, SizesAndCounts) {
  struct Case {
    const char* name;
    int cameraW, cameraH, pyramid;
    bool fixInitSize, playing;
    int w, h, levels, lastW, lastH;
  };
  const Case cases[] = {
      {"1920 x 1080", 1920, 1080, 8, false, true, 960, 540, 8, 7, 4},
      {"1280 x 720", 1280, 720, 8, false, true, 640, 360, 8, 5, 2},
      {"960 x 540", 960, 540, 8, false, true, 480, 270, 7, 7, 4},
      {"8 x 8: the prefilter alone", 8, 8, 8, false, true, 4, 4, 1, 4, 4},
      {"pyramid 0", 1920, 1080, 0, false, true, 960, 540, 0, 960, 540},
      {"pyramid 20 is 8", 1920, 1080, 20, false, true, 960, 540, 8, 7, 4},
      {"negative pyramid is 0", 1920, 1080, -3, false, true, 960, 540, 0, 960, 540},
      {"fixed prefilter size", 1920, 1080, 8, true, true, 256, 128, 7, 4, 2},
      {"fixed size only while playing", 1920, 1080, 8, true, false, 960, 540, 8, 7, 4},
      {"a 1 x 1 camera still gets a 1 x 1 level", 1, 1, 8, false, true, 1, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PipelinePostProcessingSetting setting;
    setting.bloomPyramidSize = c.pyramid;
    setting.fixInitSize = c.fixInitSize;
    // Set in every case, so the rows without fixInitSize, and the one that is not playing, also
    // show that it is ignored there. In use it is halved like a camera size: 512 x 256 starts at
    // 256 x 128, and six halvings reach 4 x 2.
    setting.initSize = {512, 256};
    const BloomLevels l = BloomPost::ComputeLevels(setting, c.cameraW, c.cameraH, c.playing);
    EXPECT_EQ(l.width, c.w);
    EXPECT_EQ(l.height, c.h);
    EXPECT_EQ(l.levels, c.levels);
    EXPECT_EQ(LastLevel(l), std::make_pair(c.lastW, c.lastH));
  }
  // A fixed size of nothing is taken as 2 x 2.
  PipelinePostProcessingSetting setting;
  setting.fixInitSize = true;
  const BloomLevels l = BloomPost::ComputeLevels(setting, 1920, 1080, true);
  EXPECT_EQ(l.width, 1);
  EXPECT_EQ(l.height, 1);
}

// Scatter is squeezed from 0..1 into 0.05..0.95, so neither end of the slider reaches a full 0 or
// 1 in x. A threshold of 1 arrives unchanged in z, with half of it in w. The value in y is checked
// without any override of its own.
TEST(BloomParamsTest, ScatterAndThreshold) {
  Bloom bloom;
  bloom.scatter.Override(0.0f);
  EXPECT_FLOAT_EQ(BloomPost::Params(bloom).x, 0.05f);
  bloom.scatter.Override(1.0f);
  EXPECT_FLOAT_EQ(BloomPost::Params(bloom).x, 0.95f);
  bloom.threshold.Override(1.0f);
  EXPECT_FLOAT_EQ(BloomPost::Params(bloom).z, 1.0f);
  EXPECT_FLOAT_EQ(BloomPost::Params(bloom).w, 0.5f);
  EXPECT_FLOAT_EQ(BloomPost::Params(bloom).y, 65472.0f);
}

class BloomTest : public PostFixture {
 protected:
  // "KIND operands" of the bloom list's records.
  std::vector<std::string> BloomCommands() {
    // Filtering by buffer name keeps the lists below free of what the rest of the frame records.
    // Records come out in trace order, so the comparisons check the order of the commands as well
    // as their content.
    std::vector<std::string> out;
    const auto& trace = Trace();
    for (const auto& r : trace.records())
      if (r.buffer >= 0 && trace.Name(r.buffer) == "PostPosing Bloom")
        out.push_back(std::string(Runtime::TraceKindName(r.kind)) + " " + r.operands);
    return out;
  }
  void RenderMain(int pyramid) {
    // The mask, the pyramid size and a non-zero intensity must all be in place before Frame,
    // because the chain is decided and recorded during that call.
    SetMasks(B, 0);
    asset->postProcessing.bloomPyramidSize = pyramid;
    Camera* main = MakeCamera("Main", "MainCamera");
    AddVolume(main)->TryGet<Bloom>()->intensity.Override(1.0f);
    Frame({main});
  }
};

// Three levels at 1334 x 768 (667 x 384, 333 x 192, 166 x 96).
TEST_F(BloomTest, OnePassDownsampleOnAndroidEvenWithTheOptimisationOff) {
  Runtime::GpuCapabilities caps;
  caps.platform = Runtime::RuntimePlatform::Android;
  Runtime::SystemInfo::SetCapabilities(caps);
  // Switched off on purpose: the single blits of pass 4 expected below must then come from the
  // platform alone.
  asset->postProcessing.optimizeBloom = false;
  RenderMain(3);
  EXPECT_EQ(BloomCommands(), (std::vector<std::string>{
      "TEMP _BloomMipDown0 667x384 RGB111110Float d0",
      "TEMP _BloomMipUp0 667x384 RGB111110Float d0",
      "BLIT IntermediateColor1 -> _BloomMipDown0 Hidden/PostProcessing/Bloom#0",
      "TEMP _BloomMipUp1 333x192 RGB111110Float d0",
      "TEMP _BloomMipDown1 333x192 RGB111110Float d0",
      "BLIT _BloomMipDown0 -> _BloomMipDown1 Hidden/PostProcessing/Bloom#4",
      "TEMP _BloomMipUp2 166x96 RGB111110Float d0",
      "TEMP _BloomMipDown2 166x96 RGB111110Float d0",
      "BLIT _BloomMipDown1 -> _BloomMipDown2 Hidden/PostProcessing/Bloom#4",
      "GLOBAL _MainTexLowMip = _BloomMipDown2",
      "TARGET _BloomMipUp1 0/0 depth _BloomMipUp1 0/0",
      "BLIT _BloomMipDown1 -> _BloomMipUp1 Hidden/PostProcessing/Bloom#3",
      "GLOBAL _MainTexLowMip = _BloomMipUp1",
      "TARGET _BloomMipUp0 0/0 depth _BloomMipUp0 0/0",
      "BLIT _BloomMipDown0 -> _BloomMipUp0 Hidden/PostProcessing/Bloom#3",
      "RELEASE _BloomMipDown0",
      "RELEASE _BloomMipDown1",
      "RELEASE _BloomMipUp1",
      "RELEASE _BloomMipDown2",
      "RELEASE _BloomMipUp2",
  }));
}

// Here each step down takes two blits and borrows the up level of the same size as scratch: pass 1
// writes Down0 into Up1, pass 2 writes Up1 into Down1. Up1 is free for that because the up chain
// overwrites it later. The temporaries of a level are also requested in the other order, down
// before up, and the exact comparison holds both orders in place.
TEST_F(BloomTest, TwoPassDownsampleElsewhere) {
  Runtime::GpuCapabilities caps;
  caps.platform = Runtime::RuntimePlatform::Other;
  Runtime::SystemInfo::SetCapabilities(caps);
  RenderMain(3);
  EXPECT_EQ(BloomCommands(), (std::vector<std::string>{
      "TEMP _BloomMipDown0 667x384 RGB111110Float d0",
      "TEMP _BloomMipUp0 667x384 RGB111110Float d0",
      "BLIT IntermediateColor1 -> _BloomMipDown0 Hidden/PostProcessing/Bloom#0",
      "TEMP _BloomMipDown1 333x192 RGB111110Float d0",
      "TEMP _BloomMipUp1 333x192 RGB111110Float d0",
      "BLIT _BloomMipDown0 -> _BloomMipUp1 Hidden/PostProcessing/Bloom#1",
      "BLIT _BloomMipUp1 -> _BloomMipDown1 Hidden/PostProcessing/Bloom#2",
      "TEMP _BloomMipDown2 166x96 RGB111110Float d0",
      "TEMP _BloomMipUp2 166x96 RGB111110Float d0",
      "BLIT _BloomMipDown1 -> _BloomMipUp2 Hidden/PostProcessing/Bloom#1",
      "BLIT _BloomMipUp2 -> _BloomMipDown2 Hidden/PostProcessing/Bloom#2",
      "GLOBAL _MainTexLowMip = _BloomMipDown2",
      "TARGET _BloomMipUp1 0/0 depth _BloomMipUp1 0/0",
      "BLIT _BloomMipDown1 -> _BloomMipUp1 Hidden/PostProcessing/Bloom#3",
      "GLOBAL _MainTexLowMip = _BloomMipUp1",
      "TARGET _BloomMipUp0 0/0 depth _BloomMipUp0 0/0",
      "BLIT _BloomMipDown0 -> _BloomMipUp0 Hidden/PostProcessing/Bloom#3",
      "RELEASE _BloomMipDown0",
      "RELEASE _BloomMipDown1",
      "RELEASE _BloomMipUp1",
      "RELEASE _BloomMipDown2",
      "RELEASE _BloomMipUp2",
  }));
}

TEST_F(BloomTest, EveryTemporaryButTheResultIsGivenBack) {
  RenderMain(6);
  std::vector<std::string> released, auto_released;
  // A line begins with the texture's name, so cutting at the first space leaves a bare name to
  // search for.
  for (const auto& line : Reader().Lines(TraceKind::Release)) released.push_back(line.substr(0, line.find(' ')));
  for (const auto& line : Reader().Lines(TraceKind::AutoRelease))
    auto_released.push_back(line.substr(0, line.find(' ')));
  for (int i = 0; i < 6; ++i) {
    const std::string down = "_BloomMipDown" + std::to_string(i), up = "_BloomMipUp" + std::to_string(i);
    EXPECT_NE(std::find(released.begin(), released.end(), down), released.end()) << down;
    // Up level 0 is the finished bloom that the uber pass still has to sample, so it is left out
    // here and checked separately below.
    if (i > 0) {
      EXPECT_NE(std::find(released.begin(), released.end(), up), released.end()) << up;
    }
  }
  EXPECT_EQ(std::find(released.begin(), released.end(), "_BloomMipUp0"), released.end());
  // The result goes back through an AutoRelease record rather than an explicit Release in the
  // bloom commands, so it outlives the bloom buffer.
  EXPECT_NE(std::find(auto_released.begin(), auto_released.end(), "_BloomMipUp0"), auto_released.end());
  EXPECT_EQ(Post().uberData().bloomTexture, BloomConstantBuffer::bloomMipUp[0]);
  EXPECT_TRUE(TraceReader(Trace()).Temporaries().leaks.empty());
}

// With the prefilter alone the up chain is never drawn: the prefilter's
// level is handed to the uber pass and the unused up level 0 given back.
TEST_F(BloomTest, WithoutAPyramidThePrefilterIsHandedOver) {
  RenderMain(0);
  const auto commands = BloomCommands();
  int blits = 0;
  // rfind with position 0 is a prefix test, so this counts the records of kind BLIT. The single
  // one is the prefilter.
  for (const auto& c : commands) blits += c.rfind("BLIT", 0) == 0 ? 1 : 0;
  EXPECT_EQ(blits, 1);
  std::vector<std::string> released;
  for (const auto& line : Reader().Lines(TraceKind::Release)) released.push_back(line.substr(0, line.find(' ')));
  // The comparison is exact: an explicit release of _BloomMipDown0 would fail it, as that texture
  // is still to be read by the uber pass.
  EXPECT_EQ(released, (std::vector<std::string>{"_BloomMipUp0"}));
  EXPECT_EQ(Post().uberData().bloomTexture, BloomConstantBuffer::bloomMipDown[0]);
  EXPECT_EQ(Reader().Global("_Bloom_Texture"), "_BloomMipDown0");
}

// The intensity travels in x and the tint's red, green and blue in y, z and w, which leaves no
// room for its alpha. Red 0.5 is the telling channel, since 0 and 1 are the same in gamma and
// linear space.
TEST_F(BloomTest, TheHandOverCarriesTheLinearTint) {
  SetMasks(B, 0);
  Camera* main = MakeCamera("Main", "MainCamera");
  Bloom* bloom = AddVolume(main)->TryGet<Bloom>();
  bloom->intensity.Override(0.75f);
  bloom->tint.Override({0.5f, 1.0f, 0.0f, 1.0f});
  Frame({main});
  const UberData& data = Post().uberData();
  EXPECT_TRUE(data.bloomIsActed);
  EXPECT_FLOAT_EQ(data.bloomParams.x, 0.75f);
  EXPECT_FLOAT_EQ(data.bloomParams.y, Runtime::GammaToLinearSpace(0.5f));
  EXPECT_FLOAT_EQ(data.bloomParams.z, 1.0f);
  EXPECT_FLOAT_EQ(data.bloomParams.w, 0.0f);
}

}  // namespace
}  // namespace PostTest
