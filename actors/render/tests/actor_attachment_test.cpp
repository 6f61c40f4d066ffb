// Attach points and mounts, and the attached object's follow maths: the
// AutoPick tables, the index fallback, seating on a mount's "mount_point",
// the parameters copied each late step, the removal with two or four
// layers, and AttachObject against hand-computed transforms.
#include "actors/render/actor_attachment.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actors/motion/effect_components.h"
#include "runtime/anim/animator.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace ActorsTest {
namespace {

using Runtime::GameObject;
using Runtime::Transform;
using Runtime::Vector3;

// Compares each component within 1e-4, because the positions have gone through quaternion and
// scale maths; values that are set outright are compared exactly in the tests.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

// Builds a controller with the given number of layers, each with one state, and the three
// parameters that riders and mounts share. The animators are handed a raw pointer to it, so the
// caller has to keep the result alive for as long as an animator uses it.
std::unique_ptr<Runtime::AnimatorController> Controller(int layers) {
  auto c = std::make_unique<Runtime::AnimatorController>();
  std::vector<Runtime::AnimatorLayerData> data(static_cast<std::size_t>(layers));
  for (auto& layer : data) {
    layer.states.resize(1);
    layer.states[0].name = "idle";
  }
  c->SetLayers(data);
  using T = Runtime::AnimatorControllerParameterType;
  // The types have to fit the accessors the tests use: SetInteger for "status", SetFloat for
  // "speed" and GetBool for "mount".
  std::vector<Runtime::AnimatorControllerParameter> params(3);
  params[0].name = "status";
  params[0].type = T::Int;
  params[1].name = "speed";
  params[1].type = T::Float;
  params[2].name = "mount";
  params[2].type = T::Bool;
  c->SetParameters(params);
  return c;
}

class AttachmentTest : public ::testing::Test {
 protected:
  // Parents first and then sets the local position, so `local` is the final offset in the parent's
  // space: (0, 1, 0) under a parent at (10, 0, 0) without rotation or scale ends at (10, 1, 0).
  GameObject* Child(GameObject* parent, const std::string& name, Vector3 local = {0, 0, 0}) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->SetLocalPosition(local);
    return go;
  }
  // Drops the engine here and not in the destructor: members of a derived fixture, such as the
  // controllers of MountTest, are destroyed before the members of this base, and the engine has to
  // go while they still exist.
  void TearDown() override { engine.reset(); }
  // Declared before the engine, which is constructed from it; swapping the two would hand the
  // engine a clock that is not yet built.
  Runtime::FakeClock clock{0.1};
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
};

// Each case builds an actor with the listed child nodes, runs AutoPick with or without a map, and
// checks one slot and the number of errors logged.
TEST_F(AttachmentTest, AutoPickTables) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, bool>> nodes;  // name, active
    bool withMap;
    std::map<int, std::string> map;
    int slot;
    const char* expected;  // node name, or "" for none
    int errors;
  };
  // In the first case "guadian002" is the older child, yet "weapon_point1" is expected, so the
  // order of candidates decides and not the order of children. In the last case the map names only
  // slot 2: that slot logs the one error, while slot 3 stays empty although an active "buff_down"
  // exists, because a given map limits the picking to the slots it names.
  const Case cases[] = {
      {"the earlier candidate wins", {{"guadian002", true}, {"weapon_point1", true}}, false, {}, 6, "weapon_point1", 0},
      {"an inactive node is no candidate", {{"weapon_point1", false}, {"guadian002", true}}, false, {}, 6, "guadian002",
       0},
      {"a map's missing name falls back to an active candidate", {{"buff_down", true}}, true, {{3, "no_such"}}, 3,
       "buff_down", 0},
      {"a map's name found even when inactive", {{"my_node", false}}, true, {{3, "my_node"}}, 3, "my_node", 0},
      {"a map's name found nowhere logs", {}, true, {{3, "no_such"}}, 3, "", 1},
      {"a slot the map does not name keeps its entry", {{"buff_down", true}}, true, {{2, "no_such"}}, 3, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for each case, so that errors of an earlier case are not counted again.
    Runtime::LogCapture capture;
    GameObject* actor = GameObject::Create("hero");
    // The nodes and their active flags must be in place before AutoPick, which searches the
    // children at the time of the call.
    for (const auto& [name, active] : c.nodes) Child(actor, name)->SetActive(active);
    auto* attach = actor->AddComponent<ActorAttachment>();
    attach->AutoPick(c.withMap ? &c.map : nullptr);
    // An ASSERT, because the next line indexes the table.
    ASSERT_EQ(attach->attachPoints.size(), 26u);
    Transform* got = attach->attachPoints[static_cast<std::size_t>(c.slot)].Get();
    EXPECT_EQ(got ? got->gameObject()->name() : "", c.expected);
    EXPECT_EQ(static_cast<int>(capture.Texts(Runtime::LogType::Error).size()), c.errors);
    if (c.errors) {
      EXPECT_EQ(capture.Texts(Runtime::LogType::Error)[0], "hero: the attach point no_such is null");
    }
  }
}

// An index past either end (26 or -1) gives the component's own transform, but an empty slot
// inside the table gives null. A caller therefore still has to check the result for null.
TEST_F(AttachmentTest, GetAttachPointOutsideTheTableIsTheOwnTransform) {
  GameObject* actor = GameObject::Create("hero");
  auto* attach = actor->AddComponent<ActorAttachment>();
  attach->attachPoints.assign(26, nullptr);
  GameObject* weapon = Child(actor, "weapon_point");
  attach->attachPoints[6] = weapon->transform();
  EXPECT_EQ(attach->GetAttachPoint(26), actor->transform());
  EXPECT_EQ(attach->GetAttachPoint(-1), actor->transform());
  EXPECT_EQ(attach->GetAttachPoint(6), weapon->transform());
  EXPECT_EQ(attach->GetAttachPoint(8), nullptr);
}

// A rider with four animator layers whose seat, in slot 8, is 1 above its root, and a horse at x =
// 10 whose mount point is 2 above its root. Seating moves the rider's root so that the seat meets
// the mount point: the point is at (10, 2, 0), so the root goes to (10, 1, 0).
class MountTest : public AttachmentTest {
 protected:
  void SetUp() override {
    riderController = Controller(4);
    mountController = Controller(1);
    rider = GameObject::Create("hero");
    riderAnimator = rider->AddComponent<Runtime::Animator>();
    riderAnimator->SetRuntimeAnimatorController(riderController.get());
    attach = rider->AddComponent<ActorAttachment>();
    attach->attachPoints.assign(26, nullptr);
    seat = Child(rider, "seat", {0, 1, 0});
    attach->attachPoints[8] = seat->transform();
    horse = MakeMount("horse", {10, 0, 0});
  }
  GameObject* MakeMount(const std::string& name, Vector3 at) {
    GameObject* m = GameObject::Create(name);
    m->transform()->SetPosition(at);
    // The mount point is a grandchild of the mount, so a search among the direct children alone
    // would miss it.
    Child(Child(m, "body"), "mount_point", {0, 2, 0});
    // Overwritten by each call: after a second mount is made, this is the animator of the newer
    // one.
    mountAnimator = m->AddComponent<Runtime::Animator>();
    mountAnimator->SetRuntimeAnimatorController(mountController.get());
    return m;
  }
  std::unique_ptr<Runtime::AnimatorController> riderController, mountController;
  GameObject* rider = nullptr;
  GameObject* seat = nullptr;
  GameObject* horse = nullptr;
  Runtime::Animator* riderAnimator = nullptr;
  Runtime::Animator* mountAnimator = nullptr;
  ActorAttachment* attach = nullptr;
};

// AddMount sets the rider's "mount" flag at once, while the seating and the copy of the parameters
// wait for the frame. The second frame shows that the seat follows a mount that has moved: (0, 0,
// 5) plus the 2 of height gives (0, 2, 5).
TEST_F(MountTest, EachLateStepSeatsTheRiderAndCopiesStatusAndSpeed) {
  attach->AddMount(horse);
  EXPECT_TRUE(riderAnimator->GetBool("mount"));
  EXPECT_EQ(attach->mountPoint()->gameObject()->name(), "mount_point");
  riderAnimator->SetInteger("status", 3);
  riderAnimator->SetFloat("speed", 1.5f);
  engine->RunFrame();
  ExpectNear(seat->transform()->position(), {10, 2, 0});
  ExpectNear(rider->transform()->position(), {10, 1, 0});
  EXPECT_EQ(mountAnimator->GetInteger("status"), 3);
  EXPECT_EQ(mountAnimator->GetFloat("speed"), 1.5f);
  horse->transform()->SetPosition({0, 0, 5});
  engine->RunFrame();
  ExpectNear(seat->transform()->position(), {0, 2, 5});
}

TEST_F(MountTest, AddMountWhileMountedRemovesTheOldMountFirst) {
  attach->AddMount(horse);
  engine->RunFrame();
  // A turned rider and a raised layer weight give the removal something visible to undo.
  rider->transform()->SetLocalRotation(Runtime::EulerToQuaternion({0, 45, 0}));
  riderAnimator->SetLayerWeight(2, 1.0f);
  GameObject* wolf = MakeMount("wolf", {-4, 0, 0});
  attach->AddMount(wolf);
  // No frame has run since AddMount, so the reset took place inside that call. A removal clears
  // the "mount" flag, so finding it true below also shows that the old mount was removed before
  // the new one was set.
  EXPECT_EQ(riderAnimator->GetLayerWeight(2), 0.0f);  // removal ran
  EXPECT_EQ(rider->transform()->localRotation(), Runtime::Quaternion(1, 0, 0, 0));
  EXPECT_TRUE(riderAnimator->GetBool("mount"));
  EXPECT_EQ(attach->GetMount(), wolf);
  engine->RunFrame();
  ExpectNear(seat->transform()->position(), {-4, 2, 0});
}

// The weights reset are those of layers 2 and 3, as far as they exist: none with two layers, only
// layer 2 with three, both with four.
TEST_F(MountTest, RemoveMountResetsThePoseAndOnlyTheLayersThatExist) {
  for (int layers : {2, 3, 4}) {
    SCOPED_TRACE(layers);
    auto controller = Controller(layers);
    riderAnimator->SetRuntimeAnimatorController(controller.get());
    for (int i = 2; i < layers; ++i) riderAnimator->SetLayerWeight(i, 1.0f);
    Runtime::LogCapture capture;
    attach->AddMount(horse);
    engine->RunFrame();
    attach->RemoveMount();
    EXPECT_FALSE(attach->HasMount());
    // The frame before had put the rider at (10, 1, 0), so a zero here comes from the removal.
    EXPECT_EQ(rider->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_FALSE(riderAnimator->GetBool("mount"));
    for (int i = 2; i < layers; ++i) EXPECT_EQ(riderAnimator->GetLayerWeight(i), 0.0f);
    EXPECT_TRUE(capture.Texts(Runtime::LogType::Error).empty());  // no layer out of range
    // The local controller is destroyed at the end of this pass, so the animator gets the
    // fixture's one back first.
    riderAnimator->SetRuntimeAnimatorController(riderController.get());
  }
}

TEST_F(MountTest, SeatFallbacks) {
  // Eight entries: slot 8 is not there, the rider's own transform sits.
  attach->attachPoints.resize(8);
  // Without an animator there is nothing to copy the parameters to, and the frame below still has
  // to seat the rider.
  GameObject* bare = GameObject::Create("bare");  // no mount_point, no animator
  bare->transform()->SetPosition({3, 0, 0});
  attach->AddMount(bare);
  EXPECT_EQ(attach->mountAttach(), rider->transform());
  EXPECT_EQ(attach->mountPoint(), bare->transform());
  engine->RunFrame();
  ExpectNear(rider->transform()->position(), {3, 0, 0});
  attach->SetEnabled(false);  // forgets the mount without the pose reset
  EXPECT_FALSE(attach->HasMount());
  // RemoveMount would have put the local position back to zero; disabling leaves the rider where
  // it sat.
  ExpectNear(rider->transform()->position(), {3, 0, 0});
}

TEST_F(AttachmentTest, AttachObjectFollowsWithScaledOffset) {
  GameObject* actor = GameObject::Create("actor");
  actor->transform()->SetPosition({1, 2, 3});
  actor->transform()->SetRotation(Runtime::EulerToQuaternion({0, 90, 0}));
  actor->transform()->SetLocalScale({2, 2, 2});
  GameObject* point = Child(actor, "point", {0, 0, 0});
  point->transform()->SetLocalScale({1, 3, 1});  // world scale (2, 6, 2)
  // The wing's own local pose, set before the component is added, becomes the offset, rotation and
  // scale it follows with.
  GameObject* wing = GameObject::Create("wing");
  wing->transform()->SetLocalPosition({1, 1, 0});
  wing->transform()->SetLocalRotation(Runtime::EulerToQuaternion({30, 0, 0}));
  wing->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
  auto* follow = wing->AddComponent<AttachObject>();
  follow->SetAttached(point->transform());
  engine->RunFrame();
  // Offset (1, 1, 0) × world scale (2, 6, 2) = (2, 6, 0), turned 90° about y: (0, 6, -2).
  ExpectNear(wing->transform()->position(), {1, 8, 1});
  // The recorded 0.5 times the point's local (1, 3, 1); with the world scale (2, 6, 2) it would be
  // (1, 3, 1).
  ExpectNear(wing->transform()->localScale(), {0.5f, 1.5f, 0.5f});  // the point's local scale
  // Compares where the forward axis ends up and not the quaternions, since q and -q are the same
  // rotation. The expected order is the point's rotation times the wing's own.
  ExpectNear(wing->transform()->rotation() * Vector3(0, 0, 1),
             Runtime::EulerToQuaternion({0, 90, 0}) * Runtime::EulerToQuaternion({30, 0, 0}) * Vector3(0, 0, 1));
  // Only the rotation stops following: the offset is still turned with the point, so the position
  // stays (1, 8, 1) while the wing shows its own 30° alone.
  follow->SetStopRotate(true);
  engine->RunFrame();
  ExpectNear(wing->transform()->position(), {1, 8, 1});
  ExpectNear(wing->transform()->rotation() * Vector3(0, 0, 1), Runtime::EulerToQuaternion({30, 0, 0}) * Vector3(0, 0, 1));
  // Once detached the wing keeps its last pose, although the actor moves away.
  follow->CleanAttached();
  actor->transform()->SetPosition({50, 0, 0});
  engine->RunFrame();
  ExpectNear(wing->transform()->position(), {1, 8, 1});
}

TEST_F(AttachmentTest, SetTransformByProfession) {
  GameObject* wing = GameObject::Create("wing");
  wing->transform()->SetLocalPosition({1, 0, 0});
  auto* follow = wing->AddComponent<AttachObject>();
  // The first number of an entry is the key that SetTransform looks up. A key without an entry
  // changes nothing; a match writes both the transform and the recorded offset, so the two stay in
  // step.
  follow->physiqueConfig = {{1, {0, 1, 0}, {0, 90, 0}, {2, 2, 2}}, {2, {0, 5, 0}, {0, 0, 0}, {1, 1, 1}}};
  follow->SetTransform(7);  // no entry
  EXPECT_EQ(wing->transform()->localPosition(), Vector3(1, 0, 0));
  EXPECT_EQ(follow->localPosition(), Vector3(1, 0, 0));
  follow->SetTransform(1);
  EXPECT_EQ(wing->transform()->localPosition(), Vector3(0, 1, 0));
  EXPECT_EQ(follow->localPosition(), Vector3(0, 1, 0));
  EXPECT_EQ(follow->localScale(), Vector3(2, 2, 2));
}

// The trail sits on a child, while the clearer is expected on the object that has the
// AttachObject. The child has to exist before AddComponent, because no frame runs before the
// check.
TEST_F(AttachmentTest, AttachObjectWithATrailGetsTheTrailClearer) {
  GameObject* arrow = GameObject::Create("arrow");
  Child(arrow, "tail")->AddComponent<Runtime::TrailRenderer>();
  arrow->AddComponent<AttachObject>();
  EXPECT_NE(arrow->GetComponent<TrailRendererController>(), nullptr);
  GameObject* plain = GameObject::Create("plain");
  plain->AddComponent<AttachObject>();
  EXPECT_EQ(plain->GetComponent<TrailRendererController>(), nullptr);
}

}  // namespace
}  // namespace ActorsTest
