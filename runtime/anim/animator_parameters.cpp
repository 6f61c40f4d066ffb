// The animator's parameters, layer weights and recorded cross-fades.
#include "runtime/anim/animator_parameters.h"

#include <algorithm>

#include "runtime/anim/animator.h"
#include "runtime/log.h"

namespace Runtime {

// Each accessor runs this through Parameters(), so it has to be cheap when nothing changed: only
// the instance id is compared, with 0 for no controller. Defaults edited on the same controller
// are therefore not picked up. A different id drops every value and weight set so far.
void AnimatorParameterStore::Sync(const AnimatorController* controller, int layerCount) {
  const InstanceId id = controller ? controller->GetInstanceID() : 0;
  if (id != controller_) {
    controller_ = id;
    values_.clear();
    if (controller) {
      for (const AnimatorControllerParameter& p : controller->parameters()) {
        const bool isBool = p.type == AnimatorControllerParameterType::Bool;
        // Only a Bool takes defaultBool; a trigger starts unset whatever its default says.
        values_.push_back({Animator::StringToHash(p.name), p.type, p.defaultFloat, p.defaultInt,
                           isBool && p.defaultBool});
      }
    }
    // Emptying the weights makes the resize below treat the layers as new, so layer 0 gets its 1
    // again.
    weights_.clear();
  }
  // Three new layers give {1, 0, 0}. Growing from two to three keeps the two weights already set
  // and adds a 0; shrinking drops the last ones.
  if (static_cast<int>(weights_.size()) != layerCount) {
    const std::size_t had = weights_.size();
    weights_.resize(static_cast<std::size_t>(std::max(0, layerCount)), 0.0f);
    if (had == 0 && !weights_.empty()) weights_[0] = 1.0f;
  }
}

// The first match wins when two parameters share a hash. The pointer goes into values_, so it must
// not be held across a Sync that refills.
AnimatorParameter* AnimatorParameterStore::Find(int nameHash) {
  for (AnimatorParameter& p : values_)
    if (p.nameHash == nameHash) return &p;
  return nullptr;
}

const AnimatorParameter* AnimatorParameterStore::Find(int nameHash) const {
  // The cast selects the non-const overload, which changes nothing itself; without it this would
  // call itself forever.
  return const_cast<AnimatorParameterStore*>(this)->Find(nameHash);
}

// Syncing on access means a controller change needs no notice to the store. The store is mutable
// so that const getters can fill it too.
AnimatorParameterStore& Animator::Parameters() const {
  parameters_.Sync(BaseController(), static_cast<int>(layers_.size()));
  return parameters_;
}

namespace {
// The type check keeps GetBool from reading a trigger, as both kinds live in boolValue.
AnimatorParameter* Typed(AnimatorParameterStore& store, int hash, AnimatorControllerParameterType type) {
  AnimatorParameter* p = store.Find(hash);
  return p && p->type == type ? p : nullptr;
}
}  // namespace

float Animator::GetFloat(int nameHash) const {
  const AnimatorParameter* p = Typed(Parameters(), nameHash, AnimatorControllerParameterType::Float);
  return p ? p->floatValue : 0.0f;
}
void Animator::SetFloat(int nameHash, float value) {
  if (AnimatorParameter* p = Typed(Parameters(), nameHash, AnimatorControllerParameterType::Float)) p->floatValue = value;
}
int Animator::GetInteger(int nameHash) const {
  const AnimatorParameter* p = Typed(Parameters(), nameHash, AnimatorControllerParameterType::Int);
  return p ? p->intValue : 0;
}
void Animator::SetInteger(int nameHash, int value) {
  if (AnimatorParameter* p = Typed(Parameters(), nameHash, AnimatorControllerParameterType::Int)) p->intValue = value;
}
bool Animator::GetBool(int nameHash) const {
  const AnimatorParameter* p = Typed(Parameters(), nameHash, AnimatorControllerParameterType::Bool);
  return p && p->boolValue;
}
void Animator::SetBool(int nameHash, bool value) {
  if (AnimatorParameter* p = Typed(Parameters(), nameHash, AnimatorControllerParameterType::Bool)) p->boolValue = value;
}
void Animator::SetTrigger(int nameHash) {
  // The flag stays set through reads: IsTriggerSet does not consume it.
  if (AnimatorParameter* p = Typed(Parameters(), nameHash, AnimatorControllerParameterType::Trigger)) p->boolValue = true;
}
void Animator::ResetTrigger(int nameHash) {
  if (AnimatorParameter* p = Typed(Parameters(), nameHash, AnimatorControllerParameterType::Trigger)) p->boolValue = false;
}
bool Animator::IsTriggerSet(int nameHash) const {
  const AnimatorParameter* p = Typed(Parameters(), nameHash, AnimatorControllerParameterType::Trigger);
  return p && p->boolValue;
}
const std::vector<AnimatorParameter>& Animator::parameters() const { return Parameters().all(); }

float Animator::GetLayerWeight(int layerIndex) const {
  std::vector<float>& w = Parameters().weights();
  // Out of range reads as 0 without an error line, unlike the setter.
  if (layerIndex < 0 || layerIndex >= static_cast<int>(w.size())) return 0.0f;
  return w[static_cast<std::size_t>(layerIndex)];
}

void Animator::SetLayerWeight(int layerIndex, float weight) {
  std::vector<float>& w = Parameters().weights();
  if (layerIndex < 0 || layerIndex >= static_cast<int>(w.size())) {
    Debug::LogError(Format("Animator.SetLayerWeight: layer index {0} is out of bounds ({1} layers)", layerIndex,
                           static_cast<int>(w.size())));
    return;
  }
  // Stored as given, with no clamp to 0..1.
  w[static_cast<std::size_t>(layerIndex)] = weight;
}

void Animator::RecordCrossFade(const AnimatorCrossFade& fade) {
  constexpr std::size_t kKept = 16;
  // The 17th record pushes out the first, which keeps the list oldest first.
  if (crossFades_.size() >= kKept) crossFades_.erase(crossFades_.begin());
  crossFades_.push_back(fade);
}

void Animator::CrossFadeInFixedTime(int stateNameHash, float seconds, int layer, float fixedTimeOffset,
                                    float normalizedTransitionTime) {
  RecordCrossFade({stateNameHash, seconds, layer, fixedTimeOffset, normalizedTransitionTime});
  // Raised before the call below, so the four-argument form can tell that this cross-fade already
  // has its record. Four arguments select that overload, not this one again.
  crossFadeRecorded_ = true;
  CrossFadeInFixedTime(stateNameHash, seconds, layer, fixedTimeOffset);
}

}  // namespace Runtime
