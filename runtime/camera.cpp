/*
 * Turns a camera's settings into matrices and keeps the camera known to the engine. Awake adds it
 * to the engine's list and OnDestroy takes it out; that list feeds the render step, while
 * allCameras and main search the object registry instead. Either matrix yields to a custom one if
 * set.
 */
#include "runtime/camera.h"

#include "runtime/engine.h"
#include "runtime/game_object.h"
#include "runtime/texture.h"
#include "runtime/transform.h"

namespace Runtime {

// activeTexture_ and registered_ keep their defaults, as they describe what is happening to the
// original object rather than a setting.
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
      targetTexture_(other.targetTexture_) {}

void Camera::VisitFields(FieldVisitor& v) {
  Visit(v, "depth", depth_);
  Visit(v, "fieldOfView", fieldOfView_);
  Visit(v, "nearClipPlane", near_);
  Visit(v, "farClipPlane", far_);
  Visit(v, "orthographic", orthographic_);
  Visit(v, "orthographicSize", orthographicSize_);
  Visit(v, "targetTexture", targetTexture_);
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
    // Size 5 at aspect 2 gives a volume 10 high and 20 wide.
    const float h = orthographicSize_, w = orthographicSize_ * aspect_;
    return glm::orthoRH_NO(-w, w, -h, h, near_, far_);
  }
  return glm::perspectiveRH_NO(glm::radians(fieldOfView_), aspect_, near_, far_);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  if (customWorldToCamera_) return *customWorldToCamera_;
  const Transform* t = transform();
  const Matrix4x4 placement = t ? TRS(t->position(), t->rotation(), Vector3(1)) : Matrix4x4(1.0f);
  // The inverse brings a point into the transform's axes, then the flip turns 5 units ahead, z =
  // 5, into z = -5.
  return glm::scale(Matrix4x4(1.0f), Vector3(1, 1, -1)) * glm::inverse(placement);
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Object* o : ObjectRegistry::Snapshot())
    if (auto* c = dynamic_cast<Camera*>(o)) out.push_back(c);
  return out;
}

Camera* Camera::main() {
  // isActiveAndEnabled comes first because it is false without a game object, which the tag test
  // dereferences.
  for (Camera* c : allCameras())
    if (c->isActiveAndEnabled() && c->gameObject()->CompareTag("MainCamera")) return c;
  return nullptr;
}

void Camera::Awake() {
  if (Engine* engine = Engine::Current()) {
    engine->RegisterCamera(this);
    registered_ = true;
  }
}

void Camera::OnDestroy() {
  if (registered_ && Engine::Current()) Engine::Current()->UnregisterCamera(this);
  registered_ = false;
}

}  // namespace Runtime
