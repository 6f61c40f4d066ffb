/*
 * Carries named events from animator states to listeners. State behaviours call
 * AnimatorAction::TriggerAction, which finds the dispatcher on the animator's object; the
 * dispatcher looks up the Signal for the name and invokes its callbacks with the parameter and
 * state info. Listeners come in through AnimatorExtensions, which adds the dispatcher when it is
 * absent. The remaining parts work on the animator directly: resetting triggers, saving and
 * restoring its values around a disable, guarding cross-fades and delaying its start.
 */
#include "actors/animation/animator_events.h"

#include <any>
#include <array>
#include <cmath>

#include "runtime/assets/asset_types.h"
#include "runtime/clock.h"
#include "runtime/scene/game_object.h"

using Runtime::Animator;
using Runtime::AnimatorStateInfo;

namespace Vantor {

// ---- actions and the dispatcher ----

void AnimatorAction::TriggerAction(Animator& animator, const AnimatorStateInfo& info) const {
  // Only looks the dispatcher up and never adds one, so states that fire with no listener leave
  // the object as it is.
  AnimatorEventDispatcher* dispatcher = animator.gameObject()->GetComponent<AnimatorEventDispatcher>();
  if (dispatcher) dispatcher->DispatchEvent(eventName, eventParam, info);
}

void AnimatorAction::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "eventName", eventName);
  Runtime::Visit(v, "eventParam", eventParam);
}

Signal& AnimatorEventDispatcher::SignalOf(std::string_view eventName) {
  auto it = eventTable_.find(eventName);
  if (it == eventTable_.end()) it = eventTable_.emplace(std::string(eventName), std::make_unique<Signal>()).first;
  return *it->second;
}

void AnimatorEventDispatcher::DispatchEvent(std::string_view eventName, const std::string& param,
                                            const AnimatorStateInfo& info) {
  // Uses find rather than SignalOf, so dispatching a name that was never listened for adds no
  // table entry.
  auto it = eventTable_.find(eventName);
  if (it == eventTable_.end()) return;
  // Pointers fit the values' own storage: a dispatch allocates nothing.
  const std::array<std::any, 2> args = {std::any(&param), std::any(&info)};
  it->second->Invoke(args);
}

namespace {
SignalDelegate Unpack(AnimatorEventDelegate d) {
  return [d = std::move(d)](SignalArgs args) {
    // The casts must match the pointer types DispatchEvent stores, const included, and their
    // order: parameter first, then state info. A different type would make any_cast throw. The
    // pointers refer to the dispatcher's arguments, so a listener that needs the values later must
    // copy them.
    d(*std::any_cast<const std::string*>(args[0]), *std::any_cast<const AnimatorStateInfo*>(args[1]));
  };
}
}  // namespace

SignalHandle AnimatorEventDispatcher::ListenEvent(std::string_view eventName, AnimatorEventDelegate eventDelegate) {
  return SignalOf(eventName).Add(Unpack(std::move(eventDelegate)));
}

std::shared_ptr<AnimatorEventWait> AnimatorEventDispatcher::WaitEvent(std::string_view eventName) {
  auto wait = std::make_shared<AnimatorEventWait>();
  // The callback has to dispose a handle that exists only once Add returns, so both share this
  // one, which is filled in afterwards.
  auto handle = std::make_shared<SignalHandle>();
  *handle = SignalOf(eventName).Add([wait, handle](SignalArgs) {
    wait->done = true;
    handle->Dispose();  // drops this callback right after its visit
  });
  return wait;
}

void AnimatorEventDispatcher::WaitEvent(std::string_view eventName, AnimatorEventDelegate complete) {
  // Shared for the same reason as in the other overload: the callback is built before its handle
  // is known.
  auto handle = std::make_shared<SignalHandle>();
  *handle = SignalOf(eventName).Add([complete = std::move(complete), handle](SignalArgs args) {
    complete(*std::any_cast<const std::string*>(args[0]), *std::any_cast<const AnimatorStateInfo*>(args[1]));
    handle->Dispose();
  });
}

// Listeners (and the script functions they hold) go with the object.
void AnimatorEventDispatcher::OnDestroy() {
  // Only the callbacks are dropped; the names stay in the table, so nameCount does not change.
  for (auto& [name, signal] : eventTable_) signal->Clear();
}

// ---- state behaviours ----

void AnimatorStateBehaviour::OnStateEnter(Animator& animator, const AnimatorStateInfo& info, int,
                                          const Runtime::AnimatorControllerPlayable&) {
  for (const AnimatorAction& a : enterActions) a.TriggerAction(animator, info);
}

void AnimatorStateBehaviour::OnStateExit(Animator& animator, const AnimatorStateInfo& info, int,
                                         const Runtime::AnimatorControllerPlayable&) {
  for (const AnimatorAction& a : exitActions) a.TriggerAction(animator, info);
}

void AnimatorStateBehaviour::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "enterActions", enterActions);
  Runtime::Visit(v, "exitActions", exitActions);
}

void AnimatorTimelineBehaviour::TimelineEvent::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "normalizedTime", normalizedTime);
  Runtime::Visit(v, "action", action);
}

void AnimatorTimelineBehaviour::OnStateEnter(Animator&, const AnimatorStateInfo&, int,
                                             const Runtime::AnimatorControllerPlayable&) {
  // The progress fields belong to one run through the state, so each entry starts again at loop 0
  // with nothing fired.
  for (TimelineEvent& e : timelineEvents) {
    e.hasTriggered = false;
    e.loopCount = 0;
  }
}

void AnimatorTimelineBehaviour::OnStateUpdate(Animator& animator, const AnimatorStateInfo& info, int,
                                              const Runtime::AnimatorControllerPlayable&) {
  const float t = info.normalizedTime;
  // The whole part of the time counts finished loops and the rest is the position in the current
  // one: 2.25 means loop 2, a quarter of the way through.
  const int loop = static_cast<int>(std::floor(t));
  for (TimelineEvent& e : timelineEvents) {
    // On a new loop, an event that fired is armed again, and one that did not is fired now. With
    // an event at 0.9 and updates at 0.8 and 1.1, the second update sees loop 1, fires the missed
    // event and leaves it armed for 1.9. An update that skips several loops makes up for one
    // firing, not one per loop.
    if (loop > e.loopCount) {
      if (e.hasTriggered) {
        e.hasTriggered = false;
      } else if (e.normalizedTime >= 0.0f && e.normalizedTime <= 1.0f) {
        e.TriggerAction(animator, info);  // the loop that ended before its time
      }
      e.loopCount = loop;
    }
    // The position within a loop stays below 1, so an event at exactly 1 fires only through the
    // catch-up above, when the next loop begins. An event above 1 fires in neither place.
    if (!e.hasTriggered && t - static_cast<float>(loop) >= e.normalizedTime) {
      e.TriggerAction(animator, info);
      e.hasTriggered = true;
    }
  }
}

void AnimatorTimelineBehaviour::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "timelineEvents", timelineEvents);
}

namespace {
void Hash(std::vector<std::string>& names, std::vector<int>& keys) {
  // Keys are appended, so any already in the list are kept. The names are dropped once hashed; a
  // copy of the behaviour made later carries the keys and the flag with it.
  for (const std::string& n : names) keys.push_back(Animator::StringToHash(n));
  names.clear();
}
}  // namespace

void AnimatorResetBehaviour::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int,
                                          const Runtime::AnimatorControllerPlayable&) {
  // The flag makes the hashing happen on the first entry only; later entries go straight to the
  // integer keys.
  if (!enterHashed_) {
    enterHashed_ = true;
    Hash(enterResets, enterResetKeys);
  }
  for (int key : enterResetKeys) animator.ResetTrigger(key);
}

void AnimatorResetBehaviour::OnStateExit(Animator& animator, const AnimatorStateInfo&, int,
                                         const Runtime::AnimatorControllerPlayable&) {
  if (!exitHashed_) {
    exitHashed_ = true;
    Hash(exitResets, exitResetKeys);
  }
  for (int key : exitResetKeys) animator.ResetTrigger(key);
}

void AnimatorResetBehaviour::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "enterResets", enterResets);
  Runtime::Visit(v, "exitResets", exitResets);
}

// ---- extensions ----

AnimatorEventDispatcher* AnimatorExtensions::Dispatcher(Animator& animator) {
  // Listening, unlike firing, creates the dispatcher, so a listener can be added before any event
  // has occurred.
  return animator.gameObject()->GetOrAddComponentDontSave<AnimatorEventDispatcher>();
}

SignalHandle AnimatorExtensions::ListenEvent(Animator& animator, std::string_view eventName,
                                             AnimatorEventDelegate eventDelegate) {
  return Dispatcher(animator)->ListenEvent(eventName, std::move(eventDelegate));
}

std::shared_ptr<AnimatorEventWait> AnimatorExtensions::WaitEvent(Animator& animator, std::string_view eventName) {
  return Dispatcher(animator)->WaitEvent(eventName);
}

void AnimatorExtensions::WaitEvent(Animator& animator, std::string_view eventName, AnimatorEventDelegate complete) {
  Dispatcher(animator)->WaitEvent(eventName, std::move(complete));
}

Runtime::AnimationClip* AnimatorExtensions::GetAnimationClip(Animator& animator, std::string_view name) {
  Runtime::RuntimeAnimatorController* controller = animator.runtimeAnimatorController();
  if (!controller) return nullptr;
  // In an override controller the name is compared with the placeholder's name, not the
  // replacement's. If "run" is overridden by "run_fast", asking for "run" returns the "run_fast"
  // clip; a placeholder without a replacement is returned itself.
  if (auto* over = dynamic_cast<Runtime::AnimatorOverrideController*>(controller)) {
    for (const auto& [placeholder, clip] : over->GetOverrides())
      if (placeholder && placeholder->name() == name) return clip ? clip : placeholder;
    return nullptr;
  }
  for (Runtime::AnimationClip* clip : controller->animationClips())
    if (clip && clip->name() == name) return clip;
  return nullptr;
}

// ---- preserving across a disable ----

void PreserveAnimatorOnDisable::Start() { animator_ = gameObject()->GetComponent<Animator>(); }

void PreserveAnimatorOnDisable::OnDisable() {
  Animator* a = animator_.Get();
  // Also returns while Start has not yet found the animator; nothing is saved then, and OnEnable
  // has nothing to restore.
  if (!a || !a->runtimeAnimatorController()) return;
  using T = Runtime::AnimatorControllerParameterType;
  for (const Runtime::AnimatorParameter& p : a->parameters()) {
    // Positional initialisation: it relies on Type and NameHash being the first two fields of
    // AnimParam.
    AnimParam saved{p.type, p.nameHash};
    // Triggers are recorded without data, so OnEnable skips them and a trigger pending at the
    // disable is not set again.
    saved.hasData = p.type != T::Trigger;
    saved.floatData = p.floatValue;
    saved.intData = p.intValue;
    saved.boolData = p.boolValue;
    parameters_.push_back(saved);
  }
  for (int layer = 0; layer < a->layerCount(); ++layer)
    layerState_.push_back(a->GetCurrentAnimatorStateInfo(layer).shortNameHash);
}

void PreserveAnimatorOnDisable::OnEnable() {
  Animator* a = animator_.Get();
  if (!a) return;
  using T = Runtime::AnimatorControllerParameterType;
  for (const AnimParam& p : parameters_) {
    if (!p.hasData) continue;
    switch (p.Type) {
      case T::Float: a->SetFloat(p.NameHash, p.floatData); break;
      case T::Int: a->SetInteger(p.NameHash, p.intData); break;
      case T::Bool: a->SetBool(p.NameHash, p.boolData); break;
      case T::Trigger: break;
    }
  }
  // Emptied after use because OnDisable appends; otherwise the next disable would add a second set
  // behind the old one.
  parameters_.clear();
  // The position in the list is the layer index, matching the order in which OnDisable stored the
  // hashes. Each state restarts at time 0: which state was playing is kept, but not how far it had
  // got.
  for (std::size_t layer = 0; layer < layerState_.size(); ++layer)
    a->Play(layerState_[layer], static_cast<int>(layer), 0.0f);
  layerState_.clear();
}

}  // namespace Vantor

// ---- guarded cross-fades ----

bool AnimatorExtensionsEx::HasController(const Animator& animator) { return animator.runtimeAnimatorController(); }

bool AnimatorExtensionsEx::Usable(const Animator& animator) {
  return animator.isActiveAndEnabled() && HasController(animator);
}

void AnimatorExtensionsEx::CrossFadeInFixedTimeEx(Animator& animator, int stateHashName, float fixedTransitionDuration,
                                                  int layer, float fixedTimeOffset, float normalizedTransitionTime) {
  if (!Usable(animator)) return;
  // The state is checked only when a specific layer is given; -1 is passed on unchecked.
  if (layer != -1 && !animator.HasState(layer, stateHashName)) return;
  animator.CrossFadeInFixedTime(stateHashName, fixedTransitionDuration, layer, fixedTimeOffset,
                                normalizedTransitionTime);
}

void AnimatorExtensionsEx::CrossFadeInFixedTimeEx(Animator& animator, std::string_view stateName,
                                                  float fixedTransitionDuration, int layer, float fixedTimeOffset,
                                                  float normalizedTransitionTime) {
  // Goes through the hash overload so that both forms share the same guards.
  CrossFadeInFixedTimeEx(animator, Animator::StringToHash(stateName), fixedTransitionDuration, layer, fixedTimeOffset,
                         normalizedTransitionTime);
}

void AnimatorExtensionsEx::UpdateEx(Animator& animator, float deltaTime) {
  if (Usable(animator)) animator.Update(deltaTime);
}

// ---- delayed start ----

void DelayAnimator::Start() {
  ani_ = gameObject()->GetComponent<Animator>();
  // The animator is held still from here until Update has counted out the delay.
  if (Animator* a = ani_.Get()) a->SetEnabled(false);
}

// Counts one fixed step per rendered frame, so the delay is a frame count.
void DelayAnimator::Update() {
  Animator* a = ani_.Get();
  if (!needDelay || !a) return;
  // With a fixed step of 0.02 and the default delay of 5, the animator starts after about 250
  // frames, however long those frames took. A startTime above 0 shortens the wait.
  startTime += Runtime::Time::fixedDeltaTime();
  if (startTime >= delayTime) {
    // Clearing the flag ends the counting, so the animator is enabled once and a later disable by
    // other code is not undone here.
    needDelay = false;
    a->SetEnabled(true);
  }
}

void DelayAnimator::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "delayTime", delayTime);
  Runtime::Visit(v, "startTime", startTime);
  Runtime::Visit(v, "needDelay", needDelay);
}

void RegisterAnimatorEventTypes() {
  // The static's initialiser runs once, so calling this again registers nothing twice.
  static const bool registered = [] {
    Runtime::AssetTypes::RegisterComponent<Vantor::PreserveAnimatorOnDisable>();
    Runtime::AssetTypes::RegisterComponent<Vantor::AnimatorOptimizer>();
    Runtime::AssetTypes::RegisterComponent<DelayAnimator>();
    Runtime::AssetTypes::Register<Vantor::AnimatorStateBehaviour>("Vantor.AnimatorStateBehaviour");
    Runtime::AssetTypes::Register<Vantor::AnimatorTimelineBehaviour>("Vantor.AnimatorTimelineBehaviour");
    Runtime::AssetTypes::Register<Vantor::AnimatorResetBehaviour>("Vantor.AnimatorResetBehaviour");
    return true;
  }();
  (void)registered;
}
