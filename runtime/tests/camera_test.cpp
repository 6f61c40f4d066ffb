/*
 * Checks a camera from its settings through to the view and projection matrices, the six frustum
 * planes and the list of cameras handed to the render hook. A new camera sits at the origin
 * looking along +Z until a test moves it, and the expected numbers follow by hand from that pose
 * and the settings. The last test walks the camera's fields with a visitor, which tells stored
 * settings apart from derived values.
 */
#include "runtime/render/camera.h"

#include <gtest/gtest.h>

#include "runtime/render/geometry_utility.h"
#include "runtime/tests/test_engine.h"
#include "runtime/render/texture.h"
#include "runtime/scene/transform.h"

namespace {

using namespace Runtime;
using RuntimeTest::EngineTest;

void ExpectPlane(const Plane& p, Vector3 normal, float distance) {
  EXPECT_NEAR(p.normal.x, normal.x, 1e-5f);
  EXPECT_NEAR(p.normal.y, normal.y, 1e-5f);
  EXPECT_NEAR(p.normal.z, normal.z, 1e-5f);
  EXPECT_NEAR(p.distance, distance, 1e-3f);
}

Camera* MakeCamera(const char* name) {
  return GameObject::Create(name)->AddComponent<Camera>();
}

TEST_F(EngineTest, CameraDefaultsAndMatrices) {
  Camera* cam = MakeCamera("cam");
  EXPECT_FLOAT_EQ(cam->fieldOfView(), 60);
  EXPECT_FLOAT_EQ(cam->nearClipPlane(), 0.3f);
  EXPECT_FLOAT_EQ(cam->farClipPlane(), 1000);
  EXPECT_FLOAT_EQ(cam->aspect(), Camera::kDefaultAspect);

  // Camera space looks down -Z: a point in front of the camera gets a negative z.
  cam->transform()->SetPosition({0, 0, -5});
  // The camera is at z = -5 facing +Z, so a point at z = 0 is 5 ahead and comes out at -5.
  const Vector4 p = cam->worldToCameraMatrix() * Vector4(1, 2, 0, 1);
  EXPECT_NEAR(p.x, 1, 1e-5f);
  EXPECT_NEAR(p.y, 2, 1e-5f);
  EXPECT_NEAR(p.z, -5, 1e-5f);
  // Turned to face +X: world +X is in front.
  cam->transform()->SetEulerAngles({0, 90, 0});
  const Vector4 q = cam->worldToCameraMatrix() * Vector4(3, 0, -5, 1);
  EXPECT_NEAR(q.x, 0, 1e-5f);
  EXPECT_NEAR(q.z, -3, 1e-5f);
  // Scale of the transform plays no part.
  cam->transform()->SetLocalScale({3, 3, 3});
  // If the scale of 3 leaked into the view matrix, the point 3 ahead would come out at -1 instead
  // of -3.
  const Vector4 r = cam->worldToCameraMatrix() * Vector4(3, 0, -5, 1);
  EXPECT_NEAR(r.z, -3, 1e-5f);

  // A point on the near plane at the centre maps to clip depth -1.
  cam->transform()->SetLocalScale({1, 1, 1});
  // The camera still faces +X from (0, 0, -5), so x = 0.3 lies on the default near plane.
  const Vector4 clip = cam->projectionMatrix() * cam->worldToCameraMatrix() * Vector4(0.3f, 0, -5, 1);
  EXPECT_NEAR(clip.z / clip.w, -1, 1e-4f);

  const Matrix4x4 custom(2.0f);
  cam->SetProjectionMatrix(custom);
  EXPECT_EQ(cam->projectionMatrix(), custom);
  cam->ResetProjectionMatrix();
  EXPECT_NE(cam->projectionMatrix(), custom);

  auto* target = New<Texture2D>(400, 100);
  cam->SetTargetTexture(target);
  // The aspect now comes from the target texture: 400 / 100 = 4.
  cam->ResetAspect();
  EXPECT_FLOAT_EQ(cam->aspect(), 4);
  EXPECT_EQ(cam->activeTexture(), nullptr);
  cam->SetActiveTexture(target);
  EXPECT_EQ(cam->activeTexture(), target);
  // Once the texture is destroyed the camera must report null, not a dangling pointer.
  Object::DestroyImmediate(target);
  EXPECT_EQ(cam->activeTexture(), nullptr);
}

TEST_F(EngineTest, FrustumPlanesInEngineOrderFacingInward) {
  Camera* cam = MakeCamera("cam");
  cam->SetFieldOfView(90);
  cam->SetAspect(1);
  cam->SetNearClipPlane(1);
  cam->SetFarClipPlane(100);
  // With a 90 degree view and aspect 1 the side planes lean 45 degrees, so both non-zero parts of
  // their unit normals are sqrt(0.5). A point is inside a plane when dot(normal, point) + distance
  // is positive: near gives z - 1, far gives 100 - z.
  const float h = std::sqrt(0.5f);
  auto planes = GeometryUtility::CalculateFrustumPlanes(cam);
  ExpectPlane(planes[0], {h, 0, h}, 0);     // left
  ExpectPlane(planes[1], {-h, 0, h}, 0);    // right
  ExpectPlane(planes[2], {0, h, h}, 0);     // bottom
  ExpectPlane(planes[3], {0, -h, h}, 0);    // top
  ExpectPlane(planes[4], {0, 0, 1}, -1);    // near
  ExpectPlane(planes[5], {0, 0, -1}, 100);  // far
  for (const Plane& p : planes) EXPECT_GT(p.GetDistanceToPoint({0, 0, 10}), 0);

  EXPECT_TRUE(GeometryUtility::TestPlanesAABB(planes, Bounds::FromCenterSize({0, 0, 50}, {1, 1, 1})));
  // This box spans z from -0.5 to 1.5 and straddles the near plane at 1; being partly inside is
  // enough to pass.
  EXPECT_TRUE(GeometryUtility::TestPlanesAABB(planes, Bounds::FromCenterSize({0, 0, 0.5f}, {2, 2, 2})));
  EXPECT_FALSE(GeometryUtility::TestPlanesAABB(planes, Bounds::FromCenterSize({0, 0, -5}, {1, 1, 1})));
  // At z = 10 the view reaches 10 to each side, and this box starts at x = 49.5.
  EXPECT_FALSE(GeometryUtility::TestPlanesAABB(planes, Bounds::FromCenterSize({50, 0, 10}, {1, 1, 1})));

  // Orthographic: a box 2 * size * aspect wide.
  cam->SetOrthographic(true);
  cam->SetOrthographicSize(5);
  cam->SetAspect(2);
  cam->transform()->SetPosition({0, 0, -10});
  planes = GeometryUtility::CalculateFrustumPlanes(cam);
  // Half the width is 5 * 2 = 10, and the near plane lies at z = -10 + 1 = -9, hence the distance
  // 9.
  ExpectPlane(planes[0], {1, 0, 0}, 10);
  ExpectPlane(planes[3], {0, -1, 0}, 5);
  ExpectPlane(planes[4], {0, 0, 1}, 9);

  // The in-place form writes the same planes and ignores a short array.
  const Matrix4x4 m = cam->projectionMatrix() * cam->worldToCameraMatrix();
  Plane out[6];
  auto routine = GeometryUtility::FindExtractPlanesRoutine();
  ASSERT_NE(routine, nullptr);
  routine(std::span<Plane>(out), m);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], planes[static_cast<std::size_t>(i)]);
  Plane few[3];
  GeometryUtility::CalculateFrustumPlanes(m, few);
  EXPECT_EQ(few[0], Plane{});
  GeometryUtility::SetExtractPlanesRoutineAvailable(false);
  EXPECT_EQ(GeometryUtility::FindExtractPlanesRoutine(), nullptr);
  GeometryUtility::SetExtractPlanesRoutineAvailable(true);
}

TEST_F(EngineTest, CopiedCameraKeepsSettingsAndRendersToo) {
  Camera* cam = MakeCamera("cam");
  cam->SetFieldOfView(30);
  cam->SetDepth(2);
  GameObject* copy = Instantiate(cam->gameObject());
  Camera* other = copy->GetComponent<Camera>();
  ASSERT_NE(other, nullptr);
  EXPECT_FLOAT_EQ(other->fieldOfView(), 30);
  EXPECT_FLOAT_EQ(other->depth(), 2);
  int rendered = 0;
  engine->SetRenderHook(
      [&](std::span<Camera* const> cameras) { rendered = static_cast<int>(cameras.size()); });
  engine->RunFrame();
  EXPECT_EQ(rendered, 2);
  EXPECT_EQ(Camera::allCameras().size(), 2u);
}

}  // namespace

namespace {

// Sets every float field it is shown to 45 and counts the texture handles.
struct FortyFive : Runtime::FieldVisitor {
  int handles = 0;
  void Field(const char*, float& f) override { f = 45; }
  void Field(const char*, Runtime::RefBase&, const Runtime::Type& type) override {
    // Types are compared by address, so a handle declared with a type derived from Texture would
    // not be counted.
    handles += &type == &Runtime::Texture::StaticType();
  }
};

TEST_F(EngineTest, CameraSettingsAreVisitedFields) {
  auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
  FortyFive visitor;
  cam->VisitFields(visitor);
  EXPECT_FLOAT_EQ(cam->fieldOfView(), 45);
  EXPECT_FLOAT_EQ(cam->farClipPlane(), 45);
  EXPECT_FLOAT_EQ(cam->aspect(), Camera::kDefaultAspect);  // derived, not a setting
  EXPECT_EQ(visitor.handles, 1);
}

}  // namespace
