// The UI event system: raycasts over the registered raycasters with the
// swipe stops, the standalone input module turning touches and the mouse
// into pointer events, delivery without bubbling, and the mesh pools.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "runtime/input/input.h"
#include "runtime/tests/test_engine.h"
#include "runtime/ui/tests/image_box.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/canvas_renderer.h"
#include "runtime/ui/event_system.h"
#include "runtime/ui/graphic_raycaster.h"
#include "runtime/ui/image.h"
#include "runtime/ui/input_module.h"
#include "runtime/ui/mesh_pool.h"
#include "runtime/ui/rect_transform.h"

namespace {

using namespace Runtime;
using namespace Runtime::UI;
using RuntimeTest::EngineTest;

// Handlers write through this pointer without a check, so no recorder may receive an event before
// SetUp has set it or after TearDown has nulled it.
std::vector<std::string>* g_log = nullptr;

// Takes part in nine kinds of pointer event and changes none of them; it only logs. A test can
// then compare the whole log with one list, which checks both who received an event and in what
// order.
class Recorder final : public MonoBehaviour,
                       public IPointerDownHandler,
                       public IPointerUpHandler,
                       public IPointerClickHandler,
                       public IPointerEnterHandler,
                       public IPointerExitHandler,
                       public IBeginDragHandler,
                       public IDragHandler,
                       public IEndDragHandler,
                       public IDropHandler {
  RUNTIME_OBJECT(Recorder, MonoBehaviour)
 public:
  Recorder() = default;
  Recorder(const Recorder&) = default;
  // Builds entries such as "down A 7" from the event, the receiving object's name and the finger
  // id. The mouse, and event data whose finger was never set, show up as -1.
  void Note(const char* what, const PointerEventData& e) {
    g_log->push_back(std::string(what) + " " + gameObject()->name() + " " + std::to_string(e.fingerId));
  }
  void OnPointerDown(PointerEventData& e) override { Note("down", e); }
  void OnPointerUp(PointerEventData& e) override { Note("up", e); }
  void OnPointerClick(PointerEventData& e) override { Note("click", e); }
  void OnPointerEnter(PointerEventData& e) override { Note("enter", e); }
  void OnPointerExit(PointerEventData& e) override { Note("exit", e); }
  void OnBeginDrag(PointerEventData& e) override { Note("begin", e); }
  void OnDrag(PointerEventData& e) override { Note("drag", e); }
  void OnEndDrag(PointerEventData& e) override { Note("end", e); }
  void OnDrop(PointerEventData& e) override { Note("drop", e); }
};

// Handles clicks and nothing else, so other kinds sent to it are refused. Its entry has no finger
// id, which tells "click Child" apart from a Recorder's "click A -1".
class ClickOnly final : public MonoBehaviour, public IPointerClickHandler {
  RUNTIME_OBJECT(ClickOnly, MonoBehaviour)
 public:
  ClickOnly() = default;
  ClickOnly(const ClickOnly&) = default;
  void OnPointerClick(PointerEventData&) override { g_log->push_back("click " + gameObject()->name()); }
};

using RuntimeTest::ImageBox;

class EventSystemTest : public EngineTest {
 protected:
  // Input and the swipe stops are static and outlive a test, so they are reset here as well as in
  // TearDown. The log is hooked up before the first Recorder exists.
  void SetUp() override {
    engine->Start();
    Input::Reset();
    EventSystem::ResetSwipeState();
    g_log = &log;
    GameObject* esObject = GameObject::Create("EventSystem");
    system = esObject->AddComponent<EventSystem>();
    module = esObject->AddComponent<StandaloneInputModule>();
    root = GameObject::Create("Root");
    root->AddComponent<RectTransform>()->SetSizeDelta({1000, 1000});
    // A size of 1000 centred on (500, 500) makes the root span 0 to 1000 on both axes, so the test
    // points are plain positive screen coordinates.
    root->transform()->SetPosition({500, 500, 0});
    root->AddComponent<Canvas>();
    root->AddComponent<GraphicRaycaster>();
    // Two side-by-side boxes: A at x 0..200, B at x 300..500, both at y 0..200.
    a = ImageBox("A", root, {200, 200}, {100, 100});
    b = ImageBox("B", root, {200, 200}, {400, 100});
    a->AddComponent<Recorder>();
    b->AddComponent<Recorder>();
  }
  void TearDown() override {
    Input::Reset();
    EventSystem::ResetSwipeState();
    // The base teardown runs while g_log is still set, so an event delivered as the objects go
    // away still has a log to write to.
    EngineTest::TearDown();
    g_log = nullptr;
  }
  // Builds new event data for every cast, so no hover or press state carries over between casts.
  // With `force` the cast ignores the swipe stop of the finger.
  std::vector<RaycastResult> Cast(int fingerId, Vector2 at, bool force = false) {
    PointerEventData e(system);
    e.fingerId = fingerId;
    e.position = at;
    std::vector<RaycastResult> hits;
    system->RaycastAll(e, hits, force);
    return hits;
  }
  std::vector<std::string> log;
  EventSystem* system = nullptr;
  StandaloneInputModule* module = nullptr;
  GameObject* root = nullptr;
  GameObject* a = nullptr;
  GameObject* b = nullptr;
};

TEST_F(EventSystemTest, RaycastFindsTopmostFirstAndEachFrameRaisesTheCounter) {
  std::vector<RaycastResult> hits;
  // Covers 25 to 75 on both axes, inside A, so a cast at (50, 50) meets both boxes.
  GameObject* over = ImageBox("Over", root, {50, 50}, {50, 50});
  hits = Cast(0, {50, 50});
  ASSERT_EQ(hits.size(), 2u);  // the later drawn first
  EXPECT_EQ(hits[0].gameObject.Get(), over);
  EXPECT_EQ(hits[1].gameObject.Get(), a);
  // x = 250 lies in the gap between A, which ends at 200, and B, which starts at 300. The root has
  // no graphic, so nothing is hit there.
  EXPECT_TRUE(Cast(0, {250, 50}).empty());
  EXPECT_FALSE(module->IsRaycastHitAny({250, 50}));
  Object::DestroyImmediate(over);
  // The counter is static and may already have advanced, so the test compares the difference and
  // not an absolute value.
  const int before = EventSystem::s_raycastStopFrameCount;
  engine->RunFrames(3);
  EXPECT_EQ(EventSystem::s_raycastStopFrameCount, before + 3);
  EXPECT_EQ(EventSystem::current(), system);
}

// A stop marked in frame N leaves the casts of N and N + 1 working and takes effect in N + 2. It
// is kept per finger, and ending it restores casts at once, with no frame in between.
TEST_F(EventSystemTest, SwipingFingerIsSkippedFromTheSecondFrameOnUnlessForced) {
  EventSystem::SetRaycastStopOptimize(true);
  EventSystem::BeginSwipeRaycastStop(2);  // frame N
  EXPECT_FALSE(Cast(2, {50, 50}).empty());
  engine->RunFrame();  // N + 1
  EXPECT_FALSE(Cast(2, {50, 50}).empty());
  engine->RunFrame();  // N + 2
  EXPECT_TRUE(Cast(2, {50, 50}).empty());
  EXPECT_FALSE(Cast(1, {50, 50}).empty());         // other fingers still cast
  EXPECT_FALSE(Cast(2, {50, 50}, true).empty());   // forced
  EXPECT_TRUE(module->IsRaycastHitAny({50, 50}));  // forced too
  EventSystem::EndSwipeRaycastStop(2);
  EXPECT_FALSE(Cast(2, {50, 50}).empty());

  // With the switch off the marks change nothing.
  EventSystem::SetRaycastStopOptimize(false);
  EventSystem::BeginSwipeRaycastStop(2);
  // Three frames are more than the delay needs, so the hit below can only come from the switch
  // being off.
  engine->RunFrames(3);
  EXPECT_FALSE(Cast(2, {50, 50}).empty());
}

TEST_F(EventSystemTest, FiveSlotsHoldFingersAndASixthIsNotRecorded) {
  // Six fingers, 10 to 15, compete for five slots. Finger 15 comes last, finds none free and is
  // dropped without pushing out an earlier one.
  for (int f = 10; f < 16; ++f) EventSystem::BeginSwipeRaycastStop(f);
  EXPECT_EQ(EventSystem::s_raycastStopFigerids, (std::array<int, 5>{10, 11, 12, 13, 14}));
  EventSystem::BeginSwipeRaycastStop(12);  // the same finger keeps its slot
  EXPECT_EQ(EventSystem::s_raycastStopFigerids, (std::array<int, 5>{10, 11, 12, 13, 14}));

  // End frees one slot and the swipe flag; clear frees all, the flag stays.
  EventSystem::EndSwipeRaycastStop(11);
  EXPECT_FALSE(EventSystem::s_raycastIsStopInSwipe);
  EXPECT_EQ(EventSystem::s_raycastStopFigerids, (std::array<int, 5>{10, -1, 12, 13, 14}));
  EXPECT_EQ(EventSystem::s_raycastStopFrameCounts[1], -1);
  // Finger 15 takes the freed slot 1 and the others stay where they are. This call also raises the
  // swipe flag again, which is why it is still true after the clear below.
  EventSystem::BeginSwipeRaycastStop(15);
  EXPECT_EQ(EventSystem::s_raycastStopFigerids[1], 15);
  EventSystem::ClearSwipeRaycastStops();
  EXPECT_TRUE(EventSystem::s_raycastIsStopInSwipe);
  EXPECT_EQ(EventSystem::s_raycastStopFigerids, (std::array<int, 5>{-1, -1, -1, -1, -1}));
  EXPECT_EQ(EventSystem::s_raycastStopFrameCounts, (std::array<int, 5>{-1, -1, -1, -1, -1}));
}

// Touch and mouse are over different boxes, so an "enter B" entry would show that the mouse had
// been processed beside the touch. The finger's release also ends its hover, hence the closing
// "exit A 7".
TEST_F(EventSystemTest, TouchTapClicksWithItsFingerIdAndTheMouseIsSkipped) {
  Input::SetMousePresent(true);
  Input::SetMousePosition({400, 100});  // over B: would enter B if processed
  Input::SetTouch(7, {50, 50}, TouchPhase::Began);
  engine->RunFrame();
  Input::SetTouch(7, {50, 50}, TouchPhase::Ended);
  engine->RunFrame();
  // The ended touch is removed before the next frame, which must see no touch for the mouse to get
  // its turn.
  Input::ClearTouch(7);
  EXPECT_EQ(log, (std::vector<std::string>{"enter A 7", "down A 7", "up A 7", "click A 7", "exit A 7"}));

  // No touch: the mouse is processed, unless switched off.
  log.clear();
  engine->RunFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"enter B -1"}));
  log.clear();
  // The pointer moves from B to A, so a processed mouse would log an exit and an enter; the empty
  // log shows that it was ignored.
  Input::SetMousePosition({50, 50});
  EventSystem::ignoreMouseEventProcess = true;
  engine->RunFrame();
  EXPECT_TRUE(log.empty());
}

// From x = 50 the finger moves 5 pixels, which starts nothing, then 350, which starts the drag.
// Hover is updated first, so B is entered before A gets its begin, yet the drag events keep going
// to A, where the press began. On release A gets the up, B the drop, and A the end.
TEST_F(EventSystemTest, DragStartsPastTheThresholdAndDropsOnTheObjectBelow) {
  const int clicksBefore = EventSystem::clickCount();
  Input::SetTouch(1, {50, 50}, TouchPhase::Began);
  engine->RunFrame();
  Input::SetTouch(1, {55, 50});  // under the 10 pixel threshold
  engine->RunFrame();
  EXPECT_EQ(std::count(log.begin(), log.end(), "begin A 1"), 0);
  Input::SetTouch(1, {400, 50});  // over B
  engine->RunFrame();
  Input::SetTouch(1, {400, 50}, TouchPhase::Ended);
  engine->RunFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"enter A 1", "down A 1", "exit A 1", "enter B 1", "begin A 1", "drag A 1",
                                           "up A 1", "drop B 1", "end A 1", "exit B 1"}));
  EXPECT_EQ(EventSystem::clickCount(), clicksBefore);  // a drag is no click
}

TEST_F(EventSystemTest, ExecuteReachesOneObjectWithoutBubblingWhileInjectedClicksBubble) {
  // The child has an image but no handler, while its parent A handles everything. Execute
  // therefore fails on the child, and GetEventHandler climbs to A.
  GameObject* child = ImageBox("Child", a, {20, 20}, {50, 50});
  PointerEventData e(system);
  EXPECT_FALSE(ExecuteEvents::Execute(child, e, EventKind::PointerClick));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(ExecuteEvents::GetEventHandler(child, EventKind::PointerClick), a);
  EXPECT_TRUE(ExecuteEvents::Execute(a, e, EventKind::PointerClick));
  child->AddComponent<ClickOnly>();
  // A drag is refused here although A above could take it.
  EXPECT_FALSE(ExecuteEvents::Execute(child, e, EventKind::Drag));
  // The injected click stops at the nearest handler, now the child itself, so A logs no second
  // click.
  EXPECT_TRUE(EventSystem::InjectClick(child));
  EXPECT_EQ(log, (std::vector<std::string>{"click A -1", "click Child"}));
}

TEST_F(EventSystemTest, InputOverrideReplacesTheDevice) {
  class OneTouch final : public BaseInput {
    RUNTIME_OBJECT(OneTouch, BaseInput)
   public:
    OneTouch() = default;
    OneTouch(const OneTouch&) = default;
    int touchCount() const override { return 1; }
    // Ignores the index because touchCount reports a single touch. The phase keeps its default,
    // which the module takes as a new press, as the "down" entry shows.
    Touch GetTouch(int) const override {
      Touch t;
      t.fingerId = 4;
      t.position = {400, 100};
      return t;
    }
  };
  module->SetInputOverride(module->gameObject()->AddComponent<OneTouch>());
  engine->RunFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"enter B 4", "down B 4"}));
  ASSERT_NE(module->touchPointerData(4), nullptr);
  // The touch has not been released, so the data kept for finger 4 still names B as the pressed
  // object.
  EXPECT_EQ(module->touchPointerData(4)->pointerPress.Get(), b);
}

TEST_F(EventSystemTest, FullMeshPoolKeepsNoMore) {
  UIMeshPool pool;
  pool.SetMaxCount(2);
  Mesh* m1 = pool.Get();
  Mesh* m2 = pool.Get();
  Mesh* m3 = pool.Get();
  EXPECT_TRUE(pool.Release(m1));
  EXPECT_TRUE(pool.Release(m2));
  // Two spares fill the pool, and the false result says that the third mesh was not kept.
  EXPECT_FALSE(pool.Release(m3));
  EXPECT_EQ(pool.spareCount(), 2);
  // The mesh released last comes back first, which leaves m1 as the one spare.
  EXPECT_EQ(pool.Get(), m2);  // a spare is handed out again
  // Lowering the limit trims the pool at once: m1 is dropped here, not at the next Release.
  pool.SetMaxCount(0);
  EXPECT_EQ(pool.spareCount(), 0);
  pool.Clear();
}

}  // namespace
