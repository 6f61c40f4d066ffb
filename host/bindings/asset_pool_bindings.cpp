// Script API of the loading services: the download scheduler, the bundle
// cache, the instance factory, the any-type loader, the material manager,
// the serial-id class, the string pool, the two callback types, and the
// engine's asset types the scripts name as types.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "assets/actor_anim_controller_setting.h"
#include "assets/pools/asset_load_pools.h"
#include "assets/pools/game_objects.h"
#include "assets/attach/material_mgr.h"
#include "assets/pools/string_pool.h"
#include "assets/download/webgl_bundle_cache.h"
#include "assets/download/webgl_load_utility.h"
#include "host/bindings/bindings.h"
#include "host/bindings/script_value.h"
#include "runtime/assets/animation_assets.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/assets/media_assets.h"
#include "runtime/assets/sprite.h"
#include "runtime/assets/text_asset.h"
#include "runtime/scene/game_object.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/render/mesh.h"
#include "runtime/render/material.h"
#include "runtime/render/renderer.h"
#include "runtime/render/texture.h"
#include "runtime/scene/transform.h"

using namespace Runtime::Lua;
using SrpEngine::WebGL::AssetLoadPools;
using SrpEngine::WebGL::GameObjects;
using SrpEngine::WebGL::LoadAssetCallback;
using SrpEngine::WebGL::LoadGameObjectCallback;
using SrpEngine::WebGL::LoadPriority;
using SrpEngine::WebGL::MaterialMgr;
using SrpEngine::WebGL::StringPool;
using SrpEngine::WebGL::WebGLBundleCache;
using SrpEngine::WebGL::WebGLLoadUtility;

namespace {

// The engine types a script may name as the type of a load, by class name.
const Runtime::Type* AssetTypeNamed(std::string_view name) {
  // Built once, on the first call. The keys are views of string literals, so they stay valid for
  // the life of the process. Matching is exact and case-sensitive, and a name outside the list
  // gives null.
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
  return it == types.end() ? nullptr : it->second;
}

// A class table (Engine.Sprite) or a class name ("Sprite").
const Runtime::Type* AssetTypeAt(lua_State* L, int index) {
  std::size_t n = 0;
  const char* name = nullptr;
  // The type is tested before lua_tolstring because that call would also accept a number and turn
  // the stack value itself into a string. Here a number leaves name null and is refused.
  if (lua_type(L, index) == LUA_TSTRING) {
    name = lua_tolstring(L, index, &n);
  } else if (lua_istable(L, index)) {
    // This pushes one value whatever it finds, so the pop below is needed on both outcomes to
    // leave the caller's argument positions as they were.
    lua_getfield(L, index, ".name");
    name = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &n) : nullptr;
    lua_pop(L, 1);  // the class table keeps the text alive
  }
  return name ? AssetTypeNamed(std::string_view(name, n)) : nullptr;
}

// luaL_error does not return, so the dereference is reached only with a type found. The callers
// run this before entering Guarded, while they hold nothing but plain values that need no
// destructor.
const Runtime::Type& CheckAssetType(lua_State* L, int index) {
  const Runtime::Type* type = AssetTypeAt(L, index);
  if (!type) luaL_error(L, "%s: argument #%d is not an asset type", MemberName(L), index);
  return *type;
}

// Tells an omitted trailing argument from a given one by the height of the stack. Omitted means a
// null parent; a nil that was passed explicitly still counts as an argument and goes through Get.
Runtime::Transform* OptionalParent(lua_State* L, int index) {
  return lua_gettop(L) >= index ? Get<Runtime::Transform*>(L, index) : nullptr;
}

// Create(bundle, asset, useGoPool, callback, priority[, parent]) -> serial id
// Create(serialId, bundle, asset, useGoPool, parent, priority, callback[, userData])
int GameObjectsCreate(lua_State* L) {
  // The argument count picks the form: 5 or 6 is the first, 7 or 8 the second. The first also
  // needs a string in front, so five arguments that begin with a number fall through to
  // InvalidArguments. The two orders differ: the callback is fourth in one and seventh in the
  // other.
  const int n = lua_gettop(L);
  if ((n == 5 || n == 6) && lua_type(L, 1) == LUA_TSTRING) {
    return Guarded(L, [L] {
      Push(L, GameObjects::Create(Get<std::string>(L, 1), Get<std::string>(L, 2), Get<bool>(L, 3),
                                  Get<LoadGameObjectCallback>(L, 4), Get<LoadPriority>(L, 5), OptionalParent(L, 6)));
      return 1;
    });
  }
  // The script brings its own serial id here, so nothing is returned. An omitted userData becomes
  // an empty std::any, while the parent has a fixed place and must be passed.
  if (n == 7 || n == 8) {
    return Guarded(L, [L, n] {
      GameObjects::Create(Get<std::uint64_t>(L, 1), Get<std::string>(L, 2), Get<std::string>(L, 3), Get<bool>(L, 4),
                          Get<Runtime::Transform*>(L, 5), Get<LoadPriority>(L, 6), Get<LoadGameObjectCallback>(L, 7),
                          n == 8 ? Get<std::any>(L, 8) : std::any());
      return 0;
    });
  }
  return InvalidArguments(L);
}

// The counterpart of GameObjectsCreate for bundles and assets named by number. With numbers in
// front in both forms, the count alone separates them: 5 or 6 arguments return a new serial id, 7
// take the script's own id first. There is no form with user data, so 8 arguments are refused.
int GameObjectsCreateInId(lua_State* L) {
  const int n = lua_gettop(L);
  if (n == 5 || n == 6) {
    return Guarded(L, [L] {
      Push(L, GameObjects::CreateInId(Get<int>(L, 1), Get<int>(L, 2), Get<bool>(L, 3),
                                      Get<LoadGameObjectCallback>(L, 4), Get<LoadPriority>(L, 5),
                                      OptionalParent(L, 6)));
      return 1;
    });
  }
  if (n == 7) {
    return Guarded(L, [L] {
      GameObjects::CreateInId(Get<std::uint64_t>(L, 1), Get<int>(L, 2), Get<int>(L, 3), Get<bool>(L, 4),
                              Get<Runtime::Transform*>(L, 5), Get<LoadPriority>(L, 6),
                              Get<LoadGameObjectCallback>(L, 7));
      return 0;
    });
  }
  return InvalidArguments(L);
}

// Takes neither callback nor priority: whatever the factory returns is pushed to the script within
// this same call. The parent is the optional fourth argument.
int GameObjectsTryGetOrCreateInId(lua_State* L) {
  const int n = lua_gettop(L);
  if (n < 3 || n > 4) return InvalidArguments(L);
  return Guarded(L, [L] {
    Push(L, GameObjects::TryGetOrCreateInId(Get<int>(L, 1), Get<int>(L, 2), Get<bool>(L, 3), OptionalParent(L, 4)));
    return 1;
  });
}

int GameObjectsRelease(lua_State* L) {
  const int n = lua_gettop(L);
  if (n < 1 || n > 2) return InvalidArguments(L);
  return Guarded(L, [L, n] {
    // With one argument the test on n stops the expression before index 2 is read, and the flag is
    // false.
    GameObjects::Release(Get<std::uint64_t>(L, 1), n == 2 && Get<bool>(L, 2));
    return 0;
  });
}

// LoadAsset(serialId, bundle, asset, type, priority, callback[, userData])
int AssetLoadPoolsLoadAsset(lua_State* L) {
  const int n = lua_gettop(L);
  if (n < 6 || n > 7) return InvalidArguments(L);
  // Checked ahead of the other arguments, so a wrong type is reported as argument #4 before
  // anything is converted or any load begins.
  const Runtime::Type& type = CheckAssetType(L, 4);
  // Capturing type by reference is fine because it refers to the class's static type object, not
  // to a local of this function.
  return Guarded(L, [L, n, &type] {
    AssetLoadPools::LoadAsset(Get<std::uint64_t>(L, 1), Get<std::string>(L, 2), Get<std::string>(L, 3), type,
                              Get<LoadPriority>(L, 5), Get<LoadAssetCallback>(L, 6),
                              n == 7 ? Get<std::any>(L, 7) : std::any());
    return 0;
  });
}

// Exactly six arguments: unlike LoadAsset this form carries no user data, and a seventh argument
// is refused rather than ignored.
int AssetLoadPoolsLoadAssetInId(lua_State* L) {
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
  // The type is argument 3 here, not 4, since no serial id comes first. The answer is pushed at
  // once, with no callback involved.
  const Runtime::Type& type = CheckAssetType(L, 3);
  return Guarded(L, [L, &type] {
    Push(L, AssetLoadPools::TryGetAssetInId(Get<int>(L, 1), Get<int>(L, 2), type));
    return 1;
  });
}

// Uses the aliasing constructor of shared_ptr with an empty owner: the pointer is non-null but has
// no use count, so letting go of the script's handle never deletes the manager.
int MaterialMgrInstance(lua_State* L) {
  // The manager lives for the whole process: the handle owns nothing.
  Push(L, std::shared_ptr<MaterialMgr>(std::shared_ptr<void>(), &MaterialMgr::Instance()));
  return 1;
}

// Takes a pointer so that a missing setting can be told apart; a null one leaves the pool as it
// was.
void StringPoolInitialize(SrpEngine::WebGL::WebGLStringPoolSetting* setting) {
  if (setting) StringPool::Initialize(*setting);
}
// The slot's text; nil for a slot never filled.
int StringPoolIdToLuaString(lua_State* L) {
  // The argument is tested with Is before Get reads it, so a wrong type ends in InvalidArguments.
  if (lua_gettop(L) != 1 || !Is<int>(L, 1)) return InvalidArguments(L);
  std::optional<std::string_view> text = StringPool::IdToLuaString(Get<int>(L, 1));
  if (text) {
    // Pushed with its length, so zero bytes inside the text survive, and Lua makes its own copy. A
    // slot holding an empty text gives "", which the script can tell from the nil of an unfilled
    // one.
    lua_pushlstring(L, text->data(), text->size());
  } else {
    lua_pushnil(L);
  }
  return 1;
}
// A value that is not a string, nil and numbers included, reaches the pool as nullopt, distinct
// from an empty string. The view points into Lua's own string, which stays alive during the call
// because it is still on the stack.
int StringPoolLuaStringToId(lua_State* L) {
  if (lua_gettop(L) != 1) return InvalidArguments(L);
  std::size_t n = 0;
  const char* text = lua_type(L, 1) == LUA_TSTRING ? lua_tolstring(L, 1, &n) : nullptr;
  Push(L, StringPool::LuaStringToId(text ? std::optional<std::string_view>(std::string_view(text, n)) : std::nullopt));
  return 1;
}

int StringPoolStringsGet(lua_State* L) {
  Push(L, StringPool::strings);
  return 1;
}
// Assigning the variable replaces the whole list; nothing is merged with the old one. The new list
// is gathered aside and moved in at the end, so a value that is not a table leaves the present
// list untouched.
int StringPoolStringsSet(lua_State* L) {
  const int value = lua_gettop(L);  // the new list, after the owner
  if (!lua_istable(L, value)) return BadArgument(L, value, "table");
  std::vector<std::string> strings;
  // Lua lists start at 1 and the vector at 0. Reading stops at the first nil, so {"a", nil, "c"}
  // yields one text.
  for (int i = 1;; ++i) {
    lua_rawgeti(L, value, i);
    if (lua_isnil(L, -1)) break;
    std::size_t n = 0;
    const char* text = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &n) : nullptr;
    // An element that is not a string is kept as an empty text so that the later ones hold their
    // places: {"a", 5, "b"} becomes "a", "", "b".
    strings.emplace_back(text ? std::string(text, n) : std::string());
    lua_pop(L, 1);
  }
  // Removes the nil that ended the loop, which left by break before its own pop.
  lua_pop(L, 1);
  StringPool::strings = std::move(strings);
  return 0;
}

// RequestGet(url, complete[, tryCount[, timeout[, useCache]]])
int LoadUtilityRequestGet(lua_State* L) {
  const int n = lua_gettop(L);
  if (n < 2 || n > 5) return InvalidArguments(L);
  return Guarded(L, [L, n] {
    // Omitted arguments fall back to 8 tries, a timeout of 60 and no cache. RequestGet(url, f, 3)
    // therefore makes it 3 tries and keeps the other two defaults. To set a later argument the
    // script must pass those before it.
    WebGLLoadUtility::RequestGet(Get<std::string>(L, 1), Get<WebGLLoadUtility::GetComplete>(L, 2),
                                 n >= 3 ? Get<int>(L, 3) : 8, n >= 4 ? Get<int>(L, 4) : 60, n >= 5 && Get<bool>(L, 5));
    return 0;
  });
}

// DownloadAssetBundle(name, complete, priority[, requester]) or
// DownloadAssetBundle(name, md5, extension, size, complete[, priority])
int LoadUtilityDownloadAssetBundle(lua_State* L) {
  // The count alone selects the form, as both begin with the bundle's name. Argument 2 is the
  // callback in the short form and the md5 text in the long one, so adding an optional argument to
  // the short form would collide with the long one at five.
  const int n = lua_gettop(L);
  if (n == 3 || n == 4) {
    return Guarded(L, [L, n] {
      const auto complete = Get<WebGLLoadUtility::Complete>(L, 2);
      // Three arguments go to the overload without a requester, leaving that choice to the loader
      // instead of repeating its default here.
      if (n == 3) {
        WebGLLoadUtility::DownloadAssetBundle(Get<std::string>(L, 1), complete, Get<LoadPriority>(L, 3));
      } else {
        WebGLLoadUtility::DownloadAssetBundle(Get<std::string>(L, 1), complete, Get<LoadPriority>(L, 3),
                                              static_cast<SrpEngine::WebGL::LoadRequester>(Get<int>(L, 4)));
      }
      return 0;
    });
  }
  if (n == 5 || n == 6) {
    return Guarded(L, [L, n] {
      // Only this form may leave out the priority, which then is Normal; the short form requires
      // it as argument 3.
      WebGLLoadUtility::DownloadAssetBundle(Get<std::string>(L, 1), Get<std::string>(L, 2), Get<std::string>(L, 3),
                                            Get<int>(L, 4), Get<WebGLLoadUtility::Complete>(L, 5),
                                            n == 6 ? Get<LoadPriority>(L, 6) : LoadPriority::Normal);
      return 0;
    });
  }
  return InvalidArguments(L);
}

// Plain wrappers with string parameters for Function to bind. Each parameter owns its text until
// the call returns.
void LoadUtilityInitialize(std::string ipAddress) { WebGLLoadUtility::Initialize(std::move(ipAddress)); }
Runtime::AssetBundle* BundleCacheGet(std::string bundleName) { return WebGLBundleCache::GetAssetBundle(bundleName); }
void BundleCacheRelease(std::string bundleName) { WebGLBundleCache::ReleaseAssetBundle(bundleName); }

// Registers a type without members, so that scripts can name it and Base becomes its parent class.
// The lambda keeps only the pointer to name, which must outlive the table; the callers below pass
// string literals.
template <class T, class Base>
void EngineClass(LuaBindingTable& table, const char* slot, const char* name) {
  table.Provide(slot, [name](LuaState& L) {
    L.BeginClass<T, Base>(name);
    L.EndClass();
  });
}

}  // namespace

namespace HostBindings {

// Stores one registering function per slot; each is handed the Lua state when it is run. Members
// with one fixed signature are bound through Function, while those whose argument count varies or
// whose values need special handling use the hand-written functions above. Every Begin needs its
// matching End in the same lambda.
void ProvideAssetPoolBindings(LuaBindingTable& table) {
  table.Provide("MaterialMgr", [](LuaState& L) {
    L.BeginClass<MaterialMgr>("MaterialMgr");
    // The null setter leaves Instance without a way to assign it from a script.
    L.RegVar("Instance", MaterialMgrInstance, nullptr);
    L.RegFunction("GetClonedMaterial", Function<&MaterialMgr::GetClonedMaterial>);
    L.RegFunction("ResumeSharedMaterials", Function<&MaterialMgr::ResumeSharedMaterials>);
    L.RegFunction("Update", Function<&MaterialMgr::Update>);
    L.RegFunction("OnGameStop", Function<&MaterialMgr::OnGameStop>);
    L.EndClass();
  });
  // Registered without members: the scripts choose their own serial ids.
  table.Provide("WebGLRes", [](LuaState& L) {
    L.BeginClass<SrpEngine::WebGL::WebGLRes>("WebGLRes");
    L.EndClass();
  });
  table.Provide("WebGLLoadUtility", [](LuaState& L) {
    L.BeginStaticLibs("WebGLLoadUtility");
    // Bound through the wrapper, as are the two name-taking functions of WebGLBundleCache below;
    // the remaining Function entries bind the native members directly.
    L.RegFunction("Initialize", Function<&LoadUtilityInitialize>);
    L.RegFunction("Clear", Function<&WebGLLoadUtility::Clear>);
    L.RegFunction("Update", Function<&WebGLLoadUtility::Update>);
    L.RegFunction("SetTimeout", Function<&WebGLLoadUtility::SetTimeout>);
    L.RegFunction("SetBusyQueueDownloadingCount", Function<&WebGLLoadUtility::SetBusyQueueDownloadingCount>);
    L.RegFunction("SetMaxSynLoadCountOnce", Function<&WebGLLoadUtility::SetMaxSynLoadCountOnce>);
    L.RegFunction("SetIsUseSyncLoadFromWxCache", Function<&WebGLLoadUtility::SetIsUseSyncLoadFromWxCache>);
    L.RegFunction("RequestGet", LoadUtilityRequestGet);
    L.RegFunction("DownloadAssetBundle", LoadUtilityDownloadAssetBundle);
    L.EndStaticLibs();
  });
  table.Provide("WebGLBundleCache", [](LuaState& L) {
    L.BeginStaticLibs("WebGLBundleCache");
    L.RegFunction("Initialize", Function<&WebGLBundleCache::Initialize>);
    L.RegFunction("OnGameStop", Function<&WebGLBundleCache::OnGameStop>);
    L.RegFunction("Update", Function<&WebGLBundleCache::Update>);
    L.RegFunction("GetAssetBundle", Function<&BundleCacheGet>);
    L.RegFunction("ReleaseAssetBundle", Function<&BundleCacheRelease>);
    L.EndStaticLibs();
  });
  table.Provide("AssetLoadPools", [](LuaState& L) {
    L.BeginStaticLibs("AssetLoadPools");
    L.RegFunction("LoadAsset", AssetLoadPoolsLoadAsset);
    L.RegFunction("LoadAssetInId", AssetLoadPoolsLoadAssetInId);
    L.RegFunction("TryGetAssetInId", AssetLoadPoolsTryGetAssetInId);
    L.RegFunction("ReleaseAsset", Function<&AssetLoadPools::ReleaseAsset>);
    L.RegFunction("ReleaseInObj", Function<&AssetLoadPools::ReleaseInObj>);
    // The spelling follows the native member and is the key scripts look up, so correcting it on
    // one side alone would break their calls.
    L.RegFunction("CancleLoadAsset", Function<&AssetLoadPools::CancleLoadAsset>);
    L.EndStaticLibs();
  });
  table.Provide("GameObjects", [](LuaState& L) {
    L.BeginStaticLibs("GameObjects");
    L.RegFunction("Create", GameObjectsCreate);
    L.RegFunction("CreateInId", GameObjectsCreateInId);
    L.RegFunction("TryGetOrCreateInId", GameObjectsTryGetOrCreateInId);
    L.RegFunction("Release", GameObjectsRelease);
    L.RegFunction("ReleaseInObj", Function<&GameObjects::ReleaseInObj>);
    L.RegFunction("CancelCreateGo", Function<&GameObjects::CancelCreateGo>);
    L.EndStaticLibs();
  });
  table.Provide("StringPool", [](LuaState& L) {
    L.BeginStaticLibs("StringPool");
    L.RegFunction("Initialize", Function<&StringPoolInitialize>);
    L.RegFunction("IdToLuaString", StringPoolIdToLuaString);
    L.RegFunction("LuaStringToId", StringPoolLuaStringToId);
    // Read and written as a whole list through the two functions above, the setter taking its
    // value from the top of the stack.
    L.RegVar("strings", StringPoolStringsGet, StringPoolStringsSet);
    L.EndStaticLibs();
  });
  // The slot carries the full namespace, while the class itself is registered under its short
  // name.
  table.Provide("SrpEngine.WebGL.ActorAnimControllerSetting", [](LuaState& L) {
    using Setting = SrpEngine::WebGL::ActorAnimControllerSetting;
    L.BeginClass<Setting, Runtime::ScriptableObject>("ActorAnimControllerSetting");
    L.RegFunction("GetAnimationClipLength", Function<&Setting::GetAnimationClipLength>);
    L.RegFunction("SetLoadPriority", Function<&Setting::SetLoadPriority>);
    L.EndClass();
  });
  table.Provide("SrpEngine.WebGL.LoadAssetCallback", [](LuaState& L) {
    // Registers a factory function, not a class. The signature is written out here separately from
    // the LoadAssetCallback type that the loading functions read, so a change of parameters has to
    // be made in both places.
    L.RegFunction("LoadAssetCallback", DelegateFactory<void(std::uint64_t, const std::string&, const std::string&,
                                                            Runtime::Object*, const std::any&)>);
  });
  // The same arrangement for instances: serial id, created object and user data, without the two
  // texts of the asset callback.
  table.Provide("SrpEngine.WebGL.LoadGameObjectCallback", [](LuaState& L) {
    L.RegFunction("LoadGameObjectCallback",
                  DelegateFactory<void(std::uint64_t, Runtime::GameObject*, const std::any&)>);
  });
  // The second type is the parent: Texture2D sits under Texture and MeshRenderer under Renderer,
  // the rest directly under Object or Component. Types such as Shader, Font and AudioClip get no
  // class in this function, but a load can still name them by string through AssetTypeNamed.
  EngineClass<Runtime::Renderer, Runtime::Component>(table, "Engine.Renderer", "Renderer");
  EngineClass<Runtime::Material, Runtime::Object>(table, "Engine.Material", "Material");
  EngineClass<Runtime::Texture, Runtime::Object>(table, "Engine.Texture", "Texture");
  EngineClass<Runtime::Texture2D, Runtime::Texture>(table, "Engine.Texture2D", "Texture2D");
  EngineClass<Runtime::Sprite, Runtime::Object>(table, "Engine.Sprite", "Sprite");
  // Written out instead of using EngineClass because it has a member to register.
  table.Provide("Engine.SpriteAtlas", [](LuaState& L) {
    L.BeginClass<Runtime::SpriteAtlas, Runtime::Object>("SpriteAtlas");
    L.RegFunction("GetSprite", Function<&Runtime::SpriteAtlas::GetSprite>);
    L.EndClass();
  });
  EngineClass<Runtime::Mesh, Runtime::Object>(table, "Engine.Mesh", "Mesh");
  EngineClass<Runtime::MeshRenderer, Runtime::Renderer>(table, "Engine.MeshRenderer", "MeshRenderer");
}

}  // namespace HostBindings
