// Cameras. The frame driver hands the enabled ones, by depth, to the render hook.
//
// Camera space follows the engine's convention: right-handed with -Z
// forward, so worldToCameraMatrix flips Z relative to the transform. The
// projection maps the view volume to clip space with depth -1..1.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "runtime/scene/component.h"
#include "runtime/field_visitor.h"
#include "runtime/math.h"
#include "runtime/screen.h"
#include "runtime/render/texture.h"

namespace Runtime {

// What a camera clears its target to before drawing (engine numbers).
enum class CameraClearFlags : int { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
// The kind of view a camera renders (engine numbers).
enum class CameraType : int { Game = 1, SceneView = 2, Preview = 4 };
// The eye a view calculation is for. The headless device is mono, so the
// two stereo eyes give the mono answer.
enum class MonoOrStereoscopicEye : int { Left = 0, Right = 1, Mono = 2 };

struct CullingParameters;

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

  // Layers the camera draws, one bit per layer; all by default.
  int cullingMask() const { return cullingMask_; }
  void SetCullingMask(int mask) { cullingMask_ = mask; }
  bool useOcclusionCulling() const { return useOcclusionCulling_; }
  void SetUseOcclusionCulling(bool use) { useOcclusionCulling_ = use; }
  // Projection times world-to-camera, unless one was set.
  Matrix4x4 cullingMatrix() const;
  void SetCullingMatrix(const Matrix4x4& matrix) { customCullingMatrix_ = matrix; }
  void ResetCullingMatrix() { customCullingMatrix_.reset(); }
  // Fills the six planes of the culling matrix, the mask, the position and
  // the options a camera culls with (lighting, reflection probes, shadow
  // casters, occlusion when on). False for a disabled camera and for one
  // with no target size.
  bool TryGetCullingParameters(CullingParameters& parameters) const;

  // The texture the camera renders into; null renders to the screen.
  Texture* targetTexture() const { return targetTexture_.Get(); }
  void SetTargetTexture(Texture* texture) { targetTexture_ = texture; }

  // --- Clearing, viewport and view maths ---
  CameraClearFlags clearFlags() const { return clearFlags_; }
  void SetClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
  // The colour a SolidColor clear uses.
  Color backgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(const Color& color) { backgroundColor_ = color; }
  CameraType cameraType() const { return cameraType_; }
  void SetCameraType(CameraType type) { cameraType_ = type; }
  // The viewport in fractions of the target, (0, 0, 1, 1) by default.
  Rect rect() const { return rect_; }
  void SetRect(const Rect& viewport) { rect_ = viewport; }
  // The viewport in pixels of the target: the target texture's size, else
  // the screen's. Setting it stores the fraction of the current target, so
  // the viewport follows later size changes as the engine's does.
  Rect pixelRect() const;
  void SetPixelRect(const Rect& pixels);
  // The viewport's size in whole pixels (rounded).
  // Points between world, screen (pixels, z = distance in front of the
  // camera) and viewport ([0, 1] over the camera's rect) space.
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  // The ray from the near plane through a screen point.
  Ray ScreenPointToRay(const Vector3& screen) const;

  int pixelWidth() const;
  int pixelHeight() const;
  // The four corners of `viewport` (fractions of this camera's view) at
  // distance `z` along the view, in the camera transform's local space (+Z
  // forward; TransformVector gives world directions). Order: bottom-left,
  // top-left, top-right, bottom-right. A custom projection (an oblique one
  // included) is solved from its side rows.
  void CalculateFrustumCorners(const Rect& viewport, float z, MonoOrStereoscopicEye eye,
                               std::span<Vector3, 4> outCorners) const;
  // This camera's projection with its near plane replaced by `clipPlane`
  // (camera space, (normal, distance), the visible side positive); the far
  // plane tilts with it, the side planes are kept.
  Matrix4x4 CalculateObliqueMatrix(const Vector4& clipPlane) const;
  // --- end of clearing, viewport and view maths ---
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
  std::optional<Matrix4x4> customCullingMatrix_;
  int cullingMask_ = -1;
  bool useOcclusionCulling_ = true;
  Ref<Texture> targetTexture_;
  Ref<Texture> activeTexture_;
  // Clearing, viewport and view maths.
  CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
  Color backgroundColor_{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
  CameraType cameraType_ = CameraType::Game;
  Rect rect_{0, 0, 1, 1};
  bool registered_ = false;
};

}  // namespace Runtime
