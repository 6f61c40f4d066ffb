// Freezes what a camera shows into a temporary texture: as a background it
// shows the frozen, blurred frame on a raw image under the host's UI layer and
// then switches the camera off, so that a full-screen UI can cover the world
// without the world being drawn every frame; as a picture it hands the texture
// to a callback. It sits beside the camera and its SnapshotCom. Main thread only.
#pragma once

#include <functional>

#include "render/pipeline/pipeline_settings.h"
#include "runtime/render/camera.h"
#include "runtime/render/render_texture.h"
#include "runtime/scene/component.h"
#include "runtime/ui/raw_image.h"

class SnapshotCom;

class CameraSnapshot final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(CameraSnapshot, Runtime::MonoBehaviour)
 public:
  using RtDimensionSize = Qel::Rendering::SRP::RtDimensionSize;
  using PictureCallback = std::function<void(Runtime::RenderTexture*)>;

  // Where the host keeps the full-screen image a background snapshot shows.
  static constexpr const char* kBackgroundPath = "GameRoot/UILayer/SnapShotBackground";
  static constexpr const char* kTextureName = "CameraSnapshot";

  CameraSnapshot() = default;
  CameraSnapshot(const CameraSnapshot& other) : Runtime::MonoBehaviour(other), rtSise(other.rtSise) {}
  ~CameraSnapshot() override;

  // Background snapshot at rtSise, blurred.
  void SnapShot();
  // Picture at `size`, unblurred, handed to `callBack` on the second frame;
  // once with null when the picture cannot be taken.
  void TakePicture(RtDimensionSize size, PictureCallback callBack);
  // Ends the snapshot and undoes what it did to the camera.
  void DelSnapShotImg();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

  RtDimensionSize rtSise = RtDimensionSize::Percent30;
  bool isSnapShoting = false;
  int nextStopRender = 0;
  Runtime::Ref<Runtime::Camera> camera;
  Runtime::Ref<Runtime::UI::RawImage> snapshotImg;
  Runtime::Ref<Runtime::RenderTexture> renderTexture;
  Runtime::Ref<SnapshotCom> snapshotCom;
  bool isTakePicture = false;
  PictureCallback callBack;

  // Frames the background has been shown, for the run's summary.
  int framesShown() const { return framesShown_; }

 private:
  void Begin(RtDimensionSize size);
  void ReleaseTexture();

  // What this snapshot did to the camera, so that ending it undoes exactly that.
  bool setCameraTarget_ = false;
  Runtime::Ref<Runtime::Texture> previousTarget_;
  bool disabledCamera_ = false;
  int framesShown_ = 0;
};
