// Projected shadows: the caster texture's life per camera, which casters go
// into it with which material, the receivers, the UI form, and the
// component's light direction and target follow.
#include "render/features/shadow_project.h"
#include "render/features/tests/feature_scene.h"
#include "runtime/scene/transform.h"

namespace {

using namespace FeatureTest;
using Runtime::GameObject;
using Runtime::LogCapture;
using Runtime::LogType;
using Runtime::Vector3;

// Layer 9 appears in the draw records as the mask 1 << 9 = 0x200.
constexpr int kCastShadowLayer = 9;
constexpr int kOtherLayer = 10;

class ShadowProjectorTest : public FeatureSceneTest {
 protected:
  void SetUp() override {
    FeatureSceneTest::SetUp();
    // The projector is given its layers by name, so the names must be registered before any mask
    // is built from them.
    Runtime::LayerMask::SetLayerName(kCastShadowLayer, "CastShadow");
    Runtime::LayerMask::SetLayerName(kOtherLayer, "Other");
    role = MakeShader("Role", {"Forward"}, 2000);
    receive = Runtime::New<Runtime::Material>(MakeShader("ShadowReceive", {"Forward"}, 2000));
    // The traces identify draws by material name, so these names are what the expectations
    // compare.
    receive->SetName("Receive");
    caster = Runtime::New<Runtime::Material>(MakeShader("ShadowCaster", {"Forward"}, 2000));
    caster->SetName("Caster");
  }
  GameObject* Sun(Vector3 euler = {90, 0, 0}) {
    // The projector depends on this hierarchy for its light: destroying "weath" is enough to make
    // the lookup fail. The default pitch of 90 degrees points the sun straight down, forward (0,
    // -1, 0).
    auto* weath = GameObject::Create("weath");
    auto* sun = GameObject::Create("sun");
    sun->transform()->SetParent(weath->transform(), false);
    sun->transform()->SetEulerAngles(euler);
    return sun;
  }
  // The hero casts (its layer is "CastShadow", its bits SceneObj and
  // Default); the ground below it receives.
  void Scene() {
    // MakeShadow takes its target from `hero`, so this has to run first; without it the projector
    // is made with no target.
    hero = Place("Hero", role, {0, 0, 5}, RenderingLayerMask::Default | RenderingLayerMask::SceneObj, kCastShadowLayer);
    Place("Ground", lit, {0, -1, 5});
  }
  // A shadow projector set up the way a scene loads it: fields first,
  // then the object wakes and enables.
  ShadowProjector* MakeShadow(bool ui = false, int layer = 0) {
    auto* go = GameObject::Create("Shadow");
    // While the object is inactive the added components do not wake, which leaves time to fill in
    // the fields.
    go->SetActive(false);
    go->SetLayer(layer);
    auto* p = go->AddComponent<Runtime::Projector>();
    p->SetOrthographic(true);
    p->SetOrthographicSize(2.0f);
    p->SetNearClipPlane(0.1f);
    p->SetFarClipPlane(10.0f);
    auto* shadow = go->AddComponent<ShadowProjector>();
    shadow->shadowReceive = receive;
    shadow->shadowCaster = caster;
    shadow->isUIProjector = ui;
    shadow->offset = -5.0f;
    if (hero) shadow->SetTarget(hero->transform());
    // Waking and enabling happen here, with materials, UI flag, offset and target already in
    // place.
    go->SetActive(true);
    return shadow;
  }
  // Renders after the engine's frame, so the projector has followed.
  void Step(std::vector<Runtime::Camera*> cameras) {
    // The following is done by the engine's frame. Rendering first would draw with the projector
    // where the previous frame left it.
    engine->RunFrame();
    Frame(cameras);
  }
  // "<kind> <operands>" of a camera's records about the shadow texture,
  // plus its CAMERA-END.
  std::vector<std::string> TextureLife(const std::string& camera) {
    std::vector<std::string> out;
    const auto& trace = Trace();
    for (const auto& r : trace.records()) {
      // Records outside any camera carry a negative index and must be dropped before the name
      // lookup.
      if (r.camera < 0 || trace.Name(r.camera) != camera) continue;
      const bool about = r.operands.find("_ProjectionShadowTexture") != std::string::npos;
      // The camera's end is always kept, so a release that came too late would be listed after it
      // and fail the comparison.
      if (about || r.kind == TraceKind::CameraEnd)
        out.push_back(std::string(Runtime::TraceKindName(r.kind)) + (r.operands.empty() ? "" : " " + r.operands));
    }
    return out;
  }

  Runtime::Shader* role = nullptr;
  Runtime::Material* receive = nullptr;
  Runtime::Material* caster = nullptr;
  Runtime::MeshRenderer* hero = nullptr;
};

TEST_F(ShadowProjectorTest, EachMainCameraTakesTheTextureAndGivesItBackBeforeItEnds) {
  Sun();
  Scene();
  MakeShadow();
  Runtime::Camera* main = MakeCamera("Main", "MainCamera");
  Runtime::Camera* second = MakeCamera("Main2", "MainCamera", 1.0f);
  Runtime::Camera* ui = MakeCamera("UICamera", "UICamera", 2.0f);
  Step({main, second, ui});
  // A second frame shows that the textures given back in the first can be taken again; the lists
  // below still hold just one life for each camera.
  Step({main, second, ui});
  for (const char* camera : {"Main", "Main2"}) {
    SCOPED_TRACE(camera);
    EXPECT_EQ(TextureLife(camera),
              (std::vector<std::string>{"TEMP _ProjectionShadowTexture 1334x768 R8 d0",
                                        "TARGET _ProjectionShadowTexture 0/0 depth _ProjectionShadowTexture 0/0",
                                        "CLEAR _ProjectionShadowTexture colour (0,0,0,0)",
                                        "RELEASE _ProjectionShadowTexture", "CAMERA-END"}));
    EXPECT_EQ(DrawnBy(camera, "ShadowProjectCasters"), (std::vector<std::string>{"Hero:Forward"}));
    // The hero receives as well as casts, so it appears in both passes.
    EXPECT_EQ(DrawnBy(camera, "ShadowProjectReceivers"),
              (std::vector<std::string>{"Hero:Forward", "Ground:Forward"}));
  }
  EXPECT_EQ(TextureLife("UICamera"), (std::vector<std::string>{"CAMERA-END"}));
  const auto& trace = Trace();
  EXPECT_TRUE(trace.unsubmitted().empty());
  EXPECT_EQ(trace.Count(TraceKind::Refused), 0);
  EXPECT_TRUE(TraceReader(trace).Temporaries().leaks.empty());
  // Drawn with the caster material, in SceneObj's opaque then transparent ranges.
  EXPECT_EQ(DrawHeads("Main", "ShadowProjectCasters"),
            (std::vector<std::string>{"1 opaque sort 59 layers 0x200 rendering 0x100000 override Caster#0",
                                      "0 transparent sort 23 layers 0x200 rendering 0x100000 override Caster#0"}));
  EXPECT_EQ(Features::Instance().FeaturesRanLastFrame("Main"), (std::vector<std::string>{"ShadowProject"}));
}

TEST_F(ShadowProjectorTest, ACasterOnTheProjectorsOwnLayerNeverCasts) {
  Sun();
  Scene();
  // It has the rendering bit that casters need, and its layer is named in the mask below, so only
  // sharing the projector's layer can exclude it.
  Runtime::MeshRenderer* same = Place("Same", role, {0.5f, 0, 5}, RenderingLayerMask::SceneObj, kOtherLayer);
  ShadowProjector* shadow = MakeShadow(false, kOtherLayer);
  shadow->SetCullingMasks({"CastShadow", "Other", "NoSuchLayer"});
  // Of the three names one bit is left: "Other" is the projector's own layer and is taken out, and
  // "NoSuchLayer" adds nothing. The new mask is in effect without a call to UpdateCullingMask.
  EXPECT_EQ(shadow->projection->castShadowLayerMask, 1 << kCastShadowLayer);
  Runtime::Camera* main = MakeCamera("Main", "MainCamera");
  Step({main});
  EXPECT_EQ(DrawnBy("Main", "ShadowProjectCasters"), (std::vector<std::string>{"Hero:Forward"}));
  (void)same;
}

TEST_F(ShadowProjectorTest, CastersKeepTheirOwnMaterialsUnlessReplacedWithACasterMaterial) {
  Sun();
  Scene();
  ShadowProjector* shadow = MakeShadow();
  Runtime::Camera* main = MakeCamera("Main", "MainCamera");
  auto casterMaterials = [&] {
    std::vector<std::string> out;
    for (const auto& d : Reader().DrawsIn("Main", "ShadowProjectCasters")) out.push_back(d.material);
    return out;
  };
  Step({main});
  EXPECT_EQ(casterMaterials(), (std::vector<std::string>{"Caster"}));
  // Unlike SetCullingMasks, this setter only stores the flag; the feature goes on with the old
  // material until the mask is updated.
  shadow->SetIsReplaceShadow(false);
  Step({main});
  EXPECT_EQ(casterMaterials(), (std::vector<std::string>{"Caster"}));  // until UpdateCullingMask
  shadow->UpdateCullingMask();
  Step({main});
  EXPECT_EQ(casterMaterials(), (std::vector<std::string>{"HeroMat"}));
  shadow->SetIsReplaceShadow(true);
  // Replacing is on again but there is nothing to replace with, so the casters fall back to their
  // own materials instead of vanishing.
  shadow->shadowCaster = nullptr;
  shadow->UpdateCullingMask();
  Step({main});
  EXPECT_EQ(casterMaterials(), (std::vector<std::string>{"HeroMat"}));
}

TEST_F(ShadowProjectorTest, AUIProjectorRunsForEveryUICameraOnlyAndDrawsNoReceivers) {
  Sun();
  auto* model = Place("Model", MakeShader("UIModel", {"Forward"}, 3000),
                      {0, 0, 5}, RenderingLayerMask::Default | RenderingLayerMask::UICastShadow, kCastShadowLayer);
  Place("Ground", lit, {0, -1, 5});
  // Scene() is not used here, so the target MakeShadow looks for is set by hand.
  hero = model;
  // Made before any main camera exists: the tag registration must not
  // take the main camera as well.
  ShadowProjector* shadow = MakeShadow(true);
  const auto items = RegistrationsOf(shadow->projection.get());
  // Fatal, because the checks below index the first item. One registration for the camera tag
  // serves both UI cameras.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->cameraTagFlag, CameraTagFlag::UICamera);
  EXPECT_EQ(items[0]->featureName, "SceneShadowProjector");
  EXPECT_EQ(items[0]->passEvent, PassEvent::BeforeRenderingTransparents);
  Runtime::Camera* main = MakeCamera("Main", "MainCamera");
  Runtime::Camera* ui1 = MakeCamera("UI1", "UICamera", 1.0f);
  Runtime::Camera* ui2 = MakeCamera("UI2", "UICamera", 2.0f);
  Step({main, ui1, ui2});
  EXPECT_EQ(TextureLife("Main"), (std::vector<std::string>{"CAMERA-END"}));
  for (const char* camera : {"UI1", "UI2"}) {
    SCOPED_TRACE(camera);
    EXPECT_EQ(TextureLife(camera).front(), "TEMP _ProjectionShadowTexture 1334x768 R8 d0");
    // The UI form draws only the transparent range, which the model's queue of 3000 falls into,
    // and selects by a different rendering bit than the scene form does.
    EXPECT_EQ(DrawHeads(camera, "ShadowProjectCasters"),
              (std::vector<std::string>{"1 transparent sort 23 layers 0x200 rendering 0x20000 override Caster#0"}));
    EXPECT_TRUE(DrawHeads(camera, "ShadowProjectReceivers").empty());
  }
  // The model's own receiver material gets the matrix.
  EXPECT_GT(receive->writes().size(), 0u);
  // With no receiver pass of its own, the UI form passes its result on through the shared receiver
  // material, and the matrix is the last thing written to it.
  EXPECT_EQ(receive->writes().back().name, "_ProjectionMatrix");
  EXPECT_EQ(Trace().Count(TraceKind::Refused), 0);
}

TEST_F(ShadowProjectorTest, TheLightForwardTurnsTheProjectorOrComesFromTheSun) {
  // Scene() is left out, so there is no target and only the direction matters.
  Runtime::GameObject* sun = Sun({60, 30, 0});
  ShadowProjector* shadow = MakeShadow();
  auto near = [](Vector3 a, Vector3 b) { return glm::length(a - b) < 1e-4f; };
  EXPECT_TRUE(near(shadow->transform()->forward(), sun->transform()->forward()));
  shadow->SetLightForward({1, 0, 0});
  EXPECT_TRUE(near(shadow->transform()->forward(), {1, 0, 0}));
  // A zero vector is the request to use the sun. The direction found is stored back, so
  // lightForward does not stay zero.
  shadow->SetLightForward({0, 0, 0});
  EXPECT_TRUE(near(shadow->transform()->forward(), sun->transform()->forward()));
  EXPECT_TRUE(near(shadow->lightForward, sun->transform()->forward()));

  // Kept as a copy because the sun is destroyed along with its parent on the next line.
  const Vector3 sunForward = sun->transform()->forward();
  Runtime::Object::DestroyImmediate(GameObject::Find("weath"));
  LogCapture log;
  shadow->SetLightForward({0, 0, 0});
  EXPECT_EQ(log.Count(LogType::Error, "not found Hero light"), 1);
  // With no sun to read, the zero request remains stored and the projector keeps its last
  // direction.
  EXPECT_EQ(shadow->lightForward, Vector3(0.0f));
  EXPECT_TRUE(near(shadow->transform()->forward(), sunForward));  // unchanged
  // Enabling looks for the sun once more and logs a second error, but the failure must not stop
  // registration, nor may the old registration remain beside the new one.
  shadow->SetEnabled(false);
  shadow->SetEnabled(true);
  EXPECT_EQ(log.Count(LogType::Error, "not found Hero light"), 2);
  EXPECT_EQ(RegistrationsOf(shadow->projection.get()).size(), 1u);  // registered all the same
}

TEST_F(ShadowProjectorTest, TheProjectorFollowsItsTargetAtTheOffsetAlongItsForward) {
  Sun();
  Scene();
  ShadowProjector* shadow = MakeShadow();
  auto near = [](Vector3 a, Vector3 b) { return glm::length(a - b) < 1e-4f; };
  engine->RunFrame();
  // The sun points down: a negative offset lifts it to the light's side.
  EXPECT_TRUE(near(shadow->transform()->position(), {0, 5, 5}));
  hero->transform()->SetPosition({2, 0, 7});
  // At offset 0 the projector sits exactly on its target.
  shadow->offset = 0.0f;
  engine->RunFrame();
  EXPECT_TRUE(near(shadow->transform()->position(), {2, 0, 7}));
  EXPECT_TRUE(near(shadow->transform()->forward(), {0, -1, 0}));
  // Without a target it stays where it last was, at (2, 0, 7), even though the hero moves on.
  shadow->SetTarget(nullptr);
  hero->transform()->SetPosition({9, 9, 9});
  engine->RunFrame();
  EXPECT_TRUE(near(shadow->transform()->position(), {2, 0, 7}));
}

TEST_F(ShadowProjectorTest, UpdatingTheMaskBeforeAnyEnablingChangesNothing) {
  auto* go = GameObject::Create("Shadow");
  // The object is never activated in this test, so the component never enables and its projection
  // is never created.
  go->SetActive(false);
  auto* projector = go->AddComponent<Runtime::Projector>();
  auto* shadow = go->AddComponent<ShadowProjector>();
  shadow->shadowReceive = receive;
  shadow->SetCullingMasks({"Other"});
  // Must return quietly with no projection to update. The names are still stored, ready for a
  // later enabling.
  shadow->UpdateCullingMask();
  EXPECT_EQ(shadow->projection, nullptr);
  EXPECT_EQ(projector->material(), nullptr);
  ASSERT_TRUE(shadow->cullingMasks.has_value());
  EXPECT_EQ(*shadow->cullingMasks, (std::vector<std::string>{"Other"}));
  EXPECT_TRUE(Features::Instance().linkList().empty());
}

TEST_F(ShadowProjectorTest, AddingItAddsAProjectorWhenThereIsNone) {
  Sun();
  auto* go = GameObject::Create("Shadow");
  // The object is active, so the component wakes and enables inside this call, and its projection
  // already exists when the call returns.
  auto* shadow = go->AddComponent<ShadowProjector>();
  auto* projector = go->GetComponent<Runtime::Projector>();
  ASSERT_NE(projector, nullptr);
  EXPECT_EQ(shadow->projection->projector.Get(), projector);
  // No masks were set, so this is the default list.
  EXPECT_EQ(*shadow->cullingMasks, (std::vector<std::string>{"CastShadow"}));
  auto* again = GameObject::Create("WithOne");
  auto* own = again->AddComponent<Runtime::Projector>();
  // An existing projector is reused; a second one would show up in the list collected below.
  again->AddComponent<ShadowProjector>();
  std::vector<Runtime::Projector*> all;
  again->GetComponents(all);
  EXPECT_EQ(all, (std::vector<Runtime::Projector*>{own}));
}

TEST_F(ShadowProjectorTest, NoMaterialOnTheProjectorMakesTheFeatureDoNothing) {
  Sun();
  Scene();
  ShadowProjector* shadow = MakeShadow();
  // Removed after MakeShadow has enabled the component, so the feature is still registered and has
  // to notice the missing material when it runs.
  shadow->gameObject()->GetComponent<Runtime::Projector>()->SetMaterial(nullptr);
  Runtime::Camera* main = MakeCamera("Main", "MainCamera");
  Step({main});
  // It stops before taking the texture, so there is nothing to release either.
  EXPECT_EQ(TextureLife("Main"), (std::vector<std::string>{"CAMERA-END"}));
  EXPECT_TRUE(shadow->projection->textureHolder() == nullptr);
}

}  // namespace
