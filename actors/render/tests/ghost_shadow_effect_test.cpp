// The ghost shadow against the real feature registry, drawer and pipeline:
// batches by count and interval, what a stop destroys, the interval carried
// over, where the after-images are drawn and for which cameras.
#include "actors/render/ghost_shadow_effect.h"

#include <gtest/gtest.h>

#include "render/features/tests/feature_scene.h"
#include "runtime/render/material.h"
#include "runtime/render/mesh.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace {

using namespace FeatureTest;
using Runtime::Color;

// An actor with one skinned and one plain renderer plays the effect through the hub, and each step
// runs an engine frame before the cameras render. The tests read the effect's own fields, its
// drawer's registrations and the passes recorded for a camera. The mesh and material baselines are
// taken once the scene is complete, so whatever is above them belongs to after-images.
class GhostShadowTest : public FeatureSceneTest {
 protected:
  void SetUp() override {
    FeatureSceneTest::SetUp();
    // The effect remembers its shader in class-wide state. It is cleared here and in TearDown so
    // that one test does not keep a shader from another test's scene.
    ActorRenderGhostShadowEffect::ForgetShader();
    ghostShader = MakeShader("TqSRP/Standard/GhostEffect", {"Forward"}, 3000);
    main = MakeCamera("Main", "MainCamera");
    ui = MakeCamera("UICamera", "UICamera", 1.0f);
    actor = Runtime::GameObject::Create("Hero");
    hub = actor->AddComponent<ActorRender>();
    mesh = Runtime::New<Runtime::Mesh>("HeroBody");
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh->SetTriangles({0, 1, 2});
    AddRenderer<Runtime::SkinnedMeshRenderer>("Body");
    AddRenderer<Runtime::MeshRenderer>("Sword");  // not skinned: never baked
    baseMeshes = Runtime::LiveObjects<Runtime::Mesh>();
    baseMaterials = Runtime::LiveObjects<Runtime::Material>();
  }
  void TearDown() override {
    ActorRenderGhostShadowEffect::ForgetShader();
    FeatureSceneTest::TearDown();
  }
  template <class R>
  R* AddRenderer(const char* name) {
    Runtime::GameObject* child = Runtime::GameObject::Create(name);
    child->transform()->SetParent(actor->transform(), false);
    auto* r = child->AddComponent<R>();
    if constexpr (std::is_same_v<R, Runtime::SkinnedMeshRenderer>) r->SetSharedMesh(mesh);
    // Body is added before Sword, so it is the first entry of the hub's list; one test removes it
    // by that position.
    hub->renderAttach.renderers.emplace_back(r);
    return r;
  }
  // The hub makes the effect on the first call and returns the same one later, so a test can ask
  // again at any point.
  ActorRenderGhostShadowEffect* Ghost() {
    return static_cast<ActorRenderGhostShadowEffect*>(hub->GetRenderEffect(ActoRenderEffectType::GhostShadowEffect));
  }
  // One engine frame (time moves on by 0.1 s), then the cameras render.
  void Step(std::vector<Runtime::Camera*> cameras) {
    // The effect updates before the cameras render, so an after-image made in this frame is
    // already drawn in it.
    engine->RunFrame();
    Frame(std::move(cameras));
  }
  int GhostDraws(const char* camera) {
    int n = 0;
    for (const auto& pass : Reader().Passes())
      if (pass.camera == camera && pass.buffer == "Draw Ghost Shadow" && pass.kind == "MESH") ++n;
    return n;
  }
  int Registrations() { return static_cast<int>(RegistrationsOf(Ghost()->ghostShadowDrawer.get()).size()); }
  // The life time of 60 s is far longer than the tests run (20 frames are 2 s), so no after-image
  // disappears by age.
  void PlayCounted(int count, float interval = 0.2f) {
    hub->PlayGhostShadowEffectColor(1, count, Color{1, 0, 0, 1}, Color{0, 1, 1, 1}, Color{1, 0, 1, 1}, 60, interval);
  }

  Runtime::Shader* ghostShader = nullptr;
  Runtime::Camera* main = nullptr;
  Runtime::Camera* ui = nullptr;
  Runtime::GameObject* actor = nullptr;
  ActorRender* hub = nullptr;
  Runtime::Mesh* mesh = nullptr;
  int baseMeshes = 0, baseMaterials = 0;
};

TEST_F(GhostShadowTest, ACountOfThreeMakesThreeBatchesThenNoneAndKeepsPlaying) {
  PlayCounted(3);
  ASSERT_TRUE(Ghost()->isPlaying);
  ASSERT_EQ(Registrations(), 1);
  std::vector<int> sizes;
  for (int i = 0; i < 12; ++i) {
    Step({main});
    sizes.push_back(static_cast<int>(Ghost()->ghostShadowEffectDataList.size()));
  }
  // A batch every other frame at 0.1 s a frame; one skinned renderer each.
  EXPECT_EQ(sizes, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 3, 3, 3, 3, 3}));
  EXPECT_EQ(Ghost()->curCount, 3);
  EXPECT_TRUE(Ghost()->isPlaying);
  EXPECT_EQ(Registrations(), 1);
  EXPECT_EQ(GhostDraws("Main"), 3);  // every live after-image, every frame
}

TEST_F(GhostShadowTest, ACountOfZeroOrLessMakesABatchEveryInterval) {
  for (int count : {0, -1}) {
    PlayCounted(count);
    for (int i = 0; i < 20; ++i) Step({main});
    // Without a limit, 20 frames are 2 s, and 2 / 0.2 gives 10 batches. The stop below resets the
    // count, so the second value starts from 0 too.
    EXPECT_EQ(Ghost()->curCount, 10) << count;
    hub->StopGhostShadowEffect();
  }
}

TEST_F(GhostShadowTest, StopDestroysEveryAfterImageAtOnceRemovesTheDrawerAndKeepsTheGatheredInterval) {
  PlayCounted(0, 0.25f);
  for (int i = 0; i < 7; ++i) Step({main});  // 0.7 s: two batches (at 0.3 and 0.6), 0.1 s gathered
  ASSERT_EQ(Ghost()->ghostShadowEffectDataList.size(), 2u);
  // One skinned renderer costs one baked mesh and one material per batch, so two batches add two
  // of each.
  EXPECT_EQ(Runtime::LiveObjects<Runtime::Mesh>(), baseMeshes + 2);
  EXPECT_EQ(Runtime::LiveObjects<Runtime::Material>(), baseMaterials + 2);
  hub->StopGhostShadowEffect();
  EXPECT_EQ(Runtime::LiveObjects<Runtime::Mesh>(), baseMeshes);
  EXPECT_EQ(Runtime::LiveObjects<Runtime::Material>(), baseMaterials);
  EXPECT_FALSE(Ghost()->isPlaying);
  EXPECT_EQ(Ghost()->ghostShadowDrawer, nullptr);
  EXPECT_EQ(Ghost()->curCount, 0);
  // The timer starts again from zero after a batch and drops the 0.05 s over the interval: batches
  // at 0.3 and 0.6 leave 0.1 at 0.7. The stop clears the count but not this rest.
  EXPECT_NEAR(Ghost()->deltaTime, 0.1f, 1e-5);
  Step({main});
  EXPECT_EQ(GhostDraws("Main"), 0);

  PlayCounted(0, 0.25f);
  Step({main});  // 0.1 carried over + 0.1: not yet
  EXPECT_TRUE(Ghost()->ghostShadowEffectDataList.empty());
  // 0.1 carried over plus two frames makes 0.3, past the 0.25. From zero it would take a third
  // frame.
  Step({main});
  EXPECT_EQ(Ghost()->ghostShadowEffectDataList.size(), 1u);  // one frame sooner than from zero
}

TEST_F(GhostShadowTest, AfterImagesAreDrawnAfterTheOpaquesOfMainTaggedCamerasOnly) {
  Journal();
  PlayCounted(1, 0.1f);
  Step({main, ui});
  EXPECT_EQ(GhostDraws("Main"), 1);
  EXPECT_EQ(GhostDraws("UICamera"), 0);
  const auto buffers = BuffersOf("Main");
  const auto ghost = std::find(buffers.begin(), buffers.end(), "Draw Ghost Shadow");
  // Has to hold before the iterator is read, and before the step back to the buffer recorded just
  // ahead of it.
  ASSERT_NE(ghost, buffers.end());
  EXPECT_EQ(*(ghost - 1), "AfterRenderingOpaques");
  Runtime::Material* m = Ghost()->ghostShadowEffectDataList[0].material.Get();
  EXPECT_EQ(m->shader(), ghostShader);
  EXPECT_EQ(m->GetFloat("_EnableRimLight"), 1.0f);
}

TEST_F(GhostShadowTest, AnActorWithoutSkinnedRenderersPlaysAndCountsButDrawsNothing) {
  // Removes the skinned Body and leaves the Sword, which gives nothing to bake. Batches are still
  // counted, so the count of 2 is used up after four frames.
  hub->renderAttach.renderers.erase(hub->renderAttach.renderers.begin());
  PlayCounted(2);
  for (int i = 0; i < 6; ++i) Step({main});
  EXPECT_TRUE(Ghost()->isPlaying);
  EXPECT_EQ(Registrations(), 1);
  EXPECT_EQ(Ghost()->curCount, 2);
  EXPECT_TRUE(Ghost()->ghostShadowEffectDataList.empty());
  EXPECT_EQ(GhostDraws("Main"), 0);
}

TEST_F(GhostShadowTest, ASecondPlayOnlyMovesTheStartMatrixAndWithoutTheShaderNothingStarts) {
  PlayCounted(3);
  actor->transform()->SetPosition({5, 0, 0});
  // Every setting differs from the first call, so any value taken over would show up below. While
  // the effect plays, only the start matrix follows the actor.
  hub->PlayGhostShadowEffectColor(0, 9, Color{0, 0, 0, 1}, Color{0, 0, 0, 1}, Color{0, 0, 0, 1}, 2, 0.5f);
  auto* g = Ghost();
  EXPECT_EQ(g->createCount, 3);
  EXPECT_EQ(g->createMode, 1);
  EXPECT_EQ(g->interval, 0.2f);
  EXPECT_EQ(g->lifeTime, 60.0f);
  EXPECT_EQ(g->mainColor.r, 1.0f);
  // The matrix is indexed by column first, so [3][0] is the x of the translation, 5 after the
  // move.
  EXPECT_EQ(g->localToWorldMatrix[3][0], 5.0f);
  EXPECT_EQ(Registrations(), 1);

  const auto lerped = ActorRenderGhostShadowEffect::MatrixLerp(Runtime::Matrix4x4(0.0f), Runtime::Matrix4x4(2.0f), 3);
  EXPECT_EQ(lerped, Runtime::Matrix4x4(2.0f));  // the factor is limited to 1

  // Needed before the last check: a playing effect would take the second-call path and not look
  // for the shader. The remembered shader is dropped as well, so the next play has to search and
  // finds none.
  hub->StopGhostShadowEffect();
  ActorRenderGhostShadowEffect::ForgetShader();
  Runtime::Object::DestroyImmediate(ghostShader);
  hub->PlayGhostShadowEffect(1, 0.2f);
  EXPECT_FALSE(g->isPlaying);
}

}  // namespace
