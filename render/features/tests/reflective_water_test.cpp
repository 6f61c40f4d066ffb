// The reflective water: its set-up checks and texture names, its three
// registrations, the texture it takes and gives back per main-camera frame,
// and what it leaves behind when its switch goes off.
#include <algorithm>
#include <functional>

#include "render/features/tests/feature_scene.h"
#include "render/features/water_reflection.h"
#include "render/pipeline/render_textures.h"
#include "runtime/log.h"
#include "runtime/render/frame_trace.h"
#include "runtime/screen.h"

namespace {

using namespace FeatureTest;
using Runtime::GameObject;
using Strings = std::vector<std::string>;

// Runs `probe` at a pass event of the main camera.
class Probe : public IFeature {
 public:
  // Left empty, it makes the pass-event Execute do nothing, so a Probe can be registered before
  // its callback is set.
  std::function<void(PipelineContext&)> probe;
  void Execute(ProcessStep, PipelineContext&) override {}
  void Execute(PassEvent, PipelineContext& context) override {
    if (probe) probe(context);
  }
  std::int32_t GetAttributeFlag(PipelineContext&) override { return 0; }
  std::string_view featureClassName() const override { return "Probe"; }
};

class ReflectiveWaterTest : public FeatureSceneTest {
 protected:
  void SetUp() override {
    FeatureSceneTest::SetUp();
    // The misspelt property name is the slot the water looks for, so it must match the component
    // letter for letter. A shader without it, such as `lit`, gets the water refused with a
    // warning.
    water = MakeShader("Water", {"Forward"}, 3000);
    water->AddProperty("_WaterRefelctionTexture");
    // Two passes let a test tell which one a draw chose: the mirrored draw is expected as
    // "Rock:BaseOnly", never "Rock:Forward".
    rocks = MakeShader("Rocks", {"Forward", "BaseOnly"}, 2000);
    Place("Rock", rocks, {0.0f, 1.0f, 6.0f}, RenderingLayerMask::Default | RenderingLayerMask::Reflection);
  }
  void TearDown() override {
    // Tests may already have destroyed a water themselves; its Ref then yields null and is
    // skipped. The waters must all go here because their count is static and would shift the
    // numbered texture names of the next test.
    for (Runtime::Ref<GameObject>& go : made)
      if (go.Get()) Runtime::Object::DestroyImmediate(go.Get());
    made.clear();
    // The screen size is static too, and one test changes it to 1280x720.
    Runtime::Screen::width = Cameras::kDefaultWidth;
    Runtime::Screen::height = Cameras::kDefaultHeight;
    FeatureSceneTest::TearDown();
  }
  // A water surface at the origin drawn with `shader` (none: no material).
  WaterReflection* MakeWater(const char* name, Runtime::Shader* shader) {
    Runtime::MeshRenderer* r = Place(name, lit, {0.0f, 0.0f, 6.0f});
    r->transform()->SetPosition({0.0f, 0.0f, 6.0f});
    if (shader) {
      // The material has to be on the renderer before WaterReflection is added below, because the
      // component checks it while being added: the tests read isVailed() and the warnings straight
      // after this helper, with no frame between.
      auto* material = Runtime::New<Runtime::Material>(shader);
      material->SetName(std::string(name) + "Mat");
      r->SetSharedMaterial(material);
    } else {
      r->SetSharedMaterial(nullptr);
    }
    made.emplace_back(r->gameObject());
    return r->gameObject()->AddComponent<WaterReflection>();
  }
  // Sums the registrations of the water itself, its reflection and its grab: 3 while it reflects,
  // 0 once it has stopped or been refused.
  int Registrations(const WaterReflection* w) {
    return static_cast<int>(RegistrationsOf(w).size() + RegistrationsOf(w->reflection()).size() +
                            RegistrationsOf(w->grab()).size());
  }
  bool HasBinding(const std::string& camera, const std::string& color) {
    for (const auto& b : Reader().Bindings(camera))
      if (b.color == color) return true;
    return false;
  }

  Runtime::Shader* water = nullptr;
  Runtime::Shader* rocks = nullptr;
  std::vector<Runtime::Ref<GameObject>> made;
};

TEST_F(ReflectiveWaterTest, TextureNamesCountLiveWatersAndTheSixthIsRefusedButCounted) {
  const int before = WaterReflection::waterReflectionNum;
  // The names checked below carry the live count as their suffix, so a water left over from
  // elsewhere would make every expectation wrong; hence the fatal assertion.
  ASSERT_EQ(before, 0);
  WaterReflection* first = MakeWater("W0", water);
  WaterReflection* second = MakeWater("W1", water);
  EXPECT_EQ(first->renderTextureName(), "_WaterRefelctionTexture0");
  EXPECT_EQ(second->renderTextureName(), "_WaterRefelctionTexture1");
  Runtime::Object::DestroyImmediate(first->gameObject());
  Runtime::Object::DestroyImmediate(second->gameObject());
  EXPECT_EQ(WaterReflection::waterReflectionNum, 0);
  // With both waters gone the count is back at 0, so the next one takes suffix 0 again.
  EXPECT_EQ(MakeWater("Again", water)->renderTextureName(), "_WaterRefelctionTexture0");

  // Together with "Again" these four make five live waters, the most that are accepted.
  for (int i = 1; i < 5; ++i) EXPECT_TRUE(MakeWater(("W" + std::to_string(i)).c_str(), water)->isVailed());
  // Capturing starts after the five accepted waters, so the single warning can only come from the
  // sixth.
  Runtime::LogCapture log;
  WaterReflection* sixth = MakeWater("Sixth", water);
  EXPECT_FALSE(sixth->isVailed());
  EXPECT_EQ(log.Count(Runtime::LogType::Warning, "[WaterReflection] 请不要在一个场景里使用多个反射水"), 1);
  // A refused water still raises the count from 5 to 6, and it took its suffix, 5, before that.
  // Its destruction has to lower the count again like that of any other.
  EXPECT_EQ(WaterReflection::waterReflectionNum, 6);
  EXPECT_EQ(sixth->renderTextureName(), "_WaterRefelctionTexture5");
  EXPECT_EQ(Registrations(sixth), 0);
}

TEST_F(ReflectiveWaterTest, AWaterWithoutMaterialOrTextureSlotWarnsOnceAndNeverReflects) {
  MakeCamera("Main", "MainCamera");
  Runtime::LogCapture log;
  WaterReflection* bare = MakeWater("Bare", nullptr);
  WaterReflection* plain = MakeWater("Plain", lit);
  // Each water fails one check only: the one without a material never reaches the check for the
  // texture slot, so each message appears once.
  EXPECT_EQ(log.Count(Runtime::LogType::Warning, "[WaterReflection] 请提供材质球"), 1);
  EXPECT_EQ(log.Count(Runtime::LogType::Warning,
                      "[WaterReflection] 请在水的shader提供_WaterRefelctionTexture贴图属性"),
            1);
  EXPECT_FALSE(bare->isVailed());
  EXPECT_FALSE(plain->isVailed());
  EXPECT_EQ(Registrations(bare) + Registrations(plain), 0);
  // The renderer's own copy, not the shared material.
  EXPECT_NE(plain->waterMaterial(), nullptr);
  // MakeWater named the shared material "PlainMat"; the suffix shows that waterMaterial() is an
  // instance, and it exists even though this water was refused.
  EXPECT_NE(plain->waterMaterial()->name().find("(Instance)"), std::string::npos);
}

TEST_F(ReflectiveWaterTest, EnablingTwiceOrBecomingVisibleWhileReflectingRegistersNothingMore) {
  Camera* main = MakeCamera("Main", "MainCamera");
  WaterReflection* w = MakeWater("Pond", water);
  // Reflecting begins on enabling, before any frame has been rendered.
  EXPECT_TRUE(w->isReflectioned());
  EXPECT_EQ(Registrations(w), 3);
  for (const FeatureItem* item : RegistrationsOf(w)) {
    EXPECT_EQ(item->featureName, "WaterReflection");
    EXPECT_TRUE(item->isExecuteInEditMode);
    EXPECT_EQ(item->passEvent, PassEvent::BeforeEarlyDrawPass);
  }
  EXPECT_EQ(RegistrationsOf(w->reflection())[0]->featureName, "");
  EXPECT_EQ(RegistrationsOf(w->grab())[0]->passEvent, PassEvent::AfterRenderingOpaques);
  // Two repeated triggers follow, the setter and then the visibility found by the frame. Either
  // one registering again would push the sum from 3 to 6.
  w->SetIsRefelect(true);
  Frame({main});  // seen: visible
  EXPECT_EQ(Registrations(w), 3);

  // Out of every camera's sight it stops; back in sight it starts again.
  main->transform()->SetEulerAngles({0.0f, 180.0f, 0.0f});
  // Visibility is only updated by rendering, so a frame has to run before the water notices that
  // the camera has turned its back on it.
  Frame({main});
  EXPECT_FALSE(w->isReflectioned());
  EXPECT_EQ(Registrations(w), 0);
  main->transform()->SetEulerAngles({0.0f, 0.0f, 0.0f});
  Frame({main});
  EXPECT_TRUE(w->isReflectioned());
  EXPECT_EQ(Registrations(w), 3);
  // A disabled water stays off even when seen.
  w->SetEnabled(false);
  EXPECT_EQ(Registrations(w), 0);
  // The camera faces the water again here, so this frame would restart the reflection if becoming
  // visible did not respect the disabled state.
  Frame({main});
  EXPECT_EQ(Registrations(w), 0);
}

TEST_F(ReflectiveWaterTest, At1280x720TheReflectionTextureAndTheGrabAreHalfSize) {
  Runtime::Screen::width = 1280;
  Runtime::Screen::height = 720;
  Camera* main = MakeCamera("Main", "MainCamera");
  WaterReflection* w = MakeWater("Pond", water);
  std::string seen;
  Probe probe;
  // The texture exists only within the camera's frame and is null again afterwards, so its size
  // and format have to be recorded from inside a pass. If the probe never runs or finds no
  // texture, `seen` stays empty and the comparison below fails.
  probe.probe = [&](PipelineContext&) {
    Runtime::RenderTexture* t = w->reflectTexture();
    if (!t) return;
    seen = t->name() + " " + std::to_string(t->width()) + "x" + std::to_string(t->height()) + " d" +
           std::to_string(t->depth()) + " " + Runtime::RenderTextureFormatName(t->format());
    EXPECT_EQ(w->waterMaterial()->GetTexture("_WaterRefelctionTexture"), t);
  };
  Features::Instance().AddFeature(&probe, main, PassEvent::BeforeRenderingTransparents);
  Frame({main});
  EXPECT_EQ(seen, "_WaterRefelctionTexture0 640x360 d16 RGB565");
  std::string grab;
  // The trailing space in the prefix keeps longer names that merely start with "_GrabTexture" from
  // matching.
  for (const std::string& temp : Operands("Main", TraceKind::Temp))
    if (temp.rfind("_GrabTexture ", 0) == 0) grab = temp;
  // Only the name and size are compared, half of 1280x720 in each direction; whatever follows in
  // the record is left open. With no grab recorded the string is empty and the check fails.
  EXPECT_EQ(grab.substr(0, std::string("_GrabTexture 640x360").size()), "_GrabTexture 640x360");
  // The mirrored rocks are drawn into the water's texture, in the cheap pass.
  EXPECT_TRUE(HasBinding("Main", "_WaterRefelctionTexture0"));
  EXPECT_EQ(DrawnBy("Main", "Reflection"), (Strings{"Rock:BaseOnly"}));
  // The names are expected alphabetically, not in running order: the water registers for
  // BeforeEarlyDrawPass, the grab for AfterRenderingOpaques.
  EXPECT_EQ(Features::Instance().FeaturesRanLastFrame("Main"),
            (Strings{"Grab", "Probe", "Reflection", "WaterReflection"}));
  // Given back at the camera's end, and named nowhere any more.
  EXPECT_EQ(w->reflectTexture(), nullptr);
  EXPECT_EQ(w->waterMaterial()->GetTexture("_WaterRefelctionTexture"), nullptr);
  // An override still naming the returned texture would send a later reflection into memory that
  // may belong to someone else.
  EXPECT_TRUE(w->reflection()->overrideDestRt == Runtime::TargetId::None());
  EXPECT_EQ(Trace().Count(TraceKind::Refused), 0);
  // The probe lives on this test's stack and its lambda refers to locals, so it must be
  // unregistered before they go out of scope.
  Features::Instance().RemoveFeature(&probe);
}

TEST_F(ReflectiveWaterTest, WithTheSwitchTurnedOffMidRunNothingDrawsIntoAGivenBackTexture) {
  Camera* main = MakeCamera("Main", "MainCamera");
  WaterReflection* w = MakeWater("Pond", water);
  // One frame with the switch on proves the water's texture was in use, so its absence later means
  // something.
  Frame({main});
  EXPECT_TRUE(HasBinding("Main", "_WaterRefelctionTexture0"));
  Switch("WaterReflection", false);
  // Someone else takes a texture of the same description from the pool.
  Runtime::RenderTexture* other = RenderTextures::GetTemporary(RtDimensionSize::Percent50, 16,
                                                               Runtime::RenderTextureFormat::RGB565);
  Frame({main});
  Frame({main});
  EXPECT_EQ(Trace().Count(TraceKind::Refused), 0);
  EXPECT_FALSE(HasBinding("Main", "_WaterRefelctionTexture0"));
  EXPECT_TRUE(HasBinding("Main", "_ReflectTexture"));  // the unnamed reflection goes on, as specified
  EXPECT_EQ(w->waterMaterial()->GetTexture("_WaterRefelctionTexture"), nullptr);
  RenderTextures::ReleaseTemporary(other);
}

TEST_F(ReflectiveWaterTest, AWaterEnabledBeforeTheMainCameraExistsReflectsFromItsFirstFrame) {
  WaterReflection* w = MakeWater("Pond", water);
  EXPECT_TRUE(w->isReflectioned());
  // With no main camera to attach to, all three registrations are held, and the first frame with
  // the camera turns them into real ones.
  EXPECT_EQ(Features::Instance().heldCount(), 3u);
  Camera* main = MakeCamera("Main", "MainCamera");
  Frame({main});
  EXPECT_EQ(Registrations(w), 3);
  EXPECT_TRUE(HasBinding("Main", "_WaterRefelctionTexture0"));
  EXPECT_TRUE(HasBuffer("Main", "GrabFeature"));
}

TEST_F(ReflectiveWaterTest, AFeaturesSettingOfAnotherKindCountsAsTheSwitchOff) {
  auto* other = Runtime::New<FeaturesSettings>();
  auto on = std::make_shared<WaterReflectionSetting>();
  // The entry is present under the right name and enabled, so only the kind of the settings object
  // that holds it can make the switch read as off.
  on->enable = true;
  other->AddFeatureSetting("WaterReflection", on);
  asset->featuresSetting = other;
  Camera* main = MakeCamera("Main", "MainCamera");
  MakeWater("Pond", water);
  Runtime::LogCapture log;
  Frame({main});
  Frame({main});
  // Two frames ran but one error is expected: the mismatch is reported once, not per frame.
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "[WaterReflection]"), 1);
  EXPECT_FALSE(HasBinding("Main", "_WaterRefelctionTexture0"));
}

TEST_F(ReflectiveWaterTest, DestroyingAWaterDestroysItsMaterialAndLeavesNoRegistration) {
  Camera* main = MakeCamera("Main", "MainCamera");
  WaterReflection* w = MakeWater("Pond", water);
  // A Ref yields null once its object is destroyed, which makes the fate of the instanced material
  // visible after the water is gone.
  Runtime::Ref<Runtime::Material> material(w->waterMaterial());
  Frame({main});
  Runtime::Object::DestroyImmediate(w->gameObject());
  EXPECT_EQ(material.Get(), nullptr);
  EXPECT_EQ(WaterReflection::waterReflectionNum, 0);
  // A further frame shows that no camera still runs the destroyed water's reflection or grab.
  Frame({main});
  EXPECT_FALSE(HasBuffer("Main", "Reflection"));
  EXPECT_FALSE(HasBuffer("Main", "GrabFeature"));
}

}  // namespace
