// Shared fixture: a fresh engine on a fake clock for every test.
#pragma once

#include <gtest/gtest.h>

#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/object.h"
#include "runtime/scene/scene.h"

namespace RuntimeTest {

class EngineTest : public ::testing::Test {
 protected:
  Runtime::FakeClock clock{0.1};
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
  void TearDown() override { engine.reset(); }
};

}  // namespace RuntimeTest
