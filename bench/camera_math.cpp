// The camera maths the pipeline asks for per camera (frustum planes,
// corners, VP matrix, oblique projection), each from the camera's state,
// against the same result built straight from glm's own functions. The
// cached planes (the second ask of a camera) are measured too.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "render/pipeline/cameras.h"
#include "runtime/scene/game_object.h"
#include "runtime/math.h"
#include "runtime/scene/transform.h"

namespace {

using Qel::Rendering::SRP::CameraUtility;
using Qel::Rendering::SRP::Cameras;
using Qel::Rendering::SRP::PipelineContext;
using Runtime::Matrix4x4;
using Runtime::Vector3;
using Runtime::Vector4;

// The camera's settings; the glm side reads them afresh every iteration
// (DoNotOptimize on them), as ours reads the camera's.
struct Params {
  float fov = 60.0f, aspect = 16.0f / 9, nearClip = 0.3f, farClip = 1000.0f;
  Vector3 position{1, 2, -10};
  Runtime::Quaternion rotation = Runtime::EulerToQuaternion({20, 45, 0});
};
// Kept non-const and at namespace scope so that DoNotOptimize(g) can make the compiler assume the
// values changed. SharedCamera copies them once, so a later change to g would reach the glm side
// only.
Params g;

// Built on the first call and then shared by every benchmark here, so the set-up cost falls
// outside the timed loops as long as the call comes before them.
Runtime::Camera* SharedCamera() {
  static Runtime::Camera* camera = [] {
    auto* c = Runtime::GameObject::Create("bench camera")->AddComponent<Runtime::Camera>();
    c->SetFieldOfView(g.fov);
    c->SetAspect(g.aspect);
    c->SetNearClipPlane(g.nearClip);
    c->SetFarClipPlane(g.farClip);
    c->transform()->SetPosition(g.position);
    c->transform()->SetRotation(g.rotation);
    return c;
  }();
  return camera;
}

// glm's view of the same camera: left-handed world, camera space down -Z.
Matrix4x4 GlmView() {
  // lookAtLH puts what lies ahead at positive z, while the right-handed projection expects it at
  // negative z. The z flip joins the two: a point 10 units ahead goes from z = 10 to z = -10,
  // which the projection turns into w = 10.
  return glm::scale(Matrix4x4(1), Vector3(1, 1, -1)) *
         glm::lookAtLH(g.position, g.position + g.rotation * Vector3(0, 0, 1), g.rotation * Vector3(0, 1, 0));
}

Matrix4x4 GlmProjection() {
  // The NO form maps depth to -w..w, so the near plane comes out as row 3 plus row 2 in
  // BM_PlanesGlm. A 0..1 depth range would need row 2 alone there.
  return glm::perspectiveRH_NO(glm::radians(g.fov), g.aspect, g.nearClip, g.farClip);
}

void BM_PlanesOurs(benchmark::State& state) {
  const Runtime::Camera* camera = SharedCamera();
  std::array<Vector4, 6> planes;
  for (auto _ : state) {
    CameraUtility::GetFrustumPlanes(camera, planes);
    benchmark::DoNotOptimize(planes);
  }
}

void BM_PlanesGlm(benchmark::State& state) {
  std::array<Vector4, 6> planes;
  for (auto _ : state) {
    benchmark::DoNotOptimize(g);
    const Matrix4x4 m = glm::transpose(GlmProjection() * GlmView());  // rows as columns
    // A point is inside when -w <= x <= w, and likewise for y and z. Each side gives one plane: w
    // + x >= 0 is left and w - x >= 0 is right, then bottom, top, near and far.
    const Vector4 rows[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    // Dividing all four components by the length of the normal alone makes w a distance in world
    // units.
    for (int i = 0; i < 6; ++i) planes[static_cast<std::size_t>(i)] = rows[i] / glm::length(Vector3(rows[i]));
    benchmark::DoNotOptimize(planes);
  }
}

void BM_PlanesCached(benchmark::State& state) {
  PipelineContext context;
  context.SetCamera(SharedCamera(), Cameras::GetCameraTag(SharedCamera()));
  // This first ask happens before timing starts, so the loop measures only repeated asks on the
  // same context.
  Cameras::GetFrustumPlanes(context);
  for (auto _ : state) benchmark::DoNotOptimize(Cameras::GetFrustumPlanes(context).data());
}

void BM_CornersOurs(benchmark::State& state) {
  const Runtime::Camera* camera = SharedCamera();
  std::array<Vector3, 8> corners;
  for (auto _ : state) {
    CameraUtility::GetFrustumCorners(camera, corners);
    benchmark::DoNotOptimize(corners);
  }
}

void BM_CornersGlm(benchmark::State& state) {
  std::array<Vector3, 8> corners;
  for (auto _ : state) {
    benchmark::DoNotOptimize(g);
    // Half the vertical angle: 60 degrees gives tan(30) = 0.577, so at the near plane of 0.3 the
    // half height is 0.173 and the half width 0.308.
    const float t = std::tan(glm::radians(g.fov) / 2);
    for (int plane = 0; plane < 2; ++plane) {
      const float z = plane == 0 ? g.nearClip : g.farClip;
      const float h = z * t, w = h * g.aspect;
      const Vector3 four[4] = {{-w, -h, z}, {-w, h, z}, {w, h, z}, {w, -h, z}};
      // The near corners fill 0 to 3 and the far ones 4 to 7. They stay in camera space with
      // positive z, so no view matrix is needed.
      for (int i = 0; i < 4; ++i) corners[static_cast<std::size_t>(plane * 4 + i)] = four[i];
    }
    benchmark::DoNotOptimize(corners);
  }
}

void BM_VpOurs(benchmark::State& state) {
  const Runtime::Camera* camera = SharedCamera();
  for (auto _ : state) benchmark::DoNotOptimize(CameraUtility::GetCpuVpMatrix(camera));
}

void BM_VpGlm(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(g);
    benchmark::DoNotOptimize(GlmProjection() * GlmView());
  }
}

// The plane is in camera space, since BM_ObliqueGlm pairs it with a point taken back through the
// projection alone.
const Vector4 kClipPlane(0, 0.98058068f, 0.19611613f, 3.7254901f);

void BM_ObliqueOurs(benchmark::State& state) {
  const Runtime::Camera* camera = SharedCamera();
  for (auto _ : state) benchmark::DoNotOptimize(camera->CalculateObliqueMatrix(kClipPlane));
}

void BM_ObliqueGlm(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(g);
    Matrix4x4 m = GlmProjection();
    // The far clip corner taken back to camera space. Corner (1, 1) suits this plane because its x
    // is 0 and its y positive; a plane with a negative x or y would need the corner on that side.
    const Vector4 q = glm::inverse(m) * Vector4(1, 1, 1, 1);
    // Scaled so that dot(c, q) = 2. As q has a clip w of 1, its new depth is 2 - 1 = 1, which
    // keeps that corner on the far plane.
    const Vector4 c = kClipPlane * (2.0f / glm::dot(kClipPlane, q));
    // Only the depth row changes, so x, y and w project as before. A point on the clip plane has
    // dot(c, p) = 0 and gets z = -w, which is the near plane.
    for (int col = 0; col < 4; ++col) m[col][2] = c[col] - m[col][3];
    benchmark::DoNotOptimize(m);
  }
}

BENCHMARK(BM_PlanesOurs);
BENCHMARK(BM_PlanesGlm);
BENCHMARK(BM_PlanesCached);
BENCHMARK(BM_CornersOurs);
BENCHMARK(BM_CornersGlm);
BENCHMARK(BM_VpOurs);
BENCHMARK(BM_VpGlm);
BENCHMARK(BM_ObliqueOurs);
BENCHMARK(BM_ObliqueGlm);

}  // namespace

BENCHMARK_MAIN();
