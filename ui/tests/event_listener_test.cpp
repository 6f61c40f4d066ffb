// The scripts' event listener and the pass-through components handing a
// notification on to the element under the receiver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/tests/test_engine.h"
#include "runtime/ui/tests/image_box.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/canvas_renderer.h"
#include "runtime/ui/graphic_raycaster.h"
#include "runtime/ui/image.h"
#include "runtime/ui/input_module.h"
#include "runtime/ui/rect_transform.h"
#include "ui/event_trigger_listener.h"
#include "ui/pass_event.h"

namespace {

using namespace Runtime;
using namespace Runtime::UI;
using RuntimeTest::EngineTest;
using Vantor::EventTriggerListener;
using Vantor::EventTriggerListenerExtensions;

// The components are created by the engine and get no reference to the fixture, so they write
// through this pointer. It is valid only between SetUp and the end of TearDown; a handler that ran
// outside that span would dereference null.
std::vector<std::string>* g_log = nullptr;

// Each entry joins the event with the receiving object's name, so one log comparison checks who
// was called, how often and in what order.
class Sink final : public MonoBehaviour, public IPointerClickHandler, public ISubmitHandler, public IPointerDownHandler {
  RUNTIME_OBJECT(Sink, MonoBehaviour)
 public:
  Sink() = default;
  Sink(const Sink&) = default;
  void OnPointerClick(PointerEventData&) override { g_log->push_back("click " + gameObject()->name()); }
  void OnSubmit(BaseEventData&) override { g_log->push_back("submit " + gameObject()->name()); }
  void OnPointerDown(PointerEventData&) override { g_log->push_back("down " + gameObject()->name()); }
};

// Only answers submit: a pass of a click stops at it without a click.
class SubmitOnly final : public MonoBehaviour, public ISubmitHandler {
  RUNTIME_OBJECT(SubmitOnly, MonoBehaviour)
 public:
  SubmitOnly() = default;
  SubmitOnly(const SubmitOnly&) = default;
  void OnSubmit(BaseEventData&) override { g_log->push_back("submit " + gameObject()->name()); }
};

using RuntimeTest::ImageBox;

class EventListenerTest : public EngineTest {
 protected:
  // With the root's rect centred on its position, 1000 x 1000 at (500, 500) spans 0 to 1000 on
  // both axes, so the tap point (50, 50) falls inside it. Input is static state and is reset
  // before the first frame, so a touch left by another test cannot be picked up.
  void SetUp() override {
    engine->Start();
    Input::Reset();
    g_log = &log;
    GameObject* esObject = GameObject::Create("EventSystem");
    esObject->AddComponent<EventSystem>();
    esObject->AddComponent<StandaloneInputModule>();
    root = GameObject::Create("Root");
    root->AddComponent<RectTransform>()->SetSizeDelta({1000, 1000});
    root->transform()->SetPosition({500, 500, 0});
    root->AddComponent<Canvas>();
    root->AddComponent<GraphicRaycaster>();
  }
  // The log pointer is cleared last, because a component that is still called while the engine
  // shuts down would write through it.
  void TearDown() override {
    Input::Reset();
    EngineTest::TearDown();
    g_log = nullptr;
  }
  // Began and Ended need a frame each: the second SetTouch overwrites the first for finger 0, so
  // without a frame between them the input module would see no press. The touch is cleared after
  // the release frame, so a later tap starts from an empty slot.
  void Tap(Vector2 at) {
    Input::SetTouch(0, at, TouchPhase::Began);
    engine->RunFrame();
    Input::SetTouch(0, at, TouchPhase::Ended);
    engine->RunFrame();
    Input::ClearTouch(0);
  }
  std::vector<std::string> log;
  GameObject* root = nullptr;
};

TEST_F(EventListenerTest, EveryNotificationReachesItsListAndTriggerEntriesNeverRun) {
  GameObject* go = ImageBox("L", root, {100, 100}, {50, 50});
  auto* l = go->AddComponent<EventTriggerListener>();
  EventTrigger::Entry entry;
  entry.eventID = EventKind::PointerClick;
  // If this entry ran, an extra string would show up in one of the two exact log comparisons
  // below; the first executes PointerClick directly and the second gets it from a tap.
  entry.callback.AddListener([&](BaseEventData&) { log.push_back("trigger entry"); });
  l->triggers().push_back(std::move(entry));

  // The name is captured by value because the factory's parameter is gone by the time the returned
  // listener runs.
  auto pointer = [&](const char* name) { return [this, name](PointerEventData&) { log.push_back(name); }; };
  auto base = [&](const char* name) { return [this, name](BaseEventData&) { log.push_back(name); }; };
  using X = EventTriggerListenerExtensions;
  X::AddBeginDragListener(l, pointer("beginDrag"));
  X::AddCancelListener(l, base("cancel"));
  X::AddDragListener(l, pointer("drag"));
  X::AddDropListener(l, pointer("drop"));
  X::AddEndDragListener(l, pointer("endDrag"));
  X::AddPointerClickListener(l, pointer("click"));
  X::AddPointerDownListener(l, pointer("down"));
  X::AddPointerEnterListener(l, pointer("enter"));
  X::AddPointerExitListener(l, pointer("exit"));
  X::AddPointerUpListener(l, pointer("up"));
  X::AddSelectListener(l, base("select"));
  X::AddDeselectListener(l, base("deselect"));
  X::AddUpdateSelectedListener(l, base("updateSelected"));
  // This listener reads its event data, which shows that the caller's object arrives and not an
  // empty one: x = 1 is printed by std::to_string with six decimals, giving "move 1.000000".
  X::AddMoveListener(l, [&](AxisEventData& e) { log.push_back("move " + std::to_string(e.moveVector.x)); });

  PointerEventData p(EventSystem::current());
  BaseEventData b(EventSystem::current());
  AxisEventData a(EventSystem::current());
  a.moveVector = {1, 0};
  // The data is held by base pointer, so the table must pair each kind with the type its listener
  // takes: p for pointer, drag and drop kinds, b for cancel and the selection kinds, a for Move.
  // The rows follow the order of registration above, and the expected log repeats it.
  const std::vector<std::pair<EventKind, BaseEventData*>> table = {
      {EventKind::BeginDrag, &p}, {EventKind::Cancel, &b},       {EventKind::Drag, &p},
      {EventKind::Drop, &p},      {EventKind::EndDrag, &p},      {EventKind::PointerClick, &p},
      {EventKind::PointerDown, &p}, {EventKind::PointerEnter, &p}, {EventKind::PointerExit, &p},
      {EventKind::PointerUp, &p}, {EventKind::Select, &b},       {EventKind::Deselect, &b},
      {EventKind::UpdateSelected, &b}, {EventKind::Move, &a}};
  for (const auto& [kind, data] : table) EXPECT_TRUE(ExecuteEvents::Execute(go, *data, kind));
  EXPECT_EQ(log, (std::vector<std::string>{"beginDrag", "cancel", "drag", "drop", "endDrag", "click", "down",
                                           "enter", "exit", "up", "select", "deselect", "updateSelected",
                                           "move 1.000000"}));

  // A real tap raises enter, down, up, click and exit in order.
  log.clear();
  Tap({50, 50});
  EXPECT_EQ(log, (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));
}

TEST_F(EventListenerTest, ClickPassesAsSubmitThenClickAndIsLostWithoutAHandler) {
  GameObject* below = ImageBox("Below", root, {100, 100}, {50, 50});
  below->AddComponent<Sink>();
  // Top covers the same square as Below and is created later, so it is the one that receives the
  // tap. Below can get its two entries only through the pass.
  GameObject* top = ImageBox("Top", root, {100, 100}, {50, 50});
  top->AddComponent<Vantor::PassPointerClickEvent>();
  Tap({50, 50});
  EXPECT_EQ(log, (std::vector<std::string>{"submit Below", "click Below"}));

  // Only the first element below is tried: its missing click handler loses the click.
  log.clear();
  // Immediate destruction matters here: a Sink that survived until the next tap would still answer
  // the click and hide the loss being tested.
  Object::DestroyImmediate(below->GetComponent<Sink>());
  below->AddComponent<SubmitOnly>();
  GameObject* deeper = ImageBox("Deeper", root, {100, 100}, {50, 50});
  deeper->AddComponent<Sink>();
  // As the newest sibling, Deeper would lie above Top and take the tap itself. Index 0 puts it at
  // the bottom, giving Deeper, Below, Top from back to front.
  deeper->transform()->SetSiblingIndex(0);
  Tap({50, 50});
  // Deeper has a Sink that would have logged a click, so its absence shows that the pass did not
  // search past Below.
  EXPECT_EQ(log, (std::vector<std::string>{"submit Below"}));
}

TEST_F(EventListenerTest, RaycastPassSkipsElementsWithoutAHandler) {
  GameObject* deeper = ImageBox("Deeper", root, {100, 100}, {50, 50});
  deeper->AddComponent<Sink>();
  // Plain is hit by the ray but has no handler, so it lies between Top and Deeper as the element
  // to be skipped.
  ImageBox("Plain", root, {100, 100}, {50, 50});
  GameObject* top = ImageBox("Top", root, {100, 100}, {50, 50});
  top->AddComponent<Vantor::UIRaycastPass>();
  Tap({50, 50});
  // The press is handed on as well as the click, so "down" comes first, from the frame in which
  // the touch began.
  EXPECT_EQ(log, (std::vector<std::string>{"down Deeper", "submit Deeper", "click Deeper"}));
}

// Passes on from inside a delivery: the shared list is refilled by the
// inner pass, and the outer one is already done with it.
class NestedPass final : public Vantor::PassEvent, public IPointerClickHandler {
  RUNTIME_OBJECT(NestedPass, Vantor::PassEvent)
 public:
  NestedPass() = default;
  NestedPass(const NestedPass&) = default;
  void OnPointerClick(PointerEventData& e) override {
    // The entry is written before passing on, so the log shows the order in which handlers are
    // entered, even for a call whose own pass is then dropped.
    g_log->push_back("pass " + gameObject()->name());
    PassEventDown(e, EventKind::PointerClick);
  }
};

TEST_F(EventListenerTest, NestedPassesAndTheReentrancyGuard) {
  GameObject* bottom = ImageBox("Bottom", root, {100, 100}, {50, 50});
  bottom->AddComponent<Sink>();
  GameObject* middle = ImageBox("Middle", root, {100, 100}, {50, 50});
  middle->AddComponent<NestedPass>();
  GameObject* top = ImageBox("Top", root, {100, 100}, {50, 50});
  top->AddComponent<NestedPass>();
  // Top passes to Middle, whose nested pass refills the shared list and
  // reaches Middle again (the receiver is still Top): dropped, no recursion.
  Tap({50, 50});
  // The tap enters Top, Top's pass enters Middle, and Middle's pass enters Middle a second time.
  // That third call logs its line, but its own pass is dropped because Middle is already passing.
  // Bottom's Sink therefore stays silent.
  EXPECT_EQ(log, (std::vector<std::string>{"pass Top", "pass Middle", "pass Middle"}));
  // The guard has to be released on the way out; if it stayed set, the component would drop the
  // passes of later taps.
  EXPECT_FALSE(top->GetComponent<NestedPass>()->passing());
  EXPECT_FALSE(middle->GetComponent<NestedPass>()->passing());
}

}  // namespace
