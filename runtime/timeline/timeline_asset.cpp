/*
 * Builds, copies and measures the track tree of a timeline, and reads one from the JSON record of
 * a bundle entry. Parents own their children and clips through unique_ptr, while parent_ and
 * timeline_ are plain back pointers that the Create functions set. Loading runs from ReadTimeline
 * into ReadTrack, which calls itself for child tracks and uses ReadClipAsset and ReadMarkers. Bad
 * input is reported through the context and replaced or skipped, except that a "tracks" value of
 * the wrong type yields no timeline. RegisterTimelineKinds makes the reader known to the asset
 * system.
 */
#include "runtime/timeline/timeline_asset.h"

#include <algorithm>
#include <cmath>

#include "runtime/assets/asset_types.h"
#include "runtime/timeline/playable_director.h"

namespace Runtime::Timeline {

// Looked up on each call, so muting a parent takes effect without touching its children.
bool TrackAsset::mutedInHierarchy() const {
  for (const TrackAsset* t = this; t; t = t->parent_)
    if (t->muted_) return true;
  return false;
}

// The vector holds pointers, so the returned reference stays valid when later clips make it grow.
// Start and duration are stored as given, without a range check or sorting.
TimelineClip& TrackAsset::CreateClip(std::string displayName, double start, double duration) {
  auto clip = std::make_unique<TimelineClip>();
  clip->displayName = std::move(displayName);
  clip->start = start;
  clip->duration = duration;
  clip->parent_ = this;
  clips_.push_back(std::move(clip));
  return *clips_.back();
}

TrackAsset& TrackAsset::CreateChild(std::string name, std::string type) {
  auto child = std::make_unique<TrackAsset>(std::move(name), std::move(type));
  child->parent_ = this;
  // Copied from this track, so its own timeline_ must be set before children are made; CreateTrack
  // does that before it returns.
  child->timeline_ = timeline_;
  children_.push_back(std::move(child));
  return *children_.back();
}

void TrackAsset::AddMarker(double time, std::string name) {
  Marker m{time, std::move(name), this};
  // Keeps the markers sorted by time. upper_bound finds the place after equal times, so ties stay
  // in the order added: 0.5 added to 0.2, 0.5, 0.8 goes in at index 2. Markers are stored by
  // value, so an insert can move them and pointers to them do not last.
  auto at = std::upper_bound(markers_.begin(), markers_.end(), time,
                             [](double t, const Marker& other) { return t < other.time; });
  markers_.insert(at, std::move(m));
}

// Goes through the Create functions and AddMarker so that the back pointers lead into the
// destination tree and not into the source. The name and type are not copied here; the caller
// passes them when it creates the destination.
void TrackAsset::CopyInto(TrackAsset& to) const {
  to.muted_ = muted_;
  for (const auto& c : clips_) {
    TimelineClip& copy = to.CreateClip(c->displayName, c->start, c->duration);
    copy.SetAsset(c->asset());
    copy.SetAnimationClip(c->animationClip());
  }
  for (const Marker& m : markers_) to.AddMarker(m.time, m.name);
  for (const auto& child : children_) child->CopyInto(to.CreateChild(child->name_, child->type_));
}

TimelineAsset::TimelineAsset(const TimelineAsset& other) : Object(other), fixedDuration_(other.fixedDuration_) {
  for (const auto& t : other.tracks_) t->CopyInto(CreateTrack(t->name(), t->type()));
  // Checked first because markerTrack() would create a track on the copy even when the source has
  // none.
  if (other.markerTrack_) other.markerTrack_->CopyInto(markerTrack());
}

TrackAsset& TimelineAsset::CreateTrack(std::string name, std::string type) {
  auto track = std::make_unique<TrackAsset>(std::move(name), std::move(type));
  track->timeline_ = this;
  tracks_.push_back(std::move(track));
  return *tracks_.back();
}

TrackAsset& TimelineAsset::markerTrack() {
  if (!markerTrack_) {
    markerTrack_ = std::make_unique<TrackAsset>("Markers", std::string(kMarkerTrack));
    markerTrack_->timeline_ = this;
  }
  return *markerTrack_;
}

namespace {

// Depth first, a parent ahead of its children: tracks A (with child B) and C come out as A, B, C.
void Collect(const std::vector<std::unique_ptr<TrackAsset>>& tracks, std::vector<TrackAsset*>& out) {
  for (const auto& t : tracks) {
    out.push_back(t.get());
    Collect(t->children(), out);
  }
}

}  // namespace

// The marker track is held apart from tracks_ and is not in this list, so duration() looks at it
// separately.
std::vector<TrackAsset*> TimelineAsset::GetAllTracks() const {
  std::vector<TrackAsset*> all;
  Collect(tracks_, all);
  return all;
}

std::vector<PlayableBinding> TimelineAsset::outputs() const {
  std::vector<PlayableBinding> out;
  // Only the group itself is left out; its children were already listed and are kept. Muting makes
  // no difference here.
  for (TrackAsset* t : GetAllTracks())
    if (t->type() != kGroupTrack) out.push_back({t->name(), t});
  return out;
}

double TimelineAsset::duration() const {
  // Negative means that no duration is fixed, so 0 is a real fixed length. Without one, clips
  // ending at 1 and 4 and a marker at 4.5 give 4.5, and an empty timeline gives 0.
  if (fixedDuration_ >= 0) return fixedDuration_;
  double end = 0;
  for (TrackAsset* t : GetAllTracks()) {
    for (const auto& c : t->clips()) end = std::max(end, c->end());
    for (const Marker& m : t->markers()) end = std::max(end, m.time);
  }
  if (markerTrack_)
    for (const Marker& m : markerTrack_->markers()) end = std::max(end, m.time);
  return end;
}

void TimelineAsset::OnObjectDestroy() {
  for (auto& asset : owned_)
    if (PlayableAsset* a = asset.Get()) Object::DestroyImmediate(a);
  owned_.clear();
}

// ---- the bundle kind ----

namespace {

// Top-level tracks are at depth 1. A track at depth 16 is still read with its clips and markers,
// but its children are refused.
constexpr int kMaxTrackDepth = 16;

// A missing or null value gives the fallback silently; a value of the wrong type gives it with a
// report.
double Number(const nlohmann::json& record, const char* key, double fallback, AssetReadContext& context,
              const std::string& where) {
  auto it = record.find(key);
  if (it == record.end() || it->is_null()) return fallback;
  if (!it->is_number() || !std::isfinite(it->get<double>())) {
    context.Problem(where + ": '" + key + "' is not a finite number");
    return fallback;
  }
  return it->get<double>();
}

// A missing value and one that is not a string both become an empty string, with no report.
std::string Text(const nlohmann::json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void ReadMarkers(const nlohmann::json& record, TrackAsset& track, AssetReadContext& context,
                 const std::string& where) {
  auto it = record.find("markers");
  if (it == record.end()) return;
  if (!it->is_array()) return context.Problem(where + ": 'markers' is not a list");
  for (const auto& m : *it) {
    if (!m.is_object()) {
      context.Problem(where + ": a marker is not a record");
      continue;
    }
    track.AddMarker(Number(m, "time", 0, context, where), Text(m, "name"));
  }
}

// Accepts two forms. A record with "class" makes a new asset that the timeline owns; anything else
// but null is resolved as a reference to an asset the timeline does not own. Null means no asset
// and is not a problem.
PlayableAsset* ReadClipAsset(const nlohmann::json& value, TimelineAsset& timeline, AssetReadContext& context,
                             const std::string& where) {
  if (value.is_null()) return nullptr;
  if (value.is_object() && value.contains("class")) {
    const std::string cls = Text(value, "class");
    ScriptableObject* made = AssetTypes::CreateSettings(cls);
    auto* asset = dynamic_cast<PlayableAsset*>(made);
    if (!asset) {
      // The class exists but is of another kind; the object just made has no owner yet, so it is
      // destroyed here.
      if (made) Object::DestroyImmediate(made);
      context.Problem(where + ": '" + cls + "' is not a clip asset");
      return nullptr;
    }
    timeline.Own(asset);
    auto fields = value.find("fields");
    if (fields != value.end() && fields->is_object()) context.Fill(*asset, *fields);
    return asset;
  }
  Object* found = context.resolver().Resolve(value, PlayableAsset::StaticType());
  auto* asset = dynamic_cast<PlayableAsset*>(found);
  if (!asset) context.Problem(where + ": the clip asset was not found");
  return asset;
}

void ReadTrack(const nlohmann::json& record, TrackAsset& track, TimelineAsset& timeline, AssetReadContext& context,
               int depth) {
  const std::string where = "track '" + track.name() + "'";
  if (auto m = record.find("muted"); m != record.end() && m->is_boolean()) track.SetMuted(m->get<bool>());
  if (auto clips = record.find("clips"); clips != record.end()) {
    if (!clips->is_array()) {
      context.Problem(where + ": 'clips' is not a list");
    } else {
      for (const auto& c : *clips) {
        if (!c.is_object()) {
          context.Problem(where + ": a clip is not a record");
          continue;
        }
        // Negative values become 0, so a clip's end is not before its start.
        const double start = std::max(0.0, Number(c, "start", 0, context, where));
        const double duration = std::max(0.0, Number(c, "duration", 0, context, where));
        // The clip is made before its assets are looked up, so one whose asset is missing still
        // exists and counts towards the duration.
        TimelineClip& clip = track.CreateClip(Text(c, "name"), start, duration);
        if (auto a = c.find("asset"); a != c.end()) clip.SetAsset(ReadClipAsset(*a, timeline, context, where));
        if (auto a = c.find("animationClip"); a != c.end() && !a->is_null()) {
          auto* anim = dynamic_cast<AnimationClip*>(context.resolver().Resolve(*a, AnimationClip::StaticType()));
          if (!anim) context.Problem(where + ": the animation clip was not found");
          clip.SetAnimationClip(anim);
        }
      }
    }
  }
  ReadMarkers(record, track, context, where);
  if (auto children = record.find("children"); children != record.end()) {
    // Leaving here keeps the clips and markers already read for this track.
    if (!children->is_array()) return context.Problem(where + ": 'children' is not a list");
    if (depth >= kMaxTrackDepth) return context.Problem(where + ": tracks nest too deep");
    for (const auto& c : *children) {
      if (!c.is_object()) {
        context.Problem(where + ": a child track is not a record");
        continue;
      }
      TrackAsset& child = track.CreateChild(Text(c, "name"), Text(c, "type"));
      ReadTrack(c, child, timeline, context, depth + 1);
    }
  }
}

Object* ReadTimeline(AssetReadContext& context) {
  const nlohmann::json& meta = context.meta();
  auto tracks = meta.find("tracks");
  // Checked before the timeline is made, so nothing has to be destroyed on this way out.
  if (tracks != meta.end() && !tracks->is_array()) {
    context.Problem("'tracks' is not a list");
    return nullptr;
  }
  auto* timeline = New<TimelineAsset>();
  timeline->SetName(context.objectName());
  if (meta.contains("duration")) timeline->SetFixedDuration(std::max(0.0, Number(meta, "duration", 0, context, "timeline")));
  if (tracks != meta.end()) {
    for (const auto& t : *tracks) {
      if (!t.is_object()) {
        context.Problem("a track is not a record");
        continue;
      }
      TrackAsset& track = timeline->CreateTrack(Text(t, "name"), Text(t, "type"));
      ReadTrack(t, track, *timeline, context, 1);
    }
  }
  // The check keeps markerTrack() from creating an empty marker track for a record without
  // markers.
  if (meta.contains("markers")) ReadMarkers(meta, timeline->markerTrack(), context, "timeline");
  return timeline;
}

}  // namespace

// The component is registered as well, so that a prefab record can name a director among its
// components.
void RegisterTimelineKinds() {
  AssetTypes::RegisterKind("TimelineAsset", TimelineAsset::StaticType(), ReadTimeline);
  AssetTypes::RegisterComponent<PlayableDirector>();
}

}  // namespace Runtime::Timeline
