// The projector features (the volume, the texture-projection matrix, the
// cull and the override redraw) and the flip-book components.
#include <cmath>
#include <memory>

#include "render/features/projection.h"
#include "render/features/projector_components.h"
#include "render/features/tests/feature_scene.h"
#include "runtime/render/texture.h"
#include "runtime/scene/transform.h"

namespace {

using namespace FeatureTest;
using Runtime::GameObject;
using Runtime::Projector;
using Runtime::Vector3;

// Sets up projectors that look down on renderers placed at floor height, mostly from 5 m above.
// Rendered frames are judged by the trace and by the writes logged on the projector's material.
// The flip-book helpers run engine frames without rendering and read the projected texture by
// name.
class ProjectorFeaturesTest : public FeatureSceneTest {
 protected:
  // A projector at `position` looking straight down, with a material.
  Projector* MakeProjector(const char* name, Vector3 position, bool orthographic, GameObject* go = nullptr) {
    // Without `go` a new object is made; FlipBook passes its own, still inactive one.
    if (!go) go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    go->transform()->SetEulerAngles({90, 0, 0});
    // An existing Projector is reused, so the object never gets a second one here.
    auto* p = go->GetComponent<Projector>() ? go->GetComponent<Projector>() : go->AddComponent<Projector>();
    p->SetOrthographic(orthographic);
    // Half the height: the orthographic volume is 2 m by 2 m. The size counts for orthographic
    // projectors and the field of view for perspective ones, so both can be set regardless of the
    // mode.
    p->SetOrthographicSize(1.0f);
    p->SetAspectRatio(1.0f);
    p->SetFieldOfView(60.0f);
    p->SetNearClipPlane(0.1f);
    p->SetFarClipPlane(10.0f);
    auto* material = Runtime::New<Runtime::Material>(MakeShader("Decal", {"Forward"}, 2000));
    // The name appears in the trace of override draws, for example "PMat" for projector "P".
    material->SetName(std::string(name) + "Mat");
    p->SetMaterial(material);
    return p;
  }
  // How many renderers the projector's own cull let through (its CULL
  // record comes after the camera's).
  int ProjectorCullCount() {
    const auto culls = Operands("Main", TraceKind::Cull);
    // -1 stands for no cull by the projector at all, which differs from a cull that found 0
    // renderers.
    if (culls.size() < 2) return -1;
    // Skips the leading "renderers " and lets atoi stop at the first character after the number.
    return std::atoi(culls[1].c_str() + std::string("renderers ").size());
  }
  // The material's log is not cleared between frames, so the count grows over a test.
  int MatrixWrites(const Runtime::Material* material) {
    int n = 0;
    for (const auto& w : material->writes())
      if (w.kind == Runtime::Material::Write::Kind::Matrix && w.name == "_ProjectionMatrix") ++n;
    return n;
  }
  // The context a feature sees for that camera.
  std::unique_ptr<PipelineContext> ContextFor(Runtime::Camera* camera) {
    auto context = std::make_unique<PipelineContext>();
    context->SetCamera(camera, Cameras::GetCameraTag(camera));
    return context;
  }

  // A projector with a flip-book component of `count` frames at `fps`,
  // enabled once its fields are set, as a scene would load it.
  template <class Com>
  Com* FlipBook(int count, float fps) {
    auto* go = GameObject::Create("Decal");
    // While the object is inactive, adding the component does not enable it; activating it below
    // does so with frames and fps in place.
    go->SetActive(false);
    // `projector` moves on to the newest flip-book, so after a second call Shown and Run follow
    // that one.
    projector = MakeProjector("Decal", {0, 5, 5}, true, go);
    auto* com = go->AddComponent<Com>();
    for (int i = 0; i < count; ++i) {
      auto* texture = Runtime::New<Runtime::Texture2D>(4, 4);
      texture->SetName("Frame" + std::to_string(i));
      com->frames.emplace_back(texture);
    }
    com->fps = fps;
    go->SetActive(true);
    return com;
  }
  // The projected texture's name after each of `frames` engine frames.
  std::vector<std::string> Run(int frames) {
    std::vector<std::string> out;
    for (int i = 0; i < frames; ++i) {
      engine->RunFrame();
      out.push_back(Shown());
    }
    return out;
  }
  std::string Shown() {
    // Needs a projector with a material; "-" means that no texture has been set.
    const Runtime::Texture* t = projector->material()->GetTexture("_Texture");
    return t ? t->name() : "-";
  }

  Projector* projector = nullptr;  // the flip-book's
};

TEST_F(ProjectorFeaturesTest, TheMatrixMapsTheCornersToTextureAndDepthZeroToOne) {
  for (bool orthographic : {true, false}) {
    SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
    Projector* p = MakeProjector("P", {0, 0, 0}, orthographic);
    // Set before SetProjector, which is when the projection takes over the lens settings.
    p->SetAspectRatio(1.5f);
    Projection projection;
    projection.SetProjector(p);
    // Corner i: u from its x sign, v from its y sign, depth near 0 / far 1.
    for (int i = 0; i < 8; ++i) {
      SCOPED_TRACE(i);
      const Runtime::Vector4 r = projection.projectionMatrix * Runtime::Vector4(projection.verticesVS[i], 1.0f);
      // The corner's index holds its position in bits: 4 is far, 2 is right, 1 is top. Corner 6,
      // for instance, is far, right and bottom, so u = 1, v = 0 and depth = 1.
      const float u = (i & 2) ? 1.0f : 0.0f, v = (i & 1) ? 1.0f : 0.0f, depth = i >= 4 ? 1.0f : 0.0f;
      EXPECT_NEAR(r.x / r.w, u, 1e-5f);
      EXPECT_NEAR(r.y / r.w, v, 1e-5f);
      // Depth is compared without dividing by w, unlike u and v: it runs linearly from 0 to 1 for
      // perspective projectors as well.
      EXPECT_NEAR(r.z, depth, 1e-5f);
    }
    // The factor is pi / 360, which turns the full angle in degrees into half of it in radians.
    // For 60 degrees the far corner lies at tan(30°) * 10 = 5.77 up and, with the aspect of 1.5,
    // 8.66 across.
    const float h = orthographic ? 1.0f : std::tan(60.0f * 0.008726646f) * 10.0f;
    EXPECT_NEAR(projection.verticesVS[7].y, h, 1e-4f);
    EXPECT_NEAR(projection.verticesVS[7].x, h * 1.5f, 1e-4f);
    EXPECT_FLOAT_EQ(projection.verticesVS[7].z, 10.0f);
  }
}

TEST_F(ProjectorFeaturesTest, ThePlanesFaceIntoTheVolume) {
  Runtime::Camera* main = MakeCamera("Main", "MainCamera");
  for (bool orthographic : {true, false}) {
    SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
    Projector* p = MakeProjector("P", {3, 5, 2}, orthographic);
    Projection projection;
    projection.SetProjector(p);
    auto context = ContextFor(main);
    Runtime::CullingParameters parameters;
    ASSERT_TRUE(projection.GetCullingParameters(*context, parameters));
    EXPECT_EQ(parameters.cullingPlaneCount, 6);
    EXPECT_EQ(parameters.isOrthographic, orthographic);
    EXPECT_EQ(parameters.cullingOptions, Runtime::CullingOptions::None);
    // The points are given in the projector's space, where z is the depth. At depth 5 the half
    // width is 1 for the box and about 2.89 for the 60 degree frustum, so x = 0.2 is inside and x
    // = 8 outside both; z = 11 is past the far plane at 10.
    const Vector3 inside = p->transform()->TransformPoint({0.2f, -0.3f, 5.0f});
    const Vector3 beyond = p->transform()->TransformPoint({0.0f, 0.0f, 11.0f});
    const Vector3 aside = p->transform()->TransformPoint({8.0f, 0.0f, 5.0f});
    int outside = 0;
    for (int i = 0; i < 6; ++i) {
      // A positive distance means the inner side, and a point in the volume has to be there for
      // all six planes.
      EXPECT_GT(parameters.GetCullingPlane(i).GetDistanceToPoint(inside), 0.0f) << "plane " << i;
      outside += parameters.GetCullingPlane(i).GetDistanceToPoint(beyond) < 0 ? 1 : 0;
      outside += parameters.GetCullingPlane(i).GetDistanceToPoint(aside) < 0 ? 1 : 0;
    }
    EXPECT_EQ(parameters.GetCullingPlane(5).GetDistanceToPoint(beyond) < 0, true);  // the far plane
    // Each of the two outer points must be behind at least one plane.
    EXPECT_GE(outside, 2);
    // Removed so that the next round's projector is alone in the scene.
    Runtime::Object::DestroyImmediate(p->gameObject());
  }
}

TEST_F(ProjectorFeaturesTest, ProjectorExCullsAPerspectiveProjectorWithItsOrthographicBox) {
  Runtime::Camera* main = MakeCamera("Main", "MainCamera");
  // 5 m below a projector with a 90 degree field of view: inside the
  // perspective frustum, outside the 1 m box.
  Place("Under", lit, {0, 0, 5});
  // At depth 5 a 90 degree frustum reaches 5 m to the side, so 3 m would be in if the cull used
  // the perspective shape.
  Place("Aside", lit, {3, 0, 5});
  Projector* p = MakeProjector("P", {0, 5, 5}, false);
  p->SetFieldOfView(90.0f);
  ProjectorEx feature(p);
  Features::Instance().AddFeature(&feature, main, PassEvent::AfterRenderingOpaques);
  Frame({main});
  // Just "Under": "Aside" is dropped by the cull itself, not by a later filter.
  EXPECT_EQ(ProjectorCullCount(), 1);
  EXPECT_EQ(DrawnBy("Main", "ProjectorEx"), (std::vector<std::string>{"Under:Forward"}));
  auto context = ContextFor(main);
  Runtime::CullingParameters parameters;
  ASSERT_TRUE(feature.GetCullingParameters(*context, parameters));
  EXPECT_FALSE(parameters.isOrthographic);  // the parameters still say perspective
  EXPECT_EQ(feature.GetAttributeFlag(*context), AttributeFlag::Intermediate);
}

TEST_F(ProjectorFeaturesTest, WithoutDrawingTheMatrixIsStillWrittenEveryRun) {
  Runtime::Camera* main = MakeCamera("Main", "MainCamera");
  Place("Under", lit, {0, 0, 5});
  Projector* p = MakeProjector("P", {0, 5, 5}, true);
  Projection projection;
  projection.SetProjector(p);
  projection.SetIsDraw(false);
  Features::Instance().AddFeature(&projection, main, PassEvent::AfterRenderingOpaques);
  for (int frame = 1; frame <= 3; ++frame) {
    Frame({main});
    // One write per run, so the running total equals the frame number.
    EXPECT_EQ(MatrixWrites(p->material()), frame);
    EXPECT_TRUE(DrawHeads("Main", "Projection").empty());
  }
  // The written value: the projection matrix over the projector's place.
  const Runtime::Matrix4x4 expected =
      projection.projectionMatrix * glm::inverse(Runtime::TRS(p->transform()->position(), p->transform()->rotation(),
                                                              Vector3(1.0f)));
  // The matrix takes a world point into the projector's space and from there to texture
  // coordinates. The projector's own scale is left out: the expected place is built with a scale
  // of 1.
  EXPECT_EQ(p->material()->GetMatrix("_ProjectionMatrix"), expected);
  // Switching the drawing on needs no new SetProjector.
  projection.SetIsDraw(true);
  Frame({main});
  EXPECT_EQ(DrawnBy("Main", "Projection"), (std::vector<std::string>{"Under:Forward"}));
}

TEST_F(ProjectorFeaturesTest, MovingCountsAtTheNextRunAFieldOfViewChangeOnlyAfterSetProjector) {
  Runtime::Camera* main = MakeCamera("Main", "MainCamera");
  Place("Under", lit, {0, 0, 5});
  Place("Aside", lit, {4, 0, 5});
  Projector* p = MakeProjector("P", {0, 5, 5}, false);
  // With 20 degrees the half width at depth 5 is tan(10°) * 5 = 0.88 m, enough for the renderer
  // straight below but not for one 4 m away.
  p->SetFieldOfView(20.0f);
  Projection projection;
  projection.SetProjector(p);
  Features::Instance().AddFeature(&projection, main, PassEvent::AfterRenderingOpaques);
  Frame({main});
  EXPECT_EQ(DrawnBy("Main", "Projection"), (std::vector<std::string>{"Under:Forward"}));
  p->transform()->SetPosition({4, 5, 5});
  Frame({main});
  EXPECT_EQ(DrawnBy("Main", "Projection"), (std::vector<std::string>{"Aside:Forward"}));
  // Midway between the two, each 2 m off and out of reach of the narrow angle.
  p->transform()->SetPosition({2, 5, 5});
  p->SetFieldOfView(120.0f);  // would take in both
  Frame({main});
  // Still empty: the new position counted, the new angle did not. At 120 degrees the half width
  // would be 8.66 m.
  EXPECT_TRUE(DrawnBy("Main", "Projection").empty());
  // Handing over the same projector again is what makes the projection read its lens anew.
  projection.SetProjector(p);
  Frame({main});
  EXPECT_EQ(DrawnBy("Main", "Projection").size(), 2u);
}

TEST_F(ProjectorFeaturesTest, ARendererOnAnIgnoredLayerIsCulledInButNotRedrawn) {
  Runtime::Camera* main = MakeCamera("Main", "MainCamera");
  Place("Under", lit, {0, 0, 5});
  // Half a metre from the axis, so well inside the 1 m box; its layer 3 is the sole reason to
  // leave it out.
  Place("Ignored", lit, {0, 0, 5.5f}, RenderingLayerMask::Default, 3);
  Projector* p = MakeProjector("P", {0, 5, 5}, true);
  p->SetIgnoreLayers(1 << 3);
  ProjectorEx feature(p);
  Features::Instance().AddFeature(&feature, main, PassEvent::AfterRenderingOpaques);
  Frame({main});
  // Both pass the cull, because ignored layers are applied when drawing.
  EXPECT_EQ(ProjectorCullCount(), 2);
  EXPECT_EQ(DrawnBy("Main", "ProjectorEx"), (std::vector<std::string>{"Under:Forward"}));
  const auto heads = DrawHeads("Main", "ProjectorEx");
  ASSERT_EQ(heads.size(), 1u);
  // All layers but bit 3: the complement of 0x8.
  EXPECT_NE(heads[0].find("layers 0xfffffff7"), std::string::npos) << heads[0];
  EXPECT_NE(heads[0].find("override PMat#0"), std::string::npos) << heads[0];
}

TEST_F(ProjectorFeaturesTest, AMissingProjectorOrMaterialSkipsTheRun) {
  Runtime::Camera* main = MakeCamera("Main", "MainCamera");
  Place("Under", lit, {0, 0, 5});
  Projector* p = MakeProjector("P", {0, 5, 5}, true);
  ProjectorEx feature(p);
  Projection projection;
  projection.SetProjector(p);
  Features::Instance().AddFeature(&feature, main, PassEvent::AfterRenderingOpaques);
  Features::Instance().AddFeature(&projection, main, PassEvent::AfterRenderingOpaques);
  // Without a material both features must stop before culling, which leaves one CULL record, the
  // camera's.
  p->SetMaterial(nullptr);
  Frame({main});
  EXPECT_EQ(Operands("Main", TraceKind::Cull).size(), 1u);
  // The features stay registered and now refer to a destroyed projector, which has to count as
  // missing.
  Runtime::Object::DestroyImmediate(p->gameObject());
  Frame({main});
  EXPECT_EQ(Operands("Main", TraceKind::Cull).size(), 1u);
}


TEST_F(ProjectorFeaturesTest, ThreeFramesCycleAtFpsFromFrameZeroAlsoAfterDisableAndEnable) {
  MakeCamera("Main", "MainCamera");
  // 0.1 s engine frames at 5 fps: one step every other frame.
  auto* com = FlipBook<ProjectorCom>(3, 5.0f);
  EXPECT_EQ(Shown(), "Frame0");
  // A step is due every 0.2 s, so at 0.1 s per frame the picture changes in frames 2, 4 and 6, and
  // the last change wraps from Frame2 to Frame0.
  EXPECT_EQ(Run(7), (std::vector<std::string>{"Frame0", "Frame1", "Frame1", "Frame2", "Frame2", "Frame0", "Frame0"}));
  com->SetEnabled(false);
  EXPECT_EQ(Run(4), (std::vector<std::string>(4, "Frame0")));  // the timer went with the disabling
  com->SetEnabled(true);  // the next frame at once, then one timer again
  // Enabling goes on with the frame that was due next instead of starting over.
  EXPECT_EQ(Shown(), "Frame1");
  // Steps again come every second frame; a timer left over from before the disabling would add
  // extra ones.
  EXPECT_EQ(Run(4), (std::vector<std::string>{"Frame1", "Frame2", "Frame2", "Frame0"}));
  // The index names the frame to show next: Frame0 is on display, so it is 1.
  EXPECT_EQ(com->frameIndex, 1);
}

TEST_F(ProjectorFeaturesTest, NoFramesOrNoPositiveFpsStartsNothing) {
  MakeCamera("Main", "MainCamera");
  auto* empty = FlipBook<ProjectorStartup>(0, 5.0f);
  EXPECT_FALSE(empty->flipBookRunning());
  EXPECT_EQ(Run(3), (std::vector<std::string>(3, "-")));
  // NaN needs its own case because it compares false with everything: a test for `fps <= 0` would
  // let it through.
  for (float fps : {0.0f, -2.0f, std::nanf("")}) {
    auto* still = FlipBook<ProjectorStartup>(3, fps);
    EXPECT_FALSE(still->flipBookRunning());
    EXPECT_EQ(Run(3), (std::vector<std::string>(3, "Frame0")));  // shown once at enabling
  }
}

TEST_F(ProjectorFeaturesTest, TheComponentsRegisterTheirFeatureForTheMainCameraAfterTheOpaques) {
  // The camera comes before the components so that they can register as soon as they are enabled.
  Runtime::Camera* main = MakeCamera("Main", "MainCamera");
  Place("Under", lit, {0, 0, 5});
  auto* named = FlipBook<ProjectorCom>(1, 5.0f);
  auto* plain = FlipBook<ProjectorStartup>(1, 5.0f);
  const auto a = RegistrationsOf(named->projectorEx.get());
  const auto b = RegistrationsOf(plain->projectorEx.get());
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(a[0]->featureName, "Projector");
  // Without a name the feature cannot be switched off by name, which the end of this test relies
  // on.
  EXPECT_EQ(b[0]->featureName, "");
  for (const FeatureItem* item : {a[0], b[0]}) {
    EXPECT_EQ(item->camera.Get(), main);
    EXPECT_EQ(item->passEvent, PassEvent::AfterRenderingOpaques);
    EXPECT_FALSE(item->isExecuteInEditMode);
  }
  // Disabled, it keeps its feature for the next enabling.
  const ProjectorEx* kept = named->projectorEx.get();
  named->SetEnabled(false);
  EXPECT_TRUE(RegistrationsOf(kept).empty());
  named->SetEnabled(true);
  EXPECT_EQ(named->projectorEx.get(), kept);
  EXPECT_EQ(RegistrationsOf(kept).size(), 1u);
  Switch(FeaturesName::Projector, false);
  Frame({main});
  EXPECT_EQ(DrawHeads("Main", "ProjectorEx").size(), 1u);  // the unnamed one only
}

// Enabled before the scene has a main camera: held, and made at the first
// frame that has one (it used to be refused for good).
TEST_F(ProjectorFeaturesTest, EnabledBeforeAnyMainCameraItRegistersAtTheFirstFrameWithOne) {
  Place("Under", lit, {0, 0, 5});
  auto* com = FlipBook<ProjectorCom>(2, 5.0f);
  EXPECT_TRUE(RegistrationsOf(com->projectorEx.get()).empty());
  // The request waits in the held list instead of being dropped.
  EXPECT_EQ(Features::Instance().heldCount(), 1u);
  Runtime::Camera* main = MakeCamera("Main", "MainCamera");
  Frame({main});
  EXPECT_EQ(Features::Instance().heldCount(), 0u);
  ASSERT_EQ(RegistrationsOf(com->projectorEx.get()).size(), 1u);
  // The frame that makes the registration already draws with it.
  EXPECT_EQ(DrawnBy("Main", "ProjectorEx"), (std::vector<std::string>{"Under:Forward"}));
}

}  // namespace
