// The attach components' script API: the image, raw-image and sprite
// attaches and the object attachment.
#include <functional>
#include <string>

#include "assets/attach/game_object_attach.h"
#include "assets/attach/image_attach.h"
#include "host/bindings/asset_id_value.h"
#include "host/bindings/bindings.h"
#include "host/bindings/component_types.h"
#include "runtime/lua/binding.h"
#include "runtime/lua/delegate.h"

using namespace Runtime::Lua;
using Game::GameObjectAttach;
using SrpEngine::WebGL::ImageAttach;
using SrpEngine::WebGL::RawImageAttach;
using SrpEngine::WebGL::SpriteAttach;

namespace {

using Complete = std::function<void()>;

// The optional trailing arguments, one overload per count.
void LoadSprite3(ImageAttach* a, std::string bundle, std::string asset, Complete complete) {
  // The short forms pass on only what the script gave, so notAtlas and nativeSize keep the
  // defaults declared by the component and are not repeated here.
  a->LoadSprite(bundle, asset, std::move(complete));
}
void LoadSprite4(ImageAttach* a, std::string bundle, std::string asset, Complete complete, bool notAtlas) {
  a->LoadSprite(bundle, asset, std::move(complete), notAtlas);
}
// The flags are positional: a script that wants nativeSize has to give notAtlas as well.
void LoadSprite5(ImageAttach* a, std::string bundle, std::string asset, Complete complete, bool notAtlas,
                 bool nativeSize) {
  a->LoadSprite(bundle, asset, std::move(complete), notAtlas, nativeSize);
}
// Same scheme with numbers for bundle and asset, but it ends at notAtlas; nativeSize cannot be
// given through this function.
void LoadSpriteInId3(ImageAttach* a, int bundle, int asset, Complete complete) {
  a->LoadSpriteInId(bundle, asset, std::move(complete));
}
void LoadSpriteInId4(ImageAttach* a, int bundle, int asset, Complete complete, bool notAtlas) {
  a->LoadSpriteInId(bundle, asset, std::move(complete), notAtlas);
}
// V2 takes no callback and puts nativeSize ahead of notAtlas, the reverse of LoadSprite. A fourth
// argument of true means notAtlas in both LoadSpriteInId and here, but the third is a callback
// there and nativeSize here.
void LoadSpriteInIdV2_3(ImageAttach* a, int bundle, int asset, bool nativeSize) {
  a->LoadSpriteInIdV2(bundle, asset, nativeSize);
}
void LoadSpriteInIdV2_4(ImageAttach* a, int bundle, int asset, bool nativeSize, bool notAtlas) {
  a->LoadSpriteInIdV2(bundle, asset, nativeSize, notAtlas);
}
void LoadTextureInId3(RawImageAttach* a, int bundle, int asset, Complete complete) {
  a->LoadTextureInId(bundle, asset, std::move(complete));
}
// For raw images the optional flag after the callback is nativeSize, where the sprite functions
// have notAtlas in that place.
void LoadTextureInId4(RawImageAttach* a, int bundle, int asset, Complete complete, bool nativeSize) {
  a->LoadTextureInId(bundle, asset, std::move(complete), nativeSize);
}
// Returns a string of its own, so the value handed to the script does not depend on the
// component's storage.
std::string AttachBundleName(GameObjectAttach* a) { return std::string(a->BundleName()); }
std::string AttachAssetName(GameObjectAttach* a) { return std::string(a->AssetName()); }
Vantor::AssetID AttachAsset(GameObjectAttach* a) { return a->Asset(); }

}  // namespace

namespace HostBindings {

// Each registering function first adds the component type under its name and then opens the class
// with the same name; the two texts should be changed together.
void ProvideAttachBindings(LuaBindingTable& table) {
  table.Provide("RawImageAttach", [](LuaState& L) {
    AddComponentType<RawImageAttach>("RawImageAttach");
    L.BeginClass<RawImageAttach, Runtime::Behaviour>("RawImageAttach");
    // Overloads receives one function per argument count, so a new optional argument needs another
    // wrapper above and an entry here.
    L.RegFunction("LoadTextureInId", Overloads<&LoadTextureInId3, &LoadTextureInId4>);
    L.RegFunction("LoadTextureInIdV2", Function<&RawImageAttach::LoadTextureInIdV2>);
    L.RegFunction("Clear", Function<&RawImageAttach::Clear>);
    // Bound to the data member itself, for reading and writing, and not to a method of the
    // component.
    L.RegVar("guid", FieldGet<&RawImageAttach::guid>, FieldSet<&RawImageAttach::guid>);
    L.RegVar("assetName", FieldGet<&RawImageAttach::assetName>, FieldSet<&RawImageAttach::assetName>);
    L.EndClass();
  });
  table.Provide("ImageAttach", [](LuaState& L) {
    AddComponentType<ImageAttach>("ImageAttach");
    L.BeginClass<ImageAttach, Runtime::Behaviour>("ImageAttach");
    L.RegFunction("LoadSprite", Overloads<&LoadSprite3, &LoadSprite4, &LoadSprite5>);
    L.RegFunction("LoadSpriteInId", Overloads<&LoadSpriteInId3, &LoadSpriteInId4>);
    L.RegFunction("LoadSpriteInIdV2", Overloads<&LoadSpriteInIdV2_3, &LoadSpriteInIdV2_4>);
    L.RegFunction("SetImageEnabled", Function<&ImageAttach::SetImageEnabled>);
    L.RegFunction("Clear", Function<&ImageAttach::Clear>);
    L.RegVar("assetName", FieldGet<&ImageAttach::assetName>, FieldSet<&ImageAttach::assetName>);
    L.EndClass();
  });
  // The parent here is MonoBehaviour, whereas the other three attaches name Behaviour. LoadSprite
  // has a single form and is bound directly.
  table.Provide("SpriteAttach", [](LuaState& L) {
    AddComponentType<SpriteAttach>("SpriteAttach");
    L.BeginClass<SpriteAttach, Runtime::MonoBehaviour>("SpriteAttach");
    L.RegFunction("LoadSprite", Function<&SpriteAttach::LoadSprite>);
    L.RegVar("guid", FieldGet<&SpriteAttach::guid>, FieldSet<&SpriteAttach::guid>);
    L.EndClass();
  });
  // Only the slot carries the Game prefix; the component type and the class use the plain name.
  table.Provide("Game.GameObjectAttach", [](LuaState& L) {
    AddComponentType<GameObjectAttach>("GameObjectAttach");
    L.BeginClass<GameObjectAttach, Runtime::Behaviour>("GameObjectAttach");
    L.RegFunction("ChangeAttachAsset", Function<&GameObjectAttach::ChangeAttachAsset>);
    L.RegFunction("SetEffectOverrideQualityLevel", Function<&GameObjectAttach::SetEffectOverrideQualityLevel>);
    L.RegFunction("SetEffectOverrideCalcRenderingFlag",
                  Function<&GameObjectAttach::SetEffectOverrideCalcRenderingFlag>);
    // Unlike the fields of the image attaches, these three go through the component's methods:
    // reading uses the small getters above, and assigning calls SetAsset, SetBundleName or
    // SetAssetName.
    L.RegVar("Asset", Function<&AttachAsset>, Function<&GameObjectAttach::SetAsset>);
    L.RegVar("BundleName", Function<&AttachBundleName>, Function<&GameObjectAttach::SetBundleName>);
    L.RegVar("AssetName", Function<&AttachAssetName>, Function<&GameObjectAttach::SetAssetName>);
    L.EndClass();
  });
}

}  // namespace HostBindings
