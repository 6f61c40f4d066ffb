/*
 * Each pool uses its vector as a stack: Release pushes a mesh on the back and Get pops from there.
 * A spare can be destroyed while it waits, so entries are tested for null before they are counted
 * or handed out.
 */
#include "runtime/ui/mesh_pool.h"

#include <algorithm>

namespace Runtime::UI {

void UIMeshPool::SetMaxCount(int count) {
  // A negative count becomes 0, which makes Release destroy what it is given.
  maxCount_ = std::max(0, count);
  Trim();
}

void UIMeshPool::Trim() {
  // Dead entries go first so they don't use up room: five entries with two dead fit a maximum of
  // 3.
  std::erase_if(spares_, [](const Ref<Mesh>& m) { return !m.Get(); });
  while (static_cast<int>(spares_.size()) > maxCount_) {
    Object::DestroyImmediate(spares_.back().Get());
    spares_.pop_back();
  }
}

int UIMeshPool::spareCount() const {
  return static_cast<int>(std::count_if(spares_.begin(), spares_.end(), [](const Ref<Mesh>& m) { return m.Get(); }));
}

Mesh* UIMeshPool::Get() {
  while (!spares_.empty()) {
    Mesh* m = spares_.back().Get();
    spares_.pop_back();
    if (m) {
      m->Clear();
      return m;
    }
  }
  return New<Mesh>();
}

bool UIMeshPool::Release(Mesh* mesh) {
  if (!mesh) return false;
  Trim();
  if (static_cast<int>(spares_.size()) >= maxCount_) {
    Object::DestroyImmediate(mesh);
    return false;
  }
  spares_.emplace_back(mesh);
  return true;
}

void UIMeshPool::Clear() {
  for (Ref<Mesh>& m : spares_)
    if (m.Get()) Object::DestroyImmediate(m.Get());
  spares_.clear();
}

UIMeshPool& SkeletonMeshPool() {
  static UIMeshPool pool;
  return pool;
}
UIMeshPool& TextMeshPool() {
  static UIMeshPool pool;
  return pool;
}
UIMeshPool& MeshPool() {
  static UIMeshPool pool;
  return pool;
}

}  // namespace Runtime::UI
