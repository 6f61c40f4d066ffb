#include "core/layer/game_layers.h"

#include <cstdint>
#include <optional>

#include "runtime/scene/layers.h"

namespace {

struct Caches {
#define GAME_LAYERS_CACHE(property, layerName) std::optional<int> property;
  GAME_LAYERS_LIST(GAME_LAYERS_CACHE)
#undef GAME_LAYERS_CACHE
};

Caches caches;

int Cached(std::optional<int>& cache, const char* name) {
  if (!cache) cache = Runtime::LayerMask::NameToLayer(name);
  return *cache;
}

struct Defines {
  int walkable, water, defaultLayer;
};

const Defines& EditorDefines() {
  static const Defines defines{Runtime::LayerMask::NameToLayer(EditorSupport::LayerName::Walkable),
                               Runtime::LayerMask::NameToLayer(EditorSupport::LayerName::Water),
                               Runtime::LayerMask::NameToLayer(EditorSupport::LayerName::Default)};
  return defines;
}

}  // namespace

#define GAME_LAYERS_DEFINE(property, layerName) \
  int GameLayers::property() {                  \
    return Cached(caches.property, layerName);  \
  }
GAME_LAYERS_LIST(GAME_LAYERS_DEFINE)
#undef GAME_LAYERS_DEFINE

std::span<const GameLayers::Entry> GameLayers::All() {
  static const Entry entries[] = {
#define GAME_LAYERS_ENTRY(property, layerName) {#property, layerName, &GameLayers::property},
      GAME_LAYERS_LIST(GAME_LAYERS_ENTRY)
#undef GAME_LAYERS_ENTRY
  };
  return entries;
}

void GameLayers::ForgetCachedForTests() {
  caches = {};
}

namespace EditorSupport {

int LayerDefine::Walkable() {
  return EditorDefines().walkable;
}
int LayerDefine::Water() {
  return EditorDefines().water;
}
int LayerDefine::Default() {
  return EditorDefines().defaultLayer;
}

int LayerMask::MaskOf(int layerIndex) {
  return static_cast<int>(static_cast<std::uint32_t>(1) << (layerIndex & 31));
}
int LayerMask::Walkable() {
  return MaskOf(LayerDefine::Walkable());
}
int LayerMask::Water() {
  return MaskOf(LayerDefine::Water());
}
int LayerMask::Default() {
  return MaskOf(LayerDefine::Default());
}

}  // namespace EditorSupport
