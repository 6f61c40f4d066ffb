// Forward lights: the per-object light-index remap, the light state cleared
// at the frame start, and the participant's place in the frame.
#include <gtest/gtest.h>

#include <numeric>

#include "render/pipeline/forward_light.h"
#include "render/pipeline/tests/frame_test.h"

namespace {

using namespace Qel::Rendering::SRP;
using Runtime::Camera;
using Runtime::Graphics;
using Runtime::RenderDevice;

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
  std::vector<int> fortyOnePastMain(41, -1);
  std::iota(fortyOnePastMain.begin() + 1, fortyOnePastMain.begin() + 33, 0);
  std::vector<int> fortyNoMain = Identity(40);
  std::fill(fortyNoMain.begin() + 32, fortyNoMain.end(), -1);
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
    std::vector<int> map = c.map;
    ForwardLight::RemapLightIndices(map, c.main);
    EXPECT_EQ(map, c.expected) << c.name;
  }
}

class ForwardLightFrameTest : public RenderTest::FrameTest {
 protected:
  void SetUp() override {
    RenderTest::FrameTest::SetUp();
    SRPEngine::StartUpEngine();
  }
};

TEST_F(ForwardLightFrameTest, TheFrameStartClearsTheLightStateBeforeTheFirstCamera) {
  Camera* main = MakeCamera("Main", "MainCamera");
  Frame({main});
  const auto& names = Forward().executeList();
  auto at = std::find_if(names.begin(), names.end(), [](const PipelineExecuteItem& i) { return i.name == "ForwardLight"; });
  ASSERT_NE(at, names.end());
  EXPECT_EQ(at->execute, ForwardLight::impl());
  EXPECT_EQ(at->execute, &Forward().forwardLight());

  Runtime::TraceReader reader(RenderDevice::lastFrame());
  std::vector<std::string> clear;
  for (const auto& pass : reader.Passes())
    if (pass.buffer == "ClearLightState") clear.push_back(pass.kind);
  EXPECT_EQ(clear, (std::vector<std::string>{"GLOBAL", "KEYWORD", "KEYWORD", "GLOBAL", "GLOBAL"}));
  EXPECT_EQ(RenderDevice::GlobalValue("_AdditionalLightsCount"), "(0.000000, 0.000000, 0.000000, 0.000000)");
  EXPECT_EQ(RenderDevice::GlobalValue("_MainLightDirection"), "(0.000000, 0.000000, 0.000000, 0.000000)");
  EXPECT_EQ(RenderDevice::GlobalValue("_MainLightColor"), "(0.000000, 0.000000, 0.000000, 0.000000)");
  EXPECT_FALSE(RenderDevice::IsGlobalKeywordEnabled("_ADDITIONAL_LIGHTS"));
  EXPECT_FALSE(RenderDevice::IsGlobalKeywordEnabled("_MIXED_LIGHTING_SUBTRACTIVE"));
  EXPECT_TRUE(RenderDevice::lastFrame().unsubmitted().empty());
  EXPECT_EQ(Runtime::CommandBufferPool::liveCount(), 0);
}

}  // namespace
