// Scene objects: a named node with a transform, components, active flags,
// layer and tag, living in a scene.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/scene/component.h"
#include "runtime/scene/object.h"

namespace Runtime {

class Transform;

class GameObject final : public Object {
  RUNTIME_TYPE(GameObject, Object)
 public:
  // Creates an active root object in the scene being loaded, else the active scene.
  static GameObject* Create(std::string name = "New Game Object");
  // Creates a root in the detached state: in no scene, never active in the
  // hierarchy (no callbacks, not found by Find), and so is every object
  // parented below it. Instantiate makes live copies.
  static GameObject* CreateDetached(std::string name);
  bool isDetached() const;

  Transform* transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Fires enable/disable callbacks down the hierarchy when the effective state changes.
  void SetActive(bool active);

  int layer() const { return layer_; }
  void SetLayer(int layer) {
    layer_ = layer;
    ++layerChanges_;
  }
  // Grows with every SetLayer: culled layers stay good while it holds.
  static std::uint64_t layerChangeCount() { return layerChanges_; }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  // The scene this object lives in (see scene.h); kPersistentScene once persistent.
  int sceneHandle() const { return scene_; }

  // Adds a component. When the object is active, Awake and OnEnable run at once.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto owned = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
    T* raw = owned.get();
    ObjectRegistryAdd(std::move(owned));
    Attach(raw, true);
    return raw;
  }
  // The first component that is a T (by type or by interface), else null.
  template <class T>
  T* GetComponent() const {
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
  template <class T>
  T* GetOrAddComponent() {
    if (T* existing = GetComponent<T>()) return existing;
    return AddComponent<T>();
  }
  // Adds the component with the "do not save" flag, or returns the existing one.
  template <class T>
  T* GetOrAddComponentDontSave() {
    T* c = GetOrAddComponent<T>();
    c->SetHideFlags(c->hideFlags() | HideFlags::DontSave);
    return c;
  }
  // Searches this object, then its ancestors.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  // Appends every T on this object and its ancestors, nearest first.
  template <class T>
  void GetComponentsInParent(std::vector<T*>& out, bool includeInactive = false) const;
  // Searches this object and its descendants, depth first.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    std::vector<T*> found;
    GetComponentsInChildren(found, includeInactive);
    return found.empty() ? nullptr : found.front();
  }

  const std::vector<Component*>& components() const { return components_; }

  // Finds an active object by name, or by a slash path from a root
  // ("GameRoot/UILayer"). Null when none.
  static GameObject* Find(std::string_view nameOrPath);
  // Every active object with this tag.
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  explicit GameObject(std::string name);

 protected:
  void OnObjectDestroy() override;

 private:
  friend class Transform;
  friend class Component;
  friend class SceneManager;
  friend GameObject* Instantiate(const GameObject*, Transform*, bool);
  friend void DontDestroyOnLoad(Object*);

  void Attach(Component* component, bool fireCallbacks);
  void Detach(Component* component);
  // Recomputes active-in-hierarchy here and below, firing callbacks.
  void RefreshActive();
  // Sets the flag and tells the components, before any callback runs.
  void SetActiveInHierarchy(bool active);
  void SetSceneRecursive(int scene);

  Transform* transform_ = nullptr;
  std::vector<Component*> components_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  static inline std::uint64_t layerChanges_ = 0;
  int scene_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool building_ = false;  // inside Instantiate: no callbacks yet
};

// Deep-copies a hierarchy: components are copied with their fields, assets
// stay shared, references into the copied hierarchy are remapped to the copy,
// and the copy's root is named "<name>(Clone)". Without a parent the copy
// keeps the original's world placement; with one it keeps the local values
// unless worldPositionStays.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                        bool worldPositionStays = false);

// Copies the component's whole object and returns the matching component.
template <class T>
T* Instantiate(const T* component, Transform* parent = nullptr, bool worldPositionStays = false);

// Keeps the root of the object alive across single scene loads.
void DontDestroyOnLoad(Object* object);

}  // namespace Runtime

#include "runtime/scene/transform.h"

namespace Runtime {

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (Transform* t = transform_; t; t = t->parent()) {
    GameObject* go = t->gameObject();
    if (!includeInactive && !go->activeInHierarchy()) continue;
    if (T* c = go->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInParent(std::vector<T*>& out, bool includeInactive) const {
  for (Transform* t = transform_; t; t = t->parent()) {
    GameObject* go = t->gameObject();
    if (!includeInactive && !go->activeInHierarchy()) continue;
    go->GetComponents(out);
  }
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  GetComponents(out);
  for (int i = 0; i < transform_->childCount(); ++i)
    transform_->GetChild(i)->gameObject()->GetComponentsInChildren(out, includeInactive);
}

template <class T>
T* Instantiate(const T* component, Transform* parent, bool worldPositionStays) {
  if (!component) return nullptr;
  const GameObject* source = component->gameObject();
  // Index of the component among its object's components of the same type.
  std::vector<T*> same;
  source->GetComponents(same);
  std::size_t index = 0;
  while (index < same.size() && same[index] != component) ++index;
  GameObject* copy = Instantiate(source, parent, worldPositionStays);
  if (!copy) return nullptr;
  std::vector<T*> copies;
  copy->GetComponents(copies);
  return index < copies.size() ? copies[index] : nullptr;
}

}  // namespace Runtime
