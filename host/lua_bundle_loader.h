// The file loader that serves every script file from the Lua bundles the
// boot loader downloaded: the bytes of the file's text asset go to the VM in
// place (never copied), each file is served from its bundle once, and a
// bundle is released right after its last file has been compiled.
//
// A file the bundles cannot serve (no bundle of that name, a bundle already
// released, no such asset) is logged as an error and read as an empty chunk,
// so `require` gives an empty module: the game's scripts rely on that soft
// miss, for instance when they read a file again after its bundle went away.
// Only before the loader has served any file is a miss reported as not found.
//
// Creating one makes it the binding runtime's process-wide file loader;
// destroying it leaves none. The bundles are not released by it (the host's
// restart unloads every bundle). Main thread only.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/asset_bundle_item.h"
#include "runtime/assets/text_asset.h"
#include "runtime/lua/file_loader.h"
#include "runtime/lua/lua_state.h"

class LuaBundleLoader final : public Runtime::Lua::FileLoader {
 public:
  using AssetBundleItem = SrpEngine::WebGL::AssetBundleItem;

  // The six Lua bundles, in lookup order.
  static constexpr const char* kLoginAb = "lua/login_ab";
  static constexpr const char* kReleasableCfgAb = "lua/releasablecfg_ab";
  static constexpr const char* kGameCfgAb = "lua/gamecfg_ab";
  static constexpr const char* kGameAb = "lua/game_ab";
  static constexpr const char* kXinshouAb = "lua/xinshou_ab";
  static constexpr const char* kMonsterCfgAb = "lua/monster_cfg_ab";

  // What the loader asks of the engine layer; the host wires these to the
  // bundle cache, the device facade and the boot loader. Unset ones use the
  // defaults noted.
  struct Services {
    // Releases a bundle by name; default: the item's bundle is closed
    // (objects read from it stay).
    std::function<void(const std::string& bundleName)> releaseAssetBundle;
    // Low-memory device: text assets are unloaded right after their compile.
    // Default: false.
    std::function<bool()> isLowMem;
    // A suffix Lua bundle holding the Lua name, or nothing (the default).
    std::function<std::optional<std::string>(const std::string& luaName)> tryGetSuffixLuaBundleName;
  };

  LuaBundleLoader();
  explicit LuaBundleLoader(Services services);
  ~LuaBundleLoader() override;

  // Adds the item under its name unless that name is present (the first item
  // stays), then builds the name sets that can be built.
  void TryAddLuaBundle(const std::string& bundleName, std::shared_ptr<AssetBundleItem> bundleItem);

  // Called by the runtime for every script file. Returns the text asset's
  // bytes in place; they stay valid until the release pass after the compile.
  // A file no bundle serves is an empty chunk after its error line (see the
  // top of this file).
  Runtime::Lua::FileBytes ReadFile(std::string_view fileName) override;
  // The release pass: unloads the queued text assets, then releases the
  // queued bundles that are still loaded. Never throws.
  void UnloadTextAssets() override;

  // The per-frame step: the release pass, then the due 30 s checks.
  void Update();
  // Releases the login bundle now and checks 30 s later that it is gone.
  void OnEnterGameScene();
  // Checks 30 s later that the novice, game and game-config bundles are gone.
  void OnStartRequireGameLua();
  void OnUseXinshouLua() { isUseXinshouLua = true; }
  // True when "lua/releasablecfg_ab" holds luaName + ".lua.bytes" (the name
  // as passed).
  bool IsReleasableLua(std::string_view luaName);
  std::string GetAliasResPath(std::string_view path) const { return std::string(path); }
  // Requires the module in the loader's state: a call of the global
  // `require` with the name as its argument. Throws LuaException.
  void RequireLuaFile(std::string_view luaName);
  void SetLuaState(Runtime::Lua::LuaState* state) { luaState = state; }

  // Kept for the scripts' host API; they do nothing.
  void CheckAndCacheLoginLuaFile(std::string_view) {}
  void CheckAndCacheXinshouLuaFile(std::string_view) {}
  void CheckAndCacheGameLuaFile(std::string_view) {}
  void CheckReleasableCfgFile() {}
  void OverrideLuaBundle(std::string_view, std::string_view) {}

  // "name.lua.bytes" in lower case for a file name as the runtime asks for it.
  static std::string ToLuaName(std::string_view fileName);
  // The bundle to serve a Lua name from; takes the name out of its set.
  std::string GetAbName(const std::string& luaName);

  // ---- state, readable for the host and tests ----
  std::map<std::string, std::shared_ptr<AssetBundleItem>, std::less<>> luabDic;
  Runtime::Lua::LuaState* luaState = nullptr;
  bool isUseXinshouLua = false;
  // Names still unread per bundle (the releasable set never shrinks); none
  // until the bundle is in the map and loaded.
  std::optional<std::set<std::string>> loginAbLuaNameSet;
  std::optional<std::set<std::string>> releasableAbLuaNameSet;
  std::optional<std::set<std::string>> gameCfgAbLuaNameSet;
  std::optional<std::set<std::string>> gameAbLuaNameSet;
  std::optional<std::set<std::string>> xinshouAbLuaNameSet;
  std::optional<std::set<std::string>> monsterAbLuaNameSet;
  std::vector<Runtime::Ref<Runtime::TextAsset>> waitUnloadTextAssets;
  std::vector<std::shared_ptr<AssetBundleItem>> waitUnloadAbItems;
  // Whole seconds of frame time; 0 when no check is pending.
  int nextCheckLoginLuaAbUnloadStateTime = 0;
  int nextCheckGameLuaAbUnloadStateTime = 0;
  bool isReadLuaInAssetBundle = true;

 private:
  struct NameSetSlot {
    const char* bundleName;
    std::optional<std::set<std::string>> LuaBundleLoader::*set;
    bool shrinks;
  };
  static const std::array<NameSetSlot, 6>& Slots();
  void TryBuildNameSet(const NameSetSlot& slot);
  void TryBuildAllNameSets();
  AssetBundleItem* FindItem(std::string_view bundleName) const;
  void ReleaseBundle(AssetBundleItem& item);
  void CheckReleased(const char* bundleName, const char* message,
                     const std::optional<std::set<std::string>>& names);
  Runtime::Lua::FileBytes ReadWithDefaultReader(std::string_view fileName);
  // What a read the bundles cannot serve gives: an empty chunk once any file
  // was served, else not found.
  Runtime::Lua::FileBytes Miss() const;
  // "<bundle>/<asset path>" of the file, for chunk names under a debugger.
  std::string_view FullPathOf(const AssetBundleItem& item, const std::string& luaName);

  Services services_;
  bool hasRead_ = false;
  std::string lastFullPath_;
};
