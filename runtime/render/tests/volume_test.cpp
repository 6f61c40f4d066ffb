// The volume framework: defaults, overrides, and which volumes a camera's
// update takes.
#include <gtest/gtest.h>

#include "runtime/render/volume.h"
#include "runtime/tests/test_engine.h"

namespace {

using namespace Runtime;

enum class Mode { Off, On };

// The tests compare against these defaults: 0.5, 0.7 and Off. The strength has a lower limit of 0
// and the spread is held to 0..1, which the limits test relies on.
struct Glow final : VolumeComponentOf<Glow> {
  MinFloatParameter strength{0.5f, 0.0f};
  ClampedFloatParameter spread{0.7f, 0.0f, 1.0f};
  ColorParameter tint{Color{1, 1, 1, 1}, false, false, true};
  EnumParameter<Mode> mode{Mode::Off};
  Glow() { Register(strength, spread, tint, mode); }
};

// Not in the fixture's profile, so a test can add it later and see it appear on the stack.
struct Haze final : VolumeComponentOf<Haze> {
  FloatParameter density{2.0f};
  Haze() { Register(density); }
};

// One camera object on layer 3 carries a volume whose profile holds a Glow. The tests change the
// Glow through `glow`, then call Update and read the result from `stack`.
class VolumeTest : public RuntimeTest::EngineTest {
 public:
  void SetUp() override {
    camera = GameObject::Create("Camera");
    camera->SetLayer(3);
    profile = New<VolumeProfile>();
    glow = profile->Add<Glow>();
    volume = camera->AddComponent<Volume>();
    volume->SetSharedProfile(profile);
  }
  // The fixture's own objects go first, before the base class tears down. The camera takes its
  // volume with it, so `volume` needs no call of its own.
  void TearDown() override {
    Object::DestroyImmediate(camera);
    Object::DestroyImmediate(profile);
    EngineTest::TearDown();
  }
  // The default mask is 1 << 3 = 8, the bit of the layer SetUp gives the camera.
  void Update(int mask = 1 << 3) { VolumeManager::instance().Update(stack, camera->transform(), mask); }

  GameObject* camera = nullptr;
  VolumeProfile* profile = nullptr;
  Glow* glow = nullptr;
  Volume* volume = nullptr;
  VolumeStack stack;
};

TEST_F(VolumeTest, DefaultsWhereNotOverridden) {
  glow->strength.SetValue(3.0f);  // not overridden: the default stays
  Update();
  Glow* evaluated = stack.Get<Glow>();
  ASSERT_NE(evaluated, nullptr);
  EXPECT_FLOAT_EQ(evaluated->strength.value(), 0.5f);
  EXPECT_FLOAT_EQ(evaluated->spread.value(), 0.7f);
  EXPECT_EQ(evaluated->mode.value(), Mode::Off);
}

// Clearing overrideState leaves 2.0 stored in the profile, yet the next Update gives 0.5 again.
// Results of the previous Update must not carry over, while the mode, still overridden, stays On.
TEST_F(VolumeTest, OverridesApplyAndComeBackOff) {
  glow->strength.Override(2.0f);
  glow->mode.Override(Mode::On);
  Update();
  EXPECT_FLOAT_EQ(stack.Get<Glow>()->strength.value(), 2.0f);
  EXPECT_EQ(stack.Get<Glow>()->mode.value(), Mode::On);
  glow->strength.overrideState = false;
  Update();
  EXPECT_FLOAT_EQ(stack.Get<Glow>()->strength.value(), 0.5f);
  EXPECT_EQ(stack.Get<Glow>()->mode.value(), Mode::On);
}

// No Update runs here: the limits apply when the value is set, so -4 becomes 0 and 3 becomes 1.
TEST_F(VolumeTest, ParametersKeepTheirLimits) {
  glow->strength.Override(-4.0f);
  glow->spread.Override(3.0f);
  EXPECT_FLOAT_EQ(glow->strength.value(), 0.0f);
  EXPECT_FLOAT_EQ(glow->spread.value(), 1.0f);
}

// The cases in which the camera's stack has no Glow at all.
TEST_F(VolumeTest, WhatLeavesTheComponentOffTheStack) {
  struct Case {
    const char* name;
    void (*arrange)(VolumeTest&);
    int mask;
  };
  const Case cases[] = {
      {"disabled volume", [](VolumeTest& t) { t.volume->SetEnabled(false); }, 1 << 3},
      {"inactive object", [](VolumeTest& t) { t.camera->SetActive(false); }, 1 << 3},
      {"profile without it", [](VolumeTest& t) { t.profile->Remove<Glow>(); }, 1 << 3},
      {"component switched off", [](VolumeTest& t) { t.glow->active = false; }, 1 << 3},
      {"no profile", [](VolumeTest& t) { t.volume->SetSharedProfile(nullptr); }, 1 << 3},
      {"mask without its layer", [](VolumeTest&) {}, 1 << 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh scene, so the fixture is cycled by hand. The engine has to exist
    // before SetUp creates objects, and the last SetUp is matched by the TearDown that gtest runs.
    // `stack` is kept from case to case.
    TearDown();
    engine = std::make_unique<Engine>(clock);
    SetUp();
    Update();
    ASSERT_NE(stack.Get<Glow>(), nullptr);  // was on the stack before
    c.arrange(*this);
    Update(c.mask);
    EXPECT_EQ(stack.Get<Glow>(), nullptr);
  }
}

// The same stack is evaluated for two transforms in turn. While isGlobal is unset, the other
// object gets nothing even though the mask matches; once it is set, that object gets 1.5 too.
TEST_F(VolumeTest, ALocalVolumeAppliesOnlyToItsOwnObject) {
  glow->strength.Override(1.5f);
  GameObject* other = GameObject::Create("Other");
  VolumeManager::instance().Update(stack, other->transform(), 1 << 3);
  EXPECT_EQ(stack.Get<Glow>(), nullptr);
  Update();
  EXPECT_FLOAT_EQ(stack.Get<Glow>()->strength.value(), 1.5f);
  volume->isGlobal = true;
  VolumeManager::instance().Update(stack, other->transform(), 1 << 3);
  EXPECT_FLOAT_EQ(stack.Get<Glow>()->strength.value(), 1.5f);
  Object::DestroyImmediate(other);
}

TEST_F(VolumeTest, TypesNotInAnyProfileAreAbsent) {
  Update();
  EXPECT_EQ(stack.Get<Haze>(), nullptr);
  // SetValue alone is enough here because Add was passed true; without an override the default of
  // 2 would be expected.
  profile->Add<Haze>(true)->density.SetValue(5.0f);
  Update();
  ASSERT_NE(stack.Get<Haze>(), nullptr);
  EXPECT_FLOAT_EQ(stack.Get<Haze>()->density.value(), 5.0f);
}

// Values, override flags and the active switch must all be copied, into a component at a different
// address.
TEST_F(VolumeTest, ACopiedProfileHasItsOwnComponents) {
  glow->strength.Override(2.0f);
  glow->active = false;
  std::unique_ptr<Object> clone = profile->CloneObject();
  auto* copy = static_cast<VolumeProfile*>(clone.get());
  ASSERT_NE(copy, nullptr);
  Glow* copied = copy->TryGet<Glow>();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, glow);
  EXPECT_FLOAT_EQ(copied->strength.value(), 2.0f);
  EXPECT_TRUE(copied->strength.overrideState);
  EXPECT_FALSE(copied->active);
}

// The count is compared with its earlier value, so it doesn't depend on how many other volumes
// exist. TearDown doesn't touch `volume`, which dangles from here on.
TEST_F(VolumeTest, ADestroyedVolumeLeavesTheManager) {
  const std::size_t before = VolumeManager::instance().volumes().size();
  Object::DestroyImmediate(volume);
  EXPECT_EQ(VolumeManager::instance().volumes().size(), before - 1);
  Update();
  EXPECT_EQ(stack.Get<Glow>(), nullptr);
}

}  // namespace
