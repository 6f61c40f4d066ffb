// Depth-map requests: the boxes of DepthMapCom, the scripts' switch
// DepthMapHelper, and what the frame is asked for.
#include "render/features/depth_map_requests.h"
#include "render/features/tests/feature_scene.h"
#include "runtime/scene/transform.h"

namespace {

using namespace FeatureTest;
using Runtime::GameObject;
using Runtime::Vector3;

// Each test moves cameras, runs engine steps or calls the helper, then checks two separate things:
// the registry's entries through DepthMapItems() and the flag a frame would collect through
// Asks(). They can differ, since an entry stays listed while its switch is off, so one check does
// not replace the other.
class DepthMapRequestsTest : public FeatureSceneTest {
 protected:
  // Whether the registry asks the camera's frame for the depth map.
  bool Asks(Runtime::Camera* camera) {
    // Forward() below needs a current pipeline, and a test may not have rendered yet, so one frame
    // with this camera is run first. Asking can therefore advance the scene by a frame.
    if (!Runtime::Graphics::currentPipeline()) Frame({camera});
    PipelineContext& context = Forward().context();
    context.SetCamera(camera, Cameras::GetCameraTag(camera));
    // The result is a bit mask, so only the depth-map bit is tested and bits set by other features
    // do not matter.
    return (Features::Instance().GetAttributeFlag(context) & AttributeFlag::DepthMap) != 0;
  }
  std::vector<const FeatureItem*> DepthMapItems() {
    std::vector<const FeatureItem*> out;
    // The pointers lead into the registry's own list. Tests fetch them again after each step,
    // because adding or removing a feature may leave old ones dangling.
    for (const FeatureItem& item : Features::Instance().linkList())
      if (item.featureType == typeid(DepthMapFeature)) out.push_back(&item);
    return out;
  }
  // Takes the centre and the full size, not half extents: a size of 4 reaches 2 to each side.
  static DepthMapCom::Area Box(Vector3 center, Vector3 size) { return {center, size}; }
};

TEST_F(DepthMapRequestsTest, ACameraOnABoxFaceIsInside) {
  const DepthMapCom::Area box = Box({0, 0, 0}, {2, 4, 6});
  // The size (2, 4, 6) about the origin reaches 1, 2 and 3 along the axes. So (1, 0, 0) lies on a
  // face and (-1, 2, -3) on a corner, both inside, while x = 1.001 and z = 3.01 are just out.
  EXPECT_TRUE(box.Contains({1, 0, 0}));
  EXPECT_TRUE(box.Contains({-1, 2, -3}));
  EXPECT_FALSE(box.Contains({1.001f, 0, 0}));
  EXPECT_FALSE(box.Contains({0, 0, 3.01f}));
  Runtime::Camera* main = MakeCamera("Main", "MainCamera");
  main->transform()->SetPosition({10, 0, 0});
  auto* com = main->gameObject()->AddComponent<DepthMapCom>();
  // This box spans x from 8 to 10, so the camera at x = 10 stands exactly on its face, and the
  // component must agree with Contains().
  com->areas = {Box({9, 0, 0}, {2, 2, 2})};
  engine->RunFrame();
  EXPECT_TRUE(com->isAddFeature);
  const auto items = DepthMapItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->camera.Get(), main);
  EXPECT_EQ(items[0]->featureName, "DepthMap");
  EXPECT_EQ(items[0]->passEvent, PassEvent::BeforeRenderingTransparents);
  EXPECT_TRUE(items[0]->isExecuteInEditMode);
  EXPECT_TRUE(Asks(main));
}

TEST_F(DepthMapRequestsTest, OverlappingBoxesKeepOneRegistrationUntilTheLastIsLeft) {
  Runtime::Camera* main = MakeCamera("Main", "MainCamera");
  auto* com = main->gameObject()->AddComponent<DepthMapCom>();
  // Along x the boxes span -2 to 2 and 1 to 5. The camera is in the first only at 0, in both at
  // 1.5 and in the second only at 4.
  com->areas = {Box({0, 0, 0}, {4, 4, 4}), Box({3, 0, 0}, {4, 4, 4})};
  // Kept to compare identity: walking from one box into the next must not replace the feature
  // object, even if the entry count stays at one.
  const DepthMapFeature* feature = com->depthMapFeature.get();
  for (float x : {0.0f, 1.5f, 4.0f}) {
    main->transform()->SetPosition({x, 0, 0});
    engine->RunFrame();
    EXPECT_EQ(DepthMapItems().size(), 1u) << x;
    EXPECT_EQ(com->depthMapFeature.get(), feature);
  }
  // Half a unit past the second box's end at 5, so no box holds the camera any more.
  main->transform()->SetPosition({5.5f, 0, 0});
  engine->RunFrame();
  EXPECT_TRUE(DepthMapItems().empty());
  EXPECT_FALSE(com->isAddFeature);
  EXPECT_FALSE(Asks(main));
}

TEST_F(DepthMapRequestsTest, AnEmptyAreaListNeverAsksAndRemovesARegistrationLeft) {
  Runtime::Camera* main = MakeCamera("Main", "MainCamera");
  auto* com = main->gameObject()->AddComponent<DepthMapCom>();
  engine->RunFrame();
  EXPECT_TRUE(DepthMapItems().empty());
  com->areas = {Box({0, 0, 0}, {4, 4, 4})};
  engine->RunFrame();
  EXPECT_EQ(DepthMapItems().size(), 1u);
  // The list is emptied while a registration stands. A step that skipped its work for an empty
  // list would leave that registration behind.
  com->areas.clear();
  engine->RunFrame();
  EXPECT_TRUE(DepthMapItems().empty());
  EXPECT_FALSE(com->isAddFeature);
}

TEST_F(DepthMapRequestsTest, DisablingDropsARegisteredFeatureButKeepsAnUnregisteredOne) {
  Runtime::Camera* main = MakeCamera("Main", "MainCamera");
  auto* com = main->gameObject()->AddComponent<DepthMapCom>();
  // No step has run and there are no boxes, so the feature exists but is not registered. Disabling
  // in this state must leave the object alone.
  const DepthMapFeature* unregistered = com->depthMapFeature.get();
  com->SetEnabled(false);
  EXPECT_EQ(com->depthMapFeature.get(), unregistered);
  com->SetEnabled(true);
  com->areas = {Box({0, 0, 0}, {4, 4, 4})};
  engine->RunFrame();
  ASSERT_TRUE(com->isAddFeature);
  // Now the feature is registered, so disabling has to take it out of the registry and drop the
  // object as well.
  com->SetEnabled(false);
  EXPECT_EQ(com->depthMapFeature, nullptr);
  EXPECT_FALSE(com->isAddFeature);
  EXPECT_TRUE(DepthMapItems().empty());
  com->SetEnabled(true);
  // Enabling makes a new feature at once, but its registration waits for the next step's check of
  // the boxes.
  EXPECT_NE(com->depthMapFeature, nullptr);
  engine->RunFrame();
  EXPECT_EQ(DepthMapItems().size(), 1u);
}

// The camera it asked for was destroyed: the registration made for it goes,
// and the main camera that replaces it is asked for in the same step while
// it stands inside (it used to wait until the old one "left" the boxes).
TEST_F(DepthMapRequestsTest, ADestroyedCamerasRequestMovesToTheNewMainCameraAtOnce) {
  Runtime::Camera* first = MakeCamera("Main", "MainCamera");
  // The component sits on an object of its own, so it survives the destruction of the camera it
  // asked for.
  auto* com = GameObject::Create("Areas")->AddComponent<DepthMapCom>();
  com->areas = {Box({0, 0, 0}, {10, 10, 10})};
  EXPECT_EQ(com->camera.Get(), first);
  engine->RunFrame();
  ASSERT_EQ(DepthMapItems().size(), 1u);
  // Both the destruction and the replacement happen between two steps. The single step that
  // follows must drop the old entry and add the new one, which the count of one confirms.
  Runtime::Object::DestroyImmediate(first->gameObject());
  Runtime::Camera* second = MakeCamera("Main2", "MainCamera");
  engine->RunFrame();
  EXPECT_EQ(com->camera.Get(), second);
  const auto items = DepthMapItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->camera.Get(), second);
  EXPECT_TRUE(Asks(second));
}

TEST_F(DepthMapRequestsTest, WithTheSwitchOffARegisteredRequestAsksNothing) {
  Runtime::Camera* main = MakeCamera("Main", "MainCamera");
  auto* helper = GameObject::Create("Scripts")->AddComponent<DepthMapHelper>();
  helper->OpenDepthMap(true);
  EXPECT_TRUE(Asks(main));
  // The switch is applied when the flag is collected, not when the feature is registered, so the
  // entry stays in the list.
  Switch(FeaturesName::DepthMap, false);
  EXPECT_FALSE(Asks(main));
  EXPECT_EQ(DepthMapItems().size(), 1u);
}

TEST_F(DepthMapRequestsTest, OpeningTwiceRegistersOnceAndClosingUnopenedDoesNothing) {
  Runtime::Camera* main = MakeCamera("Main", "MainCamera");
  auto* helper = GameObject::Create("Scripts")->AddComponent<DepthMapHelper>();
  ASSERT_NE(helper->depthMapFeature, nullptr);  // made when it wakes
  EXPECT_FALSE(Asks(main));
  helper->OpenDepthMap(false);
  EXPECT_FALSE(helper->isAddFeature);
  helper->OpenDepthMap(true);
  // The second call finds the helper already open and must not add another entry.
  helper->OpenDepthMap(true);
  const auto items = DepthMapItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->camera.Get(), main);
  EXPECT_TRUE(items[0]->isExecuteInEditMode);
  helper->OpenDepthMap(false);
  EXPECT_TRUE(DepthMapItems().empty());
  EXPECT_FALSE(Asks(main));
}

TEST_F(DepthMapRequestsTest, DisablingTheHelpersObjectSwitchesItOffUntilOpenedAgain) {
  Runtime::Camera* main = MakeCamera("Main", "MainCamera");
  auto* go = GameObject::Create("Scripts");
  auto* helper = go->AddComponent<DepthMapHelper>();
  helper->OpenDepthMap(true);
  // Deactivating the object closes the request as disabling does: the entry, the open state and
  // the feature object all go.
  go->SetActive(false);
  EXPECT_FALSE(helper->isAddFeature);
  EXPECT_EQ(helper->depthMapFeature, nullptr);
  EXPECT_TRUE(DepthMapItems().empty());
  go->SetActive(true);
  // Reactivation alone does not restore the request; a script has to open it again.
  EXPECT_FALSE(Asks(main));
  helper->OpenDepthMap(true);
  EXPECT_NE(helper->depthMapFeature, nullptr);
  EXPECT_EQ(DepthMapItems().size(), 1u);
  EXPECT_TRUE(Asks(main));
}

// Opened before any main camera exists: held with no error line, and made
// at the first frame start that has one, asking in that very frame (the
// registry used to refuse it while the helper counted itself open).
TEST_F(DepthMapRequestsTest, OpenedWithoutAMainCameraItAsksFromTheFirstFrameWithOne) {
  Runtime::LogCapture log;
  auto* helper = GameObject::Create("Scripts")->AddComponent<DepthMapHelper>();
  helper->OpenDepthMap(true);
  // The helper counts as open although the list is empty, because the request waits among the held
  // ones until a main camera exists.
  EXPECT_TRUE(helper->isAddFeature);
  EXPECT_TRUE(DepthMapItems().empty());
  EXPECT_TRUE(log.Texts(Runtime::LogType::Error).empty());
  Runtime::Camera* main = MakeCamera("Main", "MainCamera");
  helper->OpenDepthMap(true);  // still open: nothing more
  EXPECT_EQ(Features::Instance().heldCount(), 1u);
  Frame({main});
  ASSERT_EQ(DepthMapItems().size(), 1u);
  EXPECT_EQ(DepthMapItems()[0]->camera.Get(), main);
  // One camera was rendered, so one set of flags is expected, and it must already carry the depth
  // bit in this first frame.
  ASSERT_EQ(Forward().context().attributeFlags.size(), 1u);
  EXPECT_NE(Forward().context().attributeFlags[0] & AttributeFlag::DepthMap, 0);
  EXPECT_EQ(Features::Instance().FeaturesRanLastFrame("Main"), (std::vector<std::string>{"DepthMapFeature"}));
  helper->OpenDepthMap(false);
  EXPECT_TRUE(DepthMapItems().empty());
  // With a main camera present the entry appears straight away, without a frame in between.
  helper->OpenDepthMap(true);
  EXPECT_EQ(DepthMapItems().size(), 1u);
}

TEST_F(DepthMapRequestsTest, ClosedWhileHeldItIsNeverMade) {
  auto* helper = GameObject::Create("Scripts")->AddComponent<DepthMapHelper>();
  helper->OpenDepthMap(true);
  helper->OpenDepthMap(false);
  // Closing must also withdraw a held request; otherwise the frame below would register a feature
  // nobody has open.
  EXPECT_EQ(Features::Instance().heldCount(), 0u);
  Runtime::Camera* main = MakeCamera("Main", "MainCamera");
  Frame({main});
  EXPECT_TRUE(DepthMapItems().empty());
}

}  // namespace
