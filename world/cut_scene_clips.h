// The pieces cut-scene timelines are built from besides the engine's own
// tracks: the animation switch of a UI skeleton graphic, the elastic fly
// path, the marker receiver that loops a timeline, and the small components
// cut-scene objects carry (transform follower, fog override, raw-image
// dissolve, global map fade, chain to the next timeline). Main thread only.
#pragma once

#include <memory>
#include <string>

#include "runtime/anim/curves.h"
#include "runtime/math.h"
#include "runtime/render/light.h"
#include "runtime/render/material.h"
#include "runtime/scene/component.h"
#include "runtime/timeline/playable_director.h"
#include "runtime/ui/skeleton_graphic.h"

namespace Runtime::UI {
class RawImage;
}

// Track kinds holding these clips.
inline constexpr const char* kActionChangeTrack = "ActionChangeTrack";
inline constexpr const char* kFlyCgTrack = "FlyCgTrack";

class ActionChangeBhv final : public Runtime::Timeline::PlayableBehaviour {
 public:
  void OnBehaviourPlay(Runtime::Timeline::Playable&, const Runtime::Timeline::FrameData&) override;
  Runtime::Ref<Runtime::UI::SkeletonGraphic> skelg;
  std::string animName;
};

class ActionChangeAsset final : public Runtime::Timeline::PlayableAsset {
  RUNTIME_OBJECT(ActionChangeAsset, Runtime::Timeline::PlayableAsset)
 public:
  ActionChangeAsset() = default;
  std::unique_ptr<Runtime::Timeline::PlayableBehaviour> CreatePlayable(Runtime::Timeline::PlayableDirector& director,
                                                                       Runtime::GameObject* owner) override;
  void VisitFields(Runtime::FieldVisitor& v) override;

  Runtime::Timeline::ExposedReference<Runtime::UI::SkeletonGraphic> skelg;
  std::string animName;
};

class FlyCgBhv final : public Runtime::Timeline::PlayableBehaviour {
 public:
  void OnGraphStart(Runtime::Timeline::Playable&) override;
  void OnBehaviourPlay(Runtime::Timeline::Playable&, const Runtime::Timeline::FrameData&) override;
  void PrepareFrame(Runtime::Timeline::Playable&, const Runtime::Timeline::FrameData& frame) override;

  Runtime::Ref<Runtime::GameObject> go;
  Runtime::Vector3 pos{0, 0, 0};
  Runtime::Vector3 startPos{0, 0, 0};
  bool isMove = false;
  Runtime::AnimationCurve elasticX, elasticY, elasticZ;
  float totalTime = 0;
  float elapseTime = 0;
  Runtime::Quaternion rawRotation{0, 0, 0, 0};
  Runtime::Quaternion lookatRotation{0, 0, 0, 0};
  float lerpSpeed = 0;
  float lerpTm = 0;
  Runtime::Ref<Runtime::GameObject> go2;
  Runtime::Ref<Runtime::Object> track;  // not used

 private:
  void EndElasticPhase();
};

class FlyCgAsset final : public Runtime::Timeline::PlayableAsset {
  RUNTIME_OBJECT(FlyCgAsset, Runtime::Timeline::PlayableAsset)
 public:
  // Each curve by default the constant 1.
  static Runtime::AnimationCurve DefaultCurve();

  FlyCgAsset() = default;
  std::unique_ptr<Runtime::Timeline::PlayableBehaviour> CreatePlayable(Runtime::Timeline::PlayableDirector& director,
                                                                       Runtime::GameObject* owner) override;
  // "go", "go2", "track" ({"exposedName"}), "pos", "elasticX|Y|Z" (keys
  // [[time, value], ...]) and "totalTime".
  void VisitFields(Runtime::FieldVisitor& v) override;

  Runtime::Timeline::ExposedReference<Runtime::GameObject> go;
  Runtime::Timeline::ExposedReference<Runtime::GameObject> go2;
  Runtime::Timeline::ExposedReference<Runtime::Object> track;
  Runtime::Vector3 pos{0, 0, 0};
  Runtime::AnimationCurve elasticX = DefaultCurve();
  Runtime::AnimationCurve elasticY = DefaultCurve();
  Runtime::AnimationCurve elasticZ = DefaultCurve();
  float totalTime = 0;
};

// Loops a timeline: on any marker, the director jumps back to the first
// marker of the timeline's marker track and plays on.
class MarkerRecieverRewind final : public Runtime::MonoBehaviour, public Runtime::Timeline::INotificationReceiver {
  RUNTIME_OBJECT(MarkerRecieverRewind, Runtime::MonoBehaviour)
 public:
  MarkerRecieverRewind() = default;
  MarkerRecieverRewind(const MarkerRecieverRewind& other) : Runtime::MonoBehaviour(other) {}
  void OnNotify(Runtime::Timeline::Playable& origin, const Runtime::Timeline::Marker& marker) override;
};

// Follows a transform after every other per-frame update.
class AttachTransform final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(AttachTransform, Runtime::MonoBehaviour)
 public:
  AttachTransform() = default;
  AttachTransform(const AttachTransform& other)
      : Runtime::MonoBehaviour(other), target(other.target), offset(other.offset), rotation(other.rotation) {}
  void LateUpdate() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

  Runtime::Ref<Runtime::Transform> target;
  Runtime::Vector3 offset{0, 0, 0};
  Runtime::Vector3 rotation{0, 0, 0};  // degrees
};

// The scene's fog colour, mode and distances while enabled.
class CGCameraFog final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(CGCameraFog, Runtime::MonoBehaviour)
 public:
  CGCameraFog() = default;
  CGCameraFog(const CGCameraFog& other)
      : Runtime::MonoBehaviour(other), color(other.color), mode(other.mode), start(other.start), end(other.end) {}
  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

  Runtime::Color color{0.5f, 0.5f, 0.5f, 1.0f};
  Runtime::FogMode mode = Runtime::FogMode::Linear;
  float start = 0;
  float end = 300;

 private:
  Runtime::Color oldColor{};
  Runtime::FogMode oldFogMode = Runtime::FogMode::Linear;
  float oldStart = 0;
  float oldEnd = 0;
  bool saved_ = false;
};

// Drives the dissolve values of the raw image's material beside it.
class CGImageDissolve final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(CGImageDissolve, Runtime::MonoBehaviour)
 public:
  static constexpr const char* kPropertyNames[6] = {"_DissloveOutlineStep", "_DissloveOutlineColor",
                                                     "_DissloveAmount", "_DissloveSoft", "_UVDissolveSpeed",
                                                     "_MainColor"};
  CGImageDissolve() = default;
  CGImageDissolve(const CGImageDissolve& other);
  void Awake() override;
  void Update() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

  Runtime::Ref<Runtime::Material> material;
  float dissloveOutlineStep = 0;
  Runtime::Color dissloveOutlineColor{1, 1, 1, 1};
  float dissolveAmount = 0;
  float dissloveSoft = 0;
  Runtime::Vector4 uvDissolveSpeed{0, 0, 0, 0};
  Runtime::Color mainColor{1, 1, 1, 1};
};

// The global "_MapDiffuseFade": 1 while enabled, 0 once disabled.
class CGMapDiffuseFade final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(CGMapDiffuseFade, Runtime::MonoBehaviour)
 public:
  CGMapDiffuseFade() = default;
  CGMapDiffuseFade(const CGMapDiffuseFade& other) : Runtime::MonoBehaviour(other) {}
  void OnEnable() override;
  void OnDisable() override;
};

// Chains timelines: when `current` reaches its end, `next` plays.
class CGNext final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(CGNext, Runtime::MonoBehaviour)
 public:
  CGNext() = default;
  CGNext(const CGNext& other) : Runtime::MonoBehaviour(other), current(other.current), next(other.next) {}
  void Update() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

  Runtime::Ref<Runtime::Timeline::PlayableDirector> current;
  Runtime::Ref<Runtime::Timeline::PlayableDirector> next;
};

// Registers the clip assets and components with the bundle reader (once).
void RegisterCutSceneClips();
