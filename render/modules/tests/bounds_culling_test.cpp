#include <gtest/gtest.h>

#include <vector>

#include "render/modules/bounds_cullings.h"
#include "render/modules/modules_setting.h"
#include "runtime/scene/object.h"

namespace {

using SrpEngine::Cameras;
using SrpEngine::Modules::IBoundsCullingObserver;
using SrpEngine::Modules::ModulesSetting;
using SrpEngine::Modules::WebGLBoundsCullings;
using Runtime::Vector3;
using Runtime::Vector4;

// Planes of a box around the origin, 1000 units each way: everything near
// the camera is inside.
Cameras::Planes WidePlanes() {
  return {Vector4(1, 0, 0, 1000), Vector4(-1, 0, 0, 1000), Vector4(0, 1, 0, 1000),
          Vector4(0, -1, 0, 1000), Vector4(0, 0, 1, 1000), Vector4(0, 0, -1, 1000)};
}

struct Journal : IBoundsCullingObserver {
  std::vector<std::pair<bool, int>> calls;
  bool active = true;
  int OnCullingInvoke(bool visible, int param) override {
    calls.emplace_back(visible, param);
    return 10;
  }
  bool IsActive() override { return active; }
};

class BoundsCullingTest : public ::testing::Test {
 protected:
  BoundsCullingTest() : setting(Runtime::New<ModulesSetting>()) {}
  ~BoundsCullingTest() override { Runtime::Object::DestroyImmediate(setting.Get()); }
  Runtime::Ref<ModulesSetting> setting;
  WebGLBoundsCullings table;
  Cameras::Planes planes = WidePlanes();
  void Sweep() { table.Sweep(*setting, planes, Vector3(0, 0, 0), 60.0f); }
  // A large box 10 units ahead: visible by every test.
  int AddVisible(IBoundsCullingObserver* observer = nullptr, int param = 0) {
    return table.AddCullingBounds({0, 0, 10}, {5, 5, 5}, 0, 0.01f, observer, param);
  }
};

TEST_F(BoundsCullingTest, SweepsFiftySlotsPerFrameWithTheDefaultBudget) {
  // Sweep only runs once the module is initialised; a private table is
  // initialised without joining the participants by setting its flag.
  struct Tested : IBoundsCullingObserver {
    int tests = 0;
    int OnCullingInvoke(bool, int) override { return 0; }
    bool IsActive() override {
      ++tests;
      return true;
    }
  } counter;
  for (int i = 0; i < 300; ++i) AddVisible(&counter, i);
  table.MarkInitializedForTest();
  for (int frame = 1; frame <= 6; ++frame) {
    counter.tests = 0;
    Sweep();
    EXPECT_EQ(counter.tests, 50) << frame;
    EXPECT_EQ(table.calcCullingIndex(), frame == 6 ? 0 : frame * 50) << frame;
  }
}

TEST_F(BoundsCullingTest, SmallBudgetTestsTheWholeWindowAndFarZeroKeepsDistantSlots) {
  table.MarkInitializedForTest();
  setting->boundsCPUCulling.budgetPerFrame = 40;
  for (int i = 0; i < 300; ++i) AddVisible();
  Sweep();
  EXPECT_EQ(table.calcCullingIndex(), 201);  // the whole window of 201 slots
  Sweep();
  EXPECT_EQ(table.calcCullingIndex(), 0);

  // 150 units away: dropped by the default far distance of 100, kept by 0.
  WebGLBoundsCullings far;
  far.MarkInitializedForTest();
  const int id = far.AddCullingBounds({0, 0, 150}, {40, 40, 40}, 0, 0.1f, nullptr, 0);
  far.Sweep(*setting, planes, Vector3(0, 0, 0), 60.0f);
  EXPECT_FALSE(far.cullingInfos()[id].isActive);
  setting->webGLEffect.cullingFar = 0;
  far.Sweep(*setting, planes, Vector3(0, 0, 0), 60.0f);
  EXPECT_TRUE(far.cullingInfos()[id].isActive);  // 40 / (150 tan 30) > 0.1
  far.UpdateCullingBounds(id, {0, 0, 150}, {1, 1, 1}, 0, 0.1f);
  far.Sweep(*setting, planes, Vector3(0, 0, 0), 60.0f);
  EXPECT_FALSE(far.cullingInfos()[id].isActive);  // too small on screen
}

TEST_F(BoundsCullingTest, NearSlotsTakeOnlyTheFrustumTest) {
  table.MarkInitializedForTest();
  // 20 units away, tiny, near distance 30: the size does not count.
  const int nearId = table.AddCullingBounds({0, 0, 20}, {0.001f, 0.001f, 0.001f}, 30, 0.1f, nullptr, 0);
  // 0.25 at 60 units under a 60 degree view: 0.0072 of the half-height.
  const int effectBox = table.AddCullingBounds({0, 0, 60}, {0.25f, 0.25f, 0.25f}, 30, 0.1f, nullptr, 0);
  // Outside the frustum although near.
  planes[4] = Vector4(0, 0, 1, -100);  // only z >= 100 is inside
  Sweep();
  EXPECT_FALSE(table.cullingInfos()[nearId].isActive);
  planes = WidePlanes();
  Sweep();
  EXPECT_TRUE(table.cullingInfos()[nearId].isActive);
  EXPECT_FALSE(table.cullingInfos()[effectBox].isActive);
}

TEST_F(BoundsCullingTest, ObserverHearsEachFlipOnceAndInactiveObserversAreSkipped) {
  table.MarkInitializedForTest();
  Journal journal;
  const int id = AddVisible(&journal, 7);
  Sweep();
  Sweep();
  EXPECT_TRUE(journal.calls.empty());  // stays visible: never told
  table.UpdateCullingBounds(id, {0, 0, 500}, {1, 1, 1}, 0, 0.01f);
  Sweep();
  Sweep();
  ASSERT_EQ(journal.calls.size(), 1u);
  EXPECT_EQ(journal.calls[0], std::make_pair(false, 7));
  table.UpdateCullingBounds(id, {0, 0, 10}, {5, 5, 5}, 0, 0.01f);
  journal.active = false;
  Sweep();
  EXPECT_EQ(journal.calls.size(), 1u);  // passed over, verdict kept
  EXPECT_FALSE(table.cullingInfos()[id].isActive);
  journal.active = true;
  Sweep();
  ASSERT_EQ(journal.calls.size(), 2u);
  EXPECT_EQ(journal.calls[1], std::make_pair(true, 7));
}

TEST_F(BoundsCullingTest, IdsAreReusedLastFreedFirstAndBadIdsIgnored) {
  Journal a, b;
  const int first = AddVisible(&a, 1);
  const int second = AddVisible(&a, 2);
  table.RemoveCullingBounds(first);
  table.RemoveCullingBounds(second);
  table.RemoveCullingBounds(second);  // again: must not be handed out twice
  table.RemoveCullingBounds(99);
  table.RemoveCullingBounds(-1);
  table.UpdateCullingBounds(99, {}, {}, 0, 0);
  EXPECT_EQ(AddVisible(&b, 3), second);
  EXPECT_EQ(AddVisible(&b, 4), first);
  EXPECT_EQ(AddVisible(&b, 5), 2);
  const auto& info = table.cullingInfos()[second];
  EXPECT_EQ(info.cullingObserver, &b);
  EXPECT_TRUE(info.isActive);
  EXPECT_TRUE(info.lastSyncActiveState);
  EXPECT_EQ(table.usedSlotCount(), 3);
}

TEST_F(BoundsCullingTest, OffOrUninitialisedDoesNothing) {
  AddVisible();
  Sweep();  // not initialised
  EXPECT_EQ(table.calcCullingIndex(), 0);
  table.MarkInitializedForTest();
  setting->boundsCPUCulling.useBoundsCpuCulling = false;
  table.UpdateCullingBounds(0, {0, 0, 500}, {1, 1, 1}, 0, 0.01f);
  Sweep();
  EXPECT_TRUE(table.cullingInfos()[0].isActive);
}

}  // namespace
