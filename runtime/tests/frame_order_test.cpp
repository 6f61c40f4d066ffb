/*
 * Records the order in which the engine calls behaviours, routines, animators and the render hook,
 * and compares it with the expected transcript. The behaviours append lines through Note to a
 * vector owned by the fixture, reached through one global pointer. A test sets the clock's frame
 * delta where fixed steps matter, builds its objects, runs whole frames and reads the lines,
 * clearing them between frames to look at one frame alone.
 */
#include <string>
#include <vector>

#include "runtime/anim/animator.h"
#include "runtime/render/camera.h"
#include "runtime/log.h"
#include "runtime/routine.h"
#include "runtime/tests/test_engine.h"

namespace {

using namespace Runtime;
// Valid only between SetUp and TearDown; Note dereferences it without a check.
std::vector<std::string>* transcript = nullptr;
void Note(std::string s) { transcript->push_back(std::move(s)); }

class Recorder : public MonoBehaviour {
  RUNTIME_OBJECT(Recorder, MonoBehaviour)
 public:
  // The default matters: AddComponent runs Awake and OnEnable before the caller can set a tag, so
  // those two lines always say "a".
  std::string tag = "a";
  void Awake() override { Note(tag + ":awake"); }
  void OnEnable() override { Note(tag + ":enable"); }
  void Start() override { Note(tag + ":start"); }
  void FixedUpdate() override { Note(tag + ":fixed"); }
  void Update() override {
    Note(tag + ":update");
    if (!startedRoutine) {
      // Set before the routine starts, so that later Updates do not start a second one.
      // StartRoutine runs Step at once up to its first co_await, which puts routine-begin straight
      // after update.
      startedRoutine = true;
      StartRoutine(Step());
    }
  }
  void LateUpdate() override { Note(tag + ":late"); }
  void OnDisable() override { Note(tag + ":disable"); }
  void OnDestroy() override { Note(tag + ":destroy"); }
  Routine Step() {
    Note(tag + ":routine-begin");
    // The rest runs in the next frame, after the Updates and before the animators.
    co_await NextFrame();
    Note(tag + ":routine-next");
  }
  // Tests preset this to true to keep the routine's lines out of the transcript.
  bool startedRoutine = false;
};

class NotesStates : public StateMachineBehaviour {
  RUNTIME_OBJECT(NotesStates, StateMachineBehaviour)
 public:
  void OnStateEnter(Animator&, const AnimatorStateInfo&, int, const AnimatorControllerPlayable&) override {
    Note("animator:enter");
  }
  void OnStateUpdate(Animator&, const AnimatorStateInfo&, int, const AnimatorControllerPlayable&) override {
    Note("animator:update");
  }
};

class AddsLater : public MonoBehaviour {
  RUNTIME_OBJECT(AddsLater, MonoBehaviour)
 public:
  void Update() override {
    if (added) return;
    added = true;
    gameObject()->AddComponent<Recorder>()->tag = "b";  // Awake ran before the tag was set
  }
  bool added = false;
};

class FrameOrderTest : public RuntimeTest::EngineTest {
 protected:
  std::vector<std::string> lines;
  void SetUp() override { transcript = &lines; }
  void TearDown() override {
    // The engine goes first because behaviours destroyed with it may still call Note. Left to the
    // base fixture, that would happen after lines is gone.
    engine.reset();
    transcript = nullptr;
  }
};

TEST_F(FrameOrderTest, WholeFrameTranscript) {
  clock.SetFrameDelta(0.02);  // exactly one fixed step per frame
  GameObject* go = nullptr;
  // The scene body runs during engine->Start(), which is when go gets its value.
  SceneManager::AddToBuild("start", [&] {
    go = GameObject::Create("host");
    go->AddComponent<Recorder>();
    go->AddComponent<Camera>();
    auto* controller = New<AnimatorController>();
    AnimatorStateData idle;
    idle.name = "Idle";
    idle.behaviours.emplace_back(New<NotesStates>());
    controller->SetLayers({AnimatorLayerData{"Base", 0, {idle}}});
    go->AddComponent<Animator>()->SetRuntimeAnimatorController(controller);
  });
  engine->AddRuntimeLoadHook([] { Note("runtime-load"); });
  engine->SetRenderHook([](std::span<Camera* const> cameras) { Note("render:" + std::to_string(cameras.size())); });

  engine->Start();
  // Start is absent here: it waits for the first frame, while Awake and OnEnable have already run
  // as the scene was built.
  EXPECT_EQ(lines, (std::vector<std::string>{"a:awake", "a:enable", "animator:enter", "runtime-load"}));
  lines.clear();

  engine->RunFrame();
  EXPECT_EQ(lines, (std::vector<std::string>{"a:start", "a:fixed", "a:update", "a:routine-begin", "animator:update",
                                             "a:late", "render:1"}));
  lines.clear();

  // Destroy is deferred, so the recorder still goes through the whole next frame, and its disable
  // and destroy lines follow the render.
  Object::Destroy(go->GetComponent<Recorder>());
  EXPECT_NE(go->GetComponent<Recorder>(), nullptr);  // still answers until the end of the frame
  engine->RunFrame();
  EXPECT_EQ(lines, (std::vector<std::string>{"a:fixed", "a:update", "a:routine-next", "animator:update", "a:late",
                                             "render:1", "a:disable", "a:destroy"}));
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
}

TEST_F(FrameOrderTest, ComponentAddedInFrameStartsBeforeNextUpdates) {
  clock.SetFrameDelta(0.01);  // no fixed step in the first frame
  GameObject* go = GameObject::Create("host");
  go->AddComponent<AddsLater>();
  auto* a = go->AddComponent<Recorder>();
  a->startedRoutine = true;
  engine->RunFrame();
  lines.clear();
  engine->RunFrame();
  // b was added during frame 1's Update: it starts before any Update of frame 2.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "b:start");
}

TEST_F(FrameOrderTest, FailingCallbackIsLoggedAndFrameGoesOn) {
  struct Thrower : MonoBehaviour {
    RUNTIME_OBJECT(Thrower, MonoBehaviour)
    void Update() override { throw std::runtime_error("boom"); }
  };
  LogCapture log;
  GameObject* go = GameObject::Create("host");
  // Added before the recorder, so the exception comes first and the recorder's later lines prove
  // that the frame carried on.
  go->AddComponent<Thrower>();
  auto* r = go->AddComponent<Recorder>();
  r->startedRoutine = true;
  engine->RunFrame();
  EXPECT_EQ(log.CountContaining(LogType::Exception, "boom"), 1);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "a:late"), lines.end());
}

TEST_F(FrameOrderTest, CamerasRenderByDepthThenCreation) {
  std::vector<std::string> order;
  auto make = [&](const char* name, float depth) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<Camera>()->SetDepth(depth);
  };
  make("c1", 1);
  make("c0", 0);
  // Shares depth 1 with c1 and was created later, so it must come after it; c0 moves to the front
  // by depth alone.
  make("c1b", 1);
  engine->SetRenderHook([&](std::span<Camera* const> cameras) {
    for (Camera* c : cameras) order.push_back(c->gameObject()->name());
  });
  engine->RunFrame();
  EXPECT_EQ(order, (std::vector<std::string>{"c0", "c1", "c1b"}));
}

}  // namespace
