/*
 * Steps layered state machines through time and tells the behaviours of a state when it is
 * entered, updated and left. OnEnable builds the layers from the controller at the bottom of any
 * override chain and enters the default states; Play and CrossFadeInFixedTime then change states,
 * and Update moves time and ends blends. State times are normalized: 1 is one full length.
 * Behaviours may change the animator while it is calling them, so Update, CrossFadeInFixedTime and
 * EnterDefaults check generation_ and layerCount() before they go on. AnimatorSequencer drives the
 * same calls in chained steps.
 */
#include "runtime/anim/animator.h"

#include <algorithm>
#include <array>
#include <utility>

#include "runtime/engine.h"

namespace Runtime {

int Animator::StringToHash(std::string_view name) {
  // FNV-1a: stable for the process and across runs.
  std::uint32_t h = 2166136261u;
  for (char c : name) {
    // The cast keeps bytes from 0x80 up from being sign-extended, so the hash does not depend on
    // whether char is signed. The multiplication wraps modulo 2^32.
    h ^= static_cast<std::uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

bool AnimatorStateInfo::IsName(std::string_view name) const { return shortNameHash == Animator::StringToHash(name); }

void AnimatorControllerPlayable::GetCurrentAnimatorClipInfo(int layerIndex, std::vector<AnimatorClipInfo>& out) const {
  if (animator_) {
    animator_->GetCurrentAnimatorClipInfo(layerIndex, out);
  } else {
    out.clear();
  }
}

void AnimatorControllerPlayable::GetNextAnimatorClipInfo(int layerIndex, std::vector<AnimatorClipInfo>& out) const {
  if (animator_) {
    animator_->GetNextAnimatorClipInfo(layerIndex, out);
  } else {
    out.clear();
  }
}

Animator::~Animator() {
  if (registered_ && Engine::Current()) Engine::Current()->UnregisterAnimator(this);
}

int Animator::layerCount() const {
  // The layers point into the controller's data, so they are dropped once the controller is gone.
  // This does not raise generation_, which is why callers also test layerCount() after callbacks.
  if (!layers_.empty() && !base_) layers_.clear();
  return static_cast<int>(layers_.size());
}

// Raising generation_ makes an Update that is under way stop. While the animator is not
// registered, the layers stay empty until OnEnable builds them.
void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller) {
  controller_ = controller;
  layers_.clear();
  ++generation_;
  if (registered_) EnterDefaults();
}

const AnimatorController* Animator::BaseController() const {
  const RuntimeAnimatorController* c = controller_.Get();
  // The limit ends a chain of overrides that loops back on itself; a base controller is found
  // behind at most seven overrides.
  for (int depth = 0; c && depth < 8; ++depth) {
    if (const auto* base = dynamic_cast<const AnimatorController*>(c)) return base;
    const auto* over = dynamic_cast<const AnimatorOverrideController*>(c);
    c = over ? over->runtimeAnimatorController() : nullptr;
  }
  return nullptr;
}

void Animator::BuildLayers() {
  layers_.clear();
  ++generation_;
  const AnimatorController* base = BaseController();
  base_ = const_cast<AnimatorController*>(base);
  if (!base) return;
  for (const AnimatorLayerData& data : base->layers()) layers_.push_back(LayerState{&data});
}

void Animator::EnterDefaults() {
  BuildLayers();
  const unsigned generation = generation_;
  for (int i = 0; i < layerCount() && generation == generation_; ++i) {
    LayerState& layer = layers_[static_cast<std::size_t>(i)];
    const int count = static_cast<int>(layer.data->states.size());
    if (count == 0) continue;
    layer.current = std::clamp(layer.data->defaultState, 0, count - 1);
    layer.currentTime = 0.0f;
    CallBehaviours(Call::Enter, i, layer.current, 0.0f);
  }
}

// Tries the state's own length, then its first clip (or the override put in its slot), then 1
// second. The result is always positive, and callers divide by it.
float Animator::StateLength(const AnimatorStateData& state) const {
  if (state.length > 0.0f) return state.length;
  if (!state.clips.empty() && state.clips[0]) {
    const AnimationClip* clip = state.clips[0].Get();
    if (const auto* over = dynamic_cast<const AnimatorOverrideController*>(controller_.Get()))
      if (const AnimationClip* slot = over->GetOverride(clip)) clip = slot;
    if (clip->length() > 0.0f) return clip->length();
  }
  return 1.0f;
}

// A negative state means none and gives an empty info. Other values must be valid indices in that
// layer, as FindState returns them.
AnimatorStateInfo Animator::Info(int layerIndex, int state, float time) const {
  if (layerIndex < 0 || layerIndex >= layerCount() || state < 0) return {};
  const AnimatorStateData& data = layers_[static_cast<std::size_t>(layerIndex)].data->states[static_cast<std::size_t>(state)];
  return AnimatorStateInfo{StringToHash(data.name), time, StateLength(data), data.speed, data.loop};
}

void Animator::ClipInfo(int layerIndex, int state, float weight, std::vector<AnimatorClipInfo>& out) const {
  out.clear();
  if (layerIndex < 0 || layerIndex >= layerCount() || state < 0) return;
  const AnimatorStateData& data = layers_[static_cast<std::size_t>(layerIndex)].data->states[static_cast<std::size_t>(state)];
  if (data.clips.empty()) return;
  // The weight is split evenly: 0.6 over three clips gives 0.2 each. Null entries count in the
  // division but are not reported.
  const float each = weight / static_cast<float>(data.clips.size());
  for (const auto& clip : data.clips)
    if (clip) out.push_back(AnimatorClipInfo{clip.Get(), each});
}

void Animator::GetCurrentAnimatorClipInfo(int layerIndex, std::vector<AnimatorClipInfo>& out) const {
  if (layerIndex < 0 || layerIndex >= layerCount()) return out.clear();
  const LayerState& l = layers_[static_cast<std::size_t>(layerIndex)];
  // Share of the next state, 0 outside a transition. After 0.1 s of a 0.4 s blend it is 0.25, so
  // the current state keeps 0.75.
  const float blend = l.next >= 0 && l.blendSeconds > 0.0f ? std::min(1.0f, l.blendElapsed / l.blendSeconds) : 0.0f;
  ClipInfo(layerIndex, l.current, 1.0f - blend, out);
}

void Animator::GetNextAnimatorClipInfo(int layerIndex, std::vector<AnimatorClipInfo>& out) const {
  if (layerIndex < 0 || layerIndex >= layerCount()) return out.clear();
  const LayerState& l = layers_[static_cast<std::size_t>(layerIndex)];
  const float blend = l.blendSeconds > 0.0f ? std::min(1.0f, l.blendElapsed / l.blendSeconds) : 1.0f;
  ClipInfo(layerIndex, l.next, blend, out);
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layerIndex) const {
  std::vector<AnimatorClipInfo> out;
  GetCurrentAnimatorClipInfo(layerIndex, out);
  return out;
}

std::vector<AnimatorClipInfo> Animator::GetNextAnimatorClipInfo(int layerIndex) const {
  std::vector<AnimatorClipInfo> out;
  GetNextAnimatorClipInfo(layerIndex, out);
  return out;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layerIndex) const {
  if (layerIndex < 0 || layerIndex >= layerCount()) return {};
  const LayerState& l = layers_[static_cast<std::size_t>(layerIndex)];
  return Info(layerIndex, l.current, l.currentTime);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layerIndex) const {
  if (layerIndex < 0 || layerIndex >= layerCount()) return {};
  const LayerState& l = layers_[static_cast<std::size_t>(layerIndex)];
  return Info(layerIndex, l.next, l.nextTime);
}

float Animator::TransitionRemaining(int layerIndex) const {
  if (!IsInTransition(layerIndex)) return 0.0f;
  const LayerState& l = layers_[static_cast<std::size_t>(layerIndex)];
  return std::max(0.0f, l.blendSeconds - l.blendElapsed);
}

bool Animator::IsInTransition(int layerIndex) const {
  return layerIndex >= 0 && layerIndex < layerCount() && layers_[static_cast<std::size_t>(layerIndex)].next >= 0;
}

int Animator::FindState(int layerIndex, int hash) const {
  if (layerIndex < 0 || layerIndex >= layerCount()) return -1;
  const auto& states = layers_[static_cast<std::size_t>(layerIndex)].data->states;
  for (std::size_t i = 0; i < states.size(); ++i)
    if (StringToHash(states[i].name) == hash) return static_cast<int>(i);
  return -1;
}

int Animator::LayerOf(int hash) const {
  for (int i = 0; i < layerCount(); ++i)
    if (HasState(i, hash)) return i;
  return -1;
}

bool Animator::HasState(int layerIndex, int stateNameHash) const { return FindState(layerIndex, stateNameHash) >= 0; }

// A negative layer means the first one that has the state; an unknown state changes nothing. The
// layer is fully updated before the callbacks, and the old states and times are copied, because
// behaviours may rebuild layers_ and leave l dangling.
void Animator::Play(int stateNameHash, int layer, float normalizedTime) {
  if (layer < 0) layer = LayerOf(stateNameHash);
  const int state = FindState(layer, stateNameHash);
  if (state < 0) return;
  LayerState& l = layers_[static_cast<std::size_t>(layer)];
  const int from = l.current, next = l.next;
  const float fromTime = l.currentTime, nextTime = l.nextTime;
  l.current = state;
  l.currentTime = normalizedTime;
  l.next = -1;
  l.blendSeconds = l.blendElapsed = 0.0f;
  if (from >= 0) CallBehaviours(Call::Exit, layer, from, fromTime);
  if (next >= 0) CallBehaviours(Call::Exit, layer, next, nextTime);
  CallBehaviours(Call::Enter, layer, state, normalizedTime);
}

void Animator::CrossFadeInFixedTime(int stateNameHash, float seconds, int layer, float fixedTimeOffset) {
  // A set crossFadeRecorded_ means this call is already recorded; the flag is cleared here, so it
  // covers one call.
  if (!std::exchange(crossFadeRecorded_, false)) RecordCrossFade({stateNameHash, seconds, layer, fixedTimeOffset, 0.0f});
  if (layer < 0) layer = LayerOf(stateNameHash);
  const int state = FindState(layer, stateNameHash);
  if (state < 0) return;
  LayerState& l = layers_[static_cast<std::size_t>(layer)];
  if (l.current < 0) return Play(stateNameHash, layer, 0.0f);
  if (l.next >= 0) {
    const unsigned generation = generation_;
    // A new fade replaces the one under way: the old target gets its Exit, while the current state
    // stays the one to blend from.
    CallBehaviours(Call::Exit, layer, l.next, l.nextTime);
    if (generation != generation_ || layerCount() == 0) return;
  }
  const float length = StateLength(l.data->states[static_cast<std::size_t>(state)]);
  l.next = state;
  // Seconds to normalized time: an offset of 0.5 s in a 2 s state gives 0.25.
  l.nextTime = fixedTimeOffset / length;
  l.blendSeconds = std::max(0.0f, seconds);
  l.blendElapsed = 0.0f;
  CallBehaviours(Call::Enter, layer, state, l.nextTime);
}

void Animator::Update(float deltaTime) {
  const float dt = deltaTime * speed_;
  const unsigned generation = generation_;
  // A behaviour may re-point the animator or end its controller: then stop.
  for (int i = 0; i < layerCount() && generation == generation_; ++i) {
    LayerState& l = layers_[static_cast<std::size_t>(i)];
    if (l.current < 0) continue;
    const auto& states = l.data->states;
    const AnimatorStateData& cur = states[static_cast<std::size_t>(l.current)];
    // With a deltaTime of 0.1, an animator speed of 2 and a state of length 0.5 and speed 1, the
    // time grows by 0.4.
    l.currentTime += dt * cur.speed / StateLength(cur);
    if (l.next >= 0) {
      const AnimatorStateData& next = states[static_cast<std::size_t>(l.next)];
      l.nextTime += dt * next.speed / StateLength(next);
      l.blendElapsed += dt;
      // The target becomes current and keeps its time. It gets no Enter here, since that was sent
      // when the fade began. A blend of 0 seconds ends on the next step.
      if (l.blendElapsed >= l.blendSeconds) {
        const int from = l.current;
        const float fromTime = l.currentTime;
        l.current = l.next;
        l.currentTime = l.nextTime;
        l.next = -1;
        l.blendSeconds = l.blendElapsed = 0.0f;
        CallBehaviours(Call::Exit, i, from, fromTime);
        if (generation != generation_ || layerCount() == 0) return;
      }
    }
    // Copied after the possible switch, so both Update calls get this step's values even if the
    // first one starts another state.
    const int current = l.current, next = l.next;
    const float currentTime = l.currentTime, nextTime = l.nextTime;
    if (current >= 0) CallBehaviours(Call::Update, i, current, currentTime);
    if (generation != generation_ || layerCount() == 0) return;
    if (next >= 0) CallBehaviours(Call::Update, i, next, nextTime);
  }
}

void Animator::CallBehaviours(Call call, int layerIndex, int state, float time) {
  if (layerIndex < 0 || layerIndex >= layerCount() || state < 0) return;
  // The behaviours may destroy or re-point this animator; work on a copy of
  // their ids (up to eight on the stack, so that a frame step allocates nothing).
  const std::vector<Ref<StateMachineBehaviour>>& live =
      layers_[static_cast<std::size_t>(layerIndex)].data->states[static_cast<std::size_t>(state)].behaviours;
  if (live.empty()) return;
  constexpr std::size_t kInline = 8;
  std::array<InstanceId, kInline> inlineIds{};
  std::vector<InstanceId> heapIds;
  InstanceId* ids = inlineIds.data();
  if (live.size() > kInline) {
    heapIds.resize(live.size());
    ids = heapIds.data();
  }
  const std::size_t count = live.size();
  for (std::size_t i = 0; i < count; ++i) ids[i] = live[i] ? live[i].Get()->GetInstanceID() : 0;
  // Built before the first callback: the behaviours all get the same values, and neither live nor
  // the layers are read here once callbacks begin.
  const AnimatorStateInfo info = Info(layerIndex, state, time);
  const AnimatorControllerPlayable playable(this);
  for (std::size_t i = 0; i < count; ++i) {
    // One destroyed by an earlier behaviour is no longer found by its id.
    auto* b = ids[i] ? static_cast<StateMachineBehaviour*>(ObjectRegistry::Find(ids[i])) : nullptr;
    if (!b) continue;
    switch (call) {
      case Call::Enter: b->OnStateEnter(*this, info, layerIndex, playable); break;
      case Call::Update: b->OnStateUpdate(*this, info, layerIndex, playable); break;
      case Call::Exit: b->OnStateExit(*this, info, layerIndex, playable); break;
    }
  }
}

// Enabling again rebuilds the layers and starts from the default states; earlier progress is lost.
// Registration needs an engine, entering the defaults does not.
void Animator::OnEnable() {
  if (!registered_ && Engine::Current()) {
    Engine::Current()->RegisterAnimator(this);
    registered_ = true;
  }
  EnterDefaults();
}

void Animator::OnDisable() {
  if (registered_ && Engine::Current()) Engine::Current()->UnregisterAnimator(this);
  // Cleared so that OnDestroy or the destructor after this does not unregister again.
  registered_ = false;
}

void Animator::OnDestroy() { OnDisable(); }

AnimatorSequencer& AnimatorSequencer::Enter(std::string_view state, float normalizedTime) {
  animator_.Play(state, layer_, normalizedTime);
  return *this;
}

AnimatorSequencer& AnimatorSequencer::AdvanceTo(float normalizedTime) {
  const AnimatorStateInfo info = animator_.GetCurrentAnimatorStateInfo(layer_);
  const float rate = animator_.speed() * info.speed;
  if (rate <= 0.0f || info.length <= 0.0f) return *this;
  // The inverse of Update's step: going from 0.25 to 0.75 in a state of length 2 at rate 2 takes
  // 0.5 s. A target already passed gives a step of 0, which still calls the behaviours. Update
  // moves the other layers too.
  animator_.Update(std::max(0.0f, normalizedTime - info.normalizedTime) * info.length / rate);
  return *this;
}

AnimatorSequencer& AnimatorSequencer::BlendTo(std::string_view state, float seconds) {
  animator_.CrossFadeInFixedTime(Animator::StringToHash(state), seconds, layer_);
  return *this;
}

AnimatorSequencer& AnimatorSequencer::Leave() {
  if (!animator_.IsInTransition(layer_)) return *this;
  // Whatever is left of the blend, in one step.
  const float rate = animator_.speed() > 0.0f ? animator_.speed() : 1.0f;
  // Update multiplies by the speed, so it is divided out here: 0.3 s left at speed 2 needs a step
  // of 0.15 s.
  animator_.Update(animator_.TransitionRemaining(layer_) / rate);
  return *this;
}

}  // namespace Runtime
