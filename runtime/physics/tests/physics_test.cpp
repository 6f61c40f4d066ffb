// Ray casts: shapes, layers, disabled colliders and inactive objects, the
// explicit pose sync and a full buffer keeping the nearest hits.
#include "runtime/physics/physics.h"

#include <array>
#include <limits>

#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"
#include "runtime/physics/tests/physics_fixture.h"

namespace RuntimeTest {
namespace {

using Runtime::BoxCollider;
using Runtime::GameObject;
using Runtime::Physics;
using Runtime::PlaneCollider;
using Runtime::RaycastHit;
using Runtime::Vector3;

// Casts into one reusable eight-entry buffer and checks first the returned count, then the
// entries. Only the entries below that count belong to the latest cast; the rest may be left from
// an earlier one. Valid rays point straight down with unit length, so a hit's distance is the
// start height minus the point's height. A mask of ~0 admits every layer, which leaves pose, state
// or buffer size to explain a result.
constexpr float kInf = std::numeric_limits<float>::infinity();
const Vector3 kDown(0, -1, 0);

class PhysicsTest : public PhysicsFixture {
 protected:
  std::array<RaycastHit, 8> hits{};
};

TEST_F(PhysicsTest, DownwardRayHitsBoxTopAndPlane) {
  BoxCollider* box = Box({0, 1, 0}, {2, 2, 2});
  GameObject* ground = GameObject::Create("plane");
  ground->transform()->SetPosition({0, -3, 0});
  // Added after the object is positioned, so the collider takes the right pose on being enabled
  // and needs no sync. Its hit is 103 away and sorts behind the box's at 98.
  ground->AddComponent<PlaneCollider>();
  const int n = Physics::RaycastNonAlloc({0.5f, 100, 0.5f}, kDown, hits, kInf, ~0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(hits[0].collider, box);
  EXPECT_FLOAT_EQ(hits[0].point.y, 2.0f);
  EXPECT_FLOAT_EQ(hits[0].distance, 98.0f);
  EXPECT_FLOAT_EQ(hits[1].point.y, -3.0f);
  // Off the plane's 10 x 10 extent and the box: nothing.
  EXPECT_EQ(Physics::RaycastNonAlloc({6, 100, 0}, kDown, hits, kInf, ~0), 0);
  // A short ray stops before the box.
  EXPECT_EQ(Physics::RaycastNonAlloc({0, 100, 0}, kDown, hits, 50.0f, ~0), 0);
}

TEST_F(PhysicsTest, LayerMaskDisabledAndInactiveAreNeverHit) {
  BoxCollider* onFive = Box({0, 0, 0}, {1, 1, 1}, 5);
  EXPECT_EQ(Physics::RaycastNonAlloc({0, 10, 0}, kDown, hits, kInf, 1 << 4), 0);
  EXPECT_EQ(Physics::RaycastNonAlloc({0, 10, 0}, kDown, hits, kInf, 1 << 5), 1);
  onFive->SetEnabled(false);
  EXPECT_EQ(Physics::RaycastNonAlloc({0, 10, 0}, kDown, hits, kInf, ~0), 0);
  onFive->SetEnabled(true);
  // The component is enabled again by now, so the miss that follows comes from the inactive object
  // alone.
  onFive->gameObject()->SetActive(false);
  EXPECT_EQ(Physics::RaycastNonAlloc({0, 10, 0}, kDown, hits, kInf, ~0), 0);
  onFive->gameObject()->SetActive(true);
  EXPECT_EQ(Physics::RaycastNonAlloc({0, 10, 0}, kDown, hits, kInf, ~0), 1);
  Runtime::Object::DestroyImmediate(onFive->gameObject());
  EXPECT_EQ(Physics::RaycastNonAlloc({0, 10, 0}, kDown, hits, kInf, ~0), 0);
}

TEST_F(PhysicsTest, MovedColliderIsSeenAfterTheSync) {
  BoxCollider* box = Box({0, 0, 0}, {1, 1, 1});
  box->transform()->SetPosition({0, 3, 0});
  ASSERT_EQ(Physics::RaycastNonAlloc({0, 10, 0}, kDown, hits, kInf, ~0), 1);
  // The old top: moving the transform leaves the collider's stored matrices and bounds as they
  // were.
  EXPECT_FLOAT_EQ(hits[0].point.y, 0.5f);
  Physics::SyncTransforms();
  ASSERT_EQ(Physics::RaycastNonAlloc({0, 10, 0}, kDown, hits, kInf, ~0), 1);
  EXPECT_FLOAT_EQ(hits[0].point.y, 3.5f);
}

// Scaled, the box measures 2 x 6 x 2; turned about z, it spans x from -3 to 3 with its top at y =
// 1. So x = 2.5 hits and x = 3.5 misses.
TEST_F(PhysicsTest, RotatedAndScaledBox) {
  GameObject* go = GameObject::Create("tilted");
  go->transform()->SetLocalScale({2, 2, 2});
  go->transform()->SetRotation(Runtime::AngleAxis(90.0f, {0, 0, 1}));
  auto* box = go->AddComponent<BoxCollider>();
  box->size = {1, 3, 1};  // lies along x once turned
  // Until this runs, the stored bounds come from the default unit size and reach only x = 1, which
  // would reject the ray at 2.5 before the exact test.
  box->SyncTransform();  // the shape counts as of the sync, as the pose does
  ASSERT_EQ(Physics::RaycastNonAlloc({2.5f, 10, 0}, kDown, hits, kInf, ~0), 1);
  EXPECT_NEAR(hits[0].point.y, 1.0f, 1e-4f);
  EXPECT_NEAR(hits[0].distance, 9.0f, 1e-4f);
  EXPECT_EQ(Physics::RaycastNonAlloc({3.5f, 10, 0}, kDown, hits, kInf, ~0), 0);
}

// Slabs register from the bottom up, so once the buffer is full each further one is nearer and
// pushes out the farthest. Slabs 4 to 11 remain, with tops from 11.1 down to 4.1.
TEST_F(PhysicsTest, FullBufferKeepsTheNearest) {
  // Twelve thin slabs stacked: the buffer of 8 keeps the top eight, in order.
  for (int i = 0; i < 12; ++i) Box({0, static_cast<float>(i), 0}, {4, 0.2f, 4});
  const int n = Physics::RaycastNonAlloc({0, 100, 0}, kDown, hits, kInf, ~0);
  ASSERT_EQ(n, 8);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(hits[i].point.y, 11.1f - static_cast<float>(i), 1e-4f) << i;
}

TEST_F(PhysicsTest, DegenerateRaysHitNothingAndAreCounted) {
  Box({0, 0, 0}, {1, 1, 1});
  // The counter is shared by the whole process, so casts from earlier tests would otherwise be
  // included.
  Physics::ResetRayCastCount();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Physics::RaycastNonAlloc({0, 10, 0}, {0, 0, 0}, hits, kInf, ~0), 0);
  EXPECT_EQ(Physics::RaycastNonAlloc({nan, 10, 0}, kDown, hits, kInf, ~0), 0);
  EXPECT_EQ(Physics::RaycastNonAlloc({0, 10, 0}, {0, nan, 0}, hits, kInf, ~0), 0);
  // The empty buffer must be turned away before the loop, where a count equal to the capacity of 0
  // would lead to reading hits[count - 1].
  EXPECT_EQ(Physics::RaycastNonAlloc({0, 10, 0}, kDown, std::span<RaycastHit>(), kInf, ~0), 0);
  // Each call counts, because the counter goes up before the input is checked.
  EXPECT_EQ(Physics::rayCastCount(), 4u);
}

}  // namespace
}  // namespace RuntimeTest
