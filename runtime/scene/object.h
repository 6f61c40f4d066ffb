// Engine objects: identity, runtime types, weak handles and destruction.
//
// Every engine object is owned by the runtime's object registry and has a
// never-reused 32-bit instance id. Everyone else holds a Ref<T>, which reads
// null once its object is destroyed. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Runtime {

using InstanceId = std::int32_t;

// A runtime type: a name and a base, for exact and is-a tests. Each type
// counts its live objects (exact type only; see LiveObjects for is-a sums).
class Type {
 public:
  Type(const char* name, const Type* base, const std::type_info* declaredBy = nullptr,
       std::uint32_t frameCallbacks = 0);
  Type(const Type&) = delete;
  Type& operator=(const Type&) = delete;

  const char* Name() const { return name_; }
  const Type* Base() const { return base_; }
  // True when this is `other` or derives from it.
  bool IsA(const Type& other) const;
  int LiveCount() const { return live_; }
  // The C++ class whose declaration made this type; null for the root.
  const std::type_info* declaredBy() const { return declaredBy_; }
  // The frame callbacks the class defines (MonoBehaviour::FrameCallback bits).
  std::uint32_t frameCallbacks() const { return frameCallbacks_; }

  // Every type that was ever used, for leak reports.
  static const std::vector<const Type*>& All();

 private:
  friend class Object;
  friend class ObjectRegistry;
  const char* name_;
  const Type* base_;
  const std::type_info* declaredBy_;
  std::uint32_t frameCallbacks_;
  int live_ = 0;
};

namespace detail {
// Behaviours say which frame callbacks a class defines; other objects have none.
template <class T>
constexpr std::uint32_t FrameCallbacksOf() {
  if constexpr (requires { T::template DefinedFrameCallbacks<T>(); }) {
    return T::template DefinedFrameCallbacks<T>();
  } else {
    return 0;
  }
}
}  // namespace detail

// The type record behind the two macros below.
#define RUNTIME_DETAIL_STATIC_TYPE(Class, BaseClass)                                      \
  static const ::Runtime::Type& StaticType() {                                            \
    static const ::Runtime::Type type(#Class, &BaseClass::StaticType(), &typeid(Class),   \
                                      ::Runtime::detail::FrameCallbacksOf<Class>());      \
    return type;                                                                          \
  }

// Number of live objects of `type` and of every type derived from it.
int LiveObjects(const Type& type);
template <class T>
int LiveObjects() {
  return LiveObjects(T::StaticType());
}

// Declares a type's identity and how it is copied by Instantiate.
// Use in the public section of every concrete engine object class.
#define RUNTIME_OBJECT(Class, BaseClass)                                                  \
 public:                                                                                  \
  RUNTIME_DETAIL_STATIC_TYPE(Class, BaseClass)                                            \
  const ::Runtime::Type& GetType() const override { return StaticType(); }                \
  std::unique_ptr<::Runtime::Object> CloneObject() const override {                       \
    if constexpr (std::is_copy_constructible_v<Class> && !std::is_abstract_v<Class>) {    \
      return std::unique_ptr<::Runtime::Object>(new Class(*this));                        \
    } else {                                                                              \
      return nullptr;                                                                     \
    }                                                                                     \
  }

// Identity only: for abstract bases and types Instantiate copies itself.
#define RUNTIME_TYPE(Class, BaseClass)                                     \
 public:                                                                   \
  RUNTIME_DETAIL_STATIC_TYPE(Class, BaseClass)                             \
  const ::Runtime::Type& GetType() const override { return StaticType(); }

namespace HideFlags {
enum : std::uint32_t {
  None = 0,
  HideInHierarchy = 1,
  DontSave = 2,                  // not saved, not unloaded when unreferenced
  DontUnloadUnusedAsset = 4,
};
}

class Object;
class FieldVisitor;

namespace detail {
// Shared between an object and its handles; outlives the object while any
// handle holds it.
struct ObjectLink {
  Object* object = nullptr;
  std::uint32_t refs = 0;
};
}  // namespace detail

class Object {
 public:
  static const Type& StaticType();
  virtual const Type& GetType() const { return StaticType(); }
  virtual ~Object();

  InstanceId GetInstanceID() const { return id_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  std::uint32_t hideFlags() const { return hideFlags_; }
  void SetHideFlags(std::uint32_t flags) { hideFlags_ = flags; }

  // True from Destroy() until the end of the frame, when it goes away.
  bool IsDestroyPending() const { return destroyPending_; }

  template <class T>
  bool IsA() const {
    return GetType().IsA(T::StaticType());
  }
  template <class T>
  bool IsExactly() const {
    return &GetType() == &T::StaticType();
  }

  // A copy with a fresh identity, or null when the type cannot be copied.
  virtual std::unique_ptr<Object> CloneObject() const { return nullptr; }
  // Lists the fields that a bundle payload fills and Instantiate remaps.
  virtual void VisitFields(FieldVisitor&) {}

  // Destroys at the end of the frame; the object answers until then.
  static void Destroy(Object* object);
  // Destroys now. Handles read null at once.
  static void DestroyImmediate(Object* object);

 protected:
  explicit Object(std::string name = {});
  // Copies the name and flags; the copy gets a new identity.
  Object(const Object& other);
  Object& operator=(const Object&) = delete;

  // Called once, just before the object leaves the registry.
  virtual void OnObjectDestroy() {}

 private:
  template <class T>
  friend class Ref;
  friend class RefBase;
  friend class ObjectRegistry;

  detail::ObjectLink* link_;
  InstanceId id_;
  std::string name_;
  std::uint32_t hideFlags_ = HideFlags::None;
  bool destroyPending_ = false;
  bool registered_ = false;
  bool destroying_ = false;
};

// Untyped weak handle; Ref<T> adds the type.
class RefBase {
 public:
  RefBase() = default;
  explicit RefBase(Object* object) { Attach(object); }
  RefBase(const RefBase& other) : link_(other.link_) { Retain(); }
  RefBase(RefBase&& other) noexcept : link_(std::exchange(other.link_, nullptr)) {}
  RefBase& operator=(const RefBase& other) {
    if (link_ != other.link_) {
      Release();
      link_ = other.link_;
      Retain();
    }
    return *this;
  }
  RefBase& operator=(RefBase&& other) noexcept {
    if (this != &other) {
      Release();
      link_ = std::exchange(other.link_, nullptr);
    }
    return *this;
  }
  ~RefBase() {
    if (link_) Release();
  }

  Object* GetObject() const { return link_ ? link_->object : nullptr; }
  void Reset(Object* object = nullptr) {
    Release();
    Attach(object);
  }

 private:
  void Attach(Object* object) {
    link_ = object ? object->link_ : nullptr;
    Retain();
  }
  void Retain() {
    if (link_) ++link_->refs;
  }
  void Release();

  detail::ObjectLink* link_ = nullptr;
};

// Weak handle to an engine object: null once the object is destroyed, and
// then equal to nullptr and to every other dead handle.
template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : RefBase(static_cast<Object*>(object)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : RefBase(static_cast<const RefBase&>(other)) {}

  T* Get() const { return static_cast<T*>(GetObject()); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
};

// Creates an engine object owned by the registry.
template <class T, class... Args>
T* New(Args&&... args) {
  static_assert(std::is_base_of_v<Object, T>);
  auto owned = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
  T* raw = owned.get();
  ObjectRegistryAdd(std::move(owned));
  return raw;
}

// Returns a copy of a non-scene object (a material, a settings record),
// named "<name>(Clone)". Scene objects are copied by Instantiate in
// game_object.h.
Object* CloneAsset(const Object* original);

void ObjectRegistryAdd(std::unique_ptr<Object> object);

// The process-wide registry of live objects.
class ObjectRegistry {
 public:
  static Object* Find(InstanceId id);
  static int LiveCount();
  // Runs the destroys queued by Object::Destroy.
  static void FlushPendingDestroys();
  // Destroys every object; used when the runtime shuts down and by tests.
  static void DestroyAll();
  // Every live object, in creation order (a copy: safe to destroy while iterating).
  static std::vector<Object*> Snapshot();

 private:
  friend class Object;
  friend void ObjectRegistryAdd(std::unique_ptr<Object>);
  static void Add(std::unique_ptr<Object> object);
  static void Remove(Object* object);
};

}  // namespace Runtime
