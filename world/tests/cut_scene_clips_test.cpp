/*
 * Plays cut-scene timelines on a fake clock and checks what the clips, the marker receiver, the
 * director chain and some small scene components leave in transforms, materials and global render
 * settings. The fixture makes one director with an empty timeline and two named references; a test
 * adds tracks and clips, calls Play and advances the engine. A frame is 0.1 s and the first one
 * after Play evaluates time 0, so four frames reach 0.3 s. Components that read their fields on
 * waking are added to inactive objects, which are switched on once the fields are set.
 */
#include "world/cut_scene_clips.h"

#include <gtest/gtest.h>

#include <cmath>

#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/render/frame_trace.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/scene.h"
#include "runtime/scene/transform.h"
#include "runtime/ui/raw_image.h"

namespace {

using namespace Runtime;
using namespace Runtime::Timeline;

// Checks the four components one by one, because a single NaN or infinity spoils the whole
// rotation.
bool Finite(const Quaternion& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// Each test gets a fresh engine, director and timeline; the timeline has no length until the test
// adds a clip.
class CutSceneClipsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs before each test, so this registration is repeated within one process.
    RegisterCutSceneClips();
    engine.Start();
    cut = GameObject::Create("Cut");
    director = cut->AddComponent<PlayableDirector>();
    timeline = New<TimelineAsset>();
    director->SetPlayableAsset(timeline);
    flyer = GameObject::Create("Flyer");
    camera = GameObject::Create("FlyCamera");
    // These names are the link between clip and scene: Fly() writes "go" and "go2" into its asset,
    // and the director resolves them to these two objects.
    director->SetReferenceValue("go", flyer);
    director->SetReferenceValue("go2", camera);
  }
  void TearDown() override {
    // The scene and the render settings are static and outlive the fixture; without both resets
    // the fog values of one test would reach the next.
    SceneManager::Reset();
    RenderSettings::Reset();
  }
  // Puts one fly clip at time 0. The default of 5 s covers 50 frames, more than any fly test here
  // runs, so the clip is still active at the last check.
  FlyCgAsset* Fly(Vector3 pos, float totalTime, double duration = 5.0) {
    auto* asset = New<FlyCgAsset>();
    asset->go.exposedName = "go";
    asset->go2.exposedName = "go2";
    asset->pos = pos;
    asset->totalTime = totalTime;
    timeline->CreateTrack("Fly", kFlyCgTrack).CreateClip("fly", 0, duration).SetAsset(asset);
    return asset;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.RunFrame();
  }

  // Must stay declared before the engine: members are built in this order and destroyed in
  // reverse, and the engine is constructed on the clock.
  FakeClock clock{0.1};
  Engine engine{clock};
  GameObject* cut = nullptr;
  PlayableDirector* director = nullptr;
  TimelineAsset* timeline = nullptr;
  GameObject* flyer = nullptr;
  GameObject* camera = nullptr;
};

// A totalTime of 0 leaves out the elastic phase. At 10 units a second, a frame of 0.1 s moves the
// flyer 1 unit.
TEST_F(CutSceneClipsTest, WithoutAnElasticPhaseTheFlyHomesAtTenUnitsASecondAndSnaps) {
  Fly({0, 0, 10.2f}, 0);
  director->Play();
  // Graph start: the flyer faces the goal and the camera joins it there.
  EXPECT_NEAR(glm::distance(flyer->transform()->forward(), Vector3(0, 0, 1)), 0, 1e-5f);
  EXPECT_EQ(camera->transform()->position(), flyer->transform()->position());
  Frames(1);  // the first evaluation moves nothing
  Frames(3);
  EXPECT_NEAR(flyer->transform()->position().z, 3.0f, 1e-4f);
  EXPECT_NEAR(camera->transform()->position().z, 3.0f, 1e-4f);
  Frames(7);  // 9.7 from the goal's 10.2: within 0.5, placed on it
  // Ten moves of 1 unit would give 10.0, which is 0.2 short; exact equality holds because the goal
  // itself is assigned.
  EXPECT_EQ(flyer->transform()->position(), Vector3(0, 0, 10.2f));
  EXPECT_EQ(camera->transform()->position(), Vector3(0, 0, 10.2f));
  // Further frames must neither overshoot nor drift from the goal.
  Frames(2);
  EXPECT_EQ(flyer->transform()->position(), Vector3(0, 0, 10.2f));
}

// Default curves hold 1 on each axis, so the elastic phase flies the same straight line as the
// homing and the two phases join without a turn. That makes the angle left to turn zero, the case
// in which a division by it would give NaN.
TEST_F(CutSceneClipsTest, TheDefaultCurvesHeadForTheGoalAndFacingItAlreadyTakesTheGoalRotationAtOnce) {
  auto* asset = Fly({0, 0, 30}, 0.5f);
  for (const AnimationCurve* curve : {&asset->elasticX, &asset->elasticY, &asset->elasticZ}) {
    EXPECT_EQ(curve->Evaluate(0), 1);
    EXPECT_EQ(curve->Evaluate(0.7f), 1);
  }
  director->Play();
  Frames(1);
  Frames(3);  // straight at the goal, 1 unit a frame
  EXPECT_NEAR(flyer->transform()->position().z, 3.0f, 1e-4f);
  Frames(3);  // the elastic phase ends at 0.5 s; facing the goal, the angle is 0
  const Quaternion goal = flyer->transform()->rotation();
  EXPECT_TRUE(Finite(goal));
  // Mended: a frame without time no longer turns the rotations into NaN.
  director->Step(0.0f);
  EXPECT_TRUE(Finite(flyer->transform()->rotation()));
  EXPECT_TRUE(Finite(camera->transform()->rotation()));
  // The absolute value is needed because q and -q are the same rotation, with dot products of 1
  // and -1.
  EXPECT_NEAR(std::abs(glm::dot(camera->transform()->rotation(), goal)), 1.0f, 1e-5f);
  // Six moves are done by now, about 6 of the 30 units; 30 more frames cover the remaining 24 with
  // some to spare.
  Frames(30);
  EXPECT_EQ(flyer->transform()->position(), Vector3(0, 0, 30));
}

// Here the elastic phase ends with the flyer pointing away from the goal, so the homing has a real
// angle to close.
TEST_F(CutSceneClipsTest, AfterATurnedElasticPhaseTheHomingTurnsTowardsTheGoal) {
  auto* asset = Fly({10, 0, 10}, 0.3f);
  // The elastic goal swings along x first: x scaled by 0 at the start.
  asset->elasticX = AnimationCurve({{0, -1, 0, 0}, {1, -1, 0, 0}});
  director->Play();
  Frames(5);  // the elastic phase (0.3 s) is over
  Frames(1);
  // Turning from the raw rotation towards the goal's, never NaN.
  EXPECT_TRUE(Finite(flyer->transform()->rotation()));
  // The goal is about 14.1 units from the origin, so 40 frames at 1 unit each leave room for the
  // detour.
  Frames(40);
  EXPECT_EQ(flyer->transform()->position(), Vector3(10, 0, 10));
  const Vector3 forward = flyer->transform()->forward();
  // Looking from the origin straight at the goal would give 0.707; the low bound accepts a turn
  // that is not complete.
  EXPECT_GT(forward.x, 0.3f);  // it faces the goal's side
}

// The 2 s clip only gives the timeline its length, so playback does not end at the second marker.
// Without a rewind the four frames would read 0.3, and five more from 0.2 would read 0.7.
TEST_F(CutSceneClipsTest, AMarkerSendsTheTimelineBackToItsFirstMarker) {
  cut->AddComponent<MarkerRecieverRewind>();
  timeline->CreateTrack("Hold", "X").CreateClip("c", 0, 2);
  timeline->markerTrack().AddMarker(0.2, "start");
  timeline->markerTrack().AddMarker(0.6, "loop");
  director->Play();
  Frames(4);  // 0 .. 0.3 passes the first marker: back to it
  EXPECT_NEAR(director->time(), 0.2, 1e-6);
  Frames(5);  // on to 0.6 and back again
  EXPECT_NEAR(director->time(), 0.2, 1e-6);
  EXPECT_EQ(director->state(), PlayState::Playing);
}

// The receiver sits beside the director as before, but there is no first marker to go back to, so
// time runs on to 0.3.
TEST_F(CutSceneClipsTest, AMarkerOnATimelineWithoutMarkersChangesNothing) {
  cut->AddComponent<MarkerRecieverRewind>();
  TrackAsset& track = timeline->CreateTrack("Signals", "X");
  track.CreateClip("c", 0, 2);
  track.AddMarker(0.15, "signal");  // on a track: the timeline's marker track stays empty
  director->Play();
  Frames(4);
  EXPECT_NEAR(director->time(), 0.3, 1e-6);
}

// The chain component sits on its own object and knows both directors only through its two fields.
// The first timeline lasts 0.35 s, between two frames, so its end is met by holding the time there
// and not by a frame landing on it.
TEST_F(CutSceneClipsTest, NextPlaysWhenTheCurrentTimelineReachesItsEnd) {
  GameObject* second = GameObject::Create("Second");
  auto* next = second->AddComponent<PlayableDirector>();
  auto* other = New<TimelineAsset>();
  other->CreateTrack("T", "X").CreateClip("c", 0, 1);
  next->SetPlayableAsset(other);
  timeline->CreateTrack("T", "X").CreateClip("c", 0, 0.35);
  director->SetExtrapolationMode(DirectorWrapMode::Hold);
  auto* chain = GameObject::Create("Chain")->AddComponent<CGNext>();
  chain->current = director;
  chain->next = next;
  LogCapture log;
  director->Play();
  Frames(4);  // 0 .. 0.3
  EXPECT_EQ(next->state(), PlayState::Paused);
  Frames(2);  // held at 0.35
  EXPECT_EQ(director->state(), PlayState::Paused);
  EXPECT_EQ(next->state(), PlayState::Playing);
  EXPECT_EQ(log.Count(LogType::Log, "Play: Second"), 1);

  // A looping timeline wraps before it is ever within 0.0001 s of its end.
  next->Stop();
  director->SetExtrapolationMode(DirectorWrapMode::Loop);
  director->Play();
  // 20 frames are about 2 s, which is more than five passes through the 0.35 s timeline.
  Frames(20);
  EXPECT_EQ(next->state(), PlayState::Paused);
  EXPECT_EQ(log.Count(LogType::Log, "Play: Second"), 1);
}

// The clip starts at 0.15 s: the second frame, at 0.1, is before it and the third, at 0.2, is
// inside it.
TEST_F(CutSceneClipsTest, TheSkeletonSwitchRestartsTheGraphicOnItsAnimation) {
  GameObject* ui = GameObject::Create("Skel");
  // Inactive while it is set up, so the graphic wakes with "idle" as its starting animation.
  ui->SetActive(false);
  auto* skel = ui->AddComponent<UI::SkeletonGraphic>();
  skel->startingAnimation = "idle";
  ui->SetActive(true);
  auto* asset = New<ActionChangeAsset>();
  asset->skelg.exposedName = "skel";
  asset->animName = "wave";
  director->SetReferenceValue("skel", ui);  // the object: its graphic is taken
  timeline->CreateTrack("Switch", kActionChangeTrack).CreateClip("wave", 0.15, 1).SetAsset(asset);
  director->Play();
  Frames(2);
  EXPECT_EQ(skel->currentAnimation(), "idle");
  Frames(1);
  EXPECT_EQ(skel->currentAnimation(), "wave");
  EXPECT_EQ(skel->initializations().back(), "wave (overwrite)");
}

// Four independent checks share one engine; the order matters only within each of them.
TEST_F(CutSceneClipsTest, SmallComponentsFollowFogDissolveAndFade) {
  // The follower, after the other updates.
  GameObject* target = GameObject::Create("Target");
  target->transform()->SetPosition({1, 2, 3});
  target->transform()->SetRotation(EulerToQuaternion({0, 90, 0}));
  auto* follow = GameObject::Create("Follower")->AddComponent<AttachTransform>();
  follow->target = target->transform();
  follow->offset = {0, 0, 1};
  follow->rotation = {10, 0, 0};
  Frames(1);
  // The offset is taken in the target's space: a quarter turn about y carries (0, 0, 1) to (1, 0,
  // 0), and (1, 2, 3) plus that is (2, 2, 3).
  EXPECT_NEAR(glm::distance(follow->transform()->position(), Vector3(2, 2, 3)), 0, 1e-5f);
  // The target's rotation comes first and the follower's own is applied inside it; the reverse
  // product would be another rotation.
  EXPECT_NEAR(std::abs(glm::dot(follow->transform()->rotation(), EulerToQuaternion({0, 90, 0}) *
                                                                      EulerToQuaternion({10, 0, 0}))),
              1.0f, 1e-5f);

  // Fog, saved and put back; whether fog is on is not touched.
  RenderSettings::fogColor = {0.1f, 0.2f, 0.3f, 1};
  // These values differ from the ones the component sets, so a restore that missed one would show.
  RenderSettings::fogMode = FogMode::Exponential;
  RenderSettings::fogStartDistance = 5;
  RenderSettings::fogEndDistance = 50;
  GameObject* fogObject = GameObject::Create("Fog");
  fogObject->SetActive(false);
  auto* fog = fogObject->AddComponent<CGCameraFog>();
  fog->color = {1, 0, 0, 1};
  fog->start = 1;
  fog->end = 9;
  // Enabling saves the current settings and then applies the component's, so its fields must be
  // set by now.
  fogObject->SetActive(true);
  EXPECT_EQ(RenderSettings::fogColor, (Color{1, 0, 0, 1}));
  EXPECT_EQ(RenderSettings::fogMode, FogMode::Linear);
  EXPECT_EQ(RenderSettings::fogEndDistance, 9);
  fog->SetEnabled(false);
  EXPECT_EQ(RenderSettings::fogColor, (Color{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_EQ(RenderSettings::fogMode, FogMode::Exponential);
  EXPECT_EQ(RenderSettings::fogStartDistance, 5);
  EXPECT_EQ(RenderSettings::fogEndDistance, 50);
  EXPECT_FALSE(RenderSettings::fog);

  // Dissolve: read from the raw image's material at creation, written back every frame.
  auto* material = New<Material>(New<Shader>("UI/Dissolve"));
  // The property names are matched as strings, so the spelling has to agree with the component's
  // own list.
  material->SetFloat("_DissloveAmount", 0.25f);
  material->SetColor("_MainColor", {0.5f, 0.5f, 0.5f, 1});
  GameObject* imageObject = GameObject::Create("Image");
  imageObject->SetActive(false);
  imageObject->AddComponent<UI::RawImage>()->SetMaterial(material);
  auto* dissolve = imageObject->AddComponent<CGImageDissolve>();
  imageObject->SetActive(true);
  EXPECT_EQ(dissolve->dissolveAmount, 0.25f);
  EXPECT_EQ(dissolve->mainColor, (Color{0.5f, 0.5f, 0.5f, 1}));
  dissolve->dissolveAmount = 0.75f;
  dissolve->uvDissolveSpeed = {1, 2, 3, 4};
  dissolve->dissloveOutlineStep = 0.1f;
  Frames(1);
  EXPECT_EQ(material->GetFloat("_DissloveAmount"), 0.75f);
  EXPECT_EQ(material->GetVector("_UVDissolveSpeed"), Vector4(1, 2, 3, 4));
  EXPECT_EQ(material->GetFloat("_DissloveOutlineStep"), 0.1f);
  EXPECT_EQ(material->GetColor("_DissloveOutlineColor"), (Color{0, 0, 0, 1}));  // read as unset
  // Two properties were set by hand; the others exist because the component's update wrote them.
  for (const char* name : CGImageDissolve::kPropertyNames) EXPECT_TRUE(material->HasProperty(name)) << name;

  // The map fade switch.
  auto* fade = GameObject::Create("Fade")->AddComponent<CGMapDiffuseFade>();
  EXPECT_EQ(RenderDevice::GlobalValue("_MapDiffuseFade"), "1");
  fade->SetEnabled(false);
  EXPECT_EQ(RenderDevice::GlobalValue("_MapDiffuseFade"), "0");
}

}  // namespace
