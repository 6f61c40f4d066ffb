/*
 * Finds bundle assets that nothing uses and destroys them, by a mark-and-sweep pass over the live
 * objects. The pass first picks candidates from the table of asset origins, then walks Ref fields
 * outward from the roots and the held assets, and finally destroys the candidates it never
 * reached. Hold and Unhold keep a count per instance id, which the pass reads as extra roots.
 * UnloadAsset goes around all this and destroys a single asset without looking at references or
 * holds.
 */
#include "runtime/assets/resources.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runtime/assets/asset_bundle.h"
#include "runtime/assets/asset_registry_private.h"
#include "runtime/scene/component.h"
#include "runtime/field_visitor.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/scene/transform.h"

namespace Runtime {
namespace {

// Counts calls, including those that return early because there are no candidates.
int sweepCalls = 0;

// Counts are keyed by instance id, so a hold does not keep a pointer to an object that may be
// destroyed. The map is never deleted, so it stays usable during static destruction.
std::unordered_map<InstanceId, int>& Holds() {
  static auto* holds = new std::unordered_map<InstanceId, int>();
  return *holds;
}

// Collects every object a Ref field points to.
class ReachVisitor final : public FieldVisitor {
 public:
  ReachVisitor(std::unordered_set<const Object*>& reached, std::vector<Object*>& work)
      : reached_(reached), work_(work) {}
  void Field(const char*, RefBase& ref, const Type&) override {
    Object* target = ref.GetObject();
    // The insert succeeds only the first time an object is met, so each target is queued at most
    // once and reference cycles end.
    if (target && reached_.insert(target).second) work_.push_back(target);
  }

 private:
  std::unordered_set<const Object*>& reached_;
  std::vector<Object*>& work_;
};

}  // namespace

int Resources::UnloadUnusedAssets() {
  ++sweepCalls;
  auto& origins = detail::AssetOrigins();
  std::unordered_set<const Object*> candidates;
  for (auto it = origins.begin(); it != origins.end();) {
    Object* object = ObjectRegistry::Find(it->first);
    if (!object) {
      it = origins.erase(it);
      continue;
    }
    // An object with either flag is not a candidate, so it also counts as a root below and keeps
    // the assets it refers to.
    if (!(object->hideFlags() & (HideFlags::DontUnloadUnusedAsset | HideFlags::DontSave)))
      candidates.insert(object);
    ++it;
  }
  auto& holds = Holds();
  for (auto it = holds.begin(); it != holds.end();) {
    // Drops counts whose object is gone; otherwise they would stay in the map, since Unhold needs
    // a live object.
    it = ObjectRegistry::Find(it->first) ? std::next(it) : holds.erase(it);
  }
  if (candidates.empty()) return 0;

  // Roots: every live object that is neither a candidate nor inside a
  // template or scene hierarchy (those count only when their asset is used),
  // plus the explicit holds.
  std::unordered_set<const Object*> reached;
  std::vector<Object*> work;
  ReachVisitor visitor(reached, work);
  std::vector<Object*> all = ObjectRegistry::Snapshot();
  for (Object* object : all) {
    if (candidates.count(object) || detail::IsInDetachedHierarchy(object)) continue;
    // Roots are visited here directly. One that an earlier root already queued is visited twice,
    // which adds nothing new.
    reached.insert(object);
    object->VisitFields(visitor);
  }
  for (auto& [id, count] : holds) {
    Object* object = ObjectRegistry::Find(id);
    if (count > 0 && object && reached.insert(object).second) work.push_back(object);
  }
  while (!work.empty()) {
    Object* object = work.back();
    work.pop_back();
    object->VisitFields(visitor);
    // A reached scene object brings its components and children along.
    if (auto* go = dynamic_cast<GameObject*>(object)) {
      for (Component* c : go->components())
        if (reached.insert(c).second) work.push_back(c);
      Transform* t = go->transform();
      for (int i = 0; t && i < t->childCount(); ++i) {
        GameObject* child = t->GetChild(i)->gameObject();
        if (reached.insert(child).second) work.push_back(child);
      }
    }
  }

  // Destroying one asset can destroy others in the list, so they are kept as Refs, which then read
  // null and are skipped. If the first of three takes the second with it, the result is 2.
  std::vector<Ref<Object>> unused;
  for (Object* object : all)
    if (candidates.count(object) && !reached.count(object)) unused.emplace_back(object);
  int count = 0;
  for (auto& object : unused) {
    if (!object) continue;
    Object::DestroyImmediate(object.Get());
    ++count;
  }
  return count;
}

int Resources::unloadUnusedAssetsCalls() {
  return sweepCalls;
}

void Resources::UnloadAsset(Object* asset) {
  if (!asset) return;
  if (dynamic_cast<GameObject*>(asset) || dynamic_cast<Component*>(asset) ||
      dynamic_cast<AssetBundle*>(asset)) {
    Debug::LogError(Format("Resources.UnloadAsset: '{0}' is a {1}; only single assets can be unloaded",
                           asset->name(), asset->GetType().Name()));
    return;
  }
  // A hold count on the asset stays in the map until the next UnloadUnusedAssets drops it.
  Object::DestroyImmediate(asset);
}

void Resources::Hold(const Object* asset) {
  if (asset) ++Holds()[asset->GetInstanceID()];
}

void Resources::Unhold(const Object* asset) {
  if (!asset) return;
  auto& holds = Holds();
  auto it = holds.find(asset->GetInstanceID());
  if (it == holds.end() || it->second <= 0) {
    Debug::LogError(Format("Resources.Unhold: '{0}' is not held", asset->name()));
    return;
  }
  // Entries at zero are removed, so after two Holds the first Unhold leaves 1, the second erases
  // the entry and a third is refused.
  if (--it->second == 0) holds.erase(it);
}

int Resources::HoldCount(const Object* asset) {
  if (!asset) return 0;
  auto it = Holds().find(asset->GetInstanceID());
  return it == Holds().end() ? 0 : it->second;
}

}  // namespace Runtime
