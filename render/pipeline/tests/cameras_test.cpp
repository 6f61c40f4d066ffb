// The camera maths of CameraUtility against glm (1e-5 relative), its
// refusals, and the per-camera caches of Cameras.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "render/pipeline/cameras.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/render/system_info.h"
#include "runtime/tests/relative_near.h"
#include "runtime/tests/test_engine.h"
#include "runtime/scene/transform.h"

namespace {

using namespace Qel::Rendering::SRP;
using Runtime::Camera;
using Runtime::LogCapture;
using Runtime::LogType;
using Runtime::Matrix4x4;
using Runtime::Vector3;
using Runtime::Vector4;

using RuntimeTest::ExpectMatrixNear;
using RuntimeTest::ExpectVectorNear;
using RuntimeTest::NearRel;

// A camera placed and turned in the world, with glm's own view and projection of it.
struct Placed {
  const char* what;
  bool orthographic;
  float fov, aspect, size, nearClip, farClip;
  Vector3 position, euler;
};

const Placed kCameras[] = {
    {"perspective, turned", false, 60, 16.0f / 9, 0, 0.3f, 1000, {1, 2, -10}, {20, 45, 0}},
    {"wide perspective at the origin", false, 100, 1, 0, 0.01f, 50, {0, 0, 0}, {0, 0, 0}},
    {"orthographic, turned", true, 0, 2, 5, 1, 100, {-4, 3, 8}, {-30, 160, 0}},
};

class CameraMathTest : public RuntimeTest::EngineTest {
 protected:
  Runtime::GpuCapabilities saved = Runtime::SystemInfo::capabilities();
  void SetUp() override { CameraUtility::ResetComputations(); }
  void TearDown() override {
    Runtime::SystemInfo::SetCapabilities(saved);
    Cameras::Reset();
    RuntimeTest::EngineTest::TearDown();
  }
  static Camera* Make(const Placed& p) {
    Camera* cam = Runtime::GameObject::Create(p.what)->AddComponent<Camera>();
    cam->SetOrthographic(p.orthographic);
    cam->SetFieldOfView(p.fov);
    cam->SetAspect(p.aspect);
    cam->SetOrthographicSize(p.size);
    cam->SetNearClipPlane(p.nearClip);
    cam->SetFarClipPlane(p.farClip);
    cam->transform()->SetPosition(p.position);
    cam->transform()->SetEulerAngles(p.euler);
    return cam;
  }
  // In double for the plane checks (with the camera's own float projection),
  // so that only our side's rounding shows.
  template <class T = float>
  static glm::mat<4, 4, T> GlmProjection(const Placed& p) {
    const T n = p.nearClip, f = p.farClip, aspect = p.aspect, size = p.size;
    if (!p.orthographic) return glm::perspectiveRH_NO(glm::radians(T(p.fov)), aspect, n, f);
    return glm::orthoRH_NO(-size * aspect, size * aspect, -size, size, n, f);
  }
  // The world is left-handed (+Z forward); camera space looks down -Z.
  template <class T = float>
  static glm::mat<4, 4, T> GlmView(const Camera* cam) {
    using V = glm::vec<3, T>;
    const glm::qua<T> r(cam->transform()->rotation());
    const V eye(cam->transform()->position());
    return glm::scale(glm::mat<4, 4, T>(1), V(1, 1, -1)) * glm::lookAtLH(eye, eye + r * V(0, 0, 1), r * V(0, 1, 0));
  }
};

TEST_F(CameraMathTest, VpMatricesMatchGlmsViewAndProjection) {
  for (const Placed& p : kCameras) {
    SCOPED_TRACE(p.what);
    const Camera* cam = Make(p);
    ExpectMatrixNear(CameraUtility::GetCpuVpMatrix(cam), GlmProjection(p) * GlmView(cam));
    // The default device keeps the engine's depth range: GPU and CPU agree.
    ExpectMatrixNear(CameraUtility::GetGpuVpMatrix(cam), GlmProjection(p) * GlmView(cam));
  }
  // A reversed-depth device: glm's 0..1 projection with near and far swapped.
  Runtime::GpuCapabilities caps;
  caps.graphicsDeviceType = Runtime::GraphicsDeviceType::Metal;
  caps.usesReversedZBuffer = true;
  caps.graphicsUVStartsAtTop = true;  // not into a texture: no flip
  Runtime::SystemInfo::SetCapabilities(caps);
  const Placed& p = kCameras[0];
  const Camera* cam = Make(p);
  ExpectMatrixNear(CameraUtility::GetGpuVpMatrix(cam),
                   glm::perspectiveRH_ZO(glm::radians(p.fov), p.aspect, p.farClip, p.nearClip) * GlmView(cam));
}

TEST_F(CameraMathTest, PlanesHoldGlmsFrustumCornersAndFaceInward) {
  // glm's world-space corners of the clip cube, from the camera's float
  // projection and a double view; plane i holds the four corners on its
  // face: left x = -1, right x = 1, bottom, top, near, far.
  for (const Placed& p : kCameras) {
    SCOPED_TRACE(p.what);
    const Camera* cam = Make(p);
    std::array<Vector4, 6> planes;
    CameraUtility::GetFrustumPlanes(cam, planes);
    const glm::dmat4 toWorld = glm::inverse(glm::dmat4(GlmProjection<float>(p)) * GlmView<double>(cam));
    const auto corner = [&](double x, double y, double z) {
      const glm::dvec4 h = toWorld * glm::dvec4(x, y, z, 1);
      return glm::dvec3(h) / h.w;
    };
    const glm::dvec3 centre = corner(0, 0, 0);
    for (int i = 0; i < 6; ++i) {
      const glm::dvec4 plane(planes[static_cast<std::size_t>(i)]);
      const glm::dvec3 normal(plane);
      EXPECT_TRUE(NearRel(static_cast<float>(glm::length(normal)), 1)) << "plane " << i;
      EXPECT_GT(glm::dot(normal, centre) + plane.w, 0) << "plane " << i;
      const int axis = i / 2;
      const double side = i % 2 == 0 ? -1.0 : 1.0;
      for (double a : {-1.0, 1.0})
        for (double b : {-1.0, 1.0}) {
          glm::dvec3 ndc;
          ndc[axis] = side;
          ndc[(axis + 1) % 3] = a;
          ndc[(axis + 2) % 3] = b;
          const glm::dvec3 point = corner(ndc.x, ndc.y, ndc.z);
          // Distance relative to how far the corner is from the origin.
          const double distance = glm::dot(normal, point) + plane.w;
          EXPECT_TRUE(NearRel(static_cast<float>(distance / std::max(1.0, glm::length(point))), 0))
              << "plane " << i << " corner " << ndc.x << "," << ndc.y << "," << ndc.z;
        }
    }
  }
}

TEST_F(CameraMathTest, CornersNearThenFarAndTheirBounds) {
  for (const Placed& p : kCameras) {
    SCOPED_TRACE(p.what);
    const Camera* cam = Make(p);
    std::array<Vector3, 8> corners;
    CameraUtility::GetFrustumCorners(cam, corners);
    const auto half = [&](float z) {
      const float h = p.orthographic ? p.size : z * std::tan(glm::radians(p.fov) / 2);
      return Vector3(h * p.aspect, h, z);
    };
    for (int plane = 0; plane < 2; ++plane) {
      const Vector3 e = half(plane == 0 ? p.nearClip : p.farClip);
      const Vector3 expected[4] = {{-e.x, -e.y, e.z}, {-e.x, e.y, e.z}, {e.x, e.y, e.z}, {e.x, -e.y, e.z}};
      for (int i = 0; i < 4; ++i) ExpectVectorNear(corners[static_cast<std::size_t>(plane * 4 + i)], expected[i]);
    }
    Vector3 minPos, maxPos;
    CameraUtility::GetFrustumBounds(cam, minPos, maxPos);
    const Vector3 farHalf = half(p.farClip), nearHalf = half(p.nearClip);
    const Vector3 wide = glm::max(farHalf, nearHalf);
    for (int k = 0; k < 2; ++k) {
      EXPECT_TRUE(NearRel(minPos[k], -wide[k]));
      EXPECT_TRUE(NearRel(maxPos[k], wide[k]));
    }
    EXPECT_TRUE(NearRel(minPos.z, p.nearClip));
    EXPECT_TRUE(NearRel(maxPos.z, p.farClip));
  }
}

TEST_F(CameraMathTest, WrongSizedArraysAreRefusedAndTheNativeFormWritesWhatItHolds) {
  const Camera* cam = Make(kCameras[0]);
  LogCapture log;
  const Vector4 marker(7);
  std::array<Vector4, 5> five;
  five.fill(marker);
  CameraUtility::GetFrustumPlanes(cam, five);
  CameraUtility::GetFrustumPlanes(cam, std::span<Vector4>{});  // a missing array
  std::array<Vector3, 7> seven;
  seven.fill(Vector3(7));
  CameraUtility::GetFrustumCorners(cam, seven);
  EXPECT_EQ(log.Count(LogType::Error, "[CameraUtility] GetFrustumPlanes, frustumPlanes参数不对，长度必须为6"), 2);
  EXPECT_EQ(log.Count(LogType::Error, "[CameraUtility] GetFrustumCorners, frustumCorners参数不对，长度必须为8"), 1);
  for (const Vector4& v : five) EXPECT_EQ(v, marker);
  for (const Vector3& v : seven) EXPECT_EQ(v, Vector3(7));
  EXPECT_EQ(CameraUtility::computations().planes, 0);
  EXPECT_EQ(CameraUtility::computations().corners, 0);

  // The native form: no check, the first planes in order.
  std::array<Vector4, 6> all;
  CameraUtility::GetFrustumPlanes(cam, all);
  std::array<Vector4, 3> three;
  CameraUtility::GetFrustumPlanes(cam, NativeFloat4Array{three});
  for (std::size_t i = 0; i < three.size(); ++i) EXPECT_EQ(three[i], all[i]);
  EXPECT_EQ(log.Lines().size(), 2u + 1u);
}

TEST_F(CameraMathTest, CachedValuesAreComputedOncePerCamera) {
  Camera* first = Make(kCameras[0]);
  Camera* second = Make(kCameras[2]);
  PipelineContext context;
  // Each cached getter, asked twice per camera: the count its computation adds.
  struct Getter {
    const char* what;
    std::function<void()> ask;
    std::function<int()> computed;
    std::int32_t bit;
  };
  Vector3 minPos, maxPos;
  std::array<Vector4, 6> copied;
  const Getter getters[] = {
      {"planes", [&] { Cameras::GetFrustumPlanes(context); }, [] { return CameraUtility::computations().planes; },
       CameraCalcedFlag::FrustumPlanes},
      {"corners", [&] { Cameras::GetFrustumCorners(context); }, [] { return CameraUtility::computations().corners; },
       CameraCalcedFlag::FrustumCorners},
      {"bounds", [&] { Cameras::GetFrustumBounds(context, minPos, maxPos); },
       [] { return CameraUtility::computations().bounds; }, CameraCalcedFlag::FrustumBounds},
      {"GPU VP", [&] { Cameras::GetGpuVpMatrix(context); }, [] { return CameraUtility::computations().gpuVp; },
       CameraCalcedFlag::GPUVpMatrix},
      {"CPU VP", [&] { Cameras::GetCpuVpMatrix(context); }, [] { return CameraUtility::computations().cpuVp; },
       CameraCalcedFlag::CPUVpMatrix},
  };
  for (const Getter& g : getters) {
    SCOPED_TRACE(g.what);
    CameraUtility::ResetComputations();
    context.SetCamera(first, Cameras::GetCameraTag(first));
    g.ask();
    g.ask();
    EXPECT_EQ(g.computed(), 1);
    EXPECT_EQ(context.calcedFlag, g.bit);  // only its own bit
    context.SetCamera(second, Cameras::GetCameraTag(second));
    EXPECT_EQ(context.calcedFlag, CameraCalcedFlag::None);
    g.ask();
    g.ask();
    EXPECT_EQ(g.computed(), 2);
  }

  // The values are the second camera's; the float and native forms read the cache.
  CameraUtility::ResetComputations();
  std::array<Vector4, 6> direct;
  CameraUtility::GetFrustumPlanes(second, direct);
  EXPECT_EQ(Cameras::GetFrustumPlanes(context), direct);
  EXPECT_EQ(Cameras::GetFrustumFloatPlanes(context), direct);
  Cameras::GetFrustumPlanes(context, NativeFloat4Array{copied});
  EXPECT_EQ(copied, direct);
  EXPECT_EQ(Cameras::GetCpuVpMatrix(context), CameraUtility::GetCpuVpMatrix(second));
  EXPECT_EQ(CameraUtility::computations().planes, 2);  // the direct call and the cache's one
}

}  // namespace
