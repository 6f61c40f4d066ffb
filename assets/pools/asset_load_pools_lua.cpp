/*
 * Exposes AssetLoadPools to Lua as a static library. Each handler that takes an asset type checks
 * the argument count, turns the type argument into a Runtime::Type, and then unpacks the remaining
 * arguments inside Guarded and makes the native call. Type names resolve against a fixed table
 * first and then against a list that AddLoadableAssetType extends at run time. Functions without a
 * type argument are bound straight from their member address.
 */
#include "assets/pools/asset_load_pools_lua.h"

#include <any>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "assets/pools/asset_load_pools.h"
#include "runtime/assets/animation_assets.h"
#include "runtime/assets/media_assets.h"
#include "runtime/assets/sprite.h"
#include "runtime/assets/text_asset.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/lua/script_value.h"
#include "runtime/render/material.h"
#include "runtime/render/mesh.h"
#include "runtime/render/texture.h"
#include "runtime/scene/game_object.h"

namespace SrpEngine::WebGL {
namespace {

using namespace Runtime::Lua;

// Types added by the subsystems above, in the order they came.
std::vector<std::pair<std::string, const Runtime::Type*>>& AddedTypes() {
  // Built on first use and never deleted, so a subsystem can add its types at any point of startup
  // without depending on the order of static initialization.
  static auto* added = new std::vector<std::pair<std::string, const Runtime::Type*>>();
  return *added;
}

// The engine types a script may name as the type of a load, by class name.
const Runtime::Type* AssetTypeNamed(std::string_view name) {
  static const std::unordered_map<std::string_view, const Runtime::Type*> types = {
      {"Object", &Runtime::Object::StaticType()},
      {"GameObject", &Runtime::GameObject::StaticType()},
      {"Sprite", &Runtime::Sprite::StaticType()},
      {"SpriteAtlas", &Runtime::SpriteAtlas::StaticType()},
      {"Texture", &Runtime::Texture::StaticType()},
      {"Texture2D", &Runtime::Texture2D::StaticType()},
      {"Material", &Runtime::Material::StaticType()},
      {"Shader", &Runtime::Shader::StaticType()},
      {"Mesh", &Runtime::Mesh::StaticType()},
      {"TextAsset", &Runtime::TextAsset::StaticType()},
      {"AnimationClip", &Runtime::AnimationClip::StaticType()},
      {"Avatar", &Runtime::Avatar::StaticType()},
      {"Font", &Runtime::Font::StaticType()},
      {"AudioClip", &Runtime::AudioClip::StaticType()},
  };
  auto it = types.find(name);
  if (it != types.end()) return it->second;
  for (const auto& [added, type] : AddedTypes())
    if (added == name) return type;
  return nullptr;
}

// A class table (Engine.Sprite) or a class name ("Sprite").
const Runtime::Type* AssetTypeAt(lua_State* L, int index) {
  std::size_t n = 0;
  const char* name = nullptr;
  // The exact type test keeps numbers out: lua_tolstring would otherwise accept one and convert it
  // to a string in place on the stack.
  if (lua_type(L, index) == LUA_TSTRING) {
    name = lua_tolstring(L, index, &n);
  } else if (lua_istable(L, index)) {
    lua_getfield(L, index, ".name");
    name = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &n) : nullptr;
    lua_pop(L, 1);  // the class table keeps the text alive
  }
  return name ? AssetTypeNamed(std::string_view(name, n)) : nullptr;
}

const Runtime::Type& CheckAssetType(lua_State* L, int index) {
  const Runtime::Type* type = AssetTypeAt(L, index);
  // luaL_error does not return, so the dereference below is reached only with a type that was
  // found.
  if (!type) luaL_error(L, "%s: argument #%d is not an asset type", MemberName(L), index);
  return *type;
}

// LoadAsset(serialId, bundle, asset, type, priority, callback[, userData])
int AssetLoadPoolsLoadAsset(lua_State* L) {
  const int n = lua_gettop(L);
  if (n < 6 || n > 7) return InvalidArguments(L);
  const Runtime::Type& type = CheckAssetType(L, 4);
  return Guarded(L, [L, n, &type] {
    // The stack positions follow the script's argument order. With six arguments the user data is
    // an empty std::any, and Get is not called for slot 7.
    AssetLoadPools::LoadAsset(Get<std::uint64_t>(L, 1), Get<std::string>(L, 2), Get<std::string>(L, 3), type,
                              Get<LoadPriority>(L, 5), Get<LoadAssetCallback>(L, 6),
                              n == 7 ? Get<std::any>(L, 7) : std::any());
    return 0;
  });
}

int AssetLoadPoolsLoadAssetInId(lua_State* L) {
  // Bundle and asset come as integer ids here and there is no user data, so exactly six arguments
  // are accepted.
  if (lua_gettop(L) != 6) return InvalidArguments(L);
  const Runtime::Type& type = CheckAssetType(L, 4);
  return Guarded(L, [L, &type] {
    AssetLoadPools::LoadAssetInId(Get<std::uint64_t>(L, 1), Get<int>(L, 2), Get<int>(L, 3), type,
                                  Get<LoadPriority>(L, 5), Get<LoadAssetCallback>(L, 6));
    return 0;
  });
}

int AssetLoadPoolsTryGetAssetInId(lua_State* L) {
  if (lua_gettop(L) != 3) return InvalidArguments(L);
  const Runtime::Type& type = CheckAssetType(L, 3);
  return Guarded(L, [L, &type] {
    Push(L, AssetLoadPools::TryGetAssetInId(Get<int>(L, 1), Get<int>(L, 2), type));
    return 1;
  });
}

}  // namespace

void AddLoadableAssetType(std::string_view name, const Runtime::Type& type) {
  // The lookup covers the fixed table and the added list, so adding "Sprite" again changes nothing
  // and the first type stays.
  if (AssetTypeNamed(name)) return;
  // The name is copied, so the caller's text may be temporary. The type is kept by address and
  // must outlive every later lookup.
  AddedTypes().emplace_back(std::string(name), &type);
}

void RegisterAssetLoadPools(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  L.BeginStaticLibs("AssetLoadPools");
  L.RegFunction("LoadAsset", AssetLoadPoolsLoadAsset);
  L.RegFunction("LoadAssetInId", AssetLoadPoolsLoadAssetInId);
  L.RegFunction("TryGetAssetInId", AssetLoadPoolsTryGetAssetInId);
  L.RegFunction("ReleaseAsset", Function<&AssetLoadPools::ReleaseAsset>);
  L.RegFunction("ReleaseInObj", Function<&AssetLoadPools::ReleaseInObj>);
  L.RegFunction("CancleLoadAsset", Function<&AssetLoadPools::CancleLoadAsset>);
  L.EndStaticLibs();
}

}  // namespace SrpEngine::WebGL
