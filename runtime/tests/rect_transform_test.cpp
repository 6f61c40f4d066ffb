/*
 * Checks how a child rectangle is derived from its parent's size, its anchors, pivot and size
 * delta, and then how the transform moves its corners. The steps build on each other: the canvas
 * comes first, and later expectations include its shift by 1000.
 */
#include "runtime/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "runtime/tests/test_engine.h"
#include "runtime/scene/transform.h"

namespace {

using namespace Runtime;
using RuntimeTest::EngineTest;

void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(EngineTest, RectTransformCornersFollowPivotParentAndPlacement) {
  GameObject* canvas = GameObject::Create("canvas");
  auto* root = canvas->AddComponent<RectTransform>();
  root->SetSizeDelta({200, 100});
  root->SetPivot({0, 0});
  EXPECT_EQ(root->rect(), (Rect{0, 0, 200, 100}));

  GameObject* panel = GameObject::Create("panel");
  panel->transform()->SetParent(canvas->transform(), false);
  auto* rt = panel->AddComponent<RectTransform>();
  // Stretched across the parent's width, 20 high, pivot at the centre.
  rt->SetAnchorMin({0, 0.5f});
  rt->SetAnchorMax({1, 0.5f});
  // Anchors span 200 wide and 0 high, so the size is 200 - 20 by 0 + 20. The centre lies at 100 +
  // 5, 50.
  rt->SetSizeDelta({-20, 20});
  rt->SetAnchoredPosition({5, 0});
  EXPECT_EQ(rt->rect(), (Rect{-90, -10, 180, 20}));
  ExpectNear(panel->transform()->localPosition(), {105, 50, 0});
  EXPECT_EQ(rt->anchoredPosition(), Vector2(5, 0));

  canvas->transform()->SetPosition({1000, 0, 0});
  auto corners = rt->GetWorldCorners();
  ExpectNear(corners[0], {1015, 40, 0});  // bottom-left
  ExpectNear(corners[1], {1015, 60, 0});  // top-left
  ExpectNear(corners[2], {1195, 60, 0});  // top-right
  ExpectNear(corners[3], {1195, 40, 0});  // bottom-right

  // Scale and rotation are the transform's.
  rt->SetLocalScale({2, 1, 1});
  rt->SetLocalRotation(AngleAxis(90, {0, 0, 1}));
  EXPECT_EQ(panel->transform()->localScale(), Vector3(2, 1, 1));
  corners = rt->GetWorldCorners();
  // Scaling turns the corner (-90, -10) into (-180, -10), and the quarter turn makes that (10,
  // -180) from the pivot at (1105, 50).
  ExpectNear(corners[0], {1105 + 10, 50 - 180, 0});
}

}  // namespace
