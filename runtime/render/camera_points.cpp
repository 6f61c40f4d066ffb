// Screen and world points of a camera, through its projection and placement
// (custom matrices included).
#include <cmath>

#include "runtime/render/camera.h"
#include "runtime/scene/transform.h"

namespace Runtime {
namespace {

Vector3 Unproject(const Matrix4x4& inverseViewProjection, float ndcX, float ndcY, float ndcZ) {
  const Vector4 p = inverseViewProjection * Vector4(ndcX, ndcY, ndcZ, 1.0f);
  return Vector3(p) / p.w;
}

}  // namespace

Ray Camera::ScreenPointToRay(const Vector3& screenPoint) const {
  const Rect r = pixelRect();
  const float x = r.width > 0.0f ? (screenPoint.x - r.x) / r.width * 2.0f - 1.0f : 0.0f;
  const float y = r.height > 0.0f ? (screenPoint.y - r.y) / r.height * 2.0f - 1.0f : 0.0f;
  const Matrix4x4 inverse = glm::inverse(projectionMatrix() * worldToCameraMatrix());
  const Vector3 nearPoint = Unproject(inverse, x, y, -1.0f);
  const Vector3 farPoint = Unproject(inverse, x, y, 1.0f);
  const Vector3 d = farPoint - nearPoint;
  const float len = glm::length(d);
  return Ray{nearPoint, len > 0.0f ? d / len : Vector3(0, 0, 1)};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& worldPoint) const {
  const Matrix4x4 view = worldToCameraMatrix();
  const Vector4 eye = view * Vector4(worldPoint, 1.0f);
  const Vector4 clip = projectionMatrix() * eye;
  const Rect r = pixelRect();
  const float w = clip.w != 0.0f ? clip.w : 1e-20f;
  return Vector3(r.x + (clip.x / w + 1.0f) * 0.5f * r.width, r.y + (clip.y / w + 1.0f) * 0.5f * r.height, -eye.z);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screenPoint) const {
  const Ray ray = ScreenPointToRay(screenPoint);
  // Camera space looks down -Z: the forward axis is the third row's negation.
  const Matrix4x4 view = worldToCameraMatrix();
  const Vector3 forward = -Vector3(view[0][2], view[1][2], view[2][2]);
  const Vector3 eye = Vector3(cameraToWorldMatrix()[3]);
  const float along = glm::dot(ray.direction, forward);
  if (std::abs(along) < 1e-12f) return ray.origin;
  // The point of the ray at the wanted depth.
  const float t = (screenPoint.z - glm::dot(ray.origin - eye, forward)) / along;
  return ray.GetPoint(t);
}

}  // namespace Runtime
