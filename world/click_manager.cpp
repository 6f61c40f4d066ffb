/*
 * Turns screen taps into clicks on objects or on the ground. Awake subscribes the manager to the
 * tap gesture, and each tap sends a ray from the camera on the manager's own object. A hit that
 * leads through a Clickable to its owner fires that owner's listener and ends the tap; otherwise
 * the nearest ground hit goes to the ground listeners. Parts join their owner in Awake and leave
 * it in OnDestroy, which lets the owner switch all their colliders together.
 */
#include "world/click_manager.h"

#include <algorithm>

#include "core/layer/game_layers.h"
#include "runtime/assets/asset_types.h"
#include "runtime/input/gestures.h"
#include "runtime/render/camera.h"
#include "runtime/scene/game_object.h"
#include "runtime/ui/rect_transform.h"

// ---- ClickableObject ----

void ClickableObject::SetClickable(bool enabled) {
  // Kept as well as passed on, so that a part registering later starts in the same state through
  // AddClickable.
  clickable_ = enabled;
  for (const Runtime::Ref<Clickable>& part : clickables_)
    if (Clickable* c = part.Get()) c->SetClickable(enabled);
}

void ClickableObject::TriggerClick() {
  if (!clickListener_) return;
  auto listener = clickListener_;  // the listener may replace itself
  listener();
}

ClickableObject::Node ClickableObject::AddClickable(Clickable* part) {
  part->SetClickable(clickable_);
  clickables_.push_back(part);
  // The part keeps this iterator for RemoveClickable; a std::list leaves it valid while other
  // parts come and go.
  return std::prev(clickables_.end());
}

void ClickableObject::RemoveClickable(Node node) { clickables_.erase(node); }

// ---- Clickable ----

void Clickable::VisitFields(Runtime::FieldVisitor& v) { Runtime::Visit(v, "owner", owner_); }

void Clickable::SetClickable(bool enabled) {
  for (const Runtime::Ref<Runtime::Collider>& c : colliders_)
    if (Runtime::Collider* collider = c.Get()) collider->SetEnabled(enabled);
}

void Clickable::Awake() {
  // The colliders are collected before registering, since AddClickable calls back into
  // SetClickable, which walks colliders_.
  std::vector<Runtime::Collider*> found;
  gameObject()->GetComponents(found);
  colliders_.assign(found.begin(), found.end());
  if (ClickableObject* owner = owner_.Get()) {
    node_ = owner->AddClickable(this);
    registered_ = true;
  }
}

void Clickable::OnDestroy() {
  ClickableObject* owner = owner_.Get();
  // A part that had no owner at Awake holds no place in a list, and erasing its default iterator
  // would be undefined; registered_ prevents that.
  if (owner && registered_) owner->RemoveClickable(node_);
  registered_ = false;
}

// ---- ClickManager ----

ClickManager::Handle ClickManager::ListenClickGround(ClickGroundDelegate callback, const void* key) {
  if (!callback) return 0;
  // Raised before use, so the first handle is 1 and 0 stays free for a refused callback.
  groundEvent_.push_back({++lastHandle_, key, std::move(callback)});
  return lastHandle_;
}

void ClickManager::UnlistenClickGround(Handle handle) {
  std::erase_if(groundEvent_, [handle](const Listener& l) { return l.handle == handle; });
}

void ClickManager::UnlistenClickGroundByKey(const void* key) {
  if (!key) return;
  // The last one added with that key, as a delegate's removal takes one.
  for (auto it = groundEvent_.rbegin(); it != groundEvent_.rend(); ++it) {
    if (it->key != key) continue;
    // base() of a reverse iterator points one element further on, so stepping once more first
    // makes it name the match. With listeners A, B and a match on B, next(it) stands on A and its
    // base() is B.
    groundEvent_.erase(std::next(it).base());
    return;
  }
}

void ClickManager::SetResearveArea(const Runtime::RectTransform* rt) {
  if (!rt) {
    reserveRect_ = Runtime::Rect{};
    return;
  }
  // The offsets of the lower-left and upper-right corners from the anchors.
  const Runtime::Vector2 size = rt->sizeDelta();
  // Position (100, 50), size (40, 20) and pivot (0.5, 0.5) give the corners (80, 40) and (120,
  // 60).
  const Runtime::Vector2 lowerLeft = rt->anchoredPosition() - size * rt->pivot();
  const Runtime::Vector2 upperRight = rt->anchoredPosition() + size * (Runtime::Vector2(1.0f) - rt->pivot());
  reserveRect_ = Runtime::Rect::MinMaxRect(lowerLeft.x, lowerLeft.y, upperRight.x, upperRight.y);
}

Runtime::Camera* ClickManager::lookCamera() const { return lookCamera_.Get(); }

void ClickManager::Awake() {
  instance_ = this;
  lookCamera_ = gameObject()->GetComponent<Runtime::Camera>();
  Runtime::Ref<ClickManager> self(this);
  tapSubscription_ = Runtime::TouchGestures::Instance()->SubscribeSimpleTap(this, [self](Runtime::Vector2 p) {
    if (ClickManager* manager = self.Get()) manager->HandleOnTap(p);
  });
}

void ClickManager::OnDestroy() {
  // Only the current instance clears the pointer, so destroying an older manager does not unset a
  // newer one.
  if (instance_.Get() == this) instance_ = nullptr;
  // A tap after this must not reach the manager.
  if (Runtime::TouchGestures* gestures = Runtime::TouchGestures::Existing()) gestures->Unsubscribe(tapSubscription_);
  tapSubscription_ = 0;
}

void ClickManager::HandleOnTap(Runtime::Vector2 p) {
  Runtime::Camera* camera = lookCamera_.Get();
  if (!camera || reserveRect_.Contains(p)) return;
  Runtime::Physics::SyncTransforms();
  const Runtime::Ray ray = camera->ScreenPointToRay(Runtime::Vector3(p, 0.0f));
  constexpr float kUnlimited = Runtime::Physics::kInfinity;
  // The layer number becomes a mask with one bit, layer 8 giving 256; & 31 keeps the shift within
  // the width of an int.
  const int clickables = Runtime::Physics::RaycastNonAlloc(ray.origin, ray.direction, clickableHits_, kUnlimited,
                                                           1 << (GameLayers::Clickable() & 31));
  ClickableObject* picked = nullptr;
  float nearest = kUnlimited;
  for (int i = 0; i < clickables; ++i) {
    const Runtime::RaycastHit& hit = clickableHits_[i];
    const Clickable* part = hit.collider ? hit.collider->gameObject()->GetComponent<Clickable>() : nullptr;
    ClickableObject* owner = part ? part->Owner() : nullptr;
    // Strictly nearer replaces: a tie keeps the earlier hit.
    if (owner && (!picked || hit.distance < nearest)) {
      picked = owner;
      nearest = hit.distance;
    }
  }
  // A picked object uses up the tap even if it has no listener, so the ground behind it is not
  // clicked.
  if (picked) {
    picked->TriggerClick();
    return;
  }
  const int grounds = Runtime::Physics::RaycastNonAlloc(ray.origin, ray.direction, sceneHits_, kUnlimited,
                                                        1 << (GameLayers::Walkable() & 31));
  const Runtime::RaycastHit* ground = nullptr;
  for (int i = 0; i < grounds; ++i)
    if (!ground || sceneHits_[i].distance < ground->distance) ground = &sceneHits_[i];
  if (!ground || groundEvent_.empty()) return;
  // Copied because sceneHits_ is static: a listener that causes another tap would overwrite the
  // entry while later listeners still need it.
  const Runtime::RaycastHit hit = *ground;
  // Listeners added or removed by a listener count from the next tap.
  const std::vector<Listener> snapshot = groundEvent_;
  for (const Listener& l : snapshot) l.callback(hit);
}

void RegisterClickComponents() {
  Runtime::AssetTypes::RegisterComponent<ClickManager>();
  Runtime::AssetTypes::RegisterComponent<ClickableObject>();
  Runtime::AssetTypes::RegisterComponent<Clickable>();
}
