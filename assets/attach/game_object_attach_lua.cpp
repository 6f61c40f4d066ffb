/*
 * Publishes GameObjectAttach to the Lua scripts. The type is first added to the component types,
 * then the class is opened with Runtime::Behaviour as its base, given its functions and variables,
 * and closed. Setters bind straight to the component's methods, while the getters go through the
 * small adapters in the anonymous namespace.
 */
#include "assets/attach/game_object_attach_lua.h"

#include <string>

#include "assets/asset_id_value.h"
#include "assets/attach/game_object_attach.h"
#include "core/extensions/component_types.h"
#include "runtime/lua/binding.h"
#include "runtime/lua/lua_state.h"

namespace Game {
namespace {

// Builds a std::string of its own, so what goes to the binding does not depend on the component
// keeping its name unchanged.
std::string AttachBundleName(GameObjectAttach* a) { return std::string(a->BundleName()); }
std::string AttachAssetName(GameObjectAttach* a) { return std::string(a->AssetName()); }
Vantor::AssetID AttachAsset(GameObjectAttach* a) { return a->Asset(); }

}  // namespace

void RegisterGameObjectAttach(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<GameObjectAttach>("GameObjectAttach");
  L.BeginClass<GameObjectAttach, Runtime::Behaviour>("GameObjectAttach");
  L.RegFunction("ChangeAttachAsset", Function<&GameObjectAttach::ChangeAttachAsset>);
  L.RegFunction("SetEffectOverrideQualityLevel", Function<&GameObjectAttach::SetEffectOverrideQualityLevel>);
  L.RegFunction("SetEffectOverrideCalcRenderingFlag", Function<&GameObjectAttach::SetEffectOverrideCalcRenderingFlag>);
  L.RegVar("Asset", Function<&AttachAsset>, Function<&GameObjectAttach::SetAsset>);
  L.RegVar("BundleName", Function<&AttachBundleName>, Function<&GameObjectAttach::SetBundleName>);
  L.RegVar("AssetName", Function<&AttachAssetName>, Function<&GameObjectAttach::SetAssetName>);
  L.EndClass();
}

}  // namespace Game
