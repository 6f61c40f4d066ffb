/*
 * Checks how the module settings read from JSON and how effects use them. Records are parsed,
 * visited field by field and enabled, after which the tests look at defaults, clamped budgets,
 * culling thresholds and quality distance items. The last two need a live effect, which is built
 * inactive, given its renderers and then activated before the settings are applied to it.
 */
#include "render/modules/modules_setting.h"

#include <gtest/gtest.h>

#include "render/modules/srp_effect.h"
#include "runtime/assets/json_field_reader.h"
#include "runtime/log.h"
#include "runtime/scene/game_object.h"
#include "runtime/tests/test_engine.h"

namespace {

using SrpEngine::SRPQualityLevel;
using SrpEngine::Modules::ModulesSetting;
using SrpEngine::Modules::SRPEffect;

class ModulesSettingTest : public RuntimeTest::EngineTest {
 protected:
  // Visits the fields first and enables afterwards, so OnEnable sees the values from the text.
  // Keys the text lacks leave the defaults of the new object in place.
  ModulesSetting* Read(const char* text) {
    auto* s = Runtime::New<ModulesSetting>();
    const nlohmann::json record = nlohmann::json::parse(text);
    Runtime::JsonFieldReader reader(record);
    s->VisitFields(reader);
    s->OnEnable();
    return s;
  }
};

TEST_F(ModulesSettingTest, AbsentSubRecordsKeepTheirDefaults) {
  ModulesSetting* s = Read(R"({"effect": {"useCulling": true}})");
  EXPECT_EQ(s->desc, ModulesSetting::kDefaultDesc);
  EXPECT_TRUE(s->effect.useCulling);
  EXPECT_EQ(s->effect.budgetPerFrame, 10000);
  EXPECT_TRUE(s->effect.cullings.empty());
  EXPECT_TRUE(s->boundsCPUCulling.useBoundsCpuCulling);
  EXPECT_EQ(s->boundsCPUCulling.budgetPerFrame, 10000);
  EXPECT_FLOAT_EQ(s->webGLEffect.cullingFar, 100);
  EXPECT_EQ(s->webGLEffect.avageSizeCountLimit, 3);
  EXPECT_FLOAT_EQ(s->webGLEffect.highQualityAvageSizePercent, 0.2f);
  EXPECT_TRUE(s->sceneObjBoundsCullingSetting.useBoundsCulling);
  const ModulesSetting::CullingItem item;
  EXPECT_FLOAT_EQ(item.cullingNear, 30);
  EXPECT_FLOAT_EQ(item.screenSizeCulling, 0.1f);
  EXPECT_FLOAT_EQ(item.highQualityScreenSizeCulling, 0.05f);
}

TEST_F(ModulesSettingTest, NegativeBudgetsReadAsZeroWithOneWarning) {
  Runtime::LogCapture log;
  ModulesSetting* s = Read(R"({"effect": {"budgetPerFrame": -5}, "boundsCPUCulling": {"budgetPerFrame": -1}})");
  EXPECT_EQ(s->effect.budgetPerFrame, 0);
  EXPECT_EQ(s->boundsCPUCulling.budgetPerFrame, 0);
  // The budgets are already 0, so this second clamp has nothing to report. The count below also
  // shows that two negative budgets share one warning.
  s->ClampBudgets();
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Warning, "[ModulesSetting]"), 1);
}

TEST_F(ModulesSettingTest, WithoutCullingItemsSlotsTakeZeroThresholds) {
  ModulesSetting* s = Read(R"({"effect": {"useCulling": true}})");
  Runtime::GameObject* root = Runtime::GameObject::Create("fx");
  root->SetActive(false);
  auto* effect = root->AddComponent<SRPEffect>();
  auto* r = root->AddComponent<Runtime::MeshRenderer>();
  // The list is filled while the root is inactive, so the effect already knows its renderer when
  // it is enabled.
  effect->cullingRendererList.push_back({r, 1.0f});
  root->SetActive(true);
  effect->TryEnableScreenSizeCulling(*s);
  ASSERT_NE(effect->cullingIds(), nullptr);
  // A culling id is the index of its slot in the shared table. The assertion above must come
  // first, since the id list is null until slots are built.
  const auto& slot = SrpEngine::Modules::WebGLBoundsCullings::Instance().cullingInfos()[effect->cullingIds()->at(0)];
  EXPECT_FLOAT_EQ(slot.cullingNear, 0);
  EXPECT_FLOAT_EQ(slot.sizeCulling, 0);
}

TEST_F(ModulesSettingTest, QualityLodItemsNotWorseAreSkipped) {
  // The camera used below is 10 units from the root, beyond the distance of 5 in each item, so
  // only the mask and the level can rule an item out.
  ModulesSetting* s = Read(R"({"effect": {"qualityLods": [
      {"assetMask": 1, "distance": 5, "QualityLevel": 1},
      {"assetMask": 2, "distance": 5, "QualityLevel": 3},
      {"assetMask": 1, "distance": 5, "QualityLevel": 2}]}})");
  Runtime::GameObject* root = Runtime::GameObject::Create("lod");
  root->SetActive(false);
  auto* effect = root->AddComponent<SRPEffect>();
  effect->cullingRendererList.push_back({root->AddComponent<Runtime::MeshRenderer>(), 1.0f});
  root->SetActive(true);
  // At Good the first item is not worse and the second is for UI effects:
  // the third decides.
  effect->UpdateQualityLod(*s, {0, 0, -10}, SRPQualityLevel::Good);
  EXPECT_EQ(effect->qualityLodLevel(), SRPQualityLevel::Normal);
}

}  // namespace
