// The timeline player: a component that plays a timeline asset on the
// engine's clock. Play builds the graph (one behaviour per clip of an
// unmuted track, graph-start callbacks), every frame moves the time on by
// the scaled frame time and runs the clips' callbacks, samples animation
// tracks onto their bound objects, switches activation tracks, and tells the
// notification receivers on its own object of each marker passed. Main
// thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/scene/component.h"
#include "runtime/timeline/timeline_asset.h"

namespace Runtime::Timeline {

enum class PlayState : int { Paused = 0, Playing = 1 };
// At the end: hold the last frame and keep playing, loop, or stop (engine numbers).
enum class DirectorWrapMode : int { Hold = 0, Loop = 1, None = 2 };

// A component on the director's object that hears its markers.
class INotificationReceiver {
 public:
  virtual ~INotificationReceiver() = default;
  virtual void OnNotify(Playable& origin, const Marker& marker) = 0;
};

class PlayableDirector final : public MonoBehaviour, public IExposedPropertyTable {
  RUNTIME_OBJECT(PlayableDirector, MonoBehaviour)
 public:
  PlayableDirector() = default;
  PlayableDirector(const PlayableDirector& other);
  ~PlayableDirector() override;

  TimelineAsset* playableAsset() const { return asset_.Get(); }
  void SetPlayableAsset(TimelineAsset* asset);

  PlayState state() const { return state_; }
  double time() const { return time_; }
  // Moves the play head; the clips follow at the next evaluation.
  void SetTime(double seconds);
  double duration() const { return asset_.Get() ? asset_->duration() : 0.0; }
  DirectorWrapMode extrapolationMode() const { return wrapMode_; }
  void SetExtrapolationMode(DirectorWrapMode mode) { wrapMode_ = mode; }

  // Builds the graph when there is none, then plays from the current time.
  void Play();
  // Ends the graph (pause and graph-stop callbacks) and goes back to time 0.
  void Stop();
  void Pause();
  void Resume() { Play(); }
  // Drops the graph and builds it again (after changing clips or bindings).
  void RebuildGraph();
  bool graphValid() const { return graph_ != nullptr; }
  // One step of `deltaTime` seconds; Update calls it with the frame time.
  void Step(float deltaTime);
  // Runs the clips at the current time without moving it.
  void Evaluate() { EvaluateAt(time_, time_, 0.0f, false); }

  // The object a track drives.
  Object* GetGenericBinding(const TrackAsset* track) const;
  void SetGenericBinding(const TrackAsset* track, Object* value);
  void ClearGenericBinding(const TrackAsset* track);

  Object* GetReferenceValue(std::string_view name, bool& valid) const override;
  void SetReferenceValue(std::string_view name, Object* value) override;
  void ClearReferenceValue(std::string_view name);

  bool playOnAwake = false;

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  // "playableAsset", "playOnAwake", "extrapolationMode", "bindings"
  // [{"track", "value"}] by track name, "references" [{"name", "value"}].
  void VisitFields(FieldVisitor& v) override;

 private:
  struct Instance {
    TrackAsset* track;
    TimelineClip* clip;
    std::unique_ptr<PlayableBehaviour> behaviour;
    bool active = false;
  };
  struct Graph {
    std::vector<Instance> clips;
    std::vector<TrackAsset*> activationTracks;
  };
  struct Binding {
    const TrackAsset* track;
    Ref<Object> value;
  };
  struct NamedBinding {
    std::string track;
    Ref<Object> value;
    void VisitFields(FieldVisitor& v) {
      Visit(v, "track", track);
      Visit(v, "value", value);
    }
  };
  struct NamedReference {
    std::string name;
    Ref<Object> value;
    void VisitFields(FieldVisitor& v) {
      Visit(v, "name", name);
      Visit(v, "value", value);
    }
  };

  void BuildGraph();
  void DestroyGraph();
  bool GraphAlive();
  void EvaluateAt(double from, double to, float deltaTime, bool passMarkers);
  void Notify(double from, double to);
  void NotifyTrack(const TrackAsset& track, double from, double to);
  void ApplySceneBindings();

  Ref<TimelineAsset> asset_;
  PlayState state_ = PlayState::Paused;
  DirectorWrapMode wrapMode_ = DirectorWrapMode::None;
  double time_ = 0;
  bool pendingFirstEvaluation_ = false;
  std::unique_ptr<Graph> graph_;
  std::vector<Binding> bindings_;
  std::vector<NamedReference> references_;
  std::vector<NamedBinding> sceneBindings_;  // as the scene names them, applied when the asset is known
};

}  // namespace Runtime::Timeline
