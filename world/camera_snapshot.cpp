/*
 * Captures the camera's picture in a temporary texture, either to show it on a background image or
 * to hand it to a callback. SnapShot and TakePicture choose the mode and call Begin, which gathers
 * the parts and opens the run; Update completes the capture on its second call. The run stays
 * open, and Begin starts no other, until DelSnapShotImg restores the camera and returns the
 * texture.
 */
#include "world/camera_snapshot.h"

#include "render/features/snapshot.h"
#include "render/pipeline/render_textures.h"
#include "runtime/scene/game_object.h"

CameraSnapshot::~CameraSnapshot() { ReleaseTexture(); }

void CameraSnapshot::Awake() {
  camera.Reset(gameObject()->GetComponent<Runtime::Camera>());
  snapshotCom.Reset(gameObject()->GetComponent<SnapshotCom>());
}

void CameraSnapshot::OnDestroy() { ReleaseTexture(); }

void CameraSnapshot::VisitFields(Runtime::FieldVisitor& v) {
  int size = static_cast<int>(rtSise);
  Runtime::Visit(v, "rtSise", size);
  // Read through an int, so that a stored number that is no valid size leaves rtSise as it was.
  if (Qel::Rendering::SRP::IsRtDimensionSize(size)) rtSise = static_cast<RtDimensionSize>(size);
}

void CameraSnapshot::SnapShot() {
  isTakePicture = false;
  if (SnapshotCom* com = snapshotCom.Get()) com->SetIsBlur(true);
  callBack = nullptr;
  Begin(rtSise);
}

void CameraSnapshot::TakePicture(RtDimensionSize size, PictureCallback picture) {
  if (SnapshotCom* com = snapshotCom.Get()) com->SetIsBlur(false);
  isTakePicture = true;
  callBack = std::move(picture);
  Begin(size);
}

void CameraSnapshot::Begin(RtDimensionSize size) {
  if (isSnapShoting) return;
  // Only SnapshotCom fills a picture: without it nothing could be handed on.
  auto refuse = [this] {
    if (isTakePicture && callBack) {
      // Emptied before the call, so a callback that asks for another picture does not have its new
      // one wiped afterwards.
      PictureCallback answer = std::move(callBack);
      callBack = nullptr;
      answer(nullptr);
    }
  };
  if (isTakePicture && !snapshotCom.Get()) return refuse();
  int width = 0, height = 0;
  // Without the background object both sizes stay 0 and no texture is made, so the run is refused
  // unless an image and a texture are still held.
  if (Runtime::GameObject* background = Runtime::GameObject::Find(kBackgroundPath)) {
    if (!snapshotImg.Get()) {
      Runtime::UI::RawImage* image = background->GetComponent<Runtime::UI::RawImage>();
      snapshotImg.Reset(image ? image : background->AddComponent<Runtime::UI::RawImage>());
    }
    Qel::Rendering::SRP::RenderTextures::GetRenderTextureSize(size, width, height);
  }
  if (!renderTexture.Get() && width > 0 && height > 0) {
    Runtime::RenderTextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.depthBufferBits = 0;
    desc.colorFormat = Runtime::RenderTextureFormat::RGB565;
    if (Runtime::RenderTexture* texture = Runtime::RenderTexture::GetTemporary(desc, kTextureName)) {
      texture->SetName(kTextureName);
      renderTexture.Reset(texture);
    }
  }
  Runtime::Camera* cam = camera.Get();
  Runtime::UI::RawImage* image = snapshotImg.Get();
  Runtime::RenderTexture* texture = renderTexture.Get();
  if (!cam || !texture || !image) return refuse();

  isSnapShoting = true;
  nextStopRender = 0;
  framesShown_ = 0;
  if (isTakePicture) {
    image->SetTexture(nullptr);
    image->SetEnabled(false);
  } else {
    image->SetTexture(texture);
    image->SetEnabled(true);
    // The old target may itself be null, so setCameraTarget_ records that there is something to
    // restore.
    previousTarget_.Reset(cam->targetTexture());
    cam->SetTargetTexture(texture);
    setCameraTarget_ = true;
  }
  if (SnapshotCom* com = snapshotCom.Get()) {
    com->SetRenderTexture(texture);
    if (Qel::Rendering::SRP::Snapshot* feature = com->snapshot()) feature->blurTexture.Reset(texture);
    com->SetEnabled(true);
  }
}

void CameraSnapshot::Update() {
  if (!isSnapShoting || !camera.Get()) return;
  if (!isTakePicture) ++framesShown_;
  // The first Update sees 0 and leaves, the second sees 1 and acts, and later ones leave again.
  const int counted = nextStopRender++;
  if (counted != 1) return;
  if (!isTakePicture) {
    // Only a camera switched off here is switched on again by DelSnapShotImg.
    if (camera->enabled()) {
      camera->SetEnabled(false);
      disabledCamera_ = true;
    }
  } else {
    if (callBack) {
      // The local copy stays alive even if the callback replaces callBack while it runs.
      PictureCallback answer = callBack;
      answer(renderTexture.Get());
    }
    if (SnapshotCom* com = snapshotCom.Get()) com->SetEnabled(false);
  }
}

void CameraSnapshot::DelSnapShotImg() {
  if (!isSnapShoting) return;
  isSnapShoting = false;
  nextStopRender = 0;
  // The camera gives up the texture before ReleaseTexture hands it back.
  if (Runtime::Camera* cam = camera.Get()) {
    if (disabledCamera_) cam->SetEnabled(true);
    if (setCameraTarget_) cam->SetTargetTexture(previousTarget_.Get());
  }
  disabledCamera_ = false;
  setCameraTarget_ = false;
  previousTarget_.Reset(nullptr);
  if (Runtime::UI::RawImage* image = snapshotImg.Get()) {
    image->SetTexture(nullptr);
    image->SetEnabled(false);
  }
  if (SnapshotCom* com = snapshotCom.Get()) com->SetEnabled(false);
  ReleaseTexture();
}

void CameraSnapshot::ReleaseTexture() {
  if (Runtime::RenderTexture* texture = renderTexture.Get()) {
    // The component may hold a different texture by now, which must stay.
    if (SnapshotCom* com = snapshotCom.Get(); com && com->renderTexture.Get() == texture) com->SetRenderTexture(nullptr);
    if (Runtime::RenderTexture::IsLentTemporary(texture)) Runtime::RenderTexture::ReleaseTemporary(texture);
  }
  renderTexture.Reset(nullptr);
}
