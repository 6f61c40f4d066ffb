/*
 * Exercises the controller that prepares and plays a cut-scene: it aims the fly path, retimes
 * clips, replaces curves, mutes tracks, binds actors and reports the end of playback, from C++ and
 * from Lua. The fixture builds a timeline on an inactive object and then wakes it, so the
 * controller starts with its director and asset in place. The placeholder tests take a longer
 * path: enabling a placeholder requests an actor from the pool, Settle lets the request finish,
 * and the loaded actor is bound to the controller's tracks.
 */
#include "world/cut_scene_controller.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "actors/pool/tests/pool_fixture.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/lua/lua_exception.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/lua/lua_state.h"
#include "runtime/scene/scene.h"
#include "world/cut_scene_clips.h"
#include "world/cut_scene_controller_lua.h"

namespace {

using namespace Runtime::Timeline;
using Runtime::GameObject;
using Runtime::Vector3;

// A fixture cut-scene: a fly track, the hero's animation track of three
// clips, an effects group with a nested "Spark" track beside a top-level one.
class CutSceneControllerTest : public ActorsTest::PoolTest {
 protected:
  // The pool fixture comes up first, then the engine, then the cut-scene, which stays inactive
  // until the timeline is complete.
  void SetUp() override {
    ActorsTest::PoolTest::SetUp();
    RegisterCutSceneController();
    engine.Start();
    cg = GameObject::Create("CG");
    cg->SetActive(false);
    director = cg->AddComponent<PlayableDirector>();
    controller = cg->AddComponent<CGController>();
    timeline = Runtime::New<TimelineAsset>();
    fly = Runtime::New<FlyCgAsset>();
    // The clip finds its flying object through this name; SetMoveBhv is expected to put the actor
    // behind it.
    fly->go.exposedName = "flyer";
    fly->totalTime = 2;
    flyTrack = &timeline->CreateTrack("Fly", kFlyCgTrack);
    flyTrack->CreateClip("fly", 0, 1).SetAsset(fly);
    hero = &timeline->CreateTrack("Hero", std::string(kAnimationTrack));
    // Three clips of 1 s at 0, 1 and 2, so the timeline ends at 3 s; tests that wait for the end
    // run 40 frames, about 4 s.
    for (int i = 0; i < 3; ++i) {
      auto* anim = Runtime::New<Runtime::AnimationClip>();
      anim->SetLength(1);
      hero->CreateClip("c" + std::to_string(i), i, 1).SetAnimationClip(anim);
    }
    TrackAsset& fx = timeline->CreateTrack("FX", std::string(kGroupTrack));
    // The same name as the top-level track, one level down, so that a search by name has to find
    // both.
    nested = &fx.CreateChild("Spark", "X");
    topSpark = &timeline->CreateTrack("Spark", "X");
    // A track that is not an animation track, for the case in which AddActor must refuse.
    timeline->CreateTrack("Sound", "AudioTrack");
    director->SetPlayableAsset(timeline);
    cg->SetActive(true);
    actor = GameObject::Create("Actor");
  }
  void TearDown() override {
    // The cut-scene goes first, together with the placeholders parented under it, while the pool
    // fixture is still up; the scene is reset last.
    Runtime::Object::DestroyImmediate(cg);
    ActorsTest::PoolTest::TearDown();
    Runtime::SceneManager::Reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.RunFrame();
  }

  // Declared before the engine, which is constructed on it, and therefore destroyed after it.
  Runtime::FakeClock clock{0.1};
  Runtime::Engine engine{clock};
  GameObject* cg = nullptr;
  PlayableDirector* director = nullptr;
  CGController* controller = nullptr;
  TimelineAsset* timeline = nullptr;
  FlyCgAsset* fly = nullptr;
  TrackAsset* flyTrack = nullptr;
  TrackAsset* hero = nullptr;
  TrackAsset* nested = nullptr;
  TrackAsset* topSpark = nullptr;
  GameObject* actor = nullptr;
};

// The actor starts at the origin, so the goal's distance is 30 and the fly clip takes 30 / 10 + 2
// + 1 = 6 s.
TEST_F(CutSceneControllerTest, TheFlyPathIsAimedAndTheAnimationClipsRetimed) {
  EXPECT_EQ(controller->director.Get(), director);
  // 30 units from the goal: 3 s, plus the elastic phase's 2 and 1 more.
  EXPECT_TRUE(controller->SetMoveBhv(actor, 30, 0, 0));
  EXPECT_DOUBLE_EQ(flyTrack->clips()[0]->duration, 6.0);
  EXPECT_EQ(fly->pos, Vector3(30, 0, 0));
  bool valid = false;
  // The actor is needed in two places: as the reference the fly clip resolves by name and as the
  // binding of the track itself.
  EXPECT_EQ(director->GetReferenceValue("flyer", valid), actor);
  EXPECT_EQ(director->GetGenericBinding(flyTrack), actor);
  EXPECT_DOUBLE_EQ(hero->clips()[1]->duration, 5.5);
  // The third clip started at 2; it has to move along with the longer second one, or the two would
  // overlap.
  EXPECT_DOUBLE_EQ(hero->clips()[2]->start, hero->clips()[1]->end());
  EXPECT_DOUBLE_EQ(hero->clips()[0]->duration, 1.0);  // untouched
}

// Each string holds the values for one axis at the times 0, 1, 2, 3 and 4. An empty string leaves
// that axis alone, and three empty ones ask for a flight without an elastic phase.
TEST_F(CutSceneControllerTest, FlyCurvesAreReplacedOrTheElasticPhaseDroppedOnEveryFlyClip) {
  auto* second = Runtime::New<FlyCgAsset>();
  second->totalTime = 3;
  flyTrack->CreateClip("fly2", 1, 1).SetAsset(second);
  // The space after a comma is accepted, and so is a sixth value: the curve still reads 4 at time
  // 4.
  EXPECT_TRUE(controller->ModifyFlyCurve(std::string("0, 1.5, 2, 3, 4, 99"), std::string(""), std::string("")));
  EXPECT_EQ(fly->elasticX.Evaluate(1), 1.5f);
  EXPECT_EQ(second->elasticX.Evaluate(4), 4.0f);
  EXPECT_EQ(fly->elasticY.Evaluate(2), 1.0f);  // left as it was
  // Mended: every fly clip loses its elastic phase, not only the first.
  EXPECT_FALSE(controller->ModifyFlyCurve(std::string(""), std::string(""), std::string("")));
  EXPECT_EQ(fly->totalTime, 0);
  EXPECT_EQ(second->totalTime, 0);
  EXPECT_FALSE(controller->ModifyFlyCurve(std::nullopt, std::nullopt, std::nullopt));
  // In turn: too few values, a letter, the wrong separator, an unfinished list of numbers in the
  // form of nan, a cut-off exponent and an empty field.
  for (const char* bad : {"1,2,3,4", "1,2,x,4,5", "1;2;3;4;5", "1,2,3,4,nan", "1,2,3,4,1e", "1,,3,4,5"})
    EXPECT_THROW(controller->ModifyFlyCurve(std::string(bad), std::string(""), std::string("")), std::invalid_argument)
        << bad;
  // Null is accepted for the three axes together, as above, but not beside a string that holds
  // values.
  EXPECT_THROW(controller->ModifyFlyCurve(std::string("1,2,3,4,5"), std::nullopt, std::string("")),
               std::invalid_argument);
  EXPECT_EQ(fly->elasticX.Evaluate(1), 1.5f);  // nothing changed by a refused call
}

// Mended: each clip of the track takes the curve and is reset by restCurves.
TEST_F(CutSceneControllerTest, ACurveGoesOnEveryClipOnceUntilTheCurvesAreReset) {
  // The value at index i becomes the key at time i, so reading the curve at 2 gives 2.
  EXPECT_TRUE(controller->ModifyCurve("Hero", "localPosition.y", "0,1,2,3,4"));
  // One entry for each of the three hero clips. The entries record which clips have been changed,
  // until restCurves clears them.
  EXPECT_EQ(controller->clipMap.size(), 3u);
  for (const auto& clip : hero->clips())
    EXPECT_EQ(clip->animationClip()->FindCurve("", "localPosition.y")->Evaluate(2), 2.0f);
  // A second curve for the same property is refused while the first is in place, and the first
  // stays readable.
  EXPECT_THROW(controller->ModifyCurve("Hero", "localPosition.y", "5,5,5,5,5"), std::invalid_argument);
  EXPECT_EQ(hero->clips()[0]->animationClip()->FindCurve("", "localPosition.y")->Evaluate(2), 2.0f);
  controller->restCurves();
  EXPECT_TRUE(controller->clipMap.empty());
  for (const auto& clip : hero->clips()) {
    const Runtime::AnimationCurve* flat = clip->animationClip()->FindCurve("", "localPosition.y");
    ASSERT_NE(flat, nullptr);  // flat 0 curves, as written
    EXPECT_EQ(flat->length(), 5);
    EXPECT_EQ(flat->Evaluate(3), 0.0f);
  }
  // The same call that was refused above now succeeds, because the reset emptied the map.
  EXPECT_TRUE(controller->ModifyCurve("Hero", "localPosition.y", "5,5,5,5,5"));
  director->SetPlayableAsset(nullptr);
  // Without a timeline there is nothing to edit; the answer is false and not an exception.
  EXPECT_FALSE(controller->ModifyCurve("Hero", "localPosition.x", "0,0,0,0,0"));
}

// Muting goes by name: the track inside the group and the top-level one change together, and the
// hero's track does not.
TEST_F(CutSceneControllerTest, MutingReachesNestedTracks) {
  controller->SetTrackMute("Spark", true);
  EXPECT_TRUE(nested->muted());
  EXPECT_TRUE(topSpark->muted());
  EXPECT_FALSE(hero->muted());
  controller->SetTrackMute("Spark", false);
  EXPECT_FALSE(nested->muted());
}

// A refused call must leave the binding as it was. An accepted one switches the actor on, binds it
// in place of the old object and copies that object's follower, so the actor keeps following the
// same seat.
TEST_F(CutSceneControllerTest, ActorsGoIntoAnimationTracksOnlyAndCopyTheOldFollower) {
  EXPECT_FALSE(controller->AddActor(actor, "Sound"));
  EXPECT_FALSE(controller->AddActor(actor, "Nowhere"));
  EXPECT_FALSE(controller->AddActor(nullptr, "Hero"));
  EXPECT_EQ(director->GetGenericBinding(hero), nullptr);

  GameObject* stand = GameObject::Create("Stand");
  GameObject* target = GameObject::Create("Seat");
  auto* follow = stand->AddComponent<AttachTransform>();
  follow->target = target->transform();
  follow->offset = {0, 1, 0};
  // The old occupant has to be bound before AddActor, which takes the follower from the current
  // binding.
  director->SetGenericBinding(hero, stand);
  actor->SetActive(false);
  ASSERT_TRUE(controller->AddActor(actor, "Hero"));
  EXPECT_TRUE(actor->activeSelf());
  AttachTransform* copy = actor->GetComponent<AttachTransform>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->target.Get(), target->transform());
  EXPECT_EQ(copy->offset, Vector3(0, 1, 0));
  EXPECT_EQ(director->GetGenericBinding(hero), actor);
  ASSERT_EQ(controller->newActorList.size(), 1u);
  // The end of playback takes the copy off again.
  int ends = 0;
  controller->SetPlayEndCallback([&] { ++ends; });
  controller->Play();
  // About 4 s against a timeline of 3 s, so the end is certainly passed.
  Frames(40);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(actor->GetComponent<AttachTransform>(), nullptr);
  EXPECT_TRUE(controller->newActorList.empty());
}

// The callbacks add 1, 10 and 100, so the total tells which of them ran: 11 means the first and
// second once each and the third not at all.
TEST_F(CutSceneControllerTest, TheEndRunsOnceSkipRunsItAtOnceAndStopDropsIt) {
  int ends = 0;
  controller->SetPlayEndCallback([&] { ++ends; });
  controller->Play();
  Frames(5);
  EXPECT_EQ(ends, 0);
  Frames(40);
  EXPECT_EQ(ends, 1);
  Frames(5);
  EXPECT_EQ(ends, 1);

  controller->SetPlayEndCallback([&] { ends += 10; });
  // The idle Skip leaves the callback in place; it runs at the later Skip, during playback.
  controller->Skip();  // not playing: nothing
  EXPECT_EQ(ends, 1);
  controller->Play();
  Frames(3);
  controller->Skip();
  EXPECT_EQ(ends, 11);
  Frames(3);
  EXPECT_EQ(ends, 11);

  controller->SetPlayEndCallback([&] { ends += 100; });
  controller->Play();
  Frames(3);
  controller->Stop();
  // Long enough for the natural end to have come, had Stop not dropped the callback.
  Frames(40);
  EXPECT_EQ(ends, 11);
}

// The binding has to carry over nil strings, boolean results, a Lua function as callback, and C++
// exceptions, which reach the script as errors.
TEST_F(CutSceneControllerTest, ScriptsDriveTheControllerAndBadCurvesRaiseErrors) {
  Runtime::Lua::LuaState L;
  L.Start();
  L.BeginModule(nullptr);
  RegisterCGController(L);
  L.EndModule();
  Runtime::Lua::Push(L.L(), controller);
  lua_setglobal(L.L(), "cg");
  L.DoString("assert(cg:ModifyFlyCurve('0,1,2,3,4', '', '') == true)");
  // Lua nil arrives as an absent string, so this takes the same path as three nullopt arguments.
  L.DoString("assert(cg:ModifyFlyCurve(nil, nil, nil) == false)");
  L.DoString("assert(cg:ModifyCurve('Hero', 'localScale.x', '1,1,1,1,1') == true)");
  L.DoString("cg:SetTrackMute('Spark', true)");
  EXPECT_TRUE(nested->muted());
  L.DoString("ended = 0 cg:SetPlayEndCallback(function() ended = ended + 1 end) cg:Play()");
  Frames(40);
  L.DoString("assert(ended == 1, ended)");
  // The last of these is a well-formed curve; it fails because localScale.x was already set above.
  for (const char* chunk : {"cg:ModifyFlyCurve('1,2', '', '')", "cg:ModifyCurve('Hero', 'localScale.y', 'a,b,c,d,e')",
                            "cg:ModifyCurve('Hero', 'localScale.x', '1,1,1,1,1')"}) {
    EXPECT_THROW(L.DoString(chunk), Runtime::Lua::LuaException) << chunk;
  }
  try {
    // Two arguments fit no form of the method, so the binding itself raises the error and names
    // the method.
    L.DoString("cg:ModifyFlyCurve(1, 2)");
    // Reached only if the call above did not throw.
    ADD_FAILURE();
  } catch (const Runtime::Lua::LuaException& e) {
    EXPECT_NE(std::string(e.what()).find("invalid arguments to method: CGController.ModifyFlyCurve"),
              std::string::npos);
  }
}

// ---- placeholders through the actor pool ----

class PlaceholderTest : public CutSceneControllerTest {
 protected:
  // The object is inactive while its fields are filled in, since enabling it starts the load. With
  // active false the caller can change fields first and must switch it on itself.
  CGActorObjectAttach* Placeholder(bool active = true) {
    GameObject* go = GameObject::Create("Placeholder");
    go->transform()->SetParent(cg->transform(), false);
    go->SetActive(false);
    auto* p = go->AddComponent<CGActorObjectAttach>();
    p->assetID = Vantor::AssetID("Actors/NPC", "NPC.prefab");
    p->cgController = controller;
    // The first entry names no director and the second names the fixture's; both are expected to
    // lead to the hero's track.
    p->cgTrackDataList = {{nullptr, "Hero"}, {Runtime::Ref<PlayableDirector>(director), "Hero"}};
    p->attachPosition = {1, 0, 0};
    p->attachRotation = {0, 90, 0};
    if (active) go->SetActive(true);
    return p;
  }
};

// The request is made on enabling, but the actor exists only after Settle; until then the serial
// id is the sole sign of it.
TEST_F(PlaceholderTest, TheActorComesThroughThePoolIntoItsTracks) {
  CGActorObjectAttach* p = Placeholder();
  ASSERT_NE(p->serialId, 0u);
  EXPECT_EQ(pool().GetWaitingLoadCount(), 1);
  Settle();
  ASSERT_TRUE(p->loaded);
  GameObject* go = p->attachGo.Get();
  ASSERT_NE(go, nullptr);
  EXPECT_NE(std::find(assets.calls.begin(), assets.calls.end(), "load template npc.prefab"), assets.calls.end());
  // Under the placeholder's own "AttachParent", placed as set.
  ASSERT_NE(go->transform()->parent(), nullptr);
  EXPECT_EQ(go->transform()->parent()->gameObject()->name(), "AttachParent");
  EXPECT_EQ(go->transform()->parent()->parent(), p->transform());
  EXPECT_EQ(go->transform()->localPosition(), Vector3(1, 0, 0));
  EXPECT_EQ(director->GetGenericBinding(hero), go);
  EXPECT_EQ(controller->newActorList.size(), 2u);  // once per listed track
  // Disabled and enabled again: no second actor.
  p->SetEnabled(false);
  p->SetEnabled(true);
  EXPECT_EQ(pool().GetWaitingLoadCount(), 0);
  Runtime::Object::DestroyImmediate(p->gameObject());
  Settle();
}

// Three ways without an actor: destroyed while waiting, a failed load, and an empty asset id.
TEST_F(PlaceholderTest, PendingLoadsAreCancelledAndFailuresKeepTheirSerialId) {
  CGActorObjectAttach* p = Placeholder();
  const std::uint64_t serial = p->serialId;
  Runtime::Object::DestroyImmediate(p->gameObject());
  // The request has to leave the queue with its placeholder, so that no callback arrives for a
  // destroyed object.
  EXPECT_EQ(pool().GetWaitingLoadCount(), 0);
  Settle();

  assets.templateAnswer = ActorsTest::Answer::Fail;
  Runtime::LogCapture log;
  CGActorObjectAttach* failing = Placeholder();
  Settle();
  EXPECT_FALSE(failing->loaded);
  // The id survives the failure, which is what keeps the later enable from starting another load.
  EXPECT_NE(failing->serialId, 0u);
  EXPECT_NE(failing->serialId, serial);
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "[CGActorObjectAttach]StaticLoadActorObjectCallback load failure, " +
                                                              std::to_string(failing->serialId)),
            1);
  const std::uint64_t kept = failing->serialId;
  failing->SetEnabled(false);
  failing->SetEnabled(true);
  EXPECT_EQ(failing->serialId, kept);

  // Created inactive so that the asset id can be emptied before the first enable; no request is
  // made and the id stays 0.
  CGActorObjectAttach* empty = Placeholder(false);
  empty->assetID = Vantor::AssetID("", "");
  empty->gameObject()->SetActive(true);
  EXPECT_EQ(empty->serialId, 0u);
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "[CGActorObjectAttach]CreateAttachObject asset is empty"), 1);
}

}  // namespace
