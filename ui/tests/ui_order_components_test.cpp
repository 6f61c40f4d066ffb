// The order items of UI screens: 3D models and particle effects inside the
// UI (orders, layers, material copies, clipping, masking, alpha, culling,
// time-scale-free playing) and the material effects that grey graphics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/attach/game_object_attach.h"
#include "assets/attach/material_mgr.h"
#include "core/layer/game_layers.h"
#include "core/srp_time.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/render/material.h"
#include "runtime/render/particle_system.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/layers.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/canvas_group.h"
#include "runtime/ui/canvas_renderer.h"
#include "runtime/ui/canvas_scaler.h"
#include "runtime/ui/clipping.h"
#include "runtime/ui/image.h"
#include "runtime/ui/rect_transform.h"
#include "ui/override_order_group_mgr.h"
#include "ui/tests/ui_objects.h"
#include "ui/ui3d_model.h"
#include "ui/ui_effect.h"
#include "ui/ui_material_effect.h"

namespace {

using Runtime::GameObject;
using Runtime::Material;
using Runtime::Renderer;
using Runtime::UI::Canvas;

using UITest::Child;

// Gives each test a screen whose canvas has order 100 in a group interval of 60. The band
// therefore ends at 100 + 60 - 1 = 159, and the first item below the canvas gets 101.
class UIOrderComponentsTest : public ::testing::Test {
 public:
  void SetUp() override {
    engine->Start();
    // The manager is a shared instance, so it is stopped both before and after a test to keep
    // groups from carrying over.
    mgr.OnGameStop();
    mgr.SetGroupCanvasOrderInterval(60);
    Runtime::LayerMask::SetLayerName(10, "Clickable");
    Runtime::LayerMask::SetLayerName(11, "UI3D");
    Runtime::LayerMask::SetLayerName(12, "UI3DEffect");
    Runtime::LayerMask::SetLayerName(13, "UI3DTerrain");
    Runtime::LayerMask::SetLayerName(14, "UIEffect1");
    // GameLayers caches what it looked up by name, so the cache is dropped after the names are
    // set. TearDown does the same after clearing them.
    GameLayers::ForgetCachedForTests();
    screen = Child(nullptr, "Screen");
    screen->AddComponent<Canvas>()->SetSortingOrder(100);
    screen->AddComponent<Runtime::UI::CanvasScaler>();
  }
  void TearDown() override {
    mgr.OnGameStop();
    // Material copies and stencil materials are held outside the scene, so they are released while
    // the engine still exists.
    SrpEngine::WebGL::MaterialMgr::Instance().OnGameStop();
    Runtime::UI::StencilMaterial::ClearAll();
    engine.reset();
    for (int layer = 10; layer <= 14; ++layer) Runtime::LayerMask::SetLayerName(layer, "");
    GameLayers::ForgetCachedForTests();
  }
  Renderer* MeshAt(GameObject* parent, int order, Material* material = nullptr) {
    GameObject* go = Child(parent, "Mesh");
    auto* r = go->AddComponent<Runtime::MeshRenderer>();
    r->SetSortingOrder(order);
    if (material) r->SetSharedMaterial(material);
    return r;
  }
  Renderer* ParticlesAt(GameObject* parent, int order) {
    GameObject* go = Child(parent, "Particles");
    go->AddComponent<Runtime::ParticleSystem>();
    auto* r = go->AddComponent<Runtime::ParticleSystemRenderer>();
    r->SetSortingOrder(order);
    return r;
  }
  Runtime::FakeClock clock{0.1};
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
  OverrideOrderGroupMgr& mgr = OverrideOrderGroupMgr::Instance();
  GameObject* screen = nullptr;
};

// These two add nothing to the fixture and just group the tests by name.
class UI3DModelTest : public UIOrderComponentsTest {};
class UIEffectTest : public UIOrderComponentsTest {};

// An item that records the first order it gets.
class NextItem final : public IOverrideOrder {
 public:
  explicit NextItem(GameObject* target) : target_(target) {}
  GameObject* GetTarget() override { return target_.Get(); }
  void SetOverrideOrder(std::int32_t order, std::int32_t, std::int32_t, std::int32_t& incOrder) override {
    got = order;
    // Zero means no orders beyond the one received, so the item takes a single order. Each call
    // overwrites `got`, which therefore shows the latest pass.
    incOrder = 0;
  }
  // Stays -1 until the manager has reached the item, which no order in these tests equals.
  std::int32_t got = -1;

 private:
  // A tracked reference, so a destroyed target reads as null instead of dangling.
  Runtime::Ref<GameObject> target_;
};

std::vector<int> Orders(const std::vector<Renderer*>& renderers) {
  std::vector<int> out;
  for (Renderer* r : renderers) out.push_back(r->sortingOrder());
  return out;
}

TEST_F(UI3DModelTest, ModelOrdersMeshesThenParticlesUnderTheBandsTop) {
  GameObject* clear = Child(screen, "UIClearZDepth");
  clear->AddComponent<Canvas>();
  // Starts inactive, so the activeSelf() check below proves that the model switched it on.
  clear->SetActive(false);
  GameObject* modelObject = Child(screen, "Model");
  std::vector<Renderer*> renderers = {MeshAt(modelObject, 0), MeshAt(modelObject, 0), MeshAt(modelObject, 1),
                                      ParticlesAt(modelObject, 0), ParticlesAt(modelObject, 5)};
  auto* model = modelObject->AddComponent<UI3DModel>();
  NextItem after(Child(screen, "After"));
  mgr.AddToGroup(&after);
  mgr.Update();
  // Equal orders share a value and gaps are closed. Meshes at 0, 0, 1 become 101, 101, 102, then
  // particles at 0 and 5 continue with 103 and 104.
  EXPECT_EQ(Orders(renderers), (std::vector<int>{101, 101, 102, 103, 104}));
  EXPECT_EQ(after.got, 105);
  EXPECT_TRUE(clear->activeSelf());
  // The clear-depth canvas takes the last order of the band, 159, which puts it above all
  // renderers of the model.
  EXPECT_EQ(clear->GetComponent<Canvas>()->sortingOrder(), 159);

  std::int32_t inc = -1;
  // Four distinct orders from 158 would run to 161. With 159 as the band's top, kept for the
  // clear-depth canvas, they are all held at 158.
  model->SetOverrideOrder(158, 60, 159, inc);
  EXPECT_EQ(Orders(renderers), (std::vector<int>{158, 158, 158, 158, 158}));

  // A model with nothing below reports nothing and leaves the clear-depth canvas alone.
  clear->GetComponent<Canvas>()->SetSortingOrder(7);
  auto* empty = Child(screen, "Empty")->AddComponent<UI3DModel>();
  empty->SetOverrideOrder(101, 60, 159, inc);
  EXPECT_EQ(inc, 0);
  EXPECT_EQ(clear->GetComponent<Canvas>()->sortingOrder(), 7);
  // `after` lives on the stack, so it leaves the group here while it still exists. TearDown runs
  // after the test body has ended, which would be too late.
  mgr.RemoveFromGroup(screen->GetComponent<Canvas>(), &after);
}

TEST_F(UI3DModelTest, DisablingAModelPutsOrdersCullingModesAndRecordedLayersBack) {
  GameObject* modelObject = Child(screen, "Model");
  // The model is built while inactive, so it is enabled once, with every renderer, layer and
  // animator already in place to be recorded.
  modelObject->SetActive(false);
  Renderer* clickable = MeshAt(modelObject, 4);
  clickable->gameObject()->SetLayer(GameLayers::Clickable());
  Renderer* terrain = MeshAt(modelObject, 2);
  terrain->gameObject()->SetLayer(GameLayers::UI3DTerrain());
  Renderer* fx = ParticlesAt(modelObject, 3);
  auto* animator = clickable->gameObject()->AddComponent<Runtime::Animator>();
  animator->SetCullingMode(Runtime::AnimatorCullingMode::CullCompletely);
  auto* model = modelObject->AddComponent<UI3DModel>();
  modelObject->SetActive(true);
  mgr.Update();
  // Clickable meshes move to the UI3D layer and particles to UI3DEffect, while an object on the
  // terrain layer keeps it.
  EXPECT_EQ(clickable->gameObject()->layer(), GameLayers::UI3D());
  EXPECT_EQ(fx->gameObject()->layer(), GameLayers::UI3DEffect());
  EXPECT_EQ(terrain->gameObject()->layer(), GameLayers::UI3DTerrain());
  EXPECT_EQ(animator->cullingMode(), Runtime::AnimatorCullingMode::AlwaysAnimate);
  EXPECT_NE(clickable->sortingOrder(), 4);

  model->SetEnabled(false);
  // These are the orders the renderers were created with, not the ones the manager handed out.
  EXPECT_EQ(Orders({clickable, terrain, fx}), (std::vector<int>{4, 2, 3}));
  EXPECT_EQ(clickable->gameObject()->layer(), GameLayers::Clickable());
  EXPECT_EQ(fx->gameObject()->layer(), 0);
  EXPECT_EQ(terrain->gameObject()->layer(), GameLayers::UI3DTerrain());
  EXPECT_EQ(animator->cullingMode(), Runtime::AnimatorCullingMode::CullCompletely);
  EXPECT_EQ(model->recordedRendererCount(), 0);
  // The model was the sole member of its group, so the group goes with it.
  EXPECT_EQ(mgr.groupCount(), 0);
}

TEST_F(UI3DModelTest, ModelClipWritesOnlyOnARealChangeAndHandsOverBetweenModels) {
  auto* base = Runtime::New<Material>();
  base->SetFloat("_EnableVirtualLightDir", 1.0f);
  GameObject* modelObject = Child(screen, "Model");
  modelObject->SetActive(false);
  Renderer* mesh = MeshAt(modelObject, 0, base);
  auto* model = modelObject->AddComponent<UI3DModel>();
  model->virtualLightDir = {0, 0, 1};
  // Set before the object is activated, so the clone exists as soon as the model is enabled and no
  // frame is needed.
  model->SetIsSupportClip(true);
  modelObject->SetActive(true);
  Material* clone = SrpEngine::WebGL::MaterialMgr::Instance().GetClonedMaterial(mesh);
  ASSERT_NE(clone, nullptr);
  ASSERT_NE(clone, base);
  EXPECT_EQ(clone->renderQueue(), 3000);
  EXPECT_EQ(clone->GetVector("_VirtualLightDir"), Runtime::Vector4(0, 0, 1, 0));

  model->SetClipRect(Runtime::Rect{10, 20, 30, 40}, true);
  EXPECT_EQ(clone->GetFloat("_EnableClipRect"), 1.0f);
  // The rect comes in as position and size and is written as two corners: 10 + 30 = 40 and 20 + 40
  // = 60.
  EXPECT_EQ(clone->GetVector("_ClipRect"), Runtime::Vector4(10, 20, 40, 60));
  EXPECT_FALSE(model->isClipSpaceClipRect());
  const std::size_t writes = clone->writes().size();
  // This x is a different float from 10, yet close enough to count as the same. The unchanged
  // length of the write log shows that nothing was written.
  model->SetClipRect(Runtime::Rect{10.000001f, 20, 30, 40}, true);
  EXPECT_EQ(clone->writes().size(), writes);
  model->SetClipRect(Runtime::Rect{}, false);
  EXPECT_EQ(clone->GetFloat("_EnableClipRect"), 0.0f);
  EXPECT_EQ(model->curClipRect(), Runtime::Vector4(0));

  // Handing the object from this model to another.
  GameObject* hero = Child(nullptr, "Hero");
  Renderer* body = MeshAt(hero, 6);
  auto* other = Child(screen, "Other")->AddComponent<UI3DModel>();
  model->OnAddGameobject(hero);
  EXPECT_EQ(body->gameObject()->layer(), GameLayers::UI3D());
  // One record is the model's own mesh and the other is the hero's body.
  EXPECT_EQ(model->recordedRendererCount(), 2);
  // Removal has to put order 6 and layer 0 back before `other` records the object. Otherwise
  // `other` would take this model's values for the originals and restore those at the end.
  model->OnRemoveGameObject(hero);
  other->OnAddGameobject(hero);
  EXPECT_EQ(model->recordedRendererCount(), 1);
  EXPECT_EQ(other->recordedRendererCount(), 1);
  other->OnRemoveGameObject(hero);
  EXPECT_EQ(body->sortingOrder(), 6);
  EXPECT_EQ(body->gameObject()->layer(), 0);

  // Switching clipping off lets go and clears the clones' clip.
  model->SetClipRect(Runtime::Rect{1, 2, 3, 4}, true);
  model->SetIsSupportClip(false);
  EXPECT_EQ(clone->GetFloat("_EnableClipRect"), 0.0f);
  EXPECT_EQ(model->curClipRect(), Runtime::Vector4(0));
}

TEST_F(UI3DModelTest, AnAttachBelowAModelLoadsAtActorPriorityWhileItBelongsToIt) {
  GameObject* modelObject = Child(screen, "Model");
  modelObject->SetActive(false);
  auto* attach = Child(modelObject, "Slot")->AddComponent<Game::GameObjectAttach>();
  // The attach's own priority is set low, so the raised value read below must come from belonging
  // to the model. The low value returns once the model is disabled.
  attach->resPriority = SrpEngine::WebGL::LoadPriority::Low;
  auto* model = modelObject->AddComponent<UI3DModel>();
  modelObject->SetActive(true);
  EXPECT_EQ(attach->ui3DModel(), model);
  EXPECT_EQ(attach->GetPriority(), SrpEngine::WebGL::LoadPriority::SceneActorHigh);
  model->SetEnabled(false);
  EXPECT_EQ(attach->ui3DModel(), nullptr);
  EXPECT_EQ(attach->GetPriority(), SrpEngine::WebGL::LoadPriority::Low);
}

// An effect with renderers at the given orders, created under `parent`.
UIEffect* MakeEffect(GameObject* parent, const std::string& name, std::vector<int> orders,
                     std::vector<Renderer*>* renderers = nullptr, Material* material = nullptr) {
  GameObject* go = Child(parent, name);
  // Kept inactive until the end, so UIEffect is first enabled with all its renderers below it.
  go->SetActive(false);
  for (int order : orders) {
    // Each renderer sits on its own child, which lets tests reach the first particle system
    // through GetChild(0).
    GameObject* r = Child(go, "fx");
    r->AddComponent<Runtime::ParticleSystem>();
    auto* pr = r->AddComponent<Runtime::ParticleSystemRenderer>();
    pr->SetSortingOrder(order);
    if (material) pr->SetSharedMaterial(material);
    if (renderers) renderers->push_back(pr);
  }
  auto* effect = go->AddComponent<UIEffect>();
  go->SetActive(true);
  return effect;
}

TEST_F(UIEffectTest, EffectOrdersWithOffsetAndItsLayer) {
  std::vector<Renderer*> renderers;
  UIEffect* effect = MakeEffect(screen, "Fx", {0, 0, 3}, &renderers);
  NextItem after(Child(screen, "After"));
  mgr.AddToGroup(&after);
  mgr.Update();
  // Two distinct orders, 0 and 3, need two values, so the item after the effect gets 103.
  EXPECT_EQ(Orders(renderers), (std::vector<int>{101, 101, 102}));
  EXPECT_EQ(after.got, 103);
  EXPECT_EQ(renderers[0]->gameObject()->layer(), GameLayers::UIEffect1());
  effect->orderOffset = 1000;
  // orderOffset is a plain field, so changing it tells the manager nothing. The group is marked
  // dirty by hand to get a new pass.
  mgr.SetGroupCanvasDirty(screen->GetComponent<Canvas>());
  mgr.Update();
  EXPECT_EQ(Orders(renderers), (std::vector<int>{1101, 1101, 1102}));
  // The offset raises the renderers alone. The group still counts from 101, so the next item does
  // not move.
  EXPECT_EQ(after.got, 103);
  std::int32_t inc = -1;
  effect->SetOverrideOrder(101, 60, 159, inc);
  // The increment counts the orders used beyond the first: 101 and 102 make 1, whatever the
  // offset.
  EXPECT_EQ(inc, 1);
  mgr.RemoveFromGroup(screen->GetComponent<Canvas>(), &after);
}

TEST_F(UIEffectTest, EffectAlphaUsesCopiesAndGivesTheSharedMaterialsBack) {
  auto* shared = Runtime::New<Material>();
  GameObject* faded = Child(screen, "Faded");
  auto* group = faded->AddComponent<Runtime::UI::CanvasGroup>();
  std::vector<Renderer*> renderers;
  UIEffect* effect = MakeEffect(faded, "Fx", {0}, &renderers, shared);
  group->SetAlpha(0.5f);
  EXPECT_FLOAT_EQ(effect->canvasGroupAlpha(), 0.5f);
  Material* copy = renderers[0]->sharedMaterials().at(0);
  // The fade must go to a copy, since writing to `shared` would fade everything else drawn with
  // it.
  ASSERT_NE(copy, shared);
  EXPECT_FLOAT_EQ(copy->GetFloat("_AlphaMultiplier"), 0.5f);
  group->SetAlpha(1.0f);
  // At full alpha the renderer gets the shared material itself back, not a copy with a multiplier
  // of 1.
  EXPECT_EQ(renderers[0]->sharedMaterials().at(0), shared);
}

TEST_F(UIEffectTest, EffectOutsideItsClipMaskIsCulled) {
  GameObject* maskObject = Child(screen, "Clip");
  maskObject->AddComponent<Runtime::UI::RectMask2D>();
  std::vector<Renderer*> renderers;
  UIEffect* effect = MakeEffect(maskObject, "Fx", {0, 1}, &renderers);
  // Far outside the mask's rect. The culling is done during a frame, so each move is followed by
  // one before the renderers are checked.
  effect->transform()->SetLocalPosition({1000, 0, 0});
  engine->RunFrame();
  EXPECT_FALSE(renderers[0]->enabled());
  EXPECT_FALSE(renderers[1]->enabled());
  effect->transform()->SetLocalPosition({0, 0, 0});
  engine->RunFrame();
  EXPECT_TRUE(renderers[0]->enabled());
}

// Counts direct children alone and passes over those waiting to be destroyed, since they can still
// hang below the parent until the destruction is carried out.
int ClearMasksBelow(GameObject* go) {
  int n = 0;
  for (int i = 0; i < go->transform()->childCount(); ++i) {
    GameObject* child = go->transform()->GetChild(i)->gameObject();
    if (child->name() == "ClearMask" && !child->IsDestroyPending()) ++n;
  }
  return n;
}

TEST_F(UIEffectTest, MaskedEffectsShareOneClearMaskThatOutlivesTheCreatorsDisable) {
  // Taken before any mask exists, so the comparison at the end shows that every stencil material
  // added here was released.
  const int stencilBaseline = Runtime::UI::StencilMaterial::count();
  const int liveBaseline = Runtime::ObjectRegistry::LiveCount();
  GameObject* maskObject = Child(screen, "Mask");
  maskObject->AddComponent<Runtime::UI::CanvasRenderer>();
  maskObject->AddComponent<Runtime::UI::Image>();
  maskObject->AddComponent<Runtime::UI::Mask>();
  std::vector<Renderer*> renderers;
  auto* withCopies = Runtime::New<Material>();
  // The source material starts at 0, so the 1 read from the copy below must have come from the
  // mask.
  withCopies->SetInt("_Stencil", 0);
  UIEffect* first = MakeEffect(maskObject, "A", {0}, &renderers, withCopies);
  UIEffect* second = MakeEffect(maskObject, "B", {0}, &renderers, withCopies);
  first->SetIsSupportMask(true);
  second->SetIsSupportMask(true);
  // The second effect finds the object made for the first one and uses it too.
  EXPECT_EQ(ClearMasksBelow(maskObject), 1);
  EXPECT_NE(first->clearMaskGraphic(), nullptr);
  engine->RunFrame();
  // The masked material's stencil reached the copies.
  EXPECT_TRUE(first->isMasked());
  EXPECT_EQ(renderers[0]->sharedMaterials().at(0)->GetInt("_Stencil"), 1);
  EXPECT_EQ(maskObject->GetComponent<Runtime::UI::CanvasRenderer>()->popMaterialCount(), 0);

  // The effect enabled first goes away while the other is still masked, so the shared object has
  // to stay.
  first->SetEnabled(false);
  engine->RunFrame();
  EXPECT_EQ(ClearMasksBelow(maskObject), 1);

  // Takes both effects down with the mask, without switching their mask support off first.
  Runtime::Object::DestroyImmediate(maskObject);
  Runtime::Object::DestroyImmediate(withCopies);
  engine->RunFrame();
  EXPECT_EQ(Runtime::UI::StencilMaterial::count(), stencilBaseline);
  EXPECT_EQ(Runtime::UI::CullStateChangedEvent::liveCount(), 0);
  SrpEngine::WebGL::MaterialMgr::Instance().Update();
  (void)liveBaseline;
}

TEST_F(UIEffectTest, EffectWithALostMaterialReportsItUnderAMask) {
  GameObject* maskObject = Child(screen, "Mask");
  maskObject->AddComponent<Runtime::UI::CanvasRenderer>();
  maskObject->AddComponent<Runtime::UI::Image>();
  maskObject->AddComponent<Runtime::UI::Mask>();
  std::vector<Renderer*> renderers;
  UIEffect* effect = MakeEffect(maskObject, "Lost", {0}, &renderers);
  Material* const lost[] = {nullptr};  // one material slot, empty
  renderers[0]->SetSharedMaterials(lost);
  // Capturing starts after the setup, so the count covers what is logged from switching the mask
  // on.
  Runtime::LogCapture logs;
  effect->SetIsSupportMask(true);
  engine->RunFrame();
  // The message ends with the effect object's name and must come once, although a whole frame
  // follows the switch.
  EXPECT_EQ(logs.Count(Runtime::LogType::Error, "特效丢失材质球Lost"), 1);
}

TEST_F(UIEffectTest, TimeScaleFreeEffectsPlayBelowOneMillionth) {
  UIEffect* effect = MakeEffect(screen, "Fx", {0});
  effect->IsIgnoreTimeScale = true;
  auto* ps = effect->transform()->GetChild(0)->gameObject()->GetComponent<Runtime::ParticleSystem>();
  struct Case {
    float scale;
    bool advances;
  };
  // The limit lies between 1e-7 and 1e-5: a stopped or nearly stopped game still plays the effect,
  // while 1e-5 already counts as running and does not get this treatment.
  for (const Case& c : {Case{0.0f, true}, Case{1e-7f, true}, Case{1e-5f, false}}) {
    SCOPED_TRACE(c.scale);
    Runtime::Time::SetTimeScale(c.scale);
    const float before = ps->time();
    for (int i = 0; i < 3; ++i) {
      SrpEngine::Modules::SRPTime::Update();
      engine->RunFrame();
    }
    EXPECT_EQ(ps->time() > before, c.advances);
  }
  // The time scale is global, so it is put back for the tests that follow.
  Runtime::Time::SetTimeScale(1.0f);
}

TEST_F(UIEffectTest, StencilSettingsAreWrittenForTwentyFramesThenLeftAlone) {
  auto* shared = Runtime::New<Material>();
  std::vector<Renderer*> renderers;
  GameObject* fx = MakeEffect(screen, "Fx", {0}, &renderers, shared)->gameObject();
  // Switched off so that the stencil value is set before the component is enabled. The 3 must then
  // be on the copy at once, before any frame.
  fx->SetActive(false);
  auto* stencil = fx->AddComponent<UIEffectStencil>();
  stencil->stencil = 3;
  fx->SetActive(true);
  Material* copy = renderers[0]->sharedMaterials().at(0);
  EXPECT_FLOAT_EQ(copy->GetFloat("_Stencil"), 3);
  for (int frame = 1; frame <= UIEffectStencil::DELAY_FRAME; ++frame) {
    // Overwriting the value before each frame proves that the component writes it again every
    // time, not just once.
    copy->SetFloat("_Stencil", 0);
    engine->RunFrame();
    ASSERT_FLOAT_EQ(copy->GetFloat("_Stencil"), 3) << frame;
  }
  // The frames of DELAY_FRAME are used up, so this 0 stays and isApply() reports that the writing
  // is over.
  copy->SetFloat("_Stencil", 0);
  engine->RunFrame();
  EXPECT_TRUE(stencil->isApply());
  EXPECT_FLOAT_EQ(copy->GetFloat("_Stencil"), 0);
}

class UIMaterialEffectTest : public UIOrderComponentsTest {
 public:
  void SetUp() override {
    UIOrderComponentsTest::SetUp();
    // Created after the base SetUp, which starts the engine. The effect materials look the shader
    // up by its name.
    shader = Runtime::New<Runtime::Shader>("UI/Effect");
  }
  Runtime::Shader* shader = nullptr;
};

TEST_F(UIMaterialEffectTest, GreyscaleKeywordsAndTheLowEightBits) {
  GameObject* go = Child(screen, "Icon");
  go->AddComponent<Runtime::UI::CanvasRenderer>();
  auto* image = go->AddComponent<Runtime::UI::Image>();
  auto* grey = go->AddComponent<Vantor::UIGrayscale>();
  struct Case {
    int value;
    std::vector<std::string> keywords;
    float lerp;
  };
  // For 128 the blend is 1 - 128 / 255, about 0.498. 255 is full grey and uses a keyword without a
  // blend value. 256 has low eight bits of 0, so it acts like no grey, although GrayScale() still
  // returns 256.
  const std::vector<Case> cases = {{128, {"UIEFFECT_GRAYSCALE_LERP"}, 1.0f - 128.0f / 255.0f},
                                   {255, {"UIEFFECT_GRAYSCALE"}, 0},
                                   {256, {}, 0},
                                   {0, {}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    grey->SetGrayScale(c.value);
    engine->RunFrame();
    EXPECT_EQ(grey->GrayScale(), c.value);
    Material* drawn = image->canvasRenderer()->GetMaterial();
    if (c.keywords.empty()) {
      // Without keywords the image draws with its own material and no effect material is involved.
      EXPECT_EQ(drawn, image->material());
      continue;
    }
    EXPECT_EQ(drawn->shader(), shader);
    EXPECT_EQ(drawn->shaderKeywords(), c.keywords);
    if (c.lerp > 0) {
      EXPECT_FLOAT_EQ(drawn->GetFloat("_GrayLerp"), c.lerp);
    }
  }
  // The last case is 0, so the grey materials of the earlier cases must all have been let go.
  EXPECT_EQ(Vantor::UIEffectMaterials::count(), 0);
}

TEST_F(UIMaterialEffectTest, EqualKeysShareOneCountedMaterial) {
  const int baseline = Vantor::UIEffectMaterials::count();
  std::vector<Vantor::UIGrayscale*> greys;
  std::vector<Runtime::UI::Image*> images;
  for (int i = 0; i < 2; ++i) {
    GameObject* go = Child(screen, "Icon" + std::to_string(i));
    go->AddComponent<Runtime::UI::CanvasRenderer>();
    images.push_back(go->AddComponent<Runtime::UI::Image>());
    greys.push_back(go->AddComponent<Vantor::UIGrayscale>());
    greys.back()->SetGrayScale(255);
  }
  engine->RunFrame();
  Material* shared = images[0]->canvasRenderer()->GetMaterial();
  EXPECT_EQ(images[1]->canvasRenderer()->GetMaterial(), shared);
  // Both images ask for the same key, so one material is counted twice.
  EXPECT_EQ(Vantor::UIEffectMaterials::RefCountOf(shared), 2);
  // Watches the material without keeping it alive, which makes it possible to check its
  // destruction without using a stale pointer.
  Runtime::Ref<Material> watch(shared);
  // Going back to 0 gives up the reference at once, with no frame in between.
  greys[0]->SetGrayScale(0);
  EXPECT_EQ(Vantor::UIEffectMaterials::RefCountOf(shared), 1);
  // The last user goes, so the count drops to zero, and the material is destroyed and leaves the
  // table.
  Runtime::Object::DestroyImmediate(greys[1]->gameObject());
  engine->RunFrame();
  EXPECT_EQ(watch.Get(), nullptr);
  EXPECT_EQ(Vantor::UIEffectMaterials::count(), baseline);
}

TEST_F(UIMaterialEffectTest, MissingShaderAndUnknownMaterialsAreLogged) {
  Runtime::Object::DestroyImmediate(shader);
  Runtime::LogCapture logs;
  Vantor::UIEffectMaterialKey key;
  key.GrayScale = 9;
  EXPECT_EQ(Vantor::UIEffectMaterials::Get(key), nullptr);
  // A failed lookup is not remembered: the second call searches again and logs again, hence the
  // count of 2.
  EXPECT_EQ(Vantor::UIEffectMaterials::Get(key), nullptr);
  EXPECT_EQ(logs.Count(Runtime::LogType::Error, "Can not found shader: 'UI/Effect'"), 2);
  // All options off: no material and no shader lookup.
  EXPECT_EQ(Vantor::UIEffectMaterials::Get(Vantor::UIEffectMaterialKey{}), nullptr);
  EXPECT_EQ(logs.Count(Runtime::LogType::Error, "Can not found shader: 'UI/Effect'"), 2);
  auto* stranger = Runtime::New<Material>();
  // This material did not come from Get, so it has no key to release and the call just logs.
  Vantor::UIEffectMaterials::Free(stranger);
  EXPECT_EQ(logs.Count(Runtime::LogType::Error, "Can not find the material key."), 1);
}

TEST_F(UIMaterialEffectTest, GreyNeedsAMaterialRestoresAndSkipsEffects) {
  GameObject* panel = Child(screen, "Panel");
  auto* grey = panel->AddComponent<UIGrey>();
  auto* icon = Child(panel, "Icon")->AddComponent<Runtime::UI::Image>();
  GameObject* tagged = Child(panel, "Tagged");
  tagged->SetTag("UIEffect");
  auto* taggedImage = tagged->AddComponent<Runtime::UI::Image>();
  UIEffect* effect = MakeEffect(panel, "Fx", {0});
  auto* greyMaterial = Runtime::New<Material>();
  // Turning grey on without a material is refused, and the state stays off.
  grey->SetIsGrey(true, nullptr);
  EXPECT_FALSE(grey->GetIsGrey());
  grey->SetIsGrey(true, greyMaterial);
  EXPECT_EQ(icon->material(), greyMaterial);
  // The tagged image is passed over because of its tag, and the effect below although it has no
  // tag set.
  EXPECT_NE(taggedImage->material(), greyMaterial);
  EXPECT_NE(effect->material(), greyMaterial);
  grey->SetIsGrey(false, nullptr);
  // No material was assigned to the icon before, so restoring brings it back to the default one.
  // Switching off needs no grey material.
  EXPECT_EQ(icon->material(), Runtime::UI::Graphic::defaultGraphicMaterial());
}

}  // namespace
