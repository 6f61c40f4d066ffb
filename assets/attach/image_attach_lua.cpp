/*
 * Publishes the three picture components to the Lua scripts, one registration function per
 * component. C++ default arguments are not part of a function pointer's type, so thin wrappers
 * spell out the argument counts and Overloads groups them under one script name. Methods without
 * optional arguments bind directly. Fields bound as variables are plain reads and writes: setting
 * one starts no load.
 */
#include "assets/attach/image_attach_lua.h"

#include <functional>
#include <string>

#include "assets/attach/image_attach.h"
#include "core/extensions/component_types.h"
#include "runtime/lua/binding.h"
#include "runtime/lua/lua_state.h"
#include "runtime/lua/delegate.h"

namespace SrpEngine::WebGL {
namespace {

using Complete = std::function<void()>;

// The optional trailing arguments, one overload per count.
void LoadSprite3(ImageAttach* a, std::string bundle, std::string asset, Complete complete) {
  // Leaves notAtlas and nativeSize to their defaults, both false, so the shortest form loads from
  // the atlas pools at the current size.
  a->LoadSprite(bundle, asset, std::move(complete));
}
void LoadSprite4(ImageAttach* a, std::string bundle, std::string asset, Complete complete, bool notAtlas) {
  a->LoadSprite(bundle, asset, std::move(complete), notAtlas);
}
void LoadSprite5(ImageAttach* a, std::string bundle, std::string asset, Complete complete, bool notAtlas,
                 bool nativeSize) {
  a->LoadSprite(bundle, asset, std::move(complete), notAtlas, nativeSize);
}
void LoadSpriteInId3(ImageAttach* a, int bundle, int asset, Complete complete) {
  a->LoadSpriteInId(bundle, asset, std::move(complete));
}
void LoadSpriteInId4(ImageAttach* a, int bundle, int asset, Complete complete, bool notAtlas) {
  a->LoadSpriteInId(bundle, asset, std::move(complete), notAtlas);
}
// The V2 form takes the native-size flag where the other form takes the completion, and no
// completion is passed on.
void LoadSpriteInIdV2_3(ImageAttach* a, int bundle, int asset, bool nativeSize) {
  a->LoadSpriteInIdV2(bundle, asset, nativeSize);
}
void LoadSpriteInIdV2_4(ImageAttach* a, int bundle, int asset, bool nativeSize, bool notAtlas) {
  a->LoadSpriteInIdV2(bundle, asset, nativeSize, notAtlas);
}
void LoadTextureInId3(RawImageAttach* a, int bundle, int asset, Complete complete) {
  // nativeSize falls back to false, so the image keeps its size unless the four-argument form asks
  // otherwise.
  a->LoadTextureInId(bundle, asset, std::move(complete));
}
void LoadTextureInId4(RawImageAttach* a, int bundle, int asset, Complete complete, bool nativeSize) {
  a->LoadTextureInId(bundle, asset, std::move(complete), nativeSize);
}

}  // namespace

void RegisterRawImageAttach(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<RawImageAttach>("RawImageAttach");
  L.BeginClass<RawImageAttach, Runtime::Behaviour>("RawImageAttach");
  L.RegFunction("LoadTextureInId", Overloads<&LoadTextureInId3, &LoadTextureInId4>);
  // All three arguments are required, so the method binds without a wrapper.
  L.RegFunction("LoadTextureInIdV2", Function<&RawImageAttach::LoadTextureInIdV2>);
  L.RegFunction("Clear", Function<&RawImageAttach::Clear>);
  // Load consults the guid just while bundleName or assetName is empty, so a new value has no
  // effect as long as both names are filled.
  L.RegVar("guid", FieldGet<&RawImageAttach::guid>, FieldSet<&RawImageAttach::guid>);
  // Writing this does not disturb a held texture, which is released under the names it was loaded
  // with.
  L.RegVar("assetName", FieldGet<&RawImageAttach::assetName>, FieldSet<&RawImageAttach::assetName>);
  L.EndClass();
}

void RegisterImageAttach(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<ImageAttach>("ImageAttach");
  L.BeginClass<ImageAttach, Runtime::Behaviour>("ImageAttach");
  L.RegFunction("LoadSprite", Overloads<&LoadSprite3, &LoadSprite4, &LoadSprite5>);
  L.RegFunction("LoadSpriteInId", Overloads<&LoadSpriteInId3, &LoadSpriteInId4>);
  L.RegFunction("LoadSpriteInIdV2", Overloads<&LoadSpriteInIdV2_3, &LoadSpriteInIdV2_4>);
  L.RegFunction("SetImageEnabled", Function<&ImageAttach::SetImageEnabled>);
  L.RegFunction("Clear", Function<&ImageAttach::Clear>);
  L.RegVar("assetName", FieldGet<&ImageAttach::assetName>, FieldSet<&ImageAttach::assetName>);
  L.EndClass();
}

void RegisterSpriteAttach(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<SpriteAttach>("SpriteAttach");
  L.BeginClass<SpriteAttach, Runtime::MonoBehaviour>("SpriteAttach");
  // The last argument is true for the atlas, the opposite sense of the notAtlas flag in
  // ImageAttach's LoadSprite.
  L.RegFunction("LoadSprite", Function<&SpriteAttach::LoadSprite>);
  L.RegVar("guid", FieldGet<&SpriteAttach::guid>, FieldSet<&SpriteAttach::guid>);
  L.EndClass();
}

}  // namespace SrpEngine::WebGL
