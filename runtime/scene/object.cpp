/*
 * Owns engine objects in one map keyed by instance id and takes them down in a fixed order. An
 * object gets its id and link in the constructor, its owner and live count in ObjectRegistry::Add,
 * and its end in DestroyImmediate, called directly or by FlushPendingDestroys for queued objects.
 * Handles reach it through a counted link, which is cut before deletion but stays allocated until
 * the last handle lets go.
 */
#include "runtime/scene/object.h"

#include <map>

#include "runtime/log.h"

namespace Runtime {
namespace {

std::vector<const Type*>& AllTypes() {
  static auto* types = new std::vector<const Type*>();
  return *types;
}

struct Registry {
  std::map<InstanceId, std::unique_ptr<Object>> objects;  // ids grow: creation order
  std::vector<RefBase> pendingDestroys;
  InstanceId nextId = 1;
};

Registry& TheRegistry() {
  // Allocated once and not deleted, so code that runs during static destruction can still reach
  // it.
  static auto* registry = new Registry();
  return *registry;
}

}  // namespace

Type::Type(const char* name, const Type* base, const std::type_info* declaredBy, std::uint32_t frameCallbacks)
    : name_(name), base_(base), declaredBy_(declaredBy), frameCallbacks_(frameCallbacks) {
  AllTypes().push_back(this);
}

bool Type::IsA(const Type& other) const {
  for (const Type* t = this; t; t = t->base_)
    if (t == &other) return true;
  return false;
}

const std::vector<const Type*>& Type::All() { return AllTypes(); }

// The stored counts are per exact type, so derived types are added here. A type missing from the
// list has no registered objects, because ObjectRegistry::Add calls GetType, which creates the
// record.
int LiveObjects(const Type& type) {
  int count = 0;
  for (const Type* t : AllTypes())
    if (t->IsA(type)) count += t->LiveCount();
  return count;
}

const Type& Object::StaticType() {
  static const Type type("Object", nullptr);
  return type;
}

// The link starts at one reference, the object's own share, so it cannot be freed while the object
// exists, even with no handles.
Object::Object(std::string name)
    : link_(new detail::ObjectLink{this, 1}), id_(TheRegistry().nextId++), name_(std::move(name)) {}

Object::Object(const Object& other)
    : link_(new detail::ObjectLink{this, 1}),
      id_(TheRegistry().nextId++),
      name_(other.name_),
      hideFlags_(other.hideFlags_) {}

Object::~Object() {
  link_->object = nullptr;
  if (--link_->refs == 0) delete link_;
}

void RefBase::Release() {
  if (link_ && --link_->refs == 0) delete link_;
  link_ = nullptr;
}

void Object::Destroy(Object* object) {
  // An object is queued once however often this is called, and not at all once its destruction has
  // begun.
  if (!object || object->destroyPending_ || object->destroying_) return;
  object->destroyPending_ = true;
  TheRegistry().pendingDestroys.emplace_back(object);
}

void Object::DestroyImmediate(Object* object) {
  if (!object || object->destroying_) return;
  // Set before the callback, so a nested DestroyImmediate on the same object returns at once and
  // OnObjectDestroy runs a single time.
  object->destroying_ = true;
  object->OnObjectDestroy();
  if (object->registered_) {
    ObjectRegistry::Remove(object);  // deletes it
  }
}

void ObjectRegistryAdd(std::unique_ptr<Object> object) { ObjectRegistry::Add(std::move(object)); }

void ObjectRegistry::Add(std::unique_ptr<Object> object) {
  Object* raw = object.get();
  raw->registered_ = true;
  ++const_cast<Type&>(raw->GetType()).live_;
  TheRegistry().objects.emplace(raw->id_, std::move(object));
}

void ObjectRegistry::Remove(Object* object) {
  auto& objects = TheRegistry().objects;
  auto it = objects.find(object->id_);
  if (it == objects.end()) return;
  // Must come before the delete: GetType is virtual and needs the complete object to find the
  // right counter.
  --const_cast<Type&>(object->GetType()).live_;
  // Null the handles before the destructor runs, so nothing reaches a half-dead object.
  object->link_->object = nullptr;
  // Ownership leaves the map before the delete, so a destructor that uses the registry finds a
  // consistent map without this object.
  std::unique_ptr<Object> owned = std::move(it->second);
  objects.erase(it);
  owned.reset();
}

Object* ObjectRegistry::Find(InstanceId id) {
  auto& objects = TheRegistry().objects;
  auto it = objects.find(id);
  return it == objects.end() ? nullptr : it->second.get();
}

int ObjectRegistry::LiveCount() { return static_cast<int>(TheRegistry().objects.size()); }

void ObjectRegistry::FlushPendingDestroys() {
  auto& pending = TheRegistry().pendingDestroys;
  // Destroy callbacks may queue more destroys; those run in this flush too.
  for (std::size_t i = 0; i < pending.size(); ++i) {
    // Indexed afresh on each pass because the vector may reallocate as it grows. The handle reads
    // null when an earlier destroy already took the object.
    Object* object = pending[i].GetObject();
    if (object) Object::DestroyImmediate(object);
  }
  pending.clear();
}

void ObjectRegistry::DestroyAll() {
  FlushPendingDestroys();
  // Destroying a parent takes its children and components with it, so take
  // one object at a time from the front until none is left.
  auto& objects = TheRegistry().objects;
  while (!objects.empty()) {
    Object* first = objects.begin()->second.get();
    if (first->destroying_) {
      // Already inside its own destroy: just drop it.
      ObjectRegistry::Remove(first);
      continue;
    }
    Object::DestroyImmediate(first);
  }
  TheRegistry().pendingDestroys.clear();
}

std::vector<Object*> ObjectRegistry::Snapshot() {
  std::vector<Object*> out;
  out.reserve(TheRegistry().objects.size());
  for (auto& [id, object] : TheRegistry().objects) out.push_back(object.get());
  return out;
}

Object* CloneAsset(const Object* original) {
  if (!original) return nullptr;
  std::unique_ptr<Object> copy = original->CloneObject();
  if (!copy) {
    Debug::LogError(Format("Instantiate: objects of type {0} cannot be copied", original->GetType().Name()));
    return nullptr;
  }
  // "Wood" becomes "Wood(Clone)", and copying that copy gives "Wood(Clone)(Clone)".
  copy->SetName(original->name() + "(Clone)");
  Object* raw = copy.get();
  ObjectRegistryAdd(std::move(copy));
  return raw;
}

}  // namespace Runtime
