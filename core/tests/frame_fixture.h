// A fresh engine on a fake clock for every test; frames are 0.125 s, so
// frame times add up exactly.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/srp_resource_engine.h"
#include "core/srp_scheduler.h"
#include "core/vantor_scheduler.h"
#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"

namespace CoreTest {

class FrameTest : public ::testing::Test {
 protected:
  FrameTest() { Vantor::Scheduler::Clear(); }
  void TearDown() override { engine.reset(); }

  Runtime::FakeClock clock{0.125};
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
};

// The module engine started as the host starts it: auto update off, ticked
// first in every frame. Disposed again after each test, since its state is
// process-wide.
class ModuleEngineTest : public FrameTest {
 protected:
  ModuleEngineTest() {
    ResetModuleEngine();
    SrpEngine::SrpResourceEngine::isAutoUpdate = false;
  }
  void TearDown() override {
    if (hook_) engine->RemoveBeforeFrameHook(hook_);
    ResetModuleEngine();
    SrpEngine::SrpResourceEngine::isAutoUpdate = true;
    FrameTest::TearDown();
  }

  static void ResetModuleEngine() {
    SrpEngine::SrpResourceEngine::DisposeEngine();
    SrpEngine::SrpResourceEngine::SetEffectsModule(nullptr);
    SrpEngine::SrpResourceEngine::SetBoundsCullingsModule(nullptr);
    auto& scheduler = SrpEngine::Modules::SRPScheduler::Instance();
    scheduler.Initialize();
    scheduler.Dispose();
  }

  // Start-up as the runtime-load hook does it, and the host's per-frame tick.
  void StartModuleEngine() {
    SrpEngine::SrpResourceEngine::StartUpEngine();
    SrpEngine::SrpResourceEngine::CheckRuntimeInstance();
    if (!hook_) hook_ = engine->AddBeforeFrameHook([] { SrpEngine::SrpResourceEngine::ExecuteUpdate(); });
  }

  int hook_ = 0;
};

}  // namespace CoreTest
