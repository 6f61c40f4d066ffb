// The configuration records' defaults and their reading from a bundle
// payload, the vertex-paint helpers as tables, and the preview pose.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "actors/animation/anim_preview.h"
#include "actors/animation/prefab_data_config.h"
#include "runtime/anim/animator.h"
#include "runtime/assets/json_field_reader.h"
#include "runtime/engine.h"
#include "runtime/render/mesh.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/game_object.h"

namespace ActorsTest {
namespace {

using Runtime::Color;
using ToonCharacterVertexPainter::PaintType;
using Utils = ToonCharacterVertexPainter::ToonCharacterVertexPainterUtils;

// These defaults matter beyond construction: a field missing from a payload keeps its value from
// here, as the reading test shows for speed.
TEST(PrefabDataConfigTest, Defaults) {
  const PrefabDataConfig::CameraShakeData shake;
  EXPECT_EQ(shake.numberOfShakes, 2);
  EXPECT_EQ(shake.distance, 0.05f);
  EXPECT_EQ(shake.speed, 0.5f);
  EXPECT_EQ(shake.delay, 0.2f);
  EXPECT_EQ(shake.decay, 0.0f);
  const PrefabDataConfig config;
  EXPECT_TRUE(config.actorController.projectiles.empty());
  EXPECT_TRUE(config.actorTriggers.footsteps.empty());
  EXPECT_EQ(config.actorController.beHurtEffecct.BundleName(), "");
  EXPECT_TRUE(config.actorController.beHurtEffecct.HasBundleName());  // empty, not absent
  const PrefabDataConfig::FootStep step;
  // Differs from beHurtEffecct above: a foot step's asset has no bundle name at all, while that
  // one has a name that is present but empty. Code testing HasBundleName sees the two differently.
  EXPECT_FALSE(step.footAsset.HasBundleName());  // no names by default
  // The colour is held by pointer, so null tells a fade without a colour from one whose colour has
  // default components.
  EXPECT_EQ(PrefabDataConfig::SceneFade().fadeColor, nullptr);
}

// Reads a deliberately partial payload through VisitFields. Enums arrive as integers, so
// HurtPosition 1 becomes HurtPoint and HitRotation 1 becomes HitDirection.
TEST(PrefabDataConfigTest, ReadFromAPayload) {
  std::string error;
  auto json = Runtime::ParseJsonBounded(R"({
    "actorController": {
      "projectiles": [{"Action": "attack1", "HurtPosition": 1,
                       "Projectile": {"bundleName": "fx", "assetName": "arrow", "assetGUID": ""},
                       "DelayProjectileEff": 0.3}],
      "hurts": [{"Action": "attack1", "HitCount": 3, "HitInterval": "0.1,0.2", "HitRotation": 1}],
      "QualityCtrlList": [{"GameObjectName": "glow", "QualityLevel": 2}]
    },
    "actorTriggers": {
      "cameraShakes": [{"eventName": "hit", "numberOfShakes": 4}],
      "sceneFades": [{"fadeEventName": "dark", "fadeColor": {"colorR": 1, "colorA": 0.5}, "fadeOut": 0.25}]
    },
    "actorBlinker": {"blinkFadeIn": 0.1, "blinkFadeHold": 0.2, "blinkFadeOut": 0.3}
  })", error);
  // Stops the test here with the parser's message, since the next lines dereference json.
  ASSERT_TRUE(json) << error;
  PrefabDataConfig config;
  Runtime::JsonFieldReader reader(*json);
  config.VisitFields(reader);
  // Many fields are left out of the payload, so this also shows that an absent field is not
  // reported as a problem.
  EXPECT_TRUE(reader.problems().empty());
  ASSERT_EQ(config.actorController.projectiles.size(), 1u);
  const auto& p = config.actorController.projectiles[0];
  EXPECT_EQ(p.Action, "attack1");
  EXPECT_EQ(p.HurtPosition, PrefabDataConfig::HurtPositionEnum::HurtPoint);
  EXPECT_EQ(p.Projectile.AssetName(), "arrow");
  EXPECT_EQ(p.DelayProjectileEff, 0.3f);
  ASSERT_EQ(config.actorController.hurts.size(), 1u);
  EXPECT_EQ(config.actorController.hurts[0].HitCount, 3);
  EXPECT_EQ(config.actorController.hurts[0].HitRotation, PrefabDataConfig::HurtRotationEnum::HitDirection);
  EXPECT_EQ(config.actorController.QualityCtrlList[0].QualityLevel, 2);
  ASSERT_EQ(config.actorTriggers.cameraShakes.size(), 1u);
  EXPECT_EQ(config.actorTriggers.cameraShakes[0].numberOfShakes, 4);
  EXPECT_EQ(config.actorTriggers.cameraShakes[0].speed, 0.5f);  // absent: the default
  // The object behind the pointer is created because the payload has a fadeColor. It is checked
  // with ASSERT, as the next line dereferences it.
  ASSERT_NE(config.actorTriggers.sceneFades[0].fadeColor, nullptr);
  EXPECT_EQ(config.actorTriggers.sceneFades[0].fadeColor->colorA, 0.5f);
  EXPECT_EQ(config.actorBlinker.blinkFadeOut, 0.3f);
}

TEST(VertexPainterTest, Tables) {
  struct Falloff {
    float d, r, expected;
  };
  // The rows fit 1 - d / r limited to the range 0 to 1: distance 1 of 2 gives 0.5, 3 of 2 would
  // give -0.5 and becomes 0, and -1 of 2 would give 1.5 and becomes 1.
  for (const Falloff& f : {Falloff{0, 2, 1}, Falloff{1, 2, 0.5f}, Falloff{3, 2, 0}, Falloff{-1, 2, 1}})
    EXPECT_EQ(Utils::LinearFalloff(f.d, f.r), f.expected) << f.d;

  const Color a{0, 0.5f, 1, 1}, b{1, 1, 0, 0};
  struct Lerp {
    float v;
    Color expected;
  };
  // The weight is limited to 0 to 1, so 2 gives exactly b and -1 exactly a. At 0.5 green lies
  // halfway between 0.5 and 1, which is 0.75.
  for (const Lerp& l : {Lerp{2, b}, Lerp{-1, a}, Lerp{0.5f, {0.5f, 0.75f, 0.5f, 0.5f}}})
    EXPECT_EQ(Utils::VertexColorLerp(a, b, l.v), l.expected) << l.v;

  struct One {
    PaintType channel;
    float v;
    Color expected;
  };
  // One channel moves toward 0.8 and the others keep a's values: red goes from 0 to 0.4 at weight
  // 0.5. The weight is limited here too, so 2 gives the full 0.8 and -1 returns a unchanged. All,
  // Smooth and the raw value 9 share another path: green ends at 1, which is neither a's 0.5 nor a
  // blend toward 0.8.
  const One ones[] = {
      {PaintType::R, 0.5f, {0.4f, 0.5f, 1, 1}}, {PaintType::G, 2, {0, 0.8f, 1, 1}},
      {PaintType::B, -1, a},                    {PaintType::A, 1, {0, 0.5f, 1, 0.8f}},
      {PaintType::All, 0.5f, {0, 1, 1, 1}},     {PaintType::Smooth, 0.5f, {0, 1, 1, 1}},
      {static_cast<PaintType>(9), 0.5f, {0, 1, 1, 1}},
  };
  for (const One& o : ones) EXPECT_EQ(Utils::VertexOneChannelLerp(a, 0.8f, o.v, o.channel), o.expected);

  // Each of the nine special characters is replaced by one underscore, so the length stays the
  // same. The raw string lets the backslash and the quote appear unescaped.
  EXPECT_EQ(Utils::SanitizeForFileName(R"(a\b/c:d*e?f<g>h|i"j)"), "a_b_c_d_e_f_g_h_i_j");
  // Spaces and dots are kept, so an extension survives.
  EXPECT_EQ(Utils::SanitizeForFileName("plain name.png"), "plain name.png");
}

// A mesh is returned only when the object has exactly one of the two sources. With both the choice
// would be ambiguous and the result is null, as it is for a null object or one with neither.
TEST(VertexPainterTest, GetMesh) {
  Runtime::FakeClock clock;
  Runtime::Engine engine(clock);
  Runtime::Mesh* m1 = Runtime::New<Runtime::Mesh>();
  Runtime::Mesh* m2 = Runtime::New<Runtime::Mesh>();
  auto* filtered = Runtime::GameObject::Create("filtered");
  filtered->AddComponent<Runtime::MeshFilter>()->SetSharedMesh(m1);
  auto* skinned = Runtime::GameObject::Create("skinned");
  skinned->AddComponent<Runtime::SkinnedMeshRenderer>()->SetSharedMesh(m2);
  // Two different meshes are used, so returning either of them would fail the check for null.
  auto* both = Runtime::GameObject::Create("both");
  both->AddComponent<Runtime::MeshFilter>()->SetSharedMesh(m1);
  both->AddComponent<Runtime::SkinnedMeshRenderer>()->SetSharedMesh(m2);
  EXPECT_EQ(Utils::GetMesh(nullptr), nullptr);
  EXPECT_EQ(Utils::GetMesh(filtered), m1);
  EXPECT_EQ(Utils::GetMesh(skinned), m2);
  EXPECT_EQ(Utils::GetMesh(both), nullptr);
  EXPECT_EQ(Utils::GetMesh(Runtime::GameObject::Create("neither")), nullptr);
}

// The state "stand" is the second one, so finding it current shows that the preview chose it and
// that the animator is not just in its first state.
TEST(AnimEffectDebugerTest, GizmosPoseTheStateAtItsTime) {
  Runtime::FakeClock clock;
  Runtime::Engine engine(clock);
  Runtime::AnimatorController controller;
  Runtime::AnimatorLayerData layer;
  layer.states.resize(2);
  layer.states[0].name = "idle";
  layer.states[0].length = 1;
  layer.states[1].name = "stand";
  // The length of 2 tells the units apart: 0.3 taken as seconds would give a normalised time of
  // 0.15, while the test expects AnimTime to be used as normalised time directly.
  layer.states[1].length = 2;
  controller.SetLayers({layer});
  auto* go = Runtime::GameObject::Create("hero");
  auto* animator = go->AddComponent<Runtime::Animator>();
  animator->SetRuntimeAnimatorController(&controller);
  auto* debug = go->AddComponent<AnimEffectDebuger>();
  debug->AnimTime = 0.3f;
  debug->OnDrawGizmos();  // before Start: finds the animator itself
  const Runtime::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("stand"));
  EXPECT_FLOAT_EQ(info.normalizedTime, 0.3f);
}

}  // namespace
}  // namespace ActorsTest
