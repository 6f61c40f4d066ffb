// The minimap's conversions, the decal on the ground, the light presets and
// the self rotation.
#include "world/minimap_camera.h"

#include <cmath>

#include "runtime/render/camera.h"
#include "runtime/render/light.h"
#include "runtime/render/material.h"
#include "runtime/render/renderer.h"
#include "runtime/render/texture.h"
#include "world/decal_texture.h"
#include "world/scene_light_switch.h"
#include "world/tests/world_fixture.h"

namespace {

using Runtime::GameObject;
using Runtime::Vector2;
using Runtime::Vector3;
using Vantor::MinimapCamera;

class MinimapTest : public WorldTest::WorldFixture {
 protected:
  void TearDown() override {
    Runtime::RenderSettings::Reset();
    WorldFixture::TearDown();
  }
  MinimapCamera* Minimap(float yaw, int width = 512, int height = 512) {
    GameObject* go = GameObject::Create("MinimapCamera");
    go->SetActive(false);
    go->transform()->SetPosition({100, 30, 200});
    go->transform()->SetEulerAngles({90, yaw, 0});
    auto* camera = go->AddComponent<Runtime::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(50);
    auto* minimap = go->AddComponent<MinimapCamera>();
    minimap->mapTextureWidth = width;
    minimap->mapTextureHeight = height;
    go->SetActive(true);
    return minimap;
  }
};

TEST_F(MinimapTest, CameraCentreAndCornerAndRoundTrips) {
  MinimapCamera* flat = Minimap(0, 512, 256);
  EXPECT_EQ(MinimapCamera::Instance(), flat);
  EXPECT_FALSE(flat->gameObject()->GetComponent<Runtime::Camera>()->enabled());
  EXPECT_EQ(flat->cameraOrigin(), Vector2(50, 150));
  const Vector2 centre = flat->TransformWorldToUV({100, 0, 200});
  EXPECT_NEAR(centre.x, 0.0f, 1e-6f);
  EXPECT_NEAR(centre.y, 0.0f, 1e-6f);
  const Vector2 corner = flat->TransformWorldToUV({50, 0, 150});
  EXPECT_NEAR(corner.x, -0.25f, 1e-6f);  // -0.5 x 256 / 512
  EXPECT_NEAR(corner.y, -0.5f, 1e-6f);
  Runtime::Object::DestroyImmediate(flat->gameObject());
  EXPECT_EQ(MinimapCamera::Instance(), nullptr);

  for (float yaw : {0.0f, 90.0f, 217.0f}) {
    MinimapCamera* m = Minimap(yaw);
    EXPECT_NEAR(m->snapEulerAnglesY, yaw, 1e-3f) << yaw;
    for (const Vector3& p : {Vector3(100, 0, 200), Vector3(60, 0, 170), Vector3(141, 0, 233)}) {
      const Vector3 back = m->TransformUVToWorld(m->TransformWorldToUV(p));
      EXPECT_NEAR(back.x, p.x, 1e-3f) << yaw;
      EXPECT_NEAR(back.z, p.z, 1e-3f) << yaw;
    }
    // A turned picture: the world's +x edge centre lands where the turn puts it.
    const Vector2 east = m->TransformWorldToUV({150, 0, 200});
    const float r = glm::radians(yaw);
    EXPECT_NEAR(east.x, 0.5f * std::cos(r), 1e-4f) << yaw;
    EXPECT_NEAR(east.y, 0.5f * std::sin(r), 1e-4f) << yaw;
    Runtime::Object::DestroyImmediate(m->gameObject());
  }
}

TEST_F(MinimapTest, WithoutACameraTheConversionsAnswerZero) {
  auto* m = GameObject::Create("NoCamera")->AddComponent<MinimapCamera>();
  EXPECT_EQ(m->TransformWorldToUV({1, 2, 3}), Vector2(0.0f));
  EXPECT_EQ(m->TransformUVToWorld({0.1f, 0.2f}), Vector3(0.0f));
}

TEST_F(MinimapTest, DecalStaysOnTheGroundAndIsReplacedOnlyAfterAMove) {
  Box("ground", {0, 2.5f, 0}, {20, 1, 20}, Walkable());  // top at 3
  auto* texture = Runtime::New<Runtime::Texture2D>(4, 4);
  GameObject* go = GameObject::Create("Decal");
  auto* renderer = go->AddComponent<Runtime::MeshRenderer>();
  renderer->SetSharedMaterial(Runtime::New<Runtime::Material>(Runtime::New<Runtime::Shader>("decal")));
  auto* decal = go->AddComponent<DecalTexture>();
  decal->SetMainTexture(texture);
  EXPECT_EQ(renderer->material()->mainTexture(), texture);
  // At the world origin: measured under its own position, the same point.
  EXPECT_FLOAT_EQ(go->transform()->position().y, 3.0f);
  EXPECT_FLOAT_EQ(decal->GroundHeight(~0, Vector3(0.0f)), 3.0f);

  go->transform()->SetPosition({0.05f, 10, 0.05f});  // lifted far: placed again
  Frames(1);
  EXPECT_FLOAT_EQ(go->transform()->position().y, 3.0f);
  // A small slide is not re-placed, even off the ground's height.
  go->transform()->SetPosition({0.1f, 3.05f, 0.1f});
  Frames(1);
  EXPECT_FLOAT_EQ(go->transform()->position().y, 3.05f);
  // Over empty space it keeps its height.
  go->transform()->SetPosition({50, 7, 50});
  Frames(1);
  EXPECT_FLOAT_EQ(go->transform()->position().y, 7.0f);
  EXPECT_EQ(decal->oldPos(), Vector3(50, 7, 50));
}

TEST_F(MinimapTest, LightPresetsAndSelfRotation) {
  auto* lights = GameObject::Create("Switch")->AddComponent<SceneLightSwitch>();
  GameObject* warmLights = GameObject::Create("WarmLights");
  GameObject* coolLights = GameObject::Create("CoolLights");
  lights->warm.lightGroup = warmLights;
  lights->warm.ambientMode = Runtime::AmbientMode::Trilight;
  lights->warm.ambientSkyColor = {1, 0.8f, 0.6f, 1};
  lights->warm.fog = true;
  lights->cool.lightGroup = coolLights;
  lights->cool.ambientMode = Runtime::AmbientMode::Flat;
  lights->cool.ambientLight = {0.2f, 0.3f, 0.6f, 1};
  for (int twice = 0; twice < 2; ++twice) {
    lights->ActiveWarm();
    EXPECT_TRUE(warmLights->activeSelf());
    EXPECT_FALSE(coolLights->activeSelf());
    EXPECT_EQ(Runtime::RenderSettings::ambientMode, Runtime::AmbientMode::Trilight);
    EXPECT_TRUE(Runtime::RenderSettings::fog);
  }
  for (int twice = 0; twice < 2; ++twice) {
    lights->ActiveCool();
    EXPECT_FALSE(warmLights->activeSelf());
    EXPECT_TRUE(coolLights->activeSelf());
    EXPECT_EQ(Runtime::RenderSettings::ambientMode, Runtime::AmbientMode::Flat);
    EXPECT_EQ(Runtime::RenderSettings::ambientLight, Runtime::Color(0.2f, 0.3f, 0.6f, 1));
    EXPECT_FALSE(Runtime::RenderSettings::fog);
  }

  auto* spin = GameObject::Create("Spin")->AddComponent<SelfRotate>();
  spin->y = 90;
  Frames(1);  // the first frame starts it
  const float before = spin->transform()->eulerAngles().y;
  Frames(2);  // 0.25 s each
  EXPECT_NEAR(spin->transform()->eulerAngles().y - before, 45.0f, 1e-3f);
}

}  // namespace
