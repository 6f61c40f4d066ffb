/*
 * Drives a PlayableDirector through whole frames on a fake clock and compares what happened with
 * an expected list of journal lines. JournalAsset makes a JournalBehaviour when the graph is
 * built, and both write through Note into the vector that the global journal pointer names at that
 * moment. The DirectorTest cases build their timeline in code, while the last test loads one from
 * an in-memory bundle. The clock steps 0.1 s a frame and the first frame after Play evaluates
 * without advancing, so n frames reach (n - 1) * 0.1 s unless the timeline ends, wraps or is
 * rewound.
 */
#include "runtime/timeline/playable_director.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/assets/asset_bundle.h"
#include "runtime/assets/asset_types.h"
#include "runtime/assets/bundle_file.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/scene.h"
#include "runtime/scene/transform.h"

namespace {

using namespace Runtime;
using namespace Runtime::Timeline;

// Points at a vector owned by the running test. Behaviours are created inside the director's graph
// build, so they reach that vector through this global.
std::vector<std::string>* journal = nullptr;

// Drops the line when no journal is set, so a callback that comes after teardown writes nothing.
void Note(std::string line) {
  if (journal) journal->push_back(std::move(line));
}

// Turns each callback into one line that starts with the name, so a test can compare both the
// callbacks and their order across clips.
class JournalBehaviour final : public PlayableBehaviour {
 public:
  explicit JournalBehaviour(std::string name) : name_(std::move(name)) {}
  void OnGraphStart(Playable&) override { Note(name_ + " graph start"); }
  void OnGraphStop(Playable&) override { Note(name_ + " graph stop"); }
  void OnBehaviourPlay(Playable&, const FrameData& f) override {
    // Clip time is written in whole milliseconds. Adding 0.5 before the cast rounds to the
    // nearest: 0.3 - 0.25 can come out a hair under 0.05, and a bare cast would then give 49
    // instead of 50.
    Note(name_ + " play " + std::to_string(static_cast<int>(f.time * 1000 + 0.5)));
  }
  void OnBehaviourPause(Playable&, const FrameData&) override { Note(name_ + " pause"); }
  void PrepareFrame(Playable&, const FrameData& f) override {
    Note(name_ + " frame " + std::to_string(static_cast<int>(f.time * 1000 + 0.5)));
  }

 private:
  std::string name_;
};

// A clip asset whose behaviour writes to the journal; `target` is a named
// scene reference resolved at graph build.
class JournalAsset final : public PlayableAsset {
  RUNTIME_OBJECT(JournalAsset, PlayableAsset)
 public:
  JournalAsset() = default;
  std::unique_ptr<PlayableBehaviour> CreatePlayable(PlayableDirector& director, GameObject*) override {
    // Runs during the graph build, so a reference set on the director after that is not seen here.
    // When the name resolves to null the line is just the label and "built".
    GameObject* resolved = target.Resolve(director);
    Note(label + " built" + (resolved ? " with " + resolved->name() : ""));
    return std::make_unique<JournalBehaviour>(label);
  }
  // The names given here are the keys a bundle record uses for the fields, as "label" in the
  // bundle test.
  void VisitFields(FieldVisitor& v) override {
    Visit(v, "label", label);
    Visit(v, "target", target);
  }
  std::string label;
  ExposedReference<GameObject> target;
};

// The marker test adds this to the director's own object, where it is told of the markers that
// playback passes.
class Rewinder final : public MonoBehaviour, public INotificationReceiver {
  RUNTIME_OBJECT(Rewinder, MonoBehaviour)
 public:
  void OnNotify(Playable& origin, const Marker& marker) override {
    Note("marker " + marker.name);
    // Negative means no rewind, so 0 stays usable as a target. The field is cleared after one
    // jump; otherwise the same marker would send playback back each time it was passed.
    if (rewindTo >= 0) {
      origin.director->SetTime(rewindTo);
      rewindTo = -1;
    }
  }
  double rewindTo = -1;
};

// Gives each test a started engine, a director on a new object and an empty timeline not yet
// assigned to it, so that tracks can be added before SetPlayableAsset.
class DirectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    journal = &lines;
    AssetTypes::Register<JournalAsset>();
    engine.Start();
    go = GameObject::Create("Cut");
    director = go->AddComponent<PlayableDirector>();
    timeline = New<TimelineAsset>();
  }
  // The scene is reset while the journal still points at a live vector, so callbacks during the
  // reset have somewhere to write. The pointer is cleared afterwards because lines dies with the
  // fixture.
  void TearDown() override {
    SceneManager::Reset();
    journal = nullptr;
  }
  JournalAsset* Asset(std::string label) {
    auto* a = New<JournalAsset>();
    a->label = std::move(label);
    return a;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.RunFrame();
  }

  std::vector<std::string> lines;
  // Declared before engine, which is constructed from it. Members are destroyed in reverse order,
  // so the clock also outlives the engine.
  FakeClock clock{0.1};
  Engine engine{clock};
  GameObject* go = nullptr;
  PlayableDirector* director = nullptr;
  TimelineAsset* timeline = nullptr;
};

TEST_F(DirectorTest, ClipsRunTheirCallbacksInTimeAndTheTimelineStopsAtItsEnd) {
  TrackAsset& track = timeline->CreateTrack("Custom", "FlyCgTrack");
  // The clips meet at 0.25 and the second ends at 0.25 + 0.2 = 0.45. Both times fall between clock
  // steps, so the change of clip and the end are each met partway through a step.
  track.CreateClip("a", 0.0, 0.25).SetAsset(Asset("a"));
  track.CreateClip("b", 0.25, 0.2).SetAsset(Asset("b"));
  director->SetPlayableAsset(timeline);
  EXPECT_DOUBLE_EQ(director->duration(), 0.45);
  director->Play();
  EXPECT_EQ(director->state(), PlayState::Playing);
  EXPECT_EQ(lines, (std::vector<std::string>{"a built", "b built", "a graph start", "b graph start"}));
  lines.clear();
  Frames(1);  // the first evaluation is at time 0
  EXPECT_EQ(lines, (std::vector<std::string>{"a play 0", "a frame 0"}));
  lines.clear();
  // The step to 0.3 leaves a and enters b in one frame: a is paused before b plays, and b starts
  // at 0.3 - 0.25 = 50 ms, not at 0.
  Frames(3);  // 0.1, 0.2, 0.3
  EXPECT_EQ(lines, (std::vector<std::string>{"a frame 100", "a frame 200", "a pause", "b play 50", "b frame 50"}));
  lines.clear();
  // The last step would reach 0.5 but is evaluated at 0.45, which gives b a final frame at 0.45 -
  // 0.25 = 200 ms before its pause and the graph stop.
  Frames(2);  // 0.4, then the end at 0.45
  EXPECT_EQ(lines, (std::vector<std::string>{"b frame 150", "b frame 200", "b pause", "a graph stop", "b graph stop"}));
  EXPECT_EQ(director->state(), PlayState::Paused);
  EXPECT_FALSE(director->graphValid());
  EXPECT_EQ(director->time(), 0);
}

TEST_F(DirectorTest, HoldKeepsPlayingAtTheEndAndLoopWraps) {
  TrackAsset& track = timeline->CreateTrack("Custom", "X");
  track.CreateClip("a", 0.0, 0.25).SetAsset(Asset("a"));
  director->SetPlayableAsset(timeline);
  director->SetExtrapolationMode(DirectorWrapMode::Hold);
  director->Play();
  // The fourth frame would be at 0.3 and is held at 0.25; the last two stay there with the state
  // still Playing.
  Frames(6);
  EXPECT_EQ(director->state(), PlayState::Playing);
  EXPECT_DOUBLE_EQ(director->time(), 0.25);
  // Stop also returns the time to 0, which the frame times listed below rely on.
  director->Stop();
  director->SetExtrapolationMode(DirectorWrapMode::Loop);
  director->Play();
  Frames(4);  // 0, 0.1, 0.2, 0.3 -> 0.05
  EXPECT_EQ(director->state(), PlayState::Playing);
  EXPECT_NEAR(director->time(), 0.05, 1e-6);
}

TEST_F(DirectorTest, NamedReferencesResolveAtGraphBuildAndBindingsFollowTracks) {
  GameObject* hero = GameObject::Create("Hero");
  JournalAsset* a = Asset("a");
  a->target.exposedName = "hero";
  TrackAsset& track = timeline->CreateTrack("Custom", "X");
  track.CreateClip("a", 0.0, 1.0).SetAsset(a);
  director->SetPlayableAsset(timeline);
  // Starts as true so that the check below proves the call itself writes false for an unknown
  // name.
  bool valid = true;
  EXPECT_EQ(director->GetReferenceValue("hero", valid), nullptr);
  EXPECT_FALSE(valid);
  // Set before Play, because the clip's target is looked up while the graph is built.
  director->SetReferenceValue("hero", hero);
  director->SetGenericBinding(&track, hero);
  EXPECT_EQ(director->GetGenericBinding(&track), hero);
  director->Play();
  EXPECT_EQ(lines.front(), "a built with Hero");
  director->ClearGenericBinding(&track);
  EXPECT_EQ(director->GetGenericBinding(&track), nullptr);
}

TEST_F(DirectorTest, MutedTracksAndTheirChildrenRunNothing) {
  TrackAsset& group = timeline->CreateTrack("Group", std::string(kGroupTrack));
  TrackAsset& child = group.CreateChild("Inner", "X");
  child.CreateClip("c", 0.0, 1.0).SetAsset(Asset("c"));
  TrackAsset& other = timeline->CreateTrack("Other", "X");
  other.CreateClip("o", 0.0, 1.0).SetAsset(Asset("o"));
  // Outputs: every track but the group, parents first.
  const auto outputs = timeline->outputs();
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_EQ(outputs[0].streamName, "Inner");
  EXPECT_EQ(outputs[1].sourceObject, &other);
  // Only the group gets the flag; the child reports it by looking up through its parents. It is
  // set before Play so that the graph is built with it.
  group.SetMuted(true);
  EXPECT_TRUE(child.mutedInHierarchy());
  director->SetPlayableAsset(timeline);
  director->Play();
  Frames(2);
  // With position 0, rfind matches only at the start of a line, so this finds lines labelled c.
  // Even "c built" must be absent: a muted clip's asset is not asked for a behaviour.
  for (const std::string& line : lines) EXPECT_EQ(line.rfind("c ", 0), std::string::npos) << line;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "o play 0"), lines.end());
}

TEST_F(DirectorTest, AnimationTracksSampleCurvesAndActivationTracksSwitchObjects) {
  auto* clip = New<AnimationClip>();
  clip->SetLength(1.0f);
  // Curve paths are relative to the bound object: empty is the object itself, "Arm" its child of
  // that name.
  ASSERT_TRUE(clip->SetCurve("", "localPosition.x", AnimationCurve::Linear(0, 0, 1, 10)));
  ASSERT_TRUE(clip->SetCurve("Arm", "localEulerAngles.y", AnimationCurve::Linear(0, 0, 1, 90)));
  EXPECT_FALSE(clip->SetCurve("", "m_Color.r", AnimationCurve::Linear(0, 0, 1, 1)));
  GameObject* hero = GameObject::Create("Hero");
  GameObject* arm = GameObject::Create("Arm");
  arm->transform()->SetParent(hero->transform(), false);
  GameObject* prop = GameObject::Create("Prop");
  TrackAsset& anim = timeline->CreateTrack("Hero", std::string(kAnimationTrack));
  anim.CreateClip("walk", 0.0, 1.0).SetAnimationClip(clip);
  TrackAsset& activation = timeline->CreateTrack("Prop", std::string(kActivationTrack));
  // Covers 0.2 to 0.4 s. The clip has no asset, since the track switches the bound object by the
  // clip's range alone.
  activation.CreateClip("on", 0.2, 0.2);
  director->SetPlayableAsset(timeline);
  director->SetGenericBinding(&anim, hero->transform());
  director->SetGenericBinding(&activation, prop);
  director->Play();
  Frames(1);
  EXPECT_FALSE(prop->activeSelf());
  // At 0.3 s the line from 0 to 10 gives x = 3, and the prop is inside its range. Two more frames
  // reach 0.5 s, past the range, and switch it off.
  Frames(3);  // 0.3
  EXPECT_NEAR(hero->transform()->localPosition().x, 3.0f, 0.6f);
  EXPECT_GT(arm->transform()->localEulerAngles().y, 5.0f);
  EXPECT_TRUE(prop->activeSelf());
  Frames(2);
  EXPECT_FALSE(prop->activeSelf());
  // An empty curve removes the binding.
  EXPECT_TRUE(clip->SetCurve("", "localPosition.x", AnimationCurve()));
  EXPECT_EQ(clip->FindCurve("", "localPosition.x"), nullptr);
  // Of the two curves accepted above, the arm's is left.
  EXPECT_EQ(clip->curves().size(), 1u);
}

TEST_F(DirectorTest, MarkersNotifyReceiversAndARewindJumpsBack) {
  auto* rewinder = go->AddComponent<Rewinder>();
  // The clip runs to 1.0 s, past both markers, so the timeline does not end during the test.
  timeline->CreateTrack("Custom", "X").CreateClip("a", 0.0, 1.0).SetAsset(Asset("a"));
  timeline->markerTrack().AddMarker(0.25, "first");
  timeline->markerTrack().AddMarker(0.55, "second");
  director->SetPlayableAsset(timeline);
  director->Play();
  Frames(3);  // 0, 0.1, 0.2
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "marker first"), 0);
  Frames(1);  // 0.3 passes the first
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "marker first"), 1);
  // Set only after the first marker has passed, since Rewinder acts on the next marker whatever
  // its name.
  rewinder->rewindTo = 0.25;
  Frames(3);  // 0.4, 0.5, 0.6 passes the second: back to 0.25
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "marker second"), 1);
  // SetTime was called from inside the notification, and its value must survive the rest of that
  // frame instead of being overwritten with 0.6.
  EXPECT_DOUBLE_EQ(director->time(), 0.25);
  Frames(1);
  EXPECT_NEAR(director->time(), 0.35, 1e-6);
}

TEST_F(DirectorTest, PauseStopsTheActiveClipsAndPlayResumesThem) {
  timeline->CreateTrack("Custom", "X").CreateClip("a", 0.0, 1.0).SetAsset(Asset("a"));
  director->SetPlayableAsset(timeline);
  director->Play();
  Frames(2);
  lines.clear();
  // The clip's pause is reported within the call, with no frame needed.
  director->Pause();
  EXPECT_EQ(lines, std::vector<std::string>{"a pause"});
  Frames(3);
  EXPECT_NEAR(director->time(), 0.1, 1e-6);
  director->SetTime(0.5);
  director->Play();
  // The first frame after Play evaluates at the time that was set, without adding a step, hence
  // 500 and not 600.
  Frames(1);
  EXPECT_EQ(lines.back(), "a frame 500");
}

TEST_F(DirectorTest, ATimelineDestroyedWhilePlayingDropsTheGraphWithoutCallbacks) {
  timeline->CreateTrack("Custom", "X").CreateClip("a", 0.0, 1.0).SetAsset(Asset("a"));
  director->SetPlayableAsset(timeline);
  director->Play();
  Frames(2);
  lines.clear();
  // The tracks and clips that the running graph was built from die with the timeline. The director
  // has to let go of them without calling the behaviours, and the later Pause and Stop must find
  // nothing to report.
  Object::DestroyImmediate(timeline);
  Frames(2);
  director->Pause();
  director->Stop();
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(director->graphValid());
  EXPECT_EQ(director->state(), PlayState::Paused);
}

// The bundle kind: tracks, clips with inline or shared assets, children,
// markers, bindings by track name.
TEST(TimelineBundle, ReadsTracksClipsMarkersAndTheDirectorsBindings) {
  std::vector<std::string> lines;
  // This test has no fixture, so it sets and clears the journal by hand.
  journal = &lines;
  AssetTypes::Register<JournalAsset>();
  FakeClock clock(0.1);
  Engine engine(clock);
  engine.Start();
  BundleFile::Contents writer{"cg/test", {}};
  auto add = [&](std::string name, std::string tag, std::string meta) {
    writer.entries.push_back({std::move(name), std::move(tag), std::move(meta), {}});
  };
  add("shared.asset", "JournalAsset", R"({"label": "shared"})");
  add("walk.anim", "AnimationClip",
             R"({"length": 1, "curves": [{"path": "", "property": "localPosition.z", "keys": [[0, 0], [1, 4]]}]})");
  add("intro.playable", "TimelineAsset", R"({
    "markers": [{"time": 0.5, "name": "loop"}],
    "tracks": [
      {"name": "Hero", "type": "AnimationTrack", "clips": [{"name": "walk", "start": 0, "duration": 1,
        "animationClip": {"asset": "walk.anim"}}]},
      {"name": "Group", "type": "GroupTrack", "muted": true, "children": [
        {"name": "Fly", "type": "FlyCgTrack", "clips": [
          {"start": 0.5, "duration": 2, "asset": {"class": "JournalAsset", "fields": {"label": "inline"}}},
          {"start": 3, "duration": 1, "asset": {"asset": "shared.asset"}}]}]},
      {"name": "Bad", "clips": [{"start": "soon"}, {"asset": {"class": "Nothing"}}]}
    ]})");
  // Objects are named by their index in this list: "object": 1 is Hero, and "parent": 0 puts it
  // under Cut.
  add("cut.prefab", "GameObject", R"({"objects": [
    {"name": "Cut", "components": [{"type": "PlayableDirector", "fields": {
      "playableAsset": {"asset": "intro.playable"}, "extrapolationMode": 0,
      "bindings": [{"track": "Hero", "value": {"object": 1}}],
      "references": [{"name": "hero", "value": {"object": 1}}]}}]},
    {"name": "Hero", "parent": 0}]})");
  // Has to exist before the timeline is loaded, because the warning checked below is raised during
  // the load.
  LogCapture log;
  AssetBundle* bundle = AssetBundle::LoadFromMemory(BundleFile::Encode(writer));
  ASSERT_NE(bundle, nullptr);
  auto* timeline = dynamic_cast<TimelineAsset*>(bundle->LoadAsset("intro.playable", TimelineAsset::StaticType()));
  ASSERT_NE(timeline, nullptr);
  ASSERT_EQ(timeline->tracks().size(), 3u);
  EXPECT_EQ(timeline->tracks()[0]->clips()[0]->animationClip()->curves().size(), 1u);
  const TrackAsset& fly = *timeline->tracks()[1]->children()[0];
  EXPECT_EQ(fly.type(), "FlyCgTrack");
  EXPECT_TRUE(fly.mutedInHierarchy());
  ASSERT_EQ(fly.clips().size(), 2u);
  EXPECT_EQ(static_cast<JournalAsset*>(fly.clips()[0]->asset())->label, "inline");
  EXPECT_EQ(static_cast<JournalAsset*>(fly.clips()[1]->asset())->label, "shared");
  // The latest end is that of the second Fly clip, 3 + 1 = 4. Its track is muted through the group
  // and still counts.
  EXPECT_DOUBLE_EQ(timeline->duration(), 4.0);
  ASSERT_NE(timeline->markerTrackIfAny(), nullptr);
  EXPECT_EQ(timeline->markerTrackIfAny()->markers()[0].name, "loop");
  // Both problems arrive joined in one warning for the asset, and the timeline loads all the same
  // with the Bad track in it.
  EXPECT_TRUE(log.Has(LogType::Warning, "AssetBundle 'cg/test': asset 'intro.playable': track 'Bad': 'start' is not a "
                                        "finite number; track 'Bad': 'Nothing' is not a clip asset"))
      ;

  auto* prefab = dynamic_cast<GameObject*>(bundle->LoadAsset("cut.prefab", GameObject::StaticType()));
  ASSERT_NE(prefab, nullptr);
  GameObject* cut = Instantiate(prefab);
  auto* director = cut->GetComponent<PlayableDirector>();
  ASSERT_NE(director, nullptr);
  EXPECT_EQ(director->playableAsset(), timeline);
  EXPECT_EQ(director->extrapolationMode(), DirectorWrapMode::Hold);
  Transform* hero = cut->transform()->Find("Hero");
  // The binding has to lead to the Hero of the instantiated copy, not to the one in the prefab.
  EXPECT_EQ(director->GetGenericBinding(timeline->tracks()[0].get()), hero->gameObject());
  bool valid = false;
  EXPECT_EQ(director->GetReferenceValue("hero", valid), hero->gameObject());
  director->Play();
  for (int i = 0; i < 6; ++i) engine.RunFrame();
  // Six frames reach 0.5 s, halfway between the keys (0, 0) and (1, 4), so z is near 2.
  EXPECT_NEAR(hero->localPosition().z, 4 * 0.5f, 0.8f);
  bundle->Unload(true);
  SceneManager::Reset();
  journal = nullptr;
}

}  // namespace
