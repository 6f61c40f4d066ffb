/*
 * Works out the parameter values that the enabled volumes leave in a VolumeStack for one camera.
 * Volumes join and leave the manager's list through OnEnable, OnDisable and their destructor;
 * Update resets the stack's entries to defaults, then writes overrides into them. Parameters are
 * paired by index, so two components of one type must register the same parameters in the same
 * order.
 */
#include "runtime/render/volume.h"

#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace Runtime {

void VolumeComponent::SetAllOverridesTo(bool state) {
  for (VolumeParameterBase* p : parameters_) p->overrideState = state;
}

std::unique_ptr<VolumeComponent> VolumeComponent::Clone() const {
  std::unique_ptr<VolumeComponent> copy = MakeDefault();
  copy->active = active;
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    copy->parameters_[i]->SetValueFrom(*parameters_[i]);
    copy->parameters_[i]->overrideState = parameters_[i]->overrideState;
  }
  return copy;
}

VolumeProfile::VolumeProfile(const VolumeProfile& other) : ScriptableObject(other) {
  for (const auto& c : other.components_) components_.push_back(c->Clone());
}

Volume::~Volume() { VolumeManager::instance().Unregister(this); }

void Volume::OnEnable() { VolumeManager::instance().Register(this); }

void Volume::OnDisable() { VolumeManager::instance().Unregister(this); }

VolumeStack::Entry& VolumeStack::EntryFor(const VolumeComponent& component) {
  const std::type_index type = typeid(component);
  for (Entry& e : entries_)
    if (e.type == type) return e;
  // A new entry starts from fresh defaults, so one made halfway through Update needs no reset. The
  // push may move the entries, so a reference from an earlier call must not be kept.
  entries_.push_back({type, component.MakeDefault(), component.MakeDefault(), false});
  return entries_.back();
}

VolumeManager& VolumeManager::instance() {
  // Never deleted, so a Volume destroyed during static teardown can still unregister.
  static VolumeManager* const manager = new VolumeManager();
  return *manager;
}

void VolumeManager::Register(Volume* volume) {
  // A second registration is ignored: the volume keeps its place and is applied once.
  if (std::find(volumes_.begin(), volumes_.end(), volume) == volumes_.end()) volumes_.push_back(volume);
}

void VolumeManager::Unregister(Volume* volume) { std::erase(volumes_, volume); }

void VolumeManager::Update(VolumeStack& target, const Transform* trigger, int layerMask) {
  for (VolumeStack::Entry& e : target.entries_) {
    e.present = false;
    const auto& from = e.defaults->parameters();
    const auto& to = e.value->parameters();
    for (std::size_t i = 0; i < to.size(); ++i) to[i]->SetValueFrom(*from[i]);
  }
  for (Volume* volume : volumes_) {
    if (!volume->isActiveAndEnabled()) continue;
    VolumeProfile* profile = volume->sharedProfile();
    GameObject* go = volume->gameObject();
    // The layer is cut to 0..31 to keep the shift in range: layer 5 tests bit 32, so mask 33 lets
    // it through and mask 1 does not.
    if (!profile || !go || !(layerMask & (1 << (go->layer() & 31)))) continue;
    if (!volume->isGlobal && (!trigger || go->transform() != trigger)) continue;
    for (const auto& component : profile->components()) {
      if (!component->active) continue;
      VolumeStack::Entry& e = target.EntryFor(*component);
      e.present = true;
      const auto& from = component->parameters();
      const auto& to = e.value->parameters();
      for (std::size_t i = 0; i < to.size(); ++i)
        if (from[i]->overrideState) to[i]->SetValueFrom(*from[i]);
    }
  }
}

}  // namespace Runtime
