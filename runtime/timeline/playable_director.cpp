/*
 * Drives a timeline from Update through Step, which picks the new time and deals with the end, to
 * EvaluateAt, which updates clips and activation tracks and then sends the markers passed. The
 * play state and the graph are separate: pausing keeps the graph, stopping drops it. Behaviours
 * and receivers may call back into the director, so state is changed before a callback and checked
 * again after it. The graph holds plain pointers into the timeline asset, which is why GraphAlive
 * is asked before they are followed. Bindings are kept by track, but are stored and copied by
 * track name.
 */
#include "runtime/timeline/playable_director.h"

#include <algorithm>
#include <cmath>

#include "runtime/clock.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace Runtime::Timeline {

namespace {

// A bound component stands for the object it sits on. Null, or an object of another kind, gives
// null.
GameObject* AsGameObject(Object* o) {
  if (auto* go = dynamic_cast<GameObject*>(o)) return go;
  if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject();
  return nullptr;
}

}  // namespace

// The copy takes settings, bindings and references but not the graph, time or play state, so it
// begins paused at 0 and builds its own behaviours. A new field that should survive copying has to
// be added here by hand.
PlayableDirector::PlayableDirector(const PlayableDirector& other)
    : MonoBehaviour(other),
      IExposedPropertyTable(),
      playOnAwake(other.playOnAwake),
      asset_(other.asset_),
      wrapMode_(other.wrapMode_),
      bindings_(other.bindings_),
      references_(other.references_),
      sceneBindings_(other.sceneBindings_) {}

PlayableDirector::~PlayableDirector() = default;

void PlayableDirector::SetPlayableAsset(TimelineAsset* asset) {
  if (asset == asset_.Get()) return;
  // The old graph must go while asset_ still holds its timeline: the graph-stop callbacks receive
  // tracks and clips of that timeline.
  DestroyGraph();
  asset_.Reset(asset);
  time_ = 0;
  state_ = PlayState::Paused;
  ApplySceneBindings();
}

// Moves bindings that are known only by track name over to the tracks themselves. Without a
// timeline the names stay waiting; once there is one the list is used up, including names that
// match no output.
void PlayableDirector::ApplySceneBindings() {
  TimelineAsset* timeline = asset_.Get();
  if (!timeline || sceneBindings_.empty()) return;
  for (const NamedBinding& b : sceneBindings_)
    for (const PlayableBinding& out : timeline->outputs())
      if (out.streamName == b.track) {
        SetGenericBinding(out.sourceObject, b.value.Get());
        break;
      }
  sceneBindings_.clear();
}

bool PlayableDirector::GraphAlive() {
  // The graph points into the timeline: once the asset is gone (unloaded,
  // or destroyed first at shutdown) it is dropped without callbacks.
  if (graph_ && !asset_.Get()) {
    graph_.reset();
    state_ = PlayState::Paused;
  }
  return graph_ != nullptr;
}

// Negative times become 0. There is no upper limit here; a time past the end is dealt with by the
// next Step.
void PlayableDirector::SetTime(double seconds) { time_ = std::max(0.0, seconds); }

void PlayableDirector::Play() {
  if (!asset_.Get()) return;
  // Graph-start callbacks run inside this call, while the state is still Paused.
  if (!graph_) BuildGraph();
  if (state_ == PlayState::Playing) return;
  state_ = PlayState::Playing;
  // The first Step after this shows the current time as it is, before any frame time is added.
  pendingFirstEvaluation_ = true;
}

void PlayableDirector::Pause() {
  if (state_ != PlayState::Playing) return;
  // The state changes before the callbacks, so a behaviour that calls Pause again returns at once.
  state_ = PlayState::Paused;
  if (!GraphAlive()) return;
  for (Instance& i : graph_->clips) {
    if (!i.active) continue;
    // Clearing the flag makes the next evaluation send OnBehaviourPlay again when play resumes
    // inside the clip.
    i.active = false;
    Playable p{this, i.track, i.clip};
    if (i.behaviour) i.behaviour->OnBehaviourPause(p, {0.0f, time_ - i.clip->start});
  }
}

void PlayableDirector::Stop() {
  const bool had = graph_ != nullptr;
  // Pausing first gives active clips their pause callback before graph-stop. The time is reset
  // last, so both kinds of callback still see where play ended.
  Pause();
  state_ = PlayState::Paused;
  if (had) DestroyGraph();
  time_ = 0;
}

void PlayableDirector::RebuildGraph() {
  // Pause below overwrites the state, so it is saved to carry on afterwards. The time is left
  // alone.
  const PlayState was = state_;
  if (graph_) {
    Pause();
    DestroyGraph();
  }
  BuildGraph();
  if (was == PlayState::Playing) {
    state_ = PlayState::Playing;
    pendingFirstEvaluation_ = true;
  }
}

void PlayableDirector::BuildGraph() {
  TimelineAsset* timeline = asset_.Get();
  if (!timeline) return;
  graph_ = std::make_unique<Graph>();
  for (TrackAsset* track : timeline->GetAllTracks()) {
    if (track->mutedInHierarchy()) continue;
    if (track->type() == kActivationTrack) graph_->activationTracks.push_back(track);
    for (const auto& clip : track->clips()) {
      Instance i{track, clip.get(), nullptr, false};
      // A clip without an asset keeps a null behaviour, hence the checks before every callback.
      if (PlayableAsset* asset = clip->asset()) i.behaviour = asset->CreatePlayable(*this, gameObject());
      graph_->clips.push_back(std::move(i));
    }
  }
  // A second pass, so that every behaviour exists before the first one is told that the graph has
  // started.
  for (Instance& i : graph_->clips) {
    Playable p{this, i.track, i.clip};
    if (i.behaviour) i.behaviour->OnGraphStart(p);
  }
}

void PlayableDirector::DestroyGraph() {
  if (!GraphAlive()) return;
  // A callback may stop the director again: take the graph first.
  std::unique_ptr<Graph> graph = std::move(graph_);
  for (Instance& i : graph->clips) {
    Playable p{this, i.track, i.clip};
    if (i.behaviour) i.behaviour->OnGraphStop(p);
  }
}

void PlayableDirector::Step(float deltaTime) {
  if (state_ != PlayState::Playing || !GraphAlive()) return;
  if (pendingFirstEvaluation_) {
    pendingFirstEvaluation_ = false;
    // From and to are equal and markers are off; a marker at time 0 goes out with the step that
    // leaves 0.
    EvaluateAt(time_, time_, 0.0f, false);
    return;
  }
  const double end = duration();
  const double from = time_;
  double to = time_ + deltaTime;
  // With a length of 2, time 1.9 and a step of 0.2, the end is evaluated at 2 with the markers
  // after 1.9. Loop then evaluates from 0 to fmod(2.1, 2) = 0.1 with the markers there.
  if (to >= end) {
    // A marker receiver may move the play head while the end is evaluated:
    // the end then does not apply.
    EvaluateAt(from, end, deltaTime, true);
    if (state_ != PlayState::Playing || !graph_ || time_ != end) return;
    switch (wrapMode_) {
      case DirectorWrapMode::Hold:
        // The state stays Playing. Later steps run from the end to the end, so the last frame is
        // kept up but no marker is sent twice.
        return;
      case DirectorWrapMode::Loop:
        // fmod by a length of 0 would make the time NaN.
        if (end <= 0) {
          time_ = 0;
          return;
        }
        EvaluateAt(0.0, std::fmod(to, end), 0.0f, true);
        return;
      case DirectorWrapMode::None:
        Stop();
        return;
    }
  }
  time_ = to;
  EvaluateAt(from, to, deltaTime, true);
}

void PlayableDirector::EvaluateAt(double from, double to, float deltaTime, bool passMarkers) {
  if (!GraphAlive()) return;
  // Set before any callback, so behaviours that ask the director see the time being evaluated.
  time_ = to;
  const double end = duration();
  Graph& graph = *graph_;
  for (std::size_t n = 0; n < graph.clips.size(); ++n) {
    Instance& i = graph.clips[n];
    const TimelineClip& c = *i.clip;
    // The last frame of a held timeline keeps the clips that end with it.
    const bool inside = (to >= c.start && to < c.end()) || (to == end && c.end() == end && c.duration > 0);
    // Muting is checked again here, so a track muted after the graph was built has its clips
    // paused at the next evaluation.
    const bool active = inside && !i.track->mutedInHierarchy();
    Playable p{this, i.track, i.clip};
    const FrameData frame{deltaTime, to - c.start};
    if (active && !i.active) {
      i.active = true;
      if (i.behaviour) i.behaviour->OnBehaviourPlay(p, frame);
    } else if (!active && i.active) {
      i.active = false;
      if (i.behaviour) i.behaviour->OnBehaviourPause(p, frame);
    }
    // Both graph and i refer into graph_, so neither may be used once a callback has dropped it.
    if (!graph_) return;  // a callback stopped the director
    if (!active) continue;
    if (i.behaviour) i.behaviour->PrepareFrame(p, frame);
    if (!graph_) return;
    if (i.track->type() == kAnimationTrack)
      if (AnimationClip* anim = c.animationClip())
        if (GameObject* go = AsGameObject(GetGenericBinding(i.track))) {
          double local = frame.time;
          // Only looping clips wrap: 2.5 s into a clip of length 1 samples at 0.5.
          if (anim->isLooping() && anim->length() > 0) local = std::fmod(local, anim->length());
          anim->SampleTransforms(*go->transform(), static_cast<float>(local));
        }
  }
  for (TrackAsset* track : graph.activationTracks) {
    GameObject* go = AsGameObject(GetGenericBinding(track));
    if (!go) continue;
    // One clip covering the time is enough to switch the object on; with none it is switched off.
    bool any = false;
    for (const auto& c : track->clips()) any = any || (to >= c->start && to < c->end());
    if (go->activeSelf() != any) go->SetActive(any);
  }
  if (passMarkers && to > from) Notify(from, to);
}

void PlayableDirector::Notify(double from, double to) {
  TimelineAsset* timeline = asset_.Get();
  if (!timeline) return;
  if (TrackAsset* markers = timeline->markerTrackIfAny()) NotifyTrack(*markers, from, to);
  for (TrackAsset* track : timeline->GetAllTracks()) {
    if (!graph_ || state_ != PlayState::Playing) return;
    if (!track->mutedInHierarchy()) NotifyTrack(*track, from, to);
  }
}

void PlayableDirector::NotifyTrack(const TrackAsset& track, double from, double to) {
  const double startTime = time_;
  for (std::size_t m = 0; m < track.markers().size(); ++m) {
    const Marker& marker = track.markers()[m];
    // The range leaves out its start because the previous step already sent that marker: 0.25 goes
    // out in the step 0 to 0.25, not in 0.25 to 0.5. Time 0 has no previous step, so it is let in
    // separately.
    if (!(marker.time > from && marker.time <= to) && !(from == 0 && marker.time == 0 && to > 0)) continue;
    std::vector<INotificationReceiver*> receivers;
    // Receivers are gathered before any is called, so the component list is not being walked while
    // they run.
    for (Component* c : gameObject()->components())
      if (auto* r = dynamic_cast<INotificationReceiver*>(c)) receivers.push_back(r);
    Playable origin{this, const_cast<TrackAsset*>(&track), nullptr};
    const Marker copy = marker;  // a receiver may change the track
    for (INotificationReceiver* r : receivers) r->OnNotify(origin, copy);
    // A receiver that moved the play head ends this pass.
    if (time_ != startTime || state_ != PlayState::Playing) return;
  }
}

Object* PlayableDirector::GetGenericBinding(const TrackAsset* track) const {
  for (const Binding& b : bindings_)
    if (b.track == track) return b.value.Get();
  return nullptr;
}

// Keeps one entry per track, so a repeated call replaces the value. Setting null leaves an empty
// entry; ClearGenericBinding removes it.
void PlayableDirector::SetGenericBinding(const TrackAsset* track, Object* value) {
  for (Binding& b : bindings_)
    if (b.track == track) {
      b.value.Reset(value);
      return;
    }
  bindings_.push_back({track, Ref<Object>(value)});
}

void PlayableDirector::ClearGenericBinding(const TrackAsset* track) {
  std::erase_if(bindings_, [track](const Binding& b) { return b.track == track; });
}

// valid tells whether the name has an entry, not whether the object exists: an entry holding null
// gives true and a null result.
Object* PlayableDirector::GetReferenceValue(std::string_view name, bool& valid) const {
  for (const NamedReference& r : references_)
    if (r.name == name) {
      valid = true;
      return r.value.Get();
    }
  valid = false;
  return nullptr;
}

void PlayableDirector::SetReferenceValue(std::string_view name, Object* value) {
  for (NamedReference& r : references_)
    if (r.name == name) {
      r.value.Reset(value);
      return;
    }
  references_.push_back({std::string(name), Ref<Object>(value)});
}

void PlayableDirector::ClearReferenceValue(std::string_view name) {
  std::erase_if(references_, [name](const NamedReference& r) { return r.name == name; });
}

void PlayableDirector::Start() {
  if (playOnAwake) Play();
}

void PlayableDirector::Update() { Step(Time::deltaTime()); }

// The graph survives, so a later Play goes on from the same time without new graph-start
// callbacks.
void PlayableDirector::OnDisable() { Pause(); }

void PlayableDirector::OnDestroy() {
  Pause();
  DestroyGraph();
}

void PlayableDirector::VisitFields(FieldVisitor& v) {
  // The visitor may read or write, so it works on local copies. A changed asset is then noticed
  // below while asset_ still holds the old one, which DestroyGraph needs.
  Ref<TimelineAsset> asset = asset_;
  Visit(v, "playableAsset", asset);
  Visit(v, "playOnAwake", playOnAwake);
  int mode = static_cast<int>(wrapMode_);
  Visit(v, "extrapolationMode", mode);
  // A number outside the enum is ignored and the current mode kept.
  if (mode >= 0 && mode <= 2) wrapMode_ = static_cast<DirectorWrapMode>(mode);
  Visit(v, "references", references_);
  // Bindings are kept by track; readers and copies see them by track name.
  std::vector<NamedBinding> named = sceneBindings_;
  for (const Binding& b : bindings_) named.push_back({b.track->name(), b.value});
  Visit(v, "bindings", named);
  if (asset.Get() != asset_.Get()) {
    DestroyGraph();
    asset_ = asset;
  }
  bindings_.clear();
  sceneBindings_ = std::move(named);
  ApplySceneBindings();
}

}  // namespace Runtime::Timeline
