// The registry's form "for the main camera": made at once when there is
// one, else held until the first frame start that has one.
#include <gtest/gtest.h>

#include "render/pipeline/tests/frame_scene.h"
#include "runtime/log.h"

namespace {

using namespace FrameScene;

// Follows a main-camera registration from the request to the frame that uses it. With no main
// camera, AddFeatureForMainCamera raises heldCount and leaves linkList empty; the first frame
// start that finds one turns the held requests into registrations, early enough for that same
// frame. Refused duplicates, removal and a host restart are checked on the held requests too. The
// helpers look at the result from two sides, the registry's rows and the attribute flags the
// pipeline gathered per camera.
class MainCameraHoldTest : public SceneTest {
 protected:
  // Counts rows rather than features: one feature registered for two pass events gives 2.
  std::size_t RegistrationsOf(const IFeature* feature) {
    std::size_t n = 0;
    for (const FeatureItem& item : Features::Instance().linkList()) n += item.feature == feature ? 1 : 0;
    return n;
  }
  // The index is the camera's place in the list given to Frame, and at() throws when it is out of
  // range, so a frame must have run with that many cameras.
  std::int32_t FrameFlags(std::size_t camera) { return Forward().context().attributeFlags.at(camera); }
};

TEST_F(MainCameraHoldTest, MadeAtOnceWhenThereIsAMainCamera) {
  Camera* main = MakeCamera("Main", "MainCamera");
  FlagFeature feature(AttributeFlag::DepthMap);
  // No frame has run yet: the tag set by MakeCamera is enough for the main camera to be found.
  Features::Instance().AddFeatureForMainCamera(&feature, PassEvent::AfterRenderingOpaques, "DepthMap", true);
  ASSERT_EQ(Features::Instance().linkList().size(), 1u);
  const FeatureItem& item = Features::Instance().linkList()[0];
  EXPECT_EQ(item.camera.Get(), main);
  EXPECT_TRUE(item.isMainCamera);
  EXPECT_EQ(item.featureName, "DepthMap");
  EXPECT_TRUE(item.isExecuteInEditMode);
  EXPECT_EQ(Features::Instance().heldCount(), 0u);
}

TEST_F(MainCameraHoldTest, HeldWithoutAMainCameraAndMadeAtTheFirstFrameStartWithOne) {
  Runtime::LogCapture log;
  Camera* ui = MakeCamera("UICamera", "UICamera");
  FlagFeature feature(AttributeFlag::DepthMap);
  EventJournal journal;
  Features::Instance().AddFeatureForMainCamera(&feature, PassEvent::AfterRenderingOpaques);
  Features::Instance().AddFeatureForMainCamera(&journal, PassEvent::AfterRenderingOpaques);
  EXPECT_EQ(Features::Instance().heldCount(), 2u);
  EXPECT_TRUE(Features::Instance().linkList().empty());
  EXPECT_TRUE(log.Texts(Runtime::LogType::Error).empty());

  // A frame without a main camera keeps them held.
  Frame({ui});
  EXPECT_EQ(Features::Instance().heldCount(), 2u);
  EXPECT_EQ(FrameFlags(0) & AttributeFlag::DepthMap, 0);

  Camera* main = MakeCamera("Main", "MainCamera");
  // Main comes first, so index 0 below is Main and index 1 is UICamera; in the frame before, index
  // 0 was UICamera.
  Frame({main, ui});
  EXPECT_EQ(Features::Instance().heldCount(), 0u);
  EXPECT_EQ(RegistrationsOf(&feature), 1u);
  // It counts in the frame that made it, for the main camera only.
  EXPECT_NE(FrameFlags(0) & AttributeFlag::DepthMap, 0);
  EXPECT_EQ(FrameFlags(1) & AttributeFlag::DepthMap, 0);
  EXPECT_EQ(journal.For("Main"), (std::vector<std::string>{"AfterRenderingOpaques"}));
  EXPECT_TRUE(journal.For("UICamera").empty());
  EXPECT_TRUE(log.Texts(Runtime::LogType::Error).empty());
}

// Three requests leave two held: the second repeats the first's pass event and is refused with one
// error, the third names another event. Both held ones become registrations.
TEST_F(MainCameraHoldTest, AHeldRequestTwiceForOnePassEventIsADuplicate) {
  FlagFeature feature(0);
  Runtime::LogCapture log;
  Features::Instance().AddFeatureForMainCamera(&feature, PassEvent::AfterRenderingOpaques);
  Features::Instance().AddFeatureForMainCamera(&feature, PassEvent::AfterRenderingOpaques);
  Features::Instance().AddFeatureForMainCamera(&feature, PassEvent::BeforeRenderingTransparents);
  EXPECT_EQ(log.Count(Runtime::LogType::Error, "[Features] AddFeature，不允许重复添加Feature到同个pass中"), 1);
  EXPECT_EQ(Features::Instance().heldCount(), 2u);
  Frame({MakeCamera("Main", "MainCamera")});
  EXPECT_EQ(RegistrationsOf(&feature), 2u);
}

TEST_F(MainCameraHoldTest, RemovedWhileHeldItNeverRegisters) {
  FlagFeature feature(AttributeFlag::DepthMap);
  Features::Instance().AddFeatureForMainCamera(&feature, PassEvent::AfterRenderingOpaques);
  Features::Instance().RemoveFeature(&feature);
  EXPECT_EQ(Features::Instance().heldCount(), 0u);
  Frame({MakeCamera("Main", "MainCamera")});
  EXPECT_EQ(RegistrationsOf(&feature), 0u);
  EXPECT_EQ(FrameFlags(0) & AttributeFlag::DepthMap, 0);
}

TEST_F(MainCameraHoldTest, AHostRestartForgetsHeldRequests) {
  FlagFeature before(AttributeFlag::DepthMap), after(0);
  Features::Instance().AddFeatureForMainCamera(&before, PassEvent::AfterRenderingOpaques);
  SRPEngine::DisposeEngine();
  // Made while the host is stopped: it takes part once the host runs again.
  Features::Instance().AddFeatureForMainCamera(&after, PassEvent::AfterRenderingOpaques);
  SRPEngine::StartUpEngine();
  // A dispose puts the host's default asset back, so the test's own is installed again before the
  // frame.
  Graphics::SetRenderPipelineAsset(asset);
  Camera* main = MakeCamera("Main", "MainCamera");
  Frame({main});
  EXPECT_EQ(RegistrationsOf(&before), 0u);
  EXPECT_EQ(RegistrationsOf(&after), 1u);
  // The second feature answers 0, so a DepthMap bit here could only have come from the forgotten
  // one.
  EXPECT_EQ(FrameFlags(0) & AttributeFlag::DepthMap, 0);
}

}  // namespace
