/*
 * Checks how tiers are written to the engine, how a change of the static tier index reaches the
 * config and the listeners, and how QualityControlActive follows it. Engine writes are read back
 * from QualitySettings and Graphics, and warnings from a log capture. The index, the installed
 * config and the listeners are shared by the whole process, so the fixture resets them around each
 * test.
 */
#include "render/quality/quality_config.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "runtime/log.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/scene/game_object.h"
#include "runtime/tests/test_engine.h"

namespace {

using Runtime::QualitySettings;
using Runtime::QualitySettingWrite;
using Vantor::QualityConfig;
using Vantor::QualityControlActive;
using Vantor::QualityLevel;

class QualityConfigTest : public RuntimeTest::EngineTest {
 protected:
  void SetUp() override {
    QualityConfig::ResetForTest();
    Runtime::Graphics::Reset();
  }
  void TearDown() override {
    QualityConfig::ResetForTest();
    Runtime::Graphics::Reset();
    EngineTest::TearDown();
  }
  // A config of `count` tiers named t0.., each with its own pipeline asset;
  // not installed until Install().
  QualityConfig* Make(int count) {
    auto* config = Runtime::New<QualityConfig>();
    for (int i = 0; i < count; ++i) {
      QualityLevel level;
      level.name = "t" + std::to_string(i);
      auto* asset = Runtime::New<Qel::Rendering::SRP::QelRenderPipelineAsset>();
      asset->SetName("tier" + std::to_string(i));
      level.renderPipeline = asset;
      level.antiAliasing = i;
      config->levels.push_back(level);
    }
    return config;
  }
  // Calls the enable hook by hand, which makes the config the Instance and applies the tier
  // already stored.
  static void Install(QualityConfig* config) { config->OnEnable(); }
  static const Runtime::RenderPipelineAsset* Project() { return Runtime::Graphics::renderPipelineAsset(); }
};

TEST_F(QualityConfigTest, ATierWritesItsFourteenSettingsInOrder) {
  QualityConfig* config = Make(2);
  QualityLevel& tier = config->levels[1];
  tier.anisotropicFiltering = Runtime::AnisotropicFiltering::ForceEnable;
  tier.billboardsFaceCameraPosition = false;
  tier.blendWeights = Runtime::SkinWeights::TwoBones;
  tier.vSyncCount = 0;
  tier.lodBias = 1.5f;
  tier.maximumLODLevel = 1;
  tier.particleRaycastBudget = 256;
  tier.maxQueuedFrames = 3;
  tier.asyncUploadTimeSlice = 4;
  tier.asyncUploadBufferSize = 8;
  tier.realtimeReflectionProbes = true;
  // Drops whatever was logged earlier, so the comparison sees the writes of this one Active call.
  QualitySettings::ClearWriteLog();
  tier.Active();
  const double id = tier.renderPipeline->GetInstanceID();
  // Thirteen fields make fourteen writes, because the pipeline asset is written to two settings.
  // Enums and bools are logged as numbers. The buffer size comes before the time slice, although
  // the class declares them the other way round.
  const std::vector<QualitySettingWrite> expected = {
      {"renderPipeline", id},        {"renderPipelineAsset", id},     {"anisotropicFiltering", 2},
      {"antiAliasing", 1},           {"billboardsFaceCameraPosition", 0}, {"skinWeights", 2},
      {"vSyncCount", 0},             {"lodBias", 1.5},                {"maximumLODLevel", 1},
      {"particleRaycastBudget", 256}, {"maxQueuedFrames", 3},          {"asyncUploadBufferSize", 8},
      {"asyncUploadTimeSlice", 4},   {"realtimeReflectionProbes", 1},
  };
  EXPECT_EQ(QualitySettings::writeLog(), expected);
  EXPECT_EQ(Project(), tier.renderPipeline.Get());
}

// Each value lies outside its range and ends on the nearer bound: 9 becomes 4 for vSyncCount, 0
// becomes 1 for maxQueuedFrames, and -5 becomes 1 for the time slice. The second Active clamps
// again but adds no warning, since the tier remembers that it has warned.
TEST_F(QualityConfigTest, ADownloadedTierIsClampedWithOneWarning) {
  Runtime::LogCapture log;
  QualityConfig* config = Make(1);
  QualityLevel& tier = config->levels[0];
  tier.vSyncCount = 9;
  tier.maxQueuedFrames = 0;
  tier.asyncUploadBufferSize = 100000;
  tier.asyncUploadTimeSlice = -5;
  tier.particleRaycastBudget = 1 << 30;
  tier.Active();
  tier.Active();
  EXPECT_EQ(QualitySettings::vSyncCount(), 4);
  EXPECT_EQ(QualitySettings::maxQueuedFrames(), 1);
  EXPECT_EQ(QualitySettings::asyncUploadBufferSize(), 256);
  EXPECT_EQ(QualitySettings::asyncUploadTimeSlice(), 1);
  EXPECT_EQ(QualitySettings::particleRaycastBudget(), 65536);
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Warning, "[QualityConfig] tier 't0'"), 1);
}

TEST_F(QualityConfigTest, WritingLevelsAppliesAndTellsListeners) {
  int told = 0;
  QualityConfig::ListenQualityChanged([&] { ++told; });
  // Before any config: listeners are told at once, the tier waits.
  QualityConfig::SetQualityLevel(1);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(QualityConfig::appliedCount(), 0);
  QualityConfig* config = Make(3);
  // Tier 1 was stored while there was no config, so installing applies levels[1] and not the first
  // tier.
  Install(config);
  EXPECT_EQ(QualityConfig::Instance(), config);
  EXPECT_EQ(Project(), config->levels[1].renderPipeline.Get());
  EXPECT_EQ(told, 1);  // installing does not tell
  // The same level again: nothing.
  QualityConfig::SetQualityLevel(1);
  EXPECT_EQ(told, 1);
  // The one application counted so far is the one made by the install.
  EXPECT_EQ(QualityConfig::appliedCount(), 1);
  QualityConfig::SetQualityLevel(0);
  EXPECT_EQ(Project(), config->levels[0].renderPipeline.Get());
  EXPECT_EQ(told, 2);
  EXPECT_EQ(config->GetLevel("t2"), &config->levels[2]);
  // Names are matched with case, and an index equal to the number of tiers gives null just like an
  // unknown name.
  EXPECT_EQ(config->GetLevel("T2"), nullptr);
  EXPECT_EQ(config->GetLevel(3), nullptr);
  EXPECT_EQ(QualityConfig::GetMaxQualityLevel(), 0);
}

TEST_F(QualityConfigTest, ATierOutsideTheListIsStoredToldAndWarned) {
  Runtime::LogCapture log;
  QualityConfig* config = Make(2);
  Install(config);
  int told = 0;
  QualityConfig::ListenQualityChanged([&] { ++told; });
  // Installing has already applied tier 0, so the count is noted here and compared, not expected
  // to be zero.
  const int applied = QualityConfig::appliedCount();
  QualityConfig::SetQualityLevel(5);
  EXPECT_EQ(QualityConfig::GetQualityLevelValue(), 5);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(QualityConfig::appliedCount(), applied);
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Warning, "tier 5 is not in the installed list of 2"), 1);
  // A negative index is not applied either.
  QualityConfig::SetQualityLevel(-1);
  EXPECT_EQ(QualityConfig::appliedCount(), applied);
}

TEST_F(QualityConfigTest, ListenersSurviveEachOtherAndTheirOwnRemoval) {
  Runtime::LogCapture log;
  std::vector<std::string> calls;
  // Declared before the registration and captured by reference, because the handle is known only
  // after ListenQualityChanged returns, while the callback needs it later to remove itself.
  QualityConfig::ListenHandle self = 0;
  self = QualityConfig::ListenQualityChanged([&] {
    calls.push_back("self");
    QualityConfig::UnlistenQualtiy(self);
  });
  QualityConfig::ListenQualityChanged([&] {
    calls.push_back("throws");
    throw std::runtime_error("listener broke");
  });
  QualityConfig::ListenQualityChanged([&] { calls.push_back("last"); });
  QualityConfig::SetQualityLevel(1);
  // Neither the removal of the running listener nor the exception of the next one stops the round.
  // The exception is caught and logged with its text.
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "throws", "last"}));
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "[QualityConfig] a quality listener failed: listener broke"), 1);
  calls.clear();
  QualityConfig::SetQualityLevel(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"throws", "last"}));

  // Stopping the game drops the listeners but keeps the tier at 2.
  QualityConfig::OnGameStop();
  EXPECT_EQ(QualityConfig::GetQualityLevelValue(), 2);
  calls.clear();
  // 0 differs from the stored 2, so this is a real change. The silence comes from the empty
  // listener list and not from the check for an equal level.
  QualityConfig::SetQualityLevel(0);
  EXPECT_TRUE(calls.empty());
  QualityConfig::UnlistenQualtiy(self);  // already gone: ignored
}

TEST_F(QualityConfigTest, ClearInstanceUnloadsTheConfig) {
  QualityConfig* config = Make(1);
  Install(config);
  // A second reference that reads null afterwards shows that the config object itself is
  // destroyed, not merely released by the static reference.
  Runtime::Ref<QualityConfig> alive(config);
  QualityConfig::ClearInstance();
  EXPECT_EQ(QualityConfig::Instance(), nullptr);
  EXPECT_EQ(alive.Get(), nullptr);
  QualityConfig::ClearInstance();  // none: nothing
}

// No config is installed here: controls follow the static index alone, whether or not a tier can
// be applied.
TEST_F(QualityConfigTest, ControlsFollowTiersAndOverrides) {
  Runtime::GameObject* target = Runtime::GameObject::Create("target");
  Runtime::GameObject* host = Runtime::GameObject::Create("host");
  // Kept inactive so that the controls list is filled before Awake runs. Activating the host then
  // picks up tier 1, which was set earlier.
  host->SetActive(false);
  auto* control = host->AddComponent<QualityControlActive>();
  // The position in the array is the tier: on for 0 and 1, off for 2.
  control->controls.push_back({target, {true, true, false}});
  QualityConfig::SetQualityLevel(1);
  host->SetActive(true);
  EXPECT_EQ(control->GetQualityLevel(), 1);
  EXPECT_TRUE(target->activeSelf());
  QualityConfig::SetQualityLevel(2);
  EXPECT_FALSE(target->activeSelf());
  QualityConfig::SetQualityLevel(3);  // beyond the array: off
  EXPECT_FALSE(target->activeSelf());
  QualityConfig::SetQualityLevel(0);
  EXPECT_TRUE(target->activeSelf());

  QualityConfig::SetQualityLevel(1);
  // While an override is set, the control reports it and ignores changes of the shared tier.
  // Resetting returns to the tier in force at that moment, here 0, and not to the 1 that was
  // current when the override began.
  control->SetOverrideLevel(3);
  EXPECT_EQ(control->GetQualityLevel(), 3);
  QualityConfig::SetQualityLevel(0);
  EXPECT_EQ(control->GetQualityLevel(), 3);
  control->ResetOverrideLevel();
  EXPECT_EQ(control->GetQualityLevel(), 0);
  EXPECT_EQ(control->overrideLevel(), -1);
  // Applies tier 2 to this control only; the shared index stays at 0.
  control->ForceSetQualityLevel(2);
  EXPECT_FALSE(target->activeSelf());

  QualityConfig::OnGameStop();
  QualityConfig::SetQualityLevel(1);
  EXPECT_EQ(control->GetQualityLevel(), 2);  // no longer told
  EXPECT_EQ(QualityConfig::listenerCount(), 0);
  // The control still holds a handle whose listener is already gone, so its destruction must cope
  // with a removal that finds nothing.
  Runtime::Object::DestroyImmediate(host);
  EXPECT_EQ(QualityConfig::listenerCount(), 0);
}

}  // namespace
