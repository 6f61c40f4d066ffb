// Shared fixture of the host's Lua tests: the runtime's Lua fixture (with its
// teardown checks of live references, stack top and stack guards) over an
// engine on a fake clock, with the state built the way the host builds it
// (the pre-registry registrations run inside its construction).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "host/lua_binder.h"
#include "host/lua_binding_re_register.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/engine.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/lua/tests/lua_test.h"

namespace HostTest {

using namespace Runtime::Lua;

class HostLuaTest : public LuaTest::LuaFixture {
 protected:
  void SetUp() override {
    LuaBindingReRegister::Install();
    LuaFixture::SetUp();
  }
  void AfterStateClosed() override {
    LuaBindingReRegister::Uninstall();
    Runtime::AssetBundle::UnloadAllAssetBundles(true);
    engine.reset();
  }

  LuaBinder::Counts Bind() { return LuaBinder::Bind(*state); }

  Runtime::FakeClock clock{0.1};
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
};

}  // namespace HostTest
