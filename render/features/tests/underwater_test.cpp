// The underwater pass and its bubbles, with the shared generator seeded:
// how many bubbles spawn wide, one spawn and one small bubble a frame at
// most, every bubble popping at the water level, and the "UnderWater"
// switch stopping only the named pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "render/features/tests/feature_scene.h"
#include "render/features/underwater.h"
#include "runtime/random.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace {

using namespace FeatureTest;
using Runtime::GameObject;

// Drives the water components with seeded random values and a controlled engine, then inspects the
// live objects and the recorded passes. SetUp links two detached templates, the large bubble
// pointing at the small one, and Spawner builds a water object around them. Live collects the
// bubbles that still count after a frame from the spawner's container.
class UnderwaterTest : public FeatureSceneTest {
 protected:
  void SetUp() override {
    FeatureSceneTest::SetUp();
    bubble = GameObject::CreateDetached("Bubble");
    // The same size that the spawner gives the template back after each spawn, which the
    // one-minute test compares.
    bubble->transform()->SetLocalScale(Runtime::Vector3(0.06f));
    auto* big = bubble->AddComponent<TqBubbleBehaviour>();
    small = GameObject::CreateDetached("SmallBubble");
    small->AddComponent<TqSmallBubbleBehaviour>();
    big->smallBubble = small;
  }
  UnderWaterStartup* Spawner(float waterLevel, int maximum = 10, bool spawn = true) {
    auto* go = GameObject::Create("Water");
    // Awake reads the template and the maximum count, so the object stays inactive until the
    // fields are filled in.
    go->SetActive(false);
    auto* startup = go->AddComponent<UnderWaterStartup>();
    startup->bubble = bubble;
    startup->maximumBubbleCount = maximum;
    startup->spawnBubbles = spawn;
    startup->waterLevel = waterLevel;
    go->SetActive(true);
    return startup;
  }
  template <class T>
  std::vector<T*> Live(UnderWaterStartup* startup) {
    std::vector<T*> out;
    // The container is made in the first Update that may spawn, so before that there is nothing to
    // collect.
    if (!startup->bubbleContainer) return out;
    startup->bubbleContainer->GetComponentsInChildren(out, false);
    // A popped bubble is only marked for destruction at first; without this filter it would still
    // be counted as live.
    std::erase_if(out, [](T* c) { return c->gameObject()->IsDestroyPending(); });
    return out;
  }
  GameObject* bubble = nullptr;
  GameObject* small = nullptr;
};

TEST_F(UnderwaterTest, WideAreaCountIsHalfToJustBelowTheMaximum) {
  int lowest = 100, highest = -1;
  // The integer range leaves out its upper end, so a maximum of 10 draws from Range(5, 10) and
  // gives 5 to 9. A hundred seeds are enough for both ends to turn up.
  for (int seed = 0; seed < 100; ++seed) {
    Runtime::Random::InitState(seed);
    UnderWaterStartup* startup = Spawner(0.0f, 10, false);
    lowest = std::min(lowest, startup->maxBubbleCount);
    highest = std::max(highest, startup->maxBubbleCount);
    // Removes each spawner before the next seed so that they do not pile up in the scene.
    Runtime::Object::DestroyImmediate(startup->gameObject());
  }
  EXPECT_EQ(lowest, 5);
  EXPECT_EQ(highest, 9);
}

TEST_F(UnderwaterTest, AMinuteOfBubblesRisesAndPopsAtTheWaterLevel) {
  Runtime::Random::InitState(7);
  clock.SetFrameDelta(1.0 / 30.0);
  engine->Start();
  const float waterLevel = 3.0f;
  UnderWaterStartup* startup = Spawner(waterLevel);
  // The slowest bubble rises 3.4 m at 0.7 m/s; at most one spawns a frame.
  const std::size_t bound = static_cast<std::size_t>(std::ceil(3.4 / 0.7 * 30.0)) + 1;
  std::size_t lastCount = 0;
  int spawned = 0;
  std::map<TqBubbleBehaviour*, int> smallSoFar;
  for (int frame = 0; frame < 30 * 60; ++frame) {
    engine->RunFrame();
    auto bubbles = Live<TqBubbleBehaviour>(startup);
    // One spawn a frame at most: the live count grows by one at most.
    ASSERT_LE(bubbles.size(), lastCount + 1) << frame;
    // This can count too low: when one bubble spawns and another pops in the same frame, the live
    // count does not grow.
    if (bubbles.size() > lastCount) ++spawned;
    lastCount = bubbles.size();
    // The rise is 3.0 m to the surface plus the 0.4 m that bubbles start below the spawner. 3.4 /
    // 0.7 * 30 is about 145.7, rounded up to 146, plus one gives a bound of 147.
    ASSERT_LT(bubbles.size(), bound) << frame;
    for (TqBubbleBehaviour* b : bubbles) {
      EXPECT_LE(b->transform()->position().y, waterLevel) << frame;
      // One small bubble a frame, two in all.
      auto [it, fresh] = smallSoFar.try_emplace(b, 0);
      ASSERT_LE(b->smallBubbleCount - it->second, 1) << frame;
      ASSERT_LE(b->smallBubbleCount, 2);
      it->second = b->smallBubbleCount;
    }
    for (TqSmallBubbleBehaviour* s : Live<TqSmallBubbleBehaviour>(startup))
      EXPECT_LE(s->transform()->position().y, waterLevel) << frame;
  }
  // Only spawns over the wide area raise bubbleCount, so it stops at the drawn maximum while
  // narrow spawns go on.
  EXPECT_EQ(startup->bubbleCount, startup->maxBubbleCount);
  // Narrow gaps stay within 0.2 s, so 60 s has room for about 300 spawns even at the slowest pace,
  // and for more at the average gap of 0.11 s.
  EXPECT_GT(spawned, 300);  // the narrow area keeps spawning
  EXPECT_LT(lastCount, static_cast<std::size_t>(spawned));  // the rest popped
  // Rising bubbles keep the template's values; the template is back at its size.
  EXPECT_EQ(bubble->transform()->localScale(), Runtime::Vector3(0.06f));
  ASSERT_NE(GameObject::Find("Bubble Container"), nullptr);
}

// Bubbles start at -0.4, already above a water level of -1. The update releases a small bubble
// before it tests the height, so one is left behind even by a bubble that pops at once.
TEST_F(UnderwaterTest, ABubbleAboveTheWaterPopsInItsFirstFrameAfterOneSmallBubble) {
  Runtime::Random::InitState(3);
  engine->Start();
  UnderWaterStartup* startup = Spawner(-1.0f);  // the water lies below the spawn height
  std::vector<TqBubbleBehaviour*> bubbles;
  // A spawn needs the accumulated time to be above zero, so a first frame with no elapsed time
  // would produce nothing; the loop allows a few frames.
  for (int frame = 0; frame < 10 && bubbles.empty(); ++frame) {
    engine->RunFrame();
    bubbles = Live<TqBubbleBehaviour>(startup);
  }
  ASSERT_EQ(bubbles.size(), 1u);
  // A Ref tests false once its object is gone, whereas the raw pointer could not be checked after
  // the next frame.
  Runtime::Ref<GameObject> first(bubbles[0]->gameObject());
  const std::size_t smallBefore = Live<TqSmallBubbleBehaviour>(startup).size();
  // The new bubble has not had its own update yet in the frame that spawned it.
  EXPECT_EQ(smallBefore, 0u);
  engine->RunFrame();  // its first update
  EXPECT_FALSE(first) << "popped";
  // Small bubbles are parented to the container, not to the bubble that released them, so they
  // outlive it.
  EXPECT_EQ(Live<TqSmallBubbleBehaviour>(startup).size(), 1u);
}

TEST_F(UnderwaterTest, BothComponentsRunThePassAndTheSwitchStopsOnlyTheNamedOne) {
  MakeScene();
  Camera* main = MakeCamera("Main", "MainCamera");
  Runtime::Shader* shader = MakeShader("Water/Under", {}, 2000);
  auto* named = Runtime::New<Runtime::Material>(shader);
  named->SetName("Named");
  auto* unnamed = Runtime::New<Runtime::Material>(shader);
  unnamed->SetName("Unnamed");
  auto* go = GameObject::Create("Under");
  go->SetActive(false);
  go->AddComponent<UnderWaterCom>()->material = named;
  go->AddComponent<UnderWaterStartup>()->material = unnamed;
  go->SetActive(true);
  auto blits = [&] {
    std::vector<std::string> out;
    // The material and pass number are the last word of the operands, so cutting after the last
    // space leaves, for example, "Named#0".
    for (const auto& line : Operands("Main", TraceKind::Blit))
      if (line.find("Named#0") != std::string::npos || line.find("Unnamed#0") != std::string::npos)
        out.push_back(line.substr(line.rfind(' ') + 1));
    return out;
  };
  Frame({main});
  EXPECT_EQ(blits(), (std::vector<std::string>{"Named#0", "Unnamed#0"}));
  for (const auto& binding : Reader().Bindings("Main")) {
    if (binding.buffer == "Under Water") {
      // The pass covers the whole target, so the old colour need not be loaded.
      EXPECT_EQ(binding.colorLoad, Runtime::RenderBufferLoadAction::DontCare);
    }
  }
  Switch("UnderWater", false);
  Frame({main});
  EXPECT_EQ(blits(), (std::vector<std::string>{"Unnamed#0"}));
  // A missing material: no pass, the depth map still asked for.
  go->GetComponent<UnderWaterStartup>()->SetEnabled(false);
  // By now the named pass is switched off and the unnamed one disabled, so the depth copy checked
  // below can only come from this component's feature.
  auto* bare = GameObject::Create("Bare")->AddComponent<UnderWaterStartup>();
  Frame({main});
  EXPECT_TRUE(blits().empty());
  EXPECT_EQ(bare->underWater->GetAttributeFlag(Forward().context()), AttributeFlag::DepthMap);
  EXPECT_TRUE(HasBuffer("Main", "CopyDetphMap"));
}

TEST_F(UnderwaterTest, GrassRecordsItsPositionInTheFirstEntry) {
  engine->Start();
  auto* grass = GameObject::Create("Grass")->AddComponent<TqGrassPos>();
  grass->transform()->SetPosition({1.0f, 2.0f, 3.0f});
  engine->RunFrame();
  EXPECT_EQ(grass->obstaclePositions[0], Runtime::Vector4(1.0f, 2.0f, 3.0f, 0.0f));
  // Only the first entry is written; the other nine keep their initial zeros.
  EXPECT_EQ(grass->obstaclePositions[9], Runtime::Vector4(0.0f));
}

}  // namespace
