// The skeleton graphic's restarts and the immediate-mode GUI recorder.
#include <gtest/gtest.h>

#include "runtime/log.h"
#include "runtime/tests/test_engine.h"
#include "runtime/ui/immediate_gui.h"
#include "runtime/ui/skeleton_graphic.h"

namespace {

using namespace Runtime;
using namespace Runtime::UI;

class UiGainsTest : public RuntimeTest::EngineTest {
 protected:
  // The recorder and the scene manager hold static state, which is cleared here so that the next
  // test starts empty.
  void TearDown() override {
    GuiRecorder::Clear();
    SceneManager::Reset();
    RuntimeTest::EngineTest::TearDown();
  }
};

TEST_F(UiGainsTest, SkeletonGraphicRestartsOnlyWhenOverwritten) {
  GameObject* go = GameObject::Create("Skel");
  // Kept inactive while the component is added, so that startingAnimation is in place when
  // activation builds the graphic.
  go->SetActive(false);
  auto* skel = go->AddComponent<SkeletonGraphic>();
  skel->startingAnimation = "idle";
  go->SetActive(true);
  EXPECT_EQ(skel->currentAnimation(), "idle");
  skel->startingAnimation = "attack";
  skel->Initialize(false);  // built already: nothing changes
  EXPECT_EQ(skel->currentAnimation(), "idle");
  skel->Initialize(true);
  EXPECT_EQ(skel->currentAnimation(), "attack");
  EXPECT_EQ(skel->initializations(), (std::vector<std::string>{"idle", "attack (overwrite)"}));
}

TEST_F(UiGainsTest, GroupsShiftWhatIsDrawnInsideAndInjectedClicksReachButtons) {
  GuiRecorder::Clear();
  GUI::BeginGroup({10, 20, 300, 200});
  GUI::Box({0, 0, 50, 50}, "frame");
  GUI::BeginGroup({5, 5, 100, 100});
  // The click waits for a button with this label: "cancel" leaves it pending, the first "ok" uses
  // it up, and the second "ok" finds none.
  GuiRecorder::InjectClick("ok");
  EXPECT_FALSE(GUI::Button({1, 2, 30, 10}, "cancel"));
  EXPECT_TRUE(GUI::Button({1, 2, 30, 10}, "ok"));
  EXPECT_FALSE(GUI::Button({1, 2, 30, 10}, "ok"));  // one click, one answer
  GUI::EndGroup();
  GUI::EndGroup();
  GUILayout::BeginArea({100, 100, 80, 200});
  GUILayout::Label("a");
  GUILayout::Label("b");
  GUILayout::EndArea();
  const auto& r = GuiRecorder::records();
  // Begin and end calls are recorded too: eight entries for the groups and their contents, four
  // for the area.
  ASSERT_EQ(r.size(), 12u);
  EXPECT_EQ(r[1].rect, (Rect{10, 20, 50, 50}));
  // Nested offsets add up: the box moves by (10, 20), and the button below lands at x = 10 + 5 + 1
  // = 16 and y = 20 + 5 + 2 = 27.
  EXPECT_EQ(r[4].rect, (Rect{16, 27, 30, 10}));
  EXPECT_TRUE(r[4].clicked);
  EXPECT_EQ(r[10].rect, (Rect{100, 100 + GUILayout::kLineHeight, 80, GUILayout::kLineHeight}));
  EXPECT_EQ(GuiRecorder::openDepth(), 0);
  LogCapture log;
  // Nothing is open at this call, and at the next EndGroup only an area is, so both log the error.
  GUI::EndGroup();
  GUILayout::BeginArea({0, 0, 1, 1});
  GUI::EndGroup();  // an area is not a group
  EXPECT_EQ(log.CountContaining(LogType::Error, "GUI: EndGroup without a matching begin"), 2);
}

}  // namespace
