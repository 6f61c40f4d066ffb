// Taps on the game view: a ray from the scene camera through the tap finds
// the nearest clickable object on the "Clickable" layer first and alone;
// only when there is none, the nearest hit on the "Walkable" layer goes to
// the ground listeners. A ClickableObject is what the scripts listen to; its
// Clickable parts own the colliders of their objects. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <list>

#include "runtime/math.h"
#include "runtime/physics/physics.h"
#include "runtime/scene/component.h"
#include "runtime/scene/object.h"

namespace Runtime {
class Camera;
class RectTransform;
}  // namespace Runtime

class Clickable;

class ClickableObject final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(ClickableObject, Runtime::MonoBehaviour)
 public:
  using Node = std::list<Runtime::Ref<Clickable>>::iterator;
  ClickableObject() = default;
  ClickableObject(const ClickableObject& other) : Runtime::MonoBehaviour(other), clickable_(other.clickable_) {}

  // Null clears the listener.
  void SetClickListener(std::function<void()> action) { clickListener_ = std::move(action); }
  bool HasClickListener() const { return bool(clickListener_); }
  // Stores the state and gives it to every registered part's colliders.
  void SetClickable(bool enabled);
  bool clickable() const { return clickable_; }
  void TriggerClick();
  // The part takes the current state and is appended.
  Node AddClickable(Clickable* part);
  void RemoveClickable(Node node);
  int clickableCount() const { return static_cast<int>(clickables_.size()); }

 private:
  std::list<Runtime::Ref<Clickable>> clickables_;
  bool clickable_ = true;
  std::function<void()> clickListener_;
};

// Registers with its owner at creation when the owner is already set.
class Clickable final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(Clickable, Runtime::MonoBehaviour)
 public:
  Clickable() = default;
  Clickable(const Clickable& other) : Runtime::MonoBehaviour(other), owner_(other.owner_) {}

  ClickableObject* Owner() const { return owner_.Get(); }
  void SetOwner(ClickableObject* owner) { owner_ = owner; }
  void SetClickable(bool enabled);
  void VisitFields(Runtime::FieldVisitor& v) override;

  void Awake() override;
  void OnDestroy() override;

 private:
  Runtime::Ref<ClickableObject> owner_;
  std::vector<Runtime::Ref<Runtime::Collider>> colliders_;
  ClickableObject::Node node_{};
  bool registered_ = false;
};

class ClickManager final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(ClickManager, Runtime::MonoBehaviour)
 public:
  using ClickGroundDelegate = std::function<void(const Runtime::RaycastHit&)>;
  // 0 is no handle.
  using Handle = std::uint64_t;
  static constexpr int kHitBufferSize = 20;

  ClickManager() = default;
  ClickManager(const ClickManager& other) : Runtime::MonoBehaviour(other) {}

  static ClickManager* Instance() { return instance_.Get(); }

  // Returns a handle that UnlistenClickGround takes; `key` (optional) lets
  // a caller that has no handle find the callback again (the scripts pass
  // their function's identity).
  Handle ListenClickGround(ClickGroundDelegate callback, const void* key = nullptr);
  void UnlistenClickGround(Handle handle);
  void UnlistenClickGroundByKey(const void* key);
  int groundListenerCount() const { return static_cast<int>(groundEvent_.size()); }
  // Taps inside the rectangle from the transform's lower-left offset to its
  // upper-right offset are ignored; null empties it.
  void SetResearveArea(const Runtime::RectTransform* rectTransform);
  void SetReserveRect(const Runtime::Rect& rect) { reserveRect_ = rect; }
  Runtime::Camera* lookCamera() const;

  // The gesture library's simple tap at screen position p.
  void HandleOnTap(Runtime::Vector2 p);

  void Awake() override;
  void OnDestroy() override;

 private:
  static inline Runtime::Ref<ClickManager> instance_;
  static inline std::array<Runtime::RaycastHit, kHitBufferSize> clickableHits_{};
  static inline std::array<Runtime::RaycastHit, kHitBufferSize> sceneHits_{};
  Runtime::Rect reserveRect_{};
  Runtime::Ref<Runtime::Camera> lookCamera_;
  struct Listener {
    Handle handle;
    const void* key;
    ClickGroundDelegate callback;
  };
  std::vector<Listener> groundEvent_;
  Handle lastHandle_ = 0;
  int tapSubscription_ = 0;
};

// Registers the clicking components with the bundle reader.
void RegisterClickComponents();
