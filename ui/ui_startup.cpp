/*
 * Sets three pool limits on low-memory devices; any other device keeps the limits the pools
 * already have.
 */
#include "ui/ui_startup.h"

#include "runtime/ui/mesh_pool.h"

namespace Vantor {

void UIStartup::Initialize(bool isLowMemDevice) {
  if (!isLowMemDevice) return;
  Runtime::UI::SkeletonMeshPool().SetMaxCount(kLowMemSkeletonMeshes);
  Runtime::UI::TextMeshPool().SetMaxCount(kLowMemTextMeshes);
  Runtime::UI::MeshPool().SetMaxCount(kLowMemMeshes);
}

}  // namespace Vantor
