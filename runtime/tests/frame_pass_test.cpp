// The frame passes keep each behaviour's enabled-and-active state beside it
// and hold only the behaviours whose class has the pass's callback; these
// tests change that state in every way a pass can meet it.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/tests/test_engine.h"

namespace {

using namespace Runtime;
std::vector<std::string>* transcript = nullptr;
void Note(std::string s) {
  transcript->push_back(std::move(s));
}

class Probe : public MonoBehaviour {
  RUNTIME_OBJECT(Probe, MonoBehaviour)
 public:
  std::string tag;
  std::function<void()> onUpdate;  // runs once, in the probe's next Update
  void Start() override { Note(tag + ":start"); }
  void Update() override {
    Note(tag + ":update");
    // Taken out first: the action may destroy this probe.
    if (auto action = std::exchange(onUpdate, nullptr)) action();
  }
  void LateUpdate() override { Note(tag + ":late"); }
};

using Lines = std::vector<std::string>;

class FramePassTest : public RuntimeTest::EngineTest {
 public:
  GameObject* parent = nullptr;
  Probe* a = nullptr;
  Probe* b = nullptr;  // under `parent`
  Probe* c = nullptr;

  static Probe* Make(const std::string& tag, Transform* under = nullptr) {
    GameObject* go = GameObject::Create(tag);
    if (under) go->transform()->SetParent(under);
    auto* probe = go->AddComponent<Probe>();
    probe->tag = tag;
    return probe;
  }

 protected:
  Lines lines;

  void SetUp() override {
    transcript = &lines;
    a = Make("a");
    parent = GameObject::Create("parent");
    b = Make("b", parent->transform());
    c = Make("c");
  }
  void TearDown() override {
    engine.reset();
    transcript = nullptr;
  }
  Lines Frame() {
    lines.clear();
    engine->RunFrame();
    return lines;
  }
};

struct PassCase {
  const char* name;
  // Runs in a's Update, before b's turn (c is not given an action).
  std::function<void(FramePassTest&)> action;
  Lines thisFrame;
  Lines nextFrame;
};

void PrintTo(const PassCase& c, std::ostream* os) {
  *os << c.name;
}

class FramePassChange : public FramePassTest, public ::testing::WithParamInterface<PassCase> {};

const Lines kAll = {"a:update", "b:update", "c:update", "a:late", "b:late", "c:late"};
const Lines kWithoutB = {"a:update", "c:update", "a:late", "c:late"};

TEST_P(FramePassChange, TakesEffectAtOnceInCreationOrder) {
  ASSERT_EQ(Frame(), (Lines{"a:start", "b:start", "c:start", "a:update", "b:update", "c:update", "a:late",
                            "b:late", "c:late"}));
  a->onUpdate = [this] { GetParam().action(*this); };
  EXPECT_EQ(Frame(), GetParam().thisFrame);
  EXPECT_EQ(Frame(), GetParam().nextFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, FramePassChange,
    ::testing::Values(
        PassCase{"Disabled", [](FramePassTest& t) { t.b->SetEnabled(false); }, kWithoutB, kWithoutB},
        PassCase{"ObjectDeactivated", [](FramePassTest& t) { t.b->gameObject()->SetActive(false); },
                 kWithoutB, kWithoutB},
        PassCase{"ParentDeactivated", [](FramePassTest& t) { t.parent->SetActive(false); }, kWithoutB,
                 kWithoutB},
        PassCase{"ParentDeactivatedAndActivatedAgain",
                 [](FramePassTest& t) {
                   t.parent->SetActive(false);
                   t.parent->SetActive(true);
                 },
                 kAll, kAll},
        PassCase{"ObjectDestroyedAtOnce",
                 [](FramePassTest& t) { Object::DestroyImmediate(t.b->gameObject()); }, kWithoutB, kWithoutB},
        PassCase{"MovedUnderAnInactiveObject",
                 [](FramePassTest& t) {
                   GameObject* off = GameObject::Create("off");
                   off->SetActive(false);
                   t.b->gameObject()->transform()->SetParent(off->transform());
                 },
                 kWithoutB, kWithoutB},
        PassCase{"ParentDestroyedAtOnce", [](FramePassTest& t) { Object::DestroyImmediate(t.parent); },
                 kWithoutB, kWithoutB},
        // A destroy waits for the end of the frame: b answers until then.
        PassCase{"DestroyedAtEndOfFrame", [](FramePassTest& t) { Object::Destroy(t.b); }, kAll, kWithoutB},
        PassCase{"DisabledAndEnabledAgain",
                 [](FramePassTest& t) {
                   t.b->SetEnabled(false);
                   t.b->SetEnabled(true);
                 },
                 kAll, kAll},
        // b's Update turn passes while it is off; LateUpdate finds it on again.
        PassCase{"DisabledThenEnabledByALaterUpdate",
                 [](FramePassTest& t) {
                   t.b->SetEnabled(false);
                   t.c->onUpdate = [&t] { t.b->SetEnabled(true); };
                 },
                 {"a:update", "c:update", "a:late", "b:late", "c:late"},
                 kAll},
        // c, created after b, disables b after b's turn.
        PassCase{"DisabledByALaterUpdate",
                 [](FramePassTest& t) { t.c->onUpdate = [&t] { t.b->SetEnabled(false); }; },
                 {"a:update", "b:update", "c:update", "a:late", "c:late"},
                 kWithoutB},
        PassCase{"DestroysItselfDuringItsUpdate",
                 [](FramePassTest& t) { Object::DestroyImmediate(t.a->gameObject()); },
                 {"a:update", "b:update", "c:update", "b:late", "c:late"},
                 {"b:update", "c:update", "b:late", "c:late"}},
        // The new behaviour may take the destroyed one's memory; it still
        // waits for its first frame and then runs last.
        PassCase{"ReplacedByANewBehaviour",
                 [](FramePassTest& t) {
                   Object::DestroyImmediate(t.b->gameObject());
                   FramePassTest::Make("d");
                 },
                 kWithoutB,
                 {"d:start", "a:update", "c:update", "d:update", "a:late", "c:late", "d:late"}},
        // Added behaviours wait for their first-frame callback, then update
        // after every older one.
        PassCase{"AddedDuringThePass",
                 [](FramePassTest&) { FramePassTest::Make("d"); },
                 kAll,
                 {"d:start", "a:update", "b:update", "c:update", "d:update", "a:late", "b:late", "c:late",
                  "d:late"}}),
    [](const ::testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

TEST_F(FramePassTest, BehaviourEnabledBeforeItsFirstFrameStartsOnlyThen) {
  b->SetEnabled(false);
  EXPECT_EQ(Frame(), (Lines{"a:start", "c:start", "a:update", "c:update", "a:late", "c:late"}));
  a->onUpdate = [this] { b->SetEnabled(true); };
  // Enabled during Update: it has not started, so it sits this frame out.
  EXPECT_EQ(Frame(), kWithoutB);
  EXPECT_EQ(Frame(), (Lines{"b:start", "a:update", "b:update", "c:update", "a:late", "b:late", "c:late"}));
}

TEST_F(FramePassTest, StateChangesReachTheirBehaviourAfterHolesAreClosed) {
  std::vector<Probe*> more;
  for (int i = 0; i < 8; ++i) more.push_back(Make("m" + std::to_string(i)));
  Frame();
  // Enough holes in front of the rest that the lists close them at the end of the frame.
  Object::DestroyImmediate(a->gameObject());
  Object::DestroyImmediate(parent);
  for (int i = 0; i < 6; ++i) Object::DestroyImmediate(more[i]->gameObject());
  Frame();
  more[6]->SetEnabled(false);
  EXPECT_EQ(Frame(), (Lines{"c:update", "m7:update", "c:late", "m7:late"}));
  more[6]->SetEnabled(true);
  c->gameObject()->SetActive(false);
  EXPECT_EQ(Frame(), (Lines{"m6:update", "m7:update", "m6:late", "m7:late"}));
}

class FixedProbe : public MonoBehaviour {
  RUNTIME_OBJECT(FixedProbe, MonoBehaviour)
 public:
  std::string tag;
  FixedProbe* disableOnFirstStep = nullptr;
  void FixedUpdate() override {
    Note(tag + ":fixed");
    if (auto* other = std::exchange(disableOnFirstStep, nullptr)) other->SetEnabled(false);
  }
};

TEST_F(FramePassTest, FixedStepsOfOneFrameSeeChangesMadeByEarlierSteps) {
  clock.SetFrameDelta(0.04);  // two fixed steps a frame
  GameObject* go = GameObject::Create("fixed");
  auto* y = go->AddComponent<FixedProbe>();
  y->tag = "y";
  auto* x = go->AddComponent<FixedProbe>();
  x->tag = "x";
  Frame();
  x->disableOnFirstStep = y;
  Lines fixed;
  for (const std::string& line : Frame())
    if (line.ends_with(":fixed")) fixed.push_back(line);
  EXPECT_EQ(fixed, (Lines{"y:fixed", "x:fixed", "x:fixed"}));
}

// Classes that define the callbacks in the less plain ways still get them.
template <class Leaf>
class UpdatesForLeaf : public MonoBehaviour {
 public:
  void Update() override { Note("template:update"); }
};

class UpdatedThroughTemplate final : public UpdatesForLeaf<UpdatedThroughTemplate> {
  RUNTIME_OBJECT(UpdatedThroughTemplate, MonoBehaviour)
};

class HiddenCallbacks : public MonoBehaviour {
  RUNTIME_OBJECT(HiddenCallbacks, MonoBehaviour)

 private:
  void FixedUpdate() override { Note("hidden:fixed"); }
  void LateUpdate() override { Note("hidden:late"); }
};

// Declares no runtime type of its own, so it reads as a HiddenCallbacks.
class UndeclaredLeaf : public HiddenCallbacks {
 public:
  void Update() override { Note("undeclared:update"); }
};

TEST_F(FramePassTest, CallbacksDefinedThroughTemplatesHiddenOrUndeclaredClassesRun) {
  clock.SetFrameDelta(0.02);  // one fixed step a frame
  Object::DestroyImmediate(a->gameObject());
  Object::DestroyImmediate(parent);
  Object::DestroyImmediate(c->gameObject());
  GameObject* go = GameObject::Create("host");
  go->AddComponent<UpdatedThroughTemplate>();
  go->AddComponent<HiddenCallbacks>();
  go->AddComponent<UndeclaredLeaf>();
  EXPECT_EQ(Frame(), (Lines{"hidden:fixed", "hidden:fixed", "template:update", "undeclared:update",
                            "hidden:late", "hidden:late"}));
}

// Behaviours live in pooled storage, which must honour a class's alignment.
struct alignas(64) WideBehaviour : MonoBehaviour {
  RUNTIME_OBJECT(WideBehaviour, MonoBehaviour)
  char payload[3] = {};
};

TEST_F(FramePassTest, PooledBehavioursKeepTheirAlignment) {
  GameObject* go = GameObject::Create("host");
  for (int i = 0; i < 5; ++i) {
    auto* wide = go->AddComponent<WideBehaviour>();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide) % alignof(WideBehaviour), 0u);
    if (i % 2) Object::DestroyImmediate(wide);  // freed slots are handed out again
  }
}

}  // namespace
