/*
 * Turns the load enums into readable names through tables indexed by value or by bit position. A
 * value without a name comes back as its decimal number, so unknown input still gives usable text.
 * The tables depend on position: a change to an enum's order or size has to be repeated here.
 */
#include "assets/load_types.h"

namespace SrpEngine::WebGL {

std::string LoadPriorityName(LoadPriority priority) {
  static const char* const kNames[] = {
      "Steal",      "AttachEffect",       "SceneLow",       "Low",      "SceneActorLow",   "SceneActorNormal",
      "Normal",     "ActorAnimationClip", "SceneActorHigh", "UISprite", "UIRawImage",      "High",
      "RenderSync", "UIRenderSync",       "Sync",           "WxSync",   "MaxPriorityCount"};
  const int value = static_cast<int>(priority);
  // The bound is inclusive because the table has one extra name for the count itself. A value of
  // -1 gives "-1".
  if (value >= 0 && value <= kMaxPriorityCount) return kNames[value];
  return std::to_string(value);
}

std::string LoadRequesterName(LoadRequester requester) {
  static const char* const kNames[] = {"Unknown",
                                       "SpritePool",
                                       "SpriteAtlasPool",
                                       "TexturePool",
                                       "MaterialPool",
                                       "MeshPool",
                                       "AvatarPool",
                                       "AnimationPool",
                                       "SkeletonPool",
                                       "PrefabPool",
                                       "Scene",
                                       "Steal",
                                       "SceneMeshLoader",
                                       "SceneMeshHighLoader",
                                       "Dependence",
                                       "SceneMeshPools",
                                       "ActorPartDataAssetPools"};
  const auto bits = static_cast<std::uint32_t>(requester);
  // Only a single set bit has a name: 4 is 1 << 2 and gives "SpriteAtlasPool", while the
  // combination 6 gives "6". No bits at all gives "0", not "Unknown", which is bit 0.
  for (int i = 0; i < 17; ++i) {
    if (bits == (1u << i)) return kNames[i];
  }
  return std::to_string(static_cast<std::int32_t>(requester));
}

std::string LoadResultName(LoadResult result) {
  static const char* const kNames[] = {"Succ",     "NotExists",     "ErrorFile",
                                       "BadError", "ExceptionFile", "Cancel"};
  const int value = static_cast<int>(result);
  // The 6 is the table's length and must grow with it.
  if (value >= 0 && value < 6) return kNames[value];
  return std::to_string(value);
}

}  // namespace SrpEngine::WebGL
