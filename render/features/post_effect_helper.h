// Two small scene components the scripts reach. PostEffectHelper, on a
// camera that carries a post-processing volume, plays a timed screen
// distortion: it animates the wave strength of the Distortion component in
// the camera's volume profile (the profile is shared: every camera using it
// sees the change) and switches it off after the given number of runs.
// MipmapControl biases the mip level of its textures while it is enabled.
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "render/post/post_volumes.h"
#include "runtime/field_visitor.h"
#include "runtime/render/camera.h"
#include "runtime/render/texture.h"
#include "runtime/render/volume.h"
#include "runtime/scene/component.h"

namespace Qel::Rendering::SRP {

class IPostEffect {
 public:
  explicit IPostEffect(Runtime::Camera* camera) : camera(camera) {}
  virtual ~IPostEffect() = default;
  virtual void UpdatePostEffect() = 0;
  virtual void StopPostEffect() = 0;

  Runtime::Ref<Runtime::Camera> camera;
};

class PostEffectDistortion final : public IPostEffect {
 public:
  explicit PostEffectDistortion(Runtime::Camera* camera);

  void StartDistortion(float startStrength, float endStrength, float time, float totalFactor, int loopTimes);
  void UpdatePostEffect() override;
  void StopPostEffect() override;

  // Null when the profile is gone or no longer holds it.
  Distortion* distortion() const;
  bool isActive() const { return isActive_; }
  int curLoopTimes() const { return curLoopTimes_; }
  // Distortions started and ended, for the client's summary.
  static inline long startedCount = 0;
  static inline long endedCount = 0;

 private:
  void SwitchOff();
  // Held so the component cannot outlive its profile under us.
  Runtime::Ref<Runtime::VolumeProfile> profile_;
  Distortion* distortion_ = nullptr;
  float startStrength_ = 0.0f;
  float endStrength_ = 0.0f;
  float totalTime_ = 0.0f;
  float timer_ = 0.0f;
  bool isActive_ = false;
  int loopTimes_ = 0;
  int curLoopTimes_ = 0;
};

class PostEffectHelper final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(PostEffectHelper, Runtime::MonoBehaviour)
 public:
  PostEffectHelper() = default;
  // A copy makes its own effects when it wakes.
  PostEffectHelper(const PostEffectHelper& other) : Runtime::MonoBehaviour(other) {}

  void Awake() override;
  void Update() override;
  void StartDistortion(float startStrength, float endStrength, float time, float totalFactor, int loopTimes);
  void EnablePostEffect(bool enable);

  Runtime::Volume* volume() const { return volume_.Get(); }
  PostEffectDistortion* distortion() const { return distortion_; }
  // Whether a timed effect still plays.
  bool IsPlaying() const { return distortion_ && distortion_->isActive(); }

 private:
  Runtime::Ref<Runtime::Volume> volume_;
  std::vector<std::unique_ptr<IPostEffect>> postEffects_;
  Runtime::Ref<Runtime::Camera> mCamera_;
  PostEffectDistortion* distortion_ = nullptr;  // one of postEffects_
};

class MipmapControl final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(MipmapControl, Runtime::MonoBehaviour)
 public:
  MipmapControl() = default;
  MipmapControl(const MipmapControl&) = default;

  float mipMapBias = -1.0f;
  std::vector<Runtime::Ref<Runtime::Texture>> textures;
  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "mipMapBias", mipMapBias);
    Runtime::Visit(v, "textures", textures);
  }

  // The bias on enabling, 0 on disabling, whatever the textures had before.
  void OnEnable() override { Apply(mipMapBias); }
  void OnDisable() override { Apply(0.0f); }

 private:
  void Apply(float bias);
};

}  // namespace Qel::Rendering::SRP
