/*
 * Drives the static Input state by hand and reads it back as a game script would. A press is tied
 * to the frame it was set in, so the button test advances the engine between its checks. Touches,
 * keys and the per-frame script need no engine frame to be seen.
 */
#include "runtime/input/input.h"

#include <gtest/gtest.h>

#include "runtime/tests/test_engine.h"

namespace {

using Runtime::Input;
using Runtime::KeyCode;

class InputTest : public RuntimeTest::EngineTest {
 protected:
  // The input state is static and outlives the fixture, so it is cleared on both sides of a test.
  void SetUp() override { Input::Reset(); }
  void TearDown() override {
    Input::Reset();
    EngineTest::TearDown();
  }
};

TEST_F(InputTest, ButtonIsDownOnlyInThePressFrameAndHeldUntilReleased) {
  engine->RunFrame();
  Input::SetMouseButton(0, true);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  engine->RunFrame();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  Input::SetMouseButton(0, true);  // still held: not down again
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  Input::SetMouseButton(0, false);
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButton(1));
}

TEST_F(InputTest, TouchesKeysAndScripts) {
  Input::SetTouch(2, {5, 6});
  Input::SetTouch(0, {1, 2});
  EXPECT_EQ(Input::touchCount(), 2);
  // GetTouch takes a position in the list, not a finger id. The list is ordered by finger, so
  // finger 2 is at index 1 although it was set first.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(1).position, Runtime::Vector2(5, 6));
  Input::ClearTouch(0);
  EXPECT_EQ(Input::touchCount(), 1);
  // An index past the end yields a default touch: finger 0 was just cleared, and the one left is
  // finger 2.
  EXPECT_EQ(Input::GetTouch(5).fingerId, 0);
  Input::SetKey(KeyCode::W, true);
  EXPECT_TRUE(Input::GetKey(KeyCode::W));
  EXPECT_FALSE(Input::GetKey(KeyCode::S));
  std::vector<int> frames;
  Input::SetScript([&](int frame) {
    frames.push_back(frame);
    Input::SetMousePosition({static_cast<float>(frame), 0});
  });
  // The argument is the frame number handed to the script, not a number of steps, so the script
  // runs once.
  Input::Step(3);
  EXPECT_EQ(frames, std::vector<int>{3});
  EXPECT_EQ(Input::mousePosition().x, 3);
}

}  // namespace
