/*
 * Leaves fading copies of a skinned mesh behind a moving character. ShowGhost picks the list for a
 * trail type and sets a deadline; LateUpdate then ends the trail, places the next ghost through
 * Place and fades those already placed. Ending a trail only hides its ghosts, so a later trail of
 * that type can move them. DestroyGhost is what frees them all, on a change of renderer or when
 * the component goes.
 */
#include "actors/render/character_ghost.h"

#include <algorithm>
#include <string>

#include "runtime/clock.h"
#include "runtime/log.h"
#include "runtime/render/shader_property_ids.h"

namespace {

// Ghosts returns a reference, so a type without a list needs an object that outlives the call.
const std::vector<CharacterGhost::GhostInfo> kNoGhosts;

float Now() { return Runtime::Time::realtimeSinceStartup(); }

}  // namespace

// The source renderer is left out too, so the copy's Start looks for its own. Trail state keeps
// its defaults: a copied list pointer would point into the other object's map.
CharacterGhost::CharacterGhost(const CharacterGhost& other)
    : MonoBehaviour(other),
      root_(other.root_),
      maxGhostTypeNum_(other.maxGhostTypeNum_),
      speedFactor_(other.speedFactor_),
      material_(other.material_) {}

CharacterGhost* CharacterGhost::Bind(Runtime::GameObject* go) {
  return go ? go->GetOrAddComponent<CharacterGhost>() : nullptr;
}

void CharacterGhost::SetMaterial(Runtime::Material* material) {
  if (material_.Get() == material) return;
  material_ = material;
}

// Place moves an existing ghost without baking it again, so ghosts baked from the former renderer
// have to go.
void CharacterGhost::SetSkinnedMeshRenderer(Runtime::SkinnedMeshRenderer* renderer) {
  skinnedMeshRenderer_ = renderer;
  skinnedMeshTransform_ = renderer ? renderer->transform() : nullptr;
  DestroyGhost();
}

// Uses find because operator[] would add an empty list for each type asked about.
const std::vector<CharacterGhost::GhostInfo>& CharacterGhost::Ghosts(int type) const {
  auto it = ghostListDict_.find(type);
  return it == ghostListDict_.end() ? kNoGhosts : it->second;
}

void CharacterGhost::ShowGhost(int type, int maxGhostNum, int maxConcurrentGhostNum, float timeInterval) {
  // -1 means "no trail", so a negative type is refused like one above the maximum.
  if (type > maxGhostTypeNum_ || type < 0) {
    Runtime::Debug::LogError(Runtime::Format("error ghost type, max:{} type:{}", maxGhostTypeNum_, type));
    return;
  }
  HideCurrent();
  // Replacing a running trail leaves the count alone, as that trail was already counted.
  if (curGhostType_ == -1) ++showingCount_;
  curGhostIdx_ = 0;
  curGhostType_ = type;
  // Map elements keep their address when other types are added, so this pointer holds until the
  // map is cleared.
  curGhostList_ = &ghostListDict_[type];
  curMaxGhostNum_ = maxGhostNum;
  curMaxConcurrentGhostNum_ = maxConcurrentGhostNum;
  ghostLastCreateTime_ = 0.0f;
  ghostInterval_ = timeInterval;
  // Five ghosts at 0.2 s put the deadline 0.8 s from now.
  hideGhostTime_ = Now() + static_cast<float>(maxGhostNum - 1) * timeInterval;
}

// Can only bring the end forward: with 0.5 s left, Stop(2) changes nothing, while Stop(0) ends the
// trail at the next LateUpdate.
void CharacterGhost::Stop(float time) {
  if (curGhostType_ == -1) return;
  hideGhostTime_ = std::min(hideGhostTime_, Now() + time);
}

void CharacterGhost::Start() {
  std::vector<Runtime::SkinnedMeshRenderer*> found;
  gameObject()->GetComponentsInChildren(found, false);
  // A renderer set before Start is kept.
  if (!skinnedMeshRenderer_ && !found.empty()) {
    skinnedMeshRenderer_ = found.front();
    skinnedMeshTransform_ = found.front()->transform();
  }
  alphaNameId_ = Runtime::ShaderPropertyIds::PropertyToID("_Alpha");
}

void CharacterGhost::LateUpdate() {
  if (curGhostType_ == -1 || !curGhostList_) return;
  const float now = Now();
  if (now >= hideGhostTime_) {
    // Counts trails that reached their deadline, also one moved up by Stop, but not those replaced
    // or destroyed.
    ++endedCount_;
    EndTrail();
    return;
  }
  // Places at most one ghost a frame; a long frame is not made up for.
  if (curGhostIdx_ < curMaxGhostNum_ && now - ghostLastCreateTime_ >= ghostInterval_) {
    ghostLastCreateTime_ = now;
    Place(now);
  }
  const std::string_view alpha = Runtime::ShaderPropertyIds::NameView(alphaNameId_);
  std::vector<GhostInfo>& list = *curGhostList_;
  // The list may hold more ghosts from a longer earlier trail; those stay hidden and are not
  // touched.
  const int shown = std::min<int>(curGhostIdx_, static_cast<int>(list.size()));
  // At a speed factor of 2.5 a ghost has alpha 0.5 after 0.2 s and 0 from 0.4 s on.
  for (int i = 0; i < shown; ++i) {
    if (Runtime::Material* m = list[i].Material.Get())
      m->SetFloat(alpha, std::clamp(1.0f - (now - list[i].ShowTime) * speedFactor_, 0.0f, 1.0f));
  }
}

// Puts the ghost at curGhostIdx_ where the skinned mesh is now: the one made
// for that place by an earlier trail, or a new one with the current pose.
void CharacterGhost::Place(float now) {
  Runtime::SkinnedMeshRenderer* renderer = skinnedMeshRenderer_.Get();
  Runtime::Transform* from = skinnedMeshTransform_.Get();
  if (!renderer || !from) return;  // nothing to copy: the trail shows nothing
  std::vector<GhostInfo>& list = *curGhostList_;
  const auto idx = static_cast<std::size_t>(curGhostIdx_);
  // A reused ghost keeps the pose it was first baked with; only its alpha, time, position and
  // rotation are renewed.
  if (idx < list.size() && list[idx].GameObject) {
    GhostInfo& ghost = list[idx];
    if (Runtime::Material* m = ghost.Material.Get())
      m->SetFloat(Runtime::ShaderPropertyIds::NameView(alphaNameId_), 1.0f);
    ghost.ShowTime = now;
    Runtime::GameObject* go = ghost.GameObject.Get();
    go->SetActive(true);
    go->transform()->SetPosition(from->position());
    go->transform()->SetRotation(from->rotation());
  } else {
    auto* go = Runtime::GameObject::Create("ghost" + std::to_string(curGhostIdx_));
    if (Runtime::Transform* parent = root_.Get()) go->transform()->SetParent(parent, false);
    auto* filter = go->AddComponent<Runtime::MeshFilter>();
    auto* meshRenderer = go->AddComponent<Runtime::MeshRenderer>();
    meshRenderer->SetShadowCastingMode(Runtime::ShadowCastingMode::Off);
    meshRenderer->SetReceiveShadows(false);
    auto* mesh = Runtime::New<Runtime::Mesh>(go->name());
    renderer->BakeMesh(mesh);
    filter->SetSharedMesh(mesh);
    Runtime::Material* copy = nullptr;
    if (Runtime::Material* templ = material_.Get()) {
      copy = static_cast<Runtime::Material*>(Runtime::CloneAsset(templ));
      meshRenderer->SetSharedMaterial(copy);
    }
    go->transform()->SetPosition(from->position());
    go->transform()->SetRotation(from->rotation());
    GhostInfo info(go, copy, now);
    info.mesh = mesh;
    if (idx < list.size()) {
      // Its object went elsewhere (a destroyed root): free what it left and take the place.
      Object::Destroy(list[idx].mesh.Get());
      Object::Destroy(list[idx].Material.Get());
      list[idx] = std::move(info);
    } else {
      // The index never passes the list's size, so the new entry lands exactly at curGhostIdx_.
      list.push_back(std::move(info));
    }
  }
  ++curGhostIdx_;
  ++placedCount_;
}

void CharacterGhost::HideCurrent() {
  if (!curGhostList_) return;
  for (GhostInfo& ghost : *curGhostList_)
    if (Runtime::GameObject* go = ghost.GameObject.Get()) go->SetActive(false);
  curGhostList_ = nullptr;
}

void CharacterGhost::EndTrail() {
  if (curGhostType_ != -1) --showingCount_;
  curGhostType_ = -1;
  HideCurrent();
}

// Frees every ghost made so far with its baked mesh and its material copy,
// so nothing outlives the component or the renderer it copied.
void CharacterGhost::DestroyGhost() {
  // Must come before the map is cleared, since it walks the current list and drops the pointer
  // into it.
  EndTrail();
  for (auto& [type, list] : ghostListDict_) {
    for (GhostInfo& ghost : list) {
      Object::Destroy(ghost.mesh.Get());
      Object::Destroy(ghost.Material.Get());
      Object::Destroy(ghost.GameObject.Get());
    }
  }
  ghostListDict_.clear();
}

void CharacterGhost::OnDestroy() { DestroyGhost(); }
