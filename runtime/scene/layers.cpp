/*
 * Keeps layer names in one lazily built table and looks them up by linear scan, or by direct index
 * for the reverse direction. Both GetMask overloads run through MaskOf, which calls NameToLayer
 * for each name, so building masks also advances the shared lookup counter.
 */
#include "runtime/scene/layers.h"

#include <array>

namespace Runtime {
namespace {

struct Table {
  std::array<std::string, LayerMask::kLayerCount> names;
  int lookups = 0;
  Table() { Reset(); }
  // Restores names only; the lookup counter keeps its value.
  void Reset() {
    names = {};
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
  }
};

Table& State() {
  static Table table;
  return table;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  Table& t = State();
  ++t.lookups;
  // Unnamed slots hold empty strings, so without this test an empty name would match the first of
  // them, index 3 in the built-in table.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (t.names[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

namespace {
template <class Names>
int MaskOf(const Names& names) {
  int mask = 0;
  for (const auto& name : names) {
    const int layer = LayerMask::NameToLayer(name);
    // "Water" and "UI" give 1 << 4 | 1 << 5 = 48. Layer 31 sets the sign bit, so a valid mask can
    // be negative.
    if (layer >= 0) mask |= 1 << layer;
  }
  return mask;
}
}  // namespace

int LayerMask::GetMask(std::span<const std::string> layerNames) { return MaskOf(layerNames); }

int LayerMask::GetMask(std::initializer_list<std::string_view> layerNames) { return MaskOf(layerNames); }

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return State().names[static_cast<std::size_t>(layer)];
}

void LayerMask::SetLayerName(int layer, std::string name) {
  if (layer < 0 || layer >= kLayerCount) return;
  State().names[static_cast<std::size_t>(layer)] = std::move(name);
}

void LayerMask::ResetLayerNames() {
  State().Reset();
}
int LayerMask::lookupCount() {
  return State().lookups;
}
void LayerMask::ResetLookupCount() {
  State().lookups = 0;
}

}  // namespace Runtime
