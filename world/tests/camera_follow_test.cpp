// The follow camera: zoom and orbit by gestures, the restricted angles, auto
// rotation and its delay on a flip, the ground lift, the field of view and
// the camera reset, and the spring arm against a wall.
#include "world/camera_follow.h"

#include <cmath>

#include "core/game_util.h"
#include "runtime/log.h"
#include "runtime/render/camera.h"
#include "world/tests/world_fixture.h"

namespace {

using Runtime::GameObject;
using Runtime::Vector2;
using Runtime::Vector3;

class CameraFollowTest : public WorldTest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    rig = GameObject::Create("Rig");
    GameObject* cameraObject = GameObject::Create("Camera");
    cameraObject->transform()->SetParent(rig->transform(), false);
    cameraObject->transform()->SetLocalPosition({0, 0, -2});
    camera = cameraObject->AddComponent<Runtime::Camera>();
    target = GameObject::Create("Role");
    follow = CameraFollow::Bind(rig);
  }
  void TearDown() override {
    GameUtil::hooks() = {};
    WorldFixture::TearDown();
  }
  GameObject* rig = nullptr;
  GameObject* target = nullptr;
  Runtime::Camera* camera = nullptr;
  CameraFollow* follow = nullptr;
};

TEST_F(CameraFollowTest, PinchAndSwipeSteps) {
  struct Case {
    const char* name;
    float distance, pitch;
    char gesture;  // 'p' pinch(a), 's' swipe(a, b)
    float a, b;
    float wantDistance, wantPitch, wantYaw;
  } cases[] = {
      {"pinch far from the limits", 8, 30, 'p', 10, 0, 7.7f, 30, 0},
      {"pinch near the least distance is slow", 1.4f, 30, 'p', 10, 0, 1.35f, 30, 0},
      {"pinch out near the greatest distance is slow", 12.8f, 30, 'p', -10, 0, 12.85f, 30, 0},
      {"pinch stops at the least distance", 1.01f, 30, 'p', 100, 0, 1.0f, 30, 0},
      {"pinch out stops at the base distance", 8, 30, 'p', -1000, 0, 13.0f, 30, 0},
      {"swipe up at the lowest pitch zooms in", 8, 15, 's', 0, 1, 7.94f, 15, 0},
      {"swipe down at the lowest pitch zooms out", 8, 15, 's', 0, -1, 8.06f, 15, 0},
      {"swipe up at the lowest pitch and least distance turns", 1.05f, 15, 's', 0, -1, 1.11f, 15, 0},
      {"swipe up higher up lowers the pitch", 8, 30, 's', 0, 1, 8, 29.5f, 0},
      {"swipe sideways turns the yaw", 8, 30, 's', 10, 0, 8, 30, 5},
      {"pitch stops at its greatest", 8, 54, 's', 0, -100, 8, 55, 0},
  };
  for (const Case& c : cases) {
    follow->Distance = c.distance;
    follow->SetAngle({c.pitch, 0});
    if (c.gesture == 'p') follow->Pinch(c.a);
    else follow->Swipe(c.a, c.b);
    EXPECT_NEAR(follow->Distance, c.wantDistance, 1e-4f) << c.name;
    EXPECT_NEAR(follow->angle().x, c.wantPitch, 1e-4f) << c.name;
    EXPECT_NEAR(follow->angle().y, c.wantYaw, 1e-4f) << c.name;
  }
  follow->AllowZoom = false;
  follow->Distance = 8;
  follow->Pinch(10);
  EXPECT_EQ(follow->Distance, 8.0f);
  follow->AllowRotation = false;
  follow->SetAngle({30, 0});
  follow->Swipe(10, 10);
  EXPECT_EQ(follow->angle(), Vector2(30, 0));
}

TEST_F(CameraFollowTest, RestrictedYawIsPulledBackByTheRigStep) {
  follow->SetTarget(target->transform());
  follow->SetIsFreeCtrlCamera(false);
  Frames(1);
  follow->SetAngle({30, 100});
  Frames(1);
  EXPECT_FLOAT_EQ(follow->angle().y, 45.0f);  // -5 + 50
  follow->SetAngle({80, -100});
  Frames(1);
  EXPECT_FLOAT_EQ(follow->angle().x, 45.0f);  // 30 + 15
  EXPECT_FLOAT_EQ(follow->angle().y, -55.0f);
  // Free control leaves the angle alone.
  follow->SetIsFreeCtrlCamera(true);
  follow->SetAngle({30, 100});
  Frames(1);
  EXPECT_FLOAT_EQ(follow->angle().y, 100.0f);
}

TEST_F(CameraFollowTest, AutoRotationTurnsTwentyFiveDegreesASecondAndWaitsOnAFlip) {
  follow->SetTarget(target->transform());
  Frames(1);
  // Without a focal point the rig stays where it is put, so the facing
  // values below are exact.
  GameObject* focal = GameObject::Create("focal");
  follow->CreateFocalPoint(focal);
  Runtime::Object::DestroyImmediate(focal);
  rig->transform()->SetPosition({0, 0, 0});
  target->transform()->SetPosition({0, 0, 10});
  target->transform()->SetForward(glm::normalize(Vector3(0.05f, 0, -1)));  // side -0.5: turn +1
  follow->SetAutoRotation(true);
  const float start = follow->angle().y;
  Frames(4);  // one second
  EXPECT_NEAR(follow->angle().y - start, 25.0f, 1e-3f);
  EXPECT_EQ(follow->lastNor(), 1);

  // The other way at the same facing: held back for 1.5 s.
  target->transform()->SetForward(glm::normalize(Vector3(-0.05f, 0, -1)));
  const float before = follow->angle().y;
  Frames(5);  // 1.25 s
  EXPECT_FLOAT_EQ(follow->angle().y, before);
  EXPECT_EQ(follow->lastNor(), 1);
  Frames(1);  // 1.5 s: taken
  EXPECT_NEAR(follow->angle().y, before - 6.25f, 1e-3f);
  EXPECT_EQ(follow->lastNor(), -1);

  // A flip with a facing more than 5 away is taken at once.
  target->transform()->SetPosition({0, 0, 20});
  target->transform()->SetForward(glm::normalize(Vector3(0.02f, 0, -1)));  // side -0.4, facing about -20
  const float now = follow->angle().y;
  Frames(1);
  EXPECT_NEAR(follow->angle().y, now + 6.25f, 1e-3f);

  // Facing away within one unit to the side: no turn.
  target->transform()->SetForward({0, 0, 1});
  const float still = follow->angle().y;
  Frames(2);
  EXPECT_FLOAT_EQ(follow->angle().y, still);
  // Switched off: the memory clears.
  follow->SetAutoRotation(false);
  Frames(1);
  EXPECT_EQ(follow->lastNor(), 0);
}

TEST_F(CameraFollowTest, RigIsLiftedAboveTheWalkableGround) {
  Box("ground", {0, 9.5f, 0}, {1000, 1, 1000}, Walkable());  // top at 10
  follow->SetTarget(target->transform());
  Frames(2);
  // Pitch 30 at distance 13 would put the rig at 6.5.
  EXPECT_NEAR(rig->transform()->position().y, 11.5f, 1e-3f);
  // On the default layer the same box lifts nothing.
  Runtime::Object::DestroyImmediate(Runtime::GameObject::Find("ground"));
  Frames(1);
  EXPECT_NEAR(rig->transform()->position().y, 6.5f, 1e-3f);
}

TEST_F(CameraFollowTest, FieldOfViewIsPushedOnlyOnChangeAndResetThroughTheHook) {
  camera->SetFieldOfView(60);
  follow->SetTarget(target->transform());
  Frames(2);
  EXPECT_EQ(camera->fieldOfView(), 60.0f);  // 40 is not pushed at start
  follow->SetFieldOfView(40);
  EXPECT_EQ(camera->fieldOfView(), 60.0f);
  follow->SetFieldOfView(50);
  EXPECT_EQ(camera->fieldOfView(), 50.0f);

  camera->gameObject()->SetTag("MainCamera");
  GameUtil::ForceReSetCamera();  // no hook yet: nothing
  EXPECT_EQ(follow->FieldOfView(), 50.0f);
  InstallFollowCameraHook();
  GameUtil::ForceReSetCamera();
  EXPECT_EQ(follow->FieldOfView(), 0.0f);
  EXPECT_EQ(camera->fieldOfView(), 0.0f);

  // The tween drives the property to its end over its duration.
  auto tween = follow->DOFieldOfView(30, 1.0f);
  ASSERT_TRUE(tween);
  Frames(2);
  EXPECT_NEAR(follow->FieldOfView(), 15.0f, 8.0f);
  Frames(4);
  EXPECT_FLOAT_EQ(follow->FieldOfView(), 30.0f);
  EXPECT_EQ(camera->fieldOfView(), 30.0f);
}

TEST_F(CameraFollowTest, MissingTargetOrFocalPointDoesNothing) {
  Frames(2);
  const Vector3 at = rig->transform()->position();
  follow->Swipe(10, 0);
  Frames(2);
  EXPECT_EQ(rig->transform()->position(), at);
  Runtime::LogCapture log;
  follow->SetFocalPoint(nullptr);  // a focal point exists: ignored silently
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "focal_point null"), 0);
  Runtime::Object::DestroyImmediate(follow->focalPoint()->gameObject());
  follow->SetFocalPoint(nullptr);
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "focal_point null"), 1);
  follow->SetTarget(target->transform());
  follow->MoveToTarget();
  Frames(2);
  EXPECT_EQ(rig->transform()->position(), at);
}

TEST_F(CameraFollowTest, SpringArmPullsInAgainstAWallAndRelaxes) {
  // A wall behind the role, between it and the rig (which sits towards -z).
  Box("wall", {0, 0, -6}, {40, 40, 1}, Default());
  follow->SetTarget(target->transform());
  Frames(4);
  // Closed by default: nothing moves by itself.
  EXPECT_EQ(camera->transform()->localPosition(), Vector3(0, 0, -2));
  EXPECT_EQ(follow->TargetOffset, Vector3(0.0f));
  EXPECT_EQ(follow->MaxDistance, 13.0f);

  follow->SetObstacleCheckOpen(true);
  Frames(40);
  ASSERT_NE(follow->springArmHit().collider, nullptr);
  EXPECT_LT(follow->MaxDistance, 8.0f);
  EXPECT_GE(follow->MaxDistance, follow->MinDistance);
  EXPECT_GT(camera->transform()->localPosition().z, -2.0f);
  EXPECT_NEAR(follow->TargetOffset.y, -1.5f, 0.05f);
  const float pulled = follow->MaxDistance;
  const float pulledOffset = follow->TargetOffset.y;

  Runtime::Object::DestroyImmediate(Runtime::GameObject::Find("wall"));
  Frames(40);
  EXPECT_GT(follow->MaxDistance, pulled);
  EXPECT_NEAR(follow->MaxDistance, 13.0f, 0.11f);
  EXPECT_NEAR(camera->transform()->localPosition().z, -2.0f, 0.05f);
  // The offset eases towards (0, -1, 0) only while the distance is still
  // more than 0.1 short, so it stops on the way.
  EXPECT_GT(follow->TargetOffset.y, pulledOffset + 0.1f);
  EXPECT_LT(follow->TargetOffset.y, -1.0f);
}

TEST_F(CameraFollowTest, DisablingParksTheCameraAndDestroyTakesTheFocalPoint) {
  follow->SetTarget(target->transform());
  follow->SetAutoRotation(true);
  Frames(1);
  Runtime::Transform* focal = follow->focalPoint();
  ASSERT_NE(focal, nullptr);
  EXPECT_EQ(focal->gameObject()->name(), "CamerafocalPoint");
  follow->SetEnabled(false);
  EXPECT_EQ(camera->transform()->localPosition(), Vector3(0, 0, -3));
  EXPECT_FALSE(follow->AutoRotation());
  Runtime::Ref<Runtime::GameObject> focalObject(focal->gameObject());
  Runtime::Object::DestroyImmediate(follow);
  Frames(1);
  EXPECT_FALSE(focalObject);
}

}  // namespace

#include "runtime/lua/lua_runtime.h"
#include "world/camera_follow_lua.h"

namespace {

TEST_F(CameraFollowTest, ScriptsDriveItAndNumbersThatAreNotFiniteAreRefused) {
  auto state = std::make_unique<Runtime::Lua::LuaState>();
  state->Start();
  state->BeginModule(nullptr);
  RegisterCameraFollow(*state);
  state->EndModule();
  lua_State* L = state->L();
  Runtime::Lua::Push(L, rig);
  lua_setglobal(L, "rig");
  Runtime::Lua::Push(L, target->transform());
  lua_setglobal(L, "role");
  Runtime::LogCapture log;
  state->DoString(R"(
    local f = CameraFollow.Bind(rig)
    f.Target = role
    f.Distance = 8
    f:Pinch(10)
    assert(math.abs(f.Distance - 7.7) < 1e-4, f.Distance)
    f.FieldOfView = 55
    f.Distance = 0 / 0
    f:Swipe(1 / 0, 0)
    f:Pinch(0 / 0)
    f.TargetOffset = {x = 0, y = 1 / 0, z = 0}
    f:ChangeAngle({x = 20, y = 10})
    f.isFreeCtrlCamera = false
  )");
  EXPECT_EQ(follow->Target(), target->transform());
  EXPECT_NEAR(follow->Distance, 7.7f, 1e-4f);
  EXPECT_EQ(follow->TargetOffset, Vector3(0.0f));
  EXPECT_EQ(follow->angle(), Vector2(20, 10));
  EXPECT_FALSE(follow->isFreeCtrlCamera());
  EXPECT_EQ(camera->fieldOfView(), 55.0f);
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "not a finite number"), 4);
  state.reset();
}

}  // namespace
