/*
 * Builds, activates, searches, copies and destroys scene objects. The object registry owns objects
 * and components; a GameObject holds plain pointers to its components, with its transform attached
 * first. RefreshActive works out whether an object is active in the hierarchy, runs the callbacks
 * that follow from a change and passes it down to the children. Code that changes something this
 * depends on must call it afterwards, as Create, SetActive and Instantiate do.
 */
#include "runtime/scene/game_object.h"

#include <algorithm>
#include <unordered_map>

#include "runtime/engine.h"
#include "runtime/field_visitor.h"
#include "runtime/log.h"
#include "runtime/scene/scene.h"

namespace Runtime {

GameObject::GameObject(std::string name) : Object(std::move(name)) {}

GameObject* GameObject::Create(std::string name) {
  GameObject* go = New<GameObject>(std::move(name));
  go->scene_ = SceneManager::CurrentSceneHandle();
  auto transform = std::unique_ptr<Transform>(new Transform());
  // The raw pointer is taken before ownership moves to the registry. Attaching the transform
  // before anything else puts it at index 0, which OnObjectDestroy relies on to destroy it last.
  go->transform_ = transform.get();
  ObjectRegistryAdd(std::move(transform));
  go->Attach(go->transform_, false);
  go->RefreshActive();
  return go;
}

GameObject* GameObject::CreateDetached(std::string name) {
  GameObject* go = New<GameObject>(std::move(name));
  // This scene keeps the object inactive whatever its own flag says, so components attached to it
  // get no Awake or OnEnable.
  go->scene_ = kDetachedScene;
  auto transform = std::unique_ptr<Transform>(new Transform());
  go->transform_ = transform.get();
  ObjectRegistryAdd(std::move(transform));
  go->Attach(go->transform_, false);
  return go;
}

bool GameObject::isDetached() const { return scene_ == kDetachedScene; }

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive();
}

void GameObject::Attach(Component* component, bool fireCallbacks) {
  component->gameObject_ = this;
  components_.push_back(component);
  if (auto* mb = dynamic_cast<MonoBehaviour*>(component)) {
    if (Engine* engine = Engine::Current()) engine->RegisterBehaviour(mb);
  }
  if (!fireCallbacks || !activeInHierarchy_) return;
  // Awake may destroy the component or deactivate the object, so both are tested again before
  // OnEnable. If Awake switched the component off and on, SetEnabled has already run OnEnable and
  // enableCalled_ prevents a second call.
  Ref<Component> alive(component);
  component->awoken_ = true;
  component->Awake();
  if (alive && activeInHierarchy_ && component->IsEnabledSelf() && !component->enableCalled_) {
    component->enableCalled_ = true;
    component->OnEnable();
  }
}

void GameObject::Detach(Component* component) {
  components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
}

void GameObject::RefreshActive() {
  Transform* parent = transform_->parent();
  bool parentActive = parent ? parent->gameObject()->activeInHierarchy_ : true;
  // All four conditions must hold: an object with its own flag set under an inactive parent is
  // still inactive.
  bool now = activeSelf_ && parentActive && !building_ && scene_ != kDetachedScene;
  if (now == activeInHierarchy_) return;
  // The new state is stored before any callback, so callbacks and nested calls see it.
  SetActiveInHierarchy(now);
  Ref<GameObject> self(this);
  // Callbacks may add or destroy components: walk by index and re-check.
  for (std::size_t i = 0; i < components_.size() && self; ++i) {
    Component* c = components_[i];
    Ref<Component> alive(c);
    if (now) {
      if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
      }
      // A component added by an earlier callback has had its own calls from Attach; the two flags
      // keep this walk from repeating them.
      if (alive && activeInHierarchy_ && c->IsEnabledSelf() && !c->enableCalled_) {
        c->enableCalled_ = true;
        c->OnEnable();
      }
    } else {
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        c->OnDisable();
      }
      if (alive) {
        // Applies to disabled behaviours too: their routines also end when the object goes
        // inactive.
        if (auto* mb = dynamic_cast<MonoBehaviour*>(c)) mb->StopAllRoutines();
      }
    }
  }
  if (!self) return;
  // A child whose own state does not change returns early, so the branch below a switched-off
  // child is not walked.
  for (std::size_t i = 0; i < transform_->children_.size(); ++i) {
    transform_->children_[i]->gameObject()->RefreshActive();
  }
}

void GameObject::SetActiveInHierarchy(bool active) {
  activeInHierarchy_ = active;
  for (Component* c : components_) c->ActiveOrEnabledChanged();
}

void GameObject::SetSceneRecursive(int scene) {
  // Changes the scene handle alone. Activity depends on it too, so a move into or out of the
  // detached scene takes effect only at the next RefreshActive.
  scene_ = scene;
  for (Transform* child : transform_->children_) child->gameObject()->SetSceneRecursive(scene);
}

void GameObject::OnObjectDestroy() {
  // Children first, then components newest first, the transform last.
  while (!transform_->children_.empty()) DestroyImmediate(transform_->children_.back()->gameObject());
  if (activeInHierarchy_) {
    // Every enabled component gets OnDisable before the first one is destroyed, and while the
    // object still counts as active. Clearing the flag stops Component::OnObjectDestroy from
    // calling it again.
    for (std::size_t i = components_.size(); i-- > 0;) {
      Component* c = components_[i];
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        c->OnDisable();
      }
    }
    SetActiveInHierarchy(false);
  }
  while (components_.size() > 1) DestroyImmediate(components_.back());
  // The one component left is the transform.
  if (!components_.empty()) {
    Transform* t = transform_;
    DestroyImmediate(t);
  }
  components_.clear();
  transform_ = nullptr;
}

namespace {

bool NameMatches(const GameObject* go, std::string_view name) { return go->name() == name; }

}  // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) {
  if (nameOrPath.empty()) return nullptr;
  bool isPath = nameOrPath.find('/') != std::string_view::npos;
  if (!isPath) {
    // A plain name matches at any depth; the first match in the registry's snapshot wins.
    for (Object* o : ObjectRegistry::Snapshot()) {
      auto* go = dynamic_cast<GameObject*>(o);
      if (go && go->activeInHierarchy_ && !go->IsDestroyPending() && NameMatches(go, nameOrPath)) return go;
    }
    return nullptr;
  }
  if (nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
  // For "/A/B/C" the leading slash is gone by now, so rootName is "A" and rest is "B/C". For "A"
  // or "A/" rest is empty and the root itself is the answer.
  std::size_t slash = nameOrPath.find('/');
  std::string_view rootName = nameOrPath.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
  for (Object* o : ObjectRegistry::Snapshot()) {
    auto* go = dynamic_cast<GameObject*>(o);
    // Several roots may share a name: when the rest of the path is not found under one, the next
    // is tried.
    if (!go || go->transform_->parent() || !go->activeInHierarchy_ || !NameMatches(go, rootName)) continue;
    if (rest.empty()) return go;
    Transform* found = go->transform_->Find(rest);
    if (found && found->gameObject()->activeInHierarchy_) return found->gameObject();
  }
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (Object* o : ObjectRegistry::Snapshot()) {
    auto* go = dynamic_cast<GameObject*>(o);
    if (go && go->activeInHierarchy_ && go->tag_ == tag) out.push_back(go);
  }
  return out;
}

namespace {

// Points references into the original hierarchy at their copies.
class RemapVisitor final : public FieldVisitor {
 public:
  explicit RemapVisitor(const std::unordered_map<const Object*, Object*>& map) : map_(map) {}
  void Field(const char*, RefBase& ref, const Type& type) override {
    Object* target = ref.GetObject();
    if (!target) return;
    // A target outside the copied hierarchy has no entry, so the copy goes on sharing it with the
    // original.
    auto it = map_.find(target);
    if (it != map_.end() && it->second->GetType().IsA(type)) ref.Reset(it->second);
  }

 private:
  const std::unordered_map<const Object*, Object*>& map_;
};

}  // namespace

// Works in four stages: copy every object and component, redirect references among the copies,
// place the root, then activate. Returns null for an original that is null, about to be destroyed
// or without a transform.
GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
  if (!original || original->IsDestroyPending() || !original->transform()) return nullptr;
  std::unordered_map<const Object*, Object*> map;
  std::vector<GameObject*> copies;
  std::vector<Component*> copiedComponents;

  // Breadth first: a parent is copied before its children, children in order.
  std::vector<const GameObject*> order{original};
  // The list grows while it is walked, so it is read by index; an iterator would not survive the
  // push at the end of the body.
  for (std::size_t i = 0; i < order.size(); ++i) {
    const GameObject* source = order[i];
    const Transform* st = source->transform();
    GameObject* copy = New<GameObject>(source->name());
    copy->SetHideFlags(source->hideFlags());
    copy->SetLayer(source->layer());
    copy->SetTag(source->tag());
    copy->building_ = true;  // no callbacks until the whole copy exists
    copy->activeSelf_ = source->activeSelf();
    copy->scene_ = SceneManager::CurrentSceneHandle();
    map[source] = copy;
    copies.push_back(copy);

    auto transform = std::unique_ptr<Transform>(new Transform());
    copy->transform_ = transform.get();
    ObjectRegistryAdd(std::move(transform));
    copy->Attach(copy->transform_, false);
    copy->transform_->localPosition_ = st->localPosition();
    copy->transform_->localRotation_ = st->localRotation();
    copy->transform_->localScale_ = st->localScale();
    map[st] = copy->transform_;
    // Breadth-first order guarantees that the parent's copy is already in the map. The root is
    // skipped because its source parent is not part of the copy.
    if (i > 0) copy->transform_->LinkParent(static_cast<Transform*>(map.at(st->parent())));

    for (Component* c : source->components()) {
      if (c == st) continue;
      std::unique_ptr<Object> clone = c->CloneObject();
      // A component that cannot be cloned is left out and gets no map entry, so copied references
      // to it still point at the original.
      if (!clone) {
        Debug::LogError(Format("Instantiate: component {0} on {1} cannot be copied", c->GetType().Name(),
                               source->name()));
        continue;
      }
      auto* component = static_cast<Component*>(clone.get());
      ObjectRegistryAdd(std::move(clone));
      copy->Attach(component, false);
      map[c] = component;
      copiedComponents.push_back(component);
    }
    for (int c = 0; c < st->childCount(); ++c) order.push_back(st->GetChild(c)->gameObject());
  }

  // Has to wait until all copies exist, since a reference may point to an object copied later.
  RemapVisitor remap(map);
  for (Component* c : copiedComponents) c->VisitFields(remap);

  GameObject* root = copies.front();
  root->SetName(original->name() + "(Clone)");
  Transform* rt = root->transform_;
  const Transform* ot = original->transform();
  if (parent) {
    rt->LinkParent(parent);
    // Without this the copy keeps the original's local values under the new parent. With it, world
    // rotation and position are restored, but scale is not adjusted.
    if (worldPositionStays) {
      rt->SetRotation(ot->rotation());
      rt->SetPosition(ot->position());
    }
    root->SetSceneRecursive(parent->gameObject()->sceneHandle());
  } else {
    // With no parent, local and world values are the same, so the original's world values are
    // stored. An original at local x 2 under an unrotated, unscaled parent at x 10 gives a copy at
    // x 12.
    rt->localPosition_ = ot->position();
    rt->localRotation_ = ot->rotation();
    rt->localScale_ = ot->lossyScale();
  }
  // Cleared on all copies before the refresh; a child still marked as building would stay inactive
  // when the walk from the root reaches it.
  for (GameObject* copy : copies) copy->building_ = false;
  root->RefreshActive();
  return root;
}

void DontDestroyOnLoad(Object* object) {
  GameObject* go = dynamic_cast<GameObject*>(object);
  if (!go) {
    if (auto* c = dynamic_cast<Component*>(object)) go = c->gameObject();
  }
  if (!go) return;
  // The whole hierarchy moves, even when a child was passed; that case only adds a warning.
  GameObject* root = go->transform()->root()->gameObject();
  if (root != go) Debug::LogWarning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
  root->SetSceneRecursive(kPersistentScene);
}

}  // namespace Runtime
