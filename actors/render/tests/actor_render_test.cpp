// The actor hub: the force-off mask, drawing parts, part info and bone map,
// the part lookups, the material operations on clones, ResetAll, the effect
// list and what a parked actor does to its attachments.
#include "actors/render/actor_render.h"

#include <gtest/gtest.h>

#include "assets/attach/material_mgr.h"
#include "core/layer/game_layers.h"
#include "runtime/log.h"
#include "runtime/render/material.h"
#include "runtime/render/renderer.h"
#include "runtime/render/texture.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace ActorsTest {
namespace {

using Runtime::LogType;
using SrpEngine::WebGL::MaterialMgr;
using Reason = SrpEngine::WebGL::RenderingReason;

// Each test starts with one actor that carries the hub, plus three child objects with a skinned
// renderer and a shared material apiece. The tests call the hub and then read the outcome from
// those renderers, from the clones that MaterialMgr hands out, or from the captured log. The local
// renderers vector and the hub's own list are filled in the same order, so an index means the same
// renderer in both.
class HubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    actor = Runtime::GameObject::Create("Actor");
    hub = actor->AddComponent<ActorRender>();
    // The order of the names sets the part numbers the tests rely on: index 0 answers for Body, 1
    // for Head and 2 for Hair.
    for (const char* name : {"RoleBody", "RoleHead", "RoleHair"}) {
      Runtime::GameObject* child = Runtime::GameObject::Create(name);
      child->transform()->SetParent(actor->transform(), false);
      auto* r = child->AddComponent<Runtime::SkinnedMeshRenderer>();
      auto* shared = Runtime::New<Runtime::Material>();
      shared->SetName(std::string(name) + "_shared");
      // Starts at 0 so that the hair shadow call has no effect until HSV is switched on, and so
      // that a write to the shared material would show up as a changed value.
      shared->SetFloat("_EnableHSV", 0.0f);
      // Objects in this list are destroyed one by one in TearDown, after the actor; tests add
      // their textures to it too.
      kept.push_back(shared);
      r->SetSharedMaterial(shared);
      renderers.push_back(r);
      hub->renderAttach.renderers.emplace_back(r);
    }
  }
  // The order matters: the shared materials go back while the renderers still exist, then the
  // actor takes its children with it, and last go the materials the renderers were using.
  // Destroying the actor first would leave the loop with dangling pointers.
  void TearDown() override {
    for (Runtime::Renderer* r : renderers) MaterialMgr::Instance().ResumeSharedMaterials(r);
    Runtime::Object::DestroyImmediate(actor);
    for (Runtime::Object* o : kept) Runtime::Object::DestroyImmediate(o);
  }
  int Writes() const {
    int n = 0;
    for (Runtime::Renderer* r : renderers) n += r->forceRenderingOff() ? 1 : 0;
    return n;
  }
  // Both steps are needed, because the flag alone builds no part info: with only the flag set, a
  // part lookup still reports an empty array.
  void Partable() {
    hub->isPartable = true;
    hub->PreparePartableRenderInfo();
  }

  Runtime::GameObject* actor = nullptr;
  ActorRender* hub = nullptr;
  std::vector<Runtime::Renderer*> renderers;
  std::vector<Runtime::Object*> kept;
};

TEST_F(HubTest, TheMaskWritesOnlyWhenItFlipsBetweenZeroAndNonZero) {
  struct Step {
    Reason reason;
    bool on;
    bool off;  // renderers off afterwards
  };
  // The mask keeps one mark per reason, and the renderers are off while at least one is set. After
  // DrawPart and Anim are both on, clearing DrawPart leaves them off because Anim remains;
  // clearing Anim brings them back. Repeated sets and clears are in the table because they must
  // not count twice.
  const Step steps[] = {
      {Reason::DrawPart, true, true},  {Reason::Anim, true, true},      {Reason::DrawPart, false, true},
      {Reason::DrawPart, false, true}, {Reason::Anim, false, false},    {Reason::Anim, false, false},
      {Reason::RenderAttach, true, true}, {Reason::RenderAttach, true, true},
  };
  for (const Step& s : steps) {
    // A renderer switched by hand shows whether the hub wrote it.
    renderers[1]->SetForceRenderingOff(!renderers[0]->forceRenderingOff());
    const bool before = renderers[0]->forceRenderingOff();
    hub->SetForceRenderingOff(s.reason, s.on);
    EXPECT_EQ(renderers[0]->forceRenderingOff(), s.off);
    // Renderer 1 was set to the opposite of renderer 0, so when the state does not flip, the two
    // agree afterwards only if the hub wrote. In the second step renderer 0 is off and renderer 1
    // is switched on by hand; it must still be on after Anim is added.
    const bool wrote = before != s.off || renderers[1]->forceRenderingOff() == s.off;
    EXPECT_EQ(wrote, (before != s.off)) << static_cast<int>(s.reason) << " " << s.on;
  }
}

TEST_F(HubTest, ShowingAParkedOrVisibleActorStartsNoLoad) {
  hub->renderAttach.guidIndex = 4;
  hub->SetDrawPartVisible(true);  // already visible
  EXPECT_EQ(hub->renderAttachLoadState, ActorRender::LoadState::None);
  hub->SetDrawPartVisible(false);
  EXPECT_TRUE(renderers[0]->forceRenderingOff());
  // Serial id 0: a parked instance only clears DrawPart.
  hub->SetDrawPartVisible(true);
  // DrawPart was the one reason set, so clearing it takes the whole mask to zero and the renderers
  // come back.
  EXPECT_EQ(hub->forceRenderingOffFlag, 0);
  EXPECT_FALSE(renderers[0]->forceRenderingOff());
}

TEST_F(HubTest, PartInfoNeedsThreeRenderersAndTheFirstBoneOfANameWins) {
  Runtime::LogCapture log;
  hub->isPartable = true;
  // Leaves two renderers, which gives the "3, 2" in the message: the expected count, then the one
  // found.
  hub->renderAttach.renderers.pop_back();
  hub->PreparePartableRenderInfo();
  EXPECT_TRUE(log.Has(LogType::Error, "[ActorRender] PreparePartableRenderAttach renderer count of partable actor "
                                      "render is not equal, 3, 2, Actor"));
  // A refused prepare leaves no bone map at all, so callers get null and not an empty map.
  EXPECT_EQ(hub->GetSkeletonBones(), nullptr);
  // The same hair renderer goes back to the end of the list, which makes it index 2 again for the
  // Hair check below.
  hub->renderAttach.renderers.emplace_back(renderers[2]);
  Runtime::GameObject* deep = Runtime::GameObject::Create("Bone");
  deep->transform()->SetParent(renderers[0]->gameObject()->transform(), false);
  // Both objects are called "Bone" and sit one level below a part, this one under the head and the
  // other under the body. The body was parented first, and its bone is the one the map keeps; the
  // later duplicate does not replace it.
  Runtime::GameObject* shallow = Runtime::GameObject::Create("Bone");
  shallow->transform()->SetParent(renderers[1]->gameObject()->transform(), false);
  shallow->SetActive(false);
  hub->PreparePartableRenderInfo();
  ASSERT_NE(hub->GetSkeletonBones(), nullptr);
  EXPECT_EQ(hub->GetSkeletonBones()->at("Bone"), deep->transform());
  // The map also holds the actor's own transform under the actor's name, not just the objects
  // below it.
  EXPECT_EQ(hub->GetSkeletonBones()->at("Actor"), actor->transform());
  EXPECT_EQ((*hub->GetActorPartableRenderers(SrpEngine::WebGL::ActorPart::Hair))[0], renderers[2]);
  // Parts run from 0 to 2, so 3 is the first value past the end and gives null.
  EXPECT_EQ(hub->GetActorPartableRenderers(static_cast<SrpEngine::WebGL::ActorPart>(3)), nullptr);
}

TEST_F(HubTest, TheFourPartLookupMessages) {
  Runtime::LogCapture log;
  EXPECT_EQ(hub->GetSkinnedMeshRenderer(SrpEngine::WebGL::ActorPart::Body), nullptr);
  hub->isPartable = true;
  EXPECT_EQ(hub->GetSkinnedMeshRenderer(SrpEngine::WebGL::ActorPart::Body), nullptr);
  // The part info is not built yet, but the message is about the illegal part and not the empty
  // array: the range is checked before the array.
  EXPECT_EQ(hub->GetSkinnedMeshRenderer(static_cast<SrpEngine::WebGL::ActorPart>(5)), nullptr);
  hub->PreparePartableRenderInfo();
  Runtime::GameObject* plain = Runtime::GameObject::Create("Plain");
  plain->transform()->SetParent(actor->transform(), false);
  // Puts a renderer that is not skinned in the head's place. The entry is filled, yet the lookup
  // must return null and log the fourth message.
  hub->partableRenderInfo->rendererList[1][0] = plain->AddComponent<Runtime::MeshRenderer>();
  EXPECT_EQ(hub->GetSkinnedMeshRenderer(SrpEngine::WebGL::ActorPart::Head), nullptr);
  EXPECT_EQ(hub->GetSkinnedMeshRenderer(SrpEngine::WebGL::ActorPart::Body), renderers[0]);
  const auto errors = log.Texts(LogType::Error);
  // The successful Body lookup adds no error, so four failing calls give four lines. The assert
  // stops the test before the indexing below could run past the end.
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], "[ActorRender]GetSkinnedMeshRenderer is not partable actor render, Actor");
  EXPECT_EQ(errors[1], "[ActorRender]GetSkinnedMeshRenderer partable renderers array is null or empty, 0, Actor");
  EXPECT_EQ(errors[2], "[ActorRender]GetSkinnedMeshRenderer param actorPart is illegal, 5, Actor");
  EXPECT_TRUE(errors[3].starts_with("[ActorRender]模型部位找不到"));
  EXPECT_TRUE(errors[3].ends_with("Actor, Head"));
}

TEST_F(HubTest, MaterialOperationsWriteClonesAndResetAllRestoresTheShared) {
  Partable();
  Runtime::Material* shared = renderers[2]->sharedMaterial();
  hub->ChangeHairShadowColor(255, 0, 0);  // HSV off: nothing
  // The clone is fetched once and read through the same pointer after later calls, so those checks
  // also show that the hub keeps writing to this one clone.
  Runtime::Material* clone = MaterialMgr::Instance().GetClonedMaterial(renderers[2]);
  ASSERT_NE(clone, shared);
  EXPECT_EQ(clone->GetColor("_FirstShadowMultColor"), Runtime::Color{});
  // The first argument is the part index, here the hair. The call turns HSV on with fixed values
  // and leaves the transition keyword off.
  hub->ChangeHSV(2, 0.5f, 0.6f, 0.7f);
  EXPECT_EQ(clone->GetFloat("_EnableHSV"), 1.0f);
  EXPECT_EQ(clone->GetFloat("_Hue"), 0.5f);
  EXPECT_FALSE(clone->IsKeywordEnabled("ENABLE_HSV_TRANSITION"));
  hub->TransitionHSV(2, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f);
  EXPECT_TRUE(clone->IsKeywordEnabled("ENABLE_HSV_TRANSITION"));
  EXPECT_EQ(clone->GetFloat("_ValueEnd"), 0.6f);
  // Now that HSV is on, the same call takes effect. The channels are scaled from 0..255 to 0..1,
  // so 51 becomes 51 / 255 = 0.2, and alpha is set to 1.
  hub->ChangeHairShadowColor(255, 0, 51);
  EXPECT_EQ(clone->GetColor("_FirstShadowMultColor"), (Runtime::Color{1, 0, 0.2f, 1}));
  hub->DisableTransitionColor(2);
  EXPECT_EQ(clone->GetFloat("_EnableHSV"), 0.0f);
  hub->SetRimLightEffect(true, 2, 3, 4, 5, Runtime::Color{0, 1, 0, 1});
  // Read from the body's clone, whereas the HSV calls above touched the hair: the rim light call
  // takes no part index.
  EXPECT_EQ(MaterialMgr::Instance().GetClonedMaterial(renderers[0])->GetFloat("_RGScale"), 3.0f);
  auto* texture = Runtime::New<Runtime::Texture2D>(4, 4);
  kept.push_back(texture);
  hub->SetMainTexture(0, texture);
  EXPECT_EQ(MaterialMgr::Instance().GetClonedMaterial(renderers[0])->mainTexture(), texture);
  EXPECT_EQ(shared->GetFloat("_EnableHSV"), 0.0f) << "a shared material was edited";
  EXPECT_EQ(shared->TextureWriteCount("_MainTex"), 0);
  hub->ResetAll();
  EXPECT_EQ(renderers[2]->sharedMaterial(), shared);
}

TEST_F(HubTest, MainTextureOutsideThePartsOrOnAWholeActor) {
  Runtime::LogCapture log;
  auto* texture = Runtime::New<Runtime::Texture2D>(4, 4);
  kept.push_back(texture);
  hub->isPartable = true;
  // An index past the last part is dropped without a log line, even though the part info was not
  // prepared. On a whole actor, a valid index does reach the part lookup and logs its error.
  hub->SetMainTexture(3, texture);
  EXPECT_TRUE(log.Lines().empty());
  hub->isPartable = false;
  hub->SetMainTexture(0, texture);
  EXPECT_TRUE(log.Has(LogType::Error, "[ActorRender]GetSkinnedMeshRenderer is not partable actor render, Actor"));
}

TEST_F(HubTest, CastShadowMovesLayersOnlyWhenTheLayerExists) {
  const int layer = GameLayers::CastShadow();
  // A start value other than 0 tells "layer left alone" (7) from "layer reset" (0) when the shadow
  // is switched off.
  renderers[0]->gameObject()->SetLayer(7);
  hub->SetIsCastShadow(true);
  EXPECT_EQ(renderers[0]->shadowCastingMode(), Runtime::ShadowCastingMode::On);
  EXPECT_EQ(renderers[0]->gameObject()->layer(), layer >= 0 ? layer : 7);
  hub->SetIsCastShadow(false);
  EXPECT_EQ(renderers[0]->shadowCastingMode(), Runtime::ShadowCastingMode::Off);
  // Switching off puts the object on layer 0; the 7 it had before is not remembered.
  EXPECT_EQ(renderers[0]->gameObject()->layer(), layer >= 0 ? 0 : 7);
}

class CountingEffect final : public IActorRenderEffect {
 public:
  explicit CountingEffect(ActoRenderEffectType type) : type_(type) {}
  ActoRenderEffectType GetEffectType() const override { return type_; }
  // Packs two counts into one number: the tens are stops with a reset, the ones are stops without.
  // One of each gives 11.
  void StopEffect(bool reset) override { stops += reset ? 10 : 1; }
  void UpdateEffect() override { ++updates; }
  int stops = 0, updates = 0;

 private:
  ActoRenderEffectType type_;
};

TEST_F(HubTest, EffectsAreMadeOncePerTypeAndRunInListOrder) {
  // The maker is registered on the class, not on this hub, so it outlives the fixture and has to
  // be removed at the end of the test.
  ActorRender::SetEffectMaker(ActoRenderEffectType::FadeEffect, [](ActorRender&) -> std::unique_ptr<IActorRenderEffect> {
    return std::make_unique<CountingEffect>(ActoRenderEffectType::FadeEffect);
  });
  IActorRenderEffect* fade = hub->GetRenderEffect(ActoRenderEffectType::FadeEffect);
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(hub->GetRenderEffect(ActoRenderEffectType::FadeEffect), fade);
  // Types past either end give null and add nothing to the list, which is why the count below is
  // still 1.
  EXPECT_EQ(hub->GetRenderEffect(static_cast<ActoRenderEffectType>(4)), nullptr);
  EXPECT_EQ(hub->GetRenderEffect(static_cast<ActoRenderEffectType>(-1)), nullptr);
  EXPECT_EQ(hub->RenderEffectCount(), 1);
  hub->UpdateAllRenderEffects();
  hub->StopAllRenderEffects(true);
  hub->ResetAll();  // stops without resetting materials
  // The cast holds because the maker registered above builds a CountingEffect for this type.
  auto* counting = static_cast<CountingEffect*>(fade);
  EXPECT_EQ(counting->updates, 1);
  EXPECT_EQ(counting->stops, 11);
  EXPECT_EQ(hub->RenderEffectCount(), 1);
  ActorRender::SetEffectMaker(ActoRenderEffectType::FadeEffect, nullptr);
}

TEST_F(HubTest, AParkedActorsAttachmentsStopReloadingAndResetClearsTheirOverrides) {
  Runtime::GameObject* holder = Runtime::GameObject::Create("Fx");
  holder->transform()->SetParent(actor->transform(), false);
  auto* attach = holder->AddComponent<Game::GameObjectAttach>();
  hub->gameObjectAttachs.emplace_back(attach);
  // A null entry at index 1: the override setters and ResetAll have to step over it, and starting
  // the attachments reports it by that index.
  hub->gameObjectAttachs.emplace_back(nullptr);
  hub->SetQualityControlOverrideLevel(2);
  hub->SetEffectOverrideCalcRenderingFlag(3);
  EXPECT_EQ(attach->effectOverrideQualityLevel(), 2);
  EXPECT_EQ(attach->effectOverrideCalcRenderingFlag(), 3);
  actor->SetActive(false);
  EXPECT_FALSE(attach->isAutoEnable);
  hub->ResetAll();
  EXPECT_EQ(attach->effectOverrideQualityLevel(), -1);
  EXPECT_EQ(attach->effectOverrideCalcRenderingFlag(), -1);
  Runtime::LogCapture log;
  // Reaching Loaded starts the attachments again, which turns the automatic enabling back on after
  // parking had switched it off.
  hub->SetRenderAttachLoadState(ActorRender::LoadState::Loaded);
  EXPECT_TRUE(attach->isAutoEnable);
  EXPECT_TRUE(log.Has(LogType::Error, "[ActorRender]StartGameObjectAttachs attach is null, 1, Actor"));
}

}  // namespace
}  // namespace ActorsTest
