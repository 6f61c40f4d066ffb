// Click sounds handed to the scripts' player, and the start-up cap of the
// UI mesh pools on low-memory devices.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "runtime/tests/test_engine.h"
#include "runtime/ui/event_system.h"
#include "runtime/ui/mesh_pool.h"
#include "ui/click_sound.h"
#include "ui/ui_startup.h"

namespace {

using namespace Runtime;
using RuntimeTest::EngineTest;

// Runs two separate parts of the UI against a started engine. Clicks injected into an object with
// a click sound show, through the static OnClick callback, which bundle and asset names reach the
// player. The mesh pools are filled past their caps to see how many spare meshes each one keeps.
// OnClick outlives a test, so TearDown clears it before a recorder that captured a test's local
// list can be called again.
class ClickSoundTest : public EngineTest {
 protected:
  void SetUp() override { engine->Start(); }
  void TearDown() override {
    Vantor::ClickSound::OnClick = nullptr;
    EngineTest::TearDown();
  }
};

TEST_F(ClickSoundTest, InjectedClickPlaysTheDefinitionUnlessEmptyOrUnset) {
  std::vector<std::string> played;
  GameObject* go = GameObject::Create("Btn");
  auto* sound = go->AddComponent<Vantor::ClickSound>();
  sound->audioAsset = Vantor::AssetID("audio/sample", "click.asset");
  EXPECT_TRUE(UI::EventSystem::InjectClick(go));  // no player yet: nothing, no failure
  Vantor::ClickSound::OnClick = [&](const std::string& b, const std::string& a) { played.push_back(b + ":" + a); };
  EXPECT_TRUE(UI::EventSystem::InjectClick(go));
  // An empty asset name alone is enough to suppress the sound, although the bundle name is still
  // set.
  sound->audioAsset = Vantor::AssetID("audio/sample", "");
  EXPECT_TRUE(UI::EventSystem::InjectClick(go));
  EXPECT_EQ(played, (std::vector<std::string>{"audio/sample:click.asset"}));
}

TEST_F(ClickSoundTest, LowMemoryStartupCapsTheMeshPools) {
  struct Case {
    UI::UIMeshPool& pool;
    int cap;
  };
  // Starts from no cap, so the INT_MAX read after Initialize(false) shows that the call left the
  // pool alone.
  for (UI::UIMeshPool* p : {&UI::SkeletonMeshPool(), &UI::TextMeshPool(), &UI::MeshPool()}) p->SetMaxCount(INT_MAX);
  Vantor::UIStartup::Initialize(false);
  EXPECT_EQ(UI::MeshPool().maxCount(), INT_MAX);
  Vantor::UIStartup::Initialize(true);
  for (const Case& c : {Case{UI::SkeletonMeshPool(), 128}, Case{UI::TextMeshPool(), 256}, Case{UI::MeshPool(), 256}}) {
    EXPECT_EQ(c.pool.maxCount(), c.cap);
    std::vector<Mesh*> meshes;
    // Takes one mesh more than the cap: 129 from the skeleton pool, of which 128 are kept on
    // release.
    for (int i = 0; i <= c.cap; ++i) meshes.push_back(c.pool.Get());
    int kept = 0;
    for (Mesh* m : meshes) kept += c.pool.Release(m) ? 1 : 0;
    EXPECT_EQ(kept, c.cap);  // the one over the cap is not kept
    EXPECT_EQ(c.pool.spareCount(), c.cap);
    c.pool.Clear();
  }
  for (UI::UIMeshPool* p : {&UI::SkeletonMeshPool(), &UI::TextMeshPool(), &UI::MeshPool()}) p->SetMaxCount(INT_MAX);
}

}  // namespace
