// The cut-scene controller on a cut-scene template's root: puts live actors
// into named animation tracks of its timeline director, aims the fly path,
// replaces curves, mutes tracks, plays, stops and skips, and tells the
// scripts once when playback has ended. Actor placeholders load their actors
// through the actor pool and hand them to the controller. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "assets/asset_id.h"
#include "assets/load_types.h"
#include "runtime/anim/curves.h"
#include "runtime/math.h"
#include "runtime/scene/component.h"
#include "runtime/timeline/playable_director.h"
#include "runtime/ui/selectable.h"

class AttachTransform;

class CGController final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(CGController, Runtime::MonoBehaviour)
 public:
  using Director = Runtime::Timeline::PlayableDirector;

  // Where an actor gets what it needs to be animated by a track. Set by the
  // animation layer; without it actors are bound as they are.
  static inline std::function<void(Runtime::GameObject*)> ensureAnimator;

  CGController() = default;
  CGController(const CGController& other);

  // A curve of five keys at times 0..4 from "v0,v1,v2,v3,v4" (decimals, any
  // further parts ignored). Throws std::invalid_argument for anything else.
  static Runtime::AnimationCurve ParseCurve(const std::string& values);

  bool AddActor(Runtime::GameObject* actor, const std::string& trackName) { return AddActor(nullptr, actor, trackName); }
  bool AddActor(Director* director, Runtime::GameObject* actor, const std::string& trackName);
  bool SetMoveBhv(Runtime::GameObject* actor, float x, float y, float height);
  // Throws std::invalid_argument for a malformed text (a script error).
  bool ModifyFlyCurve(const std::optional<std::string>& x, const std::optional<std::string>& y,
                      const std::optional<std::string>& z);
  // Throws std::invalid_argument for a malformed text or a property that a
  // curve already replaced (until restCurves).
  bool ModifyCurve(const std::string& trackName, const std::string& propertyName, const std::string& values);
  void SetTrackMute(const std::string& trackName, bool mute);
  void SetPlayEndCallback(std::function<void()> callback) { endCallback = std::move(callback); }
  void Play();
  void Stop();
  void Skip();
  void SetRoleTransform(Runtime::Transform* role) { roleTransform = role; }
  // Flat curves back on every clip a curve was replaced on.
  void restCurves();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

  Runtime::Ref<Director> director;
  std::function<void()> endCallback;
  std::vector<Runtime::Ref<Runtime::GameObject>> newActorList;
  bool lasIsPlaying = false;
  // One entry per (property, clip) a curve was set on.
  std::multimap<std::string, Runtime::Ref<Runtime::AnimationClip>> clipMap;
  Runtime::Ref<Runtime::UI::Button> skinBtn;
  Runtime::Ref<Runtime::Transform> roleTransform;
  std::vector<std::string> roleEffectNodeNamePath;
  std::vector<Runtime::Ref<AttachTransform>> roleEffcts;
  std::map<std::string, bool> oldTrackMuteDic;

  // How many times the end ran, for the run's summary.
  int endsRun() const { return endsRun_; }

 private:
  void AddActorToTrack(Director& d, Runtime::Timeline::TrackAsset& track, Runtime::GameObject* actor);
  void ChangeAttachTranform(Runtime::GameObject* actor);
  void RunEnd();
  void Clear();
  int skipListener_ = 0;
  int endsRun_ = 0;
};

// A placeholder in a cut-scene that loads its actor through the actor pool
// when enabled and hands it to the controller's tracks.
class CGActorObjectAttach final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(CGActorObjectAttach, Runtime::MonoBehaviour)
 public:
  struct CGTrackData {
    Runtime::Ref<Runtime::Timeline::PlayableDirector> director;
    std::string trackName;
    void VisitFields(Runtime::FieldVisitor& v) {
      Runtime::Visit(v, "director", director);
      Runtime::Visit(v, "trackName", trackName);
    }
  };

  CGActorObjectAttach() = default;
  CGActorObjectAttach(const CGActorObjectAttach& other);

  void OnEnable() override;
  void OnDestroy() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

  bool partable = false;
  Vantor::AssetID assetID, bodyAssetID, headAssetID, hairAssetID;
  SrpEngine::WebGL::LoadPriority priority = SrpEngine::WebGL::LoadPriority::High;
  Runtime::Ref<CGController> cgController;
  std::vector<CGTrackData> cgTrackDataList;
  Runtime::Ref<Runtime::Transform> attachParent;
  Runtime::Vector3 attachPosition{0, 0, 0};
  Runtime::Vector3 attachRotation{0, 0, 0};
  Runtime::Vector3 attachScale{1, 1, 1};

  std::uint64_t serialId = 0;
  bool loaded = false;
  Runtime::Ref<Runtime::GameObject> attachGo;

  // Where an animator is told to animate while not visible; set by the
  // animation layer.
  static inline std::function<void(Runtime::GameObject*)> alwaysAnimate;

 private:
  void CreateAttachObject();
  Runtime::Transform* AttachParent();
  static void OnLoaded(std::uint64_t serial, bool success, Runtime::GameObject* go, const std::any& userData);
};

// Registers the controller and the placeholder with the bundle reader (once).
void RegisterCutSceneController();
