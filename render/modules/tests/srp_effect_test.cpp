// The effect component with the real renderer mask, material attach and
// bounds-culling table, and the effect pass that drives it.
#include "render/modules/srp_effect.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "assets/attach/render_attach_pool.h"
#include "core/list_pool.h"
#include "core/srp_resource_engine.h"
#include "render/modules/bounds_cullings.h"
#include "render/modules/effects.h"
#include "render/pipeline/pipeline_settings.h"
#include "runtime/render/particle_system.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"
#include "runtime/tests/test_engine.h"

namespace {

using namespace SrpEngine::Modules;
using Runtime::GameObject;
using Runtime::Renderer;
using Runtime::Vector3;
using SrpEngine::SRPQualityLevel;
using SrpEngine::WebGL::RendererVisibles;
namespace Layer = Qel::Rendering::SRP::RenderingLayerMask;
using Reason = RendererVisibles::RenderingReason;

// The mask holds one bit per reason, with the enum value as the bit position. Several reasons can
// be set at once, so a test asks for one bit and does not compare the whole mask.
bool CulledFor(const Renderer* r, Reason reason) {
  return (RendererVisibles::MaskOf(r) >> static_cast<int>(reason)) & 1;
}

class SRPEffectTest : public RuntimeTest::EngineTest {
 protected:
  SRPEffectTest() : setting(Runtime::New<ModulesSetting>()) {}
  // Runs before the base fixture's destructor, so the setting is destroyed while that part of the
  // fixture still exists.
  ~SRPEffectTest() override { Runtime::Object::DestroyImmediate(setting.Get()); }

  // An effect root with one child renderer per entry of `sizes`; the
  // component is added inactive and enabled by Activate().
  SRPEffect* MakeEffect(const std::string& name, std::vector<float> sizes, std::int32_t mask = AssetMaskFlag::Default,
                        std::vector<std::uint32_t> layers = {}) {
    GameObject* root = GameObject::Create(name);
    // Deactivated before the component is added, so that enabling waits for Activate(), when the
    // mask and the renderer list are complete.
    root->SetActive(false);
    auto* effect = root->AddComponent<SRPEffect>();
    effect->assetMask = mask;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      GameObject* child = GameObject::Create(name + "_" + std::to_string(i));
      child->transform()->SetParent(root->transform(), false);
      auto* r = child->AddComponent<Runtime::MeshRenderer>();
      r->SetBounds(Runtime::Bounds{{0, 0, 10}, {1, 1, 1}});
      r->SetRenderingLayerMask(i < layers.size() ? layers[i] : Layer::Default);
      // The position in this list is the index that RendererActive and OnCullingInvoke take.
      effect->cullingRendererList.push_back({r, sizes[i]});
    }
    return effect;
  }
  static void Activate(SRPEffect* effect) { effect->gameObject()->SetActive(true); }
  static Renderer* R(SRPEffect* e, int i) { return e->cullingRendererList[i].renderer.Get(); }

  Runtime::Ref<ModulesSetting> setting;
};

TEST_F(SRPEffectTest, UiEffectGetsNoPassButItsOverridesWork) {
  SRPEffect* ui = MakeEffect("ui", {1, 1}, AssetMaskFlag::UI, {Layer::DefaultLimitInPQ, Layer::Default});
  Activate(ui);
  EXPECT_EQ(Effects::Instance().SlotOf(ui), -1);
  // The cost is 10 for each of the two renderers.
  EXPECT_EQ(ui->SetQualityLevel(SRPQualityLevel::Low), 10 * 2);  // the pass would call it; it never does
  ui->SetOverrideQualityLevel(static_cast<int>(SRPQualityLevel::Good));
  EXPECT_FALSE(ui->RendererActive(0));
  // An override of 0 replaces the computed reasons with none, so the renderer that the Good level
  // switched off draws again.
  ui->SetOverrideCalcRenderingFlag(0);
  EXPECT_TRUE(ui->RendererActive(0));
  EXPECT_FALSE(CulledFor(R(ui, 0), Reason::Culling));
}

TEST_F(SRPEffectTest, OverridesOfQualityAndReasons) {
  SRPEffect* e = MakeEffect("fx", {1, 1, 1}, AssetMaskFlag::Default,
                            {Layer::DefaultLimitInGQ, Layer::DefaultLimitInNQ, Layer::Default});
  Activate(e);
  EXPECT_GT(e->SetQualityLevel(SRPQualityLevel::Normal), 0);
  EXPECT_FALSE(e->RendererActive(0));  // GQ-limited off at Normal
  EXPECT_TRUE(e->RendererActive(1));   // NQ-limited draws at Normal
  EXPECT_TRUE(CulledFor(R(e, 0), Reason::Culling));
  // All three renderers are charged, 3 * 10, though only some of them change. Repeating the level
  // costs 0.
  EXPECT_EQ(e->SetQualityLevel(SRPQualityLevel::Low), 30);
  EXPECT_FALSE(e->RendererActive(1));
  EXPECT_EQ(e->SetQualityLevel(SRPQualityLevel::Low), 0);  // unchanged

  e->SetOverrideQualityLevel(0);
  EXPECT_TRUE(e->RendererActive(0));
  e->SetOverrideQualityLevel(-1);
  EXPECT_FALSE(e->RendererActive(0));
  // An override equal to the computed level releases the same way, and the
  // effect then follows the computed level again.
  e->SetOverrideQualityLevel(static_cast<int>(SRPQualityLevel::Low));
  // While an override is in force the computed level is remembered and no renderer is touched,
  // hence the cost of 0. Releasing the override then applies Perfect and not the earlier Low.
  EXPECT_EQ(e->SetQualityLevel(SRPQualityLevel::Perfect), 0);  // stored only
  e->SetOverrideQualityLevel(-1);
  EXPECT_TRUE(e->RendererActive(0));

  e->SetForceRendereringOff(true);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(e->RendererActive(i));
  // The forced switch-off is hidden by the override and not erased: back at -1 the renderers are
  // off again until the force itself is lifted.
  e->SetOverrideCalcRenderingFlag(0);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(e->RendererActive(i)) << i;
  e->SetOverrideCalcRenderingFlag(-1);
  EXPECT_FALSE(e->RendererActive(2));
  e->SetForceRendereringOff(false);
  EXPECT_TRUE(e->RendererActive(2));
}

TEST_F(SRPEffectTest, ParticleSizeRuleAtNormalAndHighQuality) {
  // CurrentSetting() is shared state, so the rule is on only around the call that applies it. The
  // verdict on each renderer stays after the flag is cleared.
  SRPEffect::CurrentSetting().webGLEffect.useParticleAvageSizeCulling = true;
  SRPEffect* e = MakeEffect("sizes", {1, 1, 10, 30});
  Activate(e);
  SRPEffect::CurrentSetting().webGLEffect.useParticleAvageSizeCulling = false;
  // Sizes below 20 average to 4: the two of size 1 are off.
  EXPECT_FALSE(e->RendererActive(0));
  EXPECT_FALSE(e->RendererActive(1));
  // The size of 30 is not below 20 and stays out of the average, which is (1 + 1 + 10) / 3 = 4.
  // The size of 10 is above that and keeps drawing.
  EXPECT_TRUE(e->RendererActive(2));
  EXPECT_TRUE(e->RendererActive(3));
  SRPEffect::CurrentSetting().webGLEffect.useParticleAvageSizeCulling = true;
  // The lower threshold is a fifth of the average, 0.2 * 4 = 0.8, so the two renderers of size 1
  // pass now and must be switched back on.
  e->UseHighQuality();  // threshold 0.8
  SRPEffect::CurrentSetting().webGLEffect.useParticleAvageSizeCulling = false;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(e->RendererActive(i)) << i;
}

TEST_F(SRPEffectTest, LoopingParticlesPauseForLodAndStopUnderScreenSizeCulling) {
  SRPEffect* e = MakeEffect("ps", {1}, AssetMaskFlag::Default, {Layer::DefaultLimitInPQ});
  auto* ps = R(e, 0)->gameObject()->AddComponent<Runtime::ParticleSystem>();
  ps->main.loop = true;
  Activate(e);
  // Drops whatever activation logged, so that the log holds only the calls made by the level
  // changes below.
  ps->ClearCallLog();
  setting->effect.qualityLods = {{AssetMaskFlag::Default, 5, SRPQualityLevel::Good}};
  // The camera is 10 units away, past the item's distance of 5, so the level falls to Good and the
  // renderer limited to Perfect goes off. With the camera at the root the item no longer applies
  // and the system plays on.
  EXPECT_GT(e->UpdateQualityLod(*setting, {0, 0, -10}, SRPQualityLevel::Perfect), 1);
  EXPECT_FALSE(e->RendererActive(0));
  EXPECT_EQ(e->UpdateQualityLod(*setting, {0, 0, -10}, SRPQualityLevel::Perfect), 1);  // unchanged
  EXPECT_GT(e->UpdateQualityLod(*setting, {0, 0, 0}, SRPQualityLevel::Perfect), 1);
  EXPECT_EQ(ps->callLog(), (std::vector<std::string>{"Pause", "Play"}));

  // With screen-size culling in force a switch-off stops the system.
  EXPECT_GT(e->TryEnableScreenSizeCulling(*setting), 100);
  ASSERT_NE(e->cullingIds(), nullptr);
  ps->ClearCallLog();
  // The parameter is the renderer's index, and the test calls the observer as the table would.
  // Index 5 has no renderer here, so that call changes nothing and costs 1.
  EXPECT_EQ(e->OnCullingInvoke(false, 0), 10);
  EXPECT_EQ(ps->callLog(), (std::vector<std::string>{"Stop"}));
  EXPECT_EQ(e->OnCullingInvoke(true, 5), 1);  // out of range
}

TEST_F(SRPEffectTest, MovingEffectCostsAndDisableReshowsCulledRenderers) {
  SRPEffect* e = MakeEffect("mover", std::vector<float>(20, 1.0f));
  Activate(e);
  // One slot per renderer at 100 each, plus 1 for the effect. The second call finds the slots up
  // to date and costs nothing.
  EXPECT_EQ(e->TryEnableScreenSizeCulling(*setting), 1 + 20 * 100);
  EXPECT_EQ(e->cullingIds()->size(), 20u);
  EXPECT_EQ(e->TryEnableScreenSizeCulling(*setting), 0);  // not dirty
  e->transform()->SetPosition({1, 0, 0});
  // The move makes the effect refresh the bounds of its 20 slots. The next call finds the position
  // unchanged and costs only 5.
  EXPECT_EQ(e->TryCalcBounds(*setting), 2010);
  EXPECT_EQ(e->TryCalcBounds(*setting), 5);

  e->OnCullingInvoke(false, 3);
  EXPECT_FALSE(e->RendererActive(3));
  // Disabling gives up the slots, so nothing would later report a hidden renderer as visible. It
  // must therefore be shown here, and the dirty flag makes the next pass build new slots.
  e->gameObject()->SetActive(false);
  EXPECT_TRUE(e->RendererActive(3));
  EXPECT_EQ(e->cullingIds(), nullptr);
  EXPECT_TRUE(e->isDirtyScreenSizeCulling());
  e->gameObject()->SetActive(true);
  EXPECT_GT(e->TryEnableScreenSizeCulling(*setting), 2000);  // rebuilt on the next pass
}

TEST_F(SRPEffectTest, RebuiltSlotsShowRenderersTheOldSlotsHid) {
  SRPEffect* e = MakeEffect("rebuild", {1, 1});
  Activate(e);
  e->TryEnableScreenSizeCulling(*setting);
  e->OnCullingInvoke(false, 1);
  EXPECT_FALSE(e->RendererActive(1));
  // Marking alone frees nothing; the next call replaces the slots and has to clear the old culling
  // verdict itself.
  e->SetDirtyScreenSizeCulling();
  e->TryEnableScreenSizeCulling(*setting);
  EXPECT_TRUE(e->RendererActive(1));  // the new slot starts visible and reports only changes
}

TEST_F(SRPEffectTest, RepeatedHandlersChangeNothing) {
  SRPEffect* e = MakeEffect("twice", {1, 1});
  Activate(e);
  e->TryEnableScreenSizeCulling(*setting);
  const std::vector<int> ids = *e->cullingIds();
  e->OnDisable();
  e->OnDisable();  // as a script may run it beside the engine
  EXPECT_EQ(e->activeState(), SRPEffect::ActiveState::Disable);
  // The freed slots go to one new owner each.
  WebGLBoundsCullings& table = WebGLBoundsCullings::Instance();
  // The table hands out the last freed id first, so these two calls take the ids just given back.
  // Equal ids would mean that one had been freed twice.
  const int a = table.AddCullingBounds({}, {}, 0, 0, nullptr, 0);
  const int b = table.AddCullingBounds({}, {}, 0, 0, nullptr, 0);
  EXPECT_NE(a, b);
  table.RemoveCullingBounds(a);
  table.RemoveCullingBounds(b);
  e->OnDestroy();
  const int slot = Effects::Instance().SlotOf(e);
  e->OnDestroy();
  EXPECT_EQ(slot, -1);
  // A script may call the handlers in any order, so enabling after destruction must not give the
  // effect a slot again.
  e->OnEnable();  // a destroyed effect does not come back
  EXPECT_EQ(Effects::Instance().SlotOf(e), -1);
}

class EffectPassTest : public SRPEffectTest {
 protected:
  Effects& pass = Effects::Instance();
  void Pass(const Vector3& camera = {0, 0, 0}) { pass.Pass(*setting, SRPQualityLevel::Perfect, camera); }
};

TEST_F(EffectPassTest, FiveMovingEffectsPerFrameThenTheSixth) {
  setting->effect.useCulling = true;
  setting->effect.useQualityLod = true;
  std::vector<SRPEffect*> effects;
  for (int i = 0; i < 6; ++i) {
    effects.push_back(MakeEffect("m" + std::to_string(i), std::vector<float>(20, 1.0f)));
    Activate(effects.back());
  }
  // Building costs 2001 per effect, 12006 for six, which is more than 10000. The raised budget
  // lets one pass reach them all, so the moves below are measured without building costs.
  setting->effect.budgetPerFrame = 1 << 30;
  Pass();  // builds every effect's slots
  setting->effect.budgetPerFrame = 10000;
  float x = 0;
  auto moveAll = [&] {
    x += 1;
    for (SRPEffect* e : effects) e->transform()->SetPosition({x, 0, 0});
  };
  ASSERT_EQ(pass.cullingUpdateOffset(), 0);
  std::vector<int> slots;
  for (SRPEffect* e : effects) slots.push_back(pass.SlotOf(e));
  // Slots freed by earlier effects may be reused, so slot order need not match creation order.
  // Sorting gives the order in which the pass meets them.
  std::sort(slots.begin(), slots.end());
  // Each moving effect with its levels unchanged costs 2011: five spend
  // the budget of 10000.
  moveAll();
  Pass();
  // Four effects cost 8044 and leave some budget, and the fifth brings it to 10055. The pass stops
  // there and keeps the slot after the fifth as the next start.
  EXPECT_EQ(pass.cullingUpdateOffset(), slots[4] + 1);
  moveAll();
  Pass();
  // The second frame starts at the sixth effect, reaches the end of the table and wraps to 0, so a
  // full sweep takes two frames.
  EXPECT_EQ(pass.cullingUpdateOffset(), 0);
  EXPECT_EQ(pass.framesPerSweep(), 2);
}

TEST_F(EffectPassTest, SmallTableIsVisitedWholeEveryFrame) {
  setting->effect.useCulling = true;
  std::vector<SRPEffect*> effects;
  for (int i = 0; i < 3; ++i) {
    effects.push_back(MakeEffect("s" + std::to_string(i), {1}));
    Activate(effects.back());
  }
  Pass();
  // Three effects with one renderer each stay far below the default budget, so the pass reaches
  // the end and the offset is back at 0.
  EXPECT_EQ(pass.cullingUpdateOffset(), 0);
  for (SRPEffect* e : effects) EXPECT_NE(e->cullingIds(), nullptr);
}

TEST_F(EffectPassTest, FreedSlotsAreReusedAndOffsetsGoPerTemplate) {
  // The offsets follow the engine-layer settings asset in use.
  auto* engineAsset = Runtime::New<SrpEngine::SrpResourceEnginePipelineAsset>();
  engineAsset->modulesSetting = setting;
  SrpEngine::SrpResourceEngine::SetSrpResourceEnginePipelineAsset(engineAsset);
  setting->effect.useOrder = true;
  SRPEffect* first = MakeEffect("gone", {1});
  Activate(first);
  const int slot = pass.SlotOf(first);
  const int size = pass.tableSize();
  // Immediate destruction frees the slot before the next effect asks for one, so that one takes
  // the same slot and the table does not grow.
  Runtime::Object::DestroyImmediate(first->gameObject());
  SRPEffect* next = MakeEffect("next", {1});
  Activate(next);
  EXPECT_EQ(pass.SlotOf(next), slot);
  EXPECT_EQ(pass.tableSize(), size);

  pass.SetCurOrderOffset(29990);
  SRPEffect* a1 = MakeEffect("tmplA", {1, 1});
  Activate(a1);
  SRPEffect* a2 = MakeEffect("tmplA", {1, 1});
  Activate(a2);
  EXPECT_EQ(R(a1, 0)->sortingOrder(), 29990);
  EXPECT_EQ(R(a2, 0)->sortingOrder(), 29990);  // same template, same offset
  EXPECT_EQ(pass.curOrderOffset(), 29994);
  pass.SetCurOrderOffset(29999);
  SRPEffect* b = MakeEffect("tmplB", {1});
  Activate(b);
  EXPECT_EQ(R(b, 0)->sortingOrder(), 29999);
  // The offset passed the top of its range and started again from -30000, instead of growing
  // further.
  EXPECT_EQ(pass.curOrderOffset(), -30000);
  SRPEffect* scene = MakeEffect("tmplScene", {1}, AssetMaskFlag::Scene);
  Activate(scene);
  EXPECT_NE(pass.SlotOf(scene), -1);
  // A scene effect joins the pass but takes no order offset, so its renderer keeps the sorting
  // order 0.
  EXPECT_EQ(R(scene, 0)->sortingOrder(), 0);
  // Takes the test's asset out of the shared engine before the fixture destroys the setting it
  // refers to.
  SrpEngine::SrpResourceEngine::SetSrpResourceEnginePipelineAsset(nullptr);
}

TEST_F(EffectPassTest, StoredDirtyFlagRestartsAndRebuilds) {
  SRPEffect* e = MakeEffect("dirty", {1});
  Activate(e);
  setting->effect.useCulling = true;
  Pass();
  ASSERT_NE(e->cullingIds(), nullptr);
  // With culling off the pass does not build new slots, so the state left by the restart can be
  // checked: no ids, and the effect marked for a rebuild.
  setting->effect.useCulling = false;
  setting->effect.isDirty = true;
  Pass();
  // The pass consumes the stored flag, so the restart happens once and not on every frame.
  EXPECT_FALSE(setting->effect.isDirty);
  EXPECT_EQ(e->cullingIds(), nullptr);
  EXPECT_TRUE(e->isDirtyScreenSizeCulling());
}

}  // namespace
