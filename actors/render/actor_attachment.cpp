/*
 * Keeps a table of attach points on an actor model, seats the actor on a mount, and makes separate
 * objects follow a transform. AutoPick fills the table by searching the model's nodes by name, and
 * AddMount reads its mount slot to learn which point of the rider belongs on the mount. From then
 * on LateUpdate moves the rider each frame until RemoveMount or OnDisable clears the mount.
 * AttachObject records an offset in Awake or SetTransform, and its own LateUpdate applies that
 * offset to the target given by SetAttached.
 */
#include "actors/render/actor_attachment.h"

#include <array>
#include <string_view>

#include "actors/motion/effect_components.h"
#include "runtime/anim/animator.h"
#include "runtime/assets/asset_types.h"
#include "runtime/log.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

using Runtime::Transform;
using Runtime::Vector3;

namespace {

// Shared by all actors and only ever raised, by AddMount when the mount has a "mount_point" node.
// Dismounting does not lower it.
int seated = 0;

#define P "GameObject/Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Neck/"
// Names AutoPick looks for per slot, in order of preference.
const std::array<std::vector<std::string_view>, ActorAttachment::ATTACH_POINT_COUNT> kCandidates = {{
    {"ui", "UI_guadian", "ui_name"},
    {"buff_top", "buff_up", "buff_upper"},
    {"buff_middle", "buff_point"},
    {"buff_bottom", "buff_down", "buff_root"},
    {"hurt_middle", "hurt_point"},
    {"hurt_buttom", "hurt_root"},
    {"weapon_point", "weapon_point1", "wuqi_guadian01", "wuqi__guadian01", "guadian_002", "guadian002"},
    {"weapon_point2", "wuqi__guadian002", "wuqi_guadian02", "guadian_003"},
    {"mount_point"},
    {"wing_point"},
    {"bao_guadian"},
    {"guadian004"},
    {"guadian003"},
    {"Bip001 Head", "guadian_Head"},
    {"Bip001 Pelvis", "Bip001_Pelvis"},
    {"Bip001 Spine", "Bip001_Spine"},
    {P "Bip001 Head"},
    {P "Bip001 L Clavicle/Bip001 L UpperArm"},
    {P "Bip001 R Clavicle/Bip001 R UpperArm"},
    {P "Bip001 L Clavicle/Bip001 L UpperArm/Bip001 L Forearm"},
    {"Bip001 R Forearm", "Bip001_R_Forearm"},
    {"GameObject/Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Spine1"},
    {"GameObject/Bip001/Bip001 Pelvis"},
    {"GameObject/Bip001/Bip001 Prop1/guadian001"},
    {"GameObject/Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Spine1"},
    {"Bip001 Head", "guadian_Head"},
}};
#undef P

// Depth first, own transform first; `activeOnly` skips inactive objects and
// what lies below them.
Transform* FindDeep(Transform* t, std::string_view name, bool activeOnly) {
  // Asks for activity in the whole hierarchy, so with `activeOnly` a search from a root under an
  // inactive parent finds nothing at all.
  if (activeOnly && !t->gameObject()->activeInHierarchy()) return nullptr;
  if (t->gameObject()->name() == name) return t;
  for (int i = 0; i < t->childCount(); ++i)
    if (Transform* found = FindDeep(t->GetChild(i), name, activeOnly)) return found;
  return nullptr;
}

// The slot indexes the table unchecked and must lie in 0 to 25. Names are tried one after the
// other over the whole tree, so for slot 1 a deeply nested "buff_top" wins over a "buff_up" right
// below the root.
Transform* CandidateMatch(Transform* root, int slot) {
  for (std::string_view candidate : kCandidates[static_cast<std::size_t>(slot)])
    if (Transform* found = FindDeep(root, candidate, true)) return found;
  return nullptr;
}

Vector3 Mul(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

}  // namespace

int ActorAttachment::AnimationIDStatus() {
  // Hashed once, on the first call, then reused; the two functions below work the same way.
  static const int id = Runtime::Animator::StringToHash("status");
  return id;
}
int ActorAttachment::AnimationIDSpeed() {
  static const int id = Runtime::Animator::StringToHash("speed");
  return id;
}
int ActorAttachment::AnimationIDMount() {
  static const int id = Runtime::Animator::StringToHash("mount");
  return id;
}
int ActorAttachment::seatedOnMountPoint() { return seated; }

void ActorAttachment::Awake() { animator_ = gameObject()->GetComponent<Runtime::Animator>(); }

Transform* ActorAttachment::GetAttachPoint(int index) const {
  if (index < 0 || index >= static_cast<int>(attachPoints.size())) return transform();
  return attachPoints[static_cast<std::size_t>(index)].Get();
}

void ActorAttachment::AddMount(Runtime::GameObject* mount) {
  if (!mount) return;
  // Leaves the old mount first, which also resets the rider's local position and rotation. Passing
  // null returns earlier and keeps the current mount.
  if (HasMount()) RemoveMount();
  mount_ = mount;
  mountAnimator_ = mount->GetComponent<Runtime::Animator>();
  // Inactive nodes count here. Without such a node the mount's own transform becomes the seat.
  Transform* point = FindDeep(mount->transform(), "mount_point", false);
  if (point) ++seated;
  mountPoint_ = point ? point : mount->transform();
  Transform* slot = attachPoints.size() > static_cast<std::size_t>(kMountSlot)
                        ? attachPoints[static_cast<std::size_t>(kMountSlot)].Get()
                        : nullptr;
  // Without an entry in the mount slot, the rider's own origin is what gets placed on the seat.
  mountAttach_ = slot ? slot : transform();
  if (Runtime::Animator* a = animator_.Get()) a->SetBool(AnimationIDMount(), true);
}

void ActorAttachment::RemoveMount() {
  if (!HasMount()) return;
  // Clearing the mount is enough to stop LateUpdate, which checks it along with the two points;
  // the points themselves stay set.
  mount_ = nullptr;
  transform()->SetLocalPosition({0, 0, 0});
  transform()->SetLocalRotation(Runtime::Quaternion(1, 0, 0, 0));
  Runtime::Animator* a = animator_.Get();
  if (a && a->isActiveAndEnabled() && a->layerCount() > 1) {
    a->SetBool(AnimationIDMount(), false);
    // Only the layers the controller has.
    for (int layer = 2; layer <= 3; ++layer)
      if (layer < a->layerCount()) a->SetLayerWeight(layer, 0.0f);
  }
}

void ActorAttachment::LateUpdate() {
  Transform* point = mountPoint_.Get();
  Transform* slot = mountAttach_.Get();
  if (!point || !slot || !mount_.Get()) return;
  // Shifts the whole rider by the gap between seat and slot, so that the slot lands on the seat.
  // With the rider at height 0, its slot at 1 and the seat at 3, the rider moves to 2 and the slot
  // to 3. Rotation is left alone.
  transform()->SetPosition(transform()->position() + point->position() - slot->position());
  Runtime::Animator* rider = animator_.Get();
  Runtime::Animator* mount = mountAnimator_.Get();
  if (rider && mount) {
    // The mount copies the rider's status and speed, so both animators are driven by the same
    // values.
    mount->SetInteger(AnimationIDStatus(), rider->GetInteger(AnimationIDStatus()));
    mount->SetFloat(AnimationIDSpeed(), rider->GetFloat(AnimationIDSpeed()));
  }
}

// Drops the mount without touching the pose or the animator. A RemoveMount afterwards finds no
// mount and does nothing.
void ActorAttachment::OnDisable() {
  mount_ = nullptr;
  mountAnimator_ = nullptr;
}

void ActorAttachment::AutoPick(const std::map<int, std::string>* dictAttach) {
  // A table of 25 entries or fewer is replaced by 26 empty ones, losing its contents. A longer
  // table is kept, but its slots from 26 on have no candidate names.
  if (attachPoints.size() <= 25) attachPoints.assign(ATTACH_POINT_COUNT, nullptr);
  for (int slot = 0; slot < static_cast<int>(attachPoints.size()); ++slot) {
    const bool hasCandidates = slot < ATTACH_POINT_COUNT;
    Runtime::Ref<Transform>& entry = attachPoints[static_cast<std::size_t>(slot)];
    if (dictAttach) {
      auto it = dictAttach->find(slot);
      // Slots the dictionary does not mention keep their entry.
      if (it == dictAttach->end()) continue;
      // The given name may match an inactive node, while the fallback to the candidates accepts
      // active ones only. If both fail, the entry is emptied and an error logged.
      Transform* found = FindDeep(transform(), it->second, false);
      if (!found && hasCandidates) found = CandidateMatch(transform(), slot);
      entry = found;
      if (!found)
        Runtime::Debug::LogError(Runtime::Format("{0}: the attach point {1} is null", gameObject()->name(), it->second));
    } else if (hasCandidates) {
      entry = CandidateMatch(transform(), slot);
    }
  }
}

// Visits the authored fields only; the mount and animator references exist only at run time.
void ActorAttachment::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "prof", prof);
  Runtime::Visit(v, "attachPoints", attachPoints);
}

// ---- AttachObject ----

void AttachObject::PhysiqueConfig::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "Prof", Prof);
  Runtime::Visit(v, "Position", Position);
  Runtime::Visit(v, "Rotation", Rotation);
  Runtime::Visit(v, "Scale", Scale);
}

void AttachObject::Awake() {
  // The pose at this moment is the offset used until SetTransform finds a matching profession.
  localPosition_ = transform()->localPosition();
  localRotation_ = transform()->localRotation();
  localScale_ = transform()->localScale();
  if (gameObject()->GetComponentInChildren<Runtime::TrailRenderer>(false))
    gameObject()->GetOrAddComponent<TrailRendererController>();
}

void AttachObject::SetTransform(int prof) {
  for (const PhysiqueConfig& c : physiqueConfig) {
    // The first matching entry wins; without a match, the pose and the recorded offset stay as
    // they were.
    if (c.Prof != prof) continue;
    transform()->SetLocalPosition(c.Position);
    transform()->SetLocalRotation(Runtime::EulerToQuaternion(c.Rotation));
    transform()->SetLocalScale(c.Scale);
    localPosition_ = c.Position;
    // Read back from the transform, because the table holds Euler angles and LateUpdate needs a
    // quaternion.
    localRotation_ = transform()->localRotation();
    localScale_ = c.Scale;
    return;
  }
}

void AttachObject::LateUpdate() {
  Transform* target = attached_.Get();
  if (!target) return;
  const Runtime::Quaternion rotation = target->rotation();
  // The offset is scaled by the target, then turned with it. An offset of (0, 1, 0) on an
  // unrotated target at (5, 0, 0) with scale 2 gives (5, 2, 0).
  const Vector3 position = target->position() + rotation * Mul(localPosition_, target->lossyScale());
  transform()->SetPosition(position);
  // With stopRotate the recorded rotation is used as a world rotation, so the object no longer
  // turns with its target.
  transform()->SetRotation(stopRotate ? localRotation_ : rotation * localRotation_);
  transform()->SetLocalScale(Mul(target->localScale(), localScale_));
}

void AttachObject::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "physiqueConfig", physiqueConfig);
  Runtime::Visit(v, "stopRotate", stopRotate);
}

void RegisterAttachmentTypes() {
  // The static initializer runs once, so further calls register nothing again.
  static const bool registered = [] {
    Runtime::AssetTypes::RegisterComponent<ActorAttachment>();
    Runtime::AssetTypes::RegisterComponent<AttachObject>();
    return true;
  }();
  (void)registered;
}
