// The gesture stand-in: taps, swipes and pinches reach every subscriber in
// order; a destroyed subscriber is skipped; unsubscribing from a handler.
#include "runtime/input/gestures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/scene/game_object.h"
#include "runtime/tests/test_engine.h"

namespace RuntimeTest {
namespace {

using Runtime::GameObject;
using Runtime::TouchGestures;
using Runtime::Vector2;

TEST_F(EngineTest, GesturesReachSubscribersInOrderAndSkipDestroyedOnes) {
  TouchGestures* gestures = TouchGestures::Instance();
  ASSERT_EQ(TouchGestures::Instance(), gestures);
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  std::vector<std::string> heard;
  gestures->SubscribeSimpleTap(a, [&](Vector2 p) { heard.push_back("a tap " + std::to_string(int(p.x))); });
  const int bTap = gestures->SubscribeSimpleTap(b, [&](Vector2 p) { heard.push_back("b tap " + std::to_string(int(p.y))); });
  gestures->SubscribeSwipe(a, [&](Vector2 v) { heard.push_back("a swipe " + std::to_string(int(v.x))); });
  gestures->SubscribePinch(b, [&](float d) { heard.push_back("b pinch " + std::to_string(int(d))); });
  // A subscription without an owner is refused, and 0 is the handle that says so.
  EXPECT_EQ(gestures->SubscribeSimpleTap(nullptr, [](Vector2) {}), 0);

  gestures->SimpleTap({3, 4});
  gestures->Swipe({7, 0});
  gestures->Pinch(9);
  EXPECT_EQ(heard, (std::vector<std::string>{"a tap 3", "b tap 4", "a swipe 7", "b pinch 9"}));

  heard.clear();
  // Of the four subscriptions this removes b's tap, and destroying a silences its tap and swipe,
  // so of the three gestures below only the pinch is heard.
  gestures->Unsubscribe(bTap);
  Runtime::Object::DestroyImmediate(a);
  gestures->SimpleTap({1, 1});
  gestures->Swipe({1, 1});
  gestures->Pinch(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"b pinch 2"}));
  // The subscriptions of the destroyed owner no longer count either: 4 - 1 - 2 = 1.
  EXPECT_EQ(gestures->subscriberCount(), 1);
}

TEST_F(EngineTest, GestureHandlerMayUnsubscribeItselfAndOthers) {
  TouchGestures* gestures = TouchGestures::Instance();
  GameObject* owner = GameObject::Create("owner");
  int first = 0, second = 0;
  // Both handles are declared ahead of the handlers, which capture them by reference and read them
  // when the tap arrives, after both have been assigned.
  int secondHandle = 0;
  int firstHandle = 0;
  firstHandle = gestures->SubscribeSimpleTap(owner, [&](Vector2) {
    ++first;
    gestures->Unsubscribe(firstHandle);
    // The handler still uses its captures after unsubscribing itself, so its callable must stay
    // alive until it returns. Removing the second handler here, before its turn, must keep it from
    // running even for the tap being delivered.
    gestures->Unsubscribe(secondHandle);
  });
  secondHandle = gestures->SubscribeSimpleTap(owner, [&](Vector2) { ++second; });
  gestures->SimpleTap({0, 0});
  gestures->SimpleTap({0, 0});
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(gestures->subscriberCount(), 0);
}

}  // namespace
}  // namespace RuntimeTest
