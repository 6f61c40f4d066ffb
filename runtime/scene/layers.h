// The project's layer table: 32 layers by index, some of them named. The
// built-in names are set at start-up; tests and the host set the project's
// own. Main thread only.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace Runtime {

class LayerMask {
 public:
  static constexpr int kLayerCount = 32;

  // The index (0..31) of the layer with this exact name, or -1. Counts the lookup.
  static int NameToLayer(std::string_view name);
  // The mask of the named layers, one bit per name that is a layer; an
  // unknown (or empty) name gives no bit. One lookup per name.
  static int GetMask(std::span<const std::string> layerNames);
  static int GetMask(std::initializer_list<std::string_view> layerNames);
  // The layer's name; "" for an unnamed layer or an index out of range.
  static std::string LayerToName(int layer);
  // Names a layer (an empty name clears it); ignores an index out of range.
  static void SetLayerName(int layer, std::string name);
  // Back to the built-in names only: 0 "Default", 1 "TransparentFX",
  // 2 "Ignore Raycast", 4 "Water", 5 "UI".
  static void ResetLayerNames();
  // NameToLayer calls since start-up or the last ResetLookupCount.
  static int lookupCount();
  static void ResetLookupCount();
};

}  // namespace Runtime
