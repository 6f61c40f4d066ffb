// Start-up settings of the UI: on a low-memory device the mesh pools keep
// fewer spare meshes.
#pragma once

namespace Vantor {

class UIStartup {
 public:
  static constexpr int kLowMemSkeletonMeshes = 128;
  static constexpr int kLowMemTextMeshes = 256;
  static constexpr int kLowMemMeshes = 256;
  // Run once on the first frame of the start-up object.
  static void Initialize(bool isLowMemDevice);
};

}  // namespace Vantor
