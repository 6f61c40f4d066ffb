// The ghost trail on a fake real-time clock: refused types, placement and
// the trail's end, reuse by the next trail of a type, the fade, Stop, the
// template material, a new skinned renderer and the component's destruction
// (live meshes, materials and objects back at their baselines), and the
// scripts' members.
#include "actors/render/character_ghost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/render/character_ghost_lua.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/render/material.h"
#include "runtime/render/mesh.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"
#include "testsupport/lua_script.h"

namespace ActorsTest {
namespace {

using Runtime::GameObject;
using Runtime::LiveObjects;
using Runtime::LogType;
using Runtime::Material;
using Runtime::Mesh;
using Runtime::Vector3;

// The tests run a ghost trail by hand: they give the component a command, move a fake clock with
// At, which also runs one engine frame, and then read the list of ghosts kept for a type. The
// character has a child with a skinned renderer and a three-vertex pose, so a baked copy can be
// compared vertex by vertex. Live object counts taken at the start serve as baselines for tests
// that destroy everything they made.
class GhostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With no time added by the frames themselves, At alone decides the clock, and the times in
    // the tests are exact.
    clock.SetFrameDelta(0.0);
    // Counted before the character, pose and template exist, so a test that gets back to these
    // numbers has to destroy those as well.
    baseMeshes = LiveObjects<Mesh>();
    baseMaterials = LiveObjects<Material>();
    baseObjects = LiveObjects<GameObject>();
    character = GameObject::Create("character");
    GameObject* body = GameObject::Create("body");
    body->transform()->SetParent(character->transform(), false);
    skinned = body->AddComponent<Runtime::SkinnedMeshRenderer>();
    pose = Runtime::New<Mesh>("pose");
    pose->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    skinned->SetSharedMesh(pose);
    templ = Runtime::New<Material>();
    templ->SetName("ghost_mat");
    ghost = CharacterGhost::Bind(character);
    ghost->SetMaterial(templ);
  }
  // The engine goes first, while the clock it was built on still exists.
  void TearDown() override { engine.reset(); }

  // Runs one frame at real time t (seconds since start-up).
  void At(double t) {
    // Moves by the difference to the current time, so t must not lie before the last call. The
    // same t again runs another frame with no time passing.
    clock.AdvanceRealTime(t - clock.Now());
    engine->RunFrame();
  }
  void MoveTo(const Vector3& p) { character->transform()->SetPosition(p); }
  const std::vector<CharacterGhost::GhostInfo>& Ghosts(int type = 0) const { return ghost->Ghosts(type); }
  // Counts the ghosts on show. Entries stay in the list when hidden, and their object can be gone
  // if its root was destroyed, hence the check before activeSelf.
  int Active(int type = 0) const {
    int n = 0;
    for (const auto& g : Ghosts(type)) n += g.GameObject && g.GameObject->activeSelf() ? 1 : 0;
    return n;
  }
  // Reads the ghost's own material copy; i has to be below the size of the list for that type.
  float Alpha(int i, int type = 0) const { return Ghosts(type)[i].Material->GetFloat("_Alpha"); }
  Vector3 PlaceOf(int i, int type = 0) const { return Ghosts(type)[i].GameObject->transform()->position(); }
  Mesh* MeshOf(int i, int type = 0) const {
    return Ghosts(type)[i].GameObject->GetComponent<Runtime::MeshFilter>()->sharedMesh();
  }
  // Of use only after a test has destroyed the character, poses and materials and run a frame,
  // since Destroy takes effect at the end of a frame and not at the call.
  void ExpectBaselines() {
    EXPECT_EQ(LiveObjects<Mesh>(), baseMeshes);
    EXPECT_EQ(LiveObjects<Material>(), baseMaterials);
    EXPECT_EQ(LiveObjects<GameObject>(), baseObjects);
  }

  Runtime::FakeClock clock;
  // Declared after the clock because it is built from it; members are initialised in this order.
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
  GameObject* character = nullptr;
  Runtime::SkinnedMeshRenderer* skinned = nullptr;
  Mesh* pose = nullptr;
  Material* templ = nullptr;
  CharacterGhost* ghost = nullptr;
  int baseMeshes = 0, baseMaterials = 0, baseObjects = 0;
};

TEST_F(GhostTest, TypesOutsideZeroToTheMaximumAreRefusedAndKeepTheCurrentTrail) {
  At(1.0);
  ghost->ShowGhost(1, 5, 5, 0.2f);
  At(1.05);
  ASSERT_EQ(ghost->curGhostIdx(), 1);
  struct Case {
    int type;
    const char* line;  // nullptr: accepted
  };
  // The maximum is 2 at the start, so 3 is the first type above it. A refused call must log
  // exactly one line and leave the running trail's type and index as they were.
  const Case cases[] = {
      {3, "error ghost type, max:2 type:3"},
      {-1, "error ghost type, max:2 type:-1"},  // -1 is "no trail": never a trail of its own
      {-7, "error ghost type, max:2 type:-7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Runtime::LogCapture capture;
    ghost->ShowGhost(c.type, 3, 3, 0.1f);
    EXPECT_EQ(capture.Texts(LogType::Error), std::vector<std::string>{c.line});
    EXPECT_EQ(ghost->curGhostType(), 1);
    EXPECT_EQ(ghost->curGhostIdx(), 1);
    EXPECT_TRUE(Ghosts(c.type).empty());
  }
  EXPECT_EQ(Active(1), 1);
  Runtime::LogCapture capture;
  ghost->ShowGhost(2, 3, 3, 0.1f);
  EXPECT_TRUE(capture.Texts(LogType::Error).empty());
  EXPECT_EQ(ghost->curGhostType(), 2);
  EXPECT_EQ(Active(1), 0);  // the trail it replaced is hidden at once
  ghost->SetMaxGhostTypeNum(4);
  // The maximum itself is a valid type: after raising it to 4, type 4 is accepted.
  ghost->ShowGhost(4, 3, 3, 0.1f);
  EXPECT_EQ(ghost->curGhostType(), 4);
}

TEST_F(GhostTest, PlacesOnTheNextLateStepThenEveryIntervalAndEndsAfterTheLastInterval) {
  At(1.0);
  MoveTo({3, 0, 0});
  character->transform()->SetRotation(Runtime::EulerToQuaternion(Vector3(0, 60, 0)));
  // These counters belong to the class and carry over from earlier tests, so the checks compare
  // differences.
  const long long placedBefore = CharacterGhost::placedCount();
  const long long endedBefore = CharacterGhost::endedCount();
  // The trail lasts (5 - 1) * 0.2 = 0.8 s and ends at 1.8. Ghosts come at 1.01, 1.22, 1.43 and
  // 1.64; the fifth would be due at 1.84, after the end, so there are four.
  ghost->ShowGhost(0, 5, 5, 0.2f);
  EXPECT_EQ(CharacterGhost::showingCount(), 1);
  // The call itself places nothing; the first ghost appears in the next frame.
  EXPECT_TRUE(Ghosts().empty());
  At(1.01);
  ASSERT_EQ(Ghosts().size(), 1u);
  GameObject* first = Ghosts()[0].GameObject.Get();
  EXPECT_EQ(first->name(), "ghost0");
  EXPECT_EQ(PlaceOf(0), Vector3(3, 0, 0));
  EXPECT_NEAR(Runtime::Angle(first->transform()->rotation(), skinned->transform()->rotation()), 0.0f, 1e-2f);
  auto* renderer = first->GetComponent<Runtime::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->shadowCastingMode(), Runtime::ShadowCastingMode::Off);
  EXPECT_FALSE(renderer->receiveShadows());
  EXPECT_EQ(renderer->sharedMaterial(), Ghosts()[0].Material.Get());
  // Each ghost needs its own copy of the template, as its alpha fades separately from the others.
  EXPECT_NE(Ghosts()[0].Material.Get(), templ);
  EXPECT_EQ(MeshOf(0)->vertices(), pose->vertices());
  // Without a root the ghost has no parent, so it stays where it was placed when the character
  // moves on.
  EXPECT_EQ(first->transform()->parent(), nullptr);

  MoveTo({4, 0, 0});
  At(1.15);  // within the interval
  EXPECT_EQ(Ghosts().size(), 1u);
  At(1.22);
  ASSERT_EQ(Ghosts().size(), 2u);
  EXPECT_EQ(Ghosts()[1].GameObject->name(), "ghost1");
  EXPECT_EQ(PlaceOf(1), Vector3(4, 0, 0));
  At(1.43);
  At(1.64);
  EXPECT_EQ(Ghosts().size(), 4u);
  At(1.79);
  EXPECT_TRUE(ghost->isShowing());
  EXPECT_EQ(Active(), 4);
  At(1.81);  // 0.8 s after the call: ended before the fifth was due
  EXPECT_FALSE(ghost->isShowing());
  EXPECT_EQ(Active(), 0);
  EXPECT_EQ(Ghosts().size(), 4u);  // kept, inactive, for the next trail
  EXPECT_EQ(CharacterGhost::placedCount() - placedBefore, 4);
  EXPECT_EQ(CharacterGhost::endedCount() - endedBefore, 1);
  EXPECT_EQ(CharacterGhost::showingCount(), 0);
  At(2.5);
  EXPECT_EQ(Ghosts().size(), 4u);
}

TEST_F(GhostTest, TheNextTrailOfATypeMovesItsGhostsAndKeepsTheirPoses) {
  At(1.0);
  ghost->ShowGhost(0, 5, 5, 0.2f);
  // The frame at 1.85 is past the end at 1.8: it hides the four ghosts and leaves them in the list
  // for reuse.
  for (double t : {1.01, 1.22, 1.43, 1.64, 1.85}) At(t);
  ASSERT_EQ(Ghosts().size(), 4u);
  std::vector<GameObject*> objects;
  for (const auto& g : Ghosts()) objects.push_back(g.GameObject.Get());
  const int meshes = LiveObjects<Mesh>();
  const int materials = LiveObjects<Material>();
  const int gameObjects = LiveObjects<GameObject>();
  const std::vector<Vector3> oldPose = pose->vertices();

  // The new pose differs from the baked one at every vertex, so a reused ghost that was baked
  // again would fail the comparison with oldPose.
  pose->SetVertices({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}});
  MoveTo({-2, 0, 7});
  // A trail of n ends (n - 1) intervals after the call, so at these frame
  // times it places n - 1 ghosts: the first ones of the type, moved.
  ghost->ShowGhost(0, 3, 3, 0.1f);
  At(1.86);
  At(1.97);
  At(2.0);
  EXPECT_TRUE(ghost->isShowing());
  EXPECT_EQ(Active(), 2);
  // Called at 1.85, this trail ends at 1.85 + 2 * 0.1 = 2.05. Its ghosts came at 1.86 and 1.97.
  At(2.06);
  EXPECT_EQ(Active(), 0);
  MoveTo({-3, 0, 8});
  // Called at 2.06, so it ends at 2.36 and is still on show at 2.29 with three ghosts. The fourth
  // of the old ones is not needed and stays hidden.
  ghost->ShowGhost(0, 4, 4, 0.1f);
  for (double t : {2.07, 2.18, 2.29}) At(t);
  EXPECT_TRUE(ghost->isShowing());
  EXPECT_EQ(Active(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Ghosts()[i].GameObject.Get(), objects[i]);
    EXPECT_EQ(PlaceOf(i), Vector3(-3, 0, 8));
    EXPECT_EQ(MeshOf(i)->vertices(), oldPose);
  }
  EXPECT_FALSE(Ghosts()[3].GameObject->activeSelf());
  // Reuse creates no mesh, material or object, so the live counts match those taken after the
  // first trail.
  EXPECT_EQ(LiveObjects<Mesh>(), meshes);
  EXPECT_EQ(LiveObjects<Material>(), materials);
  EXPECT_EQ(LiveObjects<GameObject>(), gameObjects);
}

TEST_F(GhostTest, AGhostFadesOverOneOverTheSpeedFactor) {
  At(1.0);
  ghost->ShowGhost(0, 2, 2, 0.9f);  // one ghost, placed at 1.0; the trail ends at 1.9
  At(1.0);
  EXPECT_FLOAT_EQ(Alpha(0), 1.0f);
  At(1.1);
  // The default speed takes 2.5 off the alpha per second: 1 - 0.1 * 2.5 = 0.75, and the ghost is
  // gone after 0.4 s.
  EXPECT_NEAR(Alpha(0), 0.75f, 1e-5f);
  At(1.2);
  EXPECT_NEAR(Alpha(0), 0.5f, 1e-5f);
  At(1.4);
  EXPECT_NEAR(Alpha(0), 0.0f, 1e-5f);
  At(1.8);
  // The fade stops at 0; without that limit, 0.8 s would give 1 - 2 = -1.
  EXPECT_EQ(Alpha(0), 0.0f);
  ghost->SetSpeedFactor(1.0f);
  ghost->ShowGhost(0, 2, 2, 0.9f);
  At(2.0);
  EXPECT_EQ(Alpha(0), 1.0f);  // a reused ghost starts opaque again
  At(2.5);
  // At a factor of 1 the fade takes a full second, so half is left 0.5 s after the placement at
  // 2.0. The trail was called at 1.8 and runs to 2.7, so the ghost is still on show.
  EXPECT_NEAR(Alpha(0), 0.5f, 1e-5f);
}

TEST_F(GhostTest, StopEndsTheTrailWithinItsTimeAndNeverLengthensIt) {
  At(1.0);
  ghost->Stop(0.0f);  // no trail: nothing to do
  ghost->ShowGhost(0, 5, 5, 0.2f);
  At(1.01);
  // Five seconds is more than the trail has left before its end at 1.8, and the call does not
  // disturb it.
  ghost->Stop(5.0f);
  At(1.79);
  EXPECT_TRUE(ghost->isShowing());
  ghost->Stop(0.0f);
  // Stop moves the end time and leaves the hiding to the next frame, so the trail still counts as
  // showing here. The frame below ends it although the clock has not moved.
  EXPECT_TRUE(ghost->isShowing());
  At(1.79);
  EXPECT_FALSE(ghost->isShowing());
  EXPECT_EQ(Active(), 0);
}

TEST_F(GhostTest, TheMaterialReachesOnlyGhostsMadeAfterwards) {
  At(1.0);
  ghost->ShowGhost(0, 2, 2, 0.2f);
  At(1.01);
  Material* firstCopy = Ghosts(0)[0].Material.Get();
  auto* other = Runtime::New<Material>();
  other->SetName("other_mat");
  ghost->SetMaterial(other);
  EXPECT_EQ(ghost->material(), other);
  ghost->ShowGhost(1, 2, 2, 0.2f);
  At(1.02);
  EXPECT_EQ(Ghosts(1)[0].Material->name(), "other_mat(Clone)");
  // Type 0 already has a ghost, which is reused with the copy it was given at first; changing the
  // template does not reach it.
  ghost->ShowGhost(0, 2, 2, 0.2f);
  At(1.03);
  EXPECT_EQ(Ghosts(0)[0].Material.Get(), firstCopy);
  EXPECT_EQ(firstCopy->name(), "ghost_mat(Clone)");
  Runtime::Object::DestroyImmediate(other);
}

TEST_F(GhostTest, ANewSkinnedRendererFreesEveryGhostAndEndsTheTrail) {
  At(1.0);
  ghost->ShowGhost(0, 3, 3, 0.2f);
  At(1.01);
  At(1.22);
  ghost->ShowGhost(1, 5, 5, 0.2f);
  At(1.3);
  // Ghosts of two types exist at this point, one set hidden and one on show, so the switch of
  // renderer has to free both.
  ASSERT_EQ(Ghosts(0).size(), 2u);
  ASSERT_EQ(Ghosts(1).size(), 1u);

  GameObject* other = GameObject::Create("other");
  auto* otherSkinned = other->AddComponent<Runtime::SkinnedMeshRenderer>();
  auto* otherPose = Runtime::New<Mesh>("other_pose");
  otherPose->SetVertices({{9, 9, 9}});
  otherSkinned->SetSharedMesh(otherPose);
  other->transform()->SetPosition({8, 0, 0});
  ghost->SetSkinnedMeshRenderer(otherSkinned);
  EXPECT_FALSE(ghost->isShowing());
  EXPECT_EQ(CharacterGhost::showingCount(), 0);
  EXPECT_TRUE(Ghosts(0).empty());
  At(1.5);  // the old trail's objects are gone and nothing reaches for them
  EXPECT_EQ(LiveObjects<Mesh>(), baseMeshes + 2);  // the two poses
  EXPECT_EQ(LiveObjects<Material>(), baseMaterials + 1);  // the template

  ghost->ShowGhost(0, 3, 3, 0.2f);
  At(1.6);
  ASSERT_EQ(Ghosts(0).size(), 1u);
  // The ghost follows the transform of the new renderer's object, not the character the component
  // sits on.
  EXPECT_EQ(PlaceOf(0), Vector3(8, 0, 0));
  EXPECT_EQ(MeshOf(0)->vertices(), otherPose->vertices());

  // The trail called at 1.5 would run to 1.9, so the component is destroyed in the middle of it.
  // The ghost has no parent to take it along: the component has to free its object, mesh and
  // material itself and lower the showing count.
  Runtime::Object::Destroy(character);
  Runtime::Object::Destroy(other);
  Runtime::Object::Destroy(pose);
  Runtime::Object::Destroy(otherPose);
  Runtime::Object::Destroy(templ);
  At(1.7);
  EXPECT_EQ(CharacterGhost::showingCount(), 0);
  ExpectBaselines();
}

TEST_F(GhostTest, GhostsUnderADestroyedRootAreMadeAgainAndNothingLeaks) {
  GameObject* holder = GameObject::Create("ghosts");
  ghost->SetRoot(holder->transform());
  At(1.0);
  ghost->ShowGhost(0, 2, 2, 0.2f);
  At(1.01);
  ASSERT_EQ(Ghosts().size(), 1u);
  EXPECT_EQ(Ghosts()[0].GameObject->transform()->parent(), holder->transform());
  // Takes the ghost's object along, as it is a child of the holder. The entry stays in the list
  // without an object, so code that walks the list must test for that.
  Runtime::Object::Destroy(holder);
  At(1.1);
  EXPECT_FALSE(Ghosts()[0].GameObject);
  At(1.3);  // the trail ends over a ghost that is gone
  ghost->SetRoot(nullptr);
  ghost->ShowGhost(0, 2, 2, 0.2f);
  At(1.31);
  // The empty entry is filled again instead of a second one being added.
  ASSERT_EQ(Ghosts().size(), 1u);
  ASSERT_TRUE(Ghosts()[0].GameObject);
  EXPECT_EQ(Ghosts()[0].GameObject->transform()->parent(), nullptr);
  // The mesh of the lost ghost has been freed too; otherwise there would be three more than the
  // baseline.
  EXPECT_EQ(LiveObjects<Mesh>(), baseMeshes + 2);  // the pose and one baked copy

  Runtime::Object::Destroy(character);
  Runtime::Object::Destroy(pose);
  Runtime::Object::Destroy(templ);
  At(1.4);
  ExpectBaselines();
}

TEST_F(GhostTest, WithoutASkinnedRendererATrailShowsNothing) {
  GameObject* plain = GameObject::Create("plain");
  CharacterGhost* bare = CharacterGhost::Bind(plain);
  // Binding the same object twice gives the same component, and a null object gives null.
  EXPECT_EQ(CharacterGhost::Bind(plain), bare);
  EXPECT_EQ(CharacterGhost::Bind(nullptr), nullptr);
  At(1.0);
  bare->ShowGhost(0, 3, 3, 0.2f);
  At(1.01);
  At(1.22);
  EXPECT_TRUE(bare->Ghosts(0).empty());
  // The trail's time still runs without a renderer: called at 1.0 with two intervals of 0.2 s, it
  // is over by 1.4.
  At(1.5);
  EXPECT_FALSE(bare->isShowing());
}

// Adds a Lua state with the component's bindings on top of the ghost fixture and gives the scripts
// three globals: the character, the template material and the character's transform as a possible
// root.
class GhostLuaTest : public GhostTest {
 protected:
  void SetUp() override {
    GhostTest::SetUp();
    state = std::make_unique<Runtime::Lua::LuaState>();
    state->Start();
    state->BeginModule(nullptr);
    RegisterCharacterGhost(*state);
    state->EndModule();
    Runtime::Lua::Push(state->L(), character);
    lua_setglobal(state->L(), "character");
    Runtime::Lua::Push(state->L(), templ);
    lua_setglobal(state->L(), "templ");
    Runtime::Lua::Push(state->L(), character->transform());
    lua_setglobal(state->L(), "holder");
  }
  void TearDown() override {
    // The Lua state is closed before the engine, since its globals refer to engine objects.
    state.reset();
    GhostTest::TearDown();
  }
  // Returns an empty text when the script ran through and the error otherwise, so a failed assert
  // inside a script shows up in the comparison.
  std::string Lua(const std::string& code) { return TestSupport::RunLua(*state, code); }
  std::unique_ptr<Runtime::Lua::LuaState> state;
};

TEST_F(GhostLuaTest, TheScriptsBindShowStopAndSetTheProperties) {
  // g is a global on purpose: the later scripts in this test go on using it.
  EXPECT_EQ(Lua("g = CharacterGhost.Bind(character)\n"
                "assert(g == CharacterGhost.Bind(character))\n"
                "assert(g.Material == templ)\n"
                "g.Material = nil\n"
                "assert(g.Material == nil)\n"
                "g.Material = templ\n"
                "assert(g.Root == nil)\n"
                "g.Root = holder\n"
                "assert(g.Root == holder)\n"
                "g.Root = nil\n"
                "g:SetSpeedFactor(5)\n"
                "assert(tostring(g):find('CharacterGhost'))\n"
                "g:ShowGhost(0, 3, 3, 0.5)"),
            "");
  EXPECT_EQ(ghost->speedFactor(), 5.0f);
  EXPECT_EQ(ghost->curMaxConcurrentGhostNum(), 3);
  At(0.6);
  EXPECT_EQ(Ghosts().size(), 1u);
  EXPECT_EQ(Lua("g:Stop(0)"), "");
  At(0.7);
  EXPECT_FALSE(ghost->isShowing());
  Runtime::LogCapture capture;
  EXPECT_EQ(Lua("g:ShowGhost(-1, 3, 3, 0.5)"), "");
  EXPECT_TRUE(capture.Has(LogType::Error, "error ghost type, max:2 type:-1"));
  // Missing arguments raise a Lua error, unlike a refused type, which is logged while the script
  // runs on.
  EXPECT_NE(Lua("g:ShowGhost(0, 3)"), "");
}

}  // namespace
}  // namespace ActorsTest
