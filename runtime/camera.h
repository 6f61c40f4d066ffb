// Cameras. The frame driver hands the enabled ones, by depth, to the render hook.
//
// Camera space follows the engine's convention: right-handed with -Z
// forward, so worldToCameraMatrix flips Z relative to the transform. The
// projection maps the view volume to clip space with depth -1..1.
#pragma once

#include <optional>
#include <vector>

#include "runtime/component.h"
#include "runtime/field_visitor.h"
#include "runtime/math.h"
#include "runtime/screen.h"
#include "runtime/texture.h"

namespace Runtime {

class Camera : public Behaviour {
  RUNTIME_OBJECT(Camera, Behaviour)
 public:
  // Aspect used until one is set (and by ResetAspect without a target texture).
  static constexpr float kDefaultAspect = 16.0f / 9.0f;

  Camera() = default;
  // Copies the settings; the copy registers with the engine on its own Awake.
  Camera(const Camera& other);

  float depth() const { return depth_; }
  void SetDepth(float depth) { depth_ = depth; }

  // Vertical field of view in degrees (perspective only).
  float fieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  float aspect() const { return aspect_; }
  void SetAspect(float aspect) { aspect_ = aspect; }
  // The target texture's width / height, else kDefaultAspect.
  void ResetAspect();
  float nearClipPlane() const { return near_; }
  void SetNearClipPlane(float distance) { near_ = distance; }
  float farClipPlane() const { return far_; }
  void SetFarClipPlane(float distance) { far_ = distance; }
  bool orthographic() const { return orthographic_; }
  void SetOrthographic(bool value) { orthographic_ = value; }
  // Half the vertical size of the view volume (orthographic only).
  float orthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float size) { orthographicSize_ = size; }

  // From the settings above, unless a custom matrix was set.
  Matrix4x4 projectionMatrix() const;
  void SetProjectionMatrix(const Matrix4x4& matrix) { customProjection_ = matrix; }
  void ResetProjectionMatrix() { customProjection_.reset(); }
  // Scale(1, 1, -1) times the inverse of the transform's position and
  // rotation (scale ignored), unless a custom matrix was set.
  Matrix4x4 worldToCameraMatrix() const;
  void SetWorldToCameraMatrix(const Matrix4x4& matrix) { customWorldToCamera_ = matrix; }
  void ResetWorldToCameraMatrix() { customWorldToCamera_.reset(); }
  Matrix4x4 cameraToWorldMatrix() const { return glm::inverse(worldToCameraMatrix()); }

  // The texture the camera renders into; null renders to the screen.
  Texture* targetTexture() const { return targetTexture_.Get(); }
  void SetTargetTexture(Texture* texture) { targetTexture_ = texture; }
  // The size rendered to: the target texture's, else the screen's.
  int pixelWidth() const { return targetTexture() ? targetTexture()->width() : Screen::width; }
  int pixelHeight() const { return targetTexture() ? targetTexture()->height() : Screen::height; }
  // The texture being rendered into right now, as the render pipeline sets
  // it while it draws this camera; null outside rendering.
  Texture* activeTexture() const { return activeTexture_.Get(); }
  void SetActiveTexture(Texture* texture) { activeTexture_ = texture; }

  // Every camera, enabled or not, in creation order.
  static std::vector<Camera*> allCameras();
  // The first enabled camera tagged "MainCamera", else null.
  static Camera* main();

  void Awake() override;
  void OnDestroy() override;
  // The settings a template or bundle payload gives a camera.
  void VisitFields(FieldVisitor& v) override;

 private:
  float depth_ = 0.0f;
  float fieldOfView_ = 60.0f;
  float aspect_ = kDefaultAspect;
  float near_ = 0.3f;
  float far_ = 1000.0f;
  bool orthographic_ = false;
  float orthographicSize_ = 5.0f;
  std::optional<Matrix4x4> customProjection_;
  std::optional<Matrix4x4> customWorldToCamera_;
  Ref<Texture> targetTexture_;
  Ref<Texture> activeTexture_;
  bool registered_ = false;
};

}  // namespace Runtime
