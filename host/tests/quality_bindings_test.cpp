// The scripts' quality tiers (QualityConfig) and Lua memory profiler
// (LuaMemProflier).
#include "host/tests/host_lua_test.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/quality/lua_mem_profiler.h"
#include "render/quality/quality_config.h"
#include "runtime/render/camera.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/scene/game_object.h"

namespace {

using Qel::Rendering::SRP::Analyze::LuaMemProflier;
using Vantor::QualityConfig;

// Gives each test fresh quality settings and a running render pipeline host. The settings, the
// graphics state and the profiler are static, so they are reset around the tests.
class QualityScriptTest : public HostTest::HostLuaTest {
 protected:
  void SetUp() override {
    HostTest::HostLuaTest::SetUp();
    QualityConfig::ResetForTest();
    Runtime::Graphics::Reset();
    engine->Start();
    Runtime::Graphics::Install(*engine);
    Bind();
  }
  void AfterStateClosed() override {
    QualityConfig::ResetForTest();
    Runtime::Graphics::Reset();
    // Drops what the profiler gathered, and the next line turns it off again, since a test's
    // script switches it on.
    LuaMemProflier::StartNewFrame();
    LuaMemProflier::Open = false;
    HostTest::HostLuaTest::AfterStateClosed();
  }
  // Builds tiers "tier0", "tier1" and so on, each with a pipeline asset of its own, so a tier
  // change can be recognised by its asset. The levels are filled in before OnEnable puts the
  // configuration into use.
  QualityConfig* Install(int tiers) {
    auto* config = Runtime::New<QualityConfig>();
    for (int i = 0; i < tiers; ++i) {
      Vantor::QualityLevel level;
      level.name = "tier" + std::to_string(i);
      auto* asset = Runtime::New<Qel::Rendering::SRP::QelRenderPipelineAsset>();
      asset->SetName("asset" + std::to_string(i));
      level.renderPipeline = asset;
      config->levels.push_back(level);
    }
    config->OnEnable();
    return config;
  }
};

TEST_F(QualityScriptTest, ScriptsListenSetATierAndUnlisten) {
  QualityConfig* config = Install(3);
  // A tagged camera gives the frame something to render, so that a pipeline exists to compare with
  // later.
  auto* cameraObject = Runtime::GameObject::Create("Main");
  cameraObject->SetTag("MainCamera");
  cameraObject->AddComponent<Runtime::Camera>();
  engine->RunFrame();
  const Runtime::RenderPipeline* before = Runtime::Graphics::currentPipeline();
  // The listener records the level it reads back, so it also shows that the new value is in place
  // when listeners run. It hears the change to 1; the change to 2 comes after it was removed.
  EXPECT_EQ(Run(R"(
    told = {}
    h = QualityConfig.ListenQualityChanged(function() told[#told + 1] = QualityConfig.QualityLevel end)
    QualityConfig.QualityLevel = 1
    QualityConfig.UnlistenQualtiy(h)
    QualityConfig.QualityLevel = 2
  )"), "");
  EXPECT_EQ(Eval("#told"), "1");
  EXPECT_EQ(Eval("told[1]"), "1");
  EXPECT_EQ(Eval("QualityConfig.QualityLevel"), "2");
  EXPECT_EQ(Eval("QualityConfig.Instance == nil"), "false");
  EXPECT_EQ(Eval("QualityConfig.Instance:GetLevel('tier2') ~= nil"), "true");
  // An index beyond the three tiers gives nil instead of raising; the line above shows that a name
  // works as well.
  EXPECT_EQ(Eval("QualityConfig.Instance:GetLevel(7) == nil"), "true");
  // The asset changes at once, while the pipeline built from it is replaced when the next frame
  // renders.
  EXPECT_EQ(Runtime::Graphics::renderPipelineAsset(), config->levels[2].renderPipeline.Get());
  engine->RunFrame();  // the next frame renders a pipeline of the tier's asset
  EXPECT_NE(Runtime::Graphics::currentPipeline(), nullptr);
  EXPECT_NE(Runtime::Graphics::currentPipeline(), before);
}

// The assignment itself must succeed: a listener's error goes to the log and not to the script
// that set the level. No configuration is installed here, so the level and its listeners work
// without one.
TEST_F(QualityScriptTest, ARaisingListenerIsLoggedAndTheOthersRun) {
  EXPECT_EQ(Run(R"(
    calls = 0
    QualityConfig.ListenQualityChanged(function() error("listener broke") end)
    QualityConfig.ListenQualityChanged(function() calls = calls + 1 end)
    QualityConfig.QualityLevel = 1
  )"), "");
  EXPECT_EQ(Eval("calls"), "1");
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "[QualityConfig] a quality listener failed"), 1);
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "listener broke"), 1);
  EXPECT_EQ(Run("QualityConfig.OnGameStop()"), "");
  // Stopping the game moves the level from 1 to 2 and drops both listeners.
  EXPECT_EQ(QualityConfig::GetQualityLevelValue(), 2);
  EXPECT_EQ(QualityConfig::listenerCount(), 0);
}

TEST_F(QualityScriptTest, LuaMemProflierFromTheScripts) {
  EXPECT_EQ(Run(R"(
    LuaMemProflier.Open = true
    LuaMemProflier.Begin("A", "a", 100)
    LuaMemProflier.Begin("B", "b", 120)
    LuaMemProflier.End("B", "b", 150)
    LuaMemProflier.End("A", "a", 200)
  )"), "");
  EXPECT_EQ(Eval("LuaMemProflier.Open"), "true");
  // A spans 100 to 200 and B, nested in it, 120 to 150. The total is 100, not 130, because B's 30
  // already lies inside A.
  EXPECT_DOUBLE_EQ(LuaMemProflier::totalMemCount(), 100);
  // One entry for two finished samples: the nested one does not get a place of its own in the
  // queue.
  ASSERT_EQ(LuaMemProflier::completeQueue().size(), 1u);
  // An End without a Begin logs an error but does not raise in the script.
  EXPECT_EQ(Run("LuaMemProflier.End('C', 'c', 1)"), "");
  EXPECT_TRUE(log.Has(Runtime::LogType::Error, "[LuaMemProflier] stack已经为空! C:c"));
}

}  // namespace
