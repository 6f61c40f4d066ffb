// A fresh engine on a fake clock with the project's "Walkable" layer named,
// and boxes on the layers the world's casts look at.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/layer/game_layers.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/physics/physics.h"
#include "runtime/physics/tests/physics_fixture.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/layers.h"
#include "runtime/scene/scene.h"
#include "runtime/scene/transform.h"

namespace WorldTest {

class WorldFixture : public ::testing::Test {
 protected:
  static constexpr int kWalkableLayer = 8;
  static constexpr int kClickableLayer = 9;
  void SetUp() override {
    Runtime::LayerMask::SetLayerName(kWalkableLayer, "Walkable");
    Runtime::LayerMask::SetLayerName(kClickableLayer, "Clickable");
    GameLayers::ForgetCachedForTests();
    engine = std::make_unique<Runtime::Engine>(clock);
    engine->Start();
  }
  void TearDown() override {
    engine.reset();
    Runtime::SceneManager::Reset();
  }
  // The layer the walkable casts see (whatever the process cached first).
  static int Walkable() { return EditorSupport::LayerDefine::Walkable() & 31; }
  static int Default() { return EditorSupport::LayerDefine::Default() & 31; }
  Runtime::BoxCollider* Box(const char* name, Runtime::Vector3 position, Runtime::Vector3 size, int layer) {
    return RuntimeTest::PlaceBox(name, position, size, layer);
  }
  void Frames(int n) { engine->RunFrames(n); }

  Runtime::FakeClock clock{0.25};
  std::unique_ptr<Runtime::Engine> engine;
};

}  // namespace WorldTest
