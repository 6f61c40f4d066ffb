// Maps world positions to minimap coordinates and back, from the
// orthographic camera the minimap picture was taken with: the covered
// square maps to [-0.5, 0.5] on both axes before the picture's yaw is
// undone, and u is scaled by the texture's height / width.
#pragma once

#include "runtime/math.h"
#include "runtime/scene/component.h"
#include "runtime/scene/object.h"

namespace Runtime {
class Camera;
class Texture;
}  // namespace Runtime

namespace Vantor {

class MinimapCamera final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(MinimapCamera, Runtime::MonoBehaviour)
 public:
  MinimapCamera() = default;
  MinimapCamera(const MinimapCamera& other);

  static MinimapCamera* Instance();

  Runtime::Vector2 TransformWorldToUV(const Runtime::Vector3& position) const;
  Runtime::Vector3 TransformUVToWorld(const Runtime::Vector2& uv) const;

  Runtime::Texture* MapTexture() const { return mapTexture_.Get(); }
  void SetMapTexture(Runtime::Texture* texture) { mapTexture_ = texture; }
  int MapTextureWidth() const { return mapTextureWidth; }
  int MapTextureHeight() const { return mapTextureHeight; }

  int mapTextureWidth = 512;
  int mapTextureHeight = 512;
  // The camera's yaw when the picture was taken; 0: the object's at creation.
  float snapEulerAnglesY = 0.0f;
  Runtime::Vector2 cameraOrigin() const { return cameraOrigin_; }
  float cameraOrthSize() const { return cameraOrthSize_; }
  float cameraOrthRadio() const { return cameraOrthRadio_; }

  void VisitFields(Runtime::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

 private:
  Runtime::Ref<Runtime::Texture> mapTexture_;
  Runtime::Ref<Runtime::Camera> mapCamera_;
  Runtime::Vector2 cameraOrigin_{0.0f};
  float cameraOrthSize_ = 0.0f;
  float cameraOrthRadio_ = 1.0f;
};

}  // namespace Vantor
