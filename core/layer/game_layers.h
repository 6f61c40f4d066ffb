// Layer indices by the project's layer names, looked up in the engine's
// layer table on first read and cached for the process: a layer missing at
// the first read stays -1.
#pragma once

#include <span>

// X(property, layer name)
#define GAME_LAYERS_LIST(X)                       \
  X(Walkable, "Walkable")                         \
  X(Clickable, "Clickable")                       \
  X(MainRole, "MainRole")                         \
  X(Role, "Role")                                 \
  X(AreaAtmosphere, "AreaAtmosphere")             \
  X(Water, "Water")                               \
  X(BigBuilding, "BigBuilding")                   \
  X(SmallBuilding, "SmallBuilding")               \
  X(UI3D, "UI3D")                                 \
  X(UI3DEffect, "UI3DEffect")                     \
  X(UI3DTerrain, "UI3DTerrain")                   \
  X(UIEffect1, "UIEffect1")                       \
  X(UIEffect2, "UIEffect2")                       \
  X(UIEffect3, "UIEffect3")                       \
  X(UIScene, "UIScene")                           \
  X(ImportantCullingDec1, "ImportantCullingDec1") \
  X(ImportantCulling1, "ImportantCullingInc1")    \
  X(ImportantCulling2, "ImportantCullingInc2")    \
  X(ImportantCulling3, "ImportantCullingInc3")    \
  X(ImportantCullingMax, "ImportantCullingMax")   \
  X(HighPriorityLoad, "HighPriorityLoad")         \
  X(ReceiveShadow, "ReceiveShadow")               \
  X(CastShadow, "CastShadow")                     \
  X(Invisible, "Invisible")

class GameLayers {
 public:
  // Always 0, without a lookup.
  static int Default() { return 0; }
#define GAME_LAYERS_DECLARE(property, layerName) static int property();
  GAME_LAYERS_LIST(GAME_LAYERS_DECLARE)
#undef GAME_LAYERS_DECLARE

  struct Entry {
    const char* property;
    const char* layerName;
    int (*get)();
  };
  // Every looked-up property in declaration order (Default excluded).
  static std::span<const Entry> All();
  // Forgets every cached index. Only tests call it; the system never does.
  static void ForgetCachedForTests();
};

namespace EditorSupport {

struct LayerName {
  static constexpr const char* Walkable = "Walkable";
  static constexpr const char* Water = "Water";
  static constexpr const char* Default = "Default";
};

// The three layers' indices, all computed on first use of any of them, in
// the order Walkable, Water, Default.
class LayerDefine {
 public:
  static int Walkable();
  static int Water();
  static int Default();
};

// 1 << (index & 31) for each: a missing layer (-1) gives only bit 31.
class LayerMask {
 public:
  static int Walkable();
  static int Water();
  static int Default();
  // The mask of one layer index: 1 << (index & 31).
  static int MaskOf(int layerIndex);
};

}  // namespace EditorSupport
