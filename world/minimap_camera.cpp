/*
 * Awake reads the camera's position, half-size and yaw into fields, and both conversions then work
 * from those fields alone, each undoing the other's steps in reverse. One static reference holds
 * the live instance: the latest Awake takes it over and OnDestroy gives it up.
 */
#include "world/minimap_camera.h"

#include "runtime/engine.h"
#include "runtime/render/camera.h"
#include "runtime/render/texture.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace Vantor {
namespace {
Runtime::Ref<MinimapCamera>& Live() {
  static Runtime::Ref<MinimapCamera> live;
  return live;
}
const Runtime::Vector3 kUp(0, 1, 0);
}  // namespace

// The camera, origin and measured sizes are not copied, so a copy converts everything to zero
// until its own Awake has run.
MinimapCamera::MinimapCamera(const MinimapCamera& other)
    : Runtime::MonoBehaviour(other),
      mapTextureWidth(other.mapTextureWidth),
      mapTextureHeight(other.mapTextureHeight),
      snapEulerAnglesY(other.snapEulerAnglesY),
      mapTexture_(other.mapTexture_) {}

MinimapCamera* MinimapCamera::Instance() { return Live().Get(); }

void MinimapCamera::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "mapTexture", mapTexture_);
  Runtime::Visit(v, "mapTextureWidth", mapTextureWidth);
  Runtime::Visit(v, "mapTextureHeight", mapTextureHeight);
  Runtime::Visit(v, "snapEulerAnglesY", snapEulerAnglesY);
}

void MinimapCamera::Awake() {
  Live() = this;
  Runtime::Camera* camera = gameObject()->GetComponent<Runtime::Camera>();
  mapCamera_ = camera;
  // Without a camera nothing is covered, and the conversions answer zero.
  if (!camera) return;
  camera->SetEnabled(false);
  cameraOrthSize_ = camera->orthographicSize();
  // The casts keep the fraction: a 512 by 256 texture gives 0.5, where integer division would give
  // 0.
  cameraOrthRadio_ = mapTextureWidth != 0 ? static_cast<float>(mapTextureHeight) / static_cast<float>(mapTextureWidth)
                                          : 1.0f;
  const Runtime::Vector3 p = transform()->position();
  // The y of this 2D origin holds world z. A camera at x 100, z 200 with size 40 gives (60, 160),
  // the low corner of a square 80 wide.
  cameraOrigin_ = Runtime::Vector2(p.x - cameraOrthSize_, p.z - cameraOrthSize_);
  if (Runtime::Application::isPlaying() && snapEulerAnglesY == 0.0f) snapEulerAnglesY = transform()->eulerAngles().y;
}

void MinimapCamera::OnDestroy() {
  // The test keeps an older instance, destroyed late, from clearing a newer one.
  if (Live().Get() == this) Live() = nullptr;
}

Runtime::Vector2 MinimapCamera::TransformWorldToUV(const Runtime::Vector3& p) const {
  if (cameraOrthSize_ <= 0.0f) return Runtime::Vector2(0.0f);
  const float side = 2.0f * cameraOrthSize_;
  // With origin 60 and side 80, x = 100 gives 40 / 80 - 0.5 = 0 and x = 140 gives 0.5.
  Runtime::Vector3 u((p.x - cameraOrigin_.x) / side - 0.5f, p.y, (p.z - cameraOrigin_.y) / side - 0.5f);
  u = Runtime::AngleAxis(-snapEulerAnglesY, kUp) * u;
  return Runtime::Vector2(u.x * cameraOrthRadio_, u.z);
}

Runtime::Vector3 MinimapCamera::TransformUVToWorld(const Runtime::Vector2& uv) const {
  // A texture height of zero makes the ratio zero, which the next step would divide by.
  if (cameraOrthSize_ <= 0.0f || cameraOrthRadio_ == 0.0f) return Runtime::Vector3(0.0f);
  Runtime::Vector3 v(uv.x / cameraOrthRadio_, 0.0f, uv.y);
  v = Runtime::AngleAxis(snapEulerAnglesY, kUp) * v;
  // The height is lost in UV space, so the returned y is 0, not the ground's height.
  return Runtime::Vector3(cameraOrigin_.x + cameraOrthSize_ * (v.x + 0.5f) * 2.0f, v.y,
                          cameraOrigin_.y + cameraOrthSize_ * (v.z + 0.5f) * 2.0f);
}

}  // namespace Vantor
