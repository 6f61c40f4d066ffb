/*
 * Checks which particle systems in a tree a call reaches, using the play state and the log of
 * calls that each system keeps. A parent and a child system receive the same sequence, with the
 * children left out of one call.
 */
#include "runtime/render/particle_system.h"

#include <gtest/gtest.h>

#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"
#include "runtime/tests/test_engine.h"

namespace {

using Runtime::ParticleSystem;

class ParticleSystemTest : public RuntimeTest::EngineTest {};

TEST_F(ParticleSystemTest, CallsReachChildrenOnlyWhenAsked) {
  Runtime::GameObject* root = Runtime::GameObject::Create("fx");
  Runtime::GameObject* child = Runtime::GameObject::Create("sub");
  child->transform()->SetParent(root->transform(), false);
  auto* parent = root->AddComponent<ParticleSystem>();
  auto* sub = child->AddComponent<ParticleSystem>();
  EXPECT_TRUE(parent->isPlaying());  // plays on awake
  parent->Pause(false);
  EXPECT_TRUE(parent->isPaused());
  EXPECT_TRUE(sub->isPlaying());
  parent->Stop(true);
  EXPECT_TRUE(sub->isStopped());
  parent->Play();
  // Playing on awake leaves no entry. The child lacks Pause because that call passed false, and
  // has Play because the default includes children.
  EXPECT_EQ(parent->callLog(), (std::vector<std::string>{"Pause", "Stop", "Play"}));
  EXPECT_EQ(sub->callLog(), (std::vector<std::string>{"Stop", "Play"}));
  EXPECT_EQ(parent->main.cullingMode, Runtime::ParticleSystemCullingMode::Automatic);
  EXPECT_TRUE(parent->main.loop);
}

}  // namespace
