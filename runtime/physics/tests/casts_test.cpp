// Ray, all-hit and sphere casts against boxes, planes and mesh triangles,
// each checked against a hit worked out by hand.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/physics/physics.h"
#include "runtime/render/mesh.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"
#include "runtime/physics/tests/physics_fixture.h"

namespace {

using Runtime::BoxCollider;
using Runtime::GameObject;
using Runtime::MeshCollider;
using Runtime::Physics;
using Runtime::RaycastHit;
using Runtime::Vector3;

// Builds each scene from live colliders, sends casts through the static Physics calls and compares
// the hits with numbers worked out on paper. Colliders join one process-wide registry when
// enabled, so the expected counts hold only while that registry contains nothing but the current
// test's shapes. Casts read the matrices a collider stored at its last sync, not the transform
// itself, so any change of pose must be synced before the cast that should see it.
constexpr float kInf = Physics::kInfinity;

class CastsTest : public RuntimeTest::PhysicsFixture {
 protected:
  // A box of size 2: faces at +-1 about its centre.
  BoxCollider* Box(Vector3 position, Vector3 size = {2, 2, 2}, int layer = 0) {
    // Qualified because this Box hides the fixture's; an unqualified call would recurse without
    // end.
    return PhysicsFixture::Box(position, size, layer);
  }
  // The collider sits at its new object's initial pose. Mesh colliders get infinite bounds, so
  // assigning the mesh after the component is added needs no second sync, but a caller that then
  // moves or scales the object must sync it.
  MeshCollider* Mesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    auto* mesh = Runtime::New<Runtime::Mesh>("collision");
    mesh->SetVertices(std::move(vertices));
    mesh->SetTriangles(std::move(triangles));
    GameObject* go = GameObject::Create("mesh");
    auto* collider = go->AddComponent<MeshCollider>();
    collider->SetSharedMesh(mesh);
    return collider;
  }
};

void ExpectVec(const Vector3& got, const Vector3& want, float tolerance, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

TEST_F(CastsTest, FirstHitsWithNormalsOnBoxesAndMeshTriangles) {
  Box({0, 0, 0});
  // A quad at y = 2 over x, z in [10, 14], and a slope y = z over x in [20, 24].
  Mesh({{10, 2, 10}, {14, 2, 10}, {14, 2, 14}, {10, 2, 14}}, {2, 1, 0, 0, 3, 2});
  // The winding gives a cross product of (0, -16, 16), which points along a downward ray, so the
  // collider flips it and the expected normal is (0, h, -h). At x = 23.5, z = 3.5 both edge
  // weights are 0.875; their sum of 1.75 exceeds 1, so that ray misses.
  Mesh({{20, 0, 0}, {24, 0, 0}, {20, 4, 4}}, {0, 1, 2});
  const float h = std::sqrt(0.5f);
  // For a miss the point, normal and distance stay unread, since the loop moves on before
  // comparing them. The side face is 9 away from x = -10, which is why a length of 8.5 falls
  // short.
  struct Case {
    const char* name;
    Vector3 origin, direction;
    float length;
    bool hits;
    Vector3 point, normal;
    float distance;
  } cases[] = {
      {"box top from above", {0, 10, 0}, {0, -1, 0}, kInf, true, {0, 1, 0}, {0, 1, 0}, 9},
      {"box side", {-10, 0.5f, 0}, {1, 0, 0}, kInf, true, {-1, 0.5f, 0}, {-1, 0, 0}, 9},
      {"box too far for the length", {-10, 0.5f, 0}, {1, 0, 0}, 8.5f, false, {}, {}, 0},
      {"inside the box: at the start, facing back", {0, 0, 0}, {0, 0, 1}, kInf, true, {0, 0, 0}, {0, 0, -1}, 0},
      {"quad from above", {11, 10, 11}, {0, -1, 0}, kInf, true, {11, 2, 11}, {0, 1, 0}, 8},
      {"quad from below: the back face", {11, -10, 11}, {0, 1, 0}, kInf, true, {11, 2, 11}, {0, -1, 0}, 12},
      {"beside the quad", {15, 10, 11}, {0, -1, 0}, kInf, false, {}, {}, 0},
      {"slope", {21, 10, 1}, {0, -1, 0}, kInf, true, {21, 1, 1}, {0, h, -h}, 9},
      {"outside the slope's triangle", {23.5f, 10, 3.5f}, {0, -1, 0}, kInf, false, {}, {}, 0},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    const bool found = Physics::Raycast(c.origin, c.direction, hit, c.length);
    ASSERT_EQ(found, c.hits) << c.name;
    if (!found) continue;
    ExpectVec(hit.point, c.point, 1e-4f, c.name);
    ExpectVec(hit.normal, c.normal, 1e-4f, c.name);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.name;
  }
}

// World z = 2 is local z = 1, where the slope's height is 1. The inverse transpose halves the
// normal's z, turning (0, 1, -1) into (0, 1, -0.5), which is parallel to (0, 2, -1); the plain
// matrix would give (0, 1, -2).
TEST_F(CastsTest, ScaledMeshKeepsItsNormalSquareToTheFace) {
  MeshCollider* slope = Mesh({{0, 0, 0}, {4, 0, 0}, {0, 4, 4}}, {0, 1, 2});
  // Stretched twice along z: the face becomes y = z / 2.
  slope->transform()->SetLocalScale({1, 1, 2});
  // Without this the cast would use the unscaled pose and meet y = z at height 2 instead of 1.
  slope->SyncTransform();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({1, 10, 2}, {0, -1, 0}, hit));
  ExpectVec(hit.point, {1, 1, 2}, 1e-4f, "point");
  const Vector3 n = glm::normalize(Vector3(0, 2, -1));
  ExpectVec(hit.normal, n, 1e-4f, "normal");
}

TEST_F(CastsTest, AllHitsNearestFirstAndDefaultLayers) {
  Box({0, 0, 0});
  Box({0, 5, 0});
  Box({0, 10, 0}, {2, 2, 2}, 2);  // "Ignore Raycast": unseen by default
  Box({0, -5, 0}, {2, 2, 2}, 4);
  // This is a view of the shared answer buffer, so its entries are checked before the next
  // RaycastAll overwrites them.
  auto all = Physics::RaycastAll({0, 20, 0}, {0, -1, 0});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_FLOAT_EQ(all[0].point.y, 6.0f);
  EXPECT_FLOAT_EQ(all[1].point.y, 1.0f);
  EXPECT_FLOAT_EQ(all[2].point.y, -4.0f);
  EXPECT_EQ(Physics::RaycastAll({0, 20, 0}, {0, -1, 0}, kInf, 1 << 4).size(), 1u);
  EXPECT_EQ(Physics::RaycastAll({0, 20, 0}, {0, -1, 0}, kInf, ~0).size(), 4u);
  // A length of 15 from y = 20 ends at y = 5; the next top, at 1, is 19 away.
  EXPECT_EQ(Physics::RaycastAll({0, 20, 0}, {0, -1, 0}, 15.0f, ~0).size(), 2u);  // tops at 11 and 6
  EXPECT_TRUE(Physics::RaycastAll({5, 20, 0}, {0, -1, 0}).empty());
  // Colliders added later still fit the answer.
  for (int i = 0; i < 40; ++i) Box({0, -20.0f - 3.0f * static_cast<float>(i), 0});
  // The three boxes seen earlier plus the 40 new ones; the layer 2 box stays masked out.
  EXPECT_EQ(Physics::RaycastAll({0, 20, 0}, {0, -1, 0}).size(), 43u);
}

TEST_F(CastsTest, SphereCastsAgainstBoxesOnly) {
  Box({0, 0, 0});
  // With the mesh below, this gives the sphere something else to meet: in the "passes beside" case
  // it would touch either one if planes or meshes were swept.
  Runtime::GameObject::Create("plane")->AddComponent<Runtime::PlaneCollider>()->SyncTransform();
  Mesh({{-5, 0.5f, -5}, {5, 0.5f, -5}, {5, 0.5f, 5}}, {0, 1, 2});
  // For "face" the centre stops at y = 1.5, so the distance is 10 - 1.5 = 8.5. For "edge" dy is
  // 0.4, so the centre stops at y = 1.4 after 8.6, and (0.3, 0.4) / 0.5 gives the normal.
  struct Case {
    const char* name;
    Vector3 origin;
    float radius;
    bool hits;
    Vector3 point, normal;
    float distance;
  } cases[] = {
      {"face", {0, 10, 0}, 0.5f, true, {0, 1, 0}, {0, 1, 0}, 8.5f},
      // Centre 0.3 beside the edge at x = 1: touches when 0.3^2 + dy^2 = 0.5^2.
      {"edge", {1.3f, 10, 0}, 0.5f, true, {1, 1, 0}, {0.6f, 0.8f, 0}, 8.6f},
      {"passes beside", {1.6f, 10, 0}, 0.5f, false, {}, {}, 0},
      {"overlapping at the start", {0, 1.2f, 0}, 0.5f, false, {}, {}, 0},
      {"zero radius is a ray", {0.5f, 10, 0.5f}, 0.0f, true, {0.5f, 1, 0.5f}, {0, 1, 0}, 9},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    const bool found = Physics::SphereCast(c.origin, c.radius, {0, -1, 0}, hit, kInf, ~0);
    ASSERT_EQ(found, c.hits) << c.name;
    if (!found) continue;
    // Looser than for rays, because sphere tracing accepts a touch once the gap is at most 1e-4
    // and so may stop just short of contact.
    ExpectVec(hit.point, c.point, 2e-3f, c.name);
    ExpectVec(hit.normal, c.normal, 2e-3f, c.name);
    EXPECT_NEAR(hit.distance, c.distance, 2e-3f) << c.name;
  }
  RaycastHit hit;
  EXPECT_FALSE(Physics::SphereCast({0, 10, 0}, 0.5f, {0, -1, 0}, hit, 8.0f, ~0)) << "short of the box";
  EXPECT_FALSE(Physics::SphereCast({0, 10, 0}, -1.0f, {0, -1, 0}, hit, kInf, ~0)) << "negative radius";
  // Comparisons with NaN are false, so a check for a negative radius alone would let this one
  // through; the finite check turns it away.
  EXPECT_FALSE(Physics::SphereCast({0, 10, 0}, NAN, {0, -1, 0}, hit, kInf, ~0)) << "radius not a number";
}

}  // namespace
