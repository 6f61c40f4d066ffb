#include "runtime/render/camera.h"

#include <algorithm>
#include <cmath>

#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/render/texture.h"
#include "runtime/scene/transform.h"

namespace Runtime {

Camera::Camera(const Camera& other)
    : Behaviour(other),
      depth_(other.depth_),
      fieldOfView_(other.fieldOfView_),
      aspect_(other.aspect_),
      near_(other.near_),
      far_(other.far_),
      orthographic_(other.orthographic_),
      orthographicSize_(other.orthographicSize_),
      customProjection_(other.customProjection_),
      customWorldToCamera_(other.customWorldToCamera_),
      customCullingMatrix_(other.customCullingMatrix_),
      cullingMask_(other.cullingMask_),
      useOcclusionCulling_(other.useOcclusionCulling_),
      targetTexture_(other.targetTexture_),
      clearFlags_(other.clearFlags_),
      backgroundColor_(other.backgroundColor_),
      cameraType_(other.cameraType_),
      rect_(other.rect_) {}

void Camera::VisitFields(FieldVisitor& v) {
  Visit(v, "depth", depth_);
  Visit(v, "fieldOfView", fieldOfView_);
  Visit(v, "nearClipPlane", near_);
  Visit(v, "farClipPlane", far_);
  Visit(v, "orthographic", orthographic_);
  Visit(v, "orthographicSize", orthographicSize_);
  Visit(v, "targetTexture", targetTexture_);
  Visit(v, "clearFlags", clearFlags_);
  // Colour and viewport travel as four floats.
  Vector4 background(backgroundColor_.r, backgroundColor_.g, backgroundColor_.b, backgroundColor_.a);
  Visit(v, "backgroundColor", background);
  backgroundColor_ = {background.x, background.y, background.z, background.w};
  Vector4 viewport(rect_.x, rect_.y, rect_.width, rect_.height);
  Visit(v, "rect", viewport);
  rect_ = {viewport.x, viewport.y, viewport.z, viewport.w};
  Visit(v, "cullingMask", cullingMask_);
}

void Camera::ResetAspect() {
  const Texture* target = targetTexture();
  aspect_ = target && target->width() > 0 && target->height() > 0
                ? static_cast<float>(target->width()) / static_cast<float>(target->height())
                : kDefaultAspect;
}

Matrix4x4 Camera::projectionMatrix() const {
  if (customProjection_) return *customProjection_;
  if (orthographic_) {
    const float h = orthographicSize_, w = orthographicSize_ * aspect_;
    return glm::orthoRH_NO(-w, w, -h, h, near_, far_);
  }
  return glm::perspectiveRH_NO(glm::radians(fieldOfView_), aspect_, near_, far_);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  if (customWorldToCamera_) return *customWorldToCamera_;
  const Transform* t = transform();
  if (!t) return glm::scale(Matrix4x4(1.0f), Vector3(1, 1, -1));
  // The placement is rigid, so its inverse is the transposed rotation and
  // the rotated, negated position; no general inverse needed.
  const glm::mat3 inverseRotation = glm::mat3_cast(glm::conjugate(glm::normalize(t->rotation())));
  Matrix4x4 m(inverseRotation);
  // Negated as 0 - x, which gives +0 rather than -0 (traces print 0.000).
  m[3] = Vector4(Vector3(0.0f) - inverseRotation * t->position(), 1.0f);
  for (int c = 0; c < 4; ++c) m[c][2] = 0.0f - m[c][2];  // camera space looks down -Z
  return m;
}

// --- Clearing, viewport and view maths ---

namespace {

Vector4 Row(const Matrix4x4& m, int i) {
  return {m[0][i], m[1][i], m[2][i], m[3][i]};
}

void SetRow(Matrix4x4& m, int i, const Vector4& row) {
  for (int c = 0; c < 4; ++c) m[c][i] = row[c];
}

}  // namespace

Rect Camera::pixelRect() const {
  const Texture* target = targetTexture();
  const float w = static_cast<float>(target ? target->width() : Screen::width);
  const float h = static_cast<float>(target ? target->height() : Screen::height);
  // The engine keeps the viewport inside the target.
  const float x0 = std::clamp(rect_.xMin(), 0.0f, 1.0f), x1 = std::clamp(rect_.xMax(), 0.0f, 1.0f);
  const float y0 = std::clamp(rect_.yMin(), 0.0f, 1.0f), y1 = std::clamp(rect_.yMax(), 0.0f, 1.0f);
  return Rect::MinMaxRect(x0 * w, y0 * h, std::max(x0, x1) * w, std::max(y0, y1) * h);
}

void Camera::SetPixelRect(const Rect& pixels) {
  const Texture* target = targetTexture();
  const float w = static_cast<float>(target ? target->width() : Screen::width);
  const float h = static_cast<float>(target ? target->height() : Screen::height);
  if (!(w > 0) || !(h > 0)) return;
  rect_ = {pixels.x / w, pixels.y / h, pixels.width / w, pixels.height / h};
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const Vector4 view = worldToCameraMatrix() * Vector4(world, 1.0f);
  const Vector4 clip = projectionMatrix() * view;
  const float w = clip.w != 0.0f ? clip.w : 1e-6f;
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -view.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  Vector4 nearPoint = glm::inverse(projectionMatrix()) *
                      Vector4(viewport.x * 2.0f - 1.0f, viewport.y * 2.0f - 1.0f, -1.0f, 1.0f);
  if (nearPoint.w != 0.0f) nearPoint /= nearPoint.w;
  Vector3 view(nearPoint.x, nearPoint.y, -viewport.z);
  // Perspective: scale the near-plane point out to the asked distance.
  if (!orthographic_ && nearPoint.z != 0.0f) view = Vector3(nearPoint) * (viewport.z / -nearPoint.z);
  return Vector3(cameraToWorldMatrix() * Vector4(view, 1.0f));
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const Vector3 vp = WorldToViewportPoint(world);
  const Rect pixels = pixelRect();
  return {pixels.x + vp.x * pixels.width, pixels.y + vp.y * pixels.height, vp.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  const Rect pixels = pixelRect();
  const float w = pixels.width != 0.0f ? pixels.width : 1.0f, h = pixels.height != 0.0f ? pixels.height : 1.0f;
  return ViewportToWorldPoint({(screen.x - pixels.x) / w, (screen.y - pixels.y) / h, screen.z});
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
  const Vector3 from = ScreenToWorldPoint({screen.x, screen.y, near_});
  const Vector3 to = ScreenToWorldPoint({screen.x, screen.y, near_ + 1.0f});
  return Ray::Make(from, to - from);
}

int Camera::pixelWidth() const {
  return static_cast<int>(std::lround(pixelRect().width));
}

int Camera::pixelHeight() const {
  return static_cast<int>(std::lround(pixelRect().height));
}

void Camera::CalculateFrustumCorners(const Rect& viewport, float z, MonoOrStereoscopicEye,
                                     std::span<Vector3, 4> outCorners) const {
  const Vector2 fractions[4] = {{viewport.xMin(), viewport.yMin()},
                                {viewport.xMin(), viewport.yMax()},
                                {viewport.xMax(), viewport.yMax()},
                                {viewport.xMax(), viewport.yMin()}};
  if (!customProjection_) {
    // The camera's own volume: half extents at distance z, straight from the settings.
    const float halfHeight = orthographic_ ? orthographicSize_ : z * std::tan(glm::radians(fieldOfView_) * 0.5f);
    const float halfWidth = halfHeight * aspect_;
    for (int i = 0; i < 4; ++i)
      outCorners[i] = Vector3((fractions[i].x * 2.0f - 1.0f) * halfWidth, (fractions[i].y * 2.0f - 1.0f) * halfHeight, z);
    return;
  }
  // Any other projection: a corner is the camera-space point at depth z
  // that the projection maps to the corner's x and y in clip space, two
  // linear equations in x and y. Only the side rows take part, so an
  // oblique near plane changes nothing.
  const Matrix4x4 m = *customProjection_;
  const Vector4 r0 = Row(m, 0), r1 = Row(m, 1), r3 = Row(m, 3);
  for (int i = 0; i < 4; ++i) {
    const float nx = fractions[i].x * 2.0f - 1.0f, ny = fractions[i].y * 2.0f - 1.0f;
    const Vector4 a = r0 - nx * r3, b = r1 - ny * r3;
    // Camera space looks down -Z, so the point lies at z = -distance.
    const float ra = -(a.w - a.z * z), rb = -(b.w - b.z * z);
    const float det = a.x * b.y - a.y * b.x;
    if (det == 0.0f) {
      outCorners[i] = Vector3(0.0f, 0.0f, z);
      continue;
    }
    outCorners[i] = Vector3((ra * b.y - rb * a.y) / det, (a.x * rb - b.x * ra) / det, z);
  }
}

Matrix4x4 Camera::CalculateObliqueMatrix(const Vector4& clipPlane) const {
  // The corner of the clip volume opposite the plane, taken back to camera
  // space; the new far plane passes through it, so nothing the side planes
  // keep is lost.
  Matrix4x4 m = projectionMatrix();
  const auto sign = [](float v) { return v >= 0.0f ? 1.0f : -1.0f; };
  const Vector4 q = glm::inverse(m) * Vector4(sign(clipPlane.x), sign(clipPlane.y), 1.0f, 1.0f);
  const Vector4 scaled = clipPlane * (2.0f / glm::dot(clipPlane, q));
  SetRow(m, 2, scaled - Row(m, 3));
  return m;
}

// --- end of clearing, viewport and view maths ---

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Object* o : ObjectRegistry::Snapshot())
    if (auto* c = dynamic_cast<Camera*>(o)) out.push_back(c);
  return out;
}

namespace {
// Every awoken camera, in awake order: Camera::main is asked every frame and
// must not copy every live object to find one.
std::vector<Camera*>& AwokenCameras() {
  static auto* cameras = new std::vector<Camera*>();
  return *cameras;
}
}  // namespace

Camera* Camera::main() {
  for (Camera* c : AwokenCameras())
    if (c->isActiveAndEnabled() && c->gameObject()->CompareTag("MainCamera")) return c;
  return nullptr;
}

void Camera::Awake() {
  AwokenCameras().push_back(this);
  if (Engine* engine = Engine::Current()) {
    engine->RegisterCamera(this);
    registered_ = true;
  }
}

void Camera::OnDestroy() {
  std::erase(AwokenCameras(), this);
  if (registered_ && Engine::Current()) Engine::Current()->UnregisterCamera(this);
  registered_ = false;
}

}  // namespace Runtime
