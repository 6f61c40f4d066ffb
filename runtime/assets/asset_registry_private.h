// Shared between the bundle, the readers and the unused-asset sweep.
#pragma once

#include <string>
#include <unordered_map>

#include "runtime/game_object.h"
#include "runtime/object.h"

namespace Runtime::detail {

// Every object read from a bundle, by instance id, with where it came from.
// Entries of dead objects are dropped by the sweep.
struct AssetOrigin {
  std::string bundle;
  std::string asset;
};
std::unordered_map<InstanceId, AssetOrigin>& AssetOrigins();

// The hidden, inactive, persistent root that template and scene hierarchies
// live under, so that they get no callbacks and belong to no scene.
GameObject* TemplateHolder();
// Null when none exists.
GameObject* ExistingTemplateHolder();
// True for the holder and for scene objects and components below it.
bool IsUnderTemplateHolder(const Object* object, const GameObject* holder);

// The built-in kinds (asset_readers.cpp).
void RegisterBuiltinKinds();

}  // namespace Runtime::detail
