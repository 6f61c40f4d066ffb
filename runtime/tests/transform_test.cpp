/*
 * Checks Transform through game objects made in a running test engine: sibling order and cycle
 * refusal, conversion between local and world placement, and Euler angles. Rotations are judged
 * mostly by the direction vectors they produce, which pins down the axis convention as well as the
 * angle.
 */
#include <glm/gtc/epsilon.hpp>

#include "runtime/tests/test_engine.h"

namespace {

using namespace Runtime;
using RuntimeTest::EngineTest;

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(EngineTest, HierarchyOrderAndSiblingIndex) {
  Transform* root = GameObject::Create("root")->transform();
  Transform* a = GameObject::Create("a")->transform();
  Transform* b = GameObject::Create("b")->transform();
  Transform* c = GameObject::Create("c")->transform();
  for (Transform* t : {a, b, c}) t->SetParent(root);
  EXPECT_EQ(root->childCount(), 3);
  EXPECT_EQ(root->GetChild(1), b);
  // The order goes from a, b, c to c, a, b, which moves a to index 1.
  c->SetAsFirstSibling();
  EXPECT_EQ(root->GetChild(0), c);
  EXPECT_EQ(a->GetSiblingIndex(), 1);
  a->SetSiblingIndex(5);  // clamped to the end
  EXPECT_EQ(root->GetChild(2), a);
  EXPECT_EQ(a->root(), root);
  EXPECT_TRUE(a->IsChildOf(root));
  root->SetParent(a);  // refused: would make a cycle
  EXPECT_EQ(root->parent(), nullptr);
  // The immediate form is needed because the child count is read on the next line.
  Object::DestroyImmediate(b->gameObject());
  EXPECT_EQ(root->childCount(), 2);
}

TEST_F(EngineTest, WorldAndLocalPlacement) {
  Transform* parent = GameObject::Create("parent")->transform();
  parent->SetPosition({10, 0, 0});
  parent->SetEulerAngles({0, 90, 0});
  parent->SetLocalScale({2, 2, 2});
  Transform* child = GameObject::Create("child")->transform();
  // With false the child's local values are kept and its world placement follows the new parent.
  child->SetParent(parent, false);
  child->SetLocalPosition({0, 0, 1});
  // +Z of a parent turned 90 degrees about Y points along +X; scaled by 2.
  ExpectNear(child->position(), {12, 0, 0});
  ExpectNear(child->forward(), {1, 0, 0});
  ExpectNear(child->lossyScale(), {2, 2, 2});

  child->SetParent(nullptr, true);  // keeps world placement
  ExpectNear(child->position(), {12, 0, 0});
  ExpectNear(child->forward(), {1, 0, 0});

  child->SetPosition({0, 0, 0});
  child->LookAt(Vector3(0, 0, -5));
  ExpectNear(child->forward(), {0, 0, -1});
  ExpectNear(child->up(), {0, 1, 0});
  child->SetForward({1, 0, 0});
  // Facing +X with +Y up, right is up cross forward, which is -Z in this left-handed convention.
  ExpectNear(child->right(), {0, 0, -1});
  child->SetUp({0, 0, 1});
  ExpectNear(child->up(), {0, 0, 1});
}

TEST_F(EngineTest, EulerAnglesInDegrees) {
  Transform* t = GameObject::Create("t")->transform();
  t->SetEulerAngles({30, 45, 60});
  ExpectNear(t->eulerAngles(), {30, 45, 60}, 1e-3f);
  t->SetLocalEulerAngles({0, -90, 0});
  // Angles are read back as positive turns, so -90 comes out as 270.
  ExpectNear(t->localEulerAngles(), {0, 270, 0}, 1e-3f);
  ExpectNear(t->forward(), {-1, 0, 0});
}

}  // namespace
