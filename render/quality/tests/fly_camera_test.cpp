/*
 * Drives FlyCamera through whole engine frames with faked keys and mouse, and checks where it ends
 * up. The input state is global, so it is reset before and after each test. The clock is fixed at
 * a quarter second per frame, which makes distances and hold times exact.
 */
#include "render/quality/fly_camera.h"

#include <gtest/gtest.h>

#include "runtime/input/input.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"
#include "runtime/tests/test_engine.h"

namespace {

using Qel::Rendering::SRP::Analyze::FlyCamera;
using Runtime::Input;
using Runtime::KeyCode;

class FlyCameraTest : public RuntimeTest::EngineTest {
 protected:
  FlyCameraTest() { clock.SetFrameDelta(0.25); }
  void SetUp() override { Input::Reset(); }
  void TearDown() override {
    Input::Reset();
    EngineTest::TearDown();
  }
};

TEST_F(FlyCameraTest, ReleasedButtonNeitherTurnsNorMoves) {
  auto* cam = Runtime::GameObject::Create("fly")->AddComponent<FlyCamera>();
  Input::SetKey(KeyCode::W, true);
  Input::SetKey(KeyCode::LeftShift, true);
  Input::SetMousePosition({300, 400});
  engine->RunFrame();
  engine->RunFrame();
  EXPECT_EQ(cam->transform()->position(), Runtime::Vector3(0, 0, 0));
  // The mouse position is followed even while the button is up.
  EXPECT_EQ(cam->lastMouse, Runtime::Vector2(300, 400));
  EXPECT_FLOAT_EQ(cam->totalRun, 1);
}

TEST_F(FlyCameraTest, RunningReachesSevenFiftyThenTheCap) {
  auto* cam = Runtime::GameObject::Create("fly")->AddComponent<FlyCamera>();
  engine->RunFrame();  // started
  Input::SetMouseButton(0, true);
  Input::SetKey(KeyCode::W, true);
  Input::SetKey(KeyCode::LeftShift, true);
  float z = cam->transform()->position().z;
  auto speedOfNextFrame = [&] {
    engine->RunFrame();
    const float now = cam->transform()->position().z;
    const float speed = (now - z) / 0.25f;
    z = now;
    // Speed is measured from outside, as the distance moved along z over the frame time.
    return speed;
  };
  // After Shift has been held 2 s the speed is (1 + 2) x 250.
  for (int i = 0; i < 7; ++i) speedOfNextFrame();
  // The eighth frame with Shift held: 8 x 0.25 s = 2 s.
  EXPECT_FLOAT_EQ(speedOfNextFrame(), 750);
  for (int i = 0; i < 3; ++i) speedOfNextFrame();
  EXPECT_FLOAT_EQ(speedOfNextFrame(), 1000);  // 3 s: the cap
  // At 3 s the formula itself gives (1 + 3) x 250 = 1000. Only this frame, which would reach
  // 1062.5, shows the cap.
  EXPECT_FLOAT_EQ(speedOfNextFrame(), 1000);
  EXPECT_FLOAT_EQ(cam->transform()->position().y, 0);
}

}  // namespace
