// The small effect components on a fake clock: the flip-book cells (and its
// last cell held), the curve move, the ground circle's timing and size, the
// expression and ascension switches, the trail clearer and the projectile's
// restart of its effect.
#include "actors/motion/effect_components.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/motion/effect_control.h"
#include "assets/attach/game_object_attach.h"
#include "assets/attach/material_mgr.h"
#include "runtime/anim/animation.h"
#include "runtime/anim/animator.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/render/material.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace ActorsTest {
namespace {

using Runtime::GameObject;
using Runtime::Vector3;
using Runtime::Vector4;

// Every frame of the fake clock lasts 0.125 s, so eight frames make one second; the expected
// values below are counted in these steps. The clock is declared before the engine because the
// engine is built on it.
class EffectComponentsTest : public ::testing::Test {
 protected:
  // Ends the engine explicitly while the clock it was built with still exists.
  void TearDown() override { engine.reset(); }
  Runtime::FakeClock clock{0.125};
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
};

// The atlas cell a material shows, as "row,column".
std::string Cell(const Runtime::Material* m) {
  // The cell is stored as floats with the row in x and the column in y; the casts drop any
  // fraction.
  const Vector4 v = m->GetVector("_FrameAnimCurrent");
  return std::to_string(static_cast<int>(v.x)) + "," + std::to_string(static_cast<int>(v.y));
}

TEST_F(EffectComponentsTest, UVAnimationWalksTheAtlasAndHoldsItsLastCell) {
  // Makes the fixed step as long as one frame of the clock, so the cells can be listed frame by
  // frame.
  Runtime::Time::SetFixedDeltaTime(0.125f);
  GameObject* go = GameObject::Create("flipbook");
  auto* renderer = go->AddComponent<Runtime::MeshRenderer>();
  Runtime::Material* shared = Runtime::New<Runtime::Material>();
  renderer->SetSharedMaterial(shared);
  auto* uv = go->AddComponent<UVAnimation>();
  // Kept disabled while the fields are filled in, so that the enabling below starts the animation
  // with these tiles, cycles and duration and not with the defaults.
  uv->SetEnabled(false);
  uv->tiles = {4, 2};
  uv->cycles = 2;
  uv->duration = 1.0f;
  uv->SetEnabled(true);
  Runtime::Material* clone = uv->material();
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone, shared);  // its own clone
  std::vector<std::string> cells;
  // Twelve frames are 1.5 s, longer than the 1 s duration, so the list also shows that the
  // finished animation stays on its last cell.
  for (int i = 0; i < 12; ++i) {
    engine->RunFrame();
    cells.push_back(uv->isComplete() ? "done " + Cell(clone) : Cell(clone));
  }
  // Cycles of 0.5 s: a quarter cycle (0.125 s) gives 2 (row 0, column 2); the
  // cycle's end gives 8, held at the last cell 7 (row 1, column 3).
  EXPECT_EQ(cells, (std::vector<std::string>{"0,2", "1,0", "1,2", "1,3", "1,3", "0,2", "1,0", "1,2", "1,3",
                                             "done 1,3", "done 1,3", "done 1,3"}));
  // The tile counts are followed by the size of one tile in the atlas: 1 / 4 = 0.25 and 1 / 2 =
  // 0.5.
  EXPECT_EQ(clone->GetVector("_FrameAnimCtrl"), Vector4(4, 2, 0.25f, 0.5f));
  uv->SetEnabled(false);
  EXPECT_EQ(renderer->sharedMaterial(), shared);  // given back
}

TEST_F(EffectComponentsTest, UVAnimationWithoutCyclesLoopsForEver) {
  Runtime::Time::SetFixedDeltaTime(0.125f);
  GameObject* go = GameObject::Create("flipbook");
  go->AddComponent<Runtime::MeshRenderer>()->SetSharedMaterial(Runtime::New<Runtime::Material>());
  auto* uv = go->AddComponent<UVAnimation>();
  uv->SetEnabled(false);
  uv->tiles = {2, 2};
  uv->cycles = 0;
  uv->duration = 0.5f;
  uv->SetEnabled(true);
  // 100 frames are 12.5 s, or 25 times the duration, and the animation still doesn't count as
  // complete.
  engine->RunFrames(100);
  EXPECT_FALSE(uv->isComplete());
}

// The object starts at the origin, moves up by 2 in one second and grows from nothing to full size
// over the same time.
TEST_F(EffectComponentsTest, CurveMoveRisesAndGrowsThenCallsBackOnce) {
  GameObject* go = GameObject::Create("mover");
  auto* move = go->AddComponent<CurveMove>();
  int calls = 0;
  move->Move({0, 2, 0}, 1.0f, [&] { ++calls; });
  // Four frames are 0.5 s, half the duration: the height is 2 × 0.5 = 1 and the scale 0.5.
  engine->RunFrames(4);
  EXPECT_EQ(go->transform()->localPosition(), Vector3(0, 1, 0));
  EXPECT_EQ(go->transform()->localScale(), Vector3(0.5f, 0.5f, 0.5f));
  engine->RunFrames(4);
  EXPECT_EQ(go->transform()->localPosition(), Vector3(0, 2, 0));
  EXPECT_EQ(go->transform()->localScale(), Vector3(1, 1, 1));
  EXPECT_FALSE(move->IsMoveing());
  // The move is already over; these extra frames would expose a callback that fires again on later
  // updates.
  engine->RunFrames(4);
  EXPECT_EQ(calls, 1);
  // A lower target is reached too.
  move->MoveTo({0, -1, 0}, 0.5f, nullptr);
  // Four frames cover the whole 0.5 s, and the move ends normally although no callback was given.
  engine->RunFrames(4);
  EXPECT_EQ(go->transform()->localPosition(), Vector3(0, -1, 0));
}

// Builds a controller with one layer and one state of 2 s that plays the clip. The controller and
// the clip stay with the caller, since the animator is only handed a raw pointer.
std::unique_ptr<Runtime::AnimatorController> CircleController(Runtime::AnimationClip* clip) {
  auto controller = std::make_unique<Runtime::AnimatorController>();
  Runtime::AnimatorStateData state;
  state.name = "circle";
  state.clips = {clip};
  state.length = 2.0f;
  Runtime::AnimatorLayerData layer;
  layer.states = {state};
  controller->SetLayers({layer});
  return controller;
}

TEST_F(EffectComponentsTest, FazhenStretchesItsAnimationToTheSkill) {
  Runtime::AnimationClip clip;
  clip.SetLength(2.0f);
  auto controller = CircleController(&clip);
  GameObject* go = GameObject::Create("fazhen");
  // The object stays inactive until the animator has its controller and the circle has its
  // animator, so neither wakes up half set up.
  go->SetActive(false);
  auto* animator = go->AddComponent<Runtime::Animator>();
  animator->SetRuntimeAnimatorController(controller.get());
  auto* fazhen = go->AddComponent<Fazhen>();
  fazhen->animator = animator;
  go->SetActive(true);
  // Starts one second into a skill of four. The 2 s state must last 4 s, so its speed is 2 / 4 =
  // 0.5, and it begins at 1 / 4 = 0.25 of its length.
  fazhen->Play(1.0f, 4.0f);
  EXPECT_EQ(animator->speed(), 0.5f);
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
}

TEST_F(EffectComponentsTest, FazhenWithoutAnimatorTakesItsInitialSpeedOnce) {
  Runtime::AnimationClip clip;
  clip.SetName("ring");
  clip.SetLength(2.0f);
  GameObject* go = GameObject::Create("fazhen");
  auto* legacy = go->AddComponent<Runtime::Animation>();
  legacy->SetClip(&clip);
  (*legacy)["ring"]->speed = 1.5f;
  auto* fazhen = go->AddComponent<Fazhen>();
  fazhen->Play(0.0f, 4.0f);
  EXPECT_EQ((*legacy)["ring"]->speed, 0.75f);  // 2 / 4 × 1.5
  fazhen->Play(0.0f, 1.0f);
  // The rate is 2 / 1 × 1.5 = 3. Multiplying the speed left by the first call instead would give 2
  // / 1 × 0.75 = 1.5, and repeated plays would drift.
  EXPECT_EQ((*legacy)["ring"]->speed, 3.0f);  // still 1.5, not 0.75
  EXPECT_TRUE(legacy->isPlaying());
}

// The scale is the wanted size over the original one, with the second component used for both y
// and z: 4 / 2 = 2 for x and 2 / 4 = 0.5 for the others.
TEST_F(EffectComponentsTest, FazhenSetSizeAndYaw) {
  GameObject* go = GameObject::Create("fazhen");
  auto* fazhen = go->AddComponent<Fazhen>();
  struct Case {
    Runtime::Vector2 original, size;
    Vector3 scale;
  };
  const Case cases[] = {
      {{2, 4}, {4, 2}, {2, 0.5f, 0.5f}},
      {{2, 4}, {0, 0}, {1, 1, 1}},  // ignored
      {{0, 0}, {4, 2}, {1, 1, 1}},  // ignored
      {{0, 4}, {4, 2}, {1, 1, 1}},  // one zero component: ignored, no division by zero
  };
  for (const Case& c : cases) {
    // Back to 1 before each case, so an ignored size shows as an untouched scale and not as the
    // result of the case before.
    go->transform()->SetLocalScale({1, 1, 1});
    fazhen->originalSize = c.original;
    fazhen->SetSize(c.size);
    EXPECT_EQ(go->transform()->localScale(), c.scale);
  }
  go->transform()->SetLocalEulerAngles({10, 0, 20});
  // Replaces the yaw only; the pitch of 10 and the roll of 20 have to survive. The checks allow a
  // small error for the conversion between angles and rotation.
  fazhen->SetRotateY(90);
  const Vector3 e = go->transform()->localEulerAngles();
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 90, 1e-3);
  EXPECT_NEAR(e.z, 20, 1e-3);
}

TEST_F(EffectComponentsTest, ExpressionChangeShowsOnlyTheChosenOne) {
  GameObject* go = GameObject::Create("face");
  auto* change = go->AddComponent<ExpressionChange>();
  std::vector<GameObject*> faces;
  for (int i = 0; i < 3; ++i) {
    faces.push_back(GameObject::Create("face" + std::to_string(i)));
    change->expressions.push_back(faces.back());
  }
  change->SetExpression(1);
  EXPECT_EQ((std::vector<bool>{faces[0]->activeSelf(), faces[1]->activeSelf(), faces[2]->activeSelf()}),
            (std::vector<bool>{false, true, false}));
  // With three faces the valid indices are 0 to 2. One index past the end and one below zero must
  // leave every face hidden, including face 1, which was showing.
  change->SetExpression(3);
  change->SetExpression(-1);
  EXPECT_FALSE(faces[0]->activeSelf() || faces[1]->activeSelf() || faces[2]->activeSelf());
}

// Each group holds the parts of one stage. Choosing a stage enables its components and meshes and
// disables those of the others; for an attachment component the whole game object is switched as
// well.
TEST_F(EffectComponentsTest, FeiShengShowsOneStageAndSwitchesAttachmentObjects) {
  GameObject* go = GameObject::Create("hero");
  auto* actor = go->AddComponent<FeiShengActor>();
  GameObject* stage0 = GameObject::Create("stage0");
  auto* rotate0 = stage0->AddComponent<RotateThis>();
  auto* mesh0 = stage0->AddComponent<Runtime::SkinnedMeshRenderer>();
  GameObject* stage1 = GameObject::Create("stage1");
  auto* attach1 = stage1->AddComponent<Game::GameObjectAttach>();
  auto* mesh1 = stage1->AddComponent<Runtime::SkinnedMeshRenderer>();
  actor->feiShengGroups.resize(3);  // the last one empty: passed over
  actor->feiShengGroups[0].components = {rotate0};
  actor->feiShengGroups[0].skinnedMeshes = {mesh0};
  actor->feiShengGroups[1].components = {attach1};
  actor->feiShengGroups[1].skinnedMeshes = {mesh1};
  // Stage 1 goes off in three ways: its attachment component, that component's object and its
  // mesh.
  actor->ChangeFeiShenEffect(0);
  EXPECT_TRUE(rotate0->enabled());
  EXPECT_TRUE(mesh0->enabled());
  EXPECT_FALSE(attach1->enabled());
  EXPECT_FALSE(stage1->activeSelf());
  EXPECT_FALSE(mesh1->enabled());
  actor->ChangeFeiShenEffect(1);
  EXPECT_FALSE(rotate0->enabled());
  EXPECT_TRUE(stage0->activeSelf());  // not an attachment: its object stays
  EXPECT_TRUE(attach1->enabled());
  EXPECT_TRUE(stage1->activeSelf());
}

TEST_F(EffectComponentsTest, RefreshTrailRenderClearsAfterAJumpOfFourUnitsOrMore) {
  GameObject* go = GameObject::Create("arrow");
  auto* trail = go->AddComponent<Runtime::TrailRenderer>();
  auto* controller = go->AddComponent<TrailRendererController>();
  EXPECT_EQ(trail->clearCount(), 1);  // the first enable clears
  controller->RefreshTrailRender();   // from the origin, nowhere yet
  EXPECT_EQ(trail->clearCount(), 1);
  // A step of 3 from the origin is below the limit of four, so the trail is kept.
  go->transform()->SetPosition({3, 0, 0});
  controller->RefreshTrailRender();
  EXPECT_EQ(trail->clearCount(), 1);
  // From x = 3 to x = 8 is a jump of 5, which clears the trail so that no streak is drawn across
  // the gap.
  go->transform()->SetPosition({8, 0, 0});
  controller->RefreshTrailRender();
  EXPECT_EQ(trail->clearCount(), 2);
  controller->SetEnabled(false);
  controller->SetEnabled(true);  // a reuse clears again
  EXPECT_EQ(trail->clearCount(), 3);
  // Destroyed at once, so the next refresh already meets a dead trail and has to drop it from its
  // list.
  Runtime::Object::DestroyImmediate(trail);
  controller->RefreshTrailRender();
  EXPECT_TRUE(controller->items().empty());
}

TEST_F(EffectComponentsTest, ProjectileRestartsItsEffectAndSpinsNothingElse) {
  GameObject* go = GameObject::Create("bolt");
  go->transform()->SetPosition({1, 2, 3});
  auto* fx = go->AddComponent<Vantor::EffectControl>();
  auto* projectile = go->AddComponent<ProjectileSingle>();
  GameObject* target = GameObject::Create("target");
  int hits = 0;
  fx->Play();
  // One frame lets the effect's timer leave zero; without it the timer check below would prove
  // nothing.
  engine->RunFrame();
  // Restarts an effect that is already running: it is pending again with its timer at zero,
  // whereas a plain Play on a running effect keeps the timer. The start position is taken from
  // where the object stands now.
  projectile->Play({1, 1, 1}, target->transform(), 3, [&] { ++hits; }, nullptr);
  EXPECT_EQ(fx->state(), Vantor::EffectControl::PlayState::Pending);
  EXPECT_EQ(fx->timer(), 0.0f);
  EXPECT_EQ(projectile->startPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(projectile->currentSpeed(), 5.0f);
  EXPECT_EQ(projectile->target(), target->transform());
  // Through five frames the projectile neither moves nor reports a hit, although it has a target.
  engine->RunFrames(5);
  EXPECT_EQ(go->transform()->position(), Vector3(1, 2, 3));
  EXPECT_EQ(hits, 0);
}

TEST_F(EffectComponentsTest, RotateThisSpinsAtItsStartSpeeds) {
  GameObject* go = GameObject::Create("spinner");
  auto* spin = go->AddComponent<RotateThis>();
  engine->RunFrame();  // starts with (90, 0, 0)
  spin->rotationSpeedX = 1000;  // later changes do not count
  engine->RunFrame();
  // At 90 degrees per second a frame turns 11.25 degrees, so two frames give 22.5. Had the new
  // speed counted, the second frame alone would have added 125.
  EXPECT_NEAR(go->transform()->localEulerAngles().x, 22.5f, 1e-3);
}

}  // namespace
}  // namespace ActorsTest
