// Timelines: an asset of tracks, each with clips (a start, a duration and
// an asset that makes the clip's behaviour when the director builds its
// graph), child tracks, a muted flag and markers. The director
// (playable_director.h) plays it. Track kinds are names: "AnimationTrack"
// samples its clips' transform curves onto the bound object,
// "ActivationTrack" keeps the bound object active while a clip runs,
// "GroupTrack" only holds child tracks; any other name (the game's own
// tracks) only runs its clips' behaviours. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/assets/animation_assets.h"
#include "runtime/assets/scriptable_object.h"
#include "runtime/scene/object.h"

namespace Runtime {
class GameObject;
}

namespace Runtime::Timeline {

class PlayableDirector;
class TimelineAsset;
class TrackAsset;
class TimelineClip;

inline constexpr std::string_view kAnimationTrack = "AnimationTrack";
inline constexpr std::string_view kActivationTrack = "ActivationTrack";
inline constexpr std::string_view kGroupTrack = "GroupTrack";
inline constexpr std::string_view kMarkerTrack = "MarkerTrack";

// Where the director resolves named scene references.
class IExposedPropertyTable {
 public:
  virtual ~IExposedPropertyTable() = default;
  virtual Object* GetReferenceValue(std::string_view name, bool& valid) const = 0;
  virtual void SetReferenceValue(std::string_view name, Object* value) = 0;
};

// A field of a clip asset naming a scene object the director supplies.
template <class T>
struct ExposedReference {
  std::string exposedName;
  T* Resolve(const IExposedPropertyTable& table) const {
    bool valid = false;
    return dynamic_cast<T*>(table.GetReferenceValue(exposedName, valid));
  }
  void VisitFields(FieldVisitor& v) { Visit(v, "exposedName", exposedName); }
};

// The clip a behaviour belongs to, as its callbacks see it.
struct Playable {
  PlayableDirector* director = nullptr;
  TrackAsset* track = nullptr;
  TimelineClip* clip = nullptr;
};

// What a behaviour's frame callbacks are told.
struct FrameData {
  float deltaTime = 0;  // scaled seconds since the last evaluation
  double time = 0;      // seconds into the clip
};

// A clip's behaviour. Callbacks: when the graph starts and stops, when the
// clip starts and stops (or the director pauses), and before every frame in
// which the clip is active.
class PlayableBehaviour {
 public:
  virtual ~PlayableBehaviour() = default;
  virtual void OnGraphStart(Playable&) {}
  virtual void OnGraphStop(Playable&) {}
  virtual void OnBehaviourPlay(Playable&, const FrameData&) {}
  virtual void OnBehaviourPause(Playable&, const FrameData&) {}
  virtual void PrepareFrame(Playable&, const FrameData&) {}
};

// A clip's asset: a settings record that makes the behaviour when the graph
// is built. Null makes a clip without a behaviour.
class PlayableAsset : public ScriptableObject {
  RUNTIME_TYPE(PlayableAsset, ScriptableObject)
 public:
  virtual std::unique_ptr<PlayableBehaviour> CreatePlayable(PlayableDirector& director, GameObject* owner) = 0;

 protected:
  PlayableAsset() = default;
  PlayableAsset(const PlayableAsset&) = default;
};

struct Marker {
  double time = 0;
  std::string name;
  TrackAsset* parent = nullptr;
};

class TimelineClip {
 public:
  std::string displayName;
  double start = 0;
  double duration = 0;
  double end() const { return start + duration; }
  PlayableAsset* asset() const { return asset_.Get(); }
  void SetAsset(PlayableAsset* asset) { asset_.Reset(asset); }
  AnimationClip* animationClip() const { return animationClip_.Get(); }
  void SetAnimationClip(AnimationClip* clip) { animationClip_.Reset(clip); }
  TrackAsset* parentTrack() const { return parent_; }

 private:
  friend class TrackAsset;
  Ref<PlayableAsset> asset_;
  Ref<AnimationClip> animationClip_;
  TrackAsset* parent_ = nullptr;
};

class TrackAsset {
 public:
  TrackAsset(std::string name, std::string type) : name_(std::move(name)), type_(std::move(type)) {}
  TrackAsset(const TrackAsset&) = delete;
  TrackAsset& operator=(const TrackAsset&) = delete;

  const std::string& name() const { return name_; }
  // The kind's name ("AnimationTrack", "FlyCgTrack", ...).
  const std::string& type() const { return type_; }
  bool muted() const { return muted_; }
  void SetMuted(bool muted) { muted_ = muted; }
  // Muted itself or under a muted parent.
  bool mutedInHierarchy() const;

  // Stable addresses: the director keeps pointers to clips and tracks.
  const std::vector<std::unique_ptr<TimelineClip>>& clips() const { return clips_; }
  TimelineClip& CreateClip(std::string displayName, double start, double duration);
  const std::vector<std::unique_ptr<TrackAsset>>& children() const { return children_; }
  TrackAsset& CreateChild(std::string name, std::string type);
  const std::vector<Marker>& markers() const { return markers_; }
  void AddMarker(double time, std::string name = {});
  TrackAsset* parent() const { return parent_; }
  TimelineAsset* timelineAsset() const { return timeline_; }

 private:
  friend class TimelineAsset;
  void CopyInto(TrackAsset& to) const;
  std::string name_, type_;
  bool muted_ = false;
  std::vector<std::unique_ptr<TimelineClip>> clips_;
  std::vector<std::unique_ptr<TrackAsset>> children_;
  std::vector<Marker> markers_;
  TrackAsset* parent_ = nullptr;
  TimelineAsset* timeline_ = nullptr;
};

// One output of the timeline: a track the director binds an object to.
struct PlayableBinding {
  std::string streamName;
  TrackAsset* sourceObject = nullptr;
};

class TimelineAsset final : public Object {
  RUNTIME_OBJECT(TimelineAsset, Object)
 public:
  TimelineAsset() = default;
  // A deep copy of the tracks; clip assets are shared.
  TimelineAsset(const TimelineAsset& other);

  const std::vector<std::unique_ptr<TrackAsset>>& tracks() const { return tracks_; }
  TrackAsset& CreateTrack(std::string name, std::string type);
  // The timeline's own marker track (made on first use).
  TrackAsset& markerTrack();
  TrackAsset* markerTrackIfAny() const { return markerTrack_.get(); }
  // Every track but group tracks, parents before children, in order.
  std::vector<PlayableBinding> outputs() const;
  // Every track, parents before children.
  std::vector<TrackAsset*> GetAllTracks() const;
  // The fixed duration when one is set, else the latest clip end or marker.
  double duration() const;
  void SetFixedDuration(double seconds) { fixedDuration_ = seconds; }

  // Clip assets made inline for this timeline; they go with it.
  void Own(PlayableAsset* asset) { owned_.emplace_back(asset); }

 protected:
  void OnObjectDestroy() override;

 private:
  std::vector<std::unique_ptr<TrackAsset>> tracks_;
  std::unique_ptr<TrackAsset> markerTrack_;
  double fixedDuration_ = -1;
  std::vector<Ref<PlayableAsset>> owned_;
};

// Registers the "TimelineAsset" bundle kind (runtime/assets/FORMAT.md).
void RegisterTimelineKinds();

}  // namespace Runtime::Timeline
