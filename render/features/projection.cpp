/*
 * Turns a projector's volume into six culling planes, culls the scene with them and redraws what
 * is found with the projector's material. The corners are kept in projector space and carried to
 * world space at each culling, so a moving projector needs no new corners. Projection also builds
 * a matrix that maps the volume to texture coordinates and writes it to the material before
 * drawing, while ProjectorEx goes straight from culling to the draw.
 */
#include "render/features/projection.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "render/pipeline/pipeline_settings.h"
#include "runtime/render/camera.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/scene/transform.h"

namespace Qel::Rendering::SRP {

using Runtime::Matrix4x4;
using Runtime::Plane;
using Runtime::Vector3;

namespace {

// The transform's scale is left out, so the size of the volume comes from the projector's settings
// alone.
Matrix4x4 TranslationRotation(const Runtime::Transform& t) {
  return Runtime::TRS(t.position(), t.rotation(), Vector3(1.0f));
}

}  // namespace

ProjectorFeature::ProjectorFeature() : shaderTagIdList{ShaderTagIds::Forward, ShaderTagIds::SRPDefaultUnlit} {}

void ProjectorFeature::FrustumCorners(const Runtime::Projector& p, bool orthographic,
                                      std::array<Vector3, 8>& corners) {
  const float n = p.nearClipPlane(), f = p.farClipPlane(), aspect = p.aspectRatio();
  float hn, wn, hf, wf;
  if (orthographic) {
    hn = hf = p.orthographicSize();
    wn = wf = hn * aspect;
  } else {
    // The factor is pi / 360: it halves the angle and turns degrees into radians. A field of view
    // of 90 gives tan(45 degrees) = 1, so the half height equals the distance.
    const float t = std::tan(p.fieldOfView() * 0.008726646f);
    hn = t * n, wn = hn * aspect;
    hf = t * f, wf = hf * aspect;
  }
  const float w[2] = {wn, wf}, h[2] = {hn, hf}, z[2] = {n, f};
  // Within each group of four, bit 0 of the index means top and bit 1 means right: corner 6 is
  // far, right, bottom. GetCullingParameters picks its corners by these indices, so the order
  // cannot change on its own.
  for (int far = 0; far < 2; ++far) {
    corners[far * 4 + 0] = {-w[far], -h[far], z[far]};
    corners[far * 4 + 1] = {-w[far], +h[far], z[far]};
    corners[far * 4 + 2] = {+w[far], -h[far], z[far]};
    corners[far * 4 + 3] = {+w[far], +h[far], z[far]};
  }
}

// Points x on the plane satisfy dot(normal, x) + distance = 0. Swapping b and c turns the normal
// round, and three points on one line have no normal.
Plane ProjectorFeature::PlaneThrough(const Vector3& a, const Vector3& b, const Vector3& c) {
  Plane plane;
  plane.normal = glm::normalize(glm::cross(b - a, c - a));
  plane.distance = -glm::dot(plane.normal, a);
  return plane;
}

bool ProjectorFeature::GetCullingParameters(PipelineContext& context, Runtime::CullingParameters& parameters) {
  const Runtime::Projector* p = projector.Get();
  const Runtime::Camera* camera = context.camera.Get();
  if (!p || !camera) return false;
  localToWorldMatrix = TranslationRotation(*p->transform());
  for (std::size_t i = 0; i < 8; ++i) verticesWS[i] = Vector3(localToWorldMatrix * Runtime::Vector4(verticesVS[i], 1.0f));
  const auto& c = verticesWS;
  // The order of the points makes each normal face inward. For the left plane of a box, (0, 2h, 0)
  // x (0, 0, f - n) points along +x, into the volume.
  clipPlanes[0] = PlaneThrough(c[0], c[1], c[4]);
  clipPlanes[1] = PlaneThrough(c[3], c[2], c[7]);
  clipPlanes[2] = PlaneThrough(c[2], c[0], c[6]);
  clipPlanes[3] = PlaneThrough(c[1], c[3], c[5]);
  clipPlanes[4] = PlaneThrough(c[0], c[2], c[1]);
  clipPlanes[5] = PlaneThrough(c[4], c[5], c[6]);
  // The camera fills the whole structure first; the projector's planes and flags have to be
  // written after it or they would be overwritten.
  if (!camera->TryGetCullingParameters(parameters)) return false;
  parameters.cullingOptions = Runtime::CullingOptions::None;
  parameters.cullingPlaneCount = 6;
  parameters.isOrthographic = p->orthographic();
  for (int i = 0; i < 6; ++i) parameters.SetCullingPlane(i, clipPlanes[static_cast<std::size_t>(i)]);
  return true;
}

Vector3 ProjectorFeature::LocalToWorld(const Vector3& localPos) const {
  return Vector3(localToWorldMatrix * Runtime::Vector4(localPos, 1.0f));
}

void ProjectorFeature::DrawWithProjectorMaterial(PipelineContext& context, const Runtime::CullingResults& results,
                                                 const char* name) {
  Runtime::Projector* p = projector.Get();
  Runtime::Material* material = p ? p->material() : nullptr;
  if (!material || !context.context) return;
  // Culled like any other, a renderer on an ignored layer is left out here.
  const Runtime::FilteringSettings filtering = RenderPipelineUtil::CreateFilteringSettings(
      context, isTransparent ? Runtime::RenderQueueRange::transparent() : Runtime::RenderQueueRange::opaque(),
      ~p->ignoreLayers(), RenderingLayerMask::Default);
  Runtime::DrawingSettings drawing = RenderPipelineUtil::CreateDrawingSettings(
      context, shaderTagIdList,
      isTransparent ? Runtime::SortingCriteria::CommonTransparent : Runtime::SortingCriteria::CommonOpaque, true);
  drawing.perObjectData = Runtime::PerObjectData::None;
  drawing.overrideMaterial = material;
  drawing.overrideMaterialPassIndex = 0;
  context.context->DrawRenderers(results, drawing, filtering, name);
}

Projection::Projection() : projectionMatrixID(Runtime::ShaderPropertyIds::PropertyToID("_ProjectionMatrix")) {}

void Projection::SetProjector(Runtime::Projector* p) {
  // Stored first, because UpdateFrustum reads the projector back from the member.
  projector = p;
  UpdateFrustum();
}

void Projection::UpdateFrustum() {
  const Runtime::Projector* p = projector.Get();
  if (!p) return;
  FrustumCorners(*p, p->orthographic(), verticesVS);
  UpdateProjectionMatrix();
}

void Projection::UpdateProjectionMatrix() {
  const Runtime::Projector* p = projector.Get();
  if (!p) return;
  const float n = p->nearClipPlane(), f = p->farClipPlane();
  Matrix4x4 P;
  if (p->orthographic()) {
    // Left and right, bottom and top exchanged against the usual order.
    const float s = p->orthographicSize(), w = s * p->aspectRatio();
    // The exchange makes P[0][0] = -1/w and P[1][1] = -1/s, so the factor -0.5 below gives
    // positive scales: x = -w maps to 0 and x = +w to 1.
    P = glm::ortho(w, -w, s, -s, n, f);
  } else {
    P = glm::perspective(glm::radians(p->fieldOfView()), p->aspectRatio(), n, f);
  }
  // glm is column-major: element (row r, column c) is m[c][r].
  Matrix4x4 m = P;
  // Scales by half and shifts by half of w, taking -1..1 to 0..1. In glm's default right-handed
  // perspective P[2][3] is -1, so w is -z for points in front; the negative scale and shift cancel
  // that sign in the divide, leaving 0.5 at the centre.
  m[0][0] = -0.5f * P[0][0];
  m[1][1] = -0.5f * P[1][1];
  m[2][0] = P[2][0] + 0.5f * P[2][3];
  m[2][1] = P[2][1] + 0.5f * P[2][3];
  m[3][0] = P[3][0] + 0.5f * P[3][3];
  m[3][1] = P[3][1] + 0.5f * P[3][3];
  // Depth becomes (z - n) / (f - n) before any divide by w: with n = 1 and f = 11, z = 6 gives
  // 0.5.
  m[2][2] = 1.0f / (f - n);
  m[3][2] = -n / (f - n);
  projectionMatrix = m;
}

void Projection::Execute(PassEvent, PipelineContext& context) {
  const Runtime::Projector* p = projector.Get();
  // Checked before culling, so that no cull is spent when there is nothing to draw with.
  if (!p || !p->material() || !context.context) return;
  Runtime::CullingParameters parameters;
  if (!GetCullingParameters(context, parameters)) return;
  Runtime::CullingResults results = context.context->Cull(parameters);
  RenderInCullingResults(context, results);
}

void Projection::RenderInCullingResults(PipelineContext& context, Runtime::CullingResults& results) {
  Runtime::Projector* p = projector.Get();
  Runtime::Material* material = p ? p->material() : nullptr;
  if (!material) return;
  // Rebuilt from the transform at each call, since projectionMatrix covers only the projector's
  // settings and not where it stands. It is written even when isDraw is false.
  material->SetMatrix(projectionMatrixID, projectionMatrix * glm::inverse(TranslationRotation(*p->transform())));
  if (isDraw) DrawWithProjectorMaterial(context, results, drawName_);
}

ProjectorEx::ProjectorEx(Runtime::Projector* p) {
  projector = p;
  // Only the size is fixed here; position and rotation are read again at each culling.
  if (p) FrustumCorners(*p, true, verticesVS);
}

void ProjectorEx::Execute(PassEvent, PipelineContext& context) {
  const Runtime::Projector* p = projector.Get();
  if (!p || !p->material() || !context.context) return;
  Runtime::CullingParameters parameters;
  if (!GetCullingParameters(context, parameters)) return;
  // The temporary culling results live until the end of this full expression, so they outlast the
  // draw call that refers to them.
  DrawWithProjectorMaterial(context, context.context->Cull(parameters), "ProjectorEx");
}

}  // namespace Qel::Rendering::SRP
