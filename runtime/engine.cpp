/*
 * Drives the program on one frame loop: RunFrame samples the clock, polls transfers, starts new
 * behaviours, runs the fixed, update and late passes, draws, then destroys and compacts.
 * Behaviours sit in one list per pass, cameras and animators in their own lists, and routines in
 * slots visited by two resume passes a frame. Callbacks may stop or destroy things while these are
 * being walked, so removal from a pass list or a routine slot leaves a hole that is closed later.
 * Time reads the current engine's FrameTime through a shared pointer.
 */
#include "runtime/engine.h"

#include <algorithm>
#include <exception>
#include <type_traits>
#include <typeinfo>

#include "runtime/anim/animator.h"
#include "runtime/render/camera.h"
#include "runtime/scene/component.h"
#include "runtime/scene/game_object.h"
#include "runtime/ui/canvas_update.h"
#include "runtime/http/http_client.h"
#include "runtime/log.h"
#include "runtime/scene/scene.h"

namespace Runtime {

Engine* Engine::current_ = nullptr;

namespace {

// What Time reads while no engine runs.
FrameTime noEngineTime;

// Every callback into components is guarded: one failure is logged and the
// rest of the frame runs.
template <class F>
void Guarded(const char* where, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Debug::LogException("Exception", e.what(), where);
  } catch (...) {
    Debug::LogException("Exception", "unknown exception", where);
  }
}

}  // namespace

FrameTime* detail::currentFrameTime = &noEngineTime;

Engine::Engine(Clock& clock) : clock_(clock) {
  if (current_) Debug::LogError("Engine: another engine is already running; this one replaces it");
  current_ = this;
  detail::currentFrameTime = &time_;
  startReal_ = clock_.Now();
  time_.frameStartReal = startReal_;
}

Engine::~Engine() {
  for (auto& slot : routines_) {
    if (slot.handle) slot.handle.destroy();
  }
  routines_.clear();
  // current_ must still point here, because OnObjectDestroy and Camera::OnDestroy look the engine
  // up to unregister themselves.
  ObjectRegistry::DestroyAll();
  SceneManager::Reset();
  if (current_ == this) current_ = nullptr;
  if (detail::currentFrameTime == &time_) detail::currentFrameTime = &noEngineTime;
}

void Engine::Start() {
  if (started_) return;
  // Set before scenes load and hooks run, so a hook that calls RunFrame does not start the engine
  // again.
  started_ = true;
  if (SceneManager::sceneCountInBuildSettings() > 0 && SceneManager::LoadedScenes().empty())
    SceneManager::LoadScene(0);
  if (SceneManager::ApplyPending() || !firstSceneDone_) {
    firstSceneDone_ = true;
    for (auto& hook : runtimeLoadHooks_) Guarded("runtime-load hook", hook);
  }
}

void Engine::RunFrames(int count) {
  for (int i = 0; i < count; ++i) RunFrame();
}

void Engine::RunFrame() {
  if (!started_) Start();
  SceneManager::ApplyPending();
  SampleTime();
  // Transfers finish and their callbacks run before anything of the frame.
  HttpClient::Main().Poll();
  for (std::size_t i = 0; i < beforeFrameHooks_.size(); ++i) {
    Hook& hook = beforeFrameHooks_[i].hook;
    if (hook) Guarded("before-frame hook", hook);
  }
  // Behaviours started here take part in this same frame's fixed steps and updates; one added
  // later in the frame waits for the next.
  RunStarts();
  RunFixedSteps();
  RunPass(kUpdatePass, "Update", [](MonoBehaviour* b) { b->Update(); });
  ResumeRoutines(false);
  StepAnimators();
  RunPass(kLatePass, "LateUpdate", [](MonoBehaviour* b) { b->LateUpdate(); });
  Render();
  ResumeRoutines(true);
  // Pending destroys wait until the passes, drawing and end-of-frame routines are done. They can
  // leave empty routine slots and pass holes, which is why the compactions follow.
  ObjectRegistry::FlushPendingDestroys();
  CompactRoutines();
  CompactPasses();
}

void Engine::RegisterAnimator(Animator* animator) {
  if (std::find(animators_.begin(), animators_.end(), animator) == animators_.end()) animators_.push_back(animator);
}

void Engine::UnregisterAnimator(Animator* animator) {
  auto it = std::find(animators_.begin(), animators_.end(), animator);
  if (it == animators_.end()) return;
  // StepAnimators walks by index, so during the walk the entry is blanked; erasing it would shift
  // a later animator into a place already visited.
  if (steppingAnimators_) {
    *it = nullptr;
  } else {
    animators_.erase(it);
  }
}

void Engine::StepAnimators() {
  steppingAnimators_ = true;
  const float dt = time_.deltaTime;
  // Animators enabled by a behaviour during the step start next frame.
  const std::size_t count = animators_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Animator* animator = animators_[i];
    if (animator) Guarded("animator", [animator, dt] { animator->Update(dt); });
  }
  steppingAnimators_ = false;
  std::erase(animators_, nullptr);
}

void Engine::SampleTime() {
  clock_.BeginFrame();
  double now = clock_.Now();
  double unscaled = std::max(0.0, now - time_.frameStartReal);
  time_.frameStartReal = now;
  time_.unscaledDeltaTime = static_cast<float>(unscaled);
  // With the default cap, a 0.5 s stall at scale 1 gives a delta of about 0.333: time advances by
  // 0.333 and unscaledTime by 0.5.
  time_.deltaTime = std::min(time_.unscaledDeltaTime, time_.maximumDeltaTime) * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += unscaled;
  ++time_.frameCount;
  ++time_.phase;
}

void Engine::RunStarts() {
  // Components added by a Start callback start in this same pass.
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    MonoBehaviour* b = pendingStart_[i];
    // A behaviour that is not active yet stays queued and is tried again each frame.
    if (!b || !b->isActiveAndEnabled()) continue;
    pendingStart_[i] = nullptr;
    // Must precede BehaviourStateChanged, which ignores behaviours that have not started. The
    // entries are ready before Start runs, so a behaviour that disables itself in Start is marked
    // not ready again.
    b->started_ = true;
    BehaviourStateChanged(b);
    Guarded("Start", [b] { b->Start(); });
  }
  pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), nullptr), pendingStart_.end());
}

void Engine::RunFixedSteps() {
  const double step = time_.fixedDeltaTime;
  // A step of zero would never let the loop below end.
  if (step <= 0) return;
  time_.inFixedStep = true;
  // Time not covered by a whole step carries over: at time 0.05 with steps of 0.02, the steps end
  // at 0.02 and 0.04, and the next waits until time reaches 0.06. The small tolerance absorbs
  // rounding, so a step due exactly now is not put off by a frame.
  while (time_.fixedTime + step <= time_.time + 1e-7) {
    time_.fixedTime += step;
    RunPass(kFixedPass, "FixedUpdate", [](MonoBehaviour* b) { b->FixedUpdate(); });
  }
  time_.inFixedStep = false;
}

// Behaviours added during the pass wait for the next one (they have not
// started); one disabled, deactivated or destroyed before its turn is skipped.
template <class Call>
void Engine::RunPass(Pass pass, const char* where, Call call) {
  const std::vector<PassEntry>& entries = passes_[pass].entries;
  // Indices below this count stay valid, since removal during a pass blanks the entry in place and
  // RunFrame calls CompactPasses only after the passes.
  const std::size_t count = entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Read the entry afresh each time: a callback may grow the list.
    const PassEntry entry = entries[i];
    if (entry.ready()) Guarded(where, [&] { call(entry.behaviour()); });
  }
}

void Engine::Render() {
  // The UI's rebuilds land before any camera draws.
  Guarded("canvas update", [] { UI::CanvasUpdateRegistry::PerformUpdate(); });
  frameCameras_.clear();
  for (Camera* c : cameras_)
    if (c && c->isActiveAndEnabled()) frameCameras_.push_back(c);
  // Insertion sort: stable like std::stable_sort, without its temporary
  // buffer (a frame allocates nothing), and quick for a handful of cameras.
  for (std::size_t i = 1; i < frameCameras_.size(); ++i) {
    Camera* c = frameCameras_[i];
    std::size_t j = i;
    // The strict comparison keeps equal depths in registration order: A at 1, B at 0 and C at 0
    // come out as B, C, A.
    for (; j > 0 && c->depth() < frameCameras_[j - 1]->depth(); --j) frameCameras_[j] = frameCameras_[j - 1];
    frameCameras_[j] = c;
  }
  if (renderHook_) Guarded("render", [this] { renderHook_(std::span<Camera* const>(frameCameras_)); });
}

namespace {

// Delivers an application event to every live component; a component
// destroyed by an earlier one's callback is skipped.
template <class F>
void ForEachComponent(const char* where, F&& deliver) {
  // Whether a component is active or enabled is not checked, so disabled ones receive the event
  // too.
  for (Object* o : ObjectRegistry::Snapshot()) {
    Ref<Object> alive(o);
    if (auto* c = dynamic_cast<Component*>(alive.Get())) Guarded(where, [&] { deliver(c); });
  }
}

}  // namespace

void Engine::SendFocus(bool focused) {
  ForEachComponent("OnApplicationFocus", [focused](Component* c) { c->OnApplicationFocus(focused); });
}

void Engine::SendPause(bool paused) {
  ForEachComponent("OnApplicationPause", [paused](Component* c) { c->OnApplicationPause(paused); });
}

void Engine::SendQuit() {
  ForEachComponent("OnApplicationQuit", [](Component* c) { c->OnApplicationQuit(); });
}

void Engine::SendLowMemory() {
  // Works on a copy so a listener may add or remove listeners. One removed by an earlier listener
  // is still called this time.
  auto listeners = lowMemoryListeners_;
  for (auto& entry : listeners) Guarded("lowMemory", entry.hook);
}

void Engine::AddRuntimeLoadHook(Hook hook) { runtimeLoadHooks_.push_back(std::move(hook)); }

int Engine::AddBeforeFrameHook(Hook hook) {
  int id = nextHookId_++;
  beforeFrameHooks_.push_back({id, std::move(hook)});
  return id;
}

void Engine::RemoveBeforeFrameHook(int id) {
  auto& h = beforeFrameHooks_;
  h.erase(std::remove_if(h.begin(), h.end(), [id](const HookEntry& e) { return e.id == id; }), h.end());
}

int Engine::AddLowMemoryListener(Hook hook) {
  int id = nextHookId_++;
  lowMemoryListeners_.push_back({id, std::move(hook)});
  return id;
}

void Engine::RemoveLowMemoryListener(int id) {
  auto& h = lowMemoryListeners_;
  h.erase(std::remove_if(h.begin(), h.end(), [id](const HookEntry& e) { return e.id == id; }), h.end());
}

void Engine::RegisterBehaviour(MonoBehaviour* behaviour) {
  static_assert(std::extent_v<decltype(MonoBehaviour::passSlots_)> == kPassCount);
  // A class that did not declare its own runtime type may define any callback.
  const Type& type = behaviour->GetType();
  // If the type was declared by another class, its callback mask may lack what this class
  // overrides, so the behaviour joins every pass instead.
  const bool declared = type.declaredBy() && *type.declaredBy() == typeid(*behaviour);
  const std::uint32_t callbacks = declared ? type.frameCallbacks() : MonoBehaviour::kAllFrameCallbacks;
  behaviour->inFramePasses_ = true;
  pendingStart_.push_back(behaviour);
  // Entries wait, not ready, until the behaviour has started.
  if (callbacks & MonoBehaviour::kFixedUpdate) AddToPass(kFixedPass, behaviour);
  if (callbacks & MonoBehaviour::kUpdate) AddToPass(kUpdatePass, behaviour);
  if (callbacks & MonoBehaviour::kLateUpdate) AddToPass(kLatePass, behaviour);
}

void Engine::UnregisterBehaviour(MonoBehaviour* behaviour) {
  for (int pass = 0; pass < kPassCount; ++pass) RemoveFromPass(static_cast<Pass>(pass), behaviour);
  behaviour->inFramePasses_ = false;
  // A started behaviour has already left the queue. The place is blanked, not erased, because
  // RunStarts may be walking the list.
  if (!behaviour->started_) std::replace(pendingStart_.begin(), pendingStart_.end(), behaviour, (MonoBehaviour*)nullptr);
}

void Engine::BehaviourStateChanged(MonoBehaviour* behaviour) {
  if (!behaviour->started_) return;  // the start pass reads the state itself
  const bool ready = behaviour->isActiveAndEnabled();
  for (int pass = 0; pass < kPassCount; ++pass)
    if (PassEntry* e = FindEntry(static_cast<Pass>(pass), behaviour)) e->SetReady(ready);
}

void Engine::AddToPass(Pass pass, MonoBehaviour* behaviour) {
  std::vector<PassEntry>& entries = passes_[pass].entries;
  behaviour->passSlots_[pass] = static_cast<int>(entries.size());
  entries.push_back({behaviour, false});
}

// The slot is checked against the list, so a behaviour of another engine
// (or one already removed) finds nothing.
Engine::PassEntry* Engine::FindEntry(Pass pass, const MonoBehaviour* behaviour) {
  std::vector<PassEntry>& entries = passes_[pass].entries;
  const int slot = behaviour->passSlots_[pass];
  if (slot < 0 || slot >= static_cast<int>(entries.size())) return nullptr;
  return entries[slot].behaviour() == behaviour ? &entries[slot] : nullptr;
}

void Engine::RemoveFromPass(Pass pass, MonoBehaviour* behaviour) {
  if (PassEntry* e = FindEntry(pass, behaviour)) {
    *e = {nullptr, false};
    ++passes_[pass].holes;
  }
  behaviour->passSlots_[pass] = -1;
}

// Closing holes renumbers every later behaviour, so it waits until holes are
// a quarter of a list: removal then costs a constant amount on average.
void Engine::CompactPasses() {
  for (int pass = 0; pass < kPassCount; ++pass) {
    PassList& list = passes_[pass];
    // With 8 entries, one hole is left alone (4 < 8) and two are closed.
    if (list.holes == 0 || list.holes * 4 < list.entries.size()) continue;
    std::size_t kept = 0;
    for (const PassEntry& entry : list.entries) {
      if (!entry.behaviour()) continue;
      entry.behaviour()->passSlots_[pass] = static_cast<int>(kept);
      list.entries[kept++] = entry;
    }
    list.entries.resize(kept);
    list.holes = 0;
  }
}

void Engine::RegisterCamera(Camera* camera) { cameras_.push_back(camera); }

void Engine::UnregisterCamera(Camera* camera) {
  cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), camera), cameras_.end());
}

// ---- routines ----

void Routine::promise_type::unhandled_exception() noexcept {
  try {
    // Rethrown to learn its type. Once this function returns, the coroutine goes to its final
    // suspend point, so a routine that throws ends like a finished one and the exception does not
    // reach Resume.
    throw;
  } catch (const std::exception& e) {
    Debug::LogException("Exception", e.what(), "routine");
  } catch (...) {
    Debug::LogException("Exception", "unknown exception", "routine");
  }
}

std::uint64_t Engine::AddRoutine(MonoBehaviour* host, Routine::Handle handle) {
  std::uint64_t id = nextRoutineId_++;
  handle.promise().wait = {};
  routines_.push_back({id, handle, host, false, false});
  return id;
}

RoutineHandle Engine::StartRoutine(MonoBehaviour* host, Routine routine) {
  Routine::Handle handle = routine.Release();
  if (!handle) return {};
  std::uint64_t id = AddRoutine(host, handle);
  Resume(routines_.size() - 1);
  return RoutineHandle(id);
}

void Engine::Resume(std::size_t index) {
  Routine::Handle handle = routines_[index].handle;
  // While running is set, the stop functions only mark the slot killed, since destroying a
  // coroutine that is executing is undefined behaviour. The coroutine is destroyed below, once it
  // has suspended or finished. routineDepth_ meanwhile holds off compaction, which would shift
  // index.
  routines_[index].running = true;
  ++routineDepth_;
  handle.resume();
  --routineDepth_;
  RoutineSlot& slot = routines_[index];  // the vector may have grown
  slot.running = false;
  if (handle.done() || slot.killed) {
    handle.destroy();
    slot.handle = {};
    slot.killed = true;
    slot.host = nullptr;
  }
}

void Engine::StopRoutine(std::uint64_t id) {
  for (auto& slot : routines_) {
    if (slot.id != id || !slot.handle) continue;
    slot.killed = true;
    if (!slot.running) {
      slot.handle.destroy();
      slot.handle = {};
      slot.host = nullptr;
    }
    return;
  }
}

void Engine::StopAllRoutines(const MonoBehaviour* host) {
  for (auto& slot : routines_) {
    if (slot.host != host || !slot.handle) continue;
    slot.killed = true;
    // Children inherit their parent's host in StartChild, so they are stopped here as well.
    slot.host = nullptr;
    if (!slot.running) {
      slot.handle.destroy();
      slot.handle = {};
    }
  }
}

int Engine::routineCount() const {
  int n = 0;
  for (const auto& slot : routines_)
    if (slot.handle && !slot.killed) ++n;
  return n;
}

// Stopped, finished and compacted routines all count as not alive, so a parent waiting on a child
// that was stopped carries on.
bool Engine::IsRoutineAlive(std::uint64_t id) const {
  for (const auto& slot : routines_)
    if (slot.id == id) return slot.handle && !slot.killed;
  return false;
}

// The phase goes up in SampleTime and at the start of each resume pass. A wait begun in Update can
// therefore end in the first resume pass, but one begun while a pass runs cannot end in that pass.
// Without this, a routine started during a pass would be appended, reached by the same loop and
// possibly resumed again at once.
bool Engine::WaitSatisfied(const WaitState& wait, bool endOfFrame) const {
  if (wait.phase >= time_.phase) return false;  // began in this very phase
  switch (wait.kind) {
    case WaitKind::EndOfFrame: return endOfFrame;
    case WaitKind::None: return !endOfFrame;
    case WaitKind::NextFrame: return !endOfFrame && time_.frameCount > wait.frame;
    // Scaled time, so a timeScale of 0 holds the wait. A wait of 0.05 s begun at time 1.00 with
    // frames at 1.033 and 1.067 ends on the second. A wait of zero still lasts until the next
    // frame.
    case WaitKind::Seconds: return !endOfFrame && time_.frameCount > wait.frame && time_.time >= wait.until;
    case WaitKind::RealSeconds:
      return !endOfFrame && time_.frameCount > wait.frame && Time::realtimeSinceStartupAsDouble() >= wait.until;
    case WaitKind::Until: return !endOfFrame && (!wait.predicate || wait.predicate());
    case WaitKind::Routine: return !endOfFrame && !IsRoutineAlive(wait.routine);
  }
  return false;
}

void Engine::ResumeRoutines(bool endOfFrame) {
  ++time_.phase;
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    if (!routines_[i].handle || routines_[i].killed || routines_[i].running) continue;
    // A predicate that throws leaves this false, so the routine stays waiting and is asked again
    // next pass.
    bool ready = false;
    Guarded("routine wait", [&] { ready = WaitSatisfied(routines_[i].handle.promise().wait, endOfFrame); });
    if (ready) Resume(i);
  }
  CompactRoutines();
}

void Engine::CompactRoutines() {
  // Resume still holds an index into the list at this point; erasing could make it name another
  // slot.
  if (routineDepth_ > 0) return;
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const RoutineSlot& s) { return !s.handle; }),
                  routines_.end());
}

namespace detail {

void BeginWait(WaitState& wait, WaitKind kind, double seconds) {
  Engine* engine = Engine::Current();
  wait.kind = kind;
  // The previous wait's predicate is dropped. Details beyond the kind and time are filled in after
  // this call, as StartChild does with the routine id.
  wait.predicate = nullptr;
  if (!engine) return;
  const auto& t = engine->time();
  wait.frame = t.frameCount;
  wait.phase = t.phase;
  if (kind == WaitKind::Seconds) wait.until = t.time + seconds;
  if (kind == WaitKind::RealSeconds) wait.until = Time::realtimeSinceStartupAsDouble() + seconds;
}

bool StartChild(Routine::Handle parent, Routine child) {
  Engine* engine = Engine::Current();
  Routine::Handle handle = child.Release();
  if (!engine || !handle) return false;
  MonoBehaviour* host = nullptr;
  for (const auto& slot : engine->routines_)
    if (slot.handle == parent) host = slot.host;
  std::uint64_t id = engine->AddRoutine(host, handle);
  engine->Resume(engine->routines_.size() - 1);
  if (!engine->IsRoutineAlive(id)) return false;  // finished at once: carry on
  BeginWait(parent.promise().wait, WaitKind::Routine);
  parent.promise().wait.routine = id;
  return true;
}

}  // namespace detail

// ---- time ----

namespace {
// With no engine this is the idle defaults, so the setters below change those; an engine
// constructed later has its own FrameTime and does not pick them up.
FrameTime& T() { return *detail::currentFrameTime; }
}  // namespace

float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) { T().fixedDeltaTime = seconds; }
float Time::maximumDeltaTime() { return T().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float seconds) { T().maximumDeltaTime = seconds; }
float Time::timeScale() { return T().timeScale; }
// A negative scale becomes 0, so it pauses scaled time instead of running it backwards.
void Time::SetTimeScale(float scale) { T().timeScale = std::max(0.0f, scale); }
// During FixedUpdate this is the step's own time, 0.04 in the second step of a frame at 0.05.
float Time::time() { return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time); }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(realtimeSinceStartupAsDouble()); }
double Time::realtimeSinceStartupAsDouble() {
  Engine* e = Engine::Current();
  return e ? e->clock().Now() - e->startReal() : 0.0;
}
int Time::frameCount() { return T().frameCount; }
bool Time::inFixedTimeStep() { return T().inFixedStep; }

bool Application::isPlaying() {
  Engine* e = Engine::Current();
  return e && e->isPlaying();
}

}  // namespace Runtime
