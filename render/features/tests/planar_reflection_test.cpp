// The planar reflection: its matrices, what it draws and with which culling,
// its components' registrations, and the shared sky rule of features that
// draw the scene again.
#include <algorithm>

#include "render/features/reflection.h"
#include "render/features/sky_draw.h"
#include "render/features/tests/feature_scene.h"
#include "runtime/render/frame_trace.h"
#include "runtime/scene/transform.h"

namespace {

using namespace FeatureTest;
using Runtime::GameObject;
using Runtime::Matrix4x4;
using Runtime::Vector3;
using Runtime::Vector4;
using Runtime::CameraClearFlags;
using Strings = std::vector<std::string>;

class PlanarReflectionTest : public FeatureSceneTest {
 protected:
  void SetUp() override {
    FeatureSceneTest::SetUp();
    main = MakeCamera("Main", "MainCamera");
    main->transform()->SetPosition({0.0f, 2.0f, 0.0f});
    plane = GameObject::Create("Water")->transform();
    ReflectionHelper::ResetForTests();
  }
  void TearDown() override {
    ReflectionHelper::ResetForTests();
    FeatureSceneTest::TearDown();
  }
  // A camera-bound reflection on the main camera, mirrored in `plane`.
  ReflectionCom* MirrorOnMain() {
    plane->gameObject()->AddComponent<ReflectionHelper>();
    return main->gameObject()->AddComponent<ReflectionCom>();
  }
  static Vector4 Clip(const Matrix4x4& p, const Matrix4x4& v, Vector3 point) { return p * v * Vector4(point, 1.0f); }

  Camera* main = nullptr;
  Runtime::Transform* plane = nullptr;
};

TEST_F(PlanarReflectionTest, APointAboveThePlaneIsSeenWhereItsMirrorImageIsAndTheClipPlaneSitsAtTheOffset) {
  Reflection reflection;
  reflection.SetPlane(plane, 0.07f);
  main->transform()->LookAt(Vector3(0.0f, 0.0f, 6.0f));
  Matrix4x4 view, projection;
  reflection.GetMatrixs(main, view, projection);
  const Vector4 above = view * Vector4(1.0f, 2.0f, 6.0f, 1.0f);
  const Vector4 mirrored = main->worldToCameraMatrix() * Vector4(1.0f, -2.0f, 6.0f, 1.0f);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(above[i], mirrored[i], 1e-4f) << i;

  // The oblique near plane: z + w < 0 is in front of it.
  const Vector4 low = Clip(projection, view, {0.0f, 0.05f, 6.0f});
  const Vector4 high = Clip(projection, view, {0.0f, 0.1f, 6.0f});
  EXPECT_LT(low.z + low.w, 0.0f);
  EXPECT_GT(high.z + high.w, 0.0f);
  EXPECT_LE(std::abs(high.x), high.w);
  EXPECT_LE(std::abs(high.y), high.w);

  // A tilted plane: the reflection is its own inverse and keeps the plane.
  const Matrix4x4 r = Reflection::CaculateReflectMatrix(glm::normalize(Vector3(1.0f, 1.0f, 0.0f)), {0.0f, 3.0f, 0.0f});
  const Matrix4x4 twice = r * r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) EXPECT_NEAR(twice[c][row], c == row ? 1.0f : 0.0f, 1e-5f);
  const Vector4 onPlane = r * Vector4(0.0f, 3.0f, 5.0f, 1.0f);
  EXPECT_NEAR(onPlane.y, 3.0f, 1e-5f);
}

TEST_F(PlanarReflectionTest, OnlyRenderersWithAReflectionBitAreInTheReflection) {
  struct Case {
    const char* name;
    std::uint32_t layers;
    bool reflected;
  };
  const Case cases[] = {
      {"Plain", RenderingLayerMask::Default, false},
      {"Mirror", RenderingLayerMask::Reflection, true},
      {"Role", RenderingLayerMask::RoleReflection, true},
      {"Both", RenderingLayerMask::Default | RenderingLayerMask::Reflection, true},
      {"Shadow", RenderingLayerMask::PlanarShadow | RenderingLayerMask::Outline, false},
  };
  for (const Case& c : cases) Place(c.name, lit, {0.0f, 1.0f, 6.0f}, c.layers);
  MirrorOnMain();
  Frame({main});
  const Strings drawn = DrawnBy("Main", "Reflection");
  for (const Case& c : cases) {
    const bool found = std::find(drawn.begin(), drawn.end(), std::string(c.name) + ":Forward") != drawn.end();
    EXPECT_EQ(found, c.reflected) << c.name;
  }
  // Drawn into its own texture, cleared to transparent black, with a 16-bit depth.
  bool reflectTexture = false;
  for (const std::string& temp : Operands("Main", TraceKind::Temp))
    if (temp.rfind("_ReflectTexture ", 0) == 0) reflectTexture = temp.find(" d16") != std::string::npos;
  EXPECT_TRUE(reflectTexture);
  EXPECT_EQ(Trace().Count(TraceKind::Refused), 0);
}

TEST_F(PlanarReflectionTest, TheCheapModeDrawsOnlyItsPassSkipsTransparentsAndCullsSimply) {
  Runtime::Shader* based = MakeShader("Based", {"Forward", "BaseOnly"}, 2000);
  Runtime::Shader* glassy = MakeShader("Glassy", {"Forward", "BaseOnly"}, 3000);
  Place("Rock", based, {0.0f, 1.0f, 6.0f}, RenderingLayerMask::Reflection);
  Place("Lake", glassy, {1.0f, 1.0f, 6.0f}, RenderingLayerMask::Reflection);
  Runtime::GameObject::Create("Sun")->AddComponent<Runtime::Light>()->SetType(Runtime::LightType::Directional);
  auto* com = MirrorOnMain();
  Frame({main});
  EXPECT_EQ(DrawnBy("Main", "Reflection"), (Strings{"Rock:Forward", "Lake:Forward"}));

  com->reflection()->ImprovePerformance(ShaderTagIds::BaseOnly);
  EXPECT_TRUE(com->reflection()->isPerformance);
  Frame({main});
  EXPECT_EQ(DrawnBy("Main", "Reflection"), (Strings{"Rock:BaseOnly"}));
  // The reflection's own cull gathers no lights; the camera's does.
  const Strings culls = Reader().Lines(TraceKind::Cull);
  ASSERT_EQ(culls.size(), 2u);
  EXPECT_NE(culls[0].find("lights 1"), std::string::npos) << culls[0];
  EXPECT_NE(culls[1].find("lights 0"), std::string::npos) << culls[1];
}

TEST_F(PlanarReflectionTest, ATagBoundUIReflectionRunsForEveryUICameraWithItsOwnPlane) {
  auto* ui1 = MakeCamera("UI1", "UICamera", 1.0f);
  auto* ui2 = MakeCamera("UI2", "UICamera", 2.0f);
  auto* go = GameObject::Create("Floor");
  go->SetActive(false);
  auto* com = go->AddComponent<ReflectionCom>();
  com->isUIReflection = true;
  go->SetActive(true);
  const auto items = RegistrationsOf(com->reflection());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_FALSE(items[0]->hasCamera);
  EXPECT_EQ(items[0]->cameraTagFlag, CameraTagFlag::UICamera);
  EXPECT_EQ(items[0]->passEvent, PassEvent::BeforeEarlyDrawPass);
  EXPECT_EQ(items[0]->featureName, "Reflection");
  EXPECT_EQ(com->reflection()->transform.Get(), go->transform());
  // Every camera draws into the intermediates; the picture waits for the last one's final blit.
  FlagFeature intermediate(AttributeFlag::Intermediate);
  Features::Instance().AddFeature(&intermediate, kEveryCamera, PassEvent::AfterRenderingOpaques);
  Frame({main, ui1, ui2});
  Features::Instance().RemoveFeature(&intermediate);
  EXPECT_FALSE(HasBuffer("Main", "Reflection"));
  EXPECT_TRUE(HasBuffer("UI1", "Reflection"));
  EXPECT_TRUE(HasBuffer("UI2", "Reflection"));
  // The last camera's reflection texture is not the picture: the final blit
  // comes once, after that camera's own drawing.
  const Strings records = Records("UI2");
  const auto finalBlit = std::find(records.begin(), records.end(), "MESH FinalBlit");
  ASSERT_NE(finalBlit, records.end());
  EXPECT_EQ(std::count(records.begin(), records.end(), "MESH FinalBlit"), 1);
  EXPECT_GT(finalBlit - records.begin(),
            std::find(records.begin(), records.end(), "DRAW Transparents") - records.begin());

  // Disabled, it is gone; enabled again, a new one is made.
  const Reflection* first = com->reflection();
  com->SetEnabled(false);
  EXPECT_EQ(com->reflection(), nullptr);
  EXPECT_TRUE(RegistrationsOf(first).empty());
}

TEST_F(PlanarReflectionTest, AfterThePassTheCamerasOwnViewProjectionAndCullingAreBack) {
  Place("Rock", lit, {0.0f, 1.0f, 6.0f}, RenderingLayerMask::Default | RenderingLayerMask::Reflection);
  plane->SetPosition({0.0f, 0.5f, 0.0f});  // off the origin, so the mirrored eye moves
  MirrorOnMain();
  Frame({main});
  const Strings invert = Operands("Main", TraceKind::Invert);
  EXPECT_EQ(invert, (Strings{"on", "off"}));
  const Strings views = Operands("Main", TraceKind::View);
  ASSERT_GE(views.size(), 2u);
  // The mirrored eye, then the camera's own.
  const Matrix4x4 own = main->worldToCameraMatrix();
  char expected[96];
  std::snprintf(expected, sizeof expected, "eye (%.3f, %.3f, %.3f)", own[3][0] + 0.0f, own[3][1] + 0.0f,
                own[3][2] + 0.0f);
  EXPECT_NE(views[0], expected);
  EXPECT_EQ(views[1], expected);
  const Matrix4x4 culling = main->cullingMatrix();
  const Matrix4x4 normal = main->projectionMatrix() * main->worldToCameraMatrix();
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_FLOAT_EQ(culling[c][r], normal[c][r]);
  // The camera's own draws still see the scene from where it stands.
  EXPECT_EQ(DrawnBy("Main", "Opaques"), (Strings{"Rock:Forward"}));
}

TEST_F(PlanarReflectionTest, WithoutAPlaneThePassDrawsNothing) {
  Place("Rock", lit, {0.0f, 1.0f, 6.0f}, RenderingLayerMask::Reflection);
  auto* com = main->gameObject()->AddComponent<ReflectionCom>();  // no helper yet
  EXPECT_EQ(com->reflection()->transform.Get(), nullptr);
  Frame({main});
  EXPECT_FALSE(HasBuffer("Main", "Reflection"));
}

TEST_F(PlanarReflectionTest, TheLastHelperEnabledNamesThePlaneAndAnyDisableClearsIt) {
  auto* a = GameObject::Create("A")->AddComponent<ReflectionHelper>();
  auto* b = GameObject::Create("B")->AddComponent<ReflectionHelper>();
  EXPECT_EQ(ReflectionHelper::reflectionPlane(), b->transform());
  a->SetEnabled(false);
  EXPECT_EQ(ReflectionHelper::reflectionPlane(), nullptr);
}

// The base draws: the feature's layers, the Default bit, opaques, sky and
// transparents in that order.
class LayerObjects final : public RenderObjects {
 public:
  std::string_view featureClassName() const override { return "LayerObjects"; }
};

TEST_F(PlanarReflectionTest, TheBaseDrawsTakeTheirLayersWithTheDefaultBitThenSkyThenTransparents) {
  Runtime::Shader* glass = MakeShader("Glass", {"Forward"}, 3000);
  Place("Near", lit, {0.0f, 1.0f, 6.0f}, RenderingLayerMask::Default, 3);
  Place("Other", lit, {1.0f, 1.0f, 6.0f}, RenderingLayerMask::Default, 4);
  Place("Mirror", lit, {2.0f, 1.0f, 6.0f}, RenderingLayerMask::Reflection, 3);
  Place("Pane", glass, {-1.0f, 1.0f, 6.0f}, RenderingLayerMask::Default, 3);
  LayerObjects objects;
  objects.cullingMask = 1 << 3;
  Features::Instance().AddFeature(&objects, main, PassEvent::AfterRenderingTransparents);
  Frame({main});
  EXPECT_EQ(DrawnBy("Main", "LayerObjects"), (Strings{"Near:Forward", "Pane:Forward"}));
  const Strings records = Records("Main");
  const auto first = std::find(records.begin(), records.end(), "DRAW LayerObjects") - records.begin();
  const auto last = [&](const std::string& line) {
    return std::find(records.rbegin(), records.rend(), line).base() - records.begin() - 1;
  };
  // Its own sky between its two draws, after the camera's drawing.
  EXPECT_LT(first, last("SKY "));
  EXPECT_LT(last("SKY "), last("DRAW LayerObjects"));
  EXPECT_LT(last("DRAW Transparents"), first);
  Features::Instance().RemoveFeature(&objects);
}

// The sky of a scene-drawing feature: the override whatever the clear
// flags; the engine's only for a camera that clears with the sky.
class SkyProbe : public IFeature {
 public:
  void Execute(ProcessStep, PipelineContext&) override {}
  void Execute(PassEvent, PipelineContext& context) override { DrawObjectsSkybox(context); }
  std::int32_t GetAttributeFlag(PipelineContext&) override { return 0; }
  std::string_view featureClassName() const override { return "SkyProbe"; }
};

TEST_F(PlanarReflectionTest, TheFeatureSkyIsTheOverrideWhateverTheClearElseTheEngineSkyForSkyClears) {
  struct CountingSky : ISkybox {
    int draws = 0;
    void Draw(PipelineContext&) override { ++draws; }
  };
  // Totals of an untagged camera's frame: its own sky (none overridden for
  // a camera that does not clear with the sky) plus the feature's.
  struct Case {
    CameraClearFlags clear;
    bool withOverride;
    int engineSky;
    int overrideSky;
  };
  const Case cases[] = {
      {CameraClearFlags::Skybox, false, 2, 0},     {CameraClearFlags::Skybox, true, 0, 2},
      {CameraClearFlags::SolidColor, false, 0, 0}, {CameraClearFlags::SolidColor, true, 0, 1},
      {CameraClearFlags::Depth, true, 0, 1},       {CameraClearFlags::Nothing, false, 0, 0},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index);
    const std::string name = "Sky" + std::to_string(index++);
    Camera* camera = MakeCamera(name.c_str(), "Untagged");
    camera->SetClearFlags(c.clear);
    CountingSky sky;
    SkyProbe probe;
    Features::Instance().AddFeature(&probe, camera, PassEvent::BeforeEarlyDrawPass);
    Features::Instance().SetOverrideSkybox(c.withOverride ? &sky : nullptr);
    Frame({camera});
    Features::Instance().SetOverrideSkybox(nullptr);
    Features::Instance().RemoveFeature(&probe);
    camera->gameObject()->SetActive(false);
    EXPECT_EQ(static_cast<int>(Operands(name, TraceKind::Sky).size()), c.engineSky);
    EXPECT_EQ(sky.draws, c.overrideSky);
  }
}

}  // namespace
