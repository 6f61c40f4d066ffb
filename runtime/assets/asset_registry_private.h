// Shared between the bundle, the readers and the unused-asset sweep.
#pragma once

#include <string>
#include <unordered_map>

#include "runtime/scene/game_object.h"
#include "runtime/scene/object.h"

namespace Runtime::detail {

// Every object read from a bundle, by instance id, with where it came from.
// Entries of dead objects are dropped by the sweep.
struct AssetOrigin {
  std::string bundle;
  std::string asset;
};
std::unordered_map<InstanceId, AssetOrigin>& AssetOrigins();

// True for scene objects and components of a detached hierarchy: the
// template and scene hierarchies read from bundles.
bool IsInDetachedHierarchy(const Object* object);

// The built-in kinds (asset_readers.cpp).
void RegisterBuiltinKinds();

}  // namespace Runtime::detail
