// The mover on a fake clock over fixture colliders and a test grid: its
// edge cases as one table, then turning, the planar shadow, the cell of a
// point below the origin, the no-grid case, a stack of twelve colliders,
// refused values, auto-rotation and the yaw lock.
#include "actors/motion/moveable_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "actors/render/actor_render.h"
#include "core/layer/game_layers.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/physics/physics.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/layers.h"
#include "runtime/scene/transform.h"

namespace ActorsTest {
namespace {

using Runtime::BoxCollider;
using Runtime::GameObject;
using Runtime::Physics;
using Runtime::Vector3;

constexpr int kWalkableLayer = 8;

// Cell types by column along x, one row; out of range is not a hill.
struct TestGrid final : IGridFindWay {
  std::vector<int> types;
  bool IsHill(int x, int y) const override {
    if (x < 0 || y != 0 || x >= static_cast<int>(types.size())) return false;
    // Anything but 1 and 5 is a hill, so in the row {1, 5, 0, 2} cells 0 and 1 are flat and cells
    // 2 and 3 are hills.
    return types[x] != 1 && types[x] != 5;
  }
};

class MoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The layer indices are read once per process; name the layer first.
    Runtime::LayerMask::SetLayerName(kWalkableLayer, "Walkable");
    ASSERT_EQ(EditorSupport::LayerDefine::Walkable(), kWalkableLayer);
    ASSERT_EQ(EditorSupport::LayerDefine::Water(), 4);
    // The grid, the map and the shadow settings are static, shared by all movers, and would
    // otherwise carry over from one test into the next.
    MoveableObject::SetGridFindWay(nullptr);
    MoveableObject::SetLogicMap(0, 0, 1, 1, 0, 0);
    MoveableObject::SetScenePlanarShadowConfig(0.01f, 0.12f);  // the defaults; other tests change them
    actor = GameObject::Create("mover");
    mover = actor->AddComponent<MoveableObject>();
  }
  void TearDown() override {
    // The grids used here are locals of a test, so the pointer is cleared before another test
    // could use it.
    MoveableObject::SetGridFindWay(nullptr);
    engine.reset();
  }
  // A wide slab whose top is at y, on the walkable (or water) layer.
  BoxCollider* Slab(float top, int layer = kWalkableLayer, float thickness = 1.0f) {
    GameObject* go = GameObject::Create("slab");
    go->SetLayer(layer);
    // The box is centred on its transform, so a top at 10 with thickness 1 puts the centre at 9.5.
    go->transform()->SetPosition({0, top - thickness * 0.5f, 0});
    auto* box = go->AddComponent<BoxCollider>();
    box->size = {100, thickness, 100};
    box->SyncTransform();
    return box;
  }
  void MoveSlab(BoxCollider* box, float top) {
    // Half a unit is half the default thickness, so only slabs made with that thickness end with
    // their top at the given height.
    box->transform()->SetPosition({0, top - 0.5f, 0});
    Physics::SyncTransforms();
  }
  // Registering the water callback makes it report at once, so the log gains a water entry here
  // before anything moves; a case that does not want it clears the log afterwards.
  void Record() {
    mover->SetMoveCallback([this](int v) { log.push_back("move " + std::to_string(v)); });
    mover->SetMoveUpdateCallback([this](float x, float y, float z) {
      log.push_back(Runtime::Format("update {:.2f},{:.2f},{:.2f}", x, y, z));
    });
    mover->SetEnterWaterCallBack([this](bool in) { log.push_back(in ? "water true" : "water false"); });
  }
  Vector3 Pos() const { return actor->transform()->position(); }
  std::uint64_t Rays(const std::function<void()>& f) {
    const std::uint64_t before = Physics::rayCastCount();
    f();
    return Physics::rayCastCount() - before;
  }

  Runtime::FakeClock clock{0.1};
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
  GameObject* actor = nullptr;
  MoveableObject* mover = nullptr;
  std::vector<std::string> log;
};

// The cases are plain lambdas that get the fixture from outside, so the protected members they
// need are made public here.
class MoverEdgeCases : public MoverTest {
 public:
  using MoverTest::log;
  using MoverTest::mover;
  using MoverTest::Pos;
  using MoverTest::Rays;
  using MoverTest::Record;
  using MoverTest::Slab;
  using MoverTest::MoveSlab;
  Runtime::Engine& Engine() { return *engine; }
};

TEST_F(MoverEdgeCases, Table) {
  const std::vector<std::pair<const char*, std::function<void(MoverEdgeCases&)>>> cases = {
      {"move to the current position: callback 1, then the update",
       [](MoverEdgeCases& t) {
         t.Slab(0.0f);
         t.mover->SetPosition(1, 3, 1);
         t.Record();
         t.log.clear();
         t.mover->MoveTo(t.Pos(), 3.0f);
         t.Engine().RunFrame();
         // Height is taken from the ground: the object was asked to stand at 3 but sits at 0, and
         // the move ends in this one frame.
         EXPECT_EQ(t.log, (std::vector<std::string>{"move 1", "update 1.00,0.00,1.00"}));
         EXPECT_FALSE(t.mover->moving());
       }},
      {"a target nearer than one step is reached exactly, on the ground",
       [](MoverEdgeCases& t) {
         t.Slab(2.0f);
         t.mover->SetPosition(0, 0, 0);
         // On the plane the target is about 0.14 away, less than the step of 5 x 0.1 = 0.5. The 9
         // units of height do not count, and the ground at 2 decides the final height.
         t.mover->MoveTo(Vector3(0.1f, 9.0f, 0.1f), 5.0f);
         t.Engine().RunFrame();
         EXPECT_EQ(t.Pos(), Vector3(0.1f, 2.0f, 0.1f));
       }},
      {"a target nearer than one step, no ground: the target's own height",
       [](MoverEdgeCases& t) {
         t.mover->MoveTo(Vector3(0.1f, 9.0f, 0.1f), 5.0f);
         t.Engine().RunFrame();
         EXPECT_EQ(t.Pos(), Vector3(0.1f, 9.0f, 0.1f));
       }},
      {"a far target: one step of speed x delta per frame, on the ground",
       [](MoverEdgeCases& t) {
         t.Slab(1.0f);
         t.mover->MoveTo(Vector3(10, 0, 0), 2.0f);
         t.Engine().RunFrame();
         EXPECT_NEAR(t.Pos().x, 0.2f, 1e-5f);
         EXPECT_FLOAT_EQ(t.Pos().y, 1.0f);
         EXPECT_TRUE(t.mover->moving());
       }},
      {"water at 10.4 with ground at 10 keeps the object on the ground",
       [](MoverEdgeCases& t) {
         t.Slab(10.0f);
         t.Slab(10.4f, 4);
         t.Record();
         // The water is 10.4 - 10 = 0.4 deep, under the 0.5 set as the limit, so the object stays
         // on the ground; the next case has 0.6 and floats. The one logged entry is the report
         // made when the callback was set.
         t.mover->SetWaterHeight(0.5f);
         t.mover->SetCheckWater(true);
         t.mover->SetPosition(0, 0, 0);
         EXPECT_FLOAT_EQ(t.Pos().y, 10.0f);
         EXPECT_FALSE(t.mover->IsInWater());
         EXPECT_EQ(t.log, (std::vector<std::string>{"water false"}));
       }},
      {"water at 10.6 puts the object on the surface, one callback",
       [](MoverEdgeCases& t) {
         t.Slab(10.0f);
         t.Slab(10.6f, 4);
         t.Record();
         t.mover->SetWaterHeight(0.5f);
         t.mover->SetCheckWater(true);
         t.mover->SetPosition(0, 0, 0);
         // The second call finds the object already in the water, so the log keeps a single entry
         // for entering it.
         t.mover->SetPosition(0, 0, 0);
         EXPECT_NEAR(t.Pos().y, 10.6f, 1e-5f);
         EXPECT_TRUE(t.mover->IsInWater());
         EXPECT_EQ(t.log, (std::vector<std::string>{"water false", "water true"}));
       }},
      {"flat cells (1, 5) are cast once then cached, others every time; a new map forgets",
       [](MoverEdgeCases& t) {
         BoxCollider* ground = t.Slab(0.0f);
         TestGrid grid;
         grid.types = {1, 5, 0, 2};
         MoveableObject::SetGridFindWay(&grid);
         MoveableObject::SetLogicMap(0, 0, 1, 1, 4, 1);
         for (int cell = 0; cell < 4; ++cell) {
           // The centre of a 1 x 1 cell, so no query sits on a border between two cells. Three
           // queries per cell cost one ray if the height is cached and three if it is not.
           const Vector3 p(cell + 0.5f, 3.0f, 0.5f);
           const auto rays = t.Rays([&] {
             for (int i = 0; i < 3; ++i) t.mover->FixToGround(p);
           });
           EXPECT_EQ(rays, grid.types[cell] == 1 || grid.types[cell] == 5 ? 1u : 3u) << "cell " << cell;
         }
         // The cached height stands even though the ground moved.
         t.MoveSlab(ground, 4.0f);
         // Cell 0 is flat and still answers 0 from its cache, while cell 2 is a hill and finds the
         // slab at 4. Setting the map again empties the cache, so cell 0 then costs one new ray.
         EXPECT_FLOAT_EQ(t.mover->FixToGround({0.5f, 0, 0.5f}).y, 0.0f);
         EXPECT_FLOAT_EQ(t.mover->FixToGround({2.5f, 0, 0.5f}).y, 4.0f);
         MoveableObject::SetLogicMap(0, 0, 1, 1, 4, 1);
         EXPECT_EQ(t.Rays([&] { EXPECT_FLOAT_EQ(t.mover->FixToGround({0.5f, 0, 0.5f}).y, 4.0f); }), 1u);
       }},
      {"a flier holds 7 over ground at 5, climbs to 10 over 8 and stays at 10",
       [](MoverEdgeCases& t) {
         BoxCollider* ground = t.Slab(5.0f);
         t.mover->SetPosition(0, 0, 0);
         t.mover->SetIsFly(true);
         // Flight starts two units over the ground, 5 + 2 = 7. Ground rising to 8 lifts that
         // height to 10, and ground sinking back does not lower it. Turning flight off puts the
         // object on the ground at once, without a frame.
         EXPECT_FLOAT_EQ(t.mover->flyHeight(), 7.0f);
         t.Engine().RunFrame();
         EXPECT_FLOAT_EQ(t.Pos().y, 7.0f);
         t.MoveSlab(ground, 8.0f);
         t.Engine().RunFrame();
         EXPECT_FLOAT_EQ(t.Pos().y, 10.0f);
         t.MoveSlab(ground, 5.0f);
         t.Engine().RunFrame();
         EXPECT_FLOAT_EQ(t.Pos().y, 10.0f);
         t.mover->SetIsFly(false);
         EXPECT_FLOAT_EQ(t.Pos().y, 5.0f);
       }},
      {"SetEnterWaterCallBack reports the current state at once",
       [](MoverEdgeCases& t) {
         t.Slab(0.0f);
         t.Slab(2.0f, 4);
         t.mover->SetCheckWater(true);
         EXPECT_TRUE(t.mover->IsInWater());
         int calls = 0;
         bool state = false;
         t.mover->SetEnterWaterCallBack([&](bool in) { ++calls, state = in; });
         EXPECT_EQ(calls, 1);
         EXPECT_TRUE(state);
         t.mover->SetEnterWaterCallBack(nullptr);
         EXPECT_EQ(calls, 1);
       }},
  };
  for (const auto& [name, run] : cases) {
    SCOPED_TRACE(name);
    // Each case on a fresh scene.
    engine.reset();
    engine = std::make_unique<Runtime::Engine>(clock);
    MoveableObject::SetGridFindWay(nullptr);
    MoveableObject::SetLogicMap(0, 0, 1, 1, 0, 0);
    actor = GameObject::Create("mover");
    mover = actor->AddComponent<MoveableObject>();
    log.clear();
    run(*this);
  }
}

TEST_F(MoverTest, RotateToTurnsTowardAPointAndIgnoresStraightUpOrDown) {
  int result = -1;
  mover->SetRotateCallback([&](int v) { result = v; });
  // Both points lie on the actor's own vertical, so with height ignored there is no direction to
  // face. No turn starts and the callback stays silent, which the untouched -1 shows.
  mover->RotateTo(Vector3(0, 5, 0), 10.0f);
  mover->RotateTo(Vector3(0, -5, 0), 10.0f);
  EXPECT_FALSE(mover->rotating());
  engine->RunFrames(3);
  EXPECT_EQ(result, -1);
  mover->RotateTo(Vector3(3, 7, 0), 7.0f);  // due +x, height ignored
  engine->RunFrame();
  EXPECT_TRUE(mover->rotating());
  engine->RunFrames(10);
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(mover->rotating());
  // Yaw 0 faces +z, so due +x is 90 degrees. Pitch stays 0 although the target is 7 higher. One
  // frame left the turn unfinished and ten more ended it.
  EXPECT_NEAR(actor->transform()->eulerAngles().y, 90.0f, 0.01f);
  EXPECT_NEAR(actor->transform()->eulerAngles().x, 0.0f, 0.01f);
}

TEST_F(MoverTest, PlanarShadowReachesHubsPastTheThresholdOrWhenTheirCountChanges) {
  Slab(1.0f);
  GameObject* body = GameObject::Create("body");
  body->transform()->SetParent(actor->transform(), false);
  auto* hub = body->AddComponent<ActorRender>();
  mover->enableScenePlanarShadow = true;
  mover->SetPosition(0, 0, 0);
  engine->RunFrame();
  EXPECT_TRUE(hub->isScenePlanarShadow);
  EXPECT_NEAR(hub->scenePlanarShadowHeight, 1.12f, 1e-5f);
  const float kUntouched = -99.0f;
  // A height that does not occur here serves as a mark: if it is still there after a frame, the
  // hub was not told.
  hub->scenePlanarShadowHeight = kUntouched;
  mover->SetOffset({0, 0.005f, 0});  // below the 0.01 threshold
  engine->RunFrame();
  EXPECT_EQ(hub->scenePlanarShadowHeight, kUntouched);
  mover->SetOffset({0, 0.02f, 0});
  engine->RunFrame();
  EXPECT_NEAR(hub->scenePlanarShadowHeight, 1.14f, 1e-5f);
  // A second hub at the same height: the count changed, both are told.
  hub->scenePlanarShadowHeight = kUntouched;
  GameObject* head = GameObject::Create("head");
  head->transform()->SetParent(actor->transform(), false);
  auto* second = head->AddComponent<ActorRender>();
  engine->RunFrame();
  EXPECT_NEAR(hub->scenePlanarShadowHeight, 1.14f, 1e-5f);
  EXPECT_NEAR(second->scenePlanarShadowHeight, 1.14f, 1e-5f);
}

TEST_F(MoverTest, PointBelowTheOriginIsInCellMinusOneAndNeverCached) {
  Slab(0.0f);
  TestGrid grid;
  grid.types = {1, 1, 1, 1};
  MoveableObject::SetGridFindWay(&grid);
  MoveableObject::SetLogicMap(0, 0, 1, 1, 4, 1);
  int cx = 0, cy = 0;
  // The cell is found by rounding down: -0.5 gives -1, where cutting off the fraction would give 0
  // and mix the point up with cell 0. Likewise -2.1 gives -3. Cells outside the 4 x 1 map are
  // still named.
  ASSERT_TRUE(MoveableObject::CellOf({-0.5f, 0, 0.5f}, cx, cy));
  EXPECT_EQ(cx, -1);
  EXPECT_EQ(cy, 0);
  ASSERT_TRUE(MoveableObject::CellOf({7.9f, 0, -2.1f}, cx, cy));
  EXPECT_EQ(cx, 7);
  EXPECT_EQ(cy, -3);
  // Cell 0 is cached from inside; a point just outside still casts.
  EXPECT_EQ(Rays([&] { mover->FixToGround({0.5f, 0, 0.5f}); }), 1u);
  EXPECT_EQ(Rays([&] { mover->FixToGround({0.5f, 0, 0.5f}); }), 0u);
  // Cell -1 has no place in the cache, so both queries cast, even though the second asks for the
  // same point.
  EXPECT_EQ(Rays([&] { mover->FixToGround({-0.5f, 0, 0.5f}); }), 1u);
  EXPECT_EQ(Rays([&] { mover->FixToGround({-0.5f, 0, 0.5f}); }), 1u);
  // Too far out to name a cell: cast, nothing cached, no overflow.
  EXPECT_FALSE(MoveableObject::CellOf({3e30f, 0, 0}, cx, cy));
  EXPECT_EQ(Rays([&] { mover->FixToGround({3e30f, 0, 0}); }), 1u);
}

TEST_F(MoverTest, WithoutAGridEveryQueryCasts) {
  Slab(0.0f);
  MoveableObject::SetLogicMap(0, 0, 1, 1, 4, 1);
  EXPECT_EQ(Rays([&] {
              for (int i = 0; i < 4; ++i) mover->FixToGround({0.5f, 0, 0.5f});
            }),
            4u);
}

TEST_F(MoverTest, HighestOfTwelveStackedCollidersWins) {
  // More colliders than the 8-hit buffer: the nearest to a ray from above
  // is the highest surface, so it is always kept.
  for (int i = 0; i < 12; ++i) Slab(static_cast<float>(i), kWalkableLayer, 0.2f);
  // Tops run from 0 to 11. The mover's own query and the static one must agree on 11, and the
  // water layer, which has no collider, answers minus infinity.
  EXPECT_FLOAT_EQ(mover->FixToGround({0, 0, 0}).y, 11.0f);
  EXPECT_FLOAT_EQ(MoveableObject::Height(kWalkableLayer, {0, 0, 0}), 11.0f);
  EXPECT_EQ(MoveableObject::Height(4, {0, 0, 0}), -std::numeric_limits<float>::infinity());
}

TEST_F(MoverTest, ValuesThatAreNotFiniteAreRefused) {
  Runtime::LogCapture capture;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  mover->SetPosition(1, 2, 3);
  // Six calls are refused from here on, each with one error, and two of them are MoveTo: one for
  // its target and one for its speed. The first SetPosition is valid and its values must survive.
  mover->SetPosition(nan, 0, 0);
  mover->MoveTo(Vector3(inf, 0, 0), 1.0f);
  mover->MoveTo(Vector3(1, 0, 0), nan);
  mover->RotateTo(Vector3(nan, 0, 0), 1.0f);
  mover->SetOffset({0, inf, 0});
  mover->SetWaterHeight(nan);
  EXPECT_EQ(Pos(), Vector3(1, 2, 3));
  EXPECT_FALSE(mover->moving());
  EXPECT_FALSE(mover->rotating());
  EXPECT_EQ(capture.Count(Runtime::LogType::Error, "MoveableObject.MoveTo: refused a value that is not finite"), 2);
  EXPECT_EQ(capture.Texts(Runtime::LogType::Error).size(), 6u);
}

TEST_F(MoverTest, StopMoveAndResetClearTheirState) {
  std::vector<int> results;
  mover->SetMoveCallback([&](int v) { results.push_back(v); });
  mover->MoveTo(Vector3(10, 0, 0), 1.0f);
  engine->RunFrame();
  mover->MoveTo(Vector3(-10, 0, 0), 1.0f);  // redirected, no callback
  mover->StopMove();
  EXPECT_EQ(results, std::vector<int>{0});
  mover->SetFlyHeight(3.0f);
  mover->SetWaterHeight(0.7f);
  mover->enableScenePlanarShadow = true;
  mover->SetOffset({0, 1, 0});
  mover->Reset();
  mover->StopMove();  // its callback is gone
  EXPECT_EQ(results, std::vector<int>{0});
  // Reset drops the move callback, while the fly height, the water height and the shadow switch
  // outlive it.
  EXPECT_FLOAT_EQ(mover->flyHeight(), 3.0f);
  EXPECT_FLOAT_EQ(mover->WaterHeight(), 0.7f);
  EXPECT_TRUE(mover->enableScenePlanarShadow);
}

TEST_F(MoverTest, AutoRotationTurnsAtTheTurnStepsRateWhenIdle) {
  mover->SetAutoRotate(true, 5.0f);  // 0.1 s x 5 = half of the 5 degree goal each frame
  engine->RunFrame();
  EXPECT_NEAR(actor->transform()->eulerAngles().y, 2.5f, 0.01f);
  mover->MoveTo(Vector3(0, 0, 10), 1.0f);  // not while moving
  engine->RunFrame();
  EXPECT_NEAR(actor->transform()->eulerAngles().y, 2.5f, 0.01f);
}

TEST_F(MoverTest, LockRotationHoldsTheYawNearOffY) {
  GameObject* parent = GameObject::Create("parent");
  parent->transform()->SetRotation(Runtime::AngleAxis(90.0f, {0, 1, 0}));
  auto* lock = actor->AddComponent<LockRotation>();
  lock->SetOffY(30.0f);
  // The actor starts with a pitch of 45 degrees, which shows whether the lock acted: without a
  // parent the pitch is kept, with one it is cleared.
  actor->transform()->SetRotation(Runtime::AngleAxis(45.0f, {1, 0, 0}));
  engine->RunFrame();  // no parent: left alone
  EXPECT_NEAR(actor->transform()->eulerAngles().x, 45.0f, 0.01f);
  lock->SetParentTransform(parent->transform());
  engine->RunFrame();
  const Vector3 e = actor->transform()->eulerAngles();
  // 30 minus the sine of 45 degrees is about 29.29, near the set 30 but not on it. The parent's
  // own yaw of 90 is not added.
  EXPECT_NEAR(e.y, 30.0f - std::sin(glm::radians(45.0f)), 0.01f);
  EXPECT_NEAR(e.x, 0.0f, 0.01f);
  EXPECT_NEAR(e.z, 0.0f, 0.01f);
  Runtime::Object::DestroyImmediate(parent);
  engine->RunFrame();  // a destroyed parent reads as none
}

}  // namespace
}  // namespace ActorsTest
