// Object attachments hand their effect overrides to the loaded effect.
#include <gtest/gtest.h>

#include "assets/attach/game_object_attach.h"
#include "render/modules/srp_effect.h"
#include "runtime/log.h"
#include "runtime/scene/game_object.h"
#include "runtime/tests/test_engine.h"

namespace {

using Game::GameObjectAttach;
using SrpEngine::Modules::SRPEffect;
using WebGL::GameObjectAttachManager;

// Answers each load, when told, with an effect object.
class EffectPool final : public WebGL::IActorObjectPool {
 public:
  // Only queues the request, so a test can act between the asking and the arrival of the object.
  void LoadCommonActorObject(std::uint64_t serialId, const std::string&, const std::string& asset, bool, bool, bool,
                             Runtime::Transform*, SrpEngine::WebGL::LoadPriority, LoadActorObjectCallback callback,
                             std::any userData) override {
    pending.push_back({serialId, asset, std::move(callback), std::move(userData)});
  }
  // Notes the serial id and leaves the object alive, which lets the test read the effect after its
  // release.
  void ReleaseActorObject(std::uint64_t serialId) override { released.push_back(serialId); }
  void CancelActorObject(std::uint64_t) override {}
  SRPEffect* Finish() {
    // The load leaves the queue before its callback runs, so a callback that asks for another load
    // cannot disturb this one. The queue must not be empty here, which the test asserts first.
    auto load = std::move(pending.front());
    pending.erase(pending.begin());
    Runtime::GameObject* go = Runtime::GameObject::Create(load.asset);
    auto* effect = go->AddComponent<SRPEffect>();
    load.callback(load.serialId, true, go, load.userData);
    return effect;
  }
  struct Load {
    std::uint64_t serialId;
    std::string asset;
    LoadActorObjectCallback callback;
    std::any userData;
  };
  std::vector<Load> pending;
  std::vector<std::uint64_t> released;
};

class EffectHandoverTest : public RuntimeTest::EngineTest {
 protected:
  void SetUp() override {
    SRPEffect::InstallAttachHook();
    manager().Initialize();
    manager().actorPool = &pool;
  }
  void TearDown() override {
    manager().OnGameStop();
    // The manager is shared and outlives the fixture, while the pool is a member of it. The
    // pointer is cleared only after OnGameStop, so a pool is still there during the stop.
    manager().actorPool = nullptr;
    EngineTest::TearDown();
  }
  static GameObjectAttachManager& manager() { return GameObjectAttachManager::Instance(); }
  GameObjectAttach* Attach() {
    Runtime::GameObject* go = Runtime::GameObject::Create("holder");
    // Kept inactive until the asset and flag are set, so the component does not become active with
    // empty fields.
    go->SetActive(false);
    auto* attach = go->AddComponent<GameObjectAttach>();
    attach->asset = Vantor::AssetID("effects/fx", "spark.prefab");
    attach->isActorRenderPrefab = true;
    go->SetActive(true);
    return attach;
  }
  EffectPool pool;
  Runtime::LogCapture log;
};

TEST_F(EffectHandoverTest, OverridesReachTheEffectBeforeAndAfterArrivalAndGoAtRemoval) {
  GameObjectAttach* attach = Attach();
  attach->SetEffectOverrideQualityLevel(0);  // before arrival: stored
  manager().Update();
  ASSERT_EQ(pool.pending.size(), 1u);
  SRPEffect* effect = pool.Finish();
  EXPECT_EQ(effect->overrideQualityLevel(), 0);
  // -1 stands for no override. Only the quality level was set before arrival, so the reason flag
  // must still read -1.
  EXPECT_EQ(effect->overrideCalcRenderingFlag(), -1);
  attach->SetEffectOverrideCalcRenderingFlag(0);  // after arrival: passed on
  EXPECT_EQ(effect->overrideCalcRenderingFlag(), 0);
  attach->gameObject()->SetActive(false);
  // The release is expected after the manager's next Update, and the overrides must be gone from
  // the effect by then.
  manager().Update();
  EXPECT_EQ(pool.released.size(), 1u);
  EXPECT_EQ(effect->overrideQualityLevel(), -1);
  EXPECT_EQ(effect->overrideCalcRenderingFlag(), -1);
}

}  // namespace
