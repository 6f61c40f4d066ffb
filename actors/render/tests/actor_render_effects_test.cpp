// The hub's timed material effects: every recorded value back after a stop
// with reset, only the first material of a renderer touched, the dissolve
// steps, the fade hand-over, the blink curve, the role dissolve's ends, and
// the mended zero-speed dissolve and zero-time fade; the fade callback from
// Lua.
#include "actors/render/actor_render_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actors/render/actor_render_lua.h"
#include "assets/attach/material_mgr.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/render/material.h"
#include "runtime/render/renderer.h"
#include "runtime/render/texture.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"
#include "runtime/tests/test_engine.h"

namespace {

using Runtime::Color;
using Runtime::Material;
using SrpEngine::WebGL::MaterialMgr;

using Snapshot = std::map<std::string, std::string>;

// Shared pairs these names with its values by index, so a name added here needs a value at the
// same place there; without it the loop would read past the end of the values.
constexpr const char* kFloats[] = {"_EnableDissolveAmount", "_EnableDissolveColorAmount", "_EnableDissolveVertex",
                                   "_EnableOutline", "_EnableClipRect3D", "_DissolveAmount", "_DissolveOutlineStep",
                                   "_DissolveSoft", "_SrcBlend", "_DstBlend", "_EnableRim", "_RimIntensity",
                                   "_RimFresnel"};

// Every value the effects touch, and the keywords ("_DissolveTex" is never
// written back: the shader ignores it once the dissolve is off).
Snapshot Snap(const Material* m) {
  // Holds everything as text, so that one map covers floats, colours, vectors and keywords and a
  // failed comparison shows the names. std::to_string writes six decimals, so a smaller difference
  // goes unnoticed.
  Snapshot s;
  for (const char* f : kFloats) s[f] = std::to_string(m->GetFloat(f));
  for (const char* c : {"_MainColor", "_DissolveOutlineColor"}) {
    const Color v = m->GetColor(c);
    s[c] = std::to_string(v.r) + "," + std::to_string(v.g) + "," + std::to_string(v.b) + "," + std::to_string(v.a);
  }
  for (const char* name : {"_ClipRectBottomLeft", "_ClipRectTopRight"}) {
    const Runtime::Vector4 v = m->GetVector(name);
    s[name] = std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z) + "," + std::to_string(v.w);
  }
  // Sorted, because a keyword that was disabled and enabled again may come back at another place
  // in the list, which is no change of the look.
  std::vector<std::string> keywords = m->shaderKeywords();
  std::sort(keywords.begin(), keywords.end());
  for (const auto& k : keywords) s["keywords"] += k + " ";
  return s;
}

// An actor with two skinned renderers of two materials each, listed in the hub by hand. The tests
// play effects through the hub, run frames, and read the cloned materials that the effects write
// to.
class EffectsTest : public RuntimeTest::EngineTest {
 protected:
  void SetUp() override {
    clock.SetFrameDelta(0.01);
    actor = Runtime::GameObject::Create("Actor");
    // Away from the origin, so that a clip box computed around the actor can be told from one
    // around zero.
    actor->transform()->SetPosition({10, 0, 0});
    hub = actor->AddComponent<ActorRender>();
    for (const char* name : {"Body", "Weapon"}) {
      Runtime::GameObject* child = Runtime::GameObject::Create(name);
      child->transform()->SetParent(actor->transform(), false);
      auto* r = child->AddComponent<Runtime::SkinnedMeshRenderer>();
      Material* first = Shared(std::string(name) + "_0");
      Material* second = Shared(std::string(name) + "_1");
      Material* both[] = {first, second};
      r->SetSharedMaterials(both);
      renderers.push_back(r);
      hub->renderAttach.renderers.emplace_back(r);
    }
    texture = Runtime::New<Runtime::Texture2D>(4, 4);
    other = Runtime::New<Runtime::Texture2D>(4, 4);
  }
  void TearDown() override {
    // MaterialMgr is a singleton that outlives the test, so the renderers get their shared
    // materials back while they still exist, before the base takes the engine down.
    for (Runtime::Renderer* r : renderers) MaterialMgr::Instance().ResumeSharedMaterials(r);
    EngineTest::TearDown();
  }
  // A material as an artist left it: dissolve and clip box on, blending off.
  static Material* Shared(const std::string& name) {
    auto* m = Runtime::New<Material>();
    m->SetName(name);
    m->EnableKeyword("ENABLE_DISSOLVE");
    // In the order of kFloats: _DissolveAmount is 0.25, _SrcBlend 1, _DstBlend 0, _RimIntensity
    // 0.7 and _RimFresnel 3. Several differ from what an effect leaves at its end, so a restore
    // that wrote a fixed default instead of the recorded value would show.
    const float values[] = {1, 0, 1, 1, 1, 0.25f, 0.5f, 0.1f, 1, 0, 0, 0.7f, 3};
    for (std::size_t i = 0; i < std::size(kFloats); ++i) m->SetFloat(kFloats[i], values[i]);
    m->SetColor("_MainColor", Color{0.2f, 0.4f, 0.6f, 0.8f});
    m->SetColor("_DissolveOutlineColor", Color{0.1f, 0.2f, 0.3f, 1});
    m->SetVector("_ClipRectBottomLeft", {1, 2, 3, 0});
    m->SetVector("_ClipRectTopRight", {4, 5, 6, 0});
    return m;
  }
  // The renderer's clone at the given index, not the shared original; renderer 0 is "Body" and 1
  // is "Weapon".
  Material* Clone(int renderer, int index = 0) {
    return MaterialMgr::Instance().GetClonedMaterials(renderers[static_cast<std::size_t>(renderer)])
        [static_cast<std::size_t>(index)];
  }
  // The order is Body_0, Body_1, Weapon_0, Weapon_1, so the even entries are the first materials,
  // which effects change, and the odd ones have to stay as they were.
  std::vector<Snapshot> SnapAll() {
    std::vector<Snapshot> out;
    for (int r = 0; r < 2; ++r)
      for (int i = 0; i < 2; ++i) out.push_back(Snap(Clone(r, i)));
    return out;
  }
  // The cast is unchecked, so E must be the class that belongs to the given type.
  template <class E>
  E* Effect(ActoRenderEffectType type) {
    return static_cast<E*>(hub->GetRenderEffect(type));
  }
  void Frames(int n) { engine->RunFrames(n); }

  Runtime::GameObject* actor = nullptr;
  ActorRender* hub = nullptr;
  std::vector<Runtime::Renderer*> renderers;
  Runtime::Texture2D* texture = nullptr;
  Runtime::Texture2D* other = nullptr;
};

TEST_F(EffectsTest, EveryEffectPutsBackEveryValueOnAStopWithResetAndTouchesOnlyTheFirstMaterial) {
  struct Case {
    const char* name;
    std::function<void(ActorRender&, Runtime::Texture*)> play;
  };
  const Case cases[] = {
      {"fade", [](ActorRender& h, Runtime::Texture*) { h.PlayFadeEffect(false, 1.0f, nullptr); }},
      {"plain dissolve", [](ActorRender& h, Runtime::Texture* t) { h.PlayDissolveEffect(t); }},
      {"role dissolve", [](ActorRender& h, Runtime::Texture* t) { h.PlayDissolveEffect(Color{1, 0, 0, 1}, 0.6f, 1, false, t); }},
      {"reverse role dissolve",
       [](ActorRender& h, Runtime::Texture* t) { h.PlayDissolveEffect(Color{1, 0, 0, 1}, 0.6f, 1, true, t); }},
      {"blink", [](ActorRender& h, Runtime::Texture*) { h.PlayBlinkEffect(); }},
  };
  // The cases run one after the other on the same actor, so each one starts from materials that
  // the case before has just been shown to restore.
  for (const Case& c : cases) {
    const std::vector<Snapshot> before = SnapAll();
    c.play(*hub, texture);
    // Four frames are 0.04 s, which ends neither the one-second fade nor the blink of about 0.3 s,
    // so the stop below meets an effect that is still running.
    Frames(4);
    const std::vector<Snapshot> during = SnapAll();
    EXPECT_NE(during[0], before[0]) << c.name;
    EXPECT_NE(during[2], before[2]) << c.name;
    EXPECT_EQ(during[1], before[1]) << c.name << ": a second material changed";
    EXPECT_EQ(during[3], before[3]) << c.name << ": a second material changed";
    hub->StopAllRenderEffects(true);
    EXPECT_EQ(SnapAll(), before) << c.name;
  }
}

TEST_F(EffectsTest, ThePlainDissolveStepsByItsTablePerFrameUpTo101) {
  hub->PlayDissolveEffect(texture);
  Material* m = Clone(0);
  EXPECT_EQ(m->GetTexture("_DissolveTex"), texture);
  // Pairs of the amount before and after one frame. The step is 0.01 at first, 0.015 from 0.3,
  // 0.02 from 0.5, 0.04 from 0.7, 0.02 again at 0.9 and 0.01 at 1.0. The result is capped: 1.005
  // would go to 1.015 but stops at 1.01.
  const std::pair<float, float> steps[] = {{0.0f, 0.01f},  {0.2f, 0.21f},  {0.3f, 0.315f}, {0.4f, 0.415f},
                                           {0.5f, 0.52f},  {0.6f, 0.62f},  {0.7f, 0.74f},  {0.8f, 0.84f},
                                           {0.9f, 0.92f},  {1.0f, 1.01f},  {1.005f, 1.01f}, {1.01f, 1.01f}};
  for (const auto& [from, to] : steps) {
    // Writing to the material is enough to move the dissolve on, because the effect takes its next
    // step from the amount it finds there.
    m->SetFloat("_DissolveAmount", from);
    clock.SetFrameDelta(from < 0.5f ? 0.01 : 0.5);  // the frame time plays no part
    Frames(1);
    EXPECT_NEAR(m->GetFloat("_DissolveAmount"), to, 1e-5) << from;
  }
  // Reaching the cap does not end the plain dissolve; it goes on playing until it is stopped.
  EXPECT_TRUE(Effect<ActorRenderDissolveEffect>(ActoRenderEffectType::DissolveEffect)->isPlaying);
}

TEST_F(EffectsTest, AFadeInDuringAFadeOutJumpsToZeroCallsTheFirstCallbackAndRunsItsOwnSecond) {
  // Taken before either fade, since the end of the second one has to bring back this look and not
  // the half-faded one it started from.
  const Color original = Clone(0)->GetColor("_MainColor");
  int cb1 = 0, cb2 = 0;
  clock.SetFrameDelta(0.1);
  hub->PlayFadeEffect(false, 1.0f, [&] { ++cb1; });
  Frames(5);
  // The fade starts at full alpha, not at the material's 0.8, and the fifth frame writes the value
  // for 0.4 s: 1 - 0.4 = 0.6.
  EXPECT_NEAR(Clone(0)->GetColor("_MainColor").a, 0.6f, 1e-4);
  EXPECT_EQ(Clone(0)->GetFloat("_SrcBlend"), 5.0f);
  EXPECT_TRUE(Clone(0)->IsKeywordEnabled("ENABLE_ALPHA_BLEND"));
  hub->PlayFadeEffect(true, 1.0f, [&] { ++cb2; });
  // The first callback runs inside the second PlayFadeEffect call, before any frame, and the
  // checks at the end show that it is not called again.
  EXPECT_EQ(cb1, 1);
  EXPECT_EQ(Clone(0)->GetColor("_MainColor").a, 0.0f);
  EXPECT_EQ(Clone(0)->GetColor("_MainColor").r, original.r);
  Frames(9);
  EXPECT_EQ(cb2, 0);
  Frames(2);  // 1 s has passed
  EXPECT_EQ(cb2, 1);
  EXPECT_EQ(cb1, 1);
  EXPECT_FALSE(Effect<ActorRenderFadeEffect>(ActoRenderEffectType::FadeEffect)->isPlaying);
  // The recorded 0.8, not the 1 at which a fade-in ends.
  EXPECT_EQ(Clone(0)->GetColor("_MainColor").a, original.a);  // restored after the callback
  EXPECT_FALSE(Clone(0)->IsKeywordEnabled("ENABLE_ALPHA_BLEND"));
}

TEST_F(EffectsTest, TheBlinkRisesToTwoHoldsDecaysAndIsRestoredAndASecondPlayDoesNotRestartIt) {
  std::vector<float> intensity;
  hub->PlayBlinkEffect();
  // The limit of 40 frames makes a blink that never ends fail the size check below instead of
  // hanging the test.
  for (int i = 0; i < 40 && Effect<ActorRenderBlinkEffect>(ActoRenderEffectType::BlinkEffect)->isPlaying; ++i) {
    Frames(1);
    intensity.push_back(Clone(0)->GetFloat("_RimIntensity"));
    // After 16 frames the rise and the hold, 0.1 s together, are over. A restart here would add
    // frames beyond the 32 allowed and make the intensity rise again.
    if (i == 15) hub->PlayBlinkEffect();  // while decaying
  }
  // The 0.3 s make about 30 frames; the margin is for rounding when the frame times are added up.
  ASSERT_GE(intensity.size(), 29u);
  ASSERT_LE(intensity.size(), 32u);  // 0.05 + 0.05 + 0.2 s at 0.01 s
  EXPECT_NEAR(intensity[0], 0.0f, 1e-4);
  // The first sample is the value at 0 s, so index 5 is the one at 0.05 s, where the rise has
  // reached 2.
  EXPECT_NEAR(intensity[5], 2.0f, 1e-4);
  const auto peak = std::max_element(intensity.begin(), intensity.end());
  EXPECT_NEAR(*peak, 2.0f, 1e-4);
  EXPECT_TRUE(std::is_sorted(intensity.begin(), peak + 1));
  // Reads backwards from the last sample but one to the one after the peak, so ascending order
  // here means falling in time. The last sample is left out because it is already the restored
  // 0.7, above the end of the decay.
  EXPECT_TRUE(std::is_sorted(intensity.rbegin() + 1, std::make_reverse_iterator(peak + 1)));  // falling, no restart
  EXPECT_NEAR(intensity.back(), 0.7f, 1e-6);  // the recorded value
  EXPECT_EQ(Clone(0)->GetFloat("_EnableRim"), 0.0f);
  EXPECT_EQ(Clone(0)->GetFloat("_RimFresnel"), 3.0f);
}

TEST_F(EffectsTest, AForwardRoleDissolveEndsTranslucentAndAReverseOneRestoresEverything) {
  const std::vector<Snapshot> before = SnapAll();
  clock.SetFrameDelta(0.1);
  // Without a texture the call does not start the effect, so the materials are still untouched
  // when the real play follows.
  hub->PlayDissolveEffect(Color{1, 1, 1, 1}, 0.6f, 0.1f);
  auto* dissolve = Effect<ActorRenderDissolveEffect>(ActoRenderEffectType::DissolveEffect);
  EXPECT_FALSE(dissolve->isPlaying);  // no texture: no start
  hub->PlayDissolveEffect(Color{1, 1, 1, 1}, 0.6f, 0.1f, false, texture);
  ASSERT_TRUE(dissolve->isPlaying);
  // The box is set around the actor at (10, 0, 0): 1 to each side in x and z, 1 below and 2 above,
  // which gives (9, -1, -1) to (11, 2, 1).
  EXPECT_EQ(Clone(0)->GetVector("_ClipRectBottomLeft"), Runtime::Vector4(9, -1, -1, 0));
  EXPECT_EQ(Clone(0)->GetVector("_ClipRectTopRight"), Runtime::Vector4(11, 2, 1, 0));
  for (int i = 0; i < 100 && dissolve->isPlaying; ++i) Frames(1);
  ASSERT_FALSE(dissolve->isPlaying);
  for (int r = 0; r < 2; ++r) {
    Material* m = Clone(r);
    const Color c = m->GetColor("_MainColor");
    // A forward dissolve does not end on the recorded look: alpha goes to 0.4 with blending on and
    // the outline off, while the red stays as it was. This is the translucent state that the
    // reverse one later leaves.
    EXPECT_NEAR(c.a, 0.4f, 1e-6);
    EXPECT_EQ(c.r, 0.2f);
    EXPECT_EQ(m->GetFloat("_SrcBlend"), 5.0f);
    EXPECT_EQ(m->GetFloat("_DstBlend"), 10.0f);
    EXPECT_TRUE(m->IsKeywordEnabled("ENABLE_ALPHA_BLEND"));
    EXPECT_EQ(m->GetFloat("_EnableOutline"), 0.0f);
    EXPECT_EQ(m->GetFloat("_DissolveAmount"), 0.25f);  // the dissolve settings are back
    EXPECT_EQ(m->GetVector("_ClipRectTopRight"), Runtime::Vector4(4, 5, 6, 0));
    EXPECT_EQ(m->GetFloat("_EnableClipRect3D"), 1.0f);
  }
  const std::vector<Snapshot> translucent = SnapAll();
  hub->StopAllRenderEffects(true);  // an ended dissolve has nothing to stop; its records are kept
  EXPECT_EQ(SnapAll(), translucent);

  // The reverse one starts from the kept records, so it ends on the look from before both.
  hub->PlayDissolveEffect(Color{1, 1, 1, 1}, 0.6f, 0.1f, true, texture);
  // The reverse play first sets full alpha and switches the clip box off, so it does not begin
  // from the translucent look.
  EXPECT_EQ(Clone(0)->GetColor("_MainColor").a, 1.0f);
  EXPECT_EQ(Clone(0)->GetFloat("_EnableClipRect3D"), 0.0f);
  for (int i = 0; i < 100 && dissolve->isPlaying; ++i) Frames(1);
  ASSERT_FALSE(dissolve->isPlaying);
  EXPECT_EQ(SnapAll(), before);
  // Only the reverse end lets the records go; after the forward end they were kept for it.
  EXPECT_TRUE(dissolve->materialItems.empty());
}

TEST_F(EffectsTest, ASecondTextureRestoresTheRunningDissolveAndStartsFromTheRecordedState) {
  const std::vector<Snapshot> before = SnapAll();
  hub->PlayDissolveEffect(texture);
  Frames(10);
  // Ten frames at 0.01 make about 0.1, well clear of the 0 that the second play has to set.
  EXPECT_GT(Clone(0)->GetFloat("_DissolveAmount"), 0.05f);
  hub->PlayDissolveEffect(other);
  // The new dissolve starts at 0, neither at the running amount nor at the recorded 0.25.
  EXPECT_EQ(Clone(0)->GetFloat("_DissolveAmount"), 0.0f);
  EXPECT_EQ(Clone(0)->GetTexture("_DissolveTex"), other);
  Frames(3);
  hub->StopAllRenderEffects(true);
  // Had the second play recorded the half-dissolved values as the originals, this stop would put
  // those back instead of the first look.
  EXPECT_EQ(SnapAll(), before);
}

TEST_F(EffectsTest, ARoleDissolveWithoutDurationCompletesOnItsFirstStepAndEndsOnTheSecond) {
  struct Case {
    float speed;
    double frame;
  };
  // The third argument of the play is the duration in effect. The case with a frame of 0 s has
  // both elapsed time and duration at zero, where dividing one by the other gives no usable
  // progress.
  for (const Case& c : {Case{0.0f, 0.01}, Case{0.0f, 0.0}, Case{-1.0f, 0.01}}) {
    clock.SetFrameDelta(c.frame);
    hub->PlayDissolveEffect(Color{1, 1, 1, 1}, 0.6f, c.speed, false, texture);
    auto* dissolve = Effect<ActorRenderDissolveEffect>(ActoRenderEffectType::DissolveEffect);
    ASSERT_TRUE(dissolve->isPlaying);
    Frames(1);
    EXPECT_FLOAT_EQ(Clone(0)->GetFloat("_DissolveAmount"), 1.01f) << c.speed << " " << c.frame;
    // The top of the box has come down from 2 to -1, the height of its bottom, so the box is fully
    // closed along with the amount at 1.01.
    EXPECT_FLOAT_EQ(Clone(0)->GetVector("_ClipRectTopRight").y, -1.0f) << c.speed << " " << c.frame;
    // The finished state is held for one frame; the end follows on the next step.
    EXPECT_TRUE(dissolve->isPlaying);
    Frames(1);
    EXPECT_FALSE(dissolve->isPlaying) << c.speed << " " << c.frame;
    hub->StopAllRenderEffects(true);
  }
}

TEST_F(EffectsTest, AFadeWithoutTimeCallsBackOnItsNextStepAndChangesNothing) {
  const std::vector<Snapshot> before = SnapAll();
  for (float time : {0.0f, -2.0f}) {
    for (bool fadeIn : {true, false}) {
      int calls = 0;
      hub->PlayFadeEffect(fadeIn, time, [&] { ++calls; });
      // The callback waits for the next step even when there is no time to run, so a caller never
      // gets it from inside this play call. The later frames check that it is not repeated.
      EXPECT_EQ(calls, 0);
      Frames(1);
      EXPECT_EQ(calls, 1) << time << fadeIn;
      Frames(3);
      EXPECT_EQ(calls, 1);
      EXPECT_FALSE(Effect<ActorRenderFadeEffect>(ActoRenderEffectType::FadeEffect)->isPlaying);
      EXPECT_EQ(SnapAll(), before);
    }
  }
}

TEST_F(EffectsTest, StoppingWithoutResetDropsTheFadeCallbackAndLeavesTheMaterials) {
  int calls = 0;
  hub->PlayFadeEffect(false, 1.0f, [&] { ++calls; });
  // Stops at about 0.3 s of the one-second fade; the 100 frames after the stop go past the time at
  // which it would have ended and called back.
  Frames(30);
  const Snapshot faded = Snap(Clone(0));
  hub->StopAllRenderEffects(false);
  Frames(100);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Snap(Clone(0)), faded);
  // The records are dropped too, so this effect has nothing left with which to undo the faded look
  // later.
  EXPECT_TRUE(Effect<ActorRenderFadeEffect>(ActoRenderEffectType::FadeEffect)->materialItems.empty());
}

// Adds a Lua state with the ActorRender binding and the hub as the global `hub`, and counts live
// references to show when a callback is let go.
class EffectsLuaTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    state = std::make_unique<Runtime::Lua::LuaState>();
    state->Start();
    state->BeginModule(nullptr);
    RegisterActorRender(*state);
    state->EndModule();
    Runtime::Lua::Push(state->L(), hub);
    lua_setglobal(state->L(), "hub");
    // Counted last, so that references made by the set-up itself belong to the base and do not
    // look like leaks.
    baseRefs = state->LiveRefCount();
  }
  void TearDown() override {
    // The Lua state holds the hub as a global, so it goes before the engine and its objects.
    state.reset();
    EffectsTest::TearDown();
  }
  // Collects the garbage first and then releases what is pending, so the count covers references
  // still held and not those merely waiting to go.
  int LiveRefs() {
    state->DoString("collectgarbage()");
    state->ReleasePendingRefs();
    return state->LiveRefCount();
  }
  std::unique_ptr<Runtime::Lua::LuaState> state;
  int baseRefs = 0;
};

TEST_F(EffectsLuaTest, TheFadeCallbackFiresOnceAndAResetDuringAFadeOutReleasesIt) {
  state->DoString("fired = 0; hub:PlayFadeEffect(false, 0.05, function() fired = fired + 1 end)");
  auto* fade = Effect<ActorRenderFadeEffect>(ActoRenderEffectType::FadeEffect);
  ASSERT_NE(fade, nullptr);
  EXPECT_TRUE(fade->isPlaying);
  EXPECT_TRUE(static_cast<bool>(fade->fadeoutCallback));
  Frames(20);
  EXPECT_FALSE(fade->isPlaying);  // 0.05 s runs out to exactly 0 at 0.01 s a frame
  state->DoString("assert(fired == 1, 'fired ' .. fired)");
  EXPECT_EQ(LiveRefs(), baseRefs);

  state->DoString("hub:PlayFadeEffect(false, 1, function() fired = fired + 1 end)");
  Frames(3);
  // While the fade runs, the effect holds the Lua function through a reference, so the count has
  // to be above the base.
  EXPECT_GT(LiveRefs(), baseRefs);
  state->DoString("hub:ResetAll()");
  // At 0.01 s a frame this is 2 s, twice the length of the fade, so a callback that survived the
  // reset would have fired by now.
  Frames(200);
  state->DoString("assert(fired == 1, 'fired ' .. fired)");
  EXPECT_EQ(LiveRefs(), baseRefs);
  EXPECT_EQ(hub->RenderEffectCount(), 1);
  EXPECT_EQ(renderers[0]->sharedMaterials()[0]->name(), "Body_0");  // back on the shared material

  // The dissolve's two forms by argument kinds, with the trailing defaults.
  state->DoString("hub:PlayDissolveEffect({r = 1, g = 1, b = 1, a = 1}, 0.6)");
  EXPECT_FALSE(Effect<ActorRenderDissolveEffect>(ActoRenderEffectType::DissolveEffect)->isPlaying);  // no texture
  auto* dissolve = Effect<ActorRenderDissolveEffect>(ActoRenderEffectType::DissolveEffect);
  // The actor's x of 10 less 1: the box is computed although the dissolve did not start, which
  // shows that a colour table as first argument picked the role form.
  EXPECT_FLOAT_EQ(dissolve->bottomLeft.x, 9.0f);
  // Stopping a ghost shadow that was never played must not disturb the blink started just before.
  state->DoString("hub:PlayBlinkEffect(); hub:StopGhostShadowEffect()");
  EXPECT_TRUE(Effect<ActorRenderBlinkEffect>(ActoRenderEffectType::BlinkEffect)->isPlaying);
}

}  // namespace
