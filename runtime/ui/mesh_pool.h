// The UI's pools of spare meshes (skinned, text and plain). A mesh handed
// back is kept only while the pool holds fewer spares than its maximum
// count; a further one is destroyed. Main thread only.
#pragma once

#include <climits>
#include <vector>

#include "runtime/render/mesh.h"
#include "runtime/scene/object.h"

namespace Runtime::UI {

class UIMeshPool {
 public:
  int maxCount() const { return maxCount_; }
  // Spares above a lowered maximum are destroyed.
  void SetMaxCount(int count);
  int spareCount() const;
  // A spare mesh, cleared, or a new one.
  Mesh* Get();
  // False (and the mesh destroyed) when the pool is full.
  bool Release(Mesh* mesh);
  void Clear();

 private:
  void Trim();
  std::vector<Ref<Mesh>> spares_;
  int maxCount_ = INT_MAX;
};

UIMeshPool& SkeletonMeshPool();
UIMeshPool& TextMeshPool();
UIMeshPool& MeshPool();

}  // namespace Runtime::UI
