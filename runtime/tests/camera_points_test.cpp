// Screen and world points of a camera: the ray through a screen point, and
// world points to the screen and back, perspective and orthographic.
#include <gtest/gtest.h>

#include "runtime/render/camera.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"
#include "runtime/screen.h"
#include "runtime/tests/test_engine.h"

namespace RuntimeTest {
namespace {

using Runtime::Camera;
using Runtime::Vector3;

class CameraPointsTest : public EngineTest {
 protected:
  Camera* MakeCamera(bool orthographic) {
    Runtime::GameObject* go = Runtime::GameObject::Create("camera");
    go->transform()->SetPosition({0, 0, -10});
    auto* camera = go->AddComponent<Camera>();
    camera->SetAspect(static_cast<float>(Runtime::Screen::width) / static_cast<float>(Runtime::Screen::height));
    camera->SetOrthographic(orthographic);
    return camera;
  }
};

void ExpectNear(const Vector3& got, const Vector3& want, float tolerance) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST_F(CameraPointsTest, CentreRayLooksAlongTheCamera) {
  Camera* camera = MakeCamera(false);
  const float cx = Runtime::Screen::width / 2.0f, cy = Runtime::Screen::height / 2.0f;
  const Runtime::Ray ray = camera->ScreenPointToRay({cx, cy, 0});
  ExpectNear(ray.direction, {0, 0, 1}, 1e-5f);
  ExpectNear(ray.origin, {0, 0, -10 + camera->nearClipPlane()}, 1e-4f);
  ExpectNear(camera->WorldToScreenPoint({0, 0, 0}), {cx, cy, 10}, 1e-3f);
  // The top edge of the view at distance 10 is tan(fov / 2) x 10 up.
  const float top = std::tan(glm::radians(camera->fieldOfView() / 2.0f)) * 10.0f;
  ExpectNear(camera->WorldToScreenPoint({0, top, 0}), {cx, static_cast<float>(Runtime::Screen::height), 10}, 1e-2f);
}

TEST_F(CameraPointsTest, WorldPointsRoundTrip) {
  for (bool orthographic : {false, true}) {
    Camera* camera = MakeCamera(orthographic);
    camera->transform()->SetRotation(Runtime::EulerToQuaternion({20, 35, 0}));
    for (const Vector3& p : {Vector3(1, 2, 3), Vector3(-4, 0.5f, 8), Vector3(0, -3, 1)}) {
      const Vector3 screen = camera->WorldToScreenPoint(p);
      ExpectNear(camera->ScreenToWorldPoint(screen), p, 2e-3f);
      // The ray through the point's screen position passes through the point.
      const Runtime::Ray ray = camera->ScreenPointToRay(screen);
      const Vector3 to = p - ray.origin;
      ExpectNear(glm::normalize(to), ray.direction, 1e-3f);
    }
  }
}

}  // namespace
}  // namespace RuntimeTest
