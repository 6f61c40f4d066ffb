// The background dome as the sky override and the cloud layer: what
// enabling needs, which cameras draw the dome, a fresh material after a
// re-enable, two domes across a scene change, the configured draw of the
// sky, and the clouds' per-frame draw and light switch.
#include <gtest/gtest.h>

#include "render/features/background_dome.h"
#include "render/features/configured_features.h"
#include "render/features/tests/feature_scene.h"
#include "runtime/render/light.h"
#include "runtime/render/mesh.h"
#include "runtime/scene/game_object.h"

namespace {

using namespace FeatureTest;
using Runtime::GameObject;

// Holds what a dome needs to be enabled (shader, texture, object with a mesh filter) plus an
// engine sky, so that a frame without a dome still leaves a sky draw to count.
class BackgroundDomeTest : public FeatureSceneTest {
 protected:
  void SetUp() override {
    FeatureSceneTest::SetUp();
    MakeScene();
    domeShader = MakeShader("Sky/Dome", {"Forward"}, 1000);
    picture = Runtime::New<Runtime::Texture2D>(4, 4);
    picture->SetName("Stars");
    domeMesh = Runtime::New<Runtime::Mesh>("Dome");
    auto* go = GameObject::Create("DomeMesh");
    go->AddComponent<Runtime::MeshFilter>()->SetSharedMesh(domeMesh);
    domeObject = go;
    auto* engineSky = Runtime::New<Runtime::Material>(MakeShader("Skybox/Plain", {}, 1000));
    engineSky->SetName("EngineSky");
    Runtime::RenderSettings::SetSkybox(engineSky);
  }
  // The render settings are static and would carry this fixture's sky and fog into the next test,
  // so they are reset here.
  void TearDown() override {
    Runtime::RenderSettings::Reset();
    FeatureSceneTest::TearDown();
  }
  // The object stays inactive while the fields are filled, so the component is first enabled by
  // the last SetActive with its inputs in place. The flags leave single inputs out to test a
  // refused enabling.
  BackgroundDome* Dome(const char* name, bool withMesh = true, bool withShader = true, bool withTexture = true) {
    auto* go = GameObject::Create(name);
    go->SetActive(false);
    auto* dome = go->AddComponent<BackgroundDome>();
    if (withMesh) dome->SkyDome = domeObject;
    if (withShader) dome->Shader = domeShader;
    if (withTexture) dome->texture = picture;
    go->SetActive(true);
    return dome;
  }
  // Counts exact matches in the camera's records. The count covers the latest frame and does not
  // add up over frames: the configured draw test below goes from 2 back to 1.
  int DomeDraws(const std::string& camera) {
    int n = 0;
    for (const auto& record : Records(camera)) n += record == "MESH DrawSkybox" ? 1 : 0;
    return n;
  }
  // Comparing rfind at position 0 with 0 is a prefix test: it keeps entries that start with
  // "DrawMesh" and drops the scene's ordinary renderers in the same buffer.
  std::vector<std::string> CloudDraws(const std::string& camera) {
    std::vector<std::string> out;
    for (const auto& d : DrawnBy(camera, "Transparents"))
      if (d.rfind("DrawMesh", 0) == 0) out.push_back(d);
    return out;
  }
  int EngineSkies(const std::string& camera) { return static_cast<int>(Operands(camera, TraceKind::Sky).size()); }
  Runtime::Shader* domeShader = nullptr;
  Runtime::Texture2D* picture = nullptr;
  Runtime::Mesh* domeMesh = nullptr;
  GameObject* domeObject = nullptr;
};

TEST_F(BackgroundDomeTest, EnablingWithoutMeshShaderOrTextureLeavesTheEngineSky) {
  Camera* main = MakeCamera("Main", "MainCamera");
  struct Case {
    const char* what;
    bool mesh, shader, texture;
  } cases[] = {{"no mesh", false, true, true}, {"no shader", true, false, true}, {"no texture", true, true, false}};
  // Each case leaves out exactly one input, so a failure names the check that let the dome
  // through. The dome is destroyed at the end of the round so that the next one starts without it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BackgroundDome* dome = Dome(c.what, c.mesh, c.shader, c.texture);
    EXPECT_EQ(Features::Instance().GetOVerrideSkybox(), nullptr);
    Frame({main});
    EXPECT_EQ(DomeDraws("Main"), 0);
    EXPECT_EQ(EngineSkies("Main"), 1);
    Runtime::Object::DestroyImmediate(dome->gameObject());
  }
  // Without a mesh filter on the dome object either.
  auto* bare = GameObject::Create("Bare");
  BackgroundDome* dome = Dome("bare object");
  dome->SetEnabled(false);
  dome->SkyDome = bare;
  EXPECT_EQ(Features::Instance().GetOVerrideSkybox(), nullptr);
}

// Three cameras separate the two conditions: the main one clears with a colour and still gets the
// dome, an untagged one gets it through its sky clear, and an untagged one with a colour clear
// gets nothing.
TEST_F(BackgroundDomeTest, TheMainCameraDrawsTheDomeWhateverItClearsWithOtherCamerasOnlyWithTheSky) {
  Camera* main = MakeCamera("Main", "MainCamera");
  main->SetClearFlags(Runtime::CameraClearFlags::SolidColor);
  Camera* sky = MakeCamera("Other", "Untagged", 1.0f);
  Camera* solid = MakeCamera("Solid", "Untagged", 2.0f);
  solid->SetClearFlags(Runtime::CameraClearFlags::SolidColor);
  BackgroundDome* dome = Dome("Dome");
  EXPECT_EQ(Features::Instance().GetOVerrideSkybox(), dome);
  Frame({main, sky, solid});
  EXPECT_EQ(DomeDraws("Main"), 1);
  EXPECT_EQ(DomeDraws("Other"), 1);
  EXPECT_EQ(DomeDraws("Solid"), 0);
  // With an override set, no camera may fall back to the engine sky, so the sum over all three
  // must be zero.
  EXPECT_EQ(EngineSkies("Main") + EngineSkies("Other") + EngineSkies("Solid"), 0);
  const auto meshes = Operands("Main", TraceKind::Mesh);
  ASSERT_FALSE(meshes.empty());
  EXPECT_NE(meshes[0].find("Dome"), std::string::npos) << meshes[0];
  // Never culled.
  EXPECT_EQ(domeMesh->bounds(), Runtime::Bounds::FromCenterSize(Runtime::Vector3(0.0f), Runtime::Vector3(2e9f)));
  // The first two components are the tiling and the last two the offset: the picture is shown once
  // and unshifted.
  EXPECT_EQ(dome->material()->GetVector("_MainTex_ST"), Runtime::Vector4(1.0f, 1.0f, 0.0f, 0.0f));
  EXPECT_EQ(dome->material()->mainTexture(), picture);
}

TEST_F(BackgroundDomeTest, AReEnableMakesTheMaterialAnewWithTheCurrentTexture) {
  BackgroundDome* dome = Dome("Dome");
  // The reference lets the test see the material's end: it turns false once the object is
  // destroyed, where a raw pointer would dangle.
  Runtime::Ref<Runtime::Material> first(dome->material());
  auto* dawn = Runtime::New<Runtime::Texture2D>(4, 4);
  dome->texture = dawn;
  EXPECT_EQ(first->mainTexture(), picture);  // reaches the material at the next enabling
  dome->SetEnabled(false);
  EXPECT_FALSE(first);
  EXPECT_EQ(Features::Instance().GetOVerrideSkybox(), nullptr);
  dome->SetEnabled(true);
  ASSERT_NE(dome->material(), nullptr);
  EXPECT_EQ(dome->material()->mainTexture(), dawn);
  // The new material shows the new texture, but showTexture still holds the one from the first
  // enabling.
  EXPECT_EQ(dome->showTexture.Get(), picture);
  EXPECT_EQ(Features::Instance().GetOVerrideSkybox(), dome);
}

// Covers the overlap at a scene change, when the new dome is enabled before the old one is
// disabled. The old dome may withdraw only itself: clearing the override without a check would
// take the sky from the new one.
TEST_F(BackgroundDomeTest, TheNextScenesDomeEnabledFirstStaysTheSkyWhenTheOldOneGoes) {
  Camera* main = MakeCamera("Main", "MainCamera");
  BackgroundDome* old = Dome("OldDome");
  BackgroundDome* next = Dome("NextDome");
  EXPECT_EQ(Features::Instance().GetOVerrideSkybox(), next);
  old->SetEnabled(false);
  EXPECT_EQ(Features::Instance().GetOVerrideSkybox(), next);
  Frame({main});
  EXPECT_EQ(DomeDraws("Main"), 1);
  Runtime::Object::DestroyImmediate(next->gameObject());
  // The old dome is still disabled, so the override falls to null and not back to it, and the
  // engine sky returns.
  EXPECT_EQ(Features::Instance().GetOVerrideSkybox(), nullptr);
  Frame({main});
  EXPECT_EQ(DomeDraws("Main"), 0);
  EXPECT_EQ(EngineSkies("Main"), 1);
}

// The main camera clears with a colour, which shows that the configured draw takes the override
// without looking at the clear flags.
TEST_F(BackgroundDomeTest, AConfiguredDrawWithTheSkyDrawsTheDome) {
  Camera* main = MakeCamera("Main", "MainCamera");
  main->SetClearFlags(Runtime::CameraClearFlags::SolidColor);
  Dome("Dome");
  auto* objects = Runtime::ScriptableObject::CreateInstance<ScriptableRenderObjects>();
  objects->isDrawkybox = true;
  asset->renderFeatures = {objects};
  Frame({main});
  EXPECT_EQ(DomeDraws("Main"), 2);  // the sky step and the configured draw
  objects->isDrawkybox = false;
  Frame({main});
  EXPECT_EQ(DomeDraws("Main"), 1);
}

TEST_F(BackgroundDomeTest, TheAtmosphereCallsRecordTheFogAndApplyNothing) {
  BackgroundDome* dome = Dome("Dome");
  Runtime::RenderSettings::fogColor = {0.2f, 0.3f, 0.4f, 1.0f};
  Runtime::RenderSettings::fogStartDistance = 10.0f;
  // Called first without a preTexture to show that the call then returns with curTexture still
  // unset.
  dome->ChangeSceneAtmosphere({1, 0, 0, 1}, 1.0f, 2.0f, true);
  EXPECT_EQ(dome->curTexture.Get(), nullptr);  // no preTexture: nothing
  auto* dusk = Runtime::New<Runtime::Texture2D>(4, 4);
  dome->preTexture = dusk;
  dome->ChangeSceneAtmosphere({1, 0, 0, 1}, 1.0f, 2.0f, true);
  // The recorded values are those of the render settings before the call, not the red colour and
  // the distances passed in; the settings and the material below keep their old values too.
  EXPECT_EQ(dome->oldFogColor, (Runtime::Color{0.2f, 0.3f, 0.4f, 1.0f}));
  EXPECT_FLOAT_EQ(dome->oldFogStartDis, 10.0f);
  EXPECT_EQ(dome->curTexture.Get(), dusk);
  EXPECT_EQ(Runtime::RenderSettings::fogColor, (Runtime::Color{0.2f, 0.3f, 0.4f, 1.0f}));
  EXPECT_EQ(dome->material()->mainTexture(), picture);
  dome->RecoverSceneAtmosphere();
  // Recovering goes back to the dome's own texture, not to the dusk one.
  EXPECT_EQ(dome->curTexture.Get(), picture);
}

TEST_F(BackgroundDomeTest, CloudsDrawEveryFrameAndTheLightSwitchKeepsItsLastValues) {
  // The clouds are drawn from the component's own frame update, so the engine has to be started,
  // and each RunFrame must come before the Frame that renders its result.
  engine->Start();
  Camera* main = MakeCamera("Main", "MainCamera");
  Runtime::Shader* cloudShader = MakeShader("Sky/Cloud", {"SRPDefaultUnlit"}, 3000);
  auto* go = GameObject::Create("Clouds");
  go->SetActive(false);
  auto* cloud = go->AddComponent<Cloud>();
  cloud->SkyDome = domeObject;
  cloud->CloudShader = cloudShader;
  go->SetActive(true);
  engine->RunFrame();
  Frame({main});
  EXPECT_TRUE(CloudDraws("Main").empty());  // no texture: nothing

  // Switching the object off and on enables the component again, this time with a texture and a
  // light.
  go->SetActive(false);
  cloud->CloudTexture = picture;
  cloud->EnableLightColor = true;
  auto* sun = GameObject::Create("CloudSun");
  cloud->LightTransform = sun->transform();
  go->SetActive(true);
  engine->RunFrame();
  Frame({main});
  EXPECT_EQ(CloudDraws("Main"), (std::vector<std::string>{"DrawMesh:SRPDefaultUnlit"}));
  Runtime::Material* m = cloud->material();
  EXPECT_TRUE(m->IsKeywordEnabled("LIGHT_COLOR"));
  EXPECT_EQ(m->GetInt("_TexTiling"), 1);
  EXPECT_FLOAT_EQ(m->GetFloat("_AlphaSaturation"), 1.5f);
  // The new sun object has no rotation, so its forward is +z, stored with w at 0.
  EXPECT_EQ(m->GetVector("_LightDir"), Runtime::Vector4(0.0f, 0.0f, 1.0f, 0.0f));
  EXPECT_FLOAT_EQ(m->GetFloat("_LightStrength"), 0.4f);

  // The strength changes together with the switch: the keyword goes off, but the material keeps
  // 0.4 and not 0.9, because light values are written only while the switch is on.
  cloud->EnableLightColor = false;
  cloud->LightStrength = 0.9f;
  engine->RunFrame();
  EXPECT_FALSE(m->IsKeywordEnabled("LIGHT_COLOR"));
  EXPECT_FLOAT_EQ(m->GetFloat("_LightStrength"), 0.4f);
  Frame({main});
  // Still one draw: the clouds are drawn with the light off, and the previous frame's draw is not
  // repeated.
  EXPECT_EQ(CloudDraws("Main").size(), 1u);
}

}  // namespace
