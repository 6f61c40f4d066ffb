// Camera clearing, viewport and view maths, checked against glm's own
// projections at 1e-5 relative.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "runtime/render/camera.h"
#include "runtime/render/gl.h"
#include "runtime/render/system_info.h"
#include "runtime/tests/relative_near.h"
#include "runtime/tests/test_engine.h"
#include "runtime/render/texture.h"

namespace {

using namespace Runtime;
using RuntimeTest::EngineTest;
using RuntimeTest::ExpectMatrixNear;
using RuntimeTest::ExpectVectorNear;
using RuntimeTest::NearRel;

// A new camera on its own object, so settings made in one case don't reach the next.
Camera* MakeCamera() {
  return GameObject::Create("cam")->AddComponent<Camera>();
}

// Restores the device record after a test picks a profile.
class DeviceTest : public EngineTest {
 protected:
  // Copied when the fixture is constructed, before the test body can change the record, which is
  // shared by the whole process.
  GpuCapabilities saved = SystemInfo::capabilities();
  void TearDown() override {
    SystemInfo::SetCapabilities(saved);
    EngineTest::TearDown();
  }
};

TEST_F(EngineTest, ClearFlagsTypeAndBackgroundKeepTheirValuesAndCopy) {
  // The engine's numbers, which serialised cameras carry.
  EXPECT_EQ(static_cast<int>(CameraClearFlags::Skybox), 1);
  EXPECT_EQ(static_cast<int>(CameraClearFlags::SolidColor), 2);
  EXPECT_EQ(static_cast<int>(CameraClearFlags::Depth), 3);
  EXPECT_EQ(static_cast<int>(CameraClearFlags::Nothing), 4);

  Camera* cam = MakeCamera();
  EXPECT_EQ(cam->clearFlags(), CameraClearFlags::Skybox);
  EXPECT_EQ(cam->cameraType(), CameraType::Game);
  EXPECT_EQ(cam->rect(), (Rect{0, 0, 1, 1}));
  cam->SetClearFlags(CameraClearFlags::SolidColor);
  cam->SetBackgroundColor({0.25f, 0.5f, 0.75f, 1});
  cam->SetCameraType(CameraType::Preview);
  // The values set here differ from the defaults checked above, so a copy that fell back to
  // defaults would fail.
  cam->SetRect({0.5f, 0, 0.5f, 1});
  Camera* copy = Instantiate(cam->gameObject())->GetComponent<Camera>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->clearFlags(), CameraClearFlags::SolidColor);
  EXPECT_EQ(copy->backgroundColor(), (Color{0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(copy->cameraType(), CameraType::Preview);
  EXPECT_EQ(copy->rect(), (Rect{0.5f, 0, 0.5f, 1}));
}

TEST_F(EngineTest, WorldToCameraIsTheInverseOfThePlacementWithoutNegativeZeros) {
  Camera* cam = MakeCamera();
  cam->transform()->SetPosition({3, -2, 7});
  cam->transform()->SetEulerAngles({35, -120, 10});
  const Matrix4x4 placement = glm::translate(Matrix4x4(1), Vector3(3, -2, 7)) * glm::mat4_cast(cam->transform()->rotation());
  // The engine looks along +Z while camera space looks along -Z, hence the flip of z after the
  // inverse: a point 5 units ahead of the camera gets z = -5.
  ExpectMatrixNear(cam->worldToCameraMatrix(), glm::scale(Matrix4x4(1), Vector3(1, 1, -1)) * glm::inverse(placement));

  // Traces print the matrix: an unturned camera must give 0.000, not -0.000.
  cam->transform()->SetEulerAngles({0, 0, 0});
  // At the origin the translation itself is zero, and negating a zero is what yields -0.
  for (Vector3 at : {Vector3(0, 0, -5), Vector3(0, 0, 0)}) {
    cam->transform()->SetPosition(at);
    const Matrix4x4 view = cam->worldToCameraMatrix();
    // -0 compares equal to 0, so the sign bit has to be tested as well; real negative entries are
    // allowed.
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) EXPECT_FALSE(std::signbit(view[c][r]) && view[c][r] == 0) << c << "," << r;
  }
}

TEST_F(EngineTest, PixelRectFollowsTheScreenOrTheTargetTexture) {
  EXPECT_EQ(Screen::width, 1334);
  EXPECT_EQ(Screen::height, 768);
  auto* target = New<Texture2D>(400, 100);
  struct Case {
    const char* what;
    Rect viewport;
    bool toTexture;
    Rect pixels;
    int width, height;
  };
  // pixelRect keeps fractions and pixelWidth drops them: a third of 400 is 133.33, then 133.
  // Clamping cuts the rectangle's edges and doesn't move it: x from -0.5 to 0.5 becomes 0 to 0.5,
  // so 200 of 400 pixels, and y from 0.5 to 1.5 becomes 0.5 to 1, so 50 of 100. A viewport that
  // starts at 1.5 collapses onto the right edge with width 0.
  const Case cases[] = {
      {"full screen", {0, 0, 1, 1}, false, {0, 0, 1334, 768}, 1334, 768},
      {"full texture", {0, 0, 1, 1}, true, {0, 0, 400, 100}, 400, 100},
      {"right half of the screen", {0.5f, 0, 0.5f, 1}, false, {667, 0, 667, 768}, 667, 768},
      {"a third of the texture, rounded", {0, 0, 1.0f / 3, 0.5f}, true, {0, 0, 400.0f / 3, 50}, 133, 50},
      {"clamped to the target", {-0.5f, 0.5f, 1, 1}, true, {0, 50, 200, 50}, 200, 50},
      {"outside: empty", {1.5f, 0, 1, 1}, false, {1334, 0, 0, 768}, 0, 768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Camera* cam = MakeCamera();
    cam->SetRect(c.viewport);
    if (c.toTexture) cam->SetTargetTexture(target);
    const Rect r = cam->pixelRect();
    EXPECT_TRUE(NearRel(r.x, c.pixels.x));
    EXPECT_TRUE(NearRel(r.y, c.pixels.y));
    EXPECT_TRUE(NearRel(r.width, c.pixels.width));
    EXPECT_TRUE(NearRel(r.height, c.pixels.height));
    EXPECT_EQ(cam->pixelWidth(), c.width);
    EXPECT_EQ(cam->pixelHeight(), c.height);
  }

  // Set in pixels, kept as a fraction: the viewport follows a resized screen.
  Camera* cam = MakeCamera();
  // 667 of 1334 and 384 of 768 are both one half, so a screen of 2000 by 1000 gives 1000 by 500.
  cam->SetPixelRect({0, 0, 667, 384});
  EXPECT_EQ(cam->pixelWidth(), 667);
  Screen::width = 2000;
  Screen::height = 1000;
  EXPECT_EQ(cam->pixelWidth(), 1000);
  EXPECT_EQ(cam->pixelHeight(), 500);
  // The screen size is static and would carry over into later tests, some of which expect these
  // numbers.
  Screen::width = 1334;
  Screen::height = 768;
}

// The corners from glm's own maths: a perspective view at distance z spans
// z * tan(fov / 2) up and that times the aspect across.
struct CornerCase {
  const char* what;
  bool orthographic;
  // The field of view is vertical, in degrees, and counts for perspective only; size is half the
  // view's height and counts for orthographic only.
  float fov, aspect, size;
  Rect viewport;
  float z;
};

TEST_F(EngineTest, FrustumCornersMatchGlmInTheirFixedOrder) {
  const CornerCase cases[] = {
      {"perspective, full view, far", false, 60, 16.0f / 9, 0, {0, 0, 1, 1}, 1000},
      {"perspective, full view, near", false, 90, 1, 0, {0, 0, 1, 1}, 0.3f},
      {"perspective, sub-viewport", false, 45, 1.5f, 0, {0.25f, 0.5f, 0.5f, 0.25f}, 10},
      {"perspective, distance 0 is the eye", false, 60, 2, 0, {0, 0, 1, 1}, 0},
      {"orthographic, full view", true, 0, 2, 5, {0, 0, 1, 1}, 50},
      {"orthographic, sub-viewport", true, 0, 0.5f, 3, {0.1f, 0.2f, 0.3f, 0.4f}, 1},
  };
  for (const CornerCase& c : cases) {
    SCOPED_TRACE(c.what);
    Camera* cam = MakeCamera();
    cam->SetOrthographic(c.orthographic);
    cam->SetFieldOfView(c.fov);
    cam->SetAspect(c.aspect);
    cam->SetOrthographicSize(c.size);
    std::array<Vector3, 4> corners;
    cam->CalculateFrustumCorners(c.viewport, c.z, MonoOrStereoscopicEye::Mono, corners);
    // For 45 degrees at distance 10 this is 10 * tan(22.5°) = 4.142, and with aspect 1.5 the half
    // width is 6.213. An orthographic view has the same extent at any distance.
    const float halfH = c.orthographic ? c.size : c.z * std::tan(glm::radians(c.fov) / 2);
    const float halfW = halfH * c.aspect;
    // Maps viewport 0..1 onto -1..1 around the view axis: u = 0.25 gives -0.5, so x = -3.107 in
    // the 45 degree case. The corners carry z as a positive distance.
    const auto at = [&](float u, float v) { return Vector3((2 * u - 1) * halfW, (2 * v - 1) * halfH, c.z); };
    const Rect& r = c.viewport;
    ExpectVectorNear(corners[0], at(r.xMin(), r.yMin()));  // bottom-left
    ExpectVectorNear(corners[1], at(r.xMin(), r.yMax()));  // top-left
    ExpectVectorNear(corners[2], at(r.xMax(), r.yMax()));  // top-right
    ExpectVectorNear(corners[3], at(r.xMax(), r.yMin()));  // bottom-right
  }
}

TEST_F(EngineTest, FrustumCornersOfACustomProjectionProjectBackOntoTheViewport) {
  // An off-centre glm frustum: each corner, turned into camera space (-Z
  // forward), must land on its viewport corner through glm's projection.
  Camera* cam = MakeCamera();
  // Left and right, and bottom and top, differ in size, so corners worked out from a field of view
  // and aspect alone would miss.
  const Matrix4x4 projection = glm::frustumRH_NO(-0.2f, 0.5f, -0.1f, 0.3f, 0.5f, 200.0f);
  cam->SetProjectionMatrix(projection);
  const Rect viewport{0.1f, 0.2f, 0.6f, 0.7f};
  std::array<Vector3, 4> corners;
  cam->CalculateFrustumCorners(viewport, 25, MonoOrStereoscopicEye::Left, corners);
  // The far edges are sums: 0.1 + 0.6 = 0.7 across and 0.2 + 0.7 = 0.9 up. The order is the same
  // as for the settings: bottom-left, top-left, top-right, bottom-right.
  const Vector2 expected[4] = {{0.1f, 0.2f}, {0.1f, 0.9f}, {0.7f, 0.9f}, {0.7f, 0.2f}};
  for (int i = 0; i < 4; ++i) {
    const Vector3 c = corners[static_cast<std::size_t>(i)];
    EXPECT_TRUE(NearRel(c.z, 25));
    // Corners come with positive z, so it is negated for glm. The window of (0, 0, 1, 1) makes the
    // result directly comparable with viewport coordinates.
    const Vector3 window = glm::projectNO(Vector3(c.x, c.y, -c.z), Matrix4x4(1), projection, Vector4(0, 0, 1, 1));
    EXPECT_TRUE(NearRel(window.x, expected[i].x)) << "corner " << i;
    EXPECT_TRUE(NearRel(window.y, expected[i].y)) << "corner " << i;
  }

  // glm's perspective set as a custom matrix gives the corners of the settings.
  Camera* plain = MakeCamera();
  plain->SetFieldOfView(50);
  plain->SetAspect(1.25f);
  std::array<Vector3, 4> fromSettings, fromMatrix;
  // Taken before the custom matrix is set, while the settings still decide the projection. The
  // near and far planes of that matrix don't affect x and y at a given distance.
  plain->CalculateFrustumCorners(viewport, 40, MonoOrStereoscopicEye::Mono, fromSettings);
  plain->SetProjectionMatrix(glm::perspectiveRH_NO(glm::radians(50.0f), 1.25f, 0.3f, 1000.0f));
  plain->CalculateFrustumCorners(viewport, 40, MonoOrStereoscopicEye::Mono, fromMatrix);
  for (std::size_t i = 0; i < 4; ++i) ExpectVectorNear(fromMatrix[i], fromSettings[i]);
}

TEST_F(EngineTest, ObliqueMatrixMovesOnlyTheNearPlane) {
  Camera* cam = MakeCamera();
  // Must agree with the first clip plane tested: (0, 0, -1, -0.5) means -z - 0.5 = 0, which is z =
  // -0.5 in camera space, the near plane itself.
  cam->SetNearClipPlane(0.5f);
  cam->SetFarClipPlane(100);
  const Matrix4x4 projection = cam->projectionMatrix();

  // The camera's own near plane as the clip plane gives back its projection.
  ExpectMatrixNear(cam->CalculateObliqueMatrix({0, 0, -1, -0.5f}), projection);

  // A tilted water plane, 3 units below the eye and leaning forward.
  const Vector3 normal = glm::normalize(Vector3(0, 1, 0.2f));
  const Vector3 onPlane(0, -3, -4);
  // With this w, dot(normal, p) + w is the signed distance from the plane: 0 at onPlane, positive
  // on the side that is kept. Here w is 3.8 / 1.0198 = 3.726.
  const Vector4 clip(normal, -glm::dot(normal, onPlane));
  const Matrix4x4 oblique = cam->CalculateObliqueMatrix(clip);
  // glm indexes by column first. Rows 0, 1 and 3 give x, y and w, so the picture stays the same
  // and only the depth row may change.
  for (int row : {0, 1, 3})
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(oblique[c][row], projection[c][row]) << "row " << row;
  // Depth after the divide by w, where -1 is the near plane.
  const auto depth = [&](Vector3 p) {
    const Vector4 h = oblique * Vector4(p, 1);
    return h.z / h.w;
  };
  // On the plane is the new near depth; above it is inside, below is cut.
  for (Vector3 p : {Vector3(0, -3, -4), Vector3(2, -4, -8), Vector3(-1, -2, -20)}) {
    // Drops the point onto the plane by taking away its signed distance along the normal; the
    // first one already lies on it.
    const Vector3 projected = p - normal * (glm::dot(normal, p) + clip.w);
    EXPECT_TRUE(NearRel(depth(projected), -1, 1e-4f));
  }
  // Its distance from the plane is (-2 + 3.8) / 1.0198 = 1.77, so it is kept. The point (0, -8,
  // -10) below gets (-8 - 2 + 3.8) / 1.0198 = -6.08 and falls before the near depth.
  const float inside = depth({0, 0, -10});
  EXPECT_GT(inside, -1);
  EXPECT_LT(inside, 1);
  EXPECT_LT(depth({0, -8, -10}), -1);
}

TEST_F(DeviceTest, GpuProjectionFollowsDepthDirectionAndTextureOrigin) {
  const float fov = glm::radians(60.0f), aspect = 1.5f, n = 0.3f, f = 1000;
  const Matrix4x4 projection = glm::perspectiveRH_NO(fov, aspect, n, f);
  // Multiplied from the left, it negates clip-space y and leaves depth alone.
  const Matrix4x4 flipY = glm::scale(Matrix4x4(1), Vector3(1, -1, 1));
  struct Case {
    const char* what;
    GraphicsDeviceType device;
    bool reversed, uvTop, intoTexture;
    Matrix4x4 expected;
  };
  // The flip needs both a texture origin at the top and rendering into a texture: Vulkan and Metal
  // to the screen stay upright. Depth is separate. Vulkan moves from -1..1 to 0..1, Metal with
  // reversed depth puts near at 1 and far at 0, and the other device keeps -1..1 and is only
  // flipped.
  const Case cases[] = {
      {"GLES3 to the screen: unchanged", GraphicsDeviceType::OpenGLES3, false, false, false, projection},
      {"GLES3 into a texture: origin at the bottom, unchanged", GraphicsDeviceType::OpenGLES3, false, false, true,
       projection},
      {"Vulkan, forward depth: 0..1", GraphicsDeviceType::Vulkan, false, true, false,
       glm::perspectiveRH_ZO(fov, aspect, n, f)},
      // Reversed depth is 0..1 with near and far swapped.
      {"Metal to the screen: reversed", GraphicsDeviceType::Metal, true, true, false,
       glm::perspectiveRH_ZO(fov, aspect, f, n)},
      {"Metal into a texture: reversed and flipped", GraphicsDeviceType::Metal, true, true, true,
       flipY * glm::perspectiveRH_ZO(fov, aspect, f, n)},
      {"other device, origin at the top, into a texture", GraphicsDeviceType::Other, false, true, true,
       flipY * projection},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from the default record, so no flag is left over from the case before; the fixture
    // puts the saved one back at the end.
    GpuCapabilities caps;
    caps.graphicsDeviceType = c.device;
    caps.usesReversedZBuffer = c.reversed;
    caps.graphicsUVStartsAtTop = c.uvTop;
    SystemInfo::SetCapabilities(caps);
    ExpectMatrixNear(GL::GetGPUProjectionMatrix(projection, c.intoTexture), c.expected);
  }
}

}  // namespace
